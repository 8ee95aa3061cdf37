/*
 * Runs the backup and the field preparation of DialogBackup against the databases of a test
 * station, then looks at what is left: tables, backup files, permissions, settings and banner
 * messages. Each test makes its own TestStation first, because localDb(), dbAccess() and
 * programFile() are then used against that station. A run goes through openDb, terenDbBck or the
 * dialog's button, and a RunWatcher steps in while the run processes events, to press Stop or to
 * look at the controls. For the killed runs the executable starts itself again with
 * ORX_BACKUP_CHILD set, and main() sends that process to runKilledChild instead of the tests.
 */
#include "dates.h"
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "layoutcheck.h"
#include "mainwindow.h"
#include "othersettingscopy.h"
#include "prgconfig/dialogbackup.h"
#include "teststation.h"
#include "testsupport.h"
#include "unwritablesettings.h"
#include "util.h"
#include "utilveh.h"
#include "widgets/prompt.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QProcess>
#include <QDateEdit>
#include <QPushButton>
#include <QSettings>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cstdio>
#include <functional>

namespace {

// Every row of every table of the field files, for comparing them before and after.
QStringList fieldSnapshot()
{
    // The schema and name go in ahead of the rows, so a table that is added or dropped shows in
    // the comparison even when it is empty. Names are sorted, while the rows keep the order in
    // which the select gives them.
    QStringList lines;
    for (const char *schema : { "orxR", "orxL", "orxG" }) {
        const QAny tables = localDb()->query(
            QStringLiteral("select name from %1.sqlite_master where type in ('table','index') "
                           "order by name")
                .arg(QLatin1String(schema)));
        for (int t = 0; t < tables.size(); ++t) {
            const QString name = tables.value(t).value(QStringLiteral("NAME")).toString();
            lines << QStringLiteral("%1.%2").arg(QLatin1String(schema), name);
            const QAny rows = localDb()->query(
                QStringLiteral("select * from %1.\"%2\"").arg(QLatin1String(schema), name));
            for (int r = 0; r < rows.size(); ++r)
                lines << rows.value(r).toJson();
        }
    }
    return lines;
}

// Reads one value from the field files. The query has to call its column V, and the value comes
// back as text, so numbers are compared as strings such as "5000".
QString localValue(const char *sql)
{
    return localDb()->query(QLatin1String(sql)).value(0).value(QStringLiteral("V")).toString();
}

// A file that cannot be opened gives an empty array, which differs from the hash of an empty file.
// Two absent files therefore compare as equal.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The first cell of a query on a backup file, invalid when the query failed.
QVariant backupValue(const QString &path, const QString &sql)
{
    QVariant result;
    {
        // The inner block ends the life of the query and the database handle before
        // removeDatabase, which Qt requires: a connection still in use would be removed with a
        // warning and its queries would stop working. The name "check" is free again for the next
        // call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                result = query.value(0);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return result;
}

// Counts rows of a backup file.
qint64 backupCount(const QString &path, const QString &sql)
{
    // A failed query gives -1, so it cannot pass for a table with no matching rows.
    const QVariant count = backupValue(path, sql);
    return count.isValid() ? count.toLongLong() : -1;
}

// Calls the action at every event processing of a long run until it returns true.
class RunWatcher
{
public:
    // The action runs inside the event processing of the run it watches, on the same thread, so a
    // run that processes no events is not seen. An action that blocks holds the run still at that
    // point, which runKilledChild uses.
    explicit RunWatcher(std::function<bool()> action) : m_action(std::move(action))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_action())
                m_timer.stop();
        });
        // An interval of zero fires each time the event loop has nothing else waiting. The timer
        // repeats until the action returns true; an action that returns false to the end sees the
        // whole run.
        m_timer.start(0);
    }

private:
    // Declared before the timer, so it is destroyed after it: the timer can no longer call an
    // action that is gone.
    std::function<bool()> m_action;
    QTimer m_timer;
};

// Adds rows from..to to the server's archive with ID 3*i-2, so the IDs have gaps: row 1 gets ID 1,
// row 2 gets 4, row 12345 gets 37033. REGNO and REPNO carry i as well, which lets a test work out
// from the ID what the rest of the row must hold. A later call continues the series when it starts
// one above the last end.
void addServerArchive(int from, int to)
{
    QVERIFY(dbAccess()->exec(
        QStringLiteral("with recursive n(i) as (select ? union all select i+1 from n where i<?) "
                       "insert into orxR.testres (ID, REGNO, REPNO) select 3*i-2, 'R'||i, '7-'||i "
                       "from n"),
        { from, to }));
}

// Gives SQLite's own verdict, "ok" for a sound file. A file that cannot be opened or checked gives
// an empty string, so comparing with "ok" fails for it too. The block closes the connection before
// its name is removed, as in backupValue.
QString integrity(const QString &path)
{
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("integrity"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next())
                result = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("integrity"));
    return result;
}

