/*
 * Checks how brake and picture records are read: which axles and pictures a record holds, which
 * axle a result is judged from, and that reading leaves the record as it was. A data method fills
 * a table, and the test slot it is named after runs once per row on a record from the fixtures.
 * QTEST compares a result with the column it names, QCOMPARE with a value given in the test.
 */
#include "brkfixtures.h"
#include "pictfixtures.h"

#include "record/brkrecord.h"
#include "record/pictrecord.h"

#include <QtTest>

class TestRecordLayouts : public QObject
{
    Q_OBJECT

private slots:
    void axlePresence_data();
    void axlePresence();
    void secondRun_data();
    void secondRun();
    void readersCreateNothing();
    void picturePresence_data();
    void picturePresence();
};

void TestRecordLayouts::axlePresence_data()
{
    QTest::addColumn<int>("axle");
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("type");
    QTest::newRow("service") << 1 << true << 1;
    QTest::newRow("parking") << 2 << true << 2;
    // Axle 4 still reports type 1 yet counts as not present, so presence cannot be taken from the
    // type. Axle 5 has no type either and reads as 0.
    QTest::newRow("no axle weight") << 4 << false << 1;
    QTest::newRow("missing") << 5 << false << 0;
}

void TestRecordLayouts::axlePresence()
{
    QFETCH(int, axle);
    const QAny brk = BrkFixtures::truck();
    QTEST(Brk::hasAxle(brk, axle), "present");
    QTEST(Brk::axleType(brk, axle), "type");
}

void TestRecordLayouts::secondRun_data()
{
    QTest::addColumn<QString>("results2"); // "-" leaves the key out
    QTest::addColumn<bool>("run2");
    QTest::newRow("R2") << "R2" << true;
    QTest::newRow("other value") << "X" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("lower case") << "r2" << false;
    QTest::newRow("absent") << "-" << false;
}

// Run 2 is known one way: the service brake is judged from its axles, the parking brake always
// from run 1.
void TestRecordLayouts::secondRun()
{
    QFETCH(QString, results2);
    QFETCH(bool, run2);
    QAny brk = BrkFixtures::truckTwoRuns();
    if (results2 == "-")
        brk[Brk::TTot].remove(Brk::Results2);
    else
        brk[Brk::TTot][Brk::Results2] = QAny(results2);
    QCOMPARE(Brk::hasRun2(brk), run2);
    // The match is exact: "R2" moves the service brake to SecondRunFirstAxle, while "r2", an empty
    // text or a missing key leave it at axle 1.
    QCOMPARE(Brk::firstJudgedAxle(brk, Brk::ServiceAxle), run2 ? Brk::SecondRunFirstAxle : 1);
    QCOMPARE(Brk::firstJudgedAxle(brk, Brk::ParkingAxle), 1);
}

void TestRecordLayouts::readersCreateNothing()
{
    const QAny brk = BrkFixtures::manual();
    // A read of something missing, such as axle 1 here, must not insert it. The text taken before
    // the reads shows any key they would add.
    const QString before = brk.toJson();
    QCOMPARE(Brk::type(brk), QString(Brk::Manual));
    QVERIFY(!Brk::hasAxle(brk, 1));
    QCOMPARE(Brk::number(brk, Brk::PFront, Brk::BrfFrontLeft), 0.0f);
    QCOMPARE(Brk::type(QAny()), QString());
    QCOMPARE(brk.toJson(), before);
}

void TestRecordLayouts::picturePresence_data()
{
    QTest::addColumn<QString>("pict");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");
    QTest::newRow("two") << PictFixtures::twoPictures() << true << true;
    QTest::newRow("one and empty") << PictFixtures::onePictureAndEmpty() << true << false;
    QTest::newRow("combined key") << PictFixtures::combinedKey() << true << true;
    // Text that does not parse and a null string both end as no pictures, not as an error.
    QTest::newRow("invalid json") << PictFixtures::invalidJson() << false << false;
    QTest::newRow("empty") << QString() << false << false;
}

void TestRecordLayouts::picturePresence()
{
    QFETCH(QString, pict);
    const Pict::Presence found = Pict::presence(QAny::fromJson(pict));
    QTEST(found.first, "first");
    QTEST(found.second, "second");
}

QTEST_GUILESS_MAIN(TestRecordLayouts)
#include "tst_recordlayouts.moc"
