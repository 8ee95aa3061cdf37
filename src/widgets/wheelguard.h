#pragma once

#include <QObject>
#include <QPointer>

class QApplication;
class QWidget;

// Keeps the mouse wheel from changing a field by accident: a combo box, spin box, date field,
// tab bar or slider takes the wheel only while the user has put the focus on it (a click, Tab,
// a key typed into it), not while it holds only the focus a window gives on opening or code
// gives; and it does not take the focus from the wheel. Otherwise the wheel goes on to the page
// under it, which scrolls. One guard serves the whole application.
class WheelGuard : public QObject
{
    Q_OBJECT

public:
    // Installs the guard on the application once; later calls change nothing.
    static void install(QApplication *app);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelGuard(QObject *parent);
    void followFocus(QObject *watched, QEvent *event);
    bool userFocused(const QWidget *field) const;

    // The widget the user last put the focus on, while it keeps it.
    QPointer<QWidget> m_userFocus;
};
