/*
 * Checks the rules that judge an inspection record: the vehicle's category, the tests that apply,
 * the reading of typed numbers, and the brake limits and Euro 6 window that hold for its first
 * registration. Most cases build a small record with the helpers at the top and pass it straight
 * to the rule. Those that depend on orxG tables start a TestStation first, after which dbAccess()
 * reaches its database, and some rewrite a table to show that the rule reads it. Other cases make
 * sure that asking a question adds no keys to the record.
 */
#include "db.h"
#include "eval/evalutil.h"
#include "globals.h"
#include "teststation.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

QAny json(const QString &text)
{
    const QAny value = QAny::fromJson(text);
    // A broken fixture would otherwise just look like a record without values, and a case
    // expecting false would pass for the wrong reason. The warning names the text but does not
    // stop the test.
    if (value.type() != QAny::Hash)
        qWarning() << "fixture is not a JSON object:" << text;
    return value;
}

QAny withCategory(const QString &category)
{
    QAny veh(QAny::Hash);
    // Indexing with [] creates the levels on the way, which is handy here. The rules under test
    // must not read that way, as recordWithoutDoc and testConfigurationCreatesNothing check.
    veh["DOC"]["DOC"]["P_KATEGORIJA"] = category;
    return veh;
}

using Predicate = std::function<bool(QAny)>;

// Lets a data row name its function as text, which also makes the name available for failure
// messages. The keys must match the rows letter for letter, IsVehMotorcyleL1 included.
// isTestForCat takes a test number besides the record, so each number gets its own entry.
const QHash<QString, Predicate> &predicates()
{
    static const QHash<QString, Predicate> table = {
        { "IsVehHeavy", IsVehHeavy },
        { "IsVehM1", IsVehM1 },
        { "IsVehN1", IsVehN1 },
        { "IsVehM", IsVehM },
        { "IsVehO", IsVehO },
        { "IsVehNoO", IsVehNoO },
        { "IsVehORS", IsVehORS },
        { "IsVehTrailerTractor", IsVehTrailerTractor },
        { "IsVehNoL", IsVehNoL },
        { "IsVehMotorcycle", IsVehMotorcycle },
        { "IsVehMotorcyleL1", IsVehMotorcyleL1 },
        { "IsVehO1O2", IsVehO1O2 },
        { "isTest4", [](QAny v) { return isTestForCat(v, 4); } },
        { "isTest5", [](QAny v) { return isTestForCat(v, 5); } },
        { "isTest3", [](QAny v) { return isTestForCat(v, 3); } },
        { "IsBrkPassenger", IsBrkPassenger },
        { "IsBrkTruck", IsBrkTruck },
        { "hasBrkRun2", hasBrkRun2 },
        { "hasLigIncl", hasLigIncl },
        { "isBrkTest", isBrkTest },
        { "isLigTest", isLigTest },
        { "isExhTest", isExhTest },
        { "isManBrk", isManBrk },
        { "hasBrkMeasNoTest", hasBrkMeasNoTest },
        { "isEuro6Period", isEuro6Period },
        { "isWeight1305", isWeight1305 },
        { "isPressOk", isPressOk },
    };
    return table;
}

// A truck with totals and one axle, where just the measured pressure, the calculated pressure and
// the axle type vary. The values are stored as text, so a case can also pass something that is not
// a number.
QAny truckAxle(const char *pz, const char *calc, int type = 1)
{
    QAny veh(QAny::Hash);
    veh["BRK"]["HEADER"]["TTYPE"] = QStringLiteral("TRUCK");
    veh["BRK"]["TBRKTOT"]["_TOTEFFL"] = QStringLiteral("50");
    veh["BRK"]["TBRK1"]["_AXLEWEIGHT"] = QStringLiteral("5000");
    veh["BRK"]["TBRK1"]["_AXLETYPE"] = QStringLiteral("%1").arg(type);
    veh["BRK"]["TBRK1"]["_PZ"] = QString::fromLatin1(pz);
    veh["BRK"]["TBRK1"]["_CALCPRESS"] = QString::fromLatin1(calc);
    return veh;
}

// The categories of the messages logged while it lives.
class CategoryCapture
{
public:
    // Qt takes a plain function as message handler, so the list and the previous handler have to
    // be static. Only one capture may therefore live at a time: a second one would clear the list
    // of the first and take keep for the previous handler.
    CategoryCapture()
    {
        s_categories.clear();
        s_previous = qInstallMessageHandler(&CategoryCapture::keep);
    }
    // Puts the handler of Qt Test back. Until then messages are only noted by category and not
    // printed.
    ~CategoryCapture() { qInstallMessageHandler(s_previous); }
    QStringList categories() const { return s_categories; }

private:
    static void keep(QtMsgType, const QMessageLogContext &context, const QString &)
    {
        s_categories << QString::fromLatin1(context.category);
    }
    static QStringList s_categories;
    static QtMessageHandler s_previous;
};
QStringList CategoryCapture::s_categories;
QtMessageHandler CategoryCapture::s_previous = nullptr;

// The date is stored exactly as given, so malformed dates can be passed too.
QAny registered(const QString &category, const QString &date)
{
    QAny veh = withCategory(category);
    veh["DOC"]["DOC"]["P_DATUM1REG"] = date;
    return veh;
}

} // namespace

class TestEvalUtil : public QObject
{
    Q_OBJECT

private slots:
    void predicate_data();
    void predicate();
    void euro6Period_data();
    void euro6Period();
    void recordWithoutDoc();
    void predicatesReadTheCode();
    void testConfigurationCreatesNothing();
    void datum1Reg_data();
    void datum1Reg();
    void hasDecSep_data();
    void hasDecSep();
    void readNumber_data();
    void readNumber();
    void readOdometer_data();
    void readOdometer();
    void readLambdaWindow_data();
    void readLambdaWindow();
    void isVehPress_data();
    void isVehPress();
    void isVehPressChangesNothing();
    void isVehPressQuietByDefault();
    void measuredBrakeDifference_data();
    void measuredBrakeDifference();
    void brkEff_data();
    void brkEff();
    void calcBrkWeights();
    void brkLimits_data();
    void brkLimits();
    void brkLimitsSeeded_data();
    void brkLimitsSeeded();
};

