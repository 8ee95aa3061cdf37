#include "activewindowreturn.h"

#include <QApplication>
#include <QEvent>

namespace {

QWidget *windowToReturnTo(QWidget *caller)
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return caller ? caller->window() : nullptr;
}

} // namespace

void takeFocus(QWidget *window)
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

namespace {

// Notes at a window's showing the window to return to, and returns to it once the window has
// hidden, from the event loop rather than inside the hiding.
class HiddenWindowReturn : public QObject
{
public:
    explicit HiddenWindowReturn(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show)
            m_returnTo = windowToReturnTo(m_window->parentWidget());
        else if (event->type() == QEvent::Hide && m_returnTo)
            QMetaObject::invokeMethod(
                qApp, [returnTo = m_returnTo] { takeFocus(returnTo); }, Qt::QueuedConnection);
        return false;
    }

private:
    QWidget *m_window;
    QPointer<QWidget> m_returnTo;
};

} // namespace

ActiveWindowReturn::ActiveWindowReturn(QWidget *caller) : window(windowToReturnTo(caller)) { }

ActiveWindowReturn::~ActiveWindowReturn()
{
    takeFocus(window);
}

void returnFocusWhenHidden(QWidget *window)
{
    new HiddenWindowReturn(window);
}
