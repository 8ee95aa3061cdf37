#include "adminright.h"

#include "db.h"
#include "formsysmsg.h"
#include "globals.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

// Closes the top-level window of the watched widget whenever the widget is shown.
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
        if (event->type() == QEvent::Show)
            QMetaObject::invokeMethod(static_cast<QWidget *>(watched)->window(), "close",
                                      Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool requireRight(QWidget *window, bool granted)
{
    if (granted)
        return true;
    if (FormSysMsg *banner = sysMsgStrip())
        banner->onNewMsg(QCoreApplication::translate("AdminRight", "Za to nimate pravic!"),
                         LogWarning);
    window->setEnabled(false);
    new CloseWhenShown(window);
    return false;
}
