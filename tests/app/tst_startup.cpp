#include "programrun.h"
#include "stationschema.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char *const DemoPassword = "demo123";
const int StartTimeoutMs = EventWaitMs;

// An X server of its own on the first free display, so that the program's window can be typed at.
class VirtualDisplay
{
public:
    ~VirtualDisplay()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
    }

    bool start()
    {
        m_server.start(QStringLiteral("Xvfb"),
                       { QStringLiteral("-displayfd"), QStringLiteral("1"),
                         QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp") });
        if (!m_server.waitForStarted())
            return false;
        while (!m_server.canReadLine()) {
            if (!m_server.waitForReadyRead(StartTimeoutMs))
                return false;
        }
        m_name = QLatin1Char(':') + QString::fromLatin1(m_server.readLine().trimmed());
        return true;
    }

    QString name() const { return m_name; }

    // Runs xdotool on this display; its output.
    QString xdotool(const QStringList &arguments) const
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_name);
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral("xdotool"), arguments);
        tool.waitForFinished();
        return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    }

    QString windowNamed(const QString &pattern) const
    {
        return xdotool({ QStringLiteral("search"), QStringLiteral("--name"), pattern })
            .section(QLatin1Char('\n'), 0, 0);
    }

private:
    QProcess m_server;
    QString m_name;
};

// A field station in the folder, with its settings file; empty when it could not be made.
QString fieldStation(const QTemporaryDir &folder, const QString &demoPassword = QString())
{
    StationSchema station(folder.path());
    if (!demoPassword.isEmpty())
        station.setDemoPassword(demoPassword);
    if (!station.create()) {
        qWarning().noquote() << station.errorText();
        return QString();
    }
    QFile settings(QDir(folder.path()).filePath(QStringLiteral("ORX3PadDesk.ini")));
    if (!settings.open(QIODevice::WriteOnly) || settings.write("[TEREN]\nON=true\n") < 0)
        return QString();
    return settings.fileName();
}

// Starts the program of the station in the folder on the display; its login window, empty when
// none came up.
QString startToLogin(QProcess &program, const QTemporaryDir &folder, const VirtualDisplay &display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORX3_HOME"), folder.path());
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(ORX_BINARY_DIR "/ORX3PadDesk"), QStringList());
    if (!program.waitForStarted())
        return QString();
    QString login;
    if (!QTest::qWaitFor(
            [&] { return !(login = display.windowNamed(QStringLiteral("^Prijava$"))).isEmpty(); },
            StartTimeoutMs))
        return QString();
    return login;
}

// Starts the program of the station in the folder on a display of its own and closes its login
// dialog; false when no login came up or the program did not end.
bool closeAtLogin(QProcess &program, const QTemporaryDir &folder)
{
    VirtualDisplay display;
    if (!display.start())
        return false;
    const QString login = startToLogin(program, folder, display);
    if (login.isEmpty())
        return false;
    display.xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), login });
    display.xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    return program.waitForFinished(StartTimeoutMs);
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
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("Xvfb and xdotool are needed (scripts/setup installs them)");
    QVERIFY2(QFile::exists(QStringLiteral(ORX_BINARY_DIR "/ORX3PadDesk")),
             "build the target ORX3PadDesk first");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(!fieldStation(folder, QLatin1String(DemoPassword)).isEmpty());
    VirtualDisplay display;
    QVERIFY(display.start());

    QProcess program;
    const QString login = startToLogin(program, folder, display);
    QVERIFY(!login.isEmpty());
    QVERIFY(!display.windowNamed(QStringLiteral("^Login$")).isEmpty());
    display.xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), login });
    display.xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                      QLatin1String(DemoPassword) });
    display.xdotool({ QStringLiteral("key"), QStringLiteral("Return") });

    const QString logFile = QDir(folder.path()).filePath(QStringLiteral("teren/ORXnetLOC.s3db"));
    const QStringList expected { QStringLiteral("SYSTEM:Zagon programa"),
                                 QStringLiteral("SYSTEM:Prijava : ")
                                     + StationSchema::demoInspectorName() };
    QTRY_COMPARE_WITH_TIMEOUT(ProgramRun::stationLogTexts(logFile), expected, StartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(!display.windowNamed(QStringLiteral("Terenska verzija$")).isEmpty(),
                             StartTimeoutMs);
    QCOMPARE(program.state(), QProcess::Running);

    program.terminate();
    if (!program.waitForFinished(5000))
        program.kill();
}

// Closing the login dialog ends the program at once with exit code 0: the window's state is not
// saved and nothing is logged after the start.
void TestStartup::cancelledLoginExitsWithoutSavingState()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("Xvfb and xdotool are needed (scripts/setup installs them)");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile settings(fieldStation(folder));
    QVERIFY(!settings.fileName().isEmpty());
    QProcess program;
    QVERIFY(closeAtLogin(program, folder));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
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
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("Xvfb and xdotool are needed (scripts/setup installs them)");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(!fieldStation(folder).isEmpty());
    const QString terminal = QDir(folder.path()).filePath(QStringLiteral("teren/orx3Terminal.db"));
    QVERIFY(QFile::remove(terminal));
    QProcess program;
    QVERIFY(closeAtLogin(program, folder));
    QCOMPARE(TestSupport::fileMode(terminal), 0600);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
