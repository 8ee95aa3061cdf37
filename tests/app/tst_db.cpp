/*
 * Tests the database layer in the Field and the Network edition through dbAccess(), and the local
 * database on its own through localDb(). Most tests build a TestStation for the edition of their
 * data row, stop if it isn't ready, and then run statements against its tables, above all the
 * eight rows of orxR.vintest. Both editions get the same statements; where their answers differ,
 * the expected value is chosen by edition. Each test makes its own station and counts on finding
 * the stock rows unchanged and the log empty.
 */
#include "db.h"
#include "dialoglogin.h"
#include "mainwindow.h"
#include "servercon.h"
#include "teststation.h"
#include "util.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds the hash that insert() and update() take as a row, with column names as keys. The names
// are read as Latin-1, so they have to be plain ASCII; values that may hold other letters go
// through text().
QAny record(std::initializer_list<std::pair<const char *, QAny>> fields)
{
    QAny result(QAny::Hash);
    for (const auto &field : fields)
        result.insert(QString::fromLatin1(field.first), field.second);
    return result;
}

// Decodes UTF-8, so that literals such as "Škoda" keep their letters.
QAny text(const char *value)
{
    return QAny(QString::fromUtf8(value));
}

// Reads through dbAccess(), so the row comes from wherever the edition under test keeps it; a
// check of the local file alone has to ask localDb() instead.
QAny laneRow(int id)
{
    return dbAccess()
        ->query(QStringLiteral("select * from orxR.vintest where ID=?"), { id })
        .value(0);
}

// The warning and debug lines written while it lives.
class LogLines
{
public:
    // The handler is swapped before the list is cleared, so the object starts with no lines from
    // an earlier one. The list is shared by all objects of the class, so two of them must not live
    // at once: the second would empty the lines of the first.
    LogLines() : m_previous(qInstallMessageHandler(&LogLines::keep)) { s_lines.clear(); }
    // Putting the earlier handler back gives Qt Test its messages again; while this object lives
    // they are only collected and not passed on.
    ~LogLines() { qInstallMessageHandler(m_previous); }
    QString text() const { return s_lines.join(QLatin1Char('\n')); }

private:
    // Static because qInstallMessageHandler takes a plain function pointer, which can't carry an
    // object; that is also why the lines are kept in a static list. The message type is dropped,
    // so text() can't tell a warning from a debug line.
    static void keep(QtMsgType, const QMessageLogContext &, const QString &line)
    {
        s_lines << line;
    }
    static QStringList s_lines;
    QtMessageHandler m_previous;
};
QStringList LogLines::s_lines;

// An empty result shows that nothing was logged to the table; the message lines that LogLines
// collects are a separate thing.
QAny logRows()
{
    return dbAccess()->query(QStringLiteral("select LTYPE, LTEXT from orxL.logs order by ID"));
}

} // namespace

// Qt Test pairs a slot with the _data slot of the same name and runs it once per row. A slot
// without one runs once, and these set up what they need themselves: a station of a fixed edition,
// or none at all.
class TestDb : public QObject
{
    Q_OBJECT

private slots:
    // The rows added here have to fill an int column named edition, as the tests fetch it under
    // that name and type and cast it back to TestStation::Edition.
    void typedRowsLocallyStringsFromServer_data() { addEditionRows(); }
    void typedRowsLocallyStringsFromServer();
    void emptyAndFailedQueries_data() { addEditionRows(); }
    void emptyAndFailedQueries();
    void answeredQueryTellsFailedFromEmpty_data();
    void answeredQueryTellsFailedFromEmpty();
    void transactionHoldsEveryKindOfStatement_data();
    void transactionHoldsEveryKindOfStatement();
    void transactionEndsReportTheirOutcome_data() { addEditionRows(); }
    void transactionEndsReportTheirOutcome();
    void execReportsSuccess_data() { addEditionRows(); }
    void execReportsSuccess();
    void failuresLogNoValue_data() { addEditionRows(); }
    void failuresLogNoValue();
    void connectionIsDefensive_data() { addEditionRows(); }
    void connectionIsDefensive();
    void boundValues_data() { addEditionRows(); }
    void boundValues();
    void insertTakesOnlyRealColumns_data() { addEditionRows(); }
    void insertTakesOnlyRealColumns();
    void updateNeverWritesTheKey_data() { addEditionRows(); }
    void updateNeverWritesTheKey();
    void logWordsAndTexts_data();
    void logWordsAndTexts();

