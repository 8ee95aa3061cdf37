#include "activewindowreturn.h"

#include <QApplication>

namespace {

QWidget *windowToReturnTo(QWidget *caller)
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return caller ? caller->window() : nullptr;
}

} // namespace

ActiveWindowReturn::ActiveWindowReturn(QWidget *caller) : window(windowToReturnTo(caller)) { }

ActiveWindowReturn::~ActiveWindowReturn()
{
    // The child's own activation may still be on its way from the platform: it is taken first,
    // so that it cannot come after the window's.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!window || !window->isVisible() || QApplication::activeWindow() == window)
        return;
    window->activateWindow();
    // The platform's answer comes later; a key pressed before it must reach the window.
    QApplication::setActiveWindow(window);
}
