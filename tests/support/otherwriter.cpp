/*
 * Runs the station's other tools as child processes, so that their writes come from outside this
 * process. A played scenario goes through laneSimTarget for the place, startLaneSim for the launch
 * and ranWell for the verdict. startLaneSim returns without waiting, so a caller that uses it
 * directly waits for the process itself.
 */
#include "otherwriter.h"

#include "dbserverfixture.h"
#include "testsupport.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace {

const int WriterTimeoutMs = 30000;

bool ranWell(QProcess &process)
{
    if (!process.waitForFinished(WriterTimeoutMs)) {
        // Killing only sends the signal; the second wait lets the process end before its QProcess
        // is destroyed.
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // Standard error goes into the test's log, as the caller gets only false.
        qWarning("OtherWriter: %s", process.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace

namespace OtherWriter {

QString scenarioFile(const char *name)
{
    return QStringLiteral(ORX_SOURCE_DIR "/tools/orx-lane-sim/scenarios/") + QLatin1String(name);
}

QStringList laneSimTarget(const TestStation &station, TestStation::Edition edition)
{
    return edition == TestStation::Field
        ? QStringList { QStringLiteral("--station"), station.folder() }
        : QStringList { QStringLiteral("--server"),
                        QStringLiteral("127.0.0.1:%1").arg(station.serverPort()) };
}

void startLaneSim(QProcess &sim, const QStringList &target, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The login is added to a copy of the system's environment, so the child keeps the rest, such
    // as its search path.
    environment.insert(QStringLiteral("ORXDBSERVER_LOGIN"),
                       QLatin1String(DbServerFixture::login()));
    sim.setProcessEnvironment(environment);
    sim.start(TestSupport::toolPath(QStringLiteral("orx-lane-sim")),
              target + QStringList { QStringLiteral("--interval"), QStringLiteral("0") }
                  + arguments);
}

bool playScenario(const TestStation &station, TestStation::Edition edition, int slot,
                  const char *scenario)
{
    QProcess sim;
    startLaneSim(sim, laneSimTarget(station, edition),
                 { QStringLiteral("--slot"), QString::number(slot), scenarioFile(scenario) });
    return ranWell(sim);
}

bool sqliteOnResults(const TestStation &station, const QString &statement)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 { station.filePath(QStringLiteral("teren/ORXnetRES.s3db")), statement });
    return ranWell(sqlite);
}

} // namespace OtherWriter