    void localFilesFollowTheProgramFolder();
    void unopenedMainFileFailsEverything();
    void selectorForwardsToTheServer();
    void terminalLogRing();
    void terminalLogWraps();
    void queryCodecGivesStrings();
    void twoWorkstationsInOneProcess_data() { addEditionRows(); }
    void twoWorkstationsInOneProcess();
};

// Pins down the shape of a query() answer: a list of hashes whose keys are upper case even though
// the statement names its columns in lower case. Numbers come typed in the Field edition and as
// strings in the other, so callers should convert them, as the toLongLong() checks do, and not
// rely on the type.
void TestDb::typedRowsLocallyStringsFromServer()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));

    const QAny rows = dbAccess()->query(
        QStringLiteral("select id, regno, vnum, line from orxR.vintest where id>=4 order by id"));
    QCOMPARE(rows.type(), QAny::List);
    // The IDs run from 1 to 8, so id>=4 leaves the five rows 4 to 8; value(0) is then ID 4 and
    // value(1) is ID 5.
    QCOMPARE(rows.size(), 5);
    const QAny fourth = rows.value(0);
    QStringList keys = fourth.keys();
    // Sorted first, so that the check doesn't depend on the order in which the hash gives its
    // keys.
    keys.sort();
    QCOMPARE(keys, QStringList({ "ID", "LINE", "REGNO", "VNUM" }));
    const QAny fifth = rows.value(1);
    const QAny::Type numbers = edition == TestStation::Field ? QAny::Integer : QAny::String;
    QCOMPARE(fifth.value(QStringLiteral("ID")).type(), numbers);
    QCOMPARE(fifth.value(QStringLiteral("VNUM")).type(), numbers);
    QCOMPARE(fifth.value(QStringLiteral("REGNO")).type(), QAny::String);
    QCOMPARE(fifth.value(QStringLiteral("ID")).toLongLong(), 5);
    QCOMPARE(fifth.value(QStringLiteral("VNUM")).toLongLong(), 4);
    QCOMPARE(fifth.value(QStringLiteral("LINE")).toLongLong(), 1);
    QCOMPARE(fourth.value(QStringLiteral("LINE")).toLongLong(), 0);
}

// With query() an answer without rows is an empty list in the Field edition but Null in the other,
// where it looks just like a failure. Code that must tell the two apart needs answeredQuery(),
// tested next.
void TestDb::emptyAndFailedQueries()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));

    const QAny none = dbAccess()->query(QStringLiteral("select * from orxR.vintest where ID=99"));
    QCOMPARE(none.type(), edition == TestStation::Field ? QAny::List : QAny::Null);
    QCOMPARE(none.size(), 0);
    const QAny failed = dbAccess()->query(QStringLiteral("select * from orxR.nosuchtable"));
    QCOMPARE(failed.type(), QAny::Null);
}

void TestDb::answeredQueryTellsFailedFromEmpty_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rows"); // -1: failed
    // In the last case IDs 1 and 2 give themselves and ID 3 is the first to reach abs() of the
    // smallest 64-bit integer, which SQLite reports as an integer overflow. The number is written
    // as a subtraction because its digits alone are too large for an integer and would be read as
    // a real, for which abs() works. The -1 expected there means that the rows already read must
    // be thrown away, not returned as a short list.
    const struct
    {
        const char *name;
        const char *sql;
        int rows;
    } cases[] = {
        { "rows", "select ID from orxR.vintest where ID<=3", 3 },
        { "no rows", "select ID from orxR.vintest where ID=99", 0 },
        { "missing table", "select * from orxG.evalexhgone", -1 },
        { "missing column", "select NOSUCH from orxR.vintest", -1 },
        // The first rows come, then a step fails.
        { "fails after rows",
          "select case when ID>2 then abs(-9223372036854775807-1) else ID end as V "
          "from orxR.vintest order by ID",
          -1 },
    };
    for (const EditionRow &edition : StationEditions) {
        for (const auto &c : cases) {
            // Every case runs in each edition, and the edition goes into the row name so that a
            // failing row can be told apart.
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(edition.name, c.name)))
                << int(edition.edition) << QString::fromLatin1(c.sql) << c.rows;
        }
    }
}

