/*
 * Runs ParseExh::evalExh on hand-built vehicle records and reads the verdict back from the same
 * record, since the evaluation writes into its argument. The outcome shows in four places: the
 * return value, EXHSTAT, the limit texts under EXH/EVALZ and the first remark under EXH/EVAL. A
 * test opens a TestStation, checks that it is ready and only then touches the database, because
 * the limits are rows in that station's tables. Apart from the comparison with FormEval, the tests
 * replace those rows through seedLimits before they evaluate.
 */
#include "exhfixtures.h"
#include "sectionfixture.h"
#include "teststation.h"

#include "db.h"
#include "eval/parseexh.h"
#include "globals.h"
#include "pregledi/formeval.h"

#include <QtTest>

namespace {

// Six limit rows, in the order of their key: no catalyst before / after 1986-10-01, catalyst
// before / after 2002-07-01 (row 2 with decimal commas), diesel before / after 2008-07-01.
bool seedLimits()
{
    // The fixed IDs 1 to 6 can only go in again if the table is empty, and a leftover row could be
    // picked by its key in place of a seeded one.
    if (!dbAccess()->exec(QStringLiteral("delete from orxG.evalexh")))
        return false;
    // The limits are bound as strings, not numbers, so that row 3 reaches the table with its
    // decimal commas.
    const QString insert = QStringLiteral(
        "insert into orxG.evalexh (ID, COIDLE, COHIGH, LAMBDAMIN, LAMBDAMAX, DIESEL, "
        "TURBODIESEL) values (?, ?, ?, ?, ?, ?, ?)");
    // A row fills just the columns of its own kind and leaves the rest as empty strings. Rows 5
    // and 6 differ in a useful way: before the threshold diesel and turbo diesel have separate
    // limits (2.5 and 3.0), after it both have 1.5.
    const QVariantList rows[] = {
        { 1, "4.5", "", "", "", "", "" },
        { 2, "3.5", "", "", "", "", "" },
        { 3, "0,5", "0,3", "0,97", "1,03", "", "" },
        { 4, "0.3", "0.2", "0.97", "1.03", "", "" },
        { 5, "", "", "", "", "2.5", "3.0" },
        { 6, "", "", "", "", "1.5", "1.5" },
    };
    for (const QVariantList &row : rows) {
        if (!dbAccess()->exec(insert, row))
            return false;
    }
    return true;
}

// Date, fuel text and fuel code go in as plain text under DOC/DOC. EXHSTAT starts at 1, so a 0, 2
// or 3 read later must have been written by the evaluation; tests that need another starting state
// overwrite it.
QAny exhRecord(const char *date, const char *fuel, const char *code, const QAny &exh)
{
    QAny veh(QAny::Hash);
    veh["EXHSTAT"] = QAny(1);
    veh["DOC"]["DOC"]["P_DATUM1REG"] = QAny(date);
    veh["DOC"]["DOC"]["P_GORIVO"] = QAny(fuel);
    veh["DOC"]["DOC"]["PN_GORIVOID"] = QAny(code);
    veh["EXH"] = exh;
    return veh;
}

// Returns the value for EXH, with the pairs one level down in EXHAUST, so the result fits the last
// argument of exhRecord.
QAny measured(FixturePairs values)
{
    QAny exh(QAny::Hash);
    exh["EXHAUST"] = fixtureSection(values);
    return exh;
}

// Whether this counts as a catalyst measurement depends on coHigh having a decimal separator:
// "0.08" does, a bare "0" would send the record to the limits without catalyst.
QAny catalyst(const char *co, const char *coHigh, const char *lambda)
{
    return measured(
        { { "_COB", co }, { "_COACC", coHigh }, { "_LAMBDAACC", lambda }, { "_PROG", "2" } });
}

QString remark1(const QAny &veh)
{
    return veh.value("EXH").value("EVAL").value("REM1").toString();
}

} // namespace

class TestParseExh : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void registerLimits_data();
    void registerLimits();
    void commaInOldRows();
    void notMeasured();
    void sameAsFormEval_data();
    void sameAsFormEval();
};

