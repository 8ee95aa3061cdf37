#include "db.h"
#include "formsysmsg.h"
#include "mainwindow.h"
#include "servercon.h"
#include "util.h"

#include <QApplication>
#include <QDebug>
#include <QSettings>
#include <QTextStream>

#include <memory>

namespace {

bool readTerenOn()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    return settings.value(QStringLiteral("TEREN/ON"), false).toBool();
}

// Until the window has its pages, the program checks that its data can be reached and says so.
int reportStation(bool terenOn)
{
    QTextStream out(stdout);
    out << "ORX3PadDesk: "
        << (terenOn ? "field edition, local files in " : "network edition, server ")
        << (terenOn ? programFile(QStringLiteral("teren")) : serverName()) << Qt::endl;
    const QAny rows = dbAccess()->query(QStringLiteral("select count(*) as N from orxR.vintest"));
    if (rows.size() == 0) {
        out << "ORX3PadDesk: the station's data cannot be read." << Qt::endl;
        return 1;
    }
    out << "ORX3PadDesk: " << rows.value(0).value(QStringLiteral("N")).toString()
        << " lane slots. The main window is not built yet." << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    setServerName(readServerName());
    qDebug() << "readServerName() " << serverName();
    const bool terenOn = readTerenOn();

    auto access = std::make_unique<DbAccess>(terenOn);
    setDbAccess(access.get());
    auto window = std::make_unique<MainWindow>();
    setMainWindow(window.get());
    QObject::connect(access->server.get(), &DataBaseSer::sysMsg, sysMsgStrip(),
                     qOverload<QString, int>(&FormSysMsg::onNewMsg));

    const int result = reportStation(terenOn);

    setMainWindow(nullptr);
    window.reset();
    setDbAccess(nullptr);
    access.reset();
    return result;
}
