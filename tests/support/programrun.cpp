/*
 * Prepares a station folder, runs its server and the program as child processes, and looks at the
 * result through xdotool and the station's log table. setUpStation fixes the order: the folder is
 * made first, then the server starts on its data, and the settings come last because they need the
 * port the server reported. startProgram can then run on that folder.
 */
#include "programrun.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>

#include <csignal>

namespace ProgramRun {

const char *missingXServer(X11Windows windows)
{
    // A test's own windows need this process on Qt's xcb platform; for a child program a set
    // DISPLAY is enough.
    if (windows == X11Windows::Test)
        return QGuiApplication::platformName() == QLatin1String("xcb")
            ? nullptr
            : "needs an X server with Qt's xcb platform (tests/support/xvfbrun.sh)";
    return qEnvironmentVariableIsEmpty("DISPLAY") ? "needs an X server (tests/support/xvfbrun.sh)"
                                                  : nullptr;
}

const char *missingXdotool()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()
        ? "xdotool is needed (scripts/setup installs it)"
        : nullptr;
}

QString xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished();
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

QString shownWindow(const char *pattern)
{
    // The search prints one window id per line; section keeps the first, or an empty text when
    // nothing matched.
    return xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), QLatin1String(pattern) })
        .section(QLatin1Char('\n'), 0, 0);
}

ChildProcess::~ChildProcess()
{
    // An ended child must not get further: its processId() is 0, and kill with 0 signals the whole
    // process group, the test included.
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGCONT);
    // A stopped process acts on this request only once it runs again, hence the continue before
    // it. It then has 5 seconds before it is killed.
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished();
}

bool ChildProcess::signal(int number)
{
    return ::kill(pid_t(m_process.processId()), number) == 0;
}

bool initStation(const QString &folder, const QByteArray &passwords)
{
    QProcess init;
    init.start(TestSupport::toolPath(QStringLiteral("orx-station-init")),
               { folder, QStringLiteral("--demo-password-stdin") });
    init.write(passwords);
    // Closing the channel gives the tool the end of its input.
    init.closeWriteChannel();
    return init.waitForFinished(EventWaitMs) && init.exitStatus() == QProcess::NormalExit
        && init.exitCode() == 0;
}

quint16 startServer(ChildProcess &server, const QString &station)
{
    // Port 0 lets the system choose a free port, which the server then reports.
    server->start(TestSupport::toolPath(QStringLiteral("orxdbserver")),
                  { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                    QDir(station).filePath(QStringLiteral("server")) });
    return TestSupport::waitForReadyPort(*server, EventWaitMs);
}

bool writeSettings(const QString &station, quint16 serverPort)
{
    const QByteArray text = serverPort == 0
        ? QByteArray("[TEREN]\nON=true\n")
        : QStringLiteral("[TEREN]\nON=false\n\n[SERVER]\nNAME=127.0.0.1\nPORT=%1\n\n"
                         "[STATION]\nCODE=7\n")
              .arg(serverPort)
              .toLatin1();
    QFile settings(QDir(station).filePath(QStringLiteral("ORX3PadDesk.ini")));
    return settings.open(QIODevice::WriteOnly) && settings.write(text) == text.size();
}

bool setUpStation(ChildProcess &server, const QString &folder, const QByteArray &password,
                  bool field)
{
    if (!initStation(folder, password + '\n'))
        return false;
    quint16 port = 0;
    // A field station skips the server and keeps port 0, which writeSettings takes as the field
    // edition.
    if (!field && (port = startServer(server, folder)) == 0)
        return false;
    return writeSettings(folder, port);
}

QStringList stationLogTexts(const QString &stationFile)
{
    QStringList texts;
    {
        // The connection and the query live in this block so that both are gone before
        // removeDatabase, as Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("program-run-logs"));
        db.setDatabaseName(stationFile);
        if (db.open()) {
            QSqlQuery query(QStringLiteral("select LTYPE, LTEXT from logs order by ID"), db);
            while (query.next())
                texts << query.value(0).toString() + QLatin1Char(':') + query.value(1).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("program-run-logs"));
    return texts;
}

bool startProgram(ChildProcess &program, const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORX3_HOME"), home);
    program->setProcessEnvironment(environment);
    program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program->start(QStringLiteral(ORX_BINARY_DIR "/ORX3PadDesk"), QStringList());
    return program->waitForStarted();
}

} // namespace ProgramRun
