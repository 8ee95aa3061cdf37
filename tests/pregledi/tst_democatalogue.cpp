/*
 * Starts a fresh Field station in each test and queries its database through dbAccess() to check
 * that the catalogue's items, reasons, category columns and groups agree. Reasons in A15RAZLOGI
 * point to their item by TEH_ZAP_POSTAVKA_ID, items in A14POSTAVKE point to their parent by
 * PREDHODNIK_ID, and SLIST gives an item its group under the same ID. The station has to be ready
 * before the first query, so each test checks that first.
 */
#include "db.h"
#include "globals.h"
#include "teststation.h"

#include <QtTest>

// The demo catalogue and item groups a fresh station gets.
class TestDemoCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void evaluationFindsItsReasons_data();
    void evaluationFindsItsReasons();
    void everyCategorySeesItems_data();
    void everyCategorySeesItems();
    void everyGroupHasItems();
};

void TestDemoCatalogue::evaluationFindsItsReasons_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("filter");
    // The IDs are fixed numbers, so renumbering the catalogue's reasons means changing these rows
    // too.
    QTest::addColumn<int>("reasonId");
    QTest::addColumn<QString>("allowedGrade");
    QTest::newRow("DZA difference") << "1.2.1"
                                    << "(a)" << 20211 << "NAPAKA";
    // The filter "50" serves four items, since the query looks only at the reasons of the item
    // with the given code: 20212 for 1.2.1, but 20222 for 1.2.2.
    QTest::newRow("DZA difference critical") << "1.2.1"
                                             << "50" << 20212 << "KRITICNA_NAPAKA";
    QTest::newRow("DZA efficiency") << "1.2.2"
                                    << "Ne" << 20221 << "NAPAKA";
    QTest::newRow("DZA efficiency critical") << "1.2.2"
                                             << "50" << 20222 << "KRITICNA_NAPAKA";
    QTest::newRow("PZA difference") << "1.4.1"
                                    << "Zavora" << 20411 << "NAPAKA";
    QTest::newRow("PZA difference critical") << "1.4.1"
                                             << "50" << 20412 << "KRITICNA_NAPAKA";
    QTest::newRow("PZA efficiency") << "1.4.2"
                                    << "Ne" << 20421 << "NAPAKA";
    QTest::newRow("PZA efficiency critical") << "1.4.2"
                                             << "50" << 20422 << "KRITICNA_NAPAKA";
    QTest::newRow("CO") << "8.2.1.2"
                        << "(b)" << 90212 << "NAPAKA";
    QTest::newRow("lambda") << "8.2.1.2"
                            << "(c)" << 90213 << "NAPAKA";
    QTest::newRow("smoke") << "8.2.2.2"
                           << "(b)" << 90222 << "NAPAKA";
    QTest::newRow("headlamps") << "10.5.1.1"
                               << "(a)" << 110511 << "NAPAKA";
    QTest::newRow("top speed") << "10.7"
                               << "(b)" << 110712 << "NAPAKA";
}

// The evaluation's lookup: the first reason of the item whose text contains the filter.
void TestDemoCatalogue::evaluationFindsItsReasons()
{
    QFETCH(QString, code);
    QFETCH(QString, filter);
    QFETCH(int, reasonId);
    QFETCH(QString, allowedGrade);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // A column name cannot be a bound value, so the grade goes into the SQL text through arg(),
    // while the code and the filter are bound. The percent signs around the filter let it match
    // anywhere in the text: "50" becomes "%50%".
    const QAny rows = dbAccess()->query(
        QStringLiteral("select r.ID as ID, r.%1 as GRADE from orxG.a15razlogi r left join "
                       "orxG.a14postavke p on p.id=r.teh_zap_postavka_id where "
                       "r.teh_zap_postavka_id=(select id from orxG.a14postavke where oznaka=?) "
                       "and r.opis like ?")
            .arg(allowedGrade),
        { code, QStringLiteral("%") + filter + QStringLiteral("%") });
    // More than one reason may match; only the first row is compared, so that row must be the
    // wanted one.
    QVERIFY(rows.size() >= 1);
    QCOMPARE(int(rows.value(0).value(QStringLiteral("ID")).toLongLong()), reasonId);
    // The grade column must hold 1 on the reason found, which shows that the reason allows this
    // grade.
    QCOMPARE(rows.value(0).value(QStringLiteral("GRADE")).toLongLong(), 1);
}

void TestDemoCatalogue::everyCategorySeesItems_data()
{
    QTest::addColumn<QString>("column");
    // These names are put into the SQL as column names, so each must exist in A14POSTAVKE.
    for (const char *column : { "M1", "M2", "M3", "N", "O", "L", "T" })
        QTest::newRow(column) << column;
}

// Every category column has items with reasons, and all of their parents apply too.
void TestDemoCatalogue::everyCategorySeesItems()
{
    QFETCH(QString, column);
    TestStation station(TestStation::Field);
    QVERIFY(station.isReady());
    // With exists, an item counts once however many reasons it has, so the minimum of 5 is a
    // number of items.
    const QString sql = QStringLiteral(
        "select count(*) as N from orxG.A14POSTAVKE c where c.%1<>0 and exists (select 1 from "
        "orxG.A15RAZLOGI r where r.TEH_ZAP_POSTAVKA_ID=c.ID)");
    QVERIFY(dbAccess()->query(sql.arg(column)).value(0).value(QStringLiteral("N")).toLongLong()
            >= 5);
    // Counts items that apply to the category although their parent does not, or whose parent has
    // the higher ID. For example, an item 12 marked for M1 is counted if its parent 7 has 0 in M1,
    // or if its parent is 15. The join leaves out items without a parent row, and arg() fills both
    // places of %1.
    const QString orphans
        = QStringLiteral("select count(*) as N from orxG.A14POSTAVKE c join orxG.A14POSTAVKE p on "
                         "p.ID=c.PREDHODNIK_ID where c.%1<>0 and (p.%1=0 or p.ID>c.ID)");
    QCOMPARE(
        dbAccess()->query(orphans.arg(column)).value(0).value(QStringLiteral("N")).toLongLong(), 0);
}

// First counts the distinct SLED values, then looks for items that belong to no group.
void TestDemoCatalogue::everyGroupHasItems()
{
    TestStation station(TestStation::Field);
    QVERIFY(station.isReady());
    const QAny groups = dbAccess()->query(
        QStringLiteral("select SLED, count(*) as N from orxL.SLIST group by SLED"));
    QCOMPARE(groups.size(), 9);
    // The left join keeps items that have no SLIST row, with SLED as null; an inner join would
    // drop the very items this looks for.
    const QAny unassigned = dbAccess()->query(QStringLiteral(
        "select count(*) as N from orxG.A14POSTAVKE p left join orxL.SLIST s on s.ID=p.ID "
        "where s.SLED is null or s.SLED=''"));
    QCOMPARE(unassigned.value(0).value(QStringLiteral("N")).toLongLong(), 0);
}

QTEST_MAIN(TestDemoCatalogue)
#include "tst_democatalogue.moc"
