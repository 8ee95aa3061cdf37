/*
 * Checks that readNewestRecords finds the same ids, in the same order, as one plain query over the
 * whole table. Each row of the data function pairs a station edition with a where clause. The test
 * then starts a station, stores records in it and asks both ways through the same answered
 * function, so only the way of searching differs. The station has to be ready before anything is
 * stored or read.
 */
#include "db.h"
#include "globals.h"
#include "recordfixtures.h"
#include "teststation.h"
#include "vozutil/newestrecords.h"

#include <QtTest>

namespace {

const int Stored = 3000;
const int Limit = 100;

// A period's conditions as the record list writes them.
QString period(int fromDaysBack, int toDaysBack)
{
    // The first argument is the older end and both end days count whole: period(400, 370) covers
    // 31 days, period(0, 0) all of today.
    const QDate today = QDate::currentDate();
    return QStringLiteral(" where tdate>='%1 00:00:00' and tdate<='%2 23:59:59' ")
        .arg(today.addDays(-fromDaysBack).toString(Qt::ISODate),
             today.addDays(-toDaysBack).toString(Qt::ISODate));
}

QList<qint64> ids(const QAny &rows)
{
    // Keeps the order of the rows, so comparing two of these lists checks the sorting as well as
    // the matches.
    QList<qint64> found;
    for (int i = 0; i < rows.size(); ++i)
        found << rows.value(i).value(QStringLiteral("ID")).toLongLong();
    return found;
}

QAny answered(const QString &sql)
{
    return dbAccess()->answeredQuery(sql);
}

} // namespace

class TestNewestRecords : public QObject
{
    Q_OBJECT

private slots:
    void sameRowsAsTheWholeTableGives_data();
    void sameRowsAsTheWholeTableGives();
};

void TestNewestRecords::sameRowsAsTheWholeTableGives_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("where");
    const struct
    {
        const char *name;
        QString where;
    } cases[] = {
        { "today", period(0, 0) },
        { "two years", period(730, 0) },
        { "last week", period(7, 0) },
        { "a month a year back", period(400, 370) },
        { "the put-back day", period(400, 400) },
        { "a day before every record", period(2000, 2000) },
        { "no conditions", QString() },
        { "two years and a status", period(730, 0) + QStringLiteral("and status=3 ") },
        { "a plate alone", QStringLiteral(" where regno like 'LJ 12%' ") },
        { "a typed %1", QStringLiteral(" where regno like '%1%' ") },
    };
    for (const EditionRow &edition : StationEditions)
        for (const auto &row : cases)
            QTest::addRow("%s, %s", edition.name, row.name) << int(edition.edition) << row.where;
}

// The newest matches by ID, as the whole table ordered by ID gives them, whether they lie
// among the newest rows or not, with dates out of the order of the IDs.
void TestNewestRecords::sameRowsAsTheWholeTableGives()
{
    QFETCH(int, edition);
    QFETCH(QString, where);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(RecordFixtures::storeOverDays(*station.access(), "orxR.testres",
                                          RecordFixtures::finishedCar(), Stored, 730));
    // Both values go into one arg call, which leaves markers inside inserted text alone. With
    // chained calls the '%1' in the "a typed %1" condition would be replaced by 100, and "limit
    // %2" would stay unfilled.
    const QAny whole
        = answered(QStringLiteral("select ID,REGNO from orxR.testres %1 order by id desc limit %2")
                       .arg(where, QString::number(Limit)));
    // An answer that is not a list fails here, before its ids are compared.
    QCOMPARE(whole.type(), QAny::List);
    const QAny newest = readNewestRecords(answered, QStringLiteral("ID,REGNO"),
                                          QStringLiteral("orxR.testres"), where, Limit);
    QCOMPARE(newest.type(), QAny::List);
    QCOMPARE(ids(newest), ids(whole));
    QCOMPARE(newest.value(0).value(QStringLiteral("REGNO")).toString(),
             whole.value(0).value(QStringLiteral("REGNO")).toString());
}

QTEST_MAIN(TestNewestRecords)
#include "tst_newestrecords.moc"
