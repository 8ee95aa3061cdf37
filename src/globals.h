#pragma once

// The process-wide objects and edition flags. The data and utility units reach the program's
// shared objects through here, never through the main window's unit.

#include <QObject>
#include <QString>

class DataBase;
class DbAccess;
class DialogLogin;
class FormProgAct;
class QApplication;
class QWidget;

QApplication *application();

// The main window as a parent for dialogs; null before it is made and after it is gone.
QWidget *mainWidget();
void setMainWidget(QWidget *window);

// The login dialog and the auto-logout countdown of the main window; each is null until the window
// made it (the countdown until the start-up sequence made it).
DialogLogin *loginDialog();
void setLoginDialog(DialogLogin *dialog);

// Who is logged in: the login dialog sets it at every login, logout, push and pop of the login,
// so that data and utility units need not ask the dialog.
struct CurrentUser
{
    bool loggedIn = false;
    int id = -1;
    // "Administrator" after an administrator login, else "LNAME FNAME" of the inspector.
    QString userName;
    // "LNAME FNAME" of the inspector's record, also after an administrator login.
    QString fullName;
    QString firstName;
    QString lastName;
    bool admin = false;
    bool globalAdmin = false;
    bool stationAdmin = false;
    bool inspectorAdmin = false;

    bool hasAdminRights() const { return admin || globalAdmin || stationAdmin; }
    bool hasConfigRights() const { return admin || globalAdmin || inspectorAdmin; }
};
const CurrentUser &currentUser();
void setCurrentUser(const CurrentUser &user);
FormProgAct *formProgAct();
void setFormProgAct(FormProgAct *countdown);

DbAccess *dbAccess();
void setDbAccess(DbAccess *access);
// The local database object, whatever the edition.
DataBase *localDb();

// The edition flag, true for the field edition; set once at start-up.
bool isTeren();
bool terenOn();
void setTerenOn(bool on);

// The current database server name; a new server connection takes its host from it.
QString serverName();
void setServerName(const QString &name);

class FormAllVeh;
// The lane widget of the workstation; null until the workstation made it.
FormAllVeh *formAllVeh();
void setFormAllVeh(FormAllVeh *lane);

// How long a banner message stays shown unless its sender says otherwise.
const int BannerShowMs = 3000;

// The banner's messages as they leave the units below the forms: the main window's banner
// listens, so that those units need no widget.
class BannerMessages : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    bool hasListener() const;

signals:
    void posted(const QString &text, int type, int mstime);
};
BannerMessages *bannerChannel();

// The message on the main window's banner, or a warning in the debug output while there is none.
void showOnBanner(const QString &text, int type, int mstime = BannerShowMs);

// The program's main event loop runs; the entry function sets it around QApplication::exec.
bool mainLoopRunning();
void setMainLoopRunning(bool running);
