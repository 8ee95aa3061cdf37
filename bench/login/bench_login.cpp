// The inspectors' login looks a typed password up in every active inspector's hash in turn.
// On a fresh field station with 30 active inspectors this measures that lookup with a password
// nobody has (every hash is checked) at growing work factors, and prints the highest number of
// rounds, in steps of 1000, whose login stays within the limit. The figure that decides is the
// least processor time of the thread over the runs: other jobs on a busy machine inflate the
// wall time and, through the shared cores, the processor time of some runs. The median wall
// time is printed beside it.
//
//     bench_login [--inspectors 30] [--limit-ms 500] [--runs 9]

#include "db.h"
#include "globals.h"
#include "security/passwordhash.h"
#include "stationschema.h"
#include "security/storedpassword.h"
#include "util.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

struct Timing
{
    qint64 cpuMs = 0;
    qint64 wallMs = 0;
};

qint64 threadCpuUs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

bool storeInspectors(int count, int rounds)
{
    if (!dbAccess()->exec(QStringLiteral("delete from orxL.inspector")))
        return false;
    for (int i = 0; i < count; ++i) {
        const QString hash = PasswordHash::make(QStringLiteral("kontrolor-%1").arg(i), rounds);
        if (hash.isEmpty()
            || !dbAccess()->exec(
                QStringLiteral("insert into orxL.inspector (FNAME, LNAME, PASS, "
                               "ADMIN, STATUS) values (?, ?, ?, 0, 1)"),
                { QStringLiteral("Ime%1").arg(i), QStringLiteral("Priimek%1").arg(i), hash }))
            return false;
    }
    return true;
}

// The least processor time and the median wall time of one login over the runs.
Timing measureLogin(int runs)
{
    std::vector<qint64> cpu;
    std::vector<qint64> wall;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        const qint64 started = threadCpuUs();
        const QAny found = StoredPassword::matchingInspectors(QStringLiteral("nihce-nima-tega"));
        cpu.push_back((threadCpuUs() - started) / 1000);
        wall.push_back(clock.elapsed());
        if (found.size() != 0)
            return Timing { -1, -1 };
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    return Timing { cpu.front(), wall[wall.size() / 2] };
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption inspectorsOption("inspectors", "Active inspectors.", "n", "30");
    const QCommandLineOption limitOption("limit-ms", "Longest login.", "ms", "500");
    const QCommandLineOption runsOption("runs", "Logins per work factor.", "n", "9");
    parser.addOptions({ inspectorsOption, limitOption, runsOption });
    parser.process(app);
    const int inspectors = qMax(1, parser.value(inspectorsOption).toInt());
    const int limitMs = qMax(1, parser.value(limitOption).toInt());
    const int runs = qMax(1, parser.value(runsOption).toInt());

    QTextStream out(stdout);
    QTemporaryDir folder;
    StationSchema station(folder.path());
    if (!folder.isValid() || !station.create()) {
        out << "bench_login: no station: " << station.errorText() << Qt::endl;
        return 1;
    }
    qputenv("ORX3_HOME", QFile::encodeName(folder.path()));
    QSettings(settingsFileName(), QSettings::IniFormat).setValue("TEREN/ON", true);
    DbAccess access(true);
    setDbAccess(&access);

    const auto measure = [&](int rounds) {
        if (!storeInspectors(inspectors, rounds))
            return Timing { -1, -1 };
        const Timing timing = measureLogin(runs);
        out << QStringLiteral("rounds %1: login %2 ms processor, %3 ms wall")
                   .arg(rounds, 7)
                   .arg(timing.cpuMs, 4)
                   .arg(timing.wallMs, 4)
            << Qt::endl;
        return timing;
    };

    out << "bench_login: " << inspectors << " active inspectors, limit " << limitMs << " ms, "
        << runs << " logins each" << Qt::endl;
    // Doubling until the limit is passed, then halving the step between the last two.
    int within = 0;
    int beyond = 1000;
    for (;;) {
        const Timing timing = measure(beyond);
        if (timing.cpuMs < 0) {
            out << "bench_login: the station could not be written" << Qt::endl;
            return 1;
        }
        if (timing.cpuMs > limitMs)
            break;
        within = beyond;
        beyond *= 2;
    }
    while (beyond - within > 1000) {
        const int middle = (within + beyond) / 2 / 1000 * 1000;
        if (middle <= within || middle >= beyond)
            break;
        const Timing timing = measure(middle);
        if (timing.cpuMs < 0)
            return 1;
        (timing.cpuMs > limitMs ? beyond : within) = middle;
    }
    out << "highest work factor within " << limitMs << " ms: " << within << " rounds" << Qt::endl;
    const Timing program = measure(PasswordHash::inTurnRounds);
    out << "the program's default, " << PasswordHash::inTurnRounds << " rounds: " << program.cpuMs
        << " ms processor, " << program.wallMs << " ms wall" << Qt::endl;
    setDbAccess(nullptr);
    return 0;
}
