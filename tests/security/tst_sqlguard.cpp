#include "db.h"
#include "globals.h"
#include "security/secretrules.h"
#include "security/sqlguard.h"
#include "teststation.h"
#include "util.h"

#include <QtTest>

#include <tuple>

class TestSqlGuard : public QObject
{
    Q_OBJECT

private slots:
    void configWritesByKeysOnly_data();
    void configWritesByKeysOnly();
    void secretKeysTrimmedAndFolded_data();
    void secretKeysTrimmedAndFolded();
    void noTransientIndexOverSecret_data() { addEditionRows(); }
    void noTransientIndexOverSecret();
    void ownTablesWrittenByNoTool_data();
    void ownTablesWrittenByNoTool();
    void passwordsOnlyByTheEditor_data();
    void passwordsOnlyByTheEditor();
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
    QVERIFY(dbAccess()->exec(
        QStringLiteral("insert into orxL.slist (ID, SLED) values (99901, 'STATPASS')")));
    for (const SqlGuard::Tool tool : { SqlGuard::TableEditor, SqlGuard::DatabaseUtility })
        QCOMPARE(SqlGuard::refusal(sql, { QStringLiteral("novo") }, tool), refusal);
}

void TestSqlGuard::secretKeysTrimmedAndFolded_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("key");
    for (const EditionRow &row : StationEditions) {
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
    QVERIFY(isSecretName(key));
    QVERIFY(!SqlGuard::rowRefusal(QStringLiteral("orxL.config"), key).isEmpty());
    const QString insert = QStringLiteral("insert into orxL.config (KEY, VALUE) values (?, ?)");
    for (const SqlGuard::Tool tool : { SqlGuard::TableEditor, SqlGuard::DatabaseUtility })
        QVERIFY(!SqlGuard::refusal(insert, { key, QStringLiteral("ugib") }, tool).isEmpty());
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
    const QString sql = QStringLiteral(
        "select c.KEY, c.VALUE from orxL.g a join orxL.config c on c.KEY = a.b collate rtrim");
    const QString refusal = SqlGuard::refusal(sql, {}, SqlGuard::AdminConsole);
    QVERIFY2(refusal.startsWith(QLatin1String("Ukaz bere gesla ali nastavitve (")),
             qPrintable(refusal));
}

void TestSqlGuard::ownTablesWrittenByNoTool_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("table");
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
    const QList<std::tuple<const char *, const char *, QString>> statements = {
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
    const QList<QPair<const char *, SqlGuard::Tool>> tools = {
        { "SQL console", SqlGuard::AdminConsole },
        { "station console", SqlGuard::StationConsole },
        { "database utility", SqlGuard::DatabaseUtility },
    };
    for (const EditionRow &row : StationEditions) {
        for (const auto &tool : tools) {
            for (const auto &statement : statements)
                QTest::addRow("%s %s %s", row.name, tool.first, std::get<0>(statement))
                    << int(row.edition) << int(tool.second)
                    << QString::fromLatin1(std::get<1>(statement)) << std::get<2>(statement);
        }
    }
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
    QVERIFY(dbAccess()->exec(QStringLiteral(
        "insert into orxL.inspector (ID, FNAME, LNAME, PASS) values (1, 'Bor', 'B', '')")));
    QCOMPARE(SqlGuard::refusal(sql, {}, SqlGuard::Tool(tool)), refusal);
}

QTEST_MAIN(TestSqlGuard)
#include "tst_sqlguard.moc"
