/*
 * Sets up a station with its server in a temporary folder, has the workstation script make
 * workstation 2 in it, and starts the program from the folder the script prints. xdotool then
 * types the inspector's password, and the test looks for the login in the station's own log, which
 * shows which database the workstation uses. The steps build on each other: the station must exist
 * before the script runs, and the script must end before the program starts. The one case runs for
 * the network and the field edition.
 */
#include "programrun.h"
#include "stationschema.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// A second workstation of a station, made as the README says (scripts/workstation, which
// scripts/run calls for ORX3_WORKSTATION): the whole program started in its folder, on the
// test's own Xvfb, logs in on the station's own database, in both editions.
namespace {

using namespace ProgramRun;

const int StartTimeoutMs = EventWaitMs;
const char *const InspectorPassword = "demo1234";

} // namespace

class TestX11SecondWorkstation : public QObject
{
    Q_OBJECT

private slots:
    void secondWorkstationLogsInOnTheStation_data();
    void secondWorkstationLogsInOnTheStation();
};

void TestX11SecondWorkstation::secondWorkstationLogsInOnTheStation_data()
{
    QTest::addColumn<bool>("field");
    QTest::newRow("network edition") << false;
    QTest::newRow("field edition") << true;
}

void TestX11SecondWorkstation::secondWorkstationLogsInOnTheStation()
{
    QFETCH(bool, field);
    ORX_REQUIRE_X11(ProgramRun::X11Windows::Program);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString station = folder.filePath(QStringLiteral("station"));
    // Declared after folder and before program, so on leaving the test the program goes first,
    // then the server, and the directory last.
    ChildProcess server;
    QVERIFY(setUpStation(server, station, InspectorPassword, field));

    QProcess make;
    // The system's environment is kept and one variable added, so the script still finds its
    // ordinary commands.
    QProcessEnvironment makeEnvironment = QProcessEnvironment::systemEnvironment();
    makeEnvironment.insert(QStringLiteral("ORX3_STATION_INIT"),
                           TestSupport::toolPath(QStringLiteral("orx-station-init")));
    make.setProcessEnvironment(makeEnvironment);
    // Errors of the script go to the test's own error output; standard output then holds only what
    // the script prints there, which is read below as the path.
    make.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    make.start(QStringLiteral(ORX_SOURCE_DIR "/scripts/workstation"),
               { station, QStringLiteral("2") });
    QVERIFY(make.waitForFinished(StartTimeoutMs));
    QCOMPARE(make.exitCode(), 0);
    const QString home = QString::fromLocal8Bit(make.readAllStandardOutput()).trimmed();
    // The number given to the script names the folder: 2 makes workstation-2 inside the station.
    QCOMPARE(home, QDir(station).filePath(QStringLiteral("workstation-2")));

    ChildProcess program;
    QVERIFY(startProgram(program, home));
    QString login;
    // The window's id is assigned inside the condition, so login holds the id from the try that
    // succeeded.
    QTRY_VERIFY_WITH_TIMEOUT(!(login = shownWindow("^Prijava$")).isEmpty(), StartTimeoutMs);
    // --sync waits until the focus has moved; without it the first letters of the password could
    // go elsewhere.
    xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), login });
    xdotool({ QStringLiteral("type"), QLatin1String(InspectorPassword) });
    xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
    QTRY_VERIFY_WITH_TIMEOUT(!shownWindow("verzija$").isEmpty(), StartTimeoutMs);

    // The login is in the station's event log: the workstation works on the station's database.
    const QString stationLog = QDir(station).filePath(
        field ? QStringLiteral("teren/ORXnetLOC.s3db") : QStringLiteral("server/ORXnetLOC.s3db"));
    const QString loggedIn
        = QStringLiteral("SYSTEM:Prijava : ") + StationSchema::demoInspectorName();
    // Polled, as the log is written by another process and the entry need not be there when the
    // window shows.
    QTRY_VERIFY_WITH_TIMEOUT(stationLogTexts(stationLog).contains(loggedIn), StartTimeoutMs);
    QCOMPARE(program->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestX11SecondWorkstation)
#include "tst_x11secondworkstation.moc"
