/*
 * Checks which SQL statements the guard refuses for each of the tools, in each station edition.
 * The data methods pair a statement with the exact refusal text expected, and an empty text means
 * the statement is allowed. The test then starts a station of that edition, puts in the rows or
 * tables the statement needs and asks SqlGuard::refusal for its judgement. Many statements are
 * near misses of one another, so that a refusal is shown to come from the one thing that differs.
 */
#include "db.h"
#include "globals.h"
#include "security/secretrules.h"
#include "security/sqlguard.h"
#include "teststation.h"
#include "util.h"

#include <QtTest>

#include <tuple>

namespace {

using NamedTool = QPair<const char *, SqlGuard::Tool>;
// A statement's row name, its SQL and the refusal it gets.
using Statement = std::tuple<const char *, const char *, QString>;

// The rows edition x tool x statement of the columns edition, tool, sql and refusal.
void addToolRows(const QList<NamedTool> &tools, const QList<Statement> &statements)
{
    // Edition and tool travel as int and are cast back in the tests. The order of the values has
    // to match the order in which the caller added its columns. The three-part row name keeps rows
    // apart: seven statements with three tools give 21 rows per edition.
    for (const EditionRow &row : StationEditions) {
        for (const NamedTool &tool : tools) {
            for (const Statement &statement : statements)
                QTest::addRow("%s %s %s", row.name, tool.first, std::get<0>(statement))
                    << int(row.edition) << int(tool.second)
                    << QString::fromLatin1(std::get<1>(statement)) << std::get<2>(statement);
        }
    }
}

} // namespace

// Qt Test runs a test slot once for each row of its data method, and each run creates its own
// TestStation. Rows and tables one run inserts are therefore set up anew for the next, and the
// fixed ids do not collide.
class TestSqlGuard : public QObject
{
    Q_OBJECT

private slots:
    void configWritesByKeysOnly_data();
    void configWritesByKeysOnly();
    void secretKeysTrimmedAndFolded_data();
    void secretKeysTrimmedAndFolded();
    // The shared rows have to supply an int column named edition, which the test fetches.
    void noTransientIndexOverSecret_data() { addEditionRows(); }
    void noTransientIndexOverSecret();
    void ownTablesWrittenByNoTool_data();
    void ownTablesWrittenByNoTool();
    void passwordsOnlyByTheEditor_data();
    void passwordsOnlyByTheEditor();
    void conflictDeletesJudged_data();
    void conflictDeletesJudged();
    void counterWrittenByNoTool_data();
    void counterWrittenByNoTool();
    void stationTablesKept_data();
    void stationTablesKept();
};

void TestSqlGuard::configWritesByKeysOnly_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal");
    const QString byKeys = QStringLiteral(
        "Nastavitve se tu pišejo le po ključu (KEY), brez poizvedb in funkcij; ukaz ni izveden!");
    const QString password = QStringLiteral(
        "Gesla in prijave (STATPASS) se spreminjajo le v svojih oknih; ukaz ni izveden!");
    // The question mark is filled by the test with one bound value. The first two rows are allowed
    // and show that writes of CONFIG by a plain key still work; the later ones reach the key
    // through a query, a join or a function, which is refused whatever rows they would hit.
    const QList<std::tuple<const char *, const char *, QString>> statements = {
        { "by its key", "update orxL.config set VALUE=? where KEY='MARK'", QString() },
        { "a new key", "insert into orxL.config (KEY, VALUE) values ('NEW', ?)", QString() },
        { "a password by its key", "update orxL.config set VALUE=? where KEY='STATPASS'",
          password },
        // The judging copy of the network edition holds the keys, not the station's rows.
        { "keyed by a station row",
          "update orxL.config set VALUE=? where KEY=(select SLED from orxL.slist where ID=99901)",
          byKeys },
        { "behind an exists",
          "update orxL.config set VALUE=? where KEY='STATPASS' and exists(select 1 from "
          "orxL.slist where ID=99901)",
          byKeys },
        { "behind a join of rows",
          "insert or replace into orxL.config (KEY, VALUE) select SLED, ? from orxL.slist",
          byKeys },
        { "by chance", "update orxL.config set VALUE=? where KEY='STATPASS' and random() > 0",
          QStringLiteral("Ukaz tu ni dovoljen (random())!") },
        { "by the row of another table",
          "update orxL.config set VALUE=? where KEY in (select SLED from orxL.slist)", byKeys },
    };
    // The eight statements are added once per edition. The tool is no column here, because the
    // test itself goes through both tools and expects the same answer.
    for (const EditionRow &row : StationEditions) {
        for (const auto &statement : statements)
            QTest::addRow("%s %s", row.name, std::get<0>(statement))
                << int(row.edition) << QString::fromLatin1(std::get<1>(statement))
                << std::get<2>(statement);
    }
}

