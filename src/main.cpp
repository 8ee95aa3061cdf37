#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "mainwindow.h"
#include "print/dialogprintprinter.h"
#include "servercon.h"
#include "translations.h"
#include "util.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    keepWrittenFilesPrivate();
    // Nothing of the program draws with OpenGL (the camera viewfinder paints without it, as
    // offscreen): without the X server's GL integration the start does not load the GL
    // drivers, which took half of the time to the login window under Xvfb.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    setRestartHandler(quitAndStartAgain);
    installSlovenianTranslations(&app);
    setUpApplicationLook(&app);
    setServerName(readServerName());
    qCDebug(lcDb) << "database server" << serverName();
    setTerenOn(readTerenOn());

    auto *access = new DbAccess(terenOn());
    setDbAccess(access);
    DialogPrintPrinter printer;
    setReportPrinter(&printer);
    auto *window = new MainWindow();
    setMainWindow(window);
    QObject::connect(access->server.get(), &DataBaseSer::sysMsg, sysMsgStrip(),
                     qOverload<QString, int>(&FormSysMsg::onNewMsg));
    QObject::connect(access->server.get(), &DataBaseSer::sysMsgWithdrawn, sysMsgStrip(),
                     &FormSysMsg::onWithdrawMsg);

    window->restoreWindowState();
    window->show();
    window->showForm();
    setMainLoopRunning(true);
    const int result = QApplication::exec();
    setMainLoopRunning(false);

    qCDebug(lcUi) << "quitting";
    window->saveWindowState();
    setMainWindow(nullptr);
    delete window;
    setReportPrinter(nullptr);
    setDbAccess(nullptr);
    delete access;
    return result;
}
