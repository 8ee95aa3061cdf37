#include "db.h"
#include "formsysmsg.h"
#include "mainwindow.h"
#include "servercon.h"
#include "util.h"

#include <QApplication>
#include <QDebug>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplicationLook(&app);
    setServerName(readServerName());
    qDebug() << "readServerName() " << serverName();
    setTerenOn(readTerenOn());

    auto *access = new DbAccess(terenOn());
    setDbAccess(access);
    auto *window = new MainWindow();
    setMainWindow(window);
    QObject::connect(access->server.get(), &DataBaseSer::sysMsg, sysMsgStrip(),
                     qOverload<QString, int>(&FormSysMsg::onNewMsg));

    window->restoreWindowState();
    window->show();
    window->showForm();
    const int result = QApplication::exec();

    qDebug() << "quittting.............................";
    window->saveWindowState();
    qDebug() << "quittting.............................delete  _mainWindow; IN";
    setMainWindow(nullptr);
    delete window;
    qDebug() << "quittting.............................delete  _mainWindow; OUT";
    setDbAccess(nullptr);
    delete access;
    return result;
}
