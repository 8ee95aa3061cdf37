/*
 * Exercises PrepackBrk, which reshapes the brake section of a record for printing: it adds up
 * forces, converts N, kg and bar to daN and kPa, lays truck axles out in columns and gathers
 * inspector names in BOX. Records start as JSON, are changed in place and are read back with at().
 * Car figures live in PBRKF, PBRKR, PBRKH and PBRKTOT, truck figures in numbered TBRK sections
 * that end as columns or, for some categories, in the car sections. Sums have to be made from the
 * raw figures before the units are converted.
 */
#include "brkfixtures.h"
#include "eval/prepackbrk.h"

#include <QtTest>

namespace {

// The assertion catches a mistyped fixture in debug builds. Where Q_ASSERT is compiled out, the
// Invalid value would be passed on to the test.
QAny json(const QString &text)
{
    const QAny value = QAny::fromJson(text);
    Q_ASSERT(value.type() != QAny::Invalid);
    return value;
}

// A missing section or key reads as an empty text, so tests that must tell "absent" from "empty"
// ask contains() instead.
QString at(const QAny &veh, const char *section, const char *key)
{
    return veh.value("BRK").value(section).value(key).toString();
}

// A truck record of the category with axle sections {type, left, right, weight}.
QAny truckRecord(const QString &category, const QList<QStringList> &axles,
                 const QString &totals = "{}")
{
    QAny veh
        = json(QString(R"({"CATTEGORY":"%1","BRK":{"HEADER":{"TTYPE":"TRUCK"}}})").arg(category));
    veh["BRK"]["TBRKTOT"] = json(totals);
    for (int i = 0; i < axles.size(); ++i) {
        const QStringList &axle = axles.at(i);
        // An empty list leaves its number out. This is how a record can have axle 11 without axles
        // 4 to 10, as the list position alone fixes the section name.
        if (axle.isEmpty())
            continue;
        QAny &section = veh["BRK"][QString("TBRK%1").arg(i + 1)];
        section["_AXLETYPE"] = axle.value(0);
        section["_BRFLEFT"] = axle.value(1);
        section["_BRFRIGHT"] = axle.value(2);
        section["_AXLEWEIGHT"] = axle.value(3);
        // The pressure differs per axle (1.5, 2.5 and so on), so a converted value shows which
        // axle it came from.
        section["_CALCPRESS"] = QString("%1.5").arg(i + 1);
        // QStringList::value gives an empty string past the end, so axles listed with four entries
        // simply get an empty _PZ.
        section["_PZ"] = axle.value(4);
    }
    return veh;
}

} // namespace

class TestPrepackBrk : public QObject
{
    Q_OBJECT

private slots:
    void numberHelpers_data();
    void numberHelpers();
    void carSumsAndUnits();
    void carSums_data();
    void carSums();
    void manualRecord();
    void recordWithoutBrakes();
    void figuresNotMeasuredStayEmpty();
    void handEntryPrintsEnteredFigures();
    void box_data();
    void box();
    void axleTable();
    void fourColumnTable();
    void secondRunEfficiency_data();
    void secondRunEfficiency();
    void truckSums();
    void carLayoutFromTruck_data();
    void carLayoutFromTruck();
};

// The helpers are called while the table is built and the test only compares, which lets one pair
// of columns serve three different functions.
void TestPrepackBrk::numberHelpers_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("expected");
    // Newtons are divided by ten and rounded to whole daN: 123.4 becomes "123" and 123.6 becomes
    // "124". For kilograms the factor is 0.981, for bar to kPa it is 100.
    QTest::newRow("N 1234") << nToDaN("1234") << "123";
    QTest::newRow("N 1236") << nToDaN("1236") << "124";
    QTest::newRow("N 1234.5") << nToDaN("1234.5") << "123";
    QTest::newRow("N empty") << nToDaN("") << "";
    QTest::newRow("kg 1000") << kgToDaN("1000") << "981";
    QTest::newRow("bar 6.5") << barToKPa("6.5") << "650";
    QTest::newRow("bar /") << barToKPa("/") << "";
    // Infinity, nan and a figure as large as 1e12 yield an empty text, so they are never printed
    // as a force.
    QTest::newRow("N inf") << nToDaN("inf") << "";
    QTest::newRow("N 1e12") << nToDaN("1e12") << "";
    QTest::newRow("kg nan") << kgToDaN("nan") << "";
    QTest::newRow("kg comma") << kgToDaN("1000,0") << "981";
}