// Checks the contract of answeredQuery(): a list when the database answered, even with no rows,
// and Null only when it failed. A failure also has to be visible afterwards through
// failedQueries() and, in the Network edition alone, through serverQueryFailed().
void TestDb::answeredQueryTellsFailedFromEmpty()
{
    QFETCH(int, edition);
    QFETCH(QString, sql);
    QFETCH(int, rows);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));

    // The counter is compared as a difference, because preparing the station may already have run
    // queries of its own.
    const int failedBefore = dbAccess()->failedQueries();
    const QAny answer = dbAccess()->answeredQuery(sql);
    QCOMPARE(answer.type(), rows < 0 ? QAny::Null : QAny::List);
    // A failed case has -1 rows, while the size of a Null answer is 0, hence the qMax.
    QCOMPARE(answer.size(), qMax(rows, 0));
    QCOMPARE(dbAccess()->failedQueries() - failedBefore, rows < 0 ? 1 : 0);
    QCOMPARE(dbAccess()->serverQueryFailed(), edition == TestStation::Network && rows < 0);
    // The next read asks again.
    QCOMPARE(dbAccess()->answeredQuery(QStringLiteral("select 1 as ONE")).size(), 1);
}

void TestDb::transactionHoldsEveryKindOfStatement_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("commit");
    for (const EditionRow &edition : StationEditions) {
        QTest::newRow(qPrintable(QStringLiteral("%1 commit").arg(edition.name)))
            << int(edition.edition) << true;
        QTest::newRow(qPrintable(QStringLiteral("%1 rollback").arg(edition.name)))
            << int(edition.edition) << false;
    }
}

// An exec, an insert, an update and a query of one transaction are all of it: its reads see its
// writes, and its end keeps all of them or none.
void TestDb::transactionHoldsEveryKindOfStatement()
{
    QFETCH(int, edition);
    QFETCH(bool, commit);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));

    QVERIFY(dbAccess()->transaction());
    // The statements touch both orxL and orxR on purpose, so the transaction is shown to span the
    // two and not just one of them.
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.config (KEY,VALUE) values (?,?)"),
                             { QStringLiteral("T1"), QStringLiteral("1") }));
    QVERIFY(dbAccess()->insert(QStringLiteral("orxR.testres"),
                               record({ { "REGNO", text("TX 1") } })));
    QVERIFY(dbAccess()->update(QStringLiteral("orxR.vintest"), QStringLiteral("ID"),
                               record({ { "ID", QAny(qint64(2)) }, { "REGNO", text("TX 2") } })));
    // The row isn't committed yet; finding it shows that reads run inside the same transaction as
    // the writes.
    QCOMPARE(dbAccess()
                 ->answeredQuery(QStringLiteral("select ID from orxR.testres where REGNO=?"),
                                 { QStringLiteral("TX 1") })
                 .size(),
             1);
    QVERIFY(commit ? dbAccess()->commit() : dbAccess()->rollback());

    // Opening the databases again makes the checks below read what was really stored, not what the
    // connection still held.
    station.reopenDatabases();
    QCOMPARE(getLocalConfig(QStringLiteral("T1")), commit ? QStringLiteral("1") : QString());
    QCOMPARE(dbAccess()
                 ->answeredQuery(QStringLiteral("select ID from orxR.testres where REGNO=?"),
                                 { QStringLiteral("TX 1") })
                 .size(),
             commit ? 1 : 0);
    // After a rollback the number of row 2 is empty again, which is how the stock row starts.
    QCOMPARE(laneRow(2).value(QStringLiteral("REGNO")).toString(),
             commit ? QStringLiteral("TX 2") : QString());
}