// The child process of killedRunsLeaveFilesWhole: runs a backup or a preparation of the station
// that ORX3_HOME names and, once the phase given in ORX_BACKUP_KILL_AT shows, says so on its
// output and waits on its input until it is killed.
int runKilledChild(int argc, char *argv[])
{
    // This process has no TestStation, so the server name, the main window and the database access
    // that the dialog works with are set up here by hand.
    QApplication app(argc, argv);
    const bool preparation = qgetenv("ORX_BACKUP_CHILD") == "preparation";
    const QString killAt = qEnvironmentVariable("ORX_BACKUP_KILL_AT");
    setServerName(readServerName());
    MainWindow window;
    setMainWindow(&window);
    DbAccess access(false);
    setDbAccess(&access);
    DialogBackup dialog(nullptr, preparation);
    dialog.show();
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("labelPBar"));
    // The label is looked at on each event processing of the run. Until it shows the phase asked
    // for, the watcher lets the run go on.
    RunWatcher watcher([&] {
        if (label->text() != killAt)
            return false;
        std::printf("PHASE %s\n", qPrintable(killAt));
        // Standard output is a pipe here and so is buffered in full. Without the flush the line
        // would stay in this process while it waits below, and the parent would never learn that
        // the phase was reached.
        std::fflush(stdout);
        // Blocks the only thread that drives the dialog in the middle of the phase. The parent
        // writes nothing to the input, so the wait lasts until the kill.
        std::getchar();
        return true;
    });
    const QString workDir = programFile(preparation ? QStringLiteral("teren") : QStringLiteral("backup"));
    const bool done = preparation ? dialog.terenDbBck(workDir) : dialog.openDb(workDir);
    // The globals point at objects on this stack, so they are cleared before those objects are
    // destroyed. This is reached only when the phase never showed or the wait on the input ended.
    setDbAccess(nullptr);
    setMainWindow(nullptr);
    return done ? 0 : 1;
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot of the same name. No test relies on what an earlier one left behind.
class TestDialogBackup : public QObject
{
    Q_OBJECT

private slots:
    void preparationEndState();
    void failedPreparationChangesNothing_data();
    void failedPreparationChangesNothing();
    void backupPagesAndReruns();
    void backupKeepsCellValues_data();
    void backupKeepsCellValues();
    void refusedRowRollsBackTheRun_data();
    void refusedRowRollsBackTheRun();
    void failedReadWhileWritingRollsBack();
    void stoppedBackupKeepsFiles();
    void killedRunsLeaveFilesWhole_data();
    void killedRunsLeaveFilesWhole();
    void copyFiles_data();
    void copyFiles();
    void backupIsItsUsersOnly();
    void failedCopyKeepsTheLastDate();
    void browseChoosesSaveFolder();
    void unwrittenSaveFolderSaid();
    void closeWritesOnlyWhatChangedHere_data();
    void closeWritesOnlyWhatChangedHere();
    void progressMovesNoControl();
};

// Gives the field files and the server different contents, prepares the field files and checks
// which side won for each table: the field's own results and its extra table stay, the server's
// settings come over, the log is empty and the lane has eight blank rows.
void TestDialogBackup::preparationEndState()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(localDb()->exec(
        QStringLiteral("insert into orxR.testres (REGNO, REPNO) values ('LJ FIELD', '7-900')")));
    QVERIFY(localDb()->exec(QStringLiteral("create table orxL.LOCALONLY (A text)")));
    QVERIFY(localDb()->exec(QStringLiteral("insert into orxL.LOCALONLY values ('kept')")));
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.logs (LTIME) values ('x')")));
    QVERIFY(dbAccess()->exec(QStringLiteral("insert or replace into orxL.config values ('X', '1')")));
    // A known start for the counter makes the block predictable: the field gets 5000 to 5999 and
    // the server goes on from 6000.
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxL.config set VALUE='5000' where KEY='CURZAP'")));

    DialogBackup dialog(nullptr, true);
    QVERIFY(dialog.terenDbBck(QString()));
    QVERIFY(sysMsgStrip()->holdsMessage(QStringLiteral("Terenske tabele so pripravljene.")));

    QCOMPARE(localValue("select REGNO as V from orxR.testres where REPNO='7-900'"), QStringLiteral("LJ FIELD"));
    QCOMPARE(localValue("select count(*) as V from orxL.logs"), QStringLiteral("0"));
    QCOMPARE(localValue("select A as V from orxL.LOCALONLY"), QStringLiteral("kept"));
    QCOMPARE(localValue("select VALUE as V from orxL.config where KEY='X'"), QStringLiteral("1"));
    // Joins the lane into one string, ID:STATUS:REGNO for each row, so that the number of rows,
    // their order and their blank state are all checked at once.
    QCOMPARE(localValue("select group_concat(ID||':'||STATUS||':'||REGNO, ',') as V from "
                        "(select * from orxR.vintest order by ID)"),
             QStringLiteral("1:0:,2:0:,3:0:,4:0:,5:0:,6:0:,7:0:,8:0:"));
    // The field files number from a block the server gave away.
    QCOMPARE(localValue("select VALUE as V from orxL.config where KEY='CURZAP'"), QStringLiteral("5000"));
    QCOMPARE(localValue("select VALUE as V from orxL.config where KEY='CURZAPEND'"), QStringLiteral("5999"));
    // No number of the block is claimed yet, so the first claim below must give the block's first
    // number, 5000.
    QCOMPARE(localValue("select count(*) as V from orxL.REPNOCLAIM"), QStringLiteral("0"));
    QCOMPARE(claimReportCounter(*localDb()), qint64(5000));
    // Jumps to the last number of the block and drops the claim of 5000 made above, to test the
    // end without a thousand claims. The next claim gives 5999, and the one after it -1, since
    // 6000 already belongs to the server.
    QVERIFY(localDb()->exec(QStringLiteral("update orxL.config set VALUE='5999' where KEY='CURZAP'")));
    QVERIFY(localDb()->exec(QStringLiteral("delete from orxL.REPNOCLAIM")));
    QCOMPARE(claimReportCounter(*localDb()), qint64(5999));
    QCOMPARE(claimReportCounter(*localDb()), qint64(-1));
    QCOMPARE(claimReportCounter(*dbAccess()), qint64(6000));
}

