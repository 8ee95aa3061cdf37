// The record list and the counts page over a large station, in both editions: opening the
// list (construction, first showForm and its filter lists), "Osveži" with counting over today,
// over a year with a make and a category, and with the period filter off, a row click, and the
// counts page over the current month. The stations (300,000 and 3,000 finished inspections over
// six years, seeded) are generated once into the folder and kept. Each size runs in a child
// process of its own, so that their resident memory can be compared.
//
//     bench_records [--folder DIR] [--rows 300000] [--small 3000]
//
// With --sizes, an inspector's "Osveži" with counting, over today and over two years, on
// stations of two years of records of each size, beside its statements replayed raw on the
// results file; the refresh of every size within twice its time at the first size.
//
//     bench_records --sizes 1000,20000,100000 [--folder DIR]

#include "benchserver.h"
#include "db.h"
#include "dialoglogin.h"
#include "globals.h"
#include "mainwindow.h"
#include "stationschema.h"
#include "util.h"
#include "vozutil/formstat.h"
#include "vozutil/formvozila.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The program is both parent and child. The parent makes the stations, starts itself again with
// --run or --list-run for each one, and judges the figures against the targets. A child goes
// through runBothEditions, which sets up settings, main window, login and database access before
// any page is built, and prints its figures as "step", "list" and "rss" lines. runChild reads
// these back by splitting at spaces, so the printing and the parsing must change together. Exit
// code 1 means that something could not be run, 2 that a target was missed.
const quint32 Seed = 20261215;
// Must equal the number of names in categoryName's table, which is indexed modulo this value.
const int Categories = 20;
const int Makes = 40;
const int Inspectors = 12;
const int Years = 6;
const int ListYears = 2;
// A list station's day: as many records today at every size, its years before them.
const int ListDayRows = 150;
const int ListClicks = 10;

// Two digits with a leading zero: 7 gives ZNAMKA07, the make that runEdition filters by.
QString makeName(int i)
{
    return QStringLiteral("ZNAMKA%1").arg(i, 2, 10, QLatin1Char('0'));
}

QString categoryName(int i)
{
    static const char *const base[]
        = { "M1",  "M2",  "M3",  "N1",  "N2",  "N3",  "O1",  "O2", "O3", "O4",
            "L1e", "L2e", "L3e", "L4e", "L5e", "L6e", "L7e", "T1", "T2", "Č1" };
    return QString::fromUtf8(base[i % Categories]);
}

// Both places take the same number: 3 gives "Preglednik3 Ime3".
QString inspectorName(int i)
{
    return QStringLiteral("Preglednik%1 Ime%1").arg(i);
}

// About 4 KB of INI text, as closing an inspection stores it.
QString docText(QRandomGenerator &random, const QString &first, const QString &second)
{
    QString text = QStringLiteral("[DOCG]\nPG_INSP=%1\nPG_INSP2=%2\n[DOC]\n").arg(first, second);
    // Fields are added until the text reaches 3600 characters, so the number of fields varies with
    // the length of the random values.
    for (int i = 0; text.size() < 3600; ++i)
        text += QStringLiteral("POLJE%1=%2\n").arg(i).arg(random.generate64(), 0, 36);
    // About one record in five gets the status "v izvajanju", the others "zaključen".
    text += QStringLiteral("[XMLPOD]\nStatusPrejsnjegaPregleda=%1\n")
                .arg(random.bounded(5) == 0 ? QStringLiteral("v izvajanju")
                                            : QStringLiteral("zaključen"));
    return text;
}