void TestPrepackBrk::numberHelpers()
{
    QFETCH(QString, result);
    QFETCH(QString, expected);
    QCOMPARE(result, expected);
}

void TestPrepackBrk::carSumsAndUnits()
{
    QAny veh = json(R"({"BRK":{"HEADER":{"TTYPE":"PASSENGER"},
        "PBRKF":{"_BRFFRONTLEFT":"1500","_BRFFRONTRIGHT":"1200","_FRONTWEIGHT":"900",
                 "_PEDFRONT":"350","_FRONTDECEL":"61","_BDIFFRONT":"20"},
        "PBRKR":{"_BRFREARLEFT":"800","_BRFREARRIGHT":"800","_REARWEIGHT":"600",
                 "_BDIFREAR":"0"},
        "PBRKH":{"_BRFHBRLEFT":"500","_BRFHBRRIGHT":"400","_BDIFHBR":"20,4"}}})");
    PrepackBrk brk;
    // Works on the raw newtons: 1500 + 1200 = 2700 at the front, 1600 at the rear, 4300 in total.
    // The left side has 2300 and the right 2000, hence the difference of 300.
    brk.calcVals(veh);
    QCOMPARE(at(veh, "PBRKF", "_BRFFRONTTOT"), QString("2700"));
    QCOMPARE(at(veh, "PBRKTOT", "_BRFTOT"), QString("4300"));
    QCOMPARE(at(veh, "PBRKTOT", "_BRFDIFF"), QString("300"));
    // Must follow calcVals. The sums are converted together with the single forces, so 2700
    // becomes 270 and the side difference 300 becomes 30.
    brk.convertUnits(veh);
    QCOMPARE(at(veh, "PBRKF", "_BRFFRONTTOT"), QString("270"));
    // The differences are the tester's, as the panel shows them.
    QCOMPARE(at(veh, "PBRKF", "_BRFFRONTDIFF"), QString("20%"));
    // 900 kg times 0.981 is 882.9, printed as 883. The pedal figure and the deceleration checked
    // next are not forces in N or weights, and keep their values.
    QCOMPARE(at(veh, "PBRKF", "_FRONTWEIGHT"), QString("883"));
    QCOMPARE(at(veh, "PBRKF", "_PEDFRONT"), QString("350"));
    QCOMPARE(at(veh, "PBRKF", "_FRONTDECEL"), QString("61"));
    QCOMPARE(at(veh, "PBRKR", "_BRFREARDIFF"), QString("0%"));
    // "20,4" is read with its decimal comma and rounded to a whole percentage.
    QCOMPARE(at(veh, "PBRKH", "_BRFHBRDIFF"), QString("20%"));
    QCOMPARE(at(veh, "PBRKTOT", "_BRFDIFF"), QString("30"));
}

void TestPrepackBrk::carSums_data()
{
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("difference");
    // The fraction takes part in the sum before rounding: 1234.5 + 1000 = 2234.5, printed as 2235.
    // Cutting it off first would give 2234.
    QTest::newRow("decimals count") << R"({"_BRFFRONTLEFT":"1234.5","_BRFFRONTRIGHT":"1000",
        "_FRONTWEIGHT":"900.4","_BDIFFRONT":"12.4"})"
                                    << "2235"
                                    << "12%";
    // A difference without its forces is no measurement.
    QTest::newRow("no forces") << R"({"_FRONTWEIGHT":"900","_BDIFFRONT":"0"})"
                               << ""
                               << "";
    // The forces 1500 and 1200 would allow a percentage to be worked out, but none may be: without
    // a figure from the tester the field stays empty.
    QTest::newRow("no difference") << R"({"_BRFFRONTLEFT":"1500","_BRFFRONTRIGHT":"1200"})"
                                   << "2700"
                                   << "";
    // One measured wheel is enough for a total, while "nan" as the difference counts as no figure.
    QTest::newRow("difference that does not read")
        << R"({"_BRFFRONTLEFT":"1500","_BDIFFRONT":"nan"})"
        << "1500"
        << "";
}