void TestDialogBackup::failedPreparationChangesNothing_data()
{
    // The fault column has two uses. "away" and "refused" choose a branch in the test, while the
    // last two values are compared with the text of labelPBar, so they must match the dialog's
    // phase names to the letter.
    QTest::addColumn<QString>("fault");
    QTest::newRow("server away") << "away";
    QTest::newRow("refused statement") << "refused";
    QTest::newRow("stop in the station tables") << "Lokalna Baza";
    QTest::newRow("stop in the global tables") << "ORXnet Baza";
}

void TestDialogBackup::failedPreparationChangesNothing()
{
    QFETCH(QString, fault);
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    QVERIFY(localDb()->exec(
        QStringLiteral("insert into orxR.testres (REGNO, REPNO) values ('LJ FIELD', '7-900')")));
    if (fault == QLatin1String("refused")) {
        // The server's new table meets an index of that name in the field files.
        QVERIFY(dbAccess()->exec(QStringLiteral("create table orxG.NEWTAB (A text)")));
        // In SQLite the tables and indexes of a schema share one set of names, so an index called
        // NEWTAB makes the creation of a table NEWTAB fail. LOCALONLY is there only to carry that
        // index.
        QVERIFY(localDb()->exec(QStringLiteral("create table orxG.LOCALONLY (A text)")));
        QVERIFY(localDb()->exec(QStringLiteral("create index orxG.NEWTAB on LOCALONLY (A)")));
    }
    // Taken after the setup above, so the comparison at the end covers the preparation alone.
    const QStringList before = fieldSnapshot();
    const QString serverCurzap = getLocalConfig(QStringLiteral("CURZAP"));

    DialogBackup dialog(nullptr, true);
    dialog.show();
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("labelPBar"));
    auto *stop = dialog.findChild<QToolButton *>(QStringLiteral("toolButtonStopBck"));
    // Presses Stop once, in the middle of the phase named by the fault. For "away" and "refused"
    // the label is not expected to match, and the watcher just looks on.
    RunWatcher watcher([&] {
        if (label->text() != fault)
            return false;
        QTest::mouseClick(stop, Qt::LeftButton);
        return true;
    });
    // Set only now, so that the setup, the snapshot and the opening of the dialog still have a
    // server that answers.
    if (fault == QLatin1String("away"))
        QVERIFY(station.setServerFault("cutReplyAfter", 0));
    // Goes through the button, so the click's own handling is tested too. The click returns when
    // the run has ended, and the checks can follow at once.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonDoBck")),
                      Qt::LeftButton);

    QCOMPARE(fieldSnapshot(), before);
    // A preparation that failed must not show today as its date.
    QCOMPARE(dialog.findChild<QDateEdit *>()->date() == QDate::currentDate(), false);
    // The server must not have given away a block of numbers for a preparation that failed. This
    // is compared only where the server still answers.
    if (fault != QLatin1String("away"))
        QCOMPARE(getLocalConfig(QStringLiteral("CURZAP")), serverCurzap);
}

