// lane-stress: several workstations against one database server, the server cutting replies
// now and then, orx-lane-sim measuring; at the end a check that no vehicle was lost or archived
// twice, that report numbers are unique, that archived rows hold what was measured, that VER
// never went back and that every step that answered success happened.
//
// lane-stress [--workstations N] [--vehicles N] [--fault-period MS] [--cut-spread N]
// [--deadline S] [--patience N] [--stop-at-deadline] (defaults 4, 200, 300, 25, 5 s a vehicle
// plus a minute, and 1; --fault-period 0 runs without faults). A run that outlasts its deadline
// fails, unless --stop-at-deadline makes the deadline the run's length: the workstations then
// begin no further vehicle and have as long again to finish the ones they began, and what they
// did is checked. Exit code 0 when the check found nothing. The same program is each
// workstation: --workstation N --vehicles N --claims FILE --stop-file FILE --server HOST:PORT
// --patience N, the inspector's password on the standard input.

#include "benchserver.h"
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "mainwindow.h"
#include "servercon.h"
#include "stressrun.h"
#include "stressworkstation.h"
#include "util.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

int intValue(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    return parser.value(option).toInt();
}

int runWorkstation(const StressWorkstation::Options &options)
{
    setTerenOn(false);
    setServerName(readServerName());
    MainWindow window;
    setMainWindow(&window);
    DbAccess access(false);
    setDbAccess(&access);
    QObject::connect(access.server.get(), &DataBaseSer::sysMsg, sysMsgStrip(),
                     qOverload<QString, int>(&FormSysMsg::onNewMsg));
    const QString password = QTextStream(stdin).readLine();
    int result = 1;
    {
        StressWorkstation workstation(options);
        result = workstation.run(password);
    }
    setDbAccess(nullptr);
    setMainWindow(nullptr);
    return result;
}

bool isWorkstation(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--workstation") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // Only the workstations have widgets; they run offscreen.
    if (isWorkstation(argc, argv))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app(isWorkstation(argc, argv)
                                              ? new QApplication(argc, argv)
                                              : new QCoreApplication(argc, argv));
    QCommandLineParser parser;
    const QCommandLineOption workstations("workstations", "Workstation processes.", "N", "4");
    const QCommandLineOption vehicles("vehicles", "Vehicles in all (or of this workstation).", "N",
                                      "200");
    const QCommandLineOption faultPeriod("fault-period", "Arm a server fault this often.", "ms",
                                         "300");
    const QCommandLineOption cutSpread("cut-spread", "A cut comes after 0 to N replies.", "N",
                                       "25");
    const QCommandLineOption deadline("deadline", "How long the workstations may take.", "s", "0");
    const QCommandLineOption patience("patience", "A factor on the workstations' waits.", "N", "1");
    const QCommandLineOption stopAtDeadline(
        "stop-at-deadline", "Stop the workstations at the deadline and check what they did.");
    const QCommandLineOption workstation("workstation", "Run as workstation N.", "N");
    const QCommandLineOption claims("claims", "The workstation's claim file.", "file");
    const QCommandLineOption stopFile("stop-file", "No vehicle is begun once it exists.", "file");
    const QCommandLineOption server("server", "The database server.", "host:port");
    parser.addHelpOption();
    parser.addOptions({ workstations, vehicles, faultPeriod, cutSpread, deadline, patience,
                        stopAtDeadline, workstation, claims, stopFile, server });
    parser.process(*app);

    if (parser.isSet(workstation)) {
        StressWorkstation::Options options;
        options.number = intValue(parser, workstation);
        options.vehicles = intValue(parser, vehicles);
        options.claimFile = parser.value(claims);
        options.stopFile = parser.value(stopFile);
        options.serverAddress = parser.value(server);
        options.serverLogin = QString::fromLatin1(BenchServerLogin);
        options.patience = intValue(parser, patience);
        return runWorkstation(options);
    }
    StressRun::Options options;
    options.workstations = intValue(parser, workstations);
    options.vehicles = intValue(parser, vehicles);
    options.faultPeriodMs = intValue(parser, faultPeriod);
    options.cutSpread = intValue(parser, cutSpread);
    options.deadlineS = intValue(parser, deadline);
    options.patience = intValue(parser, patience);
    options.stopAtDeadline = parser.isSet(stopAtDeadline);
    if (options.workstations < 1 || options.workstations > 8 || options.vehicles < 1) {
        std::fprintf(stderr, "lane-stress: 1 to 8 workstations and at least one vehicle\n");
        return 2;
    }
    StressRun run(options);
    return run.run();
}