void TestPrepackBrk::carSums()
{
    QFETCH(QString, front);
    QFETCH(QString, total);
    QFETCH(QString, difference);
    QAny veh = json(R"({"BRK":{"HEADER":{"TTYPE":"PASSENGER"}}})");
    veh["BRK"]["PBRKF"] = json(front);
    PrepackBrk().calcVals(veh);
    QCOMPARE(at(veh, "PBRKF", "_BRFFRONTTOT"), total);
    QCOMPARE(at(veh, "PBRKF", "_BRFFRONTDIFF"), difference);
}

void TestPrepackBrk::manualRecord()
{
    QAny veh = json(R"({"DOC":{"TSTCFG":{"MANBRK":"true"}}})");
    veh["BRK"] = BrkFixtures::manual();
    PrepackBrk().prepack(veh);
    // A weight entered by hand is printed as entered. A conversion to daN would have made 1373 of
    // the 1400.
    QCOMPARE(at(veh, "PBRKTOT", "_TOTALWEIGHT"), QString("1400"));
    QCOMPARE(at(veh, "TBRKTOT", "_TOTWEIGHTU"), QString("1400"));
    QCOMPARE(at(veh, "TBRKTOT", "_TOTSBR"), QString("55"));
    QCOMPARE(at(veh, "TBRKTOT", "_TOTEFFHBRTRUTW"), QString("20"));
    // No forces were entered, so there must be no total of forces, not even an empty key.
    QVERIFY(!veh.value("BRK").value("PBRKTOT").contains("_BRFTOT"));
}

// A moped measured on one side only: the wheels and the parking brake it never measured print
// empty, not as 0 daN.
void TestPrepackBrk::figuresNotMeasuredStayEmpty()
{
    QAny veh = json(R"({"CATTEGORY":"L1e","BRK":{"HEADER":{"TTYPE":"PASSENGER"},
        "PBRKF":{"_BRFFRONTLEFT":"800","_BRFFRONTRIGHT":""},
        "PBRKR":{"_BRFREARLEFT":"620","_BRFREARRIGHT":""},
        "PBRKH":{"_BRFHBRLEFT":"","_BRFHBRRIGHT":""},
        "PBRKTOT":{"_DECELSBR":"55","_TOTALWEIGHT":"180"}}})");
    PrepackBrk().prepack(veh);
    QCOMPARE(at(veh, "PBRKF", "_BRFFRONTLEFT"), QString("80"));
    // 800 N and 620 N on the left give 1420 N, printed as 142. The right side has no figure at
    // all, so its total has to stay empty and must not become 0.
    QCOMPARE(at(veh, "PBRKTOT", "_BRFLEFTTOT"), QString("142"));
    for (const auto &key : { std::make_pair("PBRKF", "_BRFFRONTRIGHT"),
                             std::make_pair("PBRKR", "_BRFREARRIGHT"),
                             std::make_pair("PBRKH", "_BRFHBRLEFT"),
                             std::make_pair("PBRKH", "_BRFHBRRIGHT"),
                             std::make_pair("PBRKH", "_BRFHBRTOT"),
                             std::make_pair("PBRKTOT", "_BRFRIGHTTOT") })
        QVERIFY2(at(veh, key.first, key.second).isEmpty(), key.second);
}

// Brakes entered by hand on a record that also holds a tester's forces: the paper has the
// entered totals, as the register receives them, and no wheel forces.
void TestPrepackBrk::handEntryPrintsEnteredFigures()
{
    // The fixture carries measured forces as well; the MANBRK switch set below makes the entered
    // totals win over them.
    QAny veh = BrkFixtures::record(1, "M1", BrkFixtures::car());
    veh["DOC"]["TSTCFG"]["MANBRK"] = QAny("true");
    PrepackBrk().prepack(veh);
    QCOMPARE(at(veh, "PBRKTOT", "_DECELSBR"), QString("62"));
    QCOMPARE(at(veh, "PBRKTOT", "_DECELHBR"), QString("21"));
    // The decimal in "1350.0" shows that the entered text is passed through without rounding or
    // conversion.
    QCOMPARE(at(veh, "PBRKTOT", "_TOTALWEIGHT"), QString("1350.0"));
    for (const char *section : { "PBRKF", "PBRKR", "PBRKH" })
        QVERIFY2(veh.value("BRK").value(section).size() == 0, section);
    QVERIFY(at(veh, "PBRKTOT", "_BRFLEFTTOT").isEmpty());
}