void TestDialogBackup::backupPagesAndReruns()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addServerArchive(1, 12345);
    // More than a page of the event log, which is read in pages as well.
    QVERIFY(dbAccess()->exec(
        QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<5003) "
                       "insert into orxL.logs (LTIME, LTEXT) select '2026-01-01', 'line '||i from n")));
    DialogBackup dialog(nullptr, false);
    dialog.show();
    // Both flags can only go from true to false, so a single moment with the group hidden, or a
    // single Escape that closed the dialog, is still known when the run is over.
    bool groupAlwaysShown = true;
    bool escapeRefused = true;
    // Returns false to stay active throughout the run. The flags are read straight after the first
    // run, before the group is allowed to hide.
    RunWatcher watcher([&] {
        groupAlwaysShown = groupAlwaysShown && dialog.findChild<QGroupBox *>(QStringLiteral("groupBoxPBar"))->isVisible();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        escapeRefused = escapeRefused && dialog.isVisible();
        return false;
    });
    const QString workDir = programFile(QStringLiteral("backup"));
    const QString results = QDir(workDir).filePath(QStringLiteral("ORXnetRES.s3db"));
    QCOMPARE(dialog.findChild<QDateEdit *>()->text(), QString::fromUtf8("še ni bila izdelana"));
    QVERIFY(dialog.openDb(workDir));
    QVERIFY(sysMsgStrip()->holdsMessage(QStringLiteral("Varnostna kopija je izdelana v mapi %1")
                                            .arg(QDir::toNativeSeparators(workDir))));
    QCOMPARE(dialog.findChild<QDateEdit *>()->text(), displayDate(QDate::currentDate()));
    QVERIFY(groupAlwaysShown);
    QVERIFY(escapeRefused);
    // IDs 1, 4, 7 ...: every row once, although the pages reach past every thousand.
    QCOMPARE(backupCount(results, QStringLiteral("select count(distinct ID) from testres")), qint64(12345));
    QCOMPARE(backupCount(results, QStringLiteral("select count(*) from testres")), qint64(12345));
    // Rows go in batches: each row's values stay in its own row.
    QCOMPARE(backupCount(results, QStringLiteral("select count(*) from testres where "
                                                 "REGNO='R'||((ID+2)/3) and REPNO='7-'||((ID+2)/3)")),
             qint64(12345));
    QCOMPARE(backupCount(QDir(workDir).filePath(QStringLiteral("ORXnetLOC.s3db")),
                         QStringLiteral("select count(*) from config where KEY='CURZAP'")),
             qint64(1));
    // The expected count is asked of the server and not fixed at 5003, because the log may hold
    // lines besides those inserted above.
    const qint64 serverLogs = dbAccess()
                                  ->query(QStringLiteral("select count(*) as N from orxL.logs"))
                                  .value(0)
                                  .value(QStringLiteral("N"))
                                  .toLongLong();
    QVERIFY(serverLogs >= 5003);
    QCOMPARE(backupCount(QDir(workDir).filePath(QStringLiteral("ORXnetLOC.s3db")),
                         QStringLiteral("select count(distinct ID) from logs")),
             serverLogs);
    QCOMPARE(backupCount(QDir(workDir).filePath(QStringLiteral("ORXnet.s3db")),
                         QStringLiteral("select count(*) from tslist")),
             qint64(1));

    // A second run reads only what is new; the lane is taken whole again.
    addServerArchive(12346, 12355);
    // Changes a row that the first run has already copied. Reading only new IDs would miss it, so
    // finding LJ NEW in the backup, with the lane still at eight rows, shows that the lane was
    // replaced and not added to.
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set REGNO='LJ NEW' where ID=1")));
    QVERIFY(dialog.openDb(workDir));
    // 12345 rows from the first run and 10 from the second: a row read twice or skipped would
    // change the sum.
    QCOMPARE(backupCount(results, QStringLiteral("select count(*) from testres")), qint64(12355));
    QCOMPARE(backupCount(results, QStringLiteral("select count(*) from vintest where REGNO='LJ NEW'")), qint64(1));
    QCOMPARE(backupCount(results, QStringLiteral("select count(*) from vintest")), qint64(8));
    QVERIFY(QDir(workDir).entryList({ QStringLiteral("*.tmp") }, QDir::Files).isEmpty());
    QCOMPARE(dialog.findChild<QDateEdit *>()->date(), QDate::currentDate());
    // The group hides only after the run, once events are processed again, hence the waiting
    // check.
    QTRY_VERIFY(!dialog.findChild<QGroupBox *>(QStringLiteral("groupBoxPBar"))->isVisible());
}

void TestDialogBackup::backupKeepsCellValues_data()
{
    // The value is a piece of SQL that goes into the update as it stands, so text carries its own
    // SQL quotes and null is the keyword.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::newRow("empty text") << "REMARK" << "''";
    QTest::newRow("null") << "GC" << "null";
    QTest::newRow("code page letters") << "REMARK" << QString::fromUtf8("'čšžČŠŽ'");
    // In SQL this is the text a"b\c/d, then line feed, carriage return, tab, the bytes 1 and 127,
    // and last a single apostrophe, which SQL writes as four.
    QTest::newRow("quotes, slashes, control bytes")
        << "DOC" << "'a\"b\\c/d'||char(10,13,9,1,127)||''''";
    QTest::newRow("number into an integer column") << "VER" << "7";
    // SQLite converts text for an integer column only when it looks like a number, so x7 stays
    // text. A backup that went by the column's declared type would change it.
    QTest::newRow("text into an integer column") << "GC" << "'x7'";
}

// Each cell of the archive is in the backup with the type and bytes the server holds.
void TestDialogBackup::backupKeepsCellValues()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // A full batch and a single row after it, each holding the value.
    addServerArchive(1, 101);
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.testres set %1=%2").arg(column, value)));
    // Type and bytes together tell apart values that look alike: the number 7 gives "integer:37",
    // the text 7 "text:37", an empty text "text:" and a null "null:".
    const QString cell = QStringLiteral("typeof(%1)||':'||hex(%1)").arg(column);
    const QString expected
        = dbAccess()
              ->query(QStringLiteral("select %1 as V from orxR.testres where ID=1").arg(cell))
              .value(0)
              .value(QStringLiteral("V"))
              .toString();
    // Even a null gives "null:", so an empty string here can only mean that the server's value was
    // not read.
    QVERIFY(!expected.isEmpty());
    DialogBackup dialog(nullptr, false);
    const QString workDir = programFile(QStringLiteral("backup"));
    QVERIFY(dialog.openDb(workDir));
    const QString results = QDir(workDir).filePath(QStringLiteral("ORXnetRES.s3db"));
    QCOMPARE(backupCount(results, QStringLiteral("select count(*) from testres where %1=%2")
                                      .arg(cell, sqlString(expected))),
             qint64(101));
}

void TestDialogBackup::refusedRowRollsBackTheRun_data()
{
    // The refused number is that of the row, as in its REGNO, and kept is how many rows must
    // remain. The second run starts at row 2001. The kept values follow from a commit after 10,000
    // new rows: 2000 + 10,000 = 12,000.
    QTest::addColumn<int>("refused");
    QTest::addColumn<qint64>("kept");
    // The second run reads 12,345 new rows: twelve full pages and one of 345 rows.
    QTest::newRow("in a batch of the first page") << 2150 << qint64(2000);
    // Row 14320 is in the last page, rows 14001 to 14345. Batches of 100 take that page up to
    // 14300, and the refused row is among the 45 that follow. The last commit is still the one at
    // 12000.
    QTest::newRow("in the rows after the last batch") << 14320 << qint64(12000);
    // Row 12500 comes in the page right after the commit at 12000, so the 499 new rows before it
    // are undone with it.
    QTest::newRow("after a commit") << 12500 << qint64(12000);
}

