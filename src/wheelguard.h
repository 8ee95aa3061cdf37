#pragma once

#include <QObject>

class QApplication;

// Keeps the mouse wheel from changing a field by accident: a combo box, spin box or date field
// takes the wheel only while it has the focus, and does not take the focus from the wheel;
// otherwise the wheel goes on to the page under it, which scrolls. One guard serves the whole
// application.
class WheelGuard : public QObject
{
    Q_OBJECT

public:
    // Installs the guard on the application once; later calls change nothing.
    static void install(QApplication *app);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelGuard(QObject *parent);
};