// Even a record without a BRK section gets the car sections, so the report finds the keys it
// reads.
void TestPrepackBrk::recordWithoutBrakes()
{
    QAny veh(QAny::Hash);
    PrepackBrk().prepack(veh);
    QVERIFY(veh.value("BRK").contains("PBRKF"));
    QCOMPARE(veh.value("BOX").toString(), QString());
}

// The sled column goes to VIS/SLED, where SLGn is a group and SLNn the name that belongs to it.
// The main inspector's name is set in box() and is the same for all rows.
void TestPrepackBrk::box_data()
{
    QTest::addColumn<QString>("sled");
    QTest::addColumn<QString>("box");
    // The first group has the main inspector's name and the second has none, so neither is
    // printed.
    QTest::newRow("main inspector or nobody")
        << R"({"SLG1":"1 - Zavore","SLN1":"Novak Ana","SLG2":"2 - Luči","SLN2":""})"
        << "";
    // This row and the next ones pin down how the group number is removed: with a dash, with a
    // dash glued to the word, or with a blank alone. A text without a number is kept whole.
    QTest::newRow("number, dash, name") << R"({"SLG1":"1 - Zavore","SLN1":"Kos Bor"})"
                                        << "Zavore - Kos Bor";
    QTest::newRow("dash glued to the name") << R"({"SLG1":"1 -Zavore","SLN1":"Kos Bor"})"
                                            << "Zavore - Kos Bor";
    QTest::newRow("number and a name of two words")
        << R"({"SLG1":"1 Zavorni sistem","SLN1":"Kos Bor"})"
        << "Zavorni sistem - Kos Bor";
    QTest::newRow("number, dash, two words")
        << R"({"SLG1":"5 - Osi, kolesa","SLN1":"Kos Bor"})"
        << "Osi, kolesa - Kos Bor";
    QTest::newRow("one word") << R"({"SLG3":"Karoserija","SLN3":"Kos Bor"})"
                              << "Karoserija - Kos Bor";
    QTest::newRow("words without a number") << R"({"SLG3":"Druga oprema","SLN3":"Kos Bor"})"
                                            << "Druga oprema - Kos Bor";
    // One text that the report's field wraps, never a line per group that it cuts.
    QTest::newRow("two groups in order")
        << R"({"SLG4":"4 - Osi","SLN4":"Kos Bor","SLG2":"2 - Luči","SLN2":"Kos Bor"})"
        << "Luči - Kos Bor; Osi - Kos Bor";
    // The separator stays even if the group text is missing, so the result begins with a blank and
    // a dash.
    QTest::newRow("no group text") << R"({"SLN5":"Kos Bor"})"
                                   << " - Kos Bor";
}

void TestPrepackBrk::box()
{
    QFETCH(QString, sled);
    QFETCH(QString, box);
    QAny veh = json(R"({"DOC":{"DOCG":{"PG_INSP":"Novak Ana"}}})");
    veh["VIS"]["SLED"] = json(sled);
    PrepackBrk().prepack(veh);
    QCOMPARE(veh.value("BOX").toString(), box);
}

