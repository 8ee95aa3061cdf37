#include "stationschema.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// A second workstation of a station, made as the README says (scripts/workstation, which
// scripts/run calls for ORX3_WORKSTATION): the whole program started in its folder, on the
// test's own Xvfb, logs in on the station's own database, in both editions.
namespace {

const int StartTimeoutMs = EventWaitMs;
const char *const InspectorPassword = "demo1234";

QString xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished();
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

QString shownWindow(const char *pattern)
{
    return xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), QLatin1String(pattern) })
        .section(QLatin1Char('\n'), 0, 0);
}

QStringList logTexts(const QString &stationFile)
{
    QStringList texts;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("workstation-logs"));
        db.setDatabaseName(stationFile);
        if (db.open()) {
            QSqlQuery query(QStringLiteral("select LTYPE, LTEXT from logs order by ID"), db);
            while (query.next())
                texts << query.value(0).toString() + QLatin1Char(':') + query.value(1).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("workstation-logs"));
    return texts;
}

class Process
{
public:
    ~Process()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    QProcess *operator->() { return &m_process; }
    QProcess &operator*() { return m_process; }

private:
    QProcess m_process;
};

bool writeFile(const QString &name, const QByteArray &text)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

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
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (tests/support/xvfbrun.sh)");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool is needed (scripts/setup installs it)");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString station = folder.filePath(QStringLiteral("station"));
    QProcess init;
    init.start(TestSupport::toolPath(QStringLiteral("orx-station-init")),
               { station, QStringLiteral("--demo-password-stdin") });
    init.write(QByteArray(InspectorPassword) + '\n');
    init.closeWriteChannel();
    QVERIFY(init.waitForFinished(StartTimeoutMs));
    QCOMPARE(init.exitCode(), 0);
    Process server;
    QByteArray settings = "[TEREN]\nON=true\n";
    if (!field) {
        server->start(TestSupport::toolPath(QStringLiteral("orxdbserver")),
                      { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                        QDir(station).filePath(QStringLiteral("server")) });
        const quint16 port = TestSupport::waitForReadyPort(*server, StartTimeoutMs);
        QVERIFY(port != 0);
        settings = QStringLiteral("[TEREN]\nON=false\n\n[SERVER]\nNAME=127.0.0.1\nPORT=%1\n")
                       .arg(port)
                       .toLatin1();
    }
    QVERIFY(writeFile(QDir(station).filePath(QStringLiteral("ORX3PadDesk.ini")), settings));

    QProcess make;
    QProcessEnvironment makeEnvironment = QProcessEnvironment::systemEnvironment();
    makeEnvironment.insert(QStringLiteral("ORX3_STATION_INIT"),
                           TestSupport::toolPath(QStringLiteral("orx-station-init")));
    make.setProcessEnvironment(makeEnvironment);
    make.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    make.start(QStringLiteral(ORX_SOURCE_DIR "/scripts/workstation"),
               { station, QStringLiteral("2") });
    QVERIFY(make.waitForFinished(StartTimeoutMs));
    QCOMPARE(make.exitCode(), 0);
    const QString home = QString::fromLocal8Bit(make.readAllStandardOutput()).trimmed();
    QCOMPARE(home, QDir(station).filePath(QStringLiteral("workstation-2")));

    Process program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORX3_HOME"), home);
    program->setProcessEnvironment(environment);
    program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program->start(QStringLiteral(ORX_BINARY_DIR "/ORX3PadDesk"), QStringList());
    QVERIFY(program->waitForStarted());
    QString login;
    QTRY_VERIFY_WITH_TIMEOUT(!(login = shownWindow("^Prijava$")).isEmpty(), StartTimeoutMs);
    xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), login });
    xdotool({ QStringLiteral("type"), QLatin1String(InspectorPassword) });
    xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
    QTRY_VERIFY_WITH_TIMEOUT(!shownWindow("verzija$").isEmpty(), StartTimeoutMs);

    // The login is in the station's event log: the workstation works on the station's database.
    const QString stationLog = QDir(station).filePath(field ? QStringLiteral("teren/ORXnetLOC.s3db")
                                                            : QStringLiteral("server/ORXnetLOC.s3db"));
    const QString loggedIn = QStringLiteral("SYSTEM:Prijava : ") + StationSchema::demoInspectorName();
    QTRY_VERIFY_WITH_TIMEOUT(logTexts(stationLog).contains(loggedIn), StartTimeoutMs);
    QCOMPARE(program->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestX11SecondWorkstation)
#include "tst_x11secondworkstation.moc"