// A table editor's or the database utility's write of a CONFIG table is judged by what SQLite
// would store: it may depend on the keys alone, which the judge holds as the station does.
void TestSqlGuard::configWritesByKeysOnly()
{
    QFETCH(int, edition);
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("STATPASS"), QStringLiteral("staro")));
    QVERIFY(setLocalConfig(QStringLiteral("MARK"), QStringLiteral("kept")));
    // With this row the subqueries are real detours: the SLED of 99901 is the text STATPASS, so
    // "where KEY=(select SLED ...)" would change the password row although the statement never
    // names it as the key.
    QVERIFY(dbAccess()->exec(
        QStringLiteral("insert into orxL.slist (ID, SLED) values (99901, 'STATPASS')")));
    // An allowed statement gives an empty refusal, which Qt compares as equal to the null QString
    // of the rows above.
    for (const SqlGuard::Tool tool : { SqlGuard::TableEditor, SqlGuard::DatabaseUtility })
        QCOMPARE(SqlGuard::refusal(sql, { QStringLiteral("novo") }, tool), refusal);
}

void TestSqlGuard::secretKeysTrimmedAndFolded_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("key");
    for (const EditionRow &row : StationEditions) {
        // Two of the keys go further than SQLite's RTRIM, which drops trailing spaces alone: the
        // leading space of " camsett" and the tab behind "StatPass" have to be seen through as
        // well.
        for (const char *key : { "CAMSETT ", " camsett", "StatPass\t", "admin", "Mailsett  " })
            QTest::addRow("%s '%s'", row.name, key) << int(row.edition) << QString::fromLatin1(key);
    }
}

// A key that SQLite holds equal to a secret one under RTRIM or NOCASE is the secret's key: the
// editors write no such row, and its value shows masked.
void TestSqlGuard::secretKeysTrimmedAndFolded()
{
    QFETCH(int, edition);
    QFETCH(QString, key);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The same key has to be caught in three places: by its name, as a row of an editor and as a
    // value in a statement. A gap in one of them would leave a way around the other two.
    QVERIFY(isSecretName(key));
    QVERIFY(!SqlGuard::rowRefusal(QStringLiteral("orxL.config"), key).isEmpty());
    const QString insert = QStringLiteral("insert into orxL.config (KEY, VALUE) values (?, ?)");
    // The key is a bound value, so the text of the statement does not show it. The guard has to
    // judge the statement together with its values.
    for (const SqlGuard::Tool tool : { SqlGuard::TableEditor, SqlGuard::DatabaseUtility })
        QVERIFY(!SqlGuard::refusal(insert, { key, QStringLiteral("ugib") }, tool).isEmpty());
    // Masking has to recognise the key in the same way, or the value stored beside "CAMSETT "
    // would be shown in clear. The whole row is searched as JSON, so the value may not turn up
    // under any other key either.
    QAny row(QAny::Hash);
    row[QStringLiteral("KEY")] = QAny(key);
    row[QStringLiteral("VALUE")] = QAny(QStringLiteral("ugib"));
    QVERIFY(!maskSecrets(QStringLiteral("config"), row).toJson().contains(QLatin1String("ugib")));
}