void TestEvalUtil::predicate_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QAny>("veh");
    QTest::addColumn<bool>("expected");
    auto row = [](const char *name, const char *function, const QAny &veh, bool expected) {
        QTest::newRow(name) << QString::fromLatin1(function) << veh << expected;
    };
    // The motorcycle rows show that L1e and L3e both count as motorcycles, that only the first is
    // L1, and that a lower-case l3 is not recognised at all.
    row("L3e motorcycle", "IsVehMotorcycle", withCategory("L3e"), true);
    row("L3e has L", "IsVehNoL", withCategory("L3e"), false);
    row("L3e not L1", "IsVehMotorcyleL1", withCategory("L3e"), false);
    row("L1e motorcycle", "IsVehMotorcycle", withCategory("L1e"), true);
    row("L1e is L1", "IsVehMotorcyleL1", withCategory("L1e"), true);
    row("l3 lower case", "IsVehMotorcycle", withCategory("l3"), false);
    row("O2 O1O2", "IsVehO1O2", withCategory("O2"), true);
    row("O2 O", "IsVehO", withCategory("O2"), true);
    row("O2 ORS", "IsVehORS", withCategory("O2"), true);
    row("O2 trailer", "IsVehTrailerTractor", withCategory("O2"), true);
    row("O2 not NoO", "IsVehNoO", withCategory("O2"), false);
    // The same number can differ by category: O2 has neither test 4 nor test 5 but does have test
    // 3, while T1 below lacks test 4 and keeps test 5.
    row("O2 no exhaust", "isTest4", withCategory("O2"), false);
    row("O2 no lights", "isTest5", withCategory("O2"), false);
    row("O2 other test", "isTest3", withCategory("O2"), true);
    row("T1 tractor", "IsVehTrailerTractor", withCategory("T1"), true);
    row("T1 not ORS", "IsVehORS", withCategory("T1"), false);
    row("T1 no exhaust", "isTest4", withCategory("T1"), false);
    row("T1 lights", "isTest5", withCategory("T1"), true);
    // The letter after M1 and the label behind the code do not matter: M1G is still judged as M1
    // and as M.
    row("M1G is M1", "IsVehM1", withCategory("M1G - osebno"), true);
    row("M1G is M", "IsVehM", withCategory("M1G - osebno"), true);
    row("N1 not heavy", "IsVehHeavy", withCategory("N1"), false);
    row("N2 heavy", "IsVehHeavy", withCategory("N2"), true);
    row("M3 heavy", "IsVehHeavy", withCategory("M3"), true);
    // The test type is compared with its capitals. A lower-case type is neither passenger nor
    // truck, so neither of the two may be treated as the opposite of the other.
    row("passenger lower case", "IsBrkPassenger",
        json(R"({"BRK": {"HEADER": {"TTYPE": "passenger"}}})"), false);
    row("passenger lower case not truck", "IsBrkTruck",
        json(R"({"BRK": {"HEADER": {"TTYPE": "passenger"}}})"), false);
    // Only the text R2 marks a second run; another filled value such as 1 does not.
    row("run 2", "hasBrkRun2", json(R"({"BRK": {"TBRKTOT": {"_RESULTS2": "R2"}}})"), true);
    row("run 2 other text", "hasBrkRun2", json(R"({"BRK": {"TBRKTOT": {"_RESULTS2": "1"}}})"),
        false);
    // One side is not enough: the left value is present but empty, and the result is false.
    row("inclination empty", "hasLigIncl",
        json(R"({"LIGHTS": {"LIGHTS": {"INCLL": "", "INCLR": "1.2"}}})"), false);
    row("inclination both", "hasLigIncl",
        json(R"({"LIGHTS": {"LIGHTS": {"INCLL": "1.1", "INCLR": "1.2"}}})"), true);
    // Each flag switches off its own test and no other: with NOLIG set, brakes and exhaust stay
    // on.
    const QAny noLights = json(R"({"DOC": {"TSTCFG": {"NOLIG": "true"}}})");
    row("NOLIG lights off", "isLigTest", noLights, false);
    row("NOLIG brakes on", "isBrkTest", noLights, true);
    row("NOLIG exhaust on", "isExhTest", noLights, true);
    row("NOBRK TRUE", "isBrkTest", json(R"({"DOC": {"TSTCFG": {"NOBRK": "TRUE"}}})"), false);
    // A flag is set by the word true, in small or capital letters. The value 1 does not set it, so
    // the brake test stays on.
    row("NOBRK 1 is no flag", "isBrkTest", json(R"({"DOC": {"TSTCFG": {"NOBRK": "1"}}})"), true);
    row("MANBRK", "isManBrk", json(R"({"DOC": {"TSTCFG": {"MANBRK": "true"}}})"), true);
    // The presence of PBRKTOT is what counts as measured, even with nothing in it. PBRKF without
    // totals, as in the next row, does not count.
    row("brakes off but measured", "hasBrkMeasNoTest",
        json(R"({"DOC": {"TSTCFG": {"NOBRK": "true"}}, "BRK": {"PBRKTOT": {}}})"), true);
    row("brakes off not measured", "hasBrkMeasNoTest",
        json(R"({"DOC": {"TSTCFG": {"NOBRK": "true"}}, "BRK": {"PBRKF": {}}})"), false);
    QAny lightN1 = registered("N1", "2016-01-10");
    lightN1["DOC"]["XMLPOD"]["MasaVozila"] = QStringLiteral("1330");
    // Cloned before the flag is added, so that lightN1 keeps its state without the flag.
    QAny flaggedN1 = lightN1.clone();
    flaggedN1["DOC"]["DOC"]["TEZA1305"] = QStringLiteral("true");
    row("N1 1330 kg flag decides", "isWeight1305", flaggedN1, true);
    QAny groupedMass = withCategory("N1");
    // A point and a comma together do not read as a number, so the mass becomes 0 and the vehicle
    // is not over the limit.
    groupedMass["DOC"]["XMLPOD"]["MasaVozila"] = QStringLiteral("1.330,5");
    row("N1 1.330,5 reads 0", "isWeight1305", groupedMass, false);
    // The share is measured over calculated pressure: 2.9 / 10 is 29 % and fails, 3 / 10 is 30 %
    // and passes, so the limit itself is good enough.
    row("pressure 29 %", "isPressOk", truckAxle("2.9", "10"), false);
    row("pressure 30 %", "isPressOk", truckAxle("3", "10"), true);
    // A calculated pressure of 0 gives false; there is no share to work out from it.
    row("no calculated pressure", "isPressOk", truckAxle("3", "0"), false);
    // The axle reaches just 10 %, but its type 2 takes it out of the comparison, so it cannot fail
    // the vehicle.
    row("parking axle skipped", "isPressOk", truckAxle("1", "10", 2), true);
    QAny noTotals = truckAxle("3", "10");
    // The axle alone would pass at 30 %. Without the totals a truck is refused all the same.
    noTotals["BRK"].remove(QStringLiteral("TBRKTOT"));
    row("pressure truck without totals", "isPressOk", noTotals, false);
    // The pressure rule concerns trucks, so a passenger car passes with no pressure data at all.
    row("passenger car pressure ok", "isPressOk",
        json(R"({"BRK": {"HEADER": {"TTYPE": "PASSENGER"}}})"), true);
}

