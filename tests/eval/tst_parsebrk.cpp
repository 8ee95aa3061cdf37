/*
 * Checks how ParseBrk judges brake and speed measurements of a vehicle record. Each test takes a
 * record from BrkFixtures, overwrites the fields under test, calls one ParseBrk function and reads
 * the verdict back from the same record, which is edited in place. A verdict has up to three
 * parts: pass flags (1 or 0) and remark texts under EVAL, and a status beside the measurements.
 * The limits for braking efficiency come from a database table that initTestCase fills, so that
 * step must succeed before the tests of evalBrk mean anything.
 */
#include "brkfixtures.h"
#include "sectionfixture.h"
#include "speedfixtures.h"
#include "teststation.h"

#include "db.h"
#include "eval/parsebrk.h"
#include "globals.h"

#include <QtTest>

namespace {

QStringList remarks(const QAny &veh)
{
    // Reads REM1 to REM4 in slot order and skips empty ones, so a comparison checks the order of
    // the texts but would not notice a gap between slots.
    QStringList texts;
    for (int slot = 1; slot <= 4; ++slot) {
        const QString text
            = veh.value("BRK").value("EVAL").value(QStringLiteral("REM%1").arg(slot)).toString();
        if (!text.isEmpty())
            texts << text;
    }
    return texts;
}

qint64 flag(const QAny &veh, const char *key)
{
    return veh.value("BRK").value("EVAL").value(key).toLongLong();
}

QAny pressSection(const char *type, const char *calculated, const char *measured)
{
    // The values stay text, so a case can pass an empty string for a pressure that was not given.
    return fixtureSection({ { "AXTYP", type }, { "CALCP", calculated }, { "PRESS", measured } });
}

} // namespace

// Qt Test runs the private slots in declaration order and calls a slot once per row of the slot
// with the same name plus _data. The station member lives across all of them, while each test
// builds its own record, so no verdict carries over from one test to the next.
class TestParseBrk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void passengerDifferences_data();
    void passengerDifferences();
    void truckDifferences();
    void pressure_data();
    void pressure();
    void fiveLowAxles();
    void efficiency();
    void refusedEfficiency_data();
    void refusedEfficiency();
    void motorcycleOnlyServiceBrake();
    void notMeasured();
    void speed_data();
    void speed();

private:
    std::unique_ptr<TestStation> station;
};

void TestParseBrk::initTestCase()
{
    station = std::make_unique<TestStation>(TestStation::Field);
    // A failed check here returns at once and Qt Test then skips the test functions, so none of
    // them runs against a station that is not ready.
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    // The table is emptied first so that the two rows below are the only limits evalBrk can find.
    // The efficiency test relies on the 58 and 18 of the M1 row.
    QVERIFY(dbAccess()->exec(QStringLiteral("delete from orxG.evalbrk")));
    const QString insert = QStringLiteral(
        "insert into orxG.evalbrk (KAT, SA20100728, HA20100728, SB20100728, HB20100728) "
        "values (?, ?, ?, ?, ?)");
    QVERIFY(dbAccess()->exec(insert, { "M1", "58", "18", "50", "16" }));
    QVERIFY(dbAccess()->exec(insert, { "L3", "40", "", "40", "" }));
}

void TestParseBrk::cleanupTestCase()
{
    station.reset();
}

void TestParseBrk::passengerDifferences_data()
{
    // The limits are exclusive: 30 passes and 30.01 is a defect, 50 is still a plain defect and
    // 50.01 is critical for the service brake. The start column shows that the status is only
    // raised: a defect turns 2 into 3 but leaves 4 alone, while a critical one turns 4 into 5. An
    // unreadable value resets it to 0.
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("parking");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("diff");
    QTest::addColumn<int>("hdiff");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("30 passes") << "30"
                               << "30" << 4 << 4 << 1 << 1 << QStringList();
    QTest::newRow("30.01 is a difference, 4 kept")
        << "30.01"
        << "30" << 4 << 4 << 0 << 1 << QStringList { "EV: Napaka razlika DZA " };
    QTest::newRow("50 is not critical")
        << "50"
        << "30" << 2 << 3 << 0 << 1 << QStringList { "EV: Napaka razlika DZA " };
    QTest::newRow("50.01 is critical")
        << "50.01"
        << "30" << 4 << 5 << 0 << 1 << QStringList { "EV: Kritična Napaka razlika DZA " };
    QTest::newRow("parking 30.01")
        << "10"
        << "30.01" << 2 << 3 << 1 << 0 << QStringList { "EV: Napaka razlika PZA " };
    QTest::newRow("critical and parking")
        << "51"
        << "31" << 2 << 5 << 0 << 0
        << QStringList { "EV: Kritična Napaka razlika DZA ", "EV: Napaka razlika PZA " };
    // A difference that does not read is a missing measurement: not judged, never passed.
    QTest::newRow("nan") << "nan"
                         << "10" << 2 << 0 << 0 << 0
                         << QStringList { "EV: Ni meritev zavornih učinkov!" };
    QTest::newRow("parking inf") << "10"
                                 << "inf" << 2 << 0 << 0 << 0
                                 << QStringList { "EV: Ni meritev zavornih učinkov!" };
}

