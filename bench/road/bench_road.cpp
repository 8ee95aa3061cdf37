// The road of one inspection as a station drives it, by keys, on the real window: the program on
// an Xvfb screen of 1280 x 800 with Qt's xcb platform and no window manager, a demo station of
// its own (orx-station-init, its database server in the network edition, the stand-in register
// service), keys sent by xdotool as the X server delivers them, the screen watched every 10 ms.
// A press is felt until the screen's last change before it stays for a second; the table gives
// each press's median and maximum over the runs, the design's own wait in it and the rest.
//
//     bench_road [--runs 10] [--edition network|field|both]
//
// BENCH_ROAD_SHOTS=folder saves the screen after each press; BENCH_ROAD_TRACE=1 prints the
// times of the screen's changes after each press.

#include "benchserver.h"
#include "screenwatcher.h"
#include "security/passwordhash.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Clock = ScreenWatcher::Clock;
using std::chrono::milliseconds;

const char DemoPassword[] = "demo-road-1";
const char SecondPassword[] = "demo-road-2";
const char AdminPassword[] = "admin-road-1";
const char StationPassword[] = "station-road-1";
const char Plate[] = "LJAB123";
// The screen stays this long before a press: a banner message of the last one (3 s) is gone.
const milliseconds SettleQuiet(3300);
// A press is answered once the screen has not changed for this long.
const milliseconds AnswerQuiet(1000);
const int RestGoalMs = 50;
// What the design itself waits: the login's green result, the lane poll that shows a vehicle
// put on the lane, the inspectors panel's first report in the state dialog.
const int LoginResultMs = 500;
const int LanePollMs = 200;
const int InspectorsReportMs = 300;
// The state dialog's clock of an open inspection ticks in its corner.
const QRect StateDialogClock(0, 0, 128, 64);

QString tool(const char *relative)
{
    return QStringLiteral(ORX_BINARY_DIR "/") + QLatin1String(relative);
}

bool runTool(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!input.isEmpty()) {
        process.write(input);
        process.closeWriteChannel();
    }
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QString &name : QDir(from).entryList(QDir::Files)) {
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    }
    return true;
}

// A press of the road and what the design itself waits in it.
struct PressTimes
{
    QString name;
    int designWaitMs = 0;
    QString designWait;
    QVector<double> feltMs;
};

// The design's own work at a login: the typed password hashed against every inspector's hash
// in turn (the work factor is the design's), timed here on the station's own hashes.
int inspectorsLookupMs(const QString &stationFile)
{
    QStringList hashes;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-road-inspectors");
        db.setDatabaseName(stationFile);
        QSqlQuery query(db);
        if (db.open() && query.exec("select PASS from inspector")) {
            while (query.next())
                hashes << query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase("bench-road-inspectors");
    QVector<qint64> times;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (const QString &hash : hashes)
            PasswordHash::matches(QLatin1String(DemoPassword), hash);
        times << timer.elapsed();
    }
    std::sort(times.begin(), times.end());
    return int(times.at(times.size() / 2));
}

// The demo station, its servers and the X server of one edition.
class RoadStation
{
public:
    explicit RoadStation(bool field) : m_field(field) { }
    ~RoadStation()
    {
        for (QProcess *process : { &m_program, &m_register, &m_server, &m_xserver }) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
        }
    }

    bool make();
    bool startProgram();
    void stopProgram();
    QString frameBuffer() const { return m_folder.filePath("fb/Xvfb_screen0"); }
    QString inspectorsFile() const
    {
        return m_folder.filePath(m_field ? "teren/ORXnetLOC.s3db" : "server/ORXnetLOC.s3db");
    }
    QStringList laneTarget() const
    {
        return m_field ? QStringList { "--station", m_folder.path() }
                       : QStringList { "--server", QStringLiteral("127.0.0.1:%1").arg(m_port) };
    }

private:
    bool writeSettings();
    bool setRegister(quint16 registerPort);
    bool startXServer();

    bool m_field;
    QTemporaryDir m_folder;
    quint16 m_port = 0;
    QProcess m_xserver;
    QProcess m_server;
    QProcess m_register;
    QProcess m_program;
};