void TestEvalUtil::euro6Period_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("statement"); // empty: the rows as seeded
    QTest::addColumn<QAny>("veh");
    QTest::addColumn<bool>("expected");
    // These rows use the table as a fresh station has it, and together they fix the edges of the
    // window: the first day belongs to it, the last does not.
    auto seeded = [](const char *name, const QAny &veh, bool expected) {
        QTest::newRow(name) << int(TestStation::Field) << QString() << veh << expected;
    };
    seeded("N3 inside window", registered("N3", "2013-06-15"), true);
    seeded("N3 window end", registered("N3", "2013-12-31"), false);
    seeded("N3 window start", registered("N3", "2012-12-31"), true);
    seeded("N3 dotted date", registered("N3", "15.06.2013"), true);
    // A date with slashes is not understood and counts as today, which lies past the window;
    // datum1Reg checks that reading by itself. The impossible date in the next row gives an
    // invalid date and is outside too.
    seeded("N3 slashes read as today", registered("N3", "2013/06/15"), false);
    seeded("N3 invalid date", registered("N3", "2013-13-45"), false);
    seeded("M1 no date", withCategory("M1"), false);
    // Same category and same day as lightN1 below, so the mass alone picks the window. The split
    // lies between 1330 and 1330,5, although the table row is named after 1305: 1330,5 gets the
    // later window and true, 1330 the earlier one and false.
    QAny heavyN1 = registered("N1", "2016-01-10");
    heavyN1["DOC"]["XMLPOD"]["MasaVozila"] = QStringLiteral("1330,5");
    seeded("N1 1330,5 kg later window", heavyN1, true);
    QAny lightN1 = registered("N1", "2016-01-10");
    lightN1["DOC"]["XMLPOD"]["MasaVozila"] = QStringLiteral("1330");
    seeded("N1 1330 kg earlier window", lightN1, false);
    // Each of these rows alters the table first, so the answer can only come out right if the
    // window is read from the database. The N3 date of 2013-06-15 is inside as seeded and falls
    // outside once the end is moved to 2013-06-01.
    for (const EditionRow &edition : StationEditions) {
        auto row
            = [&edition](const char *name, const char *statement, const QAny &veh, bool expected) {
                  QTest::addRow("%s %s", edition.name, name)
                      << int(edition.edition) << QString::fromLatin1(statement) << veh << expected;
              };
        row("N3 window of its row",
            "update orxG.evaleuro6 set REGUNTIL='2013-06-01' where KAT='M2M3N2N3'",
            registered("N3", "2013-06-15"), false);
        row("M1 window of its row",
            "update orxG.evaleuro6 set REGFROM='2016-01-01', REGUNTIL='2017-01-01' where KAT='M1'",
            registered("M1", "2016-06-01"), true);
        // Dates in the table may be written with points as well, and must give the same answer as
        // the ISO form above.
        row("M1 window written as shown",
            "update orxG.evaleuro6 set REGFROM='01.01.2016', REGUNTIL='01.01.2017' where KAT='M1'",
            registered("M1", "2016-06-01"), true);
        // The end is set to the registration day itself, which shows again that the last day is
        // excluded.
        row("N1 over 1305 kg window of its row",
            "update orxG.evaleuro6 set REGUNTIL='2016-01-10' where KAT='N1 1305'", heavyN1, false);
        // An unknown window asks about Euro 6 rather than drops the answer.
        row("M1 without its row", "delete from orxG.evaleuro6 where KAT='M1'",
            registered("M1", "2020-01-01"), true);
        row("M1 date that does not read", "update orxG.evaleuro6 set REGFROM='x' where KAT='M1'",
            registered("M1", "2020-01-01"), true);
        // The opposite default to the M1 rows: a trailer has no window by its category, so an
        // empty table does not turn its answer to true.
        row("no window for a trailer", "delete from orxG.evaleuro6", registered("O2", "2015-01-01"),
            false);
    }
    // Here the query fails instead of finding no row, and the answer must be the same as for a
    // missing row.
    QTest::newRow("field rules unread") << int(TestStation::Field) << "drop table orxG.evaleuro6"
                                        << registered("M1", "2020-01-01") << true;
}

