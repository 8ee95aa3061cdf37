#include "brkfixtures.h"
#include "db.h"
#include "globals.h"
#include "pregledi/dialogteststat.h"
#include "teststation.h"
#include "vehfixtures.h"

#include <QLabel>
#include <QtTest>

class TestDialogTestStat : public QObject
{
    Q_OBJECT

private slots:
    void evaluatesACopyOfTheSlot_data() { addEditionRows(); }
    void evaluatesACopyOfTheSlot();
    void unreadableSlotShowsTheGivenStatus();
};

void TestDialogTestStat::evaluatesACopyOfTheSlot()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QAny car = BrkFixtures::carRecord();
    car.insert(QStringLiteral("ID"), QAny(4));
    car.insert(QStringLiteral("MAKE"), QAny(QStringLiteral("VOLKSWAGEN")));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    const QString before = dbAccess()->query(QStringLiteral("select * from orxR.vintest")).toJson();

    DialogTestStat dialog(nullptr, 4, 1);
    dialog.resize(1280, 800);
    QCOMPARE(dialog.vehicle().value(QStringLiteral("REGNO")).toString(),
             car.value(QStringLiteral("REGNO")).toString());
    QVERIFY(dialog.evaluatedStatus() >= 2 && dialog.evaluatedStatus() <= 5);
    QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("labelStatus"))->text().isEmpty());
    QVERIFY(dialog.grab().save(QStringLiteral(ORX_BINARY_DIR "/dialogteststat.png")));
    QCOMPARE(dbAccess()->query(QStringLiteral("select * from orxR.vintest")).toJson(), before);
}

void TestDialogTestStat::unreadableSlotShowsTheGivenStatus()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    DialogTestStat dialog(nullptr, 12, 3);
    QCOMPARE(dialog.vehicle().type(), QAny::Null);
    QCOMPARE(dialog.evaluatedStatus(), 0);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("labelStatus"))->text(),
             QStringLiteral("Pomanjkljivosti"));
}

QTEST_MAIN(TestDialogTestStat)
#include "tst_dialogteststat.moc"
