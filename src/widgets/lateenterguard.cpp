#include "lateenterguard.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

LateEnterGuard::LateEnterGuard() : QObject(qApp)
{
    qApp->installEventFilter(this);
}

void LateEnterGuard::arm()
{
    if (!qApp->findChild<LateEnterGuard *>(QString(), Qt::FindDirectChildrenOnly))
        new LateEnterGuard();
}

bool LateEnterGuard::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        deleteLater();
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        break;
    default:
        return false;
    }
    const auto &key = *static_cast<QKeyEvent *>(event);
    if (!isEnter(key.key())) {
        if (event->type() == QEvent::KeyPress)
            deleteLater();
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        m_releaseTime = key.timestamp();
        return m_pressed;
    }
    if (m_pressed && !isRepeat(key)) {
        // A fresh press after the guarded one acts.
        deleteLater();
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        m_pressed = true;
    // Taken here, so that no shortcut of the key acts either.
    event->accept();
    return true;
}

// As X11 repeats a held key: a release and a press of the same moment.
bool LateEnterGuard::isRepeat(const QKeyEvent &press) const
{
    return press.isAutoRepeat() || (press.timestamp() != 0 && press.timestamp() == m_releaseTime);
}