// Covers the calls made out of turn as well as the good path: ending a transaction that was never
// begun fails, and so does beginning a second one inside the first. The refused second begin must
// leave the first one usable, which the commit of key A shows.
void TestDb::transactionEndsReportTheirOutcome()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));

    QVERIFY(!dbAccess()->commit());
    QVERIFY(!dbAccess()->rollback());
    QVERIFY(dbAccess()->transaction());
    QVERIFY(!dbAccess()->transaction());
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.config (KEY,VALUE) values ('A','1')")));
    QVERIFY(dbAccess()->commit());
    QCOMPARE(getLocalConfig(QStringLiteral("A")), QStringLiteral("1"));

    // A commit refused (a deferred key still broken; the server refusing it) rolls the
    // transaction back and ends it.
    if (edition == TestStation::Field) {
        // The Field edition is made to fail by a foreign key. The child row will point to parent
        // 7, which doesn't exist; being deferred, the key is checked at the commit and not at the
        // insert.
        QVERIFY(dbAccess()->exec(QStringLiteral("create table orxL.parent (ID integer primary key)")));
        QVERIFY(dbAccess()->exec(QStringLiteral("create table orxL.child (P integer references "
                                                "parent(ID) deferrable initially deferred)")));
        QVERIFY(dbAccess()->exec(QStringLiteral("pragma foreign_keys=on")));
    }
    QVERIFY(dbAccess()->transaction());
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.config (KEY,VALUE) values ('B','2')")));
    // The failure is set up only after the begin and the first insert have gone through, so that
    // commit() is the call that meets it.
    if (edition == TestStation::Field)
        QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.child (P) values (7)")));
    else
        QVERIFY(station.setServerFault("refuseStatements", 4));
    QVERIFY(!dbAccess()->commit());
    // A begin inside an open transaction fails, as shown above, so this success proves that the
    // refused commit has ended the old one. SQLite by itself leaves a transaction open when a
    // deferred key stops its commit.
    QVERIFY(dbAccess()->transaction());
    QVERIFY(dbAccess()->rollback());
    QCOMPARE(getLocalConfig(QStringLiteral("B")), QString());
}

// The result of exec() tells whether the statement ran, not whether it changed a row: the update
// of ID 99 matches nothing and still succeeds, while the misspelt one fails. The doubled quote in
// the third is SQL's way to write a single one, so Č'1 is what gets stored.
void TestDb::execReportsSuccess()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));

    QVERIFY(!dbAccess()->exec(QStringLiteral("updat orxR.vintest set REGNO='x'")));
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set REGNO='x' where ID=99")));
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set REGNO='Č''1' where ID=2")));
    QCOMPARE(laneRow(2).value(QStringLiteral("REGNO")).toString(), QStringLiteral("Č'1"));
}

// SQLite's message of a failed statement may quote a stored value: the log gets the code and the
// statement, never the camera's password.
void TestDb::failuresLogNoValue()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(
        setLocalConfig(QStringLiteral("CAMSETT"), QStringLiteral("{\"PASS\":\"kamera-geslo\"}")));
    // Created only after the setting is stored, so that just the two failing statements below are
    // collected.
    const LogLines lines;
    // The stored value is handed to json_extract() as the path. It doesn't start with $, so SQLite
    // rejects it with a message that quotes it, the very text that must not reach the log.
    QCOMPARE(dbAccess()
                 ->answeredQuery(QStringLiteral(
                     "select json_extract('{}', VALUE) from orxL.config where KEY='CAMSETT'"))
                 .type(),
             QAny::Null);
    QVERIFY(!dbAccess()->exec(QStringLiteral(
        "update orxR.vintest set REGNO=json_extract('{}', (select VALUE from orxL.config where "
        "KEY='CAMSETT'))")));
    // Without this check an empty log would pass the next one. The search minds case and the
    // statements above are in lower case, so the log has to hold the word in capitals.
    QVERIFY2(lines.text().contains(QLatin1String("SELECT")), qPrintable(lines.text()));
    QVERIFY2(!lines.text().contains(QLatin1String("kamera-geslo")), qPrintable(lines.text()));
}