// As scripts/run makes the demo station: its files, passwords, settings, look and register.
bool RoadStation::make()
{
    const QString home = m_folder.path();
    const QByteArray passwords = QByteArray(DemoPassword) + '\n' + SecondPassword + '\n'
        + AdminPassword + '\n' + StationPassword + '\n';
    if (!runTool(tool("tools/orx-station-init/orx-station-init"), { home, "--demo-password-stdin" },
                 passwords))
        return false;
    m_port = freePort();
    if (!writeSettings()
        || !copyFolder(ORX_SOURCE_DIR "/src/resources/styles/cb", m_folder.filePath("styles/cb")))
        return false;
    if (!m_field && !startServer(m_server, m_port, QDir(home).filePath("server")))
        return false;
    const quint16 registerPort = freePort();
    m_register.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_register.start(
        tool("tools/orx-register-service/orx-register-service"),
        { "--port", QString::number(registerPort), "--record", QDir(home).filePath("register") });
    return m_register.waitForStarted() && setRegister(registerPort) && startXServer();
}

// The workstation's camera is the stand-in; the report is printed into the station's folder.
bool RoadStation::writeSettings()
{
    QFile settings(m_folder.filePath("ORX3PadDesk.ini"));
    const QByteArray text = QStringLiteral("[TEREN]\nON=%1\n\n[SERVER]\nNAME=127.0.0.1\nPORT=%2\n"
                                           "LOGIN=%3\n\n[STATION]\nCODE=7\n\n[CAMERA]\n"
                                           "NAME=orx-testcam\n\n[PRINTDLG]\ndlg=false\n")
                                .arg(m_field ? "true" : "false")
                                .arg(m_port)
                                .arg(BenchServerLogin)
                                .toUtf8();
    return settings.open(QIODevice::WriteOnly) && settings.write(text) == text.size();
}

// The station reaches the register through the stand-in service, as scripts/run sets it.
bool RoadStation::setRegister(quint16 registerPort)
{
    const QString values = QStringLiteral("insert or replace into config (KEY, VALUE) values "
                                          "('MRVLSRV', '1'), ('MRVLIP', '127.0.0.1'), "
                                          "('MRVLPORT', '%1')")
                               .arg(registerPort);
    for (const char *file : { "server/ORXnetLOC.s3db", "teren/ORXnetLOC.s3db" }) {
        if (!runTool("sqlite3", { m_folder.filePath(file), values }))
            return false;
    }
    return true;
}

// Xvfb keeps its frame buffer in a file the watcher reads; -noreset, as the tests' server.
bool RoadStation::startXServer()
{
    QDir(m_folder.path()).mkpath("fb");
    m_xserver.start("Xvfb",
                    { "-displayfd", "1", "-screen", "0", "1280x800x24", "-fbdir",
                      m_folder.filePath("fb"), "-noreset", "-nolisten", "tcp" });
    if (!m_xserver.waitForStarted())
        return false;
    while (!m_xserver.canReadLine()) {
        if (!m_xserver.waitForReadyRead(20000))
            return false;
    }
    qputenv("DISPLAY", ':' + m_xserver.readLine().trimmed());
    // The pointer rests in the screen's corner, over no window: its shape changes nothing.
    return runTool("xdotool", { "mousemove", "1279", "799" });
}

bool RoadStation::startProgram()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ORX3_HOME", m_folder.path());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("MRVL_STANDIN_RECORD_DIR", m_folder.filePath("register"));
    environment.insert("QT_PLUGIN_PATH", tool("tools/orx-testcamera"));
    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.start(tool("ORX3PadDesk"), QStringList());
    return m_program.waitForStarted();
}

void RoadStation::stopProgram()
{
    m_program.terminate();
    if (!m_program.waitForFinished(10000))
        m_program.kill();
    m_program.waitForFinished();
}

// The road's presses, timed, and the keys between them.
class Road
{
public:
    Road(RoadStation &station, ScreenWatcher &watcher) : m_station(station), m_watcher(watcher) { }

