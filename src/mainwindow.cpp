#include "mainwindow.h"

#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "platform/processstart.h"
#include "util.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSettings>

namespace {

MainWindow *theMainWindow = nullptr;
DbAccess *theDbAccess = nullptr;
QString theServerName;

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), m_loginDialog(new DialogLogin(this)), m_sysMsgStrip(new FormSysMsg(this))
{
    setCentralWidget(m_sysMsgStrip);
}

MainWindow *mainWindow()
{
    return theMainWindow;
}

void setMainWindow(MainWindow *window)
{
    theMainWindow = window;
}

DialogLogin *loginDialog()
{
    return theMainWindow->loginDialog();
}

FormSysMsg *sysMsgStrip()
{
    return theMainWindow->sysMsgStrip();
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
    return theDbAccess->local.get();
}

QString readServerName()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    return settings.value(QStringLiteral("SERVER/NAME"), QStringLiteral("127.0.0.1")).toString();
}

QString serverName()
{
    return theServerName;
}

void setServerName(const QString &name)
{
    theServerName = name;
}

void restartApplication()
{
    QCoreApplication::quit();
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!Platform::startDetached(QCoreApplication::applicationFilePath(), arguments))
        qWarning() << "restartApplication() could not start"
                   << QCoreApplication::applicationFilePath();
}