// rows records over the years up to now; the last todayRows of them today.
bool fillResults(const QString &file, int rows, int years, int todayRows)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
    db.setDatabaseName(file);
    // From here ok carries the first failure through: each later step runs only while it is still
    // true.
    bool ok = db.open();
    {
        QSqlQuery query(db);
        // Without a journal and syncing the fill is fast, but an interrupted one can neither be
        // rolled back nor relied on. makeStation therefore discards any folder that lacks its
        // marker.
        ok = ok && query.exec("pragma journal_mode=off") && query.exec("pragma synchronous=off");
        ok = ok && db.transaction();
        ok = ok
            && query.prepare("insert into testres (REGNO, REPNO, TDATE, STIME, ETIME, STATUS, "
                             "VNUM, LINE, INSP, MAKE, MODEL, CATTEGORY, PYEAR, VIN, GC, DOC, "
                             "VIS, REMARK, BRKSTAT, EXHSTAT, LIGHTSSTAT, VISSTAT) values "
                             "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        // The fixed seed repeats the same draws only while their order stays the same; a new draw
        // in the loop changes all the values after it. The dates follow the current time and not
        // the seed.
        QRandomGenerator random(Seed);
        const QDateTime end = QDateTime::currentDateTime();
        // With no rows asked for today, the past simply runs up to now.
        const QDateTime dayStart = todayRows > 0 ? QDateTime(end.date(), QTime(0, 0)) : end;
        const qint64 span = qint64(years) * 365 * 24 * 3600;
        const QDateTime start = end.addSecs(-span);
        const int pastRows = rows - todayRows;
        for (int i = 0; ok && i < rows; ++i) {
            // Spreads the rows evenly and strictly inside their span. With 1000 rows, 150 of them
            // today, row 0 lies 1/851 into the past and row 849 at 850/851; row 850 then lies
            // 1/151 of the way from midnight to now. Dates therefore rise with the row number.
            const QDateTime at = i < pastRows
                ? start.addSecs(start.secsTo(dayStart) * (i + 1) / (pastRows + 1))
                : dayStart.addSecs(dayStart.secsTo(end) * (i - pastRows + 1) / (todayRows + 1));
            const QString first = inspectorName(int(random.bounded(Inspectors)));
            // In about two thirds of the records the second inspector is the first one again.
            const QString second
                = random.bounded(3) == 0 ? inspectorName(int(random.bounded(Inspectors))) : first;
            // Drawn ahead of the list because the model depends on it: make 7 has only the models
            // 21 to 23.
            const int make = int(random.bounded(Makes));
            const QVariantList values {
                QStringLiteral("LJ %1").arg(i + 1),
                QStringLiteral("123-%1").arg(i + 1),
                at.toString("yyyy-MM-dd hh:mm:ss"),
                at.time().toString("hh:mm:ss"),
                at.time().addSecs(1800).toString("hh:mm:ss"),
                int(2 + random.bounded(4)),
                int(random.bounded(8)),
                int(random.bounded(2)),
                first,
                makeName(make),
                QStringLiteral("MODEL%1").arg(make * 3 + int(random.bounded(3))),
                categoryName(int(random.bounded(Categories))),
                QDate(2000 + int(random.bounded(24)), 1 + int(random.bounded(12)), 1)
                    .toString("yyyy-MM-dd"),
                QStringLiteral("VIN%1").arg(random.generate64(), 0, 36),
                123,
                docText(random, first, second),
                QStringLiteral("[SLED]\nSLED1=%1\n").arg(first),
                QStringLiteral("[REM]\nREM1=Opomba %1\n").arg(i),
                2 + int(random.bounded(2)),
                2 + int(random.bounded(2)),
                2 + int(random.bounded(2)),
                2 + int(random.bounded(2)),
            };
            // Values are bound by position, so their order must match the column list of the
            // insert, 22 in both.
            for (const QVariant &value : values)
                query.addBindValue(value);
            ok = query.exec();
        }
        ok = ok && db.commit();
        // A fresh station has the date index already.
        for (const char *index : { "create index if not exists testres_tdate on testres (TDATE)",
                                   "create index testres_regno on testres (REGNO)",
                                   "create index testres_repno on testres (REPNO)", "analyze" })
            ok = ok && query.exec(QLatin1String(index));
    }
    db.close();
    // Qt wants no query or handle left on a connection when it is removed: the block above has
    // ended the query, and this lets go of the handle.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("fill");
    return ok;
}