// A row the backup file refuses ends the run: what the run wrote since its last commit is
// undone, and the banner names the table.
void TestDialogBackup::refusedRowRollsBackTheRun()
{
    QFETCH(int, refused);
    QFETCH(qint64, kept);
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addServerArchive(1, 2000);
    DialogBackup dialog(nullptr, false);
    const QString workDir = programFile(QStringLiteral("backup"));
    QVERIFY(dialog.openDb(workDir));
    const QString results = QDir(workDir).filePath(QStringLiteral("ORXnetRES.s3db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("refuse"));
        db.setDatabaseName(results);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // The trigger is stored in the backup file itself, so it meets the dialog's own connection
        // in the next run. It aborts the insert of one row and lets the others through.
        QVERIFY(query.exec(QStringLiteral("create trigger refuse before insert on testres when "
                                          "NEW.REGNO='R%1' begin select raise(abort, 'refused'); end")
                               .arg(refused)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("refuse"));
    addServerArchive(2001, 14345);
    // The changed lane row tells whether the second run reached a commit: it must be in the file
    // when 12000 rows are kept, and not when only 2000 are.
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set REGNO='LJ NEW' where ID=1")));
    const QString done = QStringLiteral("Varnostna kopija je izdelana v mapi %1")
                             .arg(QDir::toNativeSeparators(workDir));
    QVERIFY(sysMsgStrip()->holdsMessage(done));
    // The first run's success message is withdrawn and the strip cleared, so that the message read
    // after the second run can only come from that run.
    sysMsgStrip()->onWithdrawMsg(done);
    sysMsgStrip()->onClearMsg();

    QVERIFY(!dialog.openDb(workDir));
    QVERIFY2(sysMsgStrip()->currentMessage().contains(
                 QStringLiteral("Varnostna kopija ni izdelana: testres")),
             qPrintable(sysMsgStrip()->currentMessage()));
    QCOMPARE(integrity(results), QStringLiteral("ok"));
    QCOMPARE(backupCount(results, QStringLiteral("select count(*) from testres")), kept);
    // With IDs of 3*i-2 the largest must be 35998 for 12000 rows and 5998 for 2000. Together with
    // the count this shows that the rows kept are the first ones, without a hole.
    QCOMPARE(backupCount(results, QStringLiteral("select max(ID) from testres")), 3 * kept - 2);
    QCOMPARE(backupCount(results, QStringLiteral("select count(*) from testres where REGNO='R%1'")
                                      .arg(refused)),
             qint64(0));
    // The lane copy is the one of the last commit.
    QCOMPARE(backupCount(results, QStringLiteral("select count(*) from vintest where REGNO='LJ NEW'")),
             qint64(kept > 2000 ? 1 : 0));
}

// A page that cannot be read while the one before it is written ends the run the same way: the
// writer is waited for, the run is undone to its last commit and the banner says so.
void TestDialogBackup::failedReadWhileWritingRollsBack()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    addServerArchive(1, 2000);
    DialogBackup dialog(nullptr, false);
    const QString workDir = programFile(QStringLiteral("backup"));
    QVERIFY(dialog.openDb(workDir));
    // 5000 new rows make five pages, so there is a second page to fail while the first is being
    // written.
    addServerArchive(2001, 7000);
    sysMsgStrip()->onClearMsg();
    // The catalogue, the lane, the saves, the versions, the largest ID and the first page come
    // whole; the reply of the second page is cut. Only queries count: other clients of the
    // server may ask it meanwhile.
    QVERIFY(station.setServerFault("cutQueryReplyAfter", 6));

    QVERIFY(!dialog.openDb(workDir));
    // The page's read is named after the server's own failure.
    QVERIFY(sysMsgStrip()->holdsMessage(
        QStringLiteral("Varnostna kopija ni izdelana: select * from orxR.testres where ID>? "
                       "order by ID limit 1000")));
    const QString results = QDir(workDir).filePath(QStringLiteral("ORXnetRES.s3db"));
    QCOMPARE(integrity(results), QStringLiteral("ok"));
    // The first page of new rows was read whole, but no commit had followed it, so the file is
    // back at the 2000 rows of the first run.
    QCOMPARE(backupCount(results, QStringLiteral("select count(*) from testres")), qint64(2000));
}

void TestDialogBackup::stoppedBackupKeepsFiles()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addServerArchive(1, 3000);
    DialogBackup dialog(nullptr, false);
    const QString workDir = programFile(QStringLiteral("backup"));
    QVERIFY(dialog.openDb(workDir));
    QStringList hashes;
    // Only the two files that must stay the same to the byte are hashed. The results file is
    // judged by its integrity and its lane rows instead.
    for (const char *name : { "ORXnetLOC.s3db", "ORXnet.s3db" })
        hashes << QString::fromLatin1(fileHash(QDir(workDir).filePath(QLatin1String(name))).toHex());
    addServerArchive(3001, 6000);
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set REGNO='LJ NEW' where ID=1")));
    // The stop is asked for before the run begins. openDb must honour it and return false, not
    // start afresh and forget it.
    dialog.on_toolButtonStopBck_clicked();
    QVERIFY(!dialog.openDb(workDir));
    // The lane copy stays as the last complete run left it; the other files are untouched.
    const QString results = QDir(workDir).filePath(QStringLiteral("ORXnetRES.s3db"));
    QCOMPARE(integrity(results), QStringLiteral("ok"));
    QCOMPARE(backupCount(results, QStringLiteral("select count(*) from vintest where REGNO='LJ NEW'")), qint64(0));
    QStringList after;
    for (const char *name : { "ORXnetLOC.s3db", "ORXnet.s3db" })
        after << QString::fromLatin1(fileHash(QDir(workDir).filePath(QLatin1String(name))).toHex());
    QCOMPARE(after, hashes);
    QVERIFY(QDir(workDir).entryList({ QStringLiteral("*.tmp") }, QDir::Files).isEmpty());
}

void TestDialogBackup::killedRunsLeaveFilesWhole_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("phase");
    // Two kinds of run and three phases give six rows. The phase names are the texts of labelPBar
    // that the child waits for.
    for (const char *run : { "backup", "preparation" }) {
        for (const char *phase : { "Rezultati", "Lokalna Baza", "ORXnet Baza" })
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(run), QLatin1String(phase))))
                << QString::fromLatin1(run) << QString::fromLatin1(phase);
    }
}