void TestParseExh::rules_data()
{
    // The edition travels as an int and is cast back in rules(). An empty limitKey means that no
    // limit text is expected, and the limit column is then not compared.
    QTest::addColumn<int>("edition");
    QTest::addColumn<QAny>("record");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("limitKey");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("remark");

    // The figures lie between neighbouring limits, so the date alone can turn the verdict. CO 4.0
    // passes against 4.5 and fails against 3.5; opacity 1.25 passes against 1.5 and 2.0 does not.
    const QAny opac = measured({ { "_OPAC", "1.25" } });
    const QAny opacHigh = measured({ { "_OPAC", "2.0" } });
    const QAny co4 = measured({ { "_COB", "4.0" }, { "_COACC", "0" }, { "_PROG", "2" } });
    // The whole table is repeated for each entry of StationEditions with the same expectations;
    // the name in front keeps the row tags distinct.
    for (const EditionRow &row : StationEditions) {
        const QByteArray e(row.name);
        const int ed = int(row.edition);
        QTest::newRow(e + ": diesel after 2008")
            << ed << exhRecord("2010-05-01", "DIZEL", "2", opac) << 2 << 2 << "OPAC"
            << "1.5"
            << "";
        // One day before the threshold the older row still applies, and code 3 selects its turbo
        // column: 2.8 passes under 3.0 but would fail under the 2.5 for plain diesel.
        QTest::newRow(e + ": turbo diesel before 2008")
            << ed << exhRecord("2008-06-30", "DIZEL", "3", measured({ { "_OPAC", "2.8" } })) << 2
            << 2 << "OPAC"
            << "3.0"
            << "";
        // The threshold day itself belongs to the newer row. The date is in dotted form here, and
        // with code 0 the fuel is recognised from its text.
        QTest::newRow(e + ": diesel on the threshold")
            << ed << exhRecord("01.07.2008", "D", "0", opacHigh) << 4 << 3 << "OPAC"
            << "1.5"
            << "EV: Napaka visoka dimnost 1.5 < 2.0";
        // High-idle CO without a decimal separator: no catalyst, so the limit is row 1's 3.5.
        QTest::newRow(e + ": catalyst needs a separator in _COACC")
            << ed
            << exhRecord("2010-05-01", "BENCIN", "0",
                         measured({ { "_COB", "0.4" }, { "_COACC", "0" }, { "_PROG", "2" } }))
            << 2 << 2 << "CO"
            << "3.5"
            << "";
        QTest::newRow(e + ": no catalyst before 1986")
            << ed << exhRecord("1985-01-01", "BENCIN", "0", co4) << 2 << 2 << "CO"
            << "4.5"
            << "";
        QTest::newRow(e + ": no catalyst on 1986-10-01")
            << ed << exhRecord("1986-10-01", "BENCIN", "1", co4) << 4 << 3 << "CO"
            << "3.5"
            << "EV: Napaka visok CO 3.5 < 4.0";
        // The commas of row 3 are read as decimals and the range is printed with a point and three
        // places: "0,97" and "1,03" become "0.970 - 1.030".
        QTest::newRow(e + ": catalyst before 2002, comma limits")
            << ed << exhRecord("2001-01-01", "BENCIN", "0", catalyst("0.12", "0.08", "1.01")) << 2
            << 2 << "LAMBDA"
            << "0.970 - 1.030"
            << "";
        // Lambda 1.05 is the fault, yet the high-idle CO limit 0.2 must still be recorded under
        // COobr.
        QTest::newRow(e + ": catalyst, lambda too high")
            << ed << exhRecord("2005-01-01", "BENCIN", "0", catalyst("0.12", "0.08", "1.05")) << 4
            << 3 << "COobr"
            << "0.2"
            << "Katalizator:EV: Lambda faktor previsok 1.050 > 1.030";
        QTest::newRow(e + ": catalyst, CO too high")
            << ed << exhRecord("2005-01-01", "BENCIN", "0", catalyst("0.35", "0.08", "1.0")) << 4
            << 3 << "CO"
            << "0.3"
            << "Katalizator:EV: CO previsok 0.350 > 0.300";
        QTest::newRow(e + ": empty date: newest row")
            << ed << exhRecord("", "BENCIN", "0", co4) << 4 << 3 << "CO"
            << "3.5"
            << "EV: Napaka visok CO 3.5 < 4.0";
        // 30 February is no date and falls back to the oldest row, where CO 4.0 passes. An empty
        // date goes the other way, to the newest row, where the same 4.0 fails.
        QTest::newRow(e + ": unparsable date: oldest row")
            << ed << exhRecord("2001-02-30", "BENCIN", "0", co4) << 2 << 2 << "CO"
            << "4.5"
            << "";
        // The petrol text contradicts code 3, so no fuel counts as chosen: the return value is 2,
        // EXHSTAT reads 1 as before, and only the remark tells why.
        QTest::newRow(e + ": fuel not chosen")
            << ed << exhRecord("2010-01-01", "BENCIN", "3", opac) << 2 << 1 << ""
            << ""
            << "EV: Vrsta goriva ni izbrana !";
    }
}