void TestPrepackBrk::axleTable()
{
    // The axle type in the first entry picks the column: type 1 goes to DZA1 and DZA2, type 2 to
    // PZA1. Axle 11 belongs to the second run and becomes DZA1-2, which is why the empty lists
    // fill the places between.
    QAny veh = truckRecord("N3",
                           { { "1", "20000", "18000", "5000" },
                             { "1", "1", "1", "5000" },
                             { "2", "1", "1", "5000" },
                             {},
                             {},
                             {},
                             {},
                             {},
                             {},
                             {},
                             { "1", "1", "1", "4000" } },
                           R"({"_RESULTS2":"R2"})");
    veh["BRK"]["TBRK4"]["_AXLETYPE"] = "1"; // no _AXLEWEIGHT: takes no column
    veh["BRK"]["TBRK1"]["_BDIFF"] = "10";
    PrepackBrk().prepack(veh);
    const QAny brk = veh.value("BRK");
    QStringList sections;
    for (const QString &key : brk.keys()) {
        if (brk.value(key).type() != QAny::Null) // the unit pass leaves missing columns as Null
            sections << key;
    }
    sections.sort();
    // The exact list also proves that the source sections TBRK1, TBRK2, TBRK3, TBRK4 and TBRK11
    // are gone after the columns are made.
    QCOMPARE(sections,
             QStringList({ "DZA1", "DZA1-2", "DZA2", "HEADER", "PZA1", "TBRKTOT", "TBRKTOTC" }));
    // 20000 N + 18000 N = 38000 N, printed as 3800 daN. The weight of 5000 kg becomes 4905, and
    // the 1.5 bar of axle 1 becomes 150 kPa.
    QCOMPARE(at(veh, "DZA1", "_BRFTOT"), QString("3800"));
    QCOMPARE(at(veh, "DZA1", "_BRFDIFF"), QString("10%"));
    QCOMPARE(at(veh, "DZA1", "_AXLEWEIGHT"), QString("4905"));
    QCOMPARE(at(veh, "DZA1", "_CALCPRESS"), QString("150"));
    // Both DZA axles count: 20001 N on the left less 18001 N on the right is 2000 N, printed as
    // 200.
    QCOMPARE(at(veh, "TBRKTOTC", "_BRFDIFFDZA"), QString("200"));
    // The second run did measure something: 1 N + 1 N is 0.2 daN and rounds to "0". That differs
    // from the empty text of a sum with no measurement behind it.
    QCOMPARE(at(veh, "TBRKTOTC", "_BRFTOTDZA2"), QString("0"));
    // No parking brake in the second run: its sums stay empty.
    QCOMPARE(at(veh, "TBRKTOTC", "_BRFLEFTTOTPZA2"), QString());
}

void TestPrepackBrk::fourColumnTable()
{
    QList<QStringList> axles;
    for (int i = 0; i < 6; ++i)
        axles << QStringList { "1", "100", "100", "1000" };
    axles << QStringList { "2", "100", "100", "1000" };
    QAny veh = truckRecord("O4", axles);
    // Asks for the fixed table of four columns per brake and run. Columns without an axle are
    // created too, and axles 5 and 6 get none.
    veh["TRUCK4PRINT"] = 1;
    PrepackBrk().prepack(veh);
    const QAny brk = veh.value("BRK");
    for (const char *key : { "DZA1", "DZA4", "DZA1-2", "DZA4-2", "PZA2", "PZA4-2" })
        QVERIFY2(brk.contains(key), key);
    for (const char *key : { "DZA5", "DZA6", "PZA5" })
        QVERIFY2(!brk.contains(key), key);
    // Only one axle of type 2 is in the record, so PZA3 is a column made to fill the table, and it
    // must still carry the type of its group.
    QCOMPARE(at(veh, "PZA3", "_AXLETYPE"), QString("2"));
}

// A second efficiency is printed only if the axle has air pressure in _PZ. _RESULTS2 then decides
// the source: _TOTEFFL for one run, _TOTEFFL2 if there was a second.
void TestPrepackBrk::secondRunEfficiency_data()
{
    QTest::addColumn<QString>("pressure");
    QTest::addColumn<QString>("results2");
    QTest::addColumn<QString>("sbr2");
    QTest::newRow("no air, one run") << "0"
                                     << ""
                                     << "";
    QTest::newRow("no air, second run") << "0"
                                        << "R2"
                                        << "";
    QTest::newRow("air, one run") << "6.5"
                                  << ""
                                  << "L1";
    QTest::newRow("air, second run") << "6.5"
                                     << "R2"
                                     << "L2";
}

