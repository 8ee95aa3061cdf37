/*
 * Keeps program-wide state behind plain functions and carries banner messages from their senders
 * to whoever listens. Setters store what they are given without locking, and the pointers are not
 * owned here, so an object must outlive its registration. Banner texts travel by signal, so a
 * sender needs no knowledge of the window that shows them.
 */
#include "globals.h"

#include "db.h"
#include "logging.h"

#include <QApplication>
#include <QMetaMethod>
#include <QString>

namespace {

QWidget *theMainWidget = nullptr;
FormAllVeh *theFormAllVeh = nullptr;
DialogLogin *theLoginDialog = nullptr;
CurrentUser theCurrentUser;
FormProgAct *theFormProgAct = nullptr;
DbAccess *theDbAccess = nullptr;
QString theServerName;
bool theMainLoopRunning = false;
bool theTerenOn = false;

} // namespace

QApplication *application()
{
    // Null before the application object exists, or when it is a QCoreApplication without widgets.
    return qobject_cast<QApplication *>(QCoreApplication::instance());
}

QWidget *mainWidget()
{
    return theMainWidget;
}

void setMainWidget(QWidget *window)
{
    theMainWidget = window;
}

DialogLogin *loginDialog()
{
    return theLoginDialog;
}

void setLoginDialog(DialogLogin *dialog)
{
    theLoginDialog = dialog;
}

const CurrentUser &currentUser()
{
    return theCurrentUser;
}

void setCurrentUser(const CurrentUser &user)
{
    theCurrentUser = user;
}

FormProgAct *formProgAct()
{
    return theFormProgAct;
}

void setFormProgAct(FormProgAct *countdown)
{
    theFormProgAct = countdown;
}

DbAccess *dbAccess()
{
    return theDbAccess;
}

void setDbAccess(DbAccess *access)
{
    theDbAccess = access;
}

DataBase *localDb()
{
    // Needs setDbAccess to have been called with an object, since the pointer is dereferenced
    // without a test.
    return theDbAccess->local.get();
}

bool isTeren()
{
    return theTerenOn;
}

bool terenOn()
{
    return theTerenOn;
}

void setTerenOn(bool on)
{
    theTerenOn = on;
}

QString serverName()
{
    return theServerName;
}

void setServerName(const QString &name)
{
    theServerName = name;
}

FormAllVeh *formAllVeh()
{
    return theFormAllVeh;
}

void setFormAllVeh(FormAllVeh *lane)
{
    theFormAllVeh = lane;
}

bool mainLoopRunning()
{
    return theMainLoopRunning;
}

void setMainLoopRunning(bool running)
{
    theMainLoopRunning = running;
}

bool BannerMessages::hasListener() const
{
    // isSignalConnected is protected in QObject, so this question has to be asked from inside the
    // class.
    return isSignalConnected(QMetaMethod::fromSignal(&BannerMessages::posted));
}

BannerMessages *bannerChannel()
{
    static BannerMessages channel;
    return &channel;
}

void showOnBanner(const QString &text, int type, int mstime)
{
    BannerMessages *channel = bannerChannel();
    // A signal without a listener would be lost silently, so the text goes to the log instead,
    // without its type and display time.
    if (channel->hasListener())
        emit channel->posted(text, type, mstime);
    else
        qCWarning(lcUi).noquote() << text;
}