void TestDialogBackup::killedRunsLeaveFilesWhole()
{
    QFETCH(QString, run);
    QFETCH(QString, phase);
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addServerArchive(1, 2000);
    const bool preparation = run == QLatin1String("preparation");
    const QString workDir = programFile(preparation ? QStringLiteral("teren") : QStringLiteral("backup"));
    QStringList hashes;
    // A backup needs files from an earlier complete run, which the killed one must not harm, and
    // then 2000 new rows so that it has something to write. A preparation is judged by the field
    // tables instead.
    if (!preparation) {
        DialogBackup first(nullptr, false);
        QVERIFY(first.openDb(workDir));
        addServerArchive(2001, 4000);
    }
    for (const char *name : { "ORXnetRES.s3db", "ORXnetLOC.s3db", "ORXnet.s3db" })
        hashes << QString::fromLatin1(fileHash(QDir(workDir).filePath(QLatin1String(name))).toHex());
    const QStringList before = fieldSnapshot();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child inherits the rest of the environment, which is how it finds the same station.
    // These two variables choose the kind of run and the phase to wait in, and the offscreen
    // platform lets it run without a display.
    environment.insert(QStringLiteral("ORX_BACKUP_CHILD"), run);
    environment.insert(QStringLiteral("ORX_BACKUP_KILL_AT"), phase);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    // Starts this same executable without arguments. main() sees ORX_BACKUP_CHILD and runs the
    // child's part in place of the tests.
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted());
    QByteArray output;
    // Ends when the child reports its phase, or when it stays silent for EventWaitMs. In the
    // second case the check below fails and shows what the child did write.
    while (!output.contains("PHASE") && child.waitForReadyRead(EventWaitMs))
        output += child.readAllStandardOutput();
    QVERIFY2(output.contains("PHASE " + phase.toUtf8()), output.constData());
    // The child gets no chance to roll back, close or tidy up. What the files hold now rests only
    // on SQLite's journal and on the order in which the run writes and renames.
    child.kill();
    QVERIFY(child.waitForFinished());

    for (const char *name : { "ORXnetRES.s3db", "ORXnetLOC.s3db", "ORXnet.s3db" }) {
        const QString path = QDir(workDir).filePath(QLatin1String(name));
        // Opening the file lets SQLite undo a transaction that the killed process left in its
        // journal, so this checks the state that the next run would find.
        QCOMPARE(integrity(path), QStringLiteral("ok"));
    }
    if (preparation) {
        QCOMPARE(fieldSnapshot(), before);
        return;
    }
    // The phase under way had not renamed its file: each file is the one the first run left.
    QStringList after;
    for (const char *name : { "ORXnetRES.s3db", "ORXnetLOC.s3db", "ORXnet.s3db" })
        after << QString::fromLatin1(fileHash(QDir(workDir).filePath(QLatin1String(name))).toHex());
    // The results file keeps what it committed; the phase under way had not renamed its file.
    const int phaseIndex = QStringList({ "Rezultati", "Lokalna Baza", "ORXnet Baza" }).indexOf(phase);
    // At least the rows of the first run. How many of the 2000 new ones were committed depends on
    // the phase in which the child was killed.
    QVERIFY(backupCount(QDir(workDir).filePath(QStringLiteral("ORXnetRES.s3db")),
                        QStringLiteral("select count(*) from testres"))
            >= 2000);
    // Compares the files whose phase was not yet complete. Killed in "Lokalna Baza", index 1, both
    // ORXnetLOC and ORXnet must be unchanged; in "ORXnet Baza", index 2, only ORXnet, as ORXnetLOC
    // is already replaced. The results file, index 0, is written in place and is never compared by
    // hash, hence the qMax.
    QCOMPARE(after.mid(qMax(1, phaseIndex)), hashes.mid(qMax(1, phaseIndex)));
}

void TestDialogBackup::copyFiles_data()
{
    // The target is a path below the station's folder, and an empty one stands for the work folder
    // itself. The last row needs a folder below "file", which the test makes a plain file, so it
    // cannot be created.
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("copied");
    QTest::newRow("work folder") << "" << true;
    QTest::newRow("missing folder") << "new/save" << true;
    QTest::newRow("older files") << "old" << true;
    QTest::newRow("not a folder") << "file/save" << false;
}

