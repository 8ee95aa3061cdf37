/*
 * Filters the events of the whole application to decide which fields may take the wheel.
 * followFocus reads focus, key and press events and remembers in m_userFocus the widget the user
 * chose; eventFilter then lets a wheel event through to a field when userFocused finds that choice
 * still holding the focus, and otherwise stops it.
 */
#include "wheelguard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QScrollBar>
#include <QTabBar>

namespace {

bool isWheelField(const QObject *object)
{
    // A scroll bar is a QAbstractSlider too, so it has to be ruled out before the casts below.
    if (qobject_cast<const QScrollBar *>(object))
        return false;
    return qobject_cast<const QComboBox *>(object)
        || qobject_cast<const QAbstractSpinBox *>(object) || qobject_cast<const QTabBar *>(object)
        || qobject_cast<const QAbstractSlider *>(object);
}

bool holdsFocus(const QWidget *field)
{
    // The focus may sit on a child of the field, such as the line edit of an editable combo box.
    const QWidget *focus = QApplication::focusWidget();
    return field->hasFocus() || (focus && field->isAncestorOf(focus));
}

bool givenByUser(Qt::FocusReason reason)
{
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason
        || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

// The focus a window gives back on activation or a popup hands back on closing keeps what the
// user chose.
bool keepsChoice(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

bool sameField(const QWidget *a, const QWidget *b)
{
    return a == b || a->isAncestorOf(b) || b->isAncestorOf(a);
}

} // namespace

WheelGuard::WheelGuard(QObject *parent) : QObject(parent) { }

void WheelGuard::install(QApplication *app)
{
    if (app->findChild<WheelGuard *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new WheelGuard(app));
}

void WheelGuard::followFocus(QObject *watched, QEvent *event)
{
    QWidget *focus = QApplication::focusWidget();
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus given by code forgets the choice. Window activation and a closing popup keep it,
        // unless the focus lands on another field.
        if (givenByUser(reason))
            m_userFocus = focus;
        else if (!keepsChoice(reason) || (focus && m_userFocus && !sameField(focus, m_userFocus)))
            m_userFocus = nullptr;
        break;
    }
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        // Typing into the field or clicking it while it has the focus chooses it too.
        if (focus && watched->isWidgetType() && sameField(static_cast<QWidget *>(watched), focus))
            m_userFocus = focus;
        break;
    default:
        break;
    }
}

bool WheelGuard::userFocused(const QWidget *field) const
{
    return holdsFocus(field) && m_userFocus && sameField(field, m_userFocus);
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    // Runs before the early returns, because the choice is also followed through objects that are
    // no wheel fields.
    followFocus(watched, event);
    if (!isWheelField(watched))
        return false;
    auto *field = static_cast<QWidget *>(watched);
    // StrongFocus still takes the focus by click and Tab, but no longer by the wheel.
    if (event->type() == QEvent::Polish && field->focusPolicy() == Qt::WheelFocus) {
        field->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (event->type() != QEvent::Wheel || userFocused(field))
        return false;
    // Not taken here: the application hands the wheel on to the field's parents.
    event->ignore();
    return true;
}