// No statement reaches what corrupts a station file or the memory of the process that holds the
// connection: a schema written by hand, a journal switched off, the pointer-taking tokenizer.
void TestDb::connectionIsDefensive()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    dbAccess()->exec(QStringLiteral("pragma writable_schema = 1"));
    QVERIFY(!dbAccess()->exec(
        QStringLiteral("update orxR.sqlite_master set sql = 'x' where name = 'vintest'")));
    dbAccess()->exec(QStringLiteral("pragma orxR.journal_mode = off"));
    QCOMPARE(GetDbField(QStringLiteral("select lower(journal_mode) from pragma_journal_mode('orxR')")),
             QStringLiteral("delete"));
    // A refused query gives no rows, so the size is enough here, whatever type the answer has in
    // the edition.
    QVERIFY(dbAccess()->query(QStringLiteral("select fts3_tokenizer('evil', x'4141414141414141')"))
                .size()
            == 0);
    // The tokenizer was never registered, so a table that names it can't be created either.
    QVERIFY(!dbAccess()->exec(
        QStringLiteral("create virtual table orxR.v using fts3(tokenize=evil)")));
    // An ordinary update must still work after all this: the limits are on harmful statements, not
    // on writing.
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set REGNO='x' where ID=2")));
}

void TestDb::boundValues()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Pasted into the statement text, this would close the string and empty the config table.
    // Bound as a value it is only text and has to come back exactly as it went in, which the two
    // rows found below confirm.
    const QString hostile = QStringLiteral("x'); delete from orxL.config; --");

    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.config (KEY,VALUE) values (?,?)"),
                             { QStringLiteral("O'KEY"), hostile }));
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.config (KEY,VALUE) values (?,?)"),
                             { QStringLiteral("SECOND"), QStringLiteral("2") }));
    const QAny rows = dbAccess()->query(QStringLiteral("select key, value from orxL.config "
                                                       "where key=? or key=? order by key"),
                                        { QStringLiteral("O'KEY"), QStringLiteral("SECOND") });
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.value(0).value(QStringLiteral("VALUE")).toString(), hostile);

    // The quoted question mark is a string and not a placeholder, so the one value given belongs
    // to the second column.
    const QAny marks = dbAccess()->query(QStringLiteral("select '?' as MARK, ? as V"), { 7 });
    QCOMPARE(marks.value(0).value(QStringLiteral("MARK")).toString(), QStringLiteral("?"));
    QCOMPARE(marks.value(0).value(QStringLiteral("V")).toLongLong(), 7);

    // Too few values must fail the whole statement. Were the missing one bound as null instead,
    // the statement would succeed, which is why both exec() and query() are asked.
    QVERIFY(!dbAccess()->exec(QStringLiteral("update orxL.config set VALUE=? where KEY=?"),
                              { QStringLiteral("only one") }));
    QCOMPARE(dbAccess()->query(QStringLiteral("select ?, ?"), { 1 }).type(), QAny::Null);
    QCOMPARE(getLocalConfig(QStringLiteral("SECOND")), QStringLiteral("2"));
}

// A field of the record that isn't a column of the table is left out and the rest is still
// inserted. Only when no field is left, or the value isn't a record at all, does insert() return
// false, and then nothing is written to the log table either.
void TestDb::insertTakesOnlyRealColumns()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));

    QVERIFY(dbAccess()->insert(QStringLiteral("orxR.testres"),
                               record({ { "REGNO", text("LJ O'1") },
                                        { "MAKE", text("Škoda") },
                                        { "STATUS", QAny(qint64(2)) },
                                        { "NOTACOLUMN", text("x") } })));
    const QAny rows = dbAccess()->query(
        QStringLiteral("select REGNO, MAKE, STATUS from orxR.testres where status=2"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.value(0).value(QStringLiteral("REGNO")).toString(), QStringLiteral("LJ O'1"));
    QCOMPARE(rows.value(0).value(QStringLiteral("MAKE")).toString(), QStringLiteral("Škoda"));

    // Column names match without regard to case in both editions.
    QVERIFY(dbAccess()->insert(QStringLiteral("orxR.testres"),
                               record({ { "regno", text("lower") }, { "NOTACOLUMN", text("x") } })));
    // Finds the value sent under the key regno, so it landed in the column REGNO rather than being
    // dropped as unknown.
    QCOMPARE(
        dbAccess()->query(QStringLiteral("select ID from orxR.testres where REGNO='lower'")).size(),
        1);

    QVERIFY(!dbAccess()->insert(QStringLiteral("orxR.testres"),
                                record({ { "NOTACOLUMN", text("x") } })));
    QVERIFY(!dbAccess()->insert(QStringLiteral("orxR.testres"), text("not a record")));
    QCOMPARE(logRows().size(), 0);
}