void TestEvalUtil::euro6Period()
{
    QFETCH(int, edition);
    QFETCH(QString, statement);
    QFETCH(QAny, veh);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The change has to be in the database before the rule is asked. An empty statement leaves the
    // seeded rows in place.
    if (!statement.isEmpty())
        QVERIFY(dbAccess()->exec(statement));
    QTEST(isEuro6Period(veh.clone()), "expected");
}

void TestEvalUtil::predicate()
{
    QFETCH(QString, function);
    QFETCH(QAny, veh);
    QFETCH(bool, expected);
    // Looking up an unknown name would give an empty function, and calling that throws. This
    // reports a misspelt row by its name instead.
    QVERIFY2(predicates().contains(function), qPrintable(function));
    // The rule gets a clone, so nothing it does can reach the record held in the data row. No
    // station runs here, so a case that needs table contents belongs in euro6Period or brkLimits.
    QCOMPARE(predicates().value(function)(veh.clone()), expected);
}

// Every category of the seeded code list, as the pickers show it ("N1 - Lahko tovorno vozilo"),
// gives each predicate the answer of its bare code: the label's letters never count.
void TestEvalUtil::predicatesReadTheCode()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QAny rows = dbAccess()->query(
        QStringLiteral("select SIFRA1 || SIFRA2 as CODE, OPIS from orxG.A04KATEGORIJE"));
    // An empty or very short code list would let the loop below pass while comparing next to
    // nothing.
    QVERIFY(rows.size() > 10);
    for (int i = 0; i < rows.size(); ++i) {
        const QString code = rows.value(i).value("CODE").toString();
        const QString label = code + QStringLiteral(" - ") + rows.value(i).value("OPIS").toString();
        QCOMPARE(categoryCode(withCategory(label)), code);
        for (auto it = predicates().cbegin(); it != predicates().cend(); ++it) {
            // The bare code serves as the reference, so this does not say what the right answer
            // is, just that the label does not alter it. The right answers for single codes are in
            // predicate_data.
            const bool byCode = it.value()(withCategory(code));
            QVERIFY2(it.value()(withCategory(label)) == byCode,
                     qPrintable(it.key() + QStringLiteral(": ") + label));
        }
    }
    // The case that was judged wrong: an N1 is no L category.
    QVERIFY(IsVehNoL(withCategory(QStringLiteral("N1 - Lahko tovorno vozilo"))));
}

// With no category the rules that ask for a group say no, and the two that ask for its absence say
// yes. The record is handed over without a clone on purpose: the last check would show a category
// key left behind by one of them.
void TestEvalUtil::recordWithoutDoc()
{
    QAny veh(QAny::Hash);
    for (const char *name : { "IsVehHeavy", "IsVehM1", "IsVehN1", "IsVehM", "IsVehO", "IsVehORS",
                              "IsVehTrailerTractor", "IsVehMotorcycle", "IsVehO1O2" })
        QVERIFY2(!predicates().value(QLatin1String(name))(veh), name);
    QVERIFY(IsVehNoL(veh));
    QVERIFY(IsVehNoO(veh));
    QCOMPARE(veh.value("DOC").value("DOC").value("P_KATEGORIJA").type(), QAny::Null);
}

// A missing configuration means that no flag is set, so all three tests are on and the brakes are
// not measured by hand. The text of the record must still be {} afterwards, which shows that not
// even an empty DOC was added.
void TestEvalUtil::testConfigurationCreatesNothing()
{
    QAny veh(QAny::Hash);
    QVERIFY(!isTstCfg(QStringLiteral("MANBRK"), veh));
    QVERIFY(isBrkTest(veh));
    QVERIFY(isLigTest(veh));
    QVERIFY(isExhTest(veh));
    QCOMPARE(veh.toJson(), QStringLiteral("{}"));
}

void TestEvalUtil::datum1Reg_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("iso") << "2013-06-15" << QDate(2013, 6, 15);
    QTest::newRow("dotted") << "15.06.2013" << QDate(2013, 6, 15);
    // Two kinds of bad input end differently. An empty text or an unknown format counts as today,
    // while a text in ISO form with an impossible month gives an invalid date, which callers have
    // to expect.
    QTest::newRow("empty") << "" << QDate::currentDate();
    QTest::newRow("slashes") << "2013/06/15" << QDate::currentDate();
    QTest::newRow("invalid") << "2013-13-45" << QDate();
}

void TestEvalUtil::datum1Reg()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QCOMPARE(getDatum1Reg(registered("M1", text)), expected);
}

void TestEvalUtil::hasDecSep_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("separator");
    QTest::newRow("comma") << "12,5" << true;
    QTest::newRow("point") << "45.1" << true;
    QTest::newRow("integer") << "12" << false;
}

void TestEvalUtil::hasDecSep()
{
    QFETCH(QString, text);
    QFETCH(bool, separator);
    // The leading :: is needed because the test slot has the same name and would hide the
    // function. The same holds for the other slots named after what they test.
    QCOMPARE(::hasDecSep(text), separator);
}

