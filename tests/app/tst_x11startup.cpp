#include "programrun.h"
#include "stationschema.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char *const DemoPassword = "demo123";
const int StartTimeoutMs = EventWaitMs;

// The program on the test's own X server (tst_x11* run under tests/support/xvfbrun.sh), on a
// fresh field station in folder.
void startOnField(ProgramRun::ChildProcess &program, const QString &folder)
{
    QFile settings(QDir(folder).filePath(QStringLiteral("ORX3PadDesk.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[TEREN]\nON=true\n");
    settings.close();
    QVERIFY(ProgramRun::startProgram(program, folder));
}

// Closes the program's login dialog by Escape once it is shown; false when none came up or the
// program did not end.
bool closeAtLogin(ProgramRun::ChildProcess &program)
{
    QString login;
    if (!QTest::qWaitFor([&] { return !(login = ProgramRun::shownWindow("^Prijava$")).isEmpty(); },
                         StartTimeoutMs))
        return false;
    ProgramRun::xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), login });
    ProgramRun::xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    return program->waitForFinished(StartTimeoutMs);
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void programStartsAndAnInspectorLogsIn();
    void cancelledLoginExitsWithoutSavingState();
    void writtenFilesAreItsUsersOnly();
};

// The real program on a fresh field station: the login dialog comes up, the demo inspector types
// his password, and the start and the login are in the station's event log.
void TestStartup::programStartsAndAnInspectorLogsIn()
{
    ORX_REQUIRE_X11(ProgramRun::X11Windows::Program);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    StationSchema station(folder.path());
    station.setDemoPassword(QLatin1String(DemoPassword));
    QVERIFY2(station.create(), qPrintable(station.errorText()));
    ProgramRun::ChildProcess program;
    startOnField(program, folder.path());
    if (QTest::currentTestFailed())
        return;

    QString login;
    QTRY_VERIFY_WITH_TIMEOUT(!(login = ProgramRun::shownWindow("^Prijava$")).isEmpty(),
                             StartTimeoutMs);
    QVERIFY(!ProgramRun::xdotool({ QStringLiteral("search"), QStringLiteral("--name"),
                                   QStringLiteral("^Login$") })
                 .isEmpty());
    ProgramRun::xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), login });
    ProgramRun::xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                          QLatin1String(DemoPassword) });
    ProgramRun::xdotool({ QStringLiteral("key"), QStringLiteral("Return") });

    const QString logFile = QDir(folder.path()).filePath(QStringLiteral("teren/ORXnetLOC.s3db"));
    const QStringList expected { QStringLiteral("SYSTEM:Zagon programa"),
                                 QStringLiteral("SYSTEM:Prijava : ")
                                     + StationSchema::demoInspectorName() };
    QTRY_COMPARE_WITH_TIMEOUT(ProgramRun::stationLogTexts(logFile), expected, StartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!ProgramRun::shownWindow("Terenska verzija$").isEmpty(),
                             StartTimeoutMs);
    QCOMPARE(program->state(), QProcess::Running);
}

// Closing the login dialog ends the program at once with exit code 0: the window's state is not
// saved and nothing is logged after the start.
void TestStartup::cancelledLoginExitsWithoutSavingState()
{
    ORX_REQUIRE_X11(ProgramRun::X11Windows::Program);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    StationSchema station(folder.path());
    QVERIFY2(station.create(), qPrintable(station.errorText()));
    ProgramRun::ChildProcess program;
    startOnField(program, folder.path());
    if (QTest::currentTestFailed())
        return;
    QVERIFY(closeAtLogin(program));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QFile settings(QDir(folder.path()).filePath(QStringLiteral("ORX3PadDesk.ini")));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(!settings.readAll().contains("[mainwindow]"));
    const QString logFile = QDir(folder.path()).filePath(QStringLiteral("teren/ORXnetLOC.s3db"));
    QCOMPARE(ProgramRun::stationLogTexts(logFile),
             QStringList { QStringLiteral("SYSTEM:Zagon programa") });
}

// The program makes what it writes its user's alone from its start: the terminal database that a
// start makes anew holds the station's log.
void TestStartup::writtenFilesAreItsUsersOnly()
{
    ORX_REQUIRE_X11(ProgramRun::X11Windows::Program);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    StationSchema station(folder.path());
    QVERIFY2(station.create(), qPrintable(station.errorText()));
    const QString terminal = QDir(folder.path()).filePath(QStringLiteral("teren/orx3Terminal.db"));
    QVERIFY(QFile::remove(terminal));
    ProgramRun::ChildProcess program;
    startOnField(program, folder.path());
    if (QTest::currentTestFailed())
        return;
    QVERIFY(closeAtLogin(program));
    QCOMPARE(TestSupport::fileMode(terminal), 0600);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_x11startup.moc"
