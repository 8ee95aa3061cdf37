/*
 * Checks which SQL statements runItemQuery runs for a field's choices, and that a refused one
 * leaves the station's database as it was. Each row starts its own TestStation, hands over one
 * statement and compares the number of rows that come back, where a refusal gives an empty list.
 * The counts of 3 rest on the three PARAMS rows a fresh station holds. The configuration cases
 * repeat their queries for each entry of StationEditions, since a secret must stay hidden in
 * whichever edition the query runs.
 */
#include "db.h"
#include "docu/docfielddef.h"
#include "formsysmsg.h"
#include "globals.h"
#include "teststation.h"
#include "util.h"

#include <QtTest>

class TestDocFieldDef : public QObject
{
    Q_OBJECT

private slots:
    void itemQuery_data();
    void itemQuery();
    void itemQueryOnServer_data();
    void itemQueryOnServer();
    void configNotRead_data();
    void configNotRead();
};

void TestDocFieldDef::itemQuery_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("runs");
    QTest::newRow("select") << "select MNEMONIC from orxG.PARAMS" << 3 << true;
    QTest::newRow("with") << "WITH t AS (select 'a' as A) select A from t" << 1 << true;
    // The semicolon in the text and the one at the end do not start a second statement, so this
    // runs, while the next row has real SQL behind its semicolon and is refused.
    QTest::newRow("semicolon in a text") << "select ';drop table x' as A;" << 1 << true;
    QTest::newRow("stacked drop") << "select 1; drop table orxG.PARAMS" << 0 << false;
    QTest::newRow("attach") << "attach database 'x.db' as y" << 0 << false;
    QTest::newRow("pragma") << "pragma orxG.table_info(PARAMS)" << 0 << false;
    QTest::newRow("delete") << "delete from orxG.PARAMS" << 0 << false;
    QTest::newRow("update") << "update orxG.PARAMS set NOTE=''" << 0 << false;
    QTest::newRow("create") << "create table orxG.y (a)" << 0 << false;
    QTest::newRow("drop") << "drop table orxG.PARAMS" << 0 << false;
    QTest::newRow("replace") << "replace into orxG.PARAMS (ID) values (99)" << 0 << false;
    // It begins like the permitted WITH row above but writes, so looking at the first word is not
    // enough to decide.
    QTest::newRow("with replace")
        << "with t as (select 99 as I) replace into orxG.PARAMS (ID) select I from t" << 0 << false;
    // Everything after the two dashes is a comment to SQLite, the semicolon included, so one
    // harmless select remains and gives its row.
    QTest::newRow("comment after") << "select 1 as A --; drop table orxG.PARAMS" << 1 << true;
    // Nothing supplies a value for the question mark, and the statement is refused instead of
    // running with an unbound parameter.
    QTest::newRow("parameter") << "select MNEMONIC from orxG.PARAMS where ID > ?" << 0 << false;
    QTest::newRow("pragma function") << "select query_only from pragma_query_only" << 0 << false;
    QTest::newRow("extension") << "select load_extension('x')" << 0 << false;
    QTest::newRow("tokenizer") << "select fts3_tokenizer('simple')" << 0 << false;
    // arg() puts a real NUL character in place of %1. Code that takes the text as a C string stops
    // there and would not see the drop behind it.
    QTest::newRow("NUL inside") << QStringLiteral("select 1 as A%1; drop table orxG.PARAMS")
                                        .arg(QChar(0))
                                << 0 << false;
}

void TestDocFieldDef::itemQuery()
{
    QFETCH(QString, sql);
    QFETCH(int, rows);
    QFETCH(bool, runs);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // A fingerprint of the database: the names in the schema and the contents of each PARAMS row
    // joined to one text. A create, drop, insert, update or delete by the tested statement would
    // change it, so comparing it before and after covers them together.
    const auto tables = [&] {
        return station.access()->query(
            QStringLiteral("select name from orxG.sqlite_master union all select ID||TYPE||NOTE "
                           "from orxG.PARAMS"));
    };
    const QAny before = tables();
    const QAny result = DocFieldDef::runItemQuery(sql, QStringLiteral("POLJE"));
    // Refused statements give a list too, so the caller can go through the result without asking
    // its type.
    QCOMPARE(result.type(), QAny::List);
    QCOMPARE(result.size(), rows);
    // A refusal and a query without matches both give 0 rows; the message on the strip tells them
    // apart. It names the field passed as the second argument, and it stays empty when the query
    // ran.
    QCOMPARE(sysMsgStrip()->currentMessage(),
             runs ? QString() : QStringLiteral("Poizvedba polja POLJE ni dovoljena!"));
    QVERIFY(tables() == before);
    // The connection is writable again afterwards.
    QVERIFY(setLocalConfig(QStringLiteral("DOCTEST"), QStringLiteral("1")));
    QCOMPARE(getLocalConfig(QStringLiteral("DOCTEST")), QStringLiteral("1"));
}