// A station of rows finished inspections over the years, made once and kept.
bool makeStation(const QString &folder, int rows, int years = Years, int todayRows = 0)
{
    // The marker does not record what the station was made with. After a change to the generator
    // or its constants the folder has to be deleted, or the old records are measured again.
    const QString marker = QDir(folder).filePath("bench-ready");
    if (QFile::exists(marker))
        return true;
    // Without a marker the folder may hold a station left half made, so it is cleared and begun
    // anew.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    StationSchema station(folder);
    if (!station.create()) {
        std::fprintf(stderr, "bench_records: %s\n", qPrintable(station.errorText()));
        return false;
    }
    const QString field = QDir(folder).filePath("teren/ORXnetRES.s3db");
    const QString server = QDir(folder).filePath("server/ORXnetRES.s3db");
    // QFile::copy does not overwrite, so the server's own fresh file has to go first.
    if (!fillResults(field, rows, years, todayRows) || !QFile::remove(server)
        || !QFile::copy(field, server))
        return false;
    // Opening for writing creates the empty marker. It comes last, so it exists only once both
    // results files are complete.
    QFile ready(marker);
    return ready.open(QIODevice::WriteOnly);
}

// Counts only what the step does before it returns; work it leaves to the event loop is not in the
// figure.
double msOf(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1e6;
}

long residentKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // VmHWM is the peak since the process began, in kB: "VmHWM:   123456 kB" gives 123456. Being a
    // peak it never falls again, so one process cannot serve to compare two sizes.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Neither name may contain a space, because runChild accepts a step line only with exactly four
// parts.
void printStep(const char *edition, const char *step, double ms)
{
    std::printf("step %s %s %.1f\n", edition, step, ms);
    std::fflush(stdout);
}

// The runs of one edition on the station the process was given.
bool runEdition(const char *edition, int rowsExpected)
{
    // This first page is built outside the clock. The timed step builds a second one before reset
    // deletes the first, so "open" holds a repeated construction and one deletion.
    auto page = std::make_unique<FormVozila>(nullptr);
    printStep(edition, "open", msOf([&] {
                  page.reset(new FormVozila(nullptr));
                  page->resize(1280, 800);
                  page->showForm();
                  page->onShowVozila();
              }));
    // Looked up only now, since the page these belong to was replaced in the step above.
    auto *table = page->findChild<QTableWidget *>("tableWidget");
    auto *refresh = page->findChild<QPushButton *>("pushButtonRef");
    printStep(edition, "refresh-today", msOf([&] { refresh->click(); }));
    // The last full calendar year, set from its first second to its last.
    const int year = QDate::currentDate().year() - 1;
    page->findChild<QDateTimeEdit *>("dateTimeEditFrom")
        ->setDateTime(QDateTime(QDate(year, 1, 1), QTime(0, 0)));
    page->findChild<QDateTimeEdit *>("dateTimeEditTo")
        ->setDateTime(QDateTime(QDate(year, 12, 31), QTime(23, 59, 59)));
    // Several group boxes share this object name, so the one for vehicles is told apart by its
    // title.
    const auto vehicleBox = page->findChildren<QGroupBox *>("groupBoxFilter");
    for (QGroupBox *box : vehicleBox)
        if (box->title() == QLatin1String("Filter za vozila"))
            box->setChecked(true);
    page->findChild<QComboBox *>("comboBoxMake")->setEditText(makeName(7));
    page->findChild<QComboBox *>("comboBoxCat")->setEditText(categoryName(3));
    printStep(edition, "refresh-year-make-category", msOf([&] { refresh->click(); }));
    // Unticks every box of that name, so the make and category set above no longer narrow the list
    // either.
    for (QGroupBox *box : vehicleBox)
        box->setChecked(false);
    printStep(edition, "refresh-period-off", msOf([&] { refresh->click(); }));
    // The list is expected to stop at 300 rows: 3000 records must show 300, a station of 200 all
    // 200. A different count means that the refresh did not do the work being timed.
    if (table->rowCount() != qMin(300, rowsExpected)) {
        std::fprintf(stderr, "bench_records: %d rows listed\n", table->rowCount());
        return false;
    }
    printStep(edition, "row-click", msOf([&] {
                  // The slot is called by its name as text, so the compiler does not notice when
                  // it is renamed.
                  QMetaObject::invokeMethod(page.get(), "on_tableWidget_cellClicked", Q_ARG(int, 0),
                                            Q_ARG(int, 0));
              }));
    // Deletes the list page before the counts page is built; table and refresh must not be used
    // after this.
    page.reset();
    FormStat counts(nullptr);
    counts.resize(1280, 800);
    counts.showForm();
    printStep(edition, "counts-month",
              msOf([&] { counts.findChild<QPushButton *>("pushButtonRef")->click(); }));
    return true;
}