void TestEvalUtil::readNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value");
    // The quantity sets the permitted range and whether a sign is allowed. It travels through the
    // table as an int and is turned back into Quantity in readNumber.
    const int efficiency = int(Quantity::Efficiency);
    const int odometer = int(Quantity::Odometer);
    const int smoke = int(Quantity::Smoke);
    const int inclination = int(Quantity::Inclination);
    QTest::newRow("comma") << "12,5" << efficiency << true << 12.5;
    QTest::newRow("point") << "45.1" << efficiency << true << 45.1;
    QTest::newRow("integer") << "12" << efficiency << true << 12.0;
    QTest::newRow("blanks around") << " 58 " << efficiency << true << 58.0;
    QTest::newRow("leading separator") << ",5" << smoke << true << 0.5;
    QTest::newRow("register limit with comma") << "0,5" << smoke << true << 0.5;
    QTest::newRow("empty") << "" << efficiency << false << 0.0;
    // Qt's own conversion accepts nan and inf as numbers. A nan would then make every comparison
    // with a limit false, so these words must be refused before a value is judged.
    QTest::newRow("nan") << "nan" << efficiency << false << 0.0;
    QTest::newRow("NaN") << "NaN" << efficiency << false << 0.0;
    QTest::newRow("inf") << "inf" << efficiency << false << 0.0;
    QTest::newRow("-inf") << "-inf" << inclination << false << 0.0;
    // Exponents are refused as a way of writing, not for their size: 1e1 is 10 and would be well
    // within the range.
    QTest::newRow("exponent") << "1e9" << efficiency << false << 0.0;
    QTest::newRow("small exponent") << "1e1" << efficiency << false << 0.0;
    QTest::newRow("negative efficiency") << "-80" << efficiency << false << 0.0;
    QTest::newRow("negative odometer") << "-5" << odometer << false << 0.0;
    QTest::newRow("negative aim") << "-1,5" << inclination << true << -1.5;
    // A sign is accepted only where negative values make sense. +58 is refused as an efficiency
    // though its value fits, while +1,5 is fine as an inclination.
    QTest::newRow("plus sign on a non-negative quantity") << "+58" << efficiency << false << 0.0;
    QTest::newRow("plus sign where negative is allowed") << "+1,5" << inclination << true << 1.5;
    // The upper bound belongs to the range: 150 is read and 151 is not. The odometer rows do the
    // same with 9999999 and one more.
    QTest::newRow("above range") << "151" << efficiency << false << 0.0;
    QTest::newRow("top of range") << "150" << efficiency << true << 150.0;
    QTest::newRow("odometer top") << "9999999" << odometer << true << 9999999.0;
    QTest::newRow("odometer above") << "10000000" << odometer << false << 0.0;
    QTest::newRow("smoke above") << "20,1" << smoke << false << 0.0;
    // One separator at most, whichever it is. Grouped kilometres are left to readOdometer.
    QTest::newRow("two separators") << "1.330,5" << efficiency << false << 0.0;
    QTest::newRow("hex") << "0x10" << efficiency << false << 0.0;
    QTest::newRow("letters") << "abc" << efficiency << false << 0.0;
    QTest::newRow("sign alone") << "-" << inclination << false << 0.0;
    // Four hundred nines are more than a double can hold, so this checks that an overflow is
    // refused and not read as infinity.
    QTest::newRow("huge digits") << QString(400, QLatin1Char('9')) << odometer << false << 0.0;
}

void TestEvalUtil::readNumber()
{
    QFETCH(QString, text);
    QFETCH(int, quantity);
    QFETCH(bool, accepted);
    QFETCH(double, value);
    const std::optional<double> read = ::readNumber(text, Quantity(quantity));
    QCOMPARE(bool(read), accepted);
    // A refused text has no value, and dereferencing the empty optional would be undefined.
    if (accepted)
        QCOMPARE(*read, value);
}

void TestEvalUtil::readOdometer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("km");
    // Points here separate thousands and are not decimals: 123.456 means 123456 km. In 12.5 the
    // last group has one digit instead of three, so it is refused and not read as 125.
    QTest::newRow("grouped") << "123.456" << qint64(123456);
    QTest::newRow("millions") << "1.234.567" << qint64(1234567);
    QTest::newRow("digits") << "98765" << qint64(98765);
    QTest::newRow("decimal") << "12.5" << qint64(-1);
    QTest::newRow("comma") << "123,456" << qint64(-1);
    QTest::newRow("negative") << "-5" << qint64(-1);
    QTest::newRow("exponent") << "1e3" << qint64(-1);
    // Well formed, but 10000000 is one more than the odometer range allows, so grouping does not
    // get round the limit.
    QTest::newRow("too many") << "10.000.000" << qint64(-1);
}

void TestEvalUtil::readOdometer()
{
    QFETCH(QString, text);
    QFETCH(qint64, km);
    // -1 can stand for a refused text because a negative reading is never accepted.
    QCOMPARE(::readOdometer(text).value_or(-1), km);
}

// A missing bound is -1: the window is refused.
void TestEvalUtil::readLambdaWindow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::newRow("range") << "0.97-1.03" << 0.97 << 1.03;
    QTest::newRow("range with commas") << "0,95-1,05" << 0.95 << 1.05;
    // A single value is widened by 0.03 to each side: 1,00 becomes 0.97 to 1.03.
    QTest::newRow("one value") << "1,00" << 0.97 << 1.03;
    QTest::newRow("three parts") << "0.9-1.0-1.1" << -1.0 << -1.0;
    QTest::newRow("open range") << "0.97-" << -1.0 << -1.0;
    // The bound 1e0 equals 1 and would make a sensible window, but an exponent is refused here
    // just as in readNumber.
    QTest::newRow("exponent bound") << "0.97-1e0" << -1.0 << -1.0;
    QTest::newRow("text") << "/" << -1.0 << -1.0;
    QTest::newRow("empty") << "" << -1.0 << -1.0;
}

void TestEvalUtil::readLambdaWindow()
{
    QFETCH(QString, text);
    QFETCH(double, low);
    QFETCH(double, high);
    const auto window = ::readLambdaWindow(text);
    QCOMPARE(window.has_value(), low >= 0);
    if (!window)
        return;
    // The bounds are compared with a tolerance, since 1.00 - 0.03 need not give the same double as
    // 0.97.
    QVERIFY(qFuzzyCompare(window->first, low));
    QVERIFY(qFuzzyCompare(window->second, high));
}