// Called directly: a defect raises the status to 3 at most, a critical one sets 5.
void TestParseBrk::passengerDifferences()
{
    QFETCH(QString, front);
    QFETCH(QString, parking);
    QFETCH(int, start);
    QAny veh = BrkFixtures::carRecord();
    veh["BRKSTAT"] = QAny(start);
    veh["BRK"]["PBRKF"]["_BDIFFRONT"] = QAny(front);
    // The rear difference stays at 10, well under the limit, so only the front and parking values
    // of the row can cause a finding.
    veh["BRK"]["PBRKR"]["_BDIFREAR"] = QAny("10");
    veh["BRK"]["PBRKH"]["_BDIFHBR"] = QAny(parking);
    ParseBrk::evalBrkDiff(veh);
    // QTEST compares with the column of the given name in the current row, which is why the
    // expected columns are not fetched above.
    QTEST(int(veh.value("BRKSTAT").toLongLong()), "status");
    QTEST(int(flag(veh, "DIFF")), "diff");
    QTEST(int(flag(veh, "HDIFF")), "hdiff");
    QTEST(remarks(veh), "expected");
}

void TestParseBrk::truckDifferences()
{
    // Each value that must be ignored lies above 30, so counting it by mistake would show: the 60
    // or the 45 as a service brake difference would turn DIFF to 0. Only the 31 in TBRK3 may
    // count, which gives HDIFF 0, one remark and status 3.
    QAny veh = BrkFixtures::truckRecord(BrkFixtures::truckTwoRuns());
    veh["BRK"]["TBRK1"]["_BDIFF"] = QAny("60"); // first run: ignored for the service brake
    veh["BRK"]["TBRK13"]["_BDIFF"] = QAny("60"); // second run parking: ignored
    veh["BRK"]["TBRK3"]["_BDIFF"] = QAny("31"); // parking brake of the first run counts
    // A difference without its forces is no measurement.
    veh["BRK"]["TBRK14"] = QAny::fromJson(R"({"_AXLETYPE": "1", "_BDIFF": "45"})");
    ParseBrk::evalBrkDiff(veh);
    QCOMPARE(flag(veh, "DIFF"), 1);
    QCOMPARE(flag(veh, "HDIFF"), 0);
    QCOMPARE(remarks(veh), QStringList { "EV: Napaka razlika PZA " });
    QCOMPARE(veh.value("BRKSTAT").toLongLong(), 3);
}

void TestParseBrk::pressure_data()
{
    // The percentage is measured over calculated pressure, with 10 as the calculated value: 3
    // gives 30.0% and just passes, 2.99 gives 29.9% and is too low.
    QTest::addColumn<QString>("measured");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("result");
    QTest::newRow("30 % passes") << "3"
                                 << "30.0%"
                                 << "OK";
    QTest::newRow("29.9 %") << "2.99"
                            << "29.9%"
                            << "NIZEK";
    QTest::newRow("45.0 %") << "4.5"
                            << "45.0%"
                            << "OK";
}

void TestParseBrk::pressure()
{
    QFETCH(QString, measured);
    QFETCH(QString, result);
    QAny veh = BrkFixtures::truckRecord(BrkFixtures::truck());
    // The pointer from qPrintable is valid only until the end of this statement, so it must be
    // used within the call and not kept in a variable.
    veh["BRK"]["PRESS1"] = pressSection("1", "10", qPrintable(measured));
    // A measured pressure of 0 is not judged: the section gets neither PROC nor RES, and the
    // overall PRESS flag depends on PRESS1 alone.
    veh["BRK"]["PRESS2"] = pressSection("2", "10", "0");
    ParseBrk::evalBrkPress(veh);
    QTEST(veh.value("BRK").value("PRESS1").value("PROC").toString(), "percent");
    QTEST(veh.value("BRK").value("PRESS1").value("RES").toString(), "result");
    QVERIFY(!veh.value("BRK").value("PRESS2").contains("PROC"));
    QVERIFY(!veh.value("BRK").value("PRESS2").contains("RES"));
    QCOMPARE(flag(veh, "PRESS"), result == "OK" ? 1 : 0);
    QCOMPARE(veh.value("BRKSTAT").toLongLong(), result == "OK" ? 2 : 3);
}

