#include "activewindowreturn.h"

#include <QApplication>
#include <QEvent>
#include <QShortcut>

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
    // An activation may still be on its way from the platform (a child's): it is taken first,
    // so that it cannot come after the window's.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!window || !window->isVisible() || QApplication::activeWindow() == window)
        return;
    window->activateWindow();
    // The platform's answer comes later; a key pressed before it must reach the window.
    QApplication::setActiveWindow(window);
}

namespace {

// Notes at a window's showing the window to return to and gives the window the focus, and
// returns to the other once the window has hidden, from the event loop rather than inside the
// showing or the hiding. Escape closes the window.
class HiddenWindowReturn : public QObject
{
public:
    explicit HiddenWindowReturn(QWidget *window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
        escape->setContext(Qt::WindowShortcut);
        connect(escape, &QShortcut::activated, window, &QWidget::close);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show) {
            m_returnTo = windowToReturnTo(m_window->parentWidget());
            QMetaObject::invokeMethod(
                m_window, [window = m_window] { takeFocus(window); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Hide && m_returnTo)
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
