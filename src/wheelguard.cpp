/*
 * A single event filter on the application sees events before their receivers do. It lets through
 * whatever is not meant for a combo box or a spin box, lowers the focus policy of those as they
 * are polished, and holds back the wheel from one without the focus.
 */
#include "wheelguard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace {

bool isWheelField(const QObject *object)
{
    return qobject_cast<const QComboBox *>(object)
        || qobject_cast<const QAbstractSpinBox *>(object);
}

bool holdsFocus(const QWidget *field)
{
    // The focus may sit in a widget inside the field, which counts as the field's own.
    const QWidget *focus = QApplication::focusWidget();
    return field->hasFocus() || (focus && field->isAncestorOf(focus));
}

} // namespace

WheelGuard::WheelGuard(QObject *parent) : QObject(parent) { }

void WheelGuard::install(QApplication *app)
{
    // The guard is the application's child, which marks it as installed and ties its life to the
    // application.
    if (app->findChild<WheelGuard *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new WheelGuard(app));
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (!isWheelField(watched))
        return false;
    auto *field = static_cast<QWidget *>(watched);
    // Polish comes before the field is first shown, thus before a wheel can reach it. A field with
    // another policy keeps it.
    if (event->type() == QEvent::Polish && field->focusPolicy() == Qt::WheelFocus) {
        field->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (event->type() != QEvent::Wheel || holdsFocus(field))
        return false;
    // Not taken here: the application hands the wheel on to the field's parents.
    event->ignore();
    return true;
}