// No values give 0. For an even count the upper middle one is taken: index 5 of ten clicks.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The results file attached as orxR, read only, to an in-memory database.
sqlite3 *openResults(const QString &resultsFile)
{
    sqlite3 *db = nullptr;
    const QByteArray attach
        = QStringLiteral("attach database 'file:%1?mode=ro' as orxR").arg(resultsFile).toUtf8();
    // SQLITE_OPEN_URI is needed for the attach as well: without it "file:...?mode=ro" could be
    // taken for a plain file name.
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr)
            != SQLITE_OK
        || sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bench_records: %s cannot be read raw\n", qPrintable(resultsFile));
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// The statements through SQLite's own interface, every row stepped.
double rawMs(sqlite3 *db, const QStringList &statements)
{
    QElapsedTimer timer;
    // Preparing counts too, so this is the whole cost of the statements in SQLite without the page
    // around them.
    timer.start();
    for (const QString &sql : statements) {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, text.constData(), text.size(), &statement, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "bench_records: a statement did not run raw\n");
        // Rows are stepped over without reading their columns. A statement that failed to prepare
        // is null, which skips the loop, and finalizing null does nothing.
        while (statement && sqlite3_step(statement) == SQLITE_ROW) { }
        sqlite3_finalize(statement);
    }
    return timer.nsecsElapsed() / 1e6;
}

// An inspector's "Osveži" with counting over today and over two years: the median of its
// clicks and of its statements replayed raw, as "list" lines.
bool runListEdition(const char *edition, const QString &resultsFile)
{
    FormVozila page(nullptr);
    page.resize(1280, 800);
    page.showForm();
    page.onShowVozila();
    auto *refresh = page.findChild<QPushButton *>("pushButtonRef");
    page.findChild<QGroupBox *>("groupBoxCount")->setChecked(true);
    const struct
    {
        const char *name;
        int daysBack;
    } periods[] = { { "today", 0 }, { "two-years", 730 } };
    for (const auto &period : periods) {
        // Only the start of the period is moved; the end stays as the page set it.
        page.findChild<QDateTimeEdit *>("dateTimeEditFrom")
            ->setDateTime(QDateTime(QDate::currentDate().addDays(-period.daysBack), QTime(0, 0)));
        QStringList statements;
        // One click outside the clock records the statements that touch the results table. The
        // observer is removed before the timed clicks, so recording does not burden them, and
        // before the list it writes to goes out of scope.
        dbAccess()->setStatementObserver([&](const QString &sql) {
            if (sql.contains(QLatin1String("orxR.testres")))
                statements << sql;
        });
        refresh->click();
        dbAccess()->setStatementObserver(nullptr);
        sqlite3 *raw = openResults(resultsFile);
        if (!raw)
            return false;
        QVector<double> clicks;
        QVector<double> raws;
        // Click and replay alternate, so both medians meet the same state of the machine.
        for (int i = 0; i < ListClicks; ++i) {
            clicks << msOf([&] { refresh->click(); });
            raws << rawMs(raw, statements);
        }
        sqlite3_close(raw);
        std::printf("list %s %s %.2f %.2f\n", edition, period.name, median(clicks), median(raws));
    }
    std::fflush(stdout);
    return true;
}

using EditionRun = std::function<bool(const char *edition, const QString &resultsFile)>;