void TestEvalUtil::isVehPress_data()
{
    QTest::addColumn<QString>("veh");
    QTest::addColumn<bool>("pressure");
    // Two things must hold together: the type is exactly TRUCK and an axle pressure reads as a
    // number above 0. The pressure may be stored as text, with a point or a comma, or as a number.
    QTest::newRow("truck with pressure")
        << R"({"BRK": {"HEADER": {"TTYPE": "TRUCK"}, "TBRK1": {"_PZ": "6.5"}}})" << true;
    QTest::newRow("pressure as a number")
        << R"({"BRK": {"HEADER": {"TTYPE": "TRUCK"}, "TBRK1": {"_PZ": 2}}})" << true;
    QTest::newRow("pressure 0")
        << R"({"BRK": {"HEADER": {"TTYPE": "TRUCK"}, "TBRK1": {"_PZ": "0"}}})" << false;
    QTest::newRow("decimal comma")
        << R"({"BRK": {"HEADER": {"TTYPE": "TRUCK"}, "TBRK1": {"_PZ": "6,5"}}})" << true;
    QTest::newRow("inf") << R"({"BRK": {"HEADER": {"TTYPE": "TRUCK"}, "TBRK1": {"_PZ": "inf"}}})"
                         << false;
    QTest::newRow("no pressure") << R"({"BRK": {"HEADER": {"TTYPE": "TRUCK"}}})" << false;
    QTest::newRow("lower-case type")
        << R"({"BRK": {"HEADER": {"TTYPE": "truck"}, "TBRK1": {"_PZ": "6.5"}}})" << false;
    QTest::newRow("passenger car")
        << R"({"BRK": {"HEADER": {"TTYPE": "PASSENGER"}, "TBRK1": {"_PZ": "6.5"}}})" << false;
    QTest::newRow("no brakes") << R"({})" << false;
}

void TestEvalUtil::isVehPress()
{
    QFETCH(QString, veh);
    QFETCH(bool, pressure);
    const QAny record = QAny::fromJson(veh);
    // Without this check a record that did not parse would pass the rows that expect false.
    QVERIFY(record.type() == QAny::Hash);
    QCOMPARE(IsVehPress(record), pressure);
}

void TestEvalUtil::isVehPressChangesNothing()
{
    // BRK and HEADER exist while TTYPE and the axle do not, so a lookup that creates what it
    // misses would show up in the text.
    const QAny record = QAny::fromJson(QStringLiteral(R"({"BRK": {"HEADER": {}}})"));
    const QString before = record.toJson();
    QVERIFY(!IsVehPress(record));
    QCOMPARE(record.toJson(), before);
}

// The lane's writer asks this on every brake store: its line is a debug line of orx.eval only.
void TestEvalUtil::isVehPressQuietByDefault()
{
    const QAny truck = truckAxle("6.5", "7");
    {
        // The block ends this capture before the next begins, as only one may exist at a time.
        CategoryCapture capture;
        QVERIFY(IsVehPress(truck));
        QCOMPARE(capture.categories(), QStringList());
    }
    // The rule is global to the process, so it is cleared after the one call that needs it and
    // later tests log as usual. The expected list has a single entry: one call writes one line.
    QLoggingCategory::setFilterRules(QStringLiteral("orx.eval.debug=true"));
    CategoryCapture capture;
    QVERIFY(IsVehPress(truck));
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(capture.categories(), QStringList { QStringLiteral("orx.eval") });
}

void TestEvalUtil::measuredBrakeDifference_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("difference");
    // The figures belong together: (3000 - 1650) / 3000 is 45 %. The other rows keep the same 45
    // and take a force away, so a filled _BDIFF alone must not be enough.
    QTest::newRow("both forces") << R"({"_BRFLEFT": "3000", "_BRFRIGHT": "1650", "_BDIFF": "45"})"
                                 << "45";
    QTest::newRow("left force only") << R"({"_BRFLEFT": "3000", "_BDIFF": "45"})"
                                     << "";
    QTest::newRow("right force only") << R"({"_BRFRIGHT": "1650", "_BDIFF": "45"})"
                                      << "";
    // A force of blanks counts as missing, just like an absent key.
    QTest::newRow("right force blank")
        << R"({"_BRFLEFT": "3000", "_BRFRIGHT": " ", "_BDIFF": "45"})"
        << "";
    QTest::newRow("no forces") << R"({"_BDIFF": "45"})"
                               << "";
}

// A difference is a measurement only beside both of its forces.
void TestEvalUtil::measuredBrakeDifference()
{
    QFETCH(QString, section);
    QTEST(::measuredBrakeDifference(json(section), "_BDIFF", "_BRFLEFT", "_BRFRIGHT"),
          "difference");
}