void TestParseBrk::fiveLowAxles()
{
    QAny veh = BrkFixtures::truckRecord(BrkFixtures::truck());
    // With no calculated pressure there is nothing to divide by, and the axle is judged too low
    // whatever was measured.
    for (int axle = 1; axle <= 5; ++axle)
        veh["BRK"][QStringLiteral("PRESS%1").arg(axle)] = pressSection("1", "", "5");
    ParseBrk::evalBrkPress(veh);
    const QString low = QStringLiteral("EV: Napaka prenizek tlak ");
    // Five axles fail but four texts are expected, while the loop below still requires a result in
    // every section. The extra parentheses keep the macro from splitting the list at its commas.
    QCOMPARE(remarks(veh), (QStringList { low, low, low, low }));
    for (int axle = 1; axle <= 5; ++axle)
        QCOMPARE(
            veh.value("BRK").value(QStringLiteral("PRESS%1").arg(axle)).value("RES").toString(),
            QStringLiteral("NIZEK"));
}

void TestParseBrk::refusedEfficiency_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("service nan") << "_DECELSBR"
                                 << "nan";
    QTest::newRow("service exponent") << "_DECELSBR"
                                      << "1e9";
    QTest::newRow("parking negative") << "_DECELHBR"
                                      << "-80";
}

// A measured efficiency that does not read leaves the brakes not judged.
void TestParseBrk::refusedEfficiency()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QAny veh = BrkFixtures::carRecord();
    veh["BRK"]["PBRKTOT"][key] = QAny(value);
    ParseBrk::evalBrk(veh);
    // The car fixture also has a parking difference over the limit, so a single remark proves that
    // judging stops before the differences.
    QCOMPARE(veh.value("BRKSTAT").toLongLong(), 0);
    QCOMPARE(remarks(veh), QStringList { "EV: Ni meritev zavornih učinkov!" });
}

void TestParseBrk::efficiency()
{
    QAny veh = BrkFixtures::carRecord();
    // Just under the parking limit of 18 from the M1 row, so HBR fails while SBR passes. EVALZ
    // holds the limits that were applied.
    veh["BRK"]["PBRKTOT"]["_DECELHBR"] = QAny("17.9");
    ParseBrk::evalBrk(veh);
    QCOMPARE(flag(veh, "SBR"), 1);
    QCOMPARE(flag(veh, "HBR"), 0);
    QCOMPARE(veh.value("BRK").value("EVALZ").value("SBR").toDouble(), 58.0);
    QCOMPARE(veh.value("BRK").value("EVALZ").value("HBR").toDouble(), 18.0);
    // The parking brake difference of the car fixture (31) is a second finding.
    QCOMPARE(remarks(veh),
             (QStringList { "EV: Napaka učinkovitost PZA ", "EV: Napaka razlika PZA " }));
    QCOMPARE(veh.value("BRKSTAT").toLongLong(), 3);
}

void TestParseBrk::motorcycleOnlyServiceBrake()
{
    QAny veh = BrkFixtures::motorcycleRecord(BrkFixtures::motorcycle());
    // A difference of 80 would be critical on a car. Here it must leave no trace, so the checks
    // ask that the keys are absent, not merely 0, and the status stays 2.
    veh["BRK"]["PBRKF"]["_BDIFFRONT"] = QAny("80");
    ParseBrk::evalBrk(veh);
    QCOMPARE(flag(veh, "SBR"), 1);
    QVERIFY(!veh.value("BRK").value("EVAL").contains("HBR"));
    QVERIFY(!veh.value("BRK").value("EVAL").contains("DIFF"));
    QVERIFY(!veh.value("BRK").value("EVAL").contains("PRESS"));
    QCOMPARE(veh.value("BRKSTAT").toLongLong(), 2);
}

void TestParseBrk::notMeasured()
{
    QAny veh = BrkFixtures::carRecord();
    veh["BRKSTAT"] = QAny(0);
    // Taken after the status is set to 0, so the comparison shows that evalBrk writes nothing at
    // all to such a record.
    const QString before = veh.toJson();
    ParseBrk::evalBrk(veh);
    QCOMPARE(veh.toJson(), before);
}

void TestParseBrk::speed_data()
{
    // The limit of 45 is inclusive, and an empty speed counts as passed with status 2, unlike an
    // unreadable brake value, which gives 0.
    QTest::addColumn<QString>("kmh");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("passed");
    QTest::newRow("45.0 passes") << "45.0" << 2 << 1;
    QTest::newRow("45.01 fails") << "45.01" << 3 << 0;
    QTest::newRow("no speed") << "" << 2 << 1;
}

void TestParseBrk::speed()
{
    QFETCH(QString, kmh);
    QAny veh = BrkFixtures::motorcycleRecord(QAny());
    veh["SPEED"] = SpeedFixtures::speed(qPrintable(kmh));
    ParseBrk::evalSpeed(veh);
    QTEST(int(veh.value("SPEEDSTAT").toLongLong()), "status");
    QTEST(int(veh.value("SPEED").value("EVAL").value("SPEED").toLongLong()), "passed");
}

// The moc output is included after the class because a Q_OBJECT class declared in a source file
// needs its generated code in the same translation unit.
QTEST_MAIN(TestParseBrk)
#include "tst_parsebrk.moc"