// The second argument of update() names the column that finds the row, and its value is taken from
// the record itself. All other fields that are real columns get written; if none is left, there is
// nothing to set and the call returns false.
void TestDb::updateNeverWritesTheKey()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));

    QVERIFY(dbAccess()->update(QStringLiteral("orxR.vintest"), QStringLiteral("ID"),
                               record({ { "ID", QAny(qint64(3)) },
                                        { "REGNO", text("MB 'A'") },
                                        { "NOTACOLUMN", text("x") } })));
    QCOMPARE(laneRow(3).value(QStringLiteral("REGNO")).toString(), QStringLiteral("MB 'A'"));
    // The neighbouring row is checked too, since an update that lost its condition would have
    // changed every row.
    QCOMPARE(laneRow(4).value(QStringLiteral("REGNO")).toString(), QString());

    // The row is found by REGNO; the record's REGNO is not written back.
    QVERIFY(dbAccess()->update(QStringLiteral("orxR.vintest"), QStringLiteral("REGNO"),
                               record({ { "REGNO", text("MB 'A'") }, { "MAKE", text("Fiat") } })));
    QCOMPARE(laneRow(3).value(QStringLiteral("MAKE")).toString(), QStringLiteral("Fiat"));

    // Three ways to have nothing to write: the key alone, the key with an unknown field, and a
    // value that isn't a record.
    QVERIFY(!dbAccess()->update(QStringLiteral("orxR.vintest"), QStringLiteral("ID"),
                                record({ { "ID", QAny(qint64(3)) } })));
    QVERIFY(
        !dbAccess()->update(QStringLiteral("orxR.vintest"), QStringLiteral("ID"),
                            record({ { "ID", QAny(qint64(3)) }, { "NOTACOLUMN", text("x") } })));
    QVERIFY(!dbAccess()->update(QStringLiteral("orxR.vintest"), QStringLiteral("ID"), text("x")));
    // No update may add or drop a row, not even a refused one.
    QCOMPARE(dbAccess()->query(QStringLiteral("select ID from orxR.vintest")).size(), 8);
    QCOMPARE(logRows().size(), 0);
}

void TestDb::logWordsAndTexts_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("word");
    // Pairs of a log type and the word stored for it. Types with an empty word here have no name
    // in the table, yet their row must still be written with its text.
    const QList<QPair<int, QString>> words
        = { { 0, "EVENT" },  { 1, "" }, { 2, "WARNING" }, { 3, "ERROR" }, { 4, "RESULT" },
            { 5, "SYSTEM" }, { 6, "" }, { 7, "" },        { 11, "" } };
    for (const EditionRow &row : StationEditions) {
        for (const auto &word : words)
            QTest::addRow("%s %d", row.name, word.first)
                << int(row.edition) << word.first << word.second;
    }
}

// Each data row logs one line to a new station, so exactly one row is expected. The text contains
// quotes to show that log() stores them unchanged.
void TestDb::logWordsAndTexts()
{
    QFETCH(int, edition);
    QFETCH(int, type);
    QFETCH(QString, word);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));

    const QString logText = QStringLiteral("Vozilo 'LJ 1' je v pregledu");
    dbAccess()->log(logText, LogType(type));
    const QAny rows = logRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.value(0).value(QStringLiteral("LTYPE")).toString(), word);
    QCOMPARE(rows.value(0).value(QStringLiteral("LTEXT")).toString(), logText);
}

// ---- The local database ---------------------------------------------------------------------

