// The record list and the counts page over a large station, in both editions: opening the
// list (construction, first showForm and its filter lists), "Osveži" with counting over today,
// over a year with a make and a category, and with the period filter off, a row click, and the
// counts page over the current month. The stations (300,000 and 3,000 finished inspections over
// six years, seeded) are generated once into the folder and kept. Each size runs in a child
// process of its own, so that their resident memory can be compared.
//
//     bench_records [--folder DIR] [--rows 300000] [--small 3000]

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

#include <cstdio>
#include <functional>

namespace {

const quint32 Seed = 20261215;
const int Categories = 20;
const int Makes = 40;
const int Inspectors = 12;
const int Years = 6;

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

QString inspectorName(int i)
{
    return QStringLiteral("Preglednik%1 Ime%1").arg(i);
}

// About 4 KB of INI text, as closing an inspection stores it.
QString docText(QRandomGenerator &random, const QString &first, const QString &second)
{
    QString text = QStringLiteral("[DOCG]\nPG_INSP=%1\nPG_INSP2=%2\n[DOC]\n").arg(first, second);
    for (int i = 0; text.size() < 3600; ++i)
        text += QStringLiteral("POLJE%1=%2\n").arg(i).arg(random.generate64(), 0, 36);
    text += QStringLiteral("[XMLPOD]\nStatusPrejsnjegaPregleda=%1\n")
                .arg(random.bounded(5) == 0 ? QStringLiteral("v izvajanju")
                                            : QStringLiteral("zaključen"));
    return text;
}

bool fillResults(const QString &file, int rows)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
    db.setDatabaseName(file);
    bool ok = db.open();
    {
        QSqlQuery query(db);
        ok = ok && query.exec("pragma journal_mode=off") && query.exec("pragma synchronous=off");
        ok = ok && db.transaction();
        ok = ok
            && query.prepare("insert into testres (REGNO, REPNO, TDATE, STIME, ETIME, STATUS, "
                             "VNUM, LINE, INSP, MAKE, MODEL, CATTEGORY, PYEAR, VIN, GC, DOC, "
                             "VIS, REMARK, BRKSTAT, EXHSTAT, LIGHTSSTAT, VISSTAT) values "
                             "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        QRandomGenerator random(Seed);
        const QDateTime end = QDateTime::currentDateTime();
        const qint64 span = qint64(Years) * 365 * 24 * 3600;
        const QDateTime start = end.addSecs(-span);
        for (int i = 0; ok && i < rows; ++i) {
            const QDateTime at = start.addSecs(span * (i + 1) / rows);
            const QString first = inspectorName(int(random.bounded(Inspectors)));
            const QString second
                = random.bounded(3) == 0 ? inspectorName(int(random.bounded(Inspectors))) : first;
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
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("fill");
    return ok;
}

// A station of rows finished inspections, made once and kept.
bool makeStation(const QString &folder, int rows)
{
    const QString marker = QDir(folder).filePath("bench-ready");
    if (QFile::exists(marker))
        return true;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    StationSchema station(folder);
    if (!station.create()) {
        std::fprintf(stderr, "bench_records: %s\n", qPrintable(station.errorText()));
        return false;
    }
    const QString field = QDir(folder).filePath("teren/ORXnetRES.s3db");
    const QString server = QDir(folder).filePath("server/ORXnetRES.s3db");
    if (!fillResults(field, rows) || !QFile::remove(server) || !QFile::copy(field, server))
        return false;
    QFile ready(marker);
    return ready.open(QIODevice::WriteOnly);
}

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
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void printStep(const char *edition, const char *step, double ms)
{
    std::printf("step %s %s %.1f\n", edition, step, ms);
    std::fflush(stdout);
}

// The runs of one edition on the station the process was given.
bool runEdition(const char *edition, int rowsExpected)
{
    auto page = std::make_unique<FormVozila>(nullptr);
    printStep(edition, "open", msOf([&] {
                  page.reset(new FormVozila(nullptr));
                  page->resize(1280, 800);
                  page->showForm();
                  page->onShowVozila();
              }));
    auto *table = page->findChild<QTableWidget *>("tableWidget");
    auto *refresh = page->findChild<QPushButton *>("pushButtonRef");
    printStep(edition, "refresh-today", msOf([&] { refresh->click(); }));
    const int year = QDate::currentDate().year() - 1;
    page->findChild<QDateTimeEdit *>("dateTimeEditFrom")
        ->setDateTime(QDateTime(QDate(year, 1, 1), QTime(0, 0)));
    page->findChild<QDateTimeEdit *>("dateTimeEditTo")
        ->setDateTime(QDateTime(QDate(year, 12, 31), QTime(23, 59, 59)));
    const auto vehicleBox = page->findChildren<QGroupBox *>("groupBoxFilter");
    for (QGroupBox *box : vehicleBox)
        if (box->title() == QLatin1String("Filter za vozila"))
            box->setChecked(true);
    page->findChild<QComboBox *>("comboBoxMake")->setEditText(makeName(7));
    page->findChild<QComboBox *>("comboBoxCat")->setEditText(categoryName(3));
    printStep(edition, "refresh-year-make-category", msOf([&] { refresh->click(); }));
    for (QGroupBox *box : vehicleBox)
        box->setChecked(false);
    printStep(edition, "refresh-period-off", msOf([&] { refresh->click(); }));
    if (table->rowCount() != qMin(300, rowsExpected)) {
        std::fprintf(stderr, "bench_records: %d rows listed\n", table->rowCount());
        return false;
    }
    printStep(edition, "row-click", msOf([&] {
                  QMetaObject::invokeMethod(page.get(), "on_tableWidget_cellClicked", Q_ARG(int, 0),
                                            Q_ARG(int, 0));
              }));
    page.reset();
    FormStat counts(nullptr);
    counts.resize(1280, 800);
    counts.showForm();
    printStep(edition, "counts-month",
              msOf([&] { counts.findChild<QPushButton *>("pushButtonRef")->click(); }));
    return true;
}

// The child: both editions on one station; prints "step" lines and the peak resident memory.
int runStation(const QString &folder, int rows)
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
    loginDialog()->setAdministrator();
    bool ok = false;
    {
        DbAccess access(true);
        setDbAccess(&access);
        ok = runEdition("field", rows);
        setDbAccess(nullptr);
    }
    QProcess server;
    if (ok && startServer(server, port, QDir(folder).filePath("server"))) {
        DbAccess access(false);
        setDbAccess(&access);
        ok = runEdition("network", rows);
        setDbAccess(nullptr);
        server.terminate();
        server.waitForFinished(10000);
    } else {
        ok = false;
    }
    setMainWindow(nullptr);
    std::printf("rss %ld\n", residentKb());
    return ok ? 0 : 1;
}

struct ChildRun
{
    QMap<QString, double> steps;
    long rssKb = -1;
};

bool runChild(const QString &program, const QString &folder, int rows, ChildRun *run)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(environment);
    child.start(program, { "--run", folder, "--rows", QString::number(rows) });
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return false;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.value(0) == "step" && parts.size() == 4)
            run->steps.insert(parts[1] + ' ' + parts[2], parts[3].toDouble());
        else if (parts.value(0) == "rss")
            run->rssKb = parts.value(1).toLong();
    }
    return true;
}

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
    if (args.contains("--run"))
        return runStation(argument(args, "--run", QString()), rows);

    const QString folder = argument(args, "--folder", QDir::current().filePath("records-station"));
    const int small = argument(args, "--small", "3000").toInt();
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
    if (!runChild(app.applicationFilePath(), smallFolder, small, &little)
        || !runChild(app.applicationFilePath(), bigFolder, rows, &big)) {
        std::fprintf(stderr, "bench_records: a run failed\n");
        return 1;
    }
    bool allMet = true;
    for (auto it = big.steps.cbegin(); it != big.steps.cend(); ++it) {
        const double target = it.key().endsWith("counts-month") ? 2000 : 1000;
        const bool met = it.value() < target;
        allMet = allMet && met;
        std::printf("%-40s %8.1f ms (target < %.0f ms, %d records: %.1f ms)  %s\n",
                    qPrintable(it.key()), it.value(), target, small, little.steps.value(it.key()),
                    met ? "met" : "missed");
    }
    const double growthMb = (big.rssKb - little.rssKb) / 1024.0;
    const bool memoryMet = big.rssKb > 0 && little.rssKb > 0 && growthMb <= 50;
    allMet = allMet && memoryMet;
    std::printf("%-40s %8.1f MB (%.1f MB against %.1f MB; target <= 50 MB)  %s\n",
                "resident memory growth", growthMb, big.rssKb / 1024.0, little.rssKb / 1024.0,
                memoryMet ? "met" : "missed");
    return allMet ? 0 : 2;
}
