#include "heldkeyguard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Return, Enter and Escape press a dialog's button or close it.
bool isDialogKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

} // namespace

HeldKeyGuard::HeldKeyGuard(QWidget *window) : QObject(window), m_window(window)
{
    // The keys reach the focused widget before its window.
    qApp->installEventFilter(this);
}

bool HeldKeyGuard::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease)
        return false;
    const auto &key = *static_cast<QKeyEvent *>(event);
    if (!isDialogKey(key.key()))
        return false;
    if (!press) {
        m_releasedKey = key.key();
        m_releaseTime = key.timestamp();
        return false;
    }
    return isRepeat(key) && inWindow(watched);
}

// The X server repeats a key as a release and a press of the same moment, which Qt's X11
// platform marks as repeated only where the press has come in when the release is handled.
// Events made in the program have no time.
bool HeldKeyGuard::isRepeat(const QKeyEvent &press) const
{
    return press.isAutoRepeat()
        || (press.timestamp() != 0 && press.key() == m_releasedKey
            && press.timestamp() == m_releaseTime);
}

bool HeldKeyGuard::inWindow(const QObject *receiver) const
{
    const auto *widget = qobject_cast<const QWidget *>(receiver);
    return widget && widget->window() == m_window;
}
