#include "programrun.h"
#include "stationschema.h"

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

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void programStartsAndAnInspectorLogsIn();
    void cancelledLoginExitsWithoutSavingState();
};

// The real program on a fresh field station: the login dialog comes up, the demo inspector types
// his password, and the start and the login are in the station's event log.
void TestStartup::programStartsAndAnInspectorLogsIn()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("Xvfb and xdotool are needed (scripts/setup installs them)");
    const QString executable = QStringLiteral(ORX_BINARY_DIR "/ORX3PadDesk");
    QVERIFY2(QFile::exists(executable), "build the target ORX3PadDesk first");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    StationSchema station(folder.path());
    station.setDemoPassword(QLatin1String(DemoPassword));
    QVERIFY2(station.create(), qPrintable(station.errorText()));
    QFile settings(QDir(folder.path()).filePath(QStringLiteral("ORX3PadDesk.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[TEREN]\nON=true\n");
    settings.close();
    VirtualDisplay display;
    QVERIFY(display.start());

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORX3_HOME"), folder.path());
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(executable, QStringList());
    QVERIFY(program.waitForStarted());

    QString login;
    QTRY_VERIFY_WITH_TIMEOUT(!(login = display.windowNamed(QStringLiteral("^Prijava$"))).isEmpty(),
                             StartTimeoutMs);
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
    StationSchema station(folder.path());
    QVERIFY2(station.create(), qPrintable(station.errorText()));
    const QString settingsName = QDir(folder.path()).filePath(QStringLiteral("ORX3PadDesk.ini"));
    QFile settings(settingsName);
    QVERIFY(settings.open(QIODevice::WriteOnly));
    const QByteArray settingsText = "[TEREN]\nON=true\n";
    settings.write(settingsText);
    settings.close();
    VirtualDisplay display;
    QVERIFY(display.start());

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORX3_HOME"), folder.path());
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(ORX_BINARY_DIR "/ORX3PadDesk"), QStringList());
    QVERIFY(program.waitForStarted());
    QString login;
    QTRY_VERIFY_WITH_TIMEOUT(!(login = display.windowNamed(QStringLiteral("^Prijava$"))).isEmpty(),
                             StartTimeoutMs);
    display.xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), login });
    display.xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });

    QVERIFY(program.waitForFinished(StartTimeoutMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(!settings.readAll().contains("[mainwindow]"));
    const QString logFile = QDir(folder.path()).filePath(QStringLiteral("teren/ORXnetLOC.s3db"));
    QCOMPARE(ProgramRun::stationLogTexts(logFile),
             QStringList { QStringLiteral("SYSTEM:Zagon programa") });
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
