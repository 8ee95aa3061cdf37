#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

// Keeps a held Return, Enter or Escape from a window: its repeats press none of the window's
// buttons and do not close it. A key that ended a dialog in front of the window (a login, the
// print dialog) goes on repeating into the window once that dialog has closed; only a press of
// its own acts here.
class HeldKeyGuard : public QObject
{
    Q_OBJECT

public:
    // Guards the window for as long as it lives.
    explicit HeldKeyGuard(QWidget *window);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isRepeat(const QKeyEvent &press) const;
    bool inWindow(const QObject *receiver) const;

    QWidget *m_window;
    // The last release of a guarded key: the key and its time.
    int m_releasedKey = 0;
    ulong m_releaseTime = 0;
};