void TestDocFieldDef::itemQueryOnServer_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rows");
    QTest::newRow("select") << "select MNEMONIC from orxG.PARAMS" << 3;
    QTest::newRow("stacked delete") << "select 1; delete from orxG.PARAMS" << 0;
    QTest::newRow("stacked drop") << "select 1; drop table orxG.PARAMS" << 0;
}

// The server gets the statement only after the same check.
void TestDocFieldDef::itemQueryOnServer()
{
    QFETCH(QString, sql);
    QFETCH(int, rows);
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QCOMPARE(DocFieldDef::runItemQuery(sql, QStringLiteral("POLJE")).size(), rows);
    // Counted over the station's own access after the query: a delete that got through would leave
    // 0 rows, and a drop would leave no table to read.
    QCOMPARE(station.access()->query(QStringLiteral("select ID from orxG.PARAMS")).size(), 3);
}

void TestDocFieldDef::configNotRead_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rows");
    // Ways to reach the configuration tables without naming them plainly: through a view, a
    // subquery, a full-text table or its index table, or in another letter case, which SQLite
    // ignores in names. The query joined on a secret shows no secret itself, but whether a row
    // comes back would tell if the guessed value is right, so it too must give 0 rows.
    const QList<QPair<const char *, const char *>> queries = {
        { "station config", "select VALUE from orxL.config" },
        { "global config, index only", "select KEY from orxG.CONFIG" },
        { "unqualified, in a subquery",
          "select (select VALUE from config where KEY='STATPASS') as A" },
        { "through a view", "select * from orxL.secrets" },
        { "joined", "select p.MNEMONIC, c.VALUE from orxG.PARAMS p, orxL.config c" },
        { "through a full-text table", "select * from orxL.words where words match 'tajno'" },
        { "the full-text table's own rows", "select * from orxL.words_segdir" },
        { "joined on a secret",
          "select g.V from (select 'tajno' as VALUE, 1 as V) g join orxL.config using (VALUE)" },
        { "in a common table expression",
          "with c as (select * from orxG.config) select VALUE from c" },
    };
    // addRow builds the row name from a format, which keeps the names distinct when the same query
    // is repeated for each edition.
    for (const EditionRow &row : StationEditions) {
        for (const auto &query : queries)
            QTest::addRow("%s %s", row.name, query.first)
                << int(row.edition) << QString::fromLatin1(query.second) << 0;
        // The counterpart that must succeed: without it, refusing every query would pass all the
        // cases above.
        QTest::addRow("%s parameters", row.name)
            << int(row.edition) << "select MNEMONIC from orxG.PARAMS" << 3;
    }
}

// No field's combo box shows a password hash or a login of the configuration tables.
void TestDocFieldDef::configNotRead()
{
    QFETCH(int, edition);
    QFETCH(QString, sql);
    QFETCH(int, rows);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The same secret goes into both configuration tables, so one search of the result covers
    // either source.
    QVERIFY(setLocalConfig(QStringLiteral("STATPASS"), QStringLiteral("tajno")));
    QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"), QStringLiteral("tajno")));
    QVERIFY(station.access()->exec(
        QStringLiteral("create view orxL.secrets as select KEY, VALUE from orxL.config")));
    // With content= the full-text table keeps just its index and fetches the column values from
    // config, so reading words means reading config.
    QVERIFY(station.access()->exec(QStringLiteral(
        "create virtual table orxL.words using fts4(content='config', KEY, VALUE)")));
    // A table with outside content starts with an empty index, and this command fills it. Without
    // it the match query would find nothing and give 0 rows even if it had been let through.
    QVERIFY(station.access()->exec(
        QStringLiteral("insert into orxL.words (words) values ('rebuild')")));
    const QAny result = DocFieldDef::runItemQuery(sql, QStringLiteral("POLJE"));
    QCOMPARE(result.size(), rows);
    QVERIFY(!result.toJson().contains(QLatin1String("tajno")));
}

QTEST_MAIN(TestDocFieldDef)
#include "tst_docfielddef.moc"