void TestEvalUtil::brkEff_data()
{
    QTest::addColumn<QAny>("veh");
    QTest::addColumn<QString>("expected");
    // The TBRKTOT object is left open so that a row can add _RESULTS2 before closing it. Every
    // total has a number of its own, so the expected figure shows which key was read.
    const char totals[] = R"("TBRKTOT": {"_TOTEFFU": "51", "_TOTEFFL": "52", "_TOTEFFU2": "53",
        "_TOTEFFL2": "54", "_TOTEFFHBRTRUTW": "20", "_TOTEFFHBRTRUMW": "21")";
    // Two choices decide the service brake: an axle pressure selects the L totals over the U
    // totals, and R2 selects the second run. Both give _TOTEFFL2, 54; pressure alone gives 52, the
    // second run alone 53, and neither 51. The two HBR figures stay the same throughout.
    QTest::newRow("truck pressure run 2")
        << json(QStringLiteral(R"({"BRK": {"HEADER": {"TTYPE": "TRUCK"}, "TBRK1": {"_PZ": "6"},
            %1, "_RESULTS2": "R2"}}})")
                    .arg(totals))
        << R"({"HBR":"20","HBRNDM":"21","SBR":"54"})";
    QTest::newRow("truck pressure") << json(QStringLiteral(R"({"BRK": {"HEADER": {"TTYPE": "TRUCK"},
            "TBRK1": {"_PZ": "6"}, %1}}})")
                                                .arg(totals))
                                    << R"({"HBR":"20","HBRNDM":"21","SBR":"52"})";
    QTest::newRow("truck run 2") << json(
        QStringLiteral(R"({"BRK": {"HEADER": {"TTYPE": "TRUCK"}, %1, "_RESULTS2": "R2"}}})")
            .arg(totals)) << R"({"HBR":"20","HBRNDM":"21","SBR":"53"})";
    QTest::newRow("truck") << json(
        QStringLiteral(R"({"BRK": {"HEADER": {"TTYPE": "TRUCK"}, %1}}})").arg(totals))
                           << R"({"HBR":"20","HBRNDM":"21","SBR":"51"})";
    // On the passenger tester a motorcycle gets no HBR, although _DECELHBR is there. Entered by
    // hand, as in the next row, the same record gives both.
    QTest::newRow("motorcycle passenger test")
        << json(R"({"DOC": {"DOC": {"P_KATEGORIJA": "L3e"}}, "BRK": {"HEADER":
            {"TTYPE": "PASSENGER"}, "PBRKTOT": {"_DECELSBR": "55", "_DECELHBR": "30"}}})")
        << R"({"SBR":"55"})";
    QTest::newRow("motorcycle by hand")
        << json(R"({"DOC": {"DOC": {"P_KATEGORIJA": "L3e"}}, "BRK": {"HEADER":
            {"TTYPE": "MANUAL"}, "PBRKTOT": {"_DECELSBR": "55", "_DECELHBR": "30"}}})")
        << R"({"HBR":"30","SBR":"55"})";
}

void TestEvalUtil::brkEff()
{
    QFETCH(QAny, veh);
    QFETCH(QString, expected);
    const QAny eff = getBrkEff(veh);
    const QAny wanted = QAny::fromJson(expected);
    QStringList keys = eff.keys();
    QStringList wantedKeys = wanted.keys();
    keys.sort();
    wantedKeys.sort();
    // The keys are compared first and in sorted order: an additional HBR must fail, while the
    // order of the keys is of no concern.
    QCOMPARE(keys, wantedKeys);
    for (const QString &key : wantedKeys)
        QCOMPARE(eff.value(key).toString(), wanted.value(key).toString());
}

void TestEvalUtil::calcBrkWeights()
{
    // TBRK3 weighs 0 and adds nothing. TBRK11 is not one of the axles to add up, and its 9999
    // would stand out at once in the sum.
    QAny truck = json(R"({"DOC": {"DOC": {"P_MASA": "7200"}}, "BRK": {"HEADER": {"TTYPE": "TRUCK"},
        "TBRK1": {"_AXLEWEIGHT": "3000.5"}, "TBRK2": {"_AXLEWEIGHT": "4000"},
        "TBRK3": {"_AXLEWEIGHT": "0"}, "TBRK11": {"_AXLEWEIGHT": "9999"},
        "TBRKTOT": {"_TOTWEIGHTU": "7010"}}})");
    QVERIFY(::calcBrkWeights(truck));
    const QAny header = truck.value("BRK").value("HEADER");
    // 3000.5 + 4000 gives 7000.5, and 7200 - 7000.5 gives the difference of 199.5. P_MASA is
    // written out with one decimal, while MWEIGHT takes over the text of _TOTWEIGHTU unchanged.
    QCOMPARE(header.value("AXWEIGHT").toString(), QStringLiteral("7000.5"));
    QCOMPARE(header.value("WEIGHTDIFF").toString(), QStringLiteral("199.5"));
    QCOMPARE(header.value("MRVLWEIGHT").toString(), QStringLiteral("7200.0"));
    QCOMPARE(header.value("MWEIGHT").toString(), QStringLiteral("7010"));

    // With brakes entered by hand there is nothing to weigh: the function returns false and leaves
    // the header without the new keys.
    QAny manual = json(R"({"BRK": {"HEADER": {"TTYPE": "MANUAL"}}})");
    QVERIFY(!::calcBrkWeights(manual));
    QVERIFY(!manual.value("BRK").value("HEADER").contains("AXWEIGHT"));
}

// Rows of the brake-limit cases: the group's own row, with the year columns telling apart which
// rule gave the limit.
static const char LimitRows[] = R"(
    insert into orxG.evalbrk (ID, KAT, SA20100728, HA20100728, SB20100728, HB20100728,
        SB19881001, SB19890101, SB19911001) values
    (1, 'M1', 'SA-M1', 'HA-M1', 'SB-M1', 'HB-M1', '', '', 'S91-M1'),
    (2, 'M2M3', 'SA-M2M3', 'HA-M2M3', 'SB-M2M3', 'HB-M2M3', 'S88', 'S89', 'S91'),
    (3, 'N1', 'SA-N1', 'HA-N1', 'SB-N1', 'HB-N1', '', '', ''),
    (4, 'O1', 'SA-O1', '', '', '', '', '', ''),
    (5, 'O2O3O4DA', 'SA-DA', '', '', '', '', '', ''),
    (6, 'O2O3O4DB', 'SA-DB', '', '', '', '', '', ''),
    (7, 'T', 'SA-T', '', '', '', '', '', ''))";

