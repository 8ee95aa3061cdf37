// A workstation's lane widget (offscreen) with eight occupied slots whose rows carry ~120 KB of
// pictures, on each edition: the CPU time of the idle lane over a period (target below 1 % of
// one core), then 100 changes written by orx-lane-sim: the time from each write to the update
// of the lane's records, median and maximum (targets: 200 ms and 400 ms). Also the cost of one
// idle poll against the raw query.
//
// bench_lane [--idle-seconds N] (default 30)

#include "benchserver.h"
#include "db.h"
#include "dialoglogin.h"
#include "mainwindow.h"
#include "pregledi/formallveh.h"
#include "servercon.h"
#include "stationschema.h"
#include "util.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Runs the same measurements once per edition inside one process, with a temporary station that is
// gone afterwards. For each edition benchEdition installs its database access globally, fills the
// slots and only then builds the lane widget, which polls from the event loop. The idle time is
// taken first, then the cost of single polls with the widget's timer stopped, and last the
// latencies, for which the timer must run again. The latencies rest on VER: fillLane sets it to 1,
// and measureChanges counts up from there.
const int Changes = 100;
const int ChangeIntervalMs = 300;
const int PictureBytes = 120 * 1024;
const int SlotId = 3;
const int IdlePolls = 500;

// User plus system time of the whole process, all threads included. Child processes are not in it,
// so neither orx-lane-sim nor orxdbserver adds to the lane's figure.
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Random base64-like text: pictures do not compress.
QString pictureText(int seed)
{
    // Exactly 64 characters, matching random.bounded(64) below; a shorter table would be read past
    // its end.
    static const char alphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // A fixed seed gives the same text on every run. fillLane uses seeds 2 to 17, so no two
    // pictures are equal.
    QRandomGenerator random { quint32(seed) };
    QString text(PictureBytes / 2, Qt::Uninitialized);
    for (QChar &c : text)
        c = QLatin1Char(alphabet[random.bounded(64)]);
    return text;
}

bool fillLane(DbAccess &db)
{
    for (int id = 1; id <= 8; ++id) {
        QAny pictures(QAny::Hash);
        pictures.insert("IMG1", QAny(pictureText(id * 2)));
        pictures.insert("IMG2", QAny(pictureText(id * 2 + 1)));
        QAny row(QAny::Hash);
        row.insert("ID", QAny(id));
        // The base that measureChanges counts from: it expects the first simulated write to turn
        // this 1 into 2.
        row.insert("VER", QAny(1));
        row.insert("REGNO", QAny(QStringLiteral("LJ BE-%1").arg(100 + id)));
        row.insert("STATUS", QAny(1));
        row.insert("MAKE", QAny(QStringLiteral("VOLKSWAGEN")));
        row.insert("MODEL", QAny(QStringLiteral("GOLF")));
        row.insert("DOC", QAny(QStringLiteral("[DOC]\nP_KATEGORIJA=M1\nKM=154321\n")));
        row.insert("PICT", QAny(pictures.toJson()));
        if (!db.update("orxR.vintest", "ID", row))
            return false;
    }
    return true;
}

// Waits inside an event loop instead of sleeping, so that the lane's timer and signals keep
// working meanwhile.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Takes a copy, since sorting reorders it, and needs at least one value. For an even count it
// gives the upper of the two middle ones: index 250 of 500.
double medianUs(std::vector<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    return ns[ns.size() / 2] / 1000.0;
}

// Median microseconds of the lane widget's idle poll, and of its query alone.
void pollCost(FormAllVeh &lane, double *poll, double *query)
{
    std::vector<qint64> polls;
    std::vector<qint64> queries;
    QElapsedTimer timer;
    // Poll and bare query alternate, so a slow spell of the machine falls on both medians and
    // their ratio stays meaningful.
    for (int i = 0; i < IdlePolls; ++i) {
        timer.start();
        lane.onTimer();
        polls.push_back(timer.nsecsElapsed());
        timer.start();
        dbAccess()->query(QStringLiteral("select ID,REGNO,VER from orxR.vintest order by ID"));
        queries.push_back(timer.nsecsElapsed());
    }
    *poll = medianUs(polls);
    *query = medianUs(queries);
}

struct Latencies
{
    std::vector<qint64> ms;
    int missed = 0;
};