// A join whose automatic index holds a secret beside a guess puts the rows in the order of
// the two: such a statement does not run, even with the secret's column masked.
void TestSqlGuard::noTransientIndexOverSecret()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("CAMSETT"), QStringLiteral("tajno-kamera")));
    QVERIFY(dbAccess()->exec(QStringLiteral("create table orxL.g (b TEXT)")));
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.g values ('CAMSETT')")));
    // The comparison under rtrim cannot use an index kept in another collation, which is what
    // leads SQLite to build one of its own for the join. The table g plays the part of the guesses
    // and holds one that matches.
    const QString sql = QStringLiteral(
        "select c.KEY, c.VALUE from orxL.g a join orxL.config c on c.KEY = a.b collate rtrim");
    const QString refusal = SqlGuard::refusal(sql, {}, SqlGuard::AdminConsole);
    // The test pins the kind of refusal and leaves open what the parentheses name. The full text
    // is printed if another refusal, or none, comes back.
    QVERIFY2(refusal.startsWith(QLatin1String("Ukaz bere gesla ali nastavitve (")),
             qPrintable(refusal));
}

void TestSqlGuard::ownTablesWrittenByNoTool_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("table");
    // The last element is the table name expected in the message, which can differ in case from
    // the one in the statement: an update of orxL.repnoclaim is refused as orxL.REPNOCLAIM.
    const QList<std::tuple<const char *, const char *, const char *>> statements = {
        { "a lock-out",
          "insert or replace into orxL.LOGINFAIL (ACCOUNT, TRIES, RETRYAT) values "
          "('inspectors', 5, 9000000000000000)",
          "orxL.LOGINFAIL" },
        { "the count cleared", "delete from orxL.LOGINFAIL", "orxL.LOGINFAIL" },
        { "a log row", "insert into orxL.logs (LTYPE, LTEXT) values ('EVENT', 'x')", "orxL.logs" },
        // SQLite names the table as it was made.
        { "a picture log changed", "update orxL.vidlogs set LTEXT = ''", "orxL.VIDLOGS" },
        { "the row ids counted again", "delete from orxL.sqlite_sequence", "orxL.sqlite_sequence" },
        { "the last report number claimed",
          "insert into orxL.REPNOCLAIM (NUM, TOKEN) values (9223372036854775807, 'x')",
          "orxL.REPNOCLAIM" },
        { "a claim given back", "update orxL.repnoclaim set TOKEN = ''", "orxL.REPNOCLAIM" },
        { "the claims dropped", "drop table orxL.REPNOCLAIM", "orxL.REPNOCLAIM" },
    };
    const QList<QPair<const char *, SqlGuard::Tool>> tools = {
        { "SQL console", SqlGuard::AdminConsole },
        { "station console", SqlGuard::StationConsole },
        { "table editor", SqlGuard::TableEditor },
        { "database utility", SqlGuard::DatabaseUtility },
    };
    // The rows are built here and not by addToolRows because some pairs are left out. Of eight
    // statements the SQL console gets all, the station console six without the two deletes, and
    // the table editor and the utility seven each without the drop, which makes 28 rows per
    // edition.
    for (const EditionRow &row : StationEditions) {
        for (const auto &tool : tools) {
            for (const auto &statement : statements) {
                // The station console's own rule refuses the word before SQLite judges.
                if (tool.second == SqlGuard::StationConsole
                    && QByteArray(std::get<1>(statement)).startsWith("delete"))
                    continue;
                // The editors and the utility drop no table at all.
                if ((tool.second == SqlGuard::TableEditor
                     || tool.second == SqlGuard::DatabaseUtility)
                    && QByteArray(std::get<1>(statement)).startsWith("drop"))
                    continue;
                QTest::addRow("%s %s %s", row.name, tool.first, std::get<0>(statement))
                    << int(row.edition) << int(tool.second)
                    << QString::fromLatin1(std::get<1>(statement))
                    << QString::fromLatin1(std::get<2>(statement));
            }
        }
    }
}

// The logs, the counters, the failed tries and the report-number claims are the program's alone.
void TestSqlGuard::ownTablesWrittenByNoTool()
{
    QFETCH(int, edition);
    QFETCH(int, tool);
    QFETCH(QString, sql);
    QFETCH(QString, table);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The whole message is compared, so a refusal given for some other reason does not pass. No
    // values are bound, as the statements carry theirs as text.
    QCOMPARE(SqlGuard::refusal(sql, {}, SqlGuard::Tool(tool)),
             QStringLiteral("Dnevnike in števce vrstic (%1) piše le program; ukaz ni izveden!")
                 .arg(table));
}