    // Times the keys once the screen has settled.
    void press(const QString &name, const QString &keys, int designWaitMs = 0,
               const QString &designWait = QString());
    // Types the text and times the keys pressed at once after it, as a user ends a password.
    void typeAndPress(const QString &text, const QString &name, const QString &keys,
                      int designWaitMs, const QString &designWait);
    // Keys and text on the way to a press, not timed.
    void keys(const QString &keys);
    void type(const QString &text);
    void playLane(const char *scenario);
    bool printTable(const char *edition) const;
    // The presses of the next run are timed as those of the first.
    void startRun() { m_next = 0; }

private:
    void settle() { m_watcher.lastChangeBeforeQuiet(Clock::now(), SettleQuiet); }
    void timePress(const QString &name, const QString &keys, int designWaitMs,
                   const QString &designWait);
    void report(const QString &name, Clock::time_point pressed);

    RoadStation &m_station;
    ScreenWatcher &m_watcher;
    QVector<PressTimes> m_presses;
    int m_next = 0;
};

void Road::press(const QString &name, const QString &keys, int designWaitMs,
                 const QString &designWait)
{
    settle();
    timePress(name, keys, designWaitMs, designWait);
}

void Road::typeAndPress(const QString &text, const QString &name, const QString &keys,
                        int designWaitMs, const QString &designWait)
{
    type(text);
    timePress(name, keys, designWaitMs, designWait);
}

void Road::keys(const QString &keys)
{
    settle();
    runTool("xdotool", QStringList { "key", "--delay", "150" } + keys.split(' '));
}

void Road::type(const QString &text)
{
    settle();
    runTool("xdotool", { "type", "--delay", "40", text });
}

void Road::timePress(const QString &name, const QString &keys, int designWaitMs,
                     const QString &designWait)
{
    const Clock::time_point pressed = Clock::now();
    runTool("xdotool", QStringList { "key" } + keys.split(' '));
    const Clock::time_point answered = m_watcher.lastChangeBeforeQuiet(pressed, AnswerQuiet);
    if (m_next == m_presses.size())
        m_presses.append({ name, designWaitMs, designWait, {} });
    m_presses[m_next++].feltMs
        << std::chrono::duration<double, std::milli>(answered - pressed).count();
    report(name, pressed);
}

void Road::report(const QString &name, Clock::time_point pressed)
{
    if (qEnvironmentVariableIsSet("BENCH_ROAD_TRACE")) {
        std::fprintf(stderr, "%s:", qPrintable(name));
        for (int at : m_watcher.changesAfter(pressed))
            std::fprintf(stderr, " %d", at);
        std::fprintf(stderr, "\n");
    }
    const QString shots = qEnvironmentVariable("BENCH_ROAD_SHOTS");
    if (!shots.isEmpty())
        m_watcher.savePicture(QStringLiteral("%1/%2-%3.png")
                                  .arg(shots)
                                  .arg(m_next, 2, 10, QLatin1Char('0'))
                                  .arg(QString(name).replace(QRegularExpression("\\W+"), "-")));
}

void Road::playLane(const char *scenario)
{
    settle();
    runTool(tool("tools/orx-lane-sim/orx-lane-sim"),
            m_station.laneTarget()
                + QStringList { "--regno", Plate, "--interval", "0",
                                QStringLiteral(ORX_SOURCE_DIR "/tools/orx-lane-sim/scenarios/")
                                    + QLatin1String(scenario) });
}

bool Road::printTable(const char *edition) const
{
    bool allMet = true;
    std::printf("\n%s edition, %d runs\n", edition, int(m_presses.value(0).feltMs.size()));
    std::printf("%-34s %9s %9s %9s  %-44s %9s\n", "press", "median", "maximum", "design",
                "design's own wait", "rest");
    for (const PressTimes &press : m_presses) {
        QVector<double> felt = press.feltMs;
        std::sort(felt.begin(), felt.end());
        const double median = felt.isEmpty() ? 0 : felt.at(felt.size() / 2);
        const double maximum = felt.isEmpty() ? 0 : felt.last();
        const double rest = median - press.designWaitMs;
        const bool met = rest <= RestGoalMs;
        allMet = allMet && met;
        std::printf("%-34s %6.0f ms %6.0f ms %6d ms  %-44s %6.0f ms  %s\n", qPrintable(press.name),
                    median, maximum, press.designWaitMs, qPrintable(press.designWait), rest,
                    met ? "met" : "missed");
    }
    std::fflush(stdout);
    return allMet;
}