// The simulator writes the changes; each reload that shows a new VER of the slot is matched
// with the write that produced it.
Latencies measureChanges(FormAllVeh &lane, const QStringList &target)
{
    Latencies result;
    QHash<qint64, qint64> seenAt; // VER -> ms since epoch
    QObject::connect(&lane, &FormAllVeh::allVehData, [&seenAt](QAny rows) {
        // Rows come ordered by ID from 1, so slot 3 is at index 2.
        const qint64 ver = rows.value(SlotId - 1).value(QStringLiteral("VER")).toLongLong();
        // Only the first sight of a VER counts; later reloads showing the same one must not push
        // its time back.
        if (!seenAt.contains(ver))
            seenAt.insert(ver, QDateTime::currentMSecsSinceEpoch());
    });
    QProcess sim;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ORXDBSERVER_LOGIN", BenchServerLogin);
    sim.setProcessEnvironment(environment);
    // The writes in one pass of the scenario: 100 / 4 gives 25 repeats. If the scenario gains or
    // loses a step, this number must follow.
    const int steps = 4; // car-pass.json
    sim.start(QStringLiteral(ORX_LANESIM_PATH),
              target
                  + QStringList { "--slot", QString::number(SlotId), "--interval",
                                  QString::number(ChangeIntervalMs), "--repeat",
                                  QString::number(Changes / steps),
                                  QStringLiteral(ORX_SCENARIO_DIR "/car-pass.json") });
    QList<qint64> writtenAt;
    QByteArray pending;
    QObject::connect(&sim, &QProcess::readyReadStandardOutput, [&]() {
        pending += sim.readAllStandardOutput();
        int end;
        // Output arrives in arbitrary pieces, so only complete lines are taken and the rest waits
        // in pending. The write time is the last word of a line.
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            writtenAt << line.mid(line.lastIndexOf(' ') + 1).toLongLong();
        }
    });
    QEventLoop loop;
    QObject::connect(&sim, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    loop.exec();
    // The simulator has ended, but its last write may still be waiting for a poll; two intervals
    // and a margin let it reach the lane.
    runFor(2 * FormAllVeh::PollIntervalMs + 200);
    // VER of the slot was 1; the n-th write makes it n + 1.
    for (int n = 0; n < writtenAt.size(); ++n) {
        const qint64 ver = n + 2;
        // When two writes fall between two reloads, the lane shows only the newer VER. The older
        // one counts as missed and adds no latency.
        if (!seenAt.contains(ver)) {
            ++result.missed;
            continue;
        }
        // The two times are taken in different processes, so a reload can be stamped before the
        // write it shows; such a pair counts as 0.
        result.ms.push_back(std::max<qint64>(0, seenAt.value(ver) - writtenAt.at(n)));
    }
    return result;
}

bool benchEdition(const char *name, bool local, const QStringList &simTarget, int idleSeconds)
{
    DbAccess access(local);
    setDbAccess(&access);
    if (!fillLane(access)) {
        std::fprintf(stderr, "bench_lane: the lane could not be filled\n");
        return false;
    }
    FormAllVeh lane;
    // The first load, pictures included, is done before the clock starts, so that only idle
    // polling is counted.
    runFor(2 * FormAllVeh::PollIntervalMs);
    const double cpuBefore = cpuSeconds();
    runFor(idleSeconds * 1000);
    // For example, 0.15 s of processor time over 30 s gives 0.5 %.
    const double idleCpu = (cpuSeconds() - cpuBefore) / idleSeconds * 100;

    // From here polls come only from pollCost's direct calls to onTimer.
    lane.stopTimer();
    double poll = 0;
    double query = 0;
    pollCost(lane, &poll, &query);
    lane.startTimer();

    Latencies latencies = measureChanges(lane, simTarget);
    setDbAccess(nullptr);
    std::sort(latencies.ms.begin(), latencies.ms.end());
    // -1 marks that no change could be matched at all.
    const qint64 medianMs = latencies.ms.empty() ? -1 : latencies.ms[latencies.ms.size() / 2];
    const qint64 maxMs = latencies.ms.empty() ? -1 : latencies.ms.back();
    std::printf("%-8s idle CPU %.2f %% of one core over %d s (target < 1 %%)\n", name, idleCpu,
                idleSeconds);
    std::printf("%-8s idle poll %.1f us, its query alone %.1f us (ratio %.2f)\n", name, poll, query,
                poll / query);
    std::printf("%-8s %d changes: write -> lane median %lld ms, max %lld ms, missed %d "
                "(targets 200 / 400 ms)\n",
                name, int(latencies.ms.size()), medianMs, maxMs, latencies.missed);
    // Missed targets do not fail the run; only a lane that could not be filled does.
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int at = arguments.indexOf(QStringLiteral("--idle-seconds"));
    // Index 0 is the program itself. An option without a value gives 0, which the check below
    // refuses.
    const int idleSeconds = at > 0 ? arguments.value(at + 1).toInt() : 30;
    QTemporaryDir folder;
    qputenv("ORX3_HOME", QFile::encodeName(folder.path()));
    StationSchema station(folder.path());
    if (idleSeconds < 1 || !station.create()) {
        std::fprintf(stderr, "bench_lane: %s\n", qPrintable(station.errorText()));
        return 1;
    }
    const quint16 port = freePort();
    {
        QSettings settings(settingsFileName(), QSettings::IniFormat);
        settings.setValue("SERVER/PORT", port);
        settings.setValue("SERVER/LOGIN", BenchServerLogin);
    }
    setServerName(readServerName());
    MainWindow window;
    setMainWindow(&window);

    if (!benchEdition("field", true, { "--station", folder.path() }, idleSeconds))
        return 1;
    QProcess server;
    if (!startServer(server, port, QDir(folder.path()).filePath("server"))) {
        std::fprintf(stderr, "bench_lane: orxdbserver did not start\n");
        return 1;
    }
    const bool ok = benchEdition(
        "network", false, { "--server", QStringLiteral("127.0.0.1:%1").arg(port) }, idleSeconds);
    server.terminate();
    server.waitForFinished();
    setMainWindow(nullptr);
    return ok ? 0 : 1;
}