void TestSqlGuard::passwordsOnlyByTheEditor_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal");
    const QString refused
        = QStringLiteral("Gesla (%1) se nastavljajo le v oknu Pregledniki; ukaz ni izveden!");
    // The name in the message follows the kind of statement. The update that writes pass is
    // reported with the table's own spelling PASS, the insert that writes "Pass" with the spelling
    // it used, and an insert without a column list with the table alone. In the upsert the
    // inserted columns are harmless; it is the update behind the conflict that sets PASS.
    const QList<Statement> statements = {
        { "a password as text", "update orxL.inspector set PASS = 'nov-tajno' where ID = 1",
          refused.arg("inspector.PASS") },
        { "a password in a list", "update orxL.inspector set (FNAME, pass) = ('Ana', 'x')",
          refused.arg("inspector.PASS") },
        { "a new inspector's password",
          "insert into orxL.inspector (FNAME, \"Pass\") values ('Ana', 'nov-tajno')",
          refused.arg("inspector.Pass") },
        { "every column", "insert into orxL.inspector values (99, 'Ana', 'N', 'x', 'k', 0, 1)",
          refused.arg("inspector") },
        { "copied from another row",
          "insert into orxL.inspector (ID, FNAME) select ID, FNAME from orxL.inspector where "
          "true on conflict (ID) do update set PASS = excluded.FNAME",
          refused.arg("inspector.PASS") },
        { "an inspector without one",
          "insert into orxL.inspector (FNAME, LNAME) values ('Ana', 'N')", QString() },
        { "a name changed", "update orxL.inspector set FNAME = 'Ana' where ID = 1", QString() },
    };
    // The last two statements leave PASS alone and have to stay allowed, so the guard may not
    // simply refuse each write of the inspector table. The table editor is not among the tools
    // tried here.
    addToolRows({ { "SQL console", SqlGuard::AdminConsole },
                  { "station console", SqlGuard::StationConsole },
                  { "database utility", SqlGuard::DatabaseUtility } },
                statements);
}

// A password is set in the inspectors editor alone, which checks and hashes it and logs the
// change: no tool writes one as text, whatever the form of its statement.
void TestSqlGuard::passwordsOnlyByTheEditor()
{
    QFETCH(int, edition);
    QFETCH(int, tool);
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Inspector 1 exists, so the updates have a row to change and the upsert meets a conflict. The
    // stored password is empty, which shows that the refusal depends on the column written and not
    // on what it holds.
    QVERIFY(dbAccess()->exec(QStringLiteral(
        "insert into orxL.inspector (ID, FNAME, LNAME, PASS) values (1, 'Bor', 'B', '')")));
    QCOMPARE(SqlGuard::refusal(sql, {}, SqlGuard::Tool(tool)), refusal);
}

