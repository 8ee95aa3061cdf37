#include "db.h"
#include "globals.h"
#include "pregledi/dialogteststat.h"
#include "teststation.h"
#include "vehfixtures.h"

#include <QPushButton>
#include <QtTest>

namespace {

int rowCount(const char *table, const QString &regno)
{
    const QAny rows = dbAccess()->query(
        QStringLiteral("select ID from %1 where REGNO=?").arg(QLatin1String(table)), { regno });
    return rows.size();
}

QString slotRegno(int id)
{
    return VehFixtures::readSlot(*dbAccess(), id).value(QStringLiteral("REGNO")).toString();
}

} // namespace

class TestDialogTestStat : public QObject
{
    Q_OBJECT

private slots:
    void elapsedTime_data();
    void elapsedTime();
    void enabling_data();
    void enabling();
    void laneChange_data() { addEditionRows(); }
    void laneChange();
    void laneChangeFaultKeepsVehicle();
    void saveArchivesOnce_data() { addEditionRows(); }
    void saveArchivesOnce();
    void geometryInSettingsFile();
    void endTest_data() { addEditionRows(); }
    void endTest();
    void lostAnswerStoresNoEvaluation();
};

void TestDialogTestStat::elapsedTime_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::newRow("5:7 red") << 307 << 10 << "5:7"
                             << "rgb(255, 0, 0)";
    QTest::newRow("10:0 green") << 600 << 10 << "10:0"
                                << "rgb(0, 170, 0)";
    QTest::newRow("60:0 green") << 3600 << 10 << "60:0"
                                << "rgb(0, 170, 0)";
    QTest::newRow("1:1:5 blue") << 3665 << 10 << "1:1:5"
                                << "rgb(0, 0, 200)";
    QTest::newRow("70:0 red before the hour") << 4200 << 90 << "70:0"
                                              << "rgb(255, 0, 0)";
}

void TestDialogTestStat::elapsedTime()
{
    QFETCH(int, seconds);
    QFETCH(int, minimum);
    const auto look = DialogTestStat::elapsedTimeLook(seconds, minimum);
    QTEST(look.first, "text");
    QFETCH(QString, colour);
    QVERIFY2(look.second.contains(QStringLiteral("background-color: ") + colour),
             qPrintable(look.second));
}

void TestDialogTestStat::enabling_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("in inspection") << 1;
    QTest::newRow("closed") << 3;
}

void TestDialogTestStat::enabling()
{
    QFETCH(int, status);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QAny car = VehFixtures::carInSlot(3);
    car["STATUS"] = QAny(status);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogTestStat dialog(nullptr, 3, status);
    const bool closed = status > 1;
    QCOMPARE(dialog.findChild<QPushButton *>("pushButtonSave")->isEnabled(), closed);
    QCOMPARE(dialog.findChild<QPushButton *>("pushButtonReTest")->isEnabled(), closed);
    QVERIFY(!dialog.findChild<QPushButton *>("pushButtonEnd")->isEnabled());
    // Printing is not part of the program yet: the button says so.
    QVERIFY(!dialog.findChild<QPushButton *>("pushButtonPrint")->isEnabled());
    QVERIFY(!dialog.findChild<QPushButton *>("pushButtonPrint")->toolTip().isEmpty());
    dialog.resize(1280, 800);
    QVERIFY(dialog.grab().save(QDir::temp().filePath(QStringLiteral("dialogteststat.png"))));
}

void TestDialogTestStat::laneChange()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(3)));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::truckInSlot(5)));
    DialogTestStat dialog(nullptr, 3, 1);
    dialog.on_toolButtonLineChg_clicked();
    const QAny moved = VehFixtures::readSlot(*dbAccess(), 6);
    QCOMPARE(moved.value(QStringLiteral("REGNO")).toString(),
             QString::fromLatin1(VehFixtures::carRegno()));
    QCOMPARE(moved.value(QStringLiteral("VNUM")).toLongLong(), 5);
    QCOMPARE(moved.value(QStringLiteral("LINE")).toLongLong(), 1);
    QCOMPARE(moved.value(QStringLiteral("RECTYPE")).toLongLong(), 1);
    QCOMPARE(moved.value(QStringLiteral("STATUS")).toLongLong(), 1);
    QVERIFY(slotRegno(3).isEmpty());
    QCOMPARE(rowCount("orxR.tmpres", QString::fromLatin1(VehFixtures::carRegno())), 1);
}

// The server refuses the write into the new slot: the vehicle stays in its old slot.
void TestDialogTestStat::laneChangeFaultKeepsVehicle()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(3)));
    DialogTestStat dialog(nullptr, 3, 1);
    // Refuse every statement (each write makes up to four attempts).
    QVERIFY(station.setServerFault("refuseStatements", 1000));
    dialog.on_toolButtonLineChg_clicked();
    QVERIFY(station.setServerFault("refuseStatements", 0));
    QCOMPARE(slotRegno(3), QString::fromLatin1(VehFixtures::carRegno()));
}

void TestDialogTestStat::saveArchivesOnce()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QAny car = VehFixtures::carInSlot(2);
    car["STATUS"] = QAny(2);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogTestStat dialog(nullptr, 2, 2);
    QVERIFY(dialog.saveVeh());
    const QAny rows
        = dbAccess()->query(QStringLiteral("select REPNO from orxR.testres where REGNO=?"),
                            { VehFixtures::carRegno() });
    QCOMPARE(rows.size(), 1);
    QVERIFY(!rows.value(0).value(QStringLiteral("REPNO")).toString().isEmpty());
    QVERIFY(slotRegno(2).isEmpty());
}

// The dialog's size goes to the station's settings file, not to the working folder.
void TestDialogTestStat::geometryInSettingsFile()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QTemporaryDir elsewhere;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    {
        DialogTestStat dialog(nullptr, 3, 1);
        dialog.resize(900, 700);
    }
    QDir::setCurrent(previous);
    QVERIFY(!QFile::exists(QDir(elsewhere.path()).filePath(QStringLiteral("ORX3PadDesk.ini"))));
    QSettings settings(station.filePath(QStringLiteral("ORX3PadDesk.ini")), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("DIALOGSTAT/size")).toSize(), QSize(900, 700));
}

void TestDialogTestStat::endTest()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(3)));
    DialogTestStat dialog(nullptr, 3, 1);
    QVERIFY(dialog.endTest());
    QVERIFY(VehFixtures::readSlot(*dbAccess(), 3).value(QStringLiteral("STATUS")).toLongLong() > 1);
}

// The answer to the dialog's first read is cut: it closes nothing on what it could not read.
void TestDialogTestStat::lostAnswerStoresNoEvaluation()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(3)));
    // The reading connection is open: the next reply is the dialog's read of the slot.
    QCOMPARE(VehFixtures::readSlot(*dbAccess(), 3).value(QStringLiteral("STATUS")).toLongLong(), 1);
    QVERIFY(station.setServerFault("cutReplyAfter", 0));
    DialogTestStat dialog(nullptr, 3, 1);
    QVERIFY(!dialog.endTest());
    const QAny slot = VehFixtures::readSlot(*dbAccess(), 3);
    QCOMPARE(slot.value(QStringLiteral("STATUS")).toLongLong(), 1);
    QCOMPARE(slot.value(QStringLiteral("VER")).toLongLong(), 1);
}

QTEST_MAIN(TestDialogTestStat)
#include "tst_dialogteststat.moc"
