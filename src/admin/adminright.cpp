#include "adminright.h"

#include "db.h"
#include "globals.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

namespace {

// Closes the watched widget whenever it is shown: the dialog that hosts it, or the widget alone
// when it sits in another window (a page of the main window).
class CloseWhenShown : public QObject
{
public:
    explicit CloseWhenShown(QWidget *watched) : QObject(watched)
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *widget = static_cast<QWidget *>(watched);
            QWidget *target = qobject_cast<QDialog *>(widget->window()) ? widget->window() : widget;
            QMetaObject::invokeMethod(target, "close", Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool requireRight(QWidget *window, bool granted)
{
    if (granted)
        return true;
    showOnBanner(QCoreApplication::translate("AdminRight", "Za to nimate pravic!"), LogWarning);
    window->setEnabled(false);
    new CloseWhenShown(window);
    return false;
}