void TestSqlGuard::conflictDeletesJudged_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal");
    const QString password
        = QStringLiteral("Gesla (%1) se nastavljajo le v oknu Pregledniki; ukaz ni izveden!");
    // There are two different refusals here. The message about passwords applies to all four
    // tools, while this one belongs to the station console, which may not delete rows at all.
    const QString stationDelete = QStringLiteral("Ukaz tu ni dovoljen (DELETE %1)!");
    const QList<NamedTool> otherTools = { { "SQL console", SqlGuard::AdminConsole },
                                          { "table editor", SqlGuard::TableEditor },
                                          { "database utility", SqlGuard::DatabaseUtility } };
    const NamedTool stationConsole { "station console", SqlGuard::StationConsole };
    // None of the refused statements names PASS, yet the refusal does: the row that has to give
    // way holds a password. The insert into orxL.guarded does not even say "replace", since that
    // comes from the table's own definition. The seven statements give 28 rows per edition with
    // the four tools.
    addToolRows(otherTools + QList<NamedTool> { stationConsole },
                {
                    { "an inspector replaced",
                      "replace into orxL.inspector (ID, FNAME, LNAME) values (1, 'Bor', 'B')",
                      password.arg("inspector.PASS") },
                    { "an inspector replaced by an insert",
                      "insert or replace into orxL.inspector (ID, FNAME) values (1, 'Bor')",
                      password.arg("inspector.PASS") },
                    { "an inspector's row moved over another",
                      "update or replace orxL.inspector set ID = 1 where ID = 2",
                      password.arg("inspector.PASS") },
                    { "a password table replacing by its own clause",
                      "insert into orxL.guarded (ID) values (1)", password.arg("guarded.PASS") },
                    // Nothing deleted: a new row, an upsert's update, a row's own key changed.
                    { "a new row", "insert into orxL.slist (ID, SLED) values (46, 'x')",
                      QString() },
                    { "an upsert's update",
                      "insert into orxL.slist (ID, SLED) values (41, 'x') on conflict (ID) do "
                      "update set SLED = 'y'",
                      QString() },
                    { "a row's key changed", "update orxL.slist set ID = 47 where ID = 45",
                      QString() },
                });
    // The deletes of rows without secrets: refused by the station console's rule alone.
    const QList<Statement> deletes = {
        { "a station row replaced", "replace into orxL.slist (ID, SLED) values (41, 'x')",
          stationDelete.arg("SLIST") },
        { "a station row moved over another", "update or replace orxL.slist set ID = 41 where 45",
          stationDelete.arg("SLIST") },
        { "a table replacing by its own clause", "insert into orxL.keyed (K) values ('a')",
          stationDelete.arg("keyed") },
    };
    addToolRows({ stationConsole }, deletes);
    // The same three statements are allowed for the other tools, as the rows they delete hold no
    // secret. The refusals are cleared in a copy, so the list used for the station console keeps
    // its own.
    QList<Statement> allowed = deletes;
    for (Statement &statement : allowed)
        std::get<2>(statement).clear();
    addToolRows(otherTools, allowed);
}

// The rows a conflict clause deletes, which SQLite does not tell the authorizer of, are judged
// as the DELETE they are: the station console deletes none, and no tool replaces a row with a
// password, which the new row would empty or set.
void TestSqlGuard::conflictDeletesJudged()
{
    QFETCH(int, edition);
    QFETCH(int, tool);
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The cases depend on these rows. Inspectors 1 and 2 hold passwords, so moving 2 onto 1 would
    // delete one. In slist 41 and 45 are taken while 46 and 47 are free, which makes the
    // difference between a replaced row and a new or renumbered one. In keyed and guarded, 'a' and
    // 1 are already there for the next insert to collide with. The order matters: a table has to
    // be created before its row goes in.
    for (const char *statement :
         { "insert into orxL.inspector (ID, FNAME, LNAME, PASS) values (1, 'Bor', 'B', "
           "'pbkdf2-sha256$1000$YQ==$YQ=='), (2, 'Ana', 'N', 'pbkdf2-sha256$1000$Yg==$Yg==')",
           "insert into orxL.slist (ID, SLED) values (41, 'a'), (45, 'b')",
           "create table orxL.keyed (ID INTEGER PRIMARY KEY, K TEXT UNIQUE ON CONFLICT REPLACE)",
           "insert into orxL.keyed (K) values ('a')",
           "create table orxL.guarded (ID INTEGER PRIMARY KEY ON CONFLICT REPLACE, PASS TEXT)",
           "insert into orxL.guarded values (1, 'pbkdf2-sha256$1000$Yw==$Yw==')" })
        QVERIFY(dbAccess()->exec(QLatin1String(statement)));
    QCOMPARE(SqlGuard::refusal(sql, {}, SqlGuard::Tool(tool)), refusal);
}