void TestPrepackBrk::secondRunEfficiency()
{
    QFETCH(QString, pressure);
    QFETCH(QString, results2);
    QFETCH(QString, sbr2);
    QAny veh = truckRecord("N2", { { "1", "1", "1", "1", pressure } },
                           QString(R"({"_TOTEFFU":"U1","_TOTEFFL":"L1","_TOTEFFL2":"L2",
                                      "_RESULTS2":"%1"})")
                               .arg(results2));
    // Calls this one step and not prepack, so the marker texts U1, L1 and L2 are moved about
    // without having to be numbers.
    PrepackBrk().prepackPress(veh);
    QCOMPARE(at(veh, "TBRKTOT", "_TOTSBR"), QString("U1"));
    QCOMPARE(at(veh, "TBRKTOT", "_TOTSBR2"), sbr2);
}

void TestPrepackBrk::truckSums()
{
    QAny veh = truckRecord("N3", {});
    PrepackBrk().prepack(veh);
    const QAny totals = veh.value("BRK").value("TBRKTOTC");
    // With no axles all sixteen sums must still exist, as empty texts and not as zeros.
    QCOMPARE(totals.size(), 16);
    for (const QString &key : totals.keys())
        QCOMPARE(totals.value(key).toString(), QString());
}

// Only the start of the category matters for the tractor and L7 rows: "T1b" and "L7e" get the car
// layout although they carry a further letter or digit.
void TestPrepackBrk::carLayoutFromTruck_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("carLayout");
    QTest::newRow("M1") << "M1" << true;
    QTest::newRow("T") << "T1b" << true;
    QTest::newRow("L7") << "L7e" << true;
    QTest::newRow("N1") << "N1" << false;
    QTest::newRow("M2") << "M2" << false;
}

void TestPrepackBrk::carLayoutFromTruck()
{
    QFETCH(QString, category);
    QFETCH(bool, carLayout);
    // The first two axles of type 1 become front and rear, the one of type 2 the hand brake. The
    // fourth, with its 9s, has no place in the car layout and must not leak into a sum: the rear
    // total stays at 1000 + 1000 N, printed as 200.
    QAny veh = truckRecord(category,
                           { { "1", "3000", "2000", "800" },
                             { "1", "1000", "1000", "600" },
                             { "2", "700", "600", "600" },
                             { "1", "9", "9", "9" } },
                           R"({"_TOTEFFU":"58","_TOTEFFHBRTRUTW":"21","_TOTWEIGHTU":"1400"})");
    veh["BRK"]["TBRK1"]["_OVALEFT"] = "3";
    PrepackBrk().prepack(veh);
    const QAny brk = veh.value("BRK");
    // Categories outside the car layout keep the truck columns, and none of the checks further
    // down apply to them.
    if (!carLayout) {
        QVERIFY(brk.contains("DZA1") && !brk.contains("PBRKF"));
        return;
    }
    QCOMPARE(brk.value("HEADER").toJson(), QString(R"({"TTYPE":"PASSENGER"})"));
    QVERIFY(!brk.contains("TBRKTOT") && !brk.contains("TBRK1"));
    QCOMPARE(at(veh, "PBRKF", "_BRFFRONTLEFT"), QString("300"));
    QCOMPARE(at(veh, "PBRKF", "_OVAFRONTLEFT"), QString("3"));
    QCOMPARE(at(veh, "PBRKR", "_BRFREARTOT"), QString("200"));
    QCOMPARE(at(veh, "PBRKH", "_BRFHBRLEFT"), QString("70"));
    // The axle's other values are renamed for their new section; a front name under the hand brake
    // would mean that they were copied with the wrong names.
    QVERIFY(!brk.value("PBRKH").contains("_OVAFRONTLEFT"));
    QCOMPARE(at(veh, "PBRKTOT", "_DECELSBR"), QString("58"));
    // The total weight moves over from the truck totals unconverted, unlike the forces above,
    // which were divided by ten.
    QCOMPARE(at(veh, "PBRKTOT", "_TOTALWEIGHT"), QString("1400"));
}

QTEST_GUILESS_MAIN(TestPrepackBrk)
#include "tst_prepackbrk.moc"