// One inspection from the login to the stored record, by keys alone, as the README's road.
void driveRoad(Road &road, int lookupMs)
{
    const int loginWait = LoginResultMs + lookupMs;
    const QString loginWhy = QStringLiteral("green result, inspectors' hashes %1 ms").arg(lookupMs);
    road.typeAndPress(QLatin1String(DemoPassword), "login (Return)", "Return", loginWait, loginWhy);
    // The register page: the plate, the vehicle's data, the record, onto the lane.
    road.press("MRVL (F5)", "F5");
    road.type(QLatin1String(Plate));
    road.press("register data (F1)", "F1");
    road.press("register record (F2)", "F2");
    road.press("V pregled (F3)", "F3", LanePollMs, "the lane poll");
    road.playLane("car-diesel-pass.json");
    road.press("Meritve (F3)", "F3");
    road.press("Meritve closed (F3)", "F3");
    // VIS605: group 4, item 4.1.1, its first reason a deficiency, saved.
    road.press("VIS605 (F4)", "F4");
    road.keys("Down Down Down");
    road.press("group 4 (Down)", "Down");
    road.keys("Tab Tab Tab Tab Tab Right Down Right");
    road.press("item 4.1.1 (Down)", "Down");
    road.keys("shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab Right");
    road.press("finding marked (Space)", "space");
    road.keys("shift+Tab shift+Tab shift+Tab");
    road.press("findings saved (Space)", "space");
    road.press("VIS605 closed (F4)", "F4");
    // The state dialog: the second inspector, End, the report, the register, stored.
    road.press("state dialog (keypad Enter)", "KP_Enter", InspectorsReportMs,
               "the inspectors panel's report");
    road.keys("Tab Tab Tab");
    road.press("second login asked (Space)", "space");
    road.typeAndPress(QLatin1String(SecondPassword), "second login (Return)", "Return", loginWait,
                      loginWhy);
    road.keys("Tab");
    road.press("inspectors saved (Space)", "space");
    road.press("End (F1)", "F1");
    road.press("Potrdi (keypad Enter)", "KP_Enter");
    road.press("print dialog (F3)", "F3");
    road.keys("Tab Tab Tab Tab Tab");
    road.press("report printed (Space)", "space");
    road.press("sent to the register (F2)", "F2");
    road.press("stored (F4)", "F4");
    // The stored inspections, listed, and back to the lane.
    road.press("Vozila (F6)", "F6");
    road.press("Osveži (Space)", "space");
    road.press("lane (F6)", "F6");
}

bool runEdition(bool field, int runs)
{
    const char *edition = field ? "field" : "network";
    RoadStation station(field);
    if (!station.make()) {
        std::fprintf(stderr, "bench_road: the %s station could not be made\n", edition);
        return false;
    }
    ScreenWatcher watcher(station.frameBuffer());
    watcher.ignore(StateDialogClock);
    if (!watcher.start()) {
        std::fprintf(stderr, "bench_road: the screen cannot be watched\n");
        return false;
    }
    const int lookupMs = inspectorsLookupMs(station.inspectorsFile());
    Road road(station, watcher);
    QElapsedTimer roadTime;
    for (int run = 0; run < runs; ++run) {
        road.startRun();
        if (!station.startProgram())
            return false;
        roadTime.start();
        driveRoad(road, lookupMs);
        std::fprintf(stderr, "bench_road: %s run %d of %d done in %.0f s\n", edition, run + 1, runs,
                     roadTime.elapsed() / 1000.0);
        station.stopProgram();
    }
    return road.printTable(edition);
}

QString argument(const QStringList &args, const QString &name, const QString &fallback)
{
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The lane simulator reaches the bench's server with its login.
    qputenv("ORXDBSERVER_LOGIN", BenchServerLogin);
    const QStringList args = app.arguments();
    const int runs = argument(args, "--runs", "10").toInt();
    const QString edition = argument(args, "--edition", "both");
    bool met = true;
    if (edition != "field")
        met = runEdition(false, runs) && met;
    if (edition != "network")
        met = runEdition(true, runs) && met;
    return met ? 0 : 2;
}
