#include "db.h"
#include "globals.h"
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
          byKeys },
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

QTEST_MAIN(TestSqlGuard)
#include "tst_sqlguard.moc"