void TestParseExh::rules()
{
    QFETCH(int, edition);
    QFETCH(QAny, record);
    QFETCH(QString, limitKey);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(seedLimits());
    // The evaluation changes its argument, so it works on a clone and the fetched table value
    // stays as it was built.
    QAny veh = record.clone();
    QTEST(ParseExh::evalExh(veh), "result");
    QTEST(int(veh.value("EXHSTAT").toLongLong()), "status");
    if (!limitKey.isEmpty())
        QTEST(veh.value("EXH").value("EVALZ").value(limitKey).toString(), "limit");
    QTEST(remark1(veh), "remark");
}

// Both "1" and the fallback to row 4 give 0.970 - 1.030, so the range alone cannot show which
// source was used. That is why the test also compares the CO limit.
void TestParseExh::registerLimits_data()
{
    QTest::addColumn<QString>("lambda");
    QTest::addColumn<QString>("range");
    QTest::newRow("one value") << "1"
                               << "0.970 - 1.030";
    QTest::newRow("a range") << "0.95-1.05"
                             << "0.950 - 1.050";
    QTest::newRow("three parts: the table") << "0.95-1.00-1.05"
                                            << "0.970 - 1.030";
    QTest::newRow("slash: the table") << "/"
                                      << "0.970 - 1.030";
}

void TestParseExh::registerLimits()
{
    QFETCH(QString, lambda);
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(seedLimits());
    QAny veh = exhRecord("2005-01-01", "BENCIN", "0", catalyst("0.12", "0.08", "1.0"));
    // With this flag set, the XMLPOD limits replace the table's. CO 0.5 here differs from 0.3 in
    // row 4 on purpose: an unusable lambda text must drop the CO limit too, not only the range.
    veh["DOC"]["DOC"]["BP_CBPLINIMRVL"] = QAny("true");
    veh["DOC"]["XMLPOD"]["VsebinaCO1"] = QAny("0.5");
    veh["DOC"]["XMLPOD"]["VsebinaCO2"] = QAny("0.3");
    veh["DOC"]["XMLPOD"]["VrednostLambda"] = QAny(lambda);
    QCOMPARE(ParseExh::evalExh(veh), 2);
    QTEST(veh.value("EXH").value("EVALZ").value("LAMBDA").toString(), "range");
    // The expectation depends on the row tags, so a renamed or added row has to be matched here.
    const bool fromRegister = QTest::currentDataTag() == QByteArray("one value")
        || QTest::currentDataTag() == QByteArray("a range");
    QCOMPARE(veh.value("EXH").value("EVALZ").value("CO").toString(),
             fromRegister ? QStringLiteral("0.5") : QStringLiteral("0.3"));
}