void TestSqlGuard::counterWrittenByNoTool_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("key");
    // The last element is the key as the message shows it, spelled as in the statement: 'curzapEnd
    // ' keeps its case and its trailing space but is still recognised as the end of the block. The
    // delete has "or KEY = ?" so that it takes the one bound value like the others.
    const QList<std::tuple<const char *, const char *, const char *>> statements = {
        { "the counter set", "update orxL.config set VALUE = ? where KEY = 'CURZAP'", "CURZAP" },
        { "an end set", "insert into orxL.config (KEY, VALUE) values ('CURZAPEND', ?)",
          "CURZAPEND" },
        { "an end spelled otherwise",
          "insert or replace into orxL.config (KEY, VALUE) values ('curzapEnd ', ?)",
          "curzapEnd " },
        { "the counter replaced", "replace into orxL.config (KEY, VALUE) values ('CURZAP', ?)",
          "CURZAP" },
        { "the counter deleted", "delete from orxL.config where KEY = 'CURZAP' or KEY = ?",
          "CURZAP" },
    };
    for (const EditionRow &row : StationEditions) {
        for (const auto &statement : statements)
            QTest::addRow("%s %s", row.name, std::get<0>(statement))
                << int(row.edition) << QString::fromLatin1(std::get<1>(statement))
                << QString::fromLatin1(std::get<2>(statement));
    }
}

// The report counter and the end of a field block are the program's own rows: a table editor's
// or the database utility's write of them would stop or repeat the report numbers.
void TestSqlGuard::counterWrittenByNoTool()
{
    QFETCH(int, edition);
    QFETCH(QString, sql);
    QFETCH(QString, key);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Both tools get the same refusal as for the logs, with the key in the place of the table
    // name.
    for (const SqlGuard::Tool tool : { SqlGuard::TableEditor, SqlGuard::DatabaseUtility })
        QCOMPARE(SqlGuard::refusal(sql, { QStringLiteral("0") }, tool),
                 QStringLiteral("Dnevnike in števce vrstic (%1) piše le program; ukaz ni izveden!")
                     .arg(key));
    // An editor asks about a row by table and key without any SQL, and has to get a refusal there
    // too. The table is given without its schema here, while the test of the secret keys gives it
    // as orxL.config.
    QVERIFY(!SqlGuard::rowRefusal(QStringLiteral("config"), key).isEmpty());
    // The counterpart: the same form of update on an ordinary key passes, so the refusals above
    // come from the key and not from the table.
    QCOMPARE(
        SqlGuard::refusal(QStringLiteral("update orxL.config set VALUE = ? where KEY = 'MARK'"),
                          { QStringLiteral("0") }, SqlGuard::DatabaseUtility),
        QString());
}

void TestSqlGuard::stationTablesKept_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("refusal");
    const QString refused = QStringLiteral("Ukaz tu ni dovoljen (%1)!");
    // The message names the kind of command and the table with its schema, as found and not as
    // typed: "drop table VINTEST" is refused as DROP TABLE orxR.vintest. Tables of both schemas
    // are tried, since the rule has to hold for each. The last statement drops a table that is not
    // the station's and is allowed.
    const QList<Statement> statements = {
        { "the lane dropped", "drop table orxR.vintest", refused.arg("DROP TABLE orxR.vintest") },
        { "the lane dropped unqualified", "drop table VINTEST",
          refused.arg("DROP TABLE orxR.vintest") },
        { "the lane renamed", "alter table orxR.vintest rename to vintest_old",
          refused.arg("ALTER TABLE orxR.vintest") },
        { "a column added to the archive", "alter table orxR.testres add column X TEXT",
          refused.arg("ALTER TABLE orxR.testres") },
        { "a column renamed", "alter table orxL.vlist rename column VTEXT to T",
          refused.arg("ALTER TABLE orxL.vlist") },
        { "a table of its own dropped", "drop table orxL.mine", QString() },
    };
    // Only the two consoles are tried, which gives twelve rows per edition from the six
    // statements.
    addToolRows({ { "SQL console", SqlGuard::AdminConsole },
                  { "station console", SqlGuard::StationConsole } },
                statements);
}

// The consoles drop the tables made with them, but no table of the station's schema, nor alter
// one: the program needs each as it made it.
void TestSqlGuard::stationTablesKept()
{
    QFETCH(int, edition);
    QFETCH(int, tool);
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The table has to exist before the drop is judged. It is made after the station has set up
    // its schema, so it does not count as one of the station's own tables.
    QVERIFY(dbAccess()->exec(QStringLiteral("create table orxL.mine (A TEXT)")));
    QCOMPARE(SqlGuard::refusal(sql, {}, SqlGuard::Tool(tool)), refusal);
}

QTEST_MAIN(TestSqlGuard)
#include "tst_sqlguard.moc"