// Both editions on one station, the network one through its own server, with the user logIn
// logs in; the peak resident memory as an "rss" line.
int runBothEditions(const QString &folder, const std::function<void()> &logIn,
                    const EditionRun &run)
{
    qputenv("ORX3_HOME", QFile::encodeName(folder));
    const quint16 port = freePort();
    {
        QSettings settings(settingsFileName(), QSettings::IniFormat);
        settings.setValue("SERVER/NAME", "127.0.0.1");
        settings.setValue("SERVER/PORT", port);
        settings.setValue("SERVER/LOGIN", BenchServerLogin);
    }
    setServerName(readServerName());
    MainWindow window;
    setMainWindow(&window);
    logIn();
    bool ok = false;
    {
        DbAccess access(true);
        setDbAccess(&access);
        ok = run("field", QDir(folder).filePath("teren/ORXnetRES.s3db"));
        setDbAccess(nullptr);
    }
    QProcess server;
    if (ok && startServer(server, port, QDir(folder).filePath("server"))) {
        DbAccess access(false);
        setDbAccess(&access);
        ok = run("network", QDir(folder).filePath("server/ORXnetRES.s3db"));
        setDbAccess(nullptr);
        server.terminate();
        server.waitForFinished(10000);
    } else {
        ok = false;
    }
    setMainWindow(nullptr);
    // Read after both editions, so the peak covers the two together.
    std::printf("rss %ld\n", residentKb());
    return ok ? 0 : 1;
}

// The child of a station: prints "step" lines and the peak resident memory.
int runStation(const QString &folder, int rows)
{
    return runBothEditions(
        folder, [] { loginDialog()->setAdministrator(); },
        [rows](const char *edition, const QString &) { return runEdition(edition, rows); });
}

// The child of a list station: prints "list" lines.
int runListStation(const QString &folder)
{
    return runBothEditions(
        folder,
        [] {
            // inspectorName never makes this name, so no generated record carries this inspector.
            loginDialog()->setInspector(
                QAny::fromJson(R"({"ID": 1, "LNAME": "Novak", "FNAME": "Janez"})"));
        },
        runListEdition);
}

// What one child reported, keyed by edition and step, such as "field open". rssKb stays at -1 when
// no "rss" line came.
struct ChildRun
{
    QMap<QString, double> steps;
    QMap<QString, QPair<double, double>> lists; // refresh, raw
    long rssKb = -1;
};

bool runChild(const QString &program, const QStringList &arguments, ChildRun *run)
{
    QProcess child;
    // The child's error messages go straight to the user, while its standard output is kept back
    // for parsing.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.start(program, arguments);
    // Waits without a limit, since a run on a large station can outlast Qt's default of 30
    // seconds.
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return false;
    // Lines of any other form are passed over, so stray output from the program's own code does no
    // harm.
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.value(0) == "step" && parts.size() == 4)
            run->steps.insert(parts[1] + ' ' + parts[2], parts[3].toDouble());
        else if (parts.value(0) == "list" && parts.size() == 5)
            run->lists.insert(parts[1] + ' ' + parts[2],
                              { parts[3].toDouble(), parts[4].toDouble() });
        else if (parts.value(0) == "rss")
            run->rssKb = parts.value(1).toLong();
    }
    return true;
}

// The list over each size beside the first size; exit code 0 when every size is within twice
// the first one's refresh.
int runSizes(const QString &program, const QString &folder, const QList<int> &sizes)
{
    QList<ChildRun> runs;
    for (int size : sizes) {
        const QString station = QDir(folder).filePath(QStringLiteral("list-%1").arg(size));
        ChildRun run;
        // The day's rows are capped by the size: a station of 100 records puts all 100 into today,
        // where 150 would leave a negative number for the past.
        if (!makeStation(station, size, ListYears, qMin(ListDayRows, size))
            || !runChild(program, { "--list-run", station }, &run)) {
            std::fprintf(stderr, "bench_records: the list run of %d records failed\n", size);
            return 1;
        }
        runs << run;
    }
    bool allMet = true;
    const QStringList keys = runs.first().lists.keys();
    for (const QString &key : keys) {
        const double first = runs.first().lists.value(key).first;
        for (int i = 0; i < sizes.size(); ++i) {
            const QPair<double, double> times = runs.at(i).lists.value(key);
            // The first size is compared with itself and gives 1. From 12 ms at the first size, 21
            // ms is 1.75 and met, 30 ms is 2.5 and missed. A first time of zero gives 0 instead of
            // a division by zero.
            const double ratio = first > 0 ? times.first / first : 0;
            const bool met = ratio <= 2;
            allMet = allMet && met;
            std::printf("%-20s %7d records  Osveži %7.2f ms  statements raw %7.2f ms  "
                        "%.2f x %d records (target <= 2)  %s\n",
                        qPrintable(key), sizes.at(i), times.first, times.second, ratio,
                        sizes.first(), met ? "met" : "missed");
        }
    }
    return allMet ? 0 : 2;
}