void TestParseExh::commaInOldRows()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(seedLimits());
    // Changed after seeding, because seedLimits would overwrite it. A record from 2000 with _COACC
    // "0" is judged by row 2, and "4,5" must come out as "4.5".
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxG.evalexh set COIDLE='4,5' where ID=2")));
    QAny veh = exhRecord("2000-01-01", "BENCIN", "0",
                         measured({ { "_COB", "0.1" }, { "_COACC", "0" }, { "_PROG", "1" } }));
    QCOMPARE(ParseExh::evalExh(veh), 2);
    QCOMPARE(veh.value("EXH").value("EVALZ").value("CO").toString(), QStringLiteral("4.5"));
}

void TestParseExh::notMeasured()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(seedLimits());
    // A temperature alone is no measurement that can be judged.
    QAny veh = exhRecord("2010-01-01", "BENCIN", "0", measured({ { "_TEMP", "80" } }));
    veh["EXHSTAT"] = QAny(0);
    QCOMPARE(ParseExh::evalExh(veh), 2);
    QCOMPARE(veh.value("EXHSTAT").toLongLong(), 0);
    QCOMPARE(remark1(veh), QStringLiteral("EV: Ni meritev izpušnih plinov!"));
    // Already evaluated: judged again, nothing measured is not judged, never passed.
    QAny again = exhRecord("2010-01-01", "BENCIN", "0", measured({ { "_TEMP", "80" } }));
    again["EXHSTAT"] = QAny(3);
    QCOMPARE(ParseExh::evalExh(again), 2);
    QCOMPARE(again.value("EXHSTAT").toLongLong(), 0);
}

// The stage is the expected EXHSTAT: 2 passed, 3 failed, 0 not judged. A value equal to its limit
// passes, as 1.5 and 3.0 show.
void TestParseExh::sameAsFormEval_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("opacity");
    QTest::addColumn<int>("stage");
    QTest::newRow("diesel 2008-06-30 below 2.5") << "2008-06-30"
                                                 << "2"
                                                 << "2.0" << 2;
    QTest::newRow("diesel 2008-07-01 above 1.5") << "2008-07-01"
                                                 << "2"
                                                 << "2.0" << 3;
    QTest::newRow("diesel 2003-07-01 above 1.5") << "2003-07-01"
                                                 << "2"
                                                 << "2.0" << 2;
    QTest::newRow("turbo 2008-06-30 at 3.0") << "2008-06-30"
                                             << "3"
                                             << "3.0" << 2;
    QTest::newRow("diesel 2010 equal to 1.5 passes") << "2010-05-01"
                                                     << "2"
                                                     << "1.5" << 2;
    QTest::newRow("diesel 2010 above 1.5") << "2010-05-01"
                                           << "2"
                                           << "1.6" << 3;
    QTest::newRow("refused opacity") << "2010-05-01"
                                     << "2"
                                     << "inf" << 0;
}

// The seeded limits and the evaluation form judge the same records alike.
void TestParseExh::sameAsFormEval()
{
    QFETCH(QString, date);
    QFETCH(QString, code);
    QFETCH(QString, opacity);
    QFETCH(int, stage);
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QAny veh = exhRecord(qPrintable(date), "D - Dizel", qPrintable(code),
                         measured({ { "_OPAC", qPrintable(opacity) } }));
    veh["DOC"]["DOC"]["P_KATEGORIJA"] = QAny(QStringLiteral("M1 - Osebni avtomobil"));
    // Cloned before evalExh runs, so that the form starts from the unjudged record and not from a
    // verdict already written.
    QAny forForm = veh.clone();
    ParseExh::evalExh(veh);
    QCOMPARE(int(veh.value("EXHSTAT").toLongLong()), stage);
    // Constructing the form is enough to have the record judged; the stage is read from forForm
    // straight afterwards.
    FormEval form(nullptr, forForm);
    QCOMPARE(int(forForm.value("EXHSTAT").toLongLong()), stage);
}

// The Q_OBJECT class is declared in this source and not in a header, so the moc output must be
// included after it.
QTEST_MAIN(TestParseExh)
#include "tst_parseexh.moc"