void TestEvalUtil::brkLimits_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("sbr");
    QTest::addColumn<QString>("hbr");
    QTest::addColumn<QString>("note");
    // A vehicle without a date counts as registered today, so the expected note has to follow the
    // calendar.
    const QString thisYear = QString::number(QDate::currentDate().year());
    for (const EditionRow &edition : StationEditions) {
        auto row = [&](const char *name, const char *category, const char *body, const char *date,
                       const char *sbr, const char *hbr, const QString &note) {
            QTest::addRow("%s %s", edition.name, name)
                << int(edition.edition) << category << body << date << sbr << hbr << note;
        };
        row("M3 new", "M3", "", "2015-03-10", "SA-M2M3", "HA-M2M3", "leto 2015 ");
        // The pair around New Year 2012 fixes the change from the SB and HB columns to SA and HA:
        // the last day of 2011 still has the older limits.
        row("N1 before 2012", "N1", "", "2011-12-31", "SB-N1", "HB-N1", "leto 2011 &#x2039; 2010");
        row("N1 from 2012", "N1 - tovorno", "", "01.01.2012", "SA-N1", "HA-N1", "leto 2012 ");
        // For the oldest vehicles an empty column passes the question on. M1 has nothing for 1988
        // and 1989, so the 1991 column answers; N1 below has nothing there either and ends at SB.
        // The note says 1991 in both cases.
        row("1985 falls to 1991 rule", "M1", "", "1985-05-01", "S91-M1", "HB-M1",
            "leto 1985 &lsaquo; 1991");
        row("1985 all older empty", "N1", "", "1985-05-01", "SB-N1", "HB-N1",
            "leto 1985 &lsaquo; 1991");
        // The day decides, not the year: 30 September 1988 takes the 1988 column and 1 October the
        // 1989 one. HBR has no such older columns and stays with HB.
        row("1988 rule", "M2", "", "1988-09-30", "S88", "HB-M2M3", "leto 1988 &#x2039; 1988");
        row("1988-10-01 is 1989 rule", "M2", "", "1988-10-01", "S89", "HB-M2M3",
            "leto 1988 &lsaquo; 1989");
        row("O3 DB", "O3", "DB - priklopnik", "2015-01-01", "SA-DB", "", "leto 2015 ");
        // O2, O3 and O4 are split by the body code, and DA wins when both codes are present.
        row("DA before DB", "O4", "DB DA", "2015-01-01", "SA-DA", "", "leto 2015 ");
        row("O1 bare", "O1", "", "2015-01-01", "SA-O1", "", "leto 2015 ");
        row("T5", "T5", "", "2015-01-01", "SA-T", "", "leto 2015 ");
        row("no date", "N1", "", "", "SA-N1", "HA-N1", QStringLiteral("leto %1 ").arg(thisYear));
        // A year alone is no date. The note then has a gap where the year belongs, and the oldest
        // rule applies, not that of today.
        row("year alone", "M2", "", "1999", "S88", "HB-M2M3", "leto  &#x2039; 1988");
        // An apostrophe in the category must not break the query: no row matches, so the limits
        // are empty while the note is still made.
        row("apostrophe", "M'1", "", "2015-01-01", "", "", "leto 2015 ");
        row("no row", "N2", "", "2015-01-01", "", "", "leto 2015 ");
    }
}

void TestEvalUtil::brkLimits()
{
    QFETCH(int, edition);
    QFETCH(QString, category);
    QFETCH(QString, body);
    QFETCH(QString, date);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The seeded rows have to go first, or they could answer in place of the made-up ones. The new
    // rows hold names instead of numbers, so a wrong choice of row or column can be read from the
    // failure.
    QVERIFY(dbAccess()->exec(QStringLiteral("delete from orxG.evalbrk")));
    QVERIFY(dbAccess()->exec(QString::fromLatin1(LimitRows)));

    QAny veh = registered(category, date);
    veh["DOC"]["DOC"]["P_NADGRADNJA"] = body;
    const QAny limits = getBrkLimits(veh);
    QTEST(limits.value("SBR").toString(), "sbr");
    QTEST(limits.value("HBR").toString(), "hbr");
    QTEST(limits.value("NOTE").toString(), "note");
    // A limit that was not found is an empty text and not Null, also in the rows where nothing
    // matches.
    QCOMPARE(limits.value("SBR").type(), QAny::String);
}

void TestEvalUtil::brkLimitsSeeded_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("sbr");
    QTest::addColumn<QString>("hbr");
    // The same category before and after the change of rules: the service brake limit goes from 50
    // up to 58 while the parking brake stays at 16.
    QTest::newRow("M1 new") << "M1"
                            << ""
                            << "2015-01-01"
                            << "58"
                            << "16";
    QTest::newRow("M1 old") << "M1"
                            << ""
                            << "2005-01-01"
                            << "50"
                            << "16";
    QTest::newRow("N3 old") << "N3"
                            << ""
                            << "1990-01-01"
                            << "43"
                            << "16";
    // The body code alone separates this from the draw-bar trailer below: DA gives 45 and DB gives
    // 50 for the same date.
    QTest::newRow("semi-trailer") << "O4"
                                  << "DA"
                                  << "2015-01-01"
                                  << "45"
                                  << "16";
    QTest::newRow("draw-bar trailer") << "O3"
                                      << "DB"
                                      << "2015-01-01"
                                      << "50"
                                      << "16";
    // The L categories have a service brake limit and no parking brake limit, so an empty HBR is
    // the right answer here and not a failed lookup.
    QTest::newRow("L1e") << "L1e"
                         << ""
                         << "2015-01-01"
                         << "42"
                         << "";
    QTest::newRow("L6e") << "L6e"
                         << ""
                         << "2015-01-01"
                         << "40"
                         << "";
}

// A fresh station's own limits give the Directive's figures.
void TestEvalUtil::brkLimitsSeeded()
{
    QFETCH(QString, category);
    QFETCH(QString, body);
    QFETCH(QString, date);
    // Unlike in brkLimits the table is left as the station made it, so this fails when the seeded
    // figures change even though the choice of row is right.
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QAny veh = registered(category, date);
    veh["DOC"]["DOC"]["P_NADGRADNJA"] = body;
    const QAny limits = getBrkLimits(veh);
    QTEST(limits.value("SBR").toString(), "sbr");
    QTEST(limits.value("HBR").toString(), "hbr");
}

QTEST_MAIN(TestEvalUtil)
#include "tst_evalutil.moc"