// The word after the option, whatever it is; the fallback when the option is absent or stands
// last.
QString argument(const QStringList &args, const QString &name, const QString &fallback)
{
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = argument(args, "--rows", "300000").toInt();
    // The child modes are settled before anything else, so a child never makes stations or starts
    // children of its own.
    if (args.contains("--run"))
        return runStation(argument(args, "--run", QString()), rows);
    if (args.contains("--list-run"))
        return runListStation(argument(args, "--list-run", QString()));

    const QString folder = argument(args, "--folder", QDir::current().filePath("records-station"));
    if (args.contains("--sizes")) {
        QList<int> sizes;
        for (const QString &size : argument(args, "--sizes", QString()).split(','))
            sizes << size.toInt();
        return runSizes(app.applicationFilePath(), folder, sizes);
    }
    const int small = argument(args, "--small", "3000").toInt();
    // The number of records names the folder, so stations of different sizes lie side by side and
    // are found again on the next run.
    const QString bigFolder = QDir(folder).filePath(QString::number(rows));
    const QString smallFolder = QDir(folder).filePath(QString::number(small));
    QElapsedTimer made;
    made.start();
    if (!makeStation(bigFolder, rows) || !makeStation(smallFolder, small)) {
        std::fprintf(stderr, "bench_records: the stations could not be made in %s\n",
                     qPrintable(folder));
        return 1;
    }
    std::printf("bench_records: stations of %d and %d records in %s (%.1f s to make)\n", rows,
                small, qPrintable(folder), made.elapsed() / 1000.0);
    ChildRun big;
    ChildRun little;
    if (!runChild(app.applicationFilePath(),
                  { "--run", smallFolder, "--rows", QString::number(small) }, &little)
        || !runChild(app.applicationFilePath(),
                     { "--run", bigFolder, "--rows", QString::number(rows) }, &big)) {
        std::fprintf(stderr, "bench_records: a run failed\n");
        return 1;
    }
    bool allMet = true;
    // Only the large station is held to the targets; the small one's time for the same key is
    // printed for comparison.
    for (auto it = big.steps.cbegin(); it != big.steps.cend(); ++it) {
        // The key begins with the edition, so comparing its end gives the counts page its longer
        // limit in both editions.
        const double target = it.key().endsWith("counts-month") ? 2000 : 1000;
        const bool met = it.value() < target;
        allMet = allMet && met;
        std::printf("%-40s %8.1f ms (target < %.0f ms, %d records: %.1f ms)  %s\n",
                    qPrintable(it.key()), it.value(), target, small, little.steps.value(it.key()),
                    met ? "met" : "missed");
    }
    const double growthMb = (big.rssKb - little.rssKb) / 1024.0;
    // A peak that could not be read is -1 and counts as a miss. As an example, 300000 kB against
    // 240000 kB is a growth of 58.6 MB, over the limit.
    const bool memoryMet = big.rssKb > 0 && little.rssKb > 0 && growthMb <= 50;
    allMet = allMet && memoryMet;
    std::printf("%-40s %8.1f MB (%.1f MB against %.1f MB; target <= 50 MB)  %s\n",
                "resident memory growth", growthMb, big.rssKb / 1024.0, little.rssKb / 1024.0,
                memoryMet ? "met" : "missed");
    return allMet ? 0 : 2;
}