void TestDb::localFilesFollowTheProgramFolder()
{
    QTemporaryDir elsewhere;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    {
        // The station lives in its own block so that it is closed, with anything it writes on
        // closing, before the folder is inspected.
        TestStation station(TestStation::Field);
        QVERIFY2(station.isReady(), qPrintable(station.errorText()));
        QCOMPARE(localDb()->query(QStringLiteral("select ID from orxR.vintest")).size(), 8);
        QVERIFY(localDb()->exec(QStringLiteral("insert into orxL.config (KEY) values ('HERE')")));
    }
    // Going back comes before the end of the test, when the temporary folder is removed; some
    // systems don't allow removing the current one.
    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// When client.db can't be opened, the object still exists and every call has to fail quietly, with
// Null or false, instead of crashing.
void TestDb::unopenedMainFileFailsEverything()
{
    QTemporaryDir empty;
    // Must be set before the DataBase is constructed, since that is when the file is looked for.
    // It is cleared right afterwards so that later tests find their own folder.
    qputenv("ORX3_HOME", QFile::encodeName(empty.path()));
    // Has to be announced ahead of the message. Qt Test also fails the test if the warning never
    // comes, so this checks the warning as well as hiding it.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^DataBase::Database\\(\\) can't open client.db"));
    DataBase db;
    qunsetenv("ORX3_HOME");
    QCOMPARE(db.query(QStringLiteral("select 1")).type(), QAny::Null);
    QVERIFY(!db.exec(QStringLiteral("select 1")));
    QVERIFY(!db.insert(QStringLiteral("orxR.vintest"), record({ { "REGNO", text("x") } })));
    QVERIFY(!db.update(QStringLiteral("orxR.vintest"), QStringLiteral("ID"),
                       record({ { "ID", QAny(qint64(1)) }, { "REGNO", text("x") } })));
}

// Writes a different value to the same row by each route. That each route reads back its own value
// proves that in the Network edition dbAccess() works on the server's data and leaves the local
// file alone.
void TestDb::selectorForwardsToTheServer()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(localDb()->exec(QStringLiteral("update orxR.vintest set REGNO='LOCAL' where ID=1")));
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set REGNO='SERVER' where ID=1")));
    QCOMPARE(laneRow(1).value(QStringLiteral("REGNO")).toString(), QStringLiteral("SERVER"));
    QCOMPARE(localDb()
                 ->query(QStringLiteral("select REGNO from orxR.vintest where ID=1"))
                 .value(0)
                 .value(QStringLiteral("REGNO"))
                 .toString(),
             QStringLiteral("LOCAL"));
}

void TestDb::terminalLogRing()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The inspector is set before the first entry, because each log row carries the name of the
    // user, built as last name, then first name.
    QAny inspector(QAny::Hash);
    inspector.insert(QStringLiteral("LNAME"), text("Novak"));
    inspector.insert(QStringLiteral("FNAME"), text("Janez"));
    loginDialog()->setInspector(inspector);

    // The third argument is the time of the entry in milliseconds, which termLogSince() filters
    // by: from 500 both rows are found, from 1500 only the one at 2000.
    QVERIFY(localDb()->termLog(1, 2, 1000, QStringLiteral("first"), QAny(QAny::Null)));
    QVERIFY(localDb()->termLog(3, 4, 2000, QStringLiteral("second"), text("it's")));
    const QAny rows = localDb()->termLogSince(500);
    QCOMPARE(rows.size(), 2);
    // An empty log starts at index 1.
    QCOMPARE(rows.value(0).value(QStringLiteral("IDX")).toLongLong(), 1);
    QCOMPARE(rows.value(0).value(QStringLiteral("USER")).toString(), QStringLiteral("Novak Janez"));
    // Null data stays Null, while a plain text is wrapped in a JSON object under the key data, as
    // the second row shows.
    QCOMPARE(rows.value(0).value(QStringLiteral("DATA")).type(), QAny::Null);
    QCOMPARE(rows.value(1).value(QStringLiteral("IDX")).toLongLong(), 2);
    QCOMPARE(rows.value(1).value(QStringLiteral("LLEVEL")).toLongLong(), 3);
    QCOMPARE(rows.value(1).value(QStringLiteral("DATA")).toString(),
             QStringLiteral("{\"data\":\"it's\"}"));
    QCOMPARE(localDb()->termLogSince(1500).size(), 1);

    // The short form stamps the entry with the current time. Looking back 60000 ms, one minute,
    // finds it alone, as the entries at 1000 and 2000 lie far in the past.
    QVERIFY(localDb()->termLog(0, 0, QStringLiteral("now")));
    QVERIFY(localDb()->termLogSince(QDateTime::currentMSecsSinceEpoch() - 60000).size() == 1);
}