void TestDialogBackup::copyFiles()
{
    QFETCH(QString, target);
    QFETCH(bool, copied);
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString workDir = programFile(QStringLiteral("backup"));
    const QString saveDir = target.isEmpty() ? workDir : station.filePath(target);
    QDir().mkpath(workDir);
    // Written before the dialog is made, because the dialog takes its save folder from here. The
    // temporary QSettings writes its file when it is destroyed at the end of the statement.
    QSettings(QDir(workDir).filePath(QStringLiteral("ORX3BCK.INI")), QSettings::IniFormat)
        .setValue(QStringLiteral("Settings/SaveDir"), saveDir);
    DialogBackup dialog(nullptr, false);
    for (const char *name : { "ORXnetRES.s3db", "ORXnetLOC.s3db", "ORXnet.s3db" }) {
        QFile file(QDir(workDir).filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each file holds its own name, so a copy that ends up under the wrong name is noticed.
        file.write(QByteArray("new ") + name);
        // As an older program left them, readable by every account.
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                    | QFile::ReadOther));
    }
    QDir(station.folder()).mkpath(QStringLiteral("old"));
    // A file of the same name already in the save folder must be replaced, not kept and not taken
    // as a reason to fail.
    QFile old(station.filePath(QStringLiteral("old/ORXnet.s3db")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QFile blocker(station.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCOMPARE(dialog.saveFolder(), saveDir);

    QCOMPARE(dialog.copyFiles(), copied);
    // In the work folder the files are their own copies, and after a refused copy there are none,
    // so there is nothing more to compare.
    if (!copied || target.isEmpty())
        return;
    for (const char *name : { "ORXnetRES.s3db", "ORXnetLOC.s3db", "ORXnet.s3db" }) {
        QFile file(QDir(saveDir).filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("new ") + name);
        // The sources were readable by every account, so 0600 shows that the copy sets its own
        // permissions and does not take over theirs.
        QCOMPARE(TestSupport::fileMode(file.fileName()), 0600);
    }
    QVERIFY(QDir(saveDir).entryList({ QStringLiteral("*.tmp") }, QDir::Files).isEmpty());
}

// The backup holds the password hashes and the sealed secrets: what it makes, folders and files,
// is for the program's user alone.
void TestDialogBackup::backupIsItsUsersOnly()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString workDir = programFile(QStringLiteral("backup"));
    const QString saveDir = station.filePath(QStringLiteral("new/save"));
    {
        // Its first opening makes the backup folder.
        DialogBackup first(nullptr, false);
    }
    QSettings(QDir(workDir).filePath(QStringLiteral("ORX3BCK.INI")), QSettings::IniFormat)
        .setValue(QStringLiteral("Settings/SaveDir"), saveDir);
    // A second dialog, because the first was made before the save folder was set.
    DialogBackup dialog(nullptr, false);
    QCOMPARE(dialog.saveFolder(), saveDir);
    QVERIFY(dialog.openDb(workDir));
    // "new" is checked as well as "save": neither existed before, and the folder made on the way
    // must be as closed as the last one.
    for (const QString &folder : { workDir, station.filePath(QStringLiteral("new")), saveDir })
        QCOMPARE(TestSupport::fileMode(folder), 0700);
    QStringList files { QDir(workDir).filePath(QStringLiteral("ORX3BCK.INI")) };
    for (const QString &folder : { workDir, saveDir }) {
        for (const char *name : { "ORXnetRES.s3db", "ORXnetLOC.s3db", "ORXnet.s3db" })
            files << QDir(folder).filePath(QLatin1String(name));
    }
    for (const QString &file : qAsConst(files))
        QVERIFY2(TestSupport::fileMode(file) == 0600, qPrintable(file));
}

// The date of the last backup is a backup that reached the save folder.
void TestDialogBackup::failedCopyKeepsTheLastDate()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString workDir = programFile(QStringLiteral("backup"));
    QDir().mkpath(workDir);
    // A plain file where the path needs a folder: file/save cannot be made, so the copy to the
    // save folder fails while the work folder stays usable.
    QFile blocker(station.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    {
        // The block ends the settings object, which writes the file before the dialog reads it.
        QSettings settings(QDir(workDir).filePath(QStringLiteral("ORX3BCK.INI")),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/SaveDir"), station.filePath("file/save"));
        settings.setValue(QStringLiteral("Settings/LastBck"),
                          QDate(2020, 5, 4).toString(Qt::TextDate));
    }
    DialogBackup dialog(nullptr, false);
    QCOMPARE(dialog.findChild<QDateEdit *>()->date(), QDate(2020, 5, 4));
    // A copy that fails makes the whole run fail, so the date of 2020 must stay and not turn into
    // today's.
    QVERIFY(!dialog.openDb(workDir));
    QCOMPARE(dialog.findChild<QDateEdit *>()->date(), QDate(2020, 5, 4));
}

void TestDialogBackup::browseChoosesSaveFolder()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    DialogBackup dialog(nullptr, false);
    QCOMPARE(dialog.saveFolder(), programFile(QStringLiteral("backup")));
    // Answers the next file prompt with no name, as when the user cancels; the save folder must
    // then stay as it was.
    Prompt::setNextFileName(QString());
    dialog.on_toolButtonBrowse_clicked();
    QCOMPARE(dialog.saveFolder(), programFile(QStringLiteral("backup")));
    Prompt::setNextFileName(station.folder());
    dialog.on_toolButtonBrowse_clicked();
    QCOMPARE(dialog.saveFolder(), station.folder());
}

// A chosen save folder that the backup's settings file does not take is said at once.
void TestDialogBackup::unwrittenSaveFolderSaid()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString file = QDir(programFile(QStringLiteral("backup"))).filePath("ORX3BCK.INI");
    QVERIFY(QDir().mkpath(programFile(QStringLiteral("backup"))));
    DialogBackup dialog(nullptr, false);
    // Made after the dialog, so that the dialog opens as usual and it is the choice of a folder
    // that meets the unwritable file.
    UnwritableSettings unwritable(file);
    QVERIFY(unwritable.isReady());
    Prompt::setNextFileName(station.folder());
    dialog.on_toolButtonBrowse_clicked();
    QVERIFY(sysMsgStrip()->holdsMessage(
        QString::fromUtf8("Nastavitev ni bilo mogoče zapisati v datoteko %1!")
            .arg(QDir::toNativeSeparators(file))));
}

