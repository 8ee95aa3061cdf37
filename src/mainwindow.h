#pragma once

#include <QMainWindow>
#include <QString>

class DataBase;
class DbAccess;
class DialogLogin;
class FormSysMsg;

// The one top-level window; it owns the login dialog and the message banner.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

    DialogLogin *loginDialog() const { return m_loginDialog; }
    FormSysMsg *sysMsgStrip() const { return m_sysMsgStrip; }

private:
    DialogLogin *m_loginDialog;
    FormSysMsg *m_sysMsgStrip;
};

// Process-wide objects, made by the entry function.
MainWindow *mainWindow();
void setMainWindow(MainWindow *window);
DialogLogin *loginDialog();
FormSysMsg *sysMsgStrip();

DbAccess *dbAccess();
void setDbAccess(DbAccess *access);
// The local database object, whatever the edition.
DataBase *localDb();

// SERVER/NAME of the settings file, "127.0.0.1" when it is not set; read afresh on each call.
QString readServerName();
// The current database server name; a new server connection takes its host from it.
QString serverName();
void setServerName(const QString &name);

// Quits and starts the program again, detached, with the same arguments.
void restartApplication();
