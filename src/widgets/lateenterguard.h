#pragma once

#include <QObject>

class QKeyEvent;

// After a window has closed by itself before the Return that the user was to end it with (a
// login accepted on the typing pause), that Return presses nothing in the window below: the next
// press of Return or Enter, with its repeats, goes nowhere. Another key or a mouse press first
// means the user works below, and the guard ends.
class LateEnterGuard : public QObject
{
    Q_OBJECT

public:
    // Guards the next Return or Enter of the application, once.
    static void arm();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LateEnterGuard();
    bool isRepeat(const QKeyEvent &press) const;

    bool m_pressed = false;
    ulong m_releaseTime = 0;
};