void TestDialogBackup::closeWritesOnlyWhatChangedHere_data()
{
    // The key that the other copy writes while this dialog is open. In the second row a backup is
    // made here too, so both copies write the file, each a different key.
    QTest::addColumn<QString>("otherKey");
    QTest::addColumn<bool>("backedUp"); // a backup made here
    QTest::newRow("other copy's date") << "Settings/LastBck" << false;
    QTest::newRow("other copy's folder, date here") << "Settings/SaveDir" << true;
}

// Another copy of the program writes the backup's settings file while this dialog is open: the
// dialog's close writes only what changed here, the date of a backup made here, so the other's
// value stays.
void TestDialogBackup::closeWritesOnlyWhatChangedHere()
{
    QFETCH(QString, otherKey);
    QFETCH(bool, backedUp);
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addServerArchive(1, 2);
    const QString workDir = programFile(QStringLiteral("backup"));
    const QString saveDir = station.filePath(QStringLiteral("save"));
    QVERIFY(QDir().mkpath(workDir) && QDir().mkpath(saveDir));
    const QString file = QDir(workDir).filePath(QStringLiteral("ORX3BCK.INI"));
    {
        // Both keys have a value before the dialog opens. A dialog that wrote back all it had read
        // would put these over the other copy's value.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/SaveDir"), saveDir);
        settings.setValue(QStringLiteral("Settings/LastBck"),
                          QDate(2020, 5, 4).toString(Qt::TextDate));
    }
    const QString otherValue = otherKey.endsWith(QLatin1String("LastBck"))
        ? QDate(2021, 6, 7).toString(Qt::TextDate)
        : station.filePath(QStringLiteral("drugje"));
    {
        // The order matters: the dialog is open with the old values when the other copy writes,
        // and the end of the block closes it. Only then is the file read again.
        DialogBackup dialog(nullptr, false);
        QVERIFY(OtherSettingsCopy::setValue(file, otherKey, otherValue));
        if (backedUp)
            QVERIFY(dialog.openDb(workDir));
    }
    QCOMPARE(OtherSettingsCopy::value(file, otherKey), std::optional<QString>(otherValue));
    // The dialog's own change must be in the file as well: today's date from the backup, next to
    // the folder that the other copy wrote.
    if (backedUp)
        QCOMPARE(OtherSettingsCopy::value(file, QStringLiteral("Settings/LastBck")),
                 std::optional<QString>(QDate::currentDate().toString(Qt::TextDate)));
}

// The progress group shown while the backup runs, and hidden after, moves neither the button the
// user has just clicked nor the fields around it.
void TestDialogBackup::progressMovesNoControl()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addServerArchive(1, 50);
    DialogBackup dialog(nullptr, false);
    dialog.show();
    const QStringList controls { "lineEditSaveDir", "toolButtonBrowse", "dateEditLastBck",
                                 "pushButtonDoBck" };
    // The places are taken only once the layout has come to rest, or a late first layout would
    // look like a move made by the progress group.
    LayoutCheck::settle(&dialog);
    const QStringList before = LayoutCheck::placesOf(&dialog, controls);
    auto *progress = dialog.findChild<QGroupBox *>(QStringLiteral("groupBoxPBar"));
    QStringList whileRunning;
    // Notes the places once, the first time the group is seen during the run. If the group never
    // showed, the list stays empty and the comparison with the places before fails.
    RunWatcher watcher([&] {
        if (progress->isVisible() && whileRunning.isEmpty())
            whileRunning = LayoutCheck::placesOf(&dialog, controls);
        return false;
    });
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonDoBck")),
                      Qt::LeftButton);
    // Today's date shows that the backup was completed, so the places were taken in a real run and
    // not in one that ended early.
    QCOMPARE(dialog.findChild<QDateEdit *>()->date(), QDate::currentDate());
    QCOMPARE(whileRunning, before);
    QTRY_VERIFY_WITH_TIMEOUT(progress->isHidden(), EventWaitMs);
    LayoutCheck::settle(&dialog);
    QCOMPARE(LayoutCheck::placesOf(&dialog, controls), before);
}

// Written out in place of QTEST_MAIN, because the same executable is also the child that is
// killed. The variable is looked at before a QApplication exists, as runKilledChild makes its own
// and a process may have only one.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("ORX_BACKUP_CHILD"))
        return runKilledChild(argc, argv);
    QApplication app(argc, argv);
    TestDialogBackup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_dialogbackup.moc"
