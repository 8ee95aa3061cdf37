// The time from the start of the program to its login window on a network-edition station
// whose database server runs: offscreen and under Xvfb, cold (the first start of a fresh
// station, with an empty home and caches) and warm (the median of the starts after it).
// With --script, also from `scripts/run` of the source tree on its built tree and station.
// Prints each target with its figure and "met" or "missed"; exit code 0 when all are met.
//   bench_startup [--runs 5] [--script]

#include "benchserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

namespace {

const double WarmTargetS = 1.5;
const double ScriptTargetS = 4;
const int LoginWaitMs = 60000;
const char LoginShown[] = "login window shown";

int argumentValue(const QStringList &arguments, const char *name, int fallback)
{
    const int at = arguments.indexOf(QLatin1String(name));
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

// Seconds from the start of the process to the line of the login window on its output, or
// -1 when it did not come.
double secondsToLogin(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    QByteArray output;
    while (!output.contains(LoginShown)) {
        const int left = LoginWaitMs - int(timer.elapsed());
        if (left <= 0 || !process.waitForReadyRead(left)) {
            std::fprintf(stderr, "bench_startup: no login window from %s:\n%s\n",
                         qPrintable(program), output.right(2000).constData());
            return -1;
        }
        output += process.readAll();
    }
    return timer.nsecsElapsed() / 1e9;
}

// Ends the process and all it started (it leads a process group of its own).
void endGroup(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(-pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(10000)) {
        ::kill(-pid_t(process.processId()), SIGKILL);
        process.waitForFinished(5000);
    }
}

// One start of the program: the time to its login window, then it is ended.
double startProgram(const QProcessEnvironment &environment)
{
    QProcess program;
    program.setProcessEnvironment(environment);
    const double seconds
        = secondsToLogin(program, QStringLiteral("setsid"), { QStringLiteral(ORX3PADDESK_PATH) });
    endGroup(program);
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

bool printTarget(const char *name, double seconds, double target)
{
    const bool met = seconds >= 0 && seconds <= target;
    std::printf("%-52s %6.2f s  (target <= %.1f s): %s\n", name, seconds, target,
                met ? "met" : "missed");
    return met;
}

// A fresh home and caches for a cold start.
void freshHome(QProcessEnvironment &environment, const QString &folder)
{
    QDir().mkpath(folder);
    environment.insert("HOME", folder);
    environment.insert("XDG_CACHE_HOME", folder + "/cache");
    environment.insert("XDG_CONFIG_HOME", folder + "/config");
    environment.insert("XDG_RUNTIME_DIR", folder + "/runtime");
    QDir().mkpath(folder + "/runtime");
    QFile::setPermissions(folder + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A station made by orx-station-init, its settings as scripts/run writes them.
bool makeStation(const QString &station, quint16 port)
{
    QProcess init;
    init.start(QStringLiteral(STATION_INIT_PATH), { station, "--demo-password-stdin" });
    init.write("bench-password-1\nbench-password-2\n");
    init.closeWriteChannel();
    if (!init.waitForFinished(60000) || init.exitCode() != 0)
        return false;
    QSettings settings(QDir(station).filePath("ORX3PadDesk.ini"), QSettings::IniFormat);
    settings.setValue("TEREN/ON", false);
    settings.setValue("SERVER/NAME", "127.0.0.1");
    settings.setValue("SERVER/PORT", port);
    settings.setValue("SERVER/LOGIN", BenchServerLogin);
    settings.setValue("STATION/CODE", 7);
    return true;
}

// Xvfb on a free display; the display's name once it is ready, else empty.
QString startXvfb(QProcess &xvfb)
{
    xvfb.start(QStringLiteral("Xvfb"),
               { "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1920x1080x24" });
    QByteArray output;
    while (!output.contains('\n')) {
        if (!xvfb.waitForReadyRead(20000))
            return QString();
        output += xvfb.readAllStandardOutput();
    }
    return QLatin1Char(':') + QString::fromLatin1(output.trimmed());
}

// The cold start and the median of the warm ones.
struct Starts
{
    double cold = -1;
    double warm = -1;
};

Starts timeStarts(QProcessEnvironment environment, const QString &home, int runs)
{
    Starts starts;
    freshHome(environment, home);
    starts.cold = startProgram(environment);
    std::vector<double> warm;
    for (int i = 0; i < runs; ++i)
        warm.push_back(startProgram(environment));
    starts.warm = median(warm);
    return starts;
}

// scripts/run of the source tree, on its built tree and its station (made on the first run):
// the first run and then the median of the runs after it.
Starts timeScript(int runs)
{
    const QString source = QStringLiteral(ORX_SOURCE_DIR);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_LOGGING_RULES", "orx.ui.debug=true");
    const QSettings existing(source + "/station/ORX3PadDesk.ini", QSettings::IniFormat);
    environment.insert("ORX3_DEMO_PORT",
                       QString::number(existing.value("SERVER/PORT", freePort()).toInt()));
    environment.insert("ORX3_DEMO_REGISTER_PORT", QString::number(freePort()));
    environment.insert("ORX3_DEMO_CAMERA_PORT", QString::number(freePort()));
    const auto runOnce = [&]() {
        QProcess script;
        script.setWorkingDirectory(source);
        script.setProcessEnvironment(environment);
        const double seconds
            = secondsToLogin(script, QStringLiteral("setsid"), { "bash", "scripts/run" });
        endGroup(script);
        return seconds;
    };
    Starts starts;
    starts.cold = runOnce();
    std::vector<double> later;
    for (int i = 0; i < runs; ++i)
        later.push_back(runOnce());
    starts.warm = median(later);
    return starts;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int runs = qMax(1, argumentValue(arguments, "--runs", 5));
    QTemporaryDir folder;
    const QString station = QDir(folder.path()).filePath("station");
    const quint16 port = freePort();
    if (!makeStation(station, port)) {
        std::fprintf(stderr, "bench_startup: orx-station-init failed\n");
        return 1;
    }
    QProcess server;
    if (!startServer(server, port, QDir(station).filePath("server"))) {
        std::fprintf(stderr, "bench_startup: orxdbserver did not start\n");
        return 1;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ORX3_HOME", station);
    environment.insert("QT_LOGGING_RULES", "orx.ui.debug=true");

    QProcessEnvironment offscreen = environment;
    offscreen.insert("QT_QPA_PLATFORM", "offscreen");
    const Starts headless = timeStarts(offscreen, folder.path() + "/home-offscreen", runs);

    QProcess xvfb;
    const QString display = startXvfb(xvfb);
    Starts underXvfb;
    if (display.isEmpty()) {
        std::fprintf(stderr, "bench_startup: Xvfb did not start\n");
    } else {
        QProcessEnvironment x = environment;
        x.remove("QT_QPA_PLATFORM");
        x.insert("DISPLAY", display);
        underXvfb = timeStarts(x, folder.path() + "/home-xvfb", runs);
    }
    xvfb.terminate();
    xvfb.waitForFinished();
    server.terminate();
    server.waitForFinished();

    std::printf("bench_startup: %d warm starts each, the start to the login window\n", runs);
    bool met = true;
    met &= printTarget("offscreen, cold (fresh station, home and caches)", headless.cold,
                       ScriptTargetS);
    met &= printTarget("offscreen, warm (median)", headless.warm, WarmTargetS);
    met &= printTarget("under Xvfb, cold (fresh station, home and caches)", underXvfb.cold,
                       ScriptTargetS);
    met &= printTarget("under Xvfb, warm (median)", underXvfb.warm, WarmTargetS);
    if (arguments.contains("--script")) {
        const Starts script = timeScript(runs);
        met &= printTarget("scripts/run, first run", script.cold, ScriptTargetS);
        met &= printTarget("scripts/run, built tree and station present (median)", script.warm,
                           ScriptTargetS);
    }
    return met ? 0 : 1;
}