// The newest row's index is one below the limit: the next row wraps to index 0.
void TestDb::terminalLogWraps()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(localDb()->exec(
        QStringLiteral("insert into logs (idx, ftimestamp, fmessage) values (99998, 5, 'x')")));
    // The seed row was written by a plain insert and not by termLog(). After the reopening,
    // termLog() has to carry on from the stored index, so 99998 is followed by 99999 and then by
    // 0.
    station.reopenDatabases();
    QVERIFY(localDb()->termLog(0, 0, 10, QStringLiteral("last"), QAny(QAny::Null)));
    QVERIFY(localDb()->termLog(0, 0, 11, QStringLiteral("wrapped"), QAny(QAny::Null)));
    // The seed row has time 5 and is left out by the condition. The order is by time, as after the
    // wrap the newest row has the lowest index.
    const QAny rows = localDb()->query(
        QStringLiteral("select idx from logs where ftimestamp>=10 order by ftimestamp"));
    QCOMPARE(rows.value(0).value(QStringLiteral("IDX")).toLongLong(), 99999);
    QCOMPARE(rows.value(1).value(QStringLiteral("IDX")).toLongLong(), 0);
}

// Unlike query(), which gives integers in this edition, queryCodec() returns numbers as strings
// too. A failed statement gives Null in both.
void TestDb::queryCodecGivesStrings()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QAny rows
        = localDb()->queryCodec(QStringLiteral("select ID, VNUM from orxR.vintest where ID=2"),
                                QStringLiteral("Windows-1250"));
    QCOMPARE(rows.value(0).value(QStringLiteral("VNUM")).type(), QAny::String);
    QCOMPARE(rows.value(0).value(QStringLiteral("VNUM")).toString(), QStringLiteral("1"));
    QCOMPARE(localDb()
                 ->queryCodec(QStringLiteral("select x from nowhere"), QStringLiteral("UTF-8"))
                 .type(),
             QAny::Null);
}

// Q_OBJECT in a .cpp file needs the moc output included after the class. The slot defined below it
// still runs, because moc reads the declaration in the class.
QTEST_MAIN(TestDb)
#include "tst_db.moc"

// A second workstation of a test opens its own connection on the same station: each sees the
// other's writes, and closing it leaves the first one's connection open.
void TestDb::twoWorkstationsInOneProcess()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Takes the connection as an argument, since laneRow() can only ask through dbAccess().
    const auto regnoOf = [](DbAccess &access) {
        return access.answeredQuery(QStringLiteral("select REGNO from orxR.vintest where ID=1"))
            .value(0)
            .value(QStringLiteral("REGNO"))
            .toString();
    };
    {
        // Opened the same way as the station's own access, local or not, so both work on the same
        // data. The block ends its life before the last two checks.
        DbAccess other(station.access()->useLocal);
        QVERIFY(other.exec(QStringLiteral("update orxR.vintest set REGNO='OTHER' where ID=1")));
        QCOMPARE(regnoOf(*station.access()), QStringLiteral("OTHER"));
        QVERIFY(station.access()->exec(
            QStringLiteral("update orxR.vintest set REGNO='FIRST' where ID=1")));
        QCOMPARE(regnoOf(other), QStringLiteral("FIRST"));
    }
    // Writing and reading once more shows that the first connection survived the closing of the
    // second.
    QVERIFY(station.access()->exec(QStringLiteral("update orxR.vintest set REGNO='AFTER' where ID=1")));
    QCOMPARE(regnoOf(*station.access()), QStringLiteral("AFTER"));
}
