// The backup dialog's full and incremental backup of a network-edition station with many
// finished inspections, against sqlite3's own ".backup" of the same three server files.
// Prints each target with its figure and "met" or "missed".
//   bench_backup [--rows 300000] [--text 1000]

#include "benchserver.h"
#include "db.h"
#include "mainwindow.h"
#include "prgconfig/dialogbackup.h"
#include "stationschema.h"
#include "util.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds a station in a temporary folder, fills its results file through SQLite, then starts the
// server on that folder and times the dialog twice into one work folder, with 1000 rows added in
// between. The order of main matters: the environment and settings come before the server and
// window, and the sqlite3 copy and the memory baseline come before the first dialog run. Index 0
// must stay the results file, because addArchive opens it by position.
const char *const ServerFiles[] = { "ORXnetRES.s3db", "ORXnetLOC.s3db", "ORXnet.s3db" };

// The fallback applies when the name is absent or is the last argument; a value that is not a
// number gives 0 instead.
int argumentValue(const QStringList &arguments, const char *name, int fallback)
{
    const int at = arguments.indexOf(QLatin1String(name));
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

// Rows IDs from..to of the archive, written straight into the server's results file.
bool addArchive(const QString &serverFolder, int from, int to, int textBytes)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(QDir(serverFolder).filePath(QLatin1String(ServerFiles[0])));
        QSqlQuery query(db);
        // The recursive query counts inside SQLite, so one insert statement adds the whole range.
        // For i = 300000 the remainders give 'LJ 3', a date 2160 days after 2020-01-01 and
        // category 'M1'.
        ok = db.open()
            && query.prepare(QStringLiteral(
                "with recursive n(i) as (select ? union all select i+1 from n where i<?) "
                "insert into testres (ID, REGNO, REPNO, TDATE, MAKE, MODEL, CATTEGORY, INSP, "
                "REMARK, DOC) select i, 'LJ '||(i%99999), '7-'||i, date('2020-01-01', '+'||"
                "(i%2190)||' days')||' 08:00:00', 'ZNAMKA '||(i%40), 'MODEL '||(i%300), "
                "'M'||(i%3+1), 'KONTROLOR '||(i%12), replace(hex(zeroblob(?)),'0','x'), "
                "replace(hex(zeroblob(?)),'0','y') from n"));
        if (ok) {
            // Bound in the order of the placeholders. hex() writes two characters per byte, so
            // 1000 becomes 500 zero bytes and then 1000 characters in each of REMARK and DOC.
            for (const int value : { from, to, textBytes / 2, textBytes / 2 })
                query.addBindValue(value);
            ok = query.exec();
        }
        if (!ok)
            std::fprintf(stderr, "bench_backup: %s\n", qPrintable(query.lastError().text()));
    }
    // Must stay outside the block above: the connection may be removed only once the query and
    // database objects using it are destroyed.
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return ok;
}

// The seconds include starting sqlite3 once for each file.
double plainBackupSeconds(const QString &serverFolder, const QString &copyFolder)
{
    QDir().mkpath(copyFolder);
    QElapsedTimer timer;
    timer.start();
    for (const char *name : ServerFiles) {
        const QString copy = QDir(copyFolder).filePath(QLatin1String(name));
        QFile::remove(copy);
        QProcess::execute(QStringLiteral("sqlite3"),
                          { QDir(serverFolder).filePath(QLatin1String(name)),
                            QStringLiteral(".backup '%1'").arg(copy) });
    }
    return timer.elapsed() / 1000.0;
}

// The highest resident size the process has had, in MB.
double peakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The value follows the six-character label and is in kB, so 102400 gives 100 MB.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void printTarget(const char *name, double figure, const char *unit, bool met)
{
    std::printf("%-46s %10.2f %-3s %s\n", name, figure, unit, met ? "met" : "missed");
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int rows = argumentValue(arguments, "--rows", 300000);
    const int textBytes = argumentValue(arguments, "--text", 1000);
    QTemporaryDir folder;
    qputenv("ORX3_HOME", QFile::encodeName(folder.path()));
    StationSchema station(folder.path());
    if (!station.create()) {
        std::fprintf(stderr, "bench_backup: %s\n", qPrintable(station.errorText()));
        return 1;
    }
    const QString serverFolder = QDir(folder.path()).filePath(QStringLiteral("server"));
    if (!addArchive(serverFolder, 1, rows, textBytes))
        return 1;
    const quint16 port = freePort();
    {
        // The block ends before readServerName so that the QSettings destructor has written the
        // file by then.
        QSettings settings(settingsFileName(), QSettings::IniFormat);
        settings.setValue("SERVER/PORT", port);
        settings.setValue("SERVER/LOGIN", BenchServerLogin);
    }
    setServerName(readServerName());
    QProcess server;
    if (!startServer(server, port, serverFolder)) {
        std::fprintf(stderr, "bench_backup: orxdbserver did not start\n");
        return 1;
    }
    MainWindow window;
    setMainWindow(&window);
    DbAccess access(false);
    setDbAccess(&access);
    std::printf("bench_backup: %d inspections of %d bytes of text each\n", rows, 2 * textBytes);

    const double plain = plainBackupSeconds(serverFolder, QDir(folder.path()).filePath("plain"));
    // sqlite3 ran as a child process and does not count here, while the bulk insert ran in this
    // process and does.
    const double residentBefore = peakResidentMb();
    DialogBackup dialog(nullptr, false);
    const QString workDir = programFile(QStringLiteral("backup"));
    QElapsedTimer timer;
    timer.start();
    if (!dialog.openDb(workDir))
        return 1;
    const double full = timer.elapsed() / 1000.0;
    // The peak never falls, so this is only how far the full run rose above the earlier peak; a
    // run staying below it gives 0.
    const double residentGrowth = peakResidentMb() - residentBefore;

    // With the default rows this adds IDs 300001 to 301000, while the server is running.
    if (!addArchive(serverFolder, rows + 1, rows + 1000, textBytes))
        return 1;
    // Restarted after the insert so that filling the rows is not timed.
    timer.restart();
    if (!dialog.openDb(workDir))
        return 1;
    const double incremental = timer.elapsed() / 1000.0;

    std::printf("plain sqlite3 .backup %.2f s, full %.2f s (%.1fx), incremental %.2f s\n", plain,
                full, full / plain, incremental);
    printTarget("full backup within 8x sqlite3 .backup", full / plain, "x", full <= 8 * plain);
    printTarget("incremental backup of 1000 new within 5 s", incremental, "s", incremental <= 5);
    printTarget("resident growth of a run within 100 MB", residentGrowth, "MB", residentGrowth <= 100);
    // Both pointers refer to locals of main, so they are cleared before those are destroyed.
    setDbAccess(nullptr);
    setMainWindow(nullptr);
    server.terminate();
    server.waitForFinished();
    // A missed target still exits with 0; only a failed step gives 1.
    return 0;
}
