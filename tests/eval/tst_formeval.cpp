/*
 * Checks how an inspected vehicle is judged, by feeding FormEval whole vehicle records and reading
 * back what it wrote into them. A typical test takes one passing car, merges a small JSON patch
 * into it, and builds a FormEval on the result; the constructor does the evaluating, so the
 * verdict, stage columns, remarks and findings are in the record as soon as it returns. The form
 * reads its limits and catalogue through the global database access, so a ready TestStation must
 * exist first. Rows that leave the tables alone share one station, while tests that change tables
 * or settings drop it and build their own.
 */
#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "globals.h"
#include "pregledi/formeval.h"
#include "pregledi/formevalreport.h"
#include "record/visrecord.h"
#include "teststation.h"
#include "util.h"

#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// A fixture that does not parse to an object is only logged and still returned, so the test runs
// on with it. Look for this warning first when a row fails in an unexpected way.
QAny json(const QString &text)
{
    const QAny value = QAny::fromJson(text);
    if (value.type() != QAny::Hash)
        qWarning() << "fixture is not a JSON object:" << text;
    return value;
}

// Copies the patch into the record, section by section; a Null value removes the key.
void merge(QAny &record, const QAny &patch)
{
    // Sections present on both sides are entered, so a patch names just the leaf it changes. For
    // {"BRK": {"PBRKTOT": {"_DECELSBR": "57.9"}}} the walk goes down through BRK and PBRKTOT and
    // replaces one figure, while _DECELHBR beside it stays 20. A section the record lacks, such as
    // TBRKTOT, has nothing to merge with and is put in whole.
    for (const QString &key : patch.keys()) {
        const QAny value = patch.value(key);
        if (value.type() == QAny::Null)
            record.remove(key);
        else if (value.type() == QAny::Hash && record.value(key).type() == QAny::Hash)
            merge(record[key], value);
        else
            record[key] = value.clone();
    }
}

// A petrol car with a catalytic converter, first registered 2015, whose every result passes
// the limits of a fresh station (M1: 58 % / 16 %; CO 0.3 / 0.2, lambda 0.97 to 1.03).
QAny passingCar()
{
    // The stored differences agree with the stored forces: front (3000 - 2700) / 3000 = 10 %, rear
    // (2000 - 1760) / 2000 = 12 %, parking brake (1200 - 1104) / 1200 = 8 %. The axle weights 700
    // and 600 add up to the total 1300. Efficiencies 62 and 20 lie a little above 58 and 16, so a
    // patch of one figure is enough to fail one stage. There is no SPEED section, which leaves the
    // speed column unset.
    return json(QStringLiteral(R"({
        "ID": 1, "REGNO": "LJ EV-001", "STATUS": 1,
        "DOC": {"DOC": {"P_KATEGORIJA": "M1 - Osebni avtomobil", "P_DATUM1REG": "2015-01-01",
                        "P_GORIVO": "P - Bencin", "PN_GORIVOID": "1", "P_MASA": "1300"},
                "TSTCFG": {"NOBRK": "false", "NOLIG": "false", "NOEXH": "false",
                           "MANBRK": "false", "MANLIG": "false"}},
        "VIS": {"VISTEST605": {"NUMERR": 0}},
        "BRK": {"HEADER": {"TTYPE": "PASSENGER"},
                "PBRKF": {"_BDIFFRONT": "10", "_FRONTWEIGHT": "700", "_BRFFRONTLEFT": "3000",
                          "_BRFFRONTRIGHT": "2700"},
                "PBRKR": {"_BDIFREAR": "12", "_REARWEIGHT": "600", "_BRFREARLEFT": "2000",
                          "_BRFREARRIGHT": "1760"},
                "PBRKH": {"_BDIFHBR": "8", "_BRFHBRLEFT": "1200", "_BRFHBRRIGHT": "1104"},
                "PBRKTOT": {"_DECELSBR": "62", "_DECELHBR": "20", "_TOTALWEIGHT": "1300"}},
        "EXH": {"EXHAUST": {"_COB": "0.10", "_COACC": "0.10", "_LAMBDAACC": "1.00", "_PROG": "2"}},
        "LIGHTS": {"LIGHTS": {"MAINL": "P", "MAINR": "P", "DIPPL": "P", "DIPPR": "P"}}
    })"));
}

// Each call starts from a newly parsed car, so nothing a patch or an evaluation changes carries
// over into the next row.
QAny patched(const QString &patch)
{
    QAny veh = passingCar();
    merge(veh, json(patch));
    return veh;
}

// Catalogue rows the stages look up: item code, reason text.
const char *const CatalogueReasons[][2] = {
    { "1.2.1", "(a) Razlika sil zavor" },        { "1.2.1", "Razlika nad 50 %" },
    { "1.2.2", "Ne dosega zavornega učinka" },   { "1.2.2", "Pod 50 % zavornega učinka" },
    { "1.4.1", "Zavora ne deluje enakomerno" },  { "1.4.1", "Razlika nad 50 %" },
    { "1.4.2", "Ne dosega zavornega učinka" },   { "1.4.2", "Pod 50 % zavornega učinka" },
    { "10.5.1.1", "(a) Nepravilna nastavitev" }, { "8.2.1.2", "(b) Previsoke emisije CO" },
    { "8.2.1.2", "(c) Lambda izven meja" },      { "8.2.2.2", "(b) Previsoka dimnost" },
    { "10.7", "(b) Previsoka hitrost" },
};

bool fillCatalogue()
{
    // Reasons point at items through TEH_ZAP_POSTAVKA_ID, so they are deleted before the items
    // they refer to.
    if (!dbAccess()->exec(QStringLiteral("delete from orxG.A15RAZLOGI"))
        || !dbAccess()->exec(QStringLiteral("delete from orxG.A14POSTAVKE")))
        return false;
    // Incremented before use, so the first reason is stored as 501, well away from the item
    // numbers that start at 101.
    int reasonId = 500;
    QStringList items;
    for (const auto &reason : CatalogueReasons) {
        const QString item = QString::fromUtf8(reason[0]);
        // An item with two reasons appears twice in the table but is inserted once. It is appended
        // to the list before the insert, so the list size already counts it and gives the first
        // item 100 + 1.
        if (!items.contains(item)) {
            items << item;
            if (!dbAccess()->exec(
                    QStringLiteral(
                        "insert into orxG.A14POSTAVKE (ID, OZNAKA, OPIS) values (?, ?, ?)"),
                    { 100 + items.size(), item, QStringLiteral("Postavka ") + item }))
                return false;
        }
        if (!dbAccess()->exec(
                QStringLiteral("insert into orxG.A15RAZLOGI (ID, TEH_ZAP_POSTAVKA_ID, "
                               "OPIS, NAPAKA, KRITICNA_NAPAKA) values (?, ?, ?, 1, 1)"),
                { ++reasonId, 100 + items.indexOf(item) + 1, QString::fromUtf8(reason[1]) }))
            return false;
    }
    return true;
}

// The station is returned even when it did not come up, so callers have to check isReady() and
// report errorText() before they touch the database or build a form.
std::unique_ptr<TestStation> makeStation(int edition)
{
    auto station = std::make_unique<TestStation>(TestStation::Edition(edition));
    // Login and catalogue work on the station's database and session, so they are left out when
    // the station is not ready.
    if (station->isReady()) {
        // This name ends up in the findings the evaluation stores: family name, blank, first name,
        // thus "Kovač Ana" in the VISPREG fields.
        loginDialog()->setInspector(
            json(QStringLiteral(R"({"ID": 1, "LNAME": "Kovač", "FNAME": "Ana"})")));
        // A catalogue that could not be stored does not stop the test. It shows up later as
        // expected findings that are missing, with this warning as the hint to the cause.
        if (!fillCatalogue())
            qWarning() << "catalogue rows not stored";
    }
    return station;
}

// The verdict rows change no table, so they share one station per edition.
std::unique_ptr<TestStation> sharedStation;
// The starting value is not compared with an edition: while sharedStation is null, the first half
// of the condition in verdictStation already decides.
int sharedEdition = -1;

// Hands out the shared station and rebuilds it when the edition changes or when a STATION test has
// dropped it in between. The pointer stays owned by sharedStation and is valid until the next
// reset. A station that failed to start is kept as well, so the following rows of that edition
// report the same error without another attempt.
TestStation *verdictStation(int edition)
{
    if (!sharedStation || sharedEdition != edition) {
        // The old station has to be gone before the next is built. Assigning straight away would
        // run makeStation while the previous station still existed, since the right-hand side is
        // evaluated first.
        sharedStation.reset();
        sharedStation = makeStation(edition);
        sharedEdition = edition;
    }
    return sharedStation.get();
}

// Gives a test a station of its own, for tests that alter tables or settings. The shared one is
// dropped first so that two stations are not alive together, and the next verdictStation call
// builds a new one. QVERIFY2 returns from the enclosing function on failure, so the macro belongs
// directly in a test function that returns void. It declares a local named station; forms declared
// after it are destroyed before it.
#define STATION(edition)                                                                           \
    sharedStation.reset();                                                                         \
    const std::unique_ptr<TestStation> station = makeStation(edition);                             \
    QVERIFY2(station->isReady(), qPrintable(station->errorText()))

// Puts the five stage columns into one string such as "2,3,2,2,-", so a single comparison also
// catches a stage that changed without being meant to.
QString stages(const QAny &veh)
{
    QStringList values;
    // The order must match the expected strings in the test data: visual, brakes, exhaust, lights,
    // speed.
    for (const char *column : { "VISSTAT", "BRKSTAT", "EXHSTAT", "LIGHTSSTAT", "SPEEDSTAT" }) {
        const QAny value = veh.value(QLatin1String(column));
        // A column that is absent and one stored with a type other than integer both give "-".
        // Expecting a digit therefore checks the stored type too.
        values << (value.type() == QAny::Integer ? value.toString() : QStringLiteral("-"));
    }
    return values.join(QLatin1Char(','));
}

// Collects REM1, REM2 and so on up to the first number that is missing. A record with REM1 and
// REM3 gives one entry, so remarks behind a gap are not seen here; remarkSlots reads its slots
// directly for that reason.
QStringList remarks(const QAny &veh)
{
    QStringList lines;
    const QAny section = veh.value("REMARK").value("REMARK");
    for (int n = 1; section.contains(QStringLiteral("REM%1").arg(n)); ++n)
        lines << section.value(QStringLiteral("REM%1").arg(n)).toString();
    return lines;
}

// "item:grade" per finding the evaluation added, the item being the first word of its text.
QStringList findings(const QAny &veh)
{
    QStringList list;
    for (const VisFinding &finding : readVisFindings(veh.value("VIS")))
        if (finding.remark == QLatin1String("Opomba evaluacije"))
            list << finding.description.section(QLatin1Char(' '), 0, 0) + QLatin1Char(':')
                    + finding.grade;
    return list;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, calling a slot with the suffix
// _data first to fill the rows. The three tests from readingThatDoesNotRead to figuresAsMeasured
// stand next to each other and all use the shared field station, so one station serves them all.
// Moving a STATION test between them costs a rebuild.
class TestFormEval : public QObject
{
    Q_OBJECT

private slots:
    // Destroys the shared station while the application object still exists. Left to the static
    // destructor, it would be torn down after main has returned.
    void cleanupTestCase() { sharedStation.reset(); }
    void verdict_data();
    void verdict();
    void missingBrakeLimits_data();
    void missingBrakeLimits();
    void missingExhaustLimits_data();
    void missingExhaustLimits();
    void unreadLimits_data();
    void unreadLimits();
    void euro6RowDecides_data();
    void euro6RowDecides();
    void missingEuro6Row_data();
    void missingEuro6Row();
    void readingThatDoesNotRead_data();
    void readingThatDoesNotRead();
    void readingAtItsLimit_data();
    void readingAtItsLimit();
    void figuresAsMeasured_data();
    void figuresAsMeasured();
    void evaluatingTwiceGivesTheSameRecord();
    void findingStoredAsTheVisualPanelDoes();
    void remarkSlots();
    void seededCatalogueHasEveryFinding();
    void reportPane();
    void splitterRoundTrip();
    void getVehIsDeepCopy();
    void indicatorStyle_data();
    void indicatorStyle();
    void reportLines();
    void lampFault_data();
    void lampFault();
    void tec22Rules();
    void sledMixed_data();
    void sledMixed();
    void screenshot();
};

// The central table of verdicts, run on each edition. A row gives a patch for the passing car and
// everything the evaluation must leave behind; fields the patch does not mention keep their
// passing values.
void TestFormEval::verdict_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("patch");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("stages");
    QTest::addColumn<QString>("remarks");
    QTest::addColumn<QString>("findings");
    struct Case
    {
        const char *name;
        const char *patch;
        // Expected verdict: 2 passed, 4 failed with a defect, 5 failed as dangerous, 1 left open
        // because a stage could not be judged. A stage of 0 does not settle this alone. With
        // PBRKTOT absent the brake stage is 0 and the verdict still 2, but with an efficiency of
        // "nan" the stage is 0 and the verdict 1.
        int status;
        const char *stages; // VIS,BRK,EXH,LIG,SPEED
        // Remarks are separated by "|" and compared in order, character by character. Some texts
        // end in a blank, as in "EV: DZA Razlika > 30% ", and the blank has to stay.
        const char *remarks;
        // Written as item:grade and separated by "|", in the order the evaluation adds them; N
        // goes with stage 3 and K with stage 5.
        const char *findings;
    };
    // Limits are tested from both sides. The service brake needs 58, so 58 passes, 57.9 is a
    // defect, 29 is exactly half and still a defect, and 28 is dangerous. A difference may be 30;
    // above that it is a defect up to and including 50, and 50.1 is dangerous. A parking brake of
    // 7 against 16 is below half, and the row expects two dangerous findings for it, 1.4.2 and
    // 1.4.1, although the measured difference is 8.
    const Case cases[] = {
        { "all OK", "{}", 2, "2,2,2,2,-", "", "" },
        { "service brake equal to limit", R"({"BRK": {"PBRKTOT": {"_DECELSBR": "58"}}})", 2,
          "2,2,2,2,-", "", "" },
        { "service brake just below", R"({"BRK": {"PBRKTOT": {"_DECELSBR": "57.9"}}})", 4,
          "2,3,2,2,-", "EV: DZA prenizka 57.9 < 58", "1.2.2:N" },
        { "service brake at half limit", R"({"BRK": {"PBRKTOT": {"_DECELSBR": "29"}}})", 4,
          "2,3,2,2,-", "EV: DZA prenizka 29 < 58", "1.2.2:N" },
        { "service brake critical, parking below",
          R"({"BRK": {"PBRKTOT": {"_DECELSBR": "28", "_DECELHBR": "10"}}})", 5, "2,5,2,2,-",
          "EV: DZA prenizka 28 < 58|EV: PZA prenizka 10 < 16", "1.2.2:K|1.4.2:N" },
        { "critical parking brake", R"({"BRK": {"PBRKTOT": {"_DECELHBR": "7"}}})", 5, "2,5,2,2,-",
          "EV: PZA prenizka 7 < 16|EV: PZA Razlika > 50% ", "1.4.2:K|1.4.1:K" },
        { "difference 30 passes", R"({"BRK": {"PBRKF": {"_BDIFFRONT": "30"}}})", 2, "2,2,2,2,-", "",
          "" },
        { "difference above 30", R"({"BRK": {"PBRKR": {"_BDIFREAR": "30.1"}}})", 4, "2,3,2,2,-",
          "EV: DZA Razlika > 30% ", "1.2.1:N" },
        { "difference 50 is a defect", R"({"BRK": {"PBRKF": {"_BDIFFRONT": "50"}}})", 4,
          "2,3,2,2,-", "EV: DZA Razlika > 30% ", "1.2.1:N" },
        { "difference above 50", R"({"BRK": {"PBRKF": {"_BDIFFRONT": "50.1"}}})", 5, "2,5,2,2,-",
          "EV: DZA Razlika > 50% ", "1.2.1:K" },
        { "parking difference above 30", R"({"BRK": {"PBRKH": {"_BDIFHBR": "31"}}})", 4,
          "2,3,2,2,-", "EV: PZA Razlika > 30% ", "1.4.1:N" },
        { "truck second run",
          R"({"DOC": {"DOC": {"P_KATEGORIJA": "N3", "P_GORIVO": "D - Dizel", "PN_GORIVOID": "2"}},
              "EXH": {"EXHAUST": {"_OPAC": "0.5"}},
              "BRK": {"HEADER": {"TTYPE": "TRUCK"}, "PBRKF": null, "PBRKR": null, "PBRKH": null,
                      "PBRKTOT": null,
                      "TBRKTOT": {"_RESULTS2": "R2", "_TOTEFFU": "10", "_TOTEFFU2": "55",
                                  "_TOTEFFHBRTRUTW": "20"},
                      "TBRK1": {"_AXLETYPE": "1", "_BDIFF": "60"},
                      "TBRK11": {"_AXLETYPE": "1", "_BDIFF": "35", "_BRFLEFT": "3100",
                                 "_BRFRIGHT": "2015"},
                      "TBRK12": {"_AXLETYPE": "2", "_BDIFF": "10"}}})",
          4, "2,3,2,2,-", "EV: DZA Razlika > 30% ", "1.2.1:N" },
        // A difference needs both forces: one beside a single force is no measurement.
        { "difference beside one force",
          R"({"BRK": {"PBRKF": {"_BRFFRONTRIGHT": "", "_BDIFFRONT": "45"}}})", 2, "2,2,2,2,-",
          "", "" },
        // The parking brake of a truck with two runs is judged from run 1, as its efficiency.
        { "truck second run, parking difference of run 2 not judged",
          R"({"DOC": {"DOC": {"P_KATEGORIJA": "N3", "P_GORIVO": "D - Dizel", "PN_GORIVOID": "2"}},
              "EXH": {"EXHAUST": {"_OPAC": "0.5"}},
              "BRK": {"HEADER": {"TTYPE": "TRUCK"}, "PBRKF": null, "PBRKR": null, "PBRKH": null,
                      "PBRKTOT": null,
                      "TBRKTOT": {"_RESULTS2": "R2", "_TOTEFFU": "10", "_TOTEFFU2": "55",
                                  "_TOTEFFHBRTRUTW": "20"},
                      "TBRK2": {"_AXLETYPE": "2", "_BDIFF": "10", "_BRFLEFT": "1500",
                                "_BRFRIGHT": "1350"},
                      "TBRK12": {"_AXLETYPE": "2", "_BDIFF": "45", "_BRFLEFT": "1500",
                                 "_BRFRIGHT": "825"}}})",
          2, "2,2,2,2,-", "", "" },
        { "truck second run, parking difference of run 1",
          R"({"DOC": {"DOC": {"P_KATEGORIJA": "N3", "P_GORIVO": "D - Dizel", "PN_GORIVOID": "2"}},
              "EXH": {"EXHAUST": {"_OPAC": "0.5"}},
              "BRK": {"HEADER": {"TTYPE": "TRUCK"}, "PBRKF": null, "PBRKR": null, "PBRKH": null,
                      "PBRKTOT": null,
                      "TBRKTOT": {"_RESULTS2": "R2", "_TOTEFFU": "10", "_TOTEFFU2": "55",
                                  "_TOTEFFHBRTRUTW": "20"},
                      "TBRK2": {"_AXLETYPE": "2", "_BDIFF": "45", "_BRFLEFT": "1500",
                                "_BRFRIGHT": "825"},
                      "TBRK12": {"_AXLETYPE": "2", "_BDIFF": "10", "_BRFLEFT": "1500",
                                 "_BRFRIGHT": "1350"}}})",
          4, "2,3,2,2,-", "EV: PZA Razlika > 30% ", "1.4.1:N" },
        // Run 2 is there only when marked: an empty mark is one run, judged from its axles.
        { "truck one run, empty run 2 mark",
          R"({"DOC": {"DOC": {"P_KATEGORIJA": "N3", "P_GORIVO": "D - Dizel", "PN_GORIVOID": "2"}},
              "EXH": {"EXHAUST": {"_OPAC": "0.5"}},
              "BRK": {"HEADER": {"TTYPE": "TRUCK"}, "PBRKF": null, "PBRKR": null, "PBRKH": null,
                      "PBRKTOT": null,
                      "TBRKTOT": {"_RESULTS2": "", "_TOTEFFU": "55", "_TOTEFFHBRTRUTW": "20"},
                      "TBRK1": {"_AXLETYPE": "1", "_BDIFF": "10", "_BRFLEFT": "3000",
                                "_BRFRIGHT": "2700"},
                      "TBRK2": {"_AXLETYPE": "1", "_BDIFF": "45", "_BRFLEFT": "3000",
                                "_BRFRIGHT": "1650"}}})",
          4, "2,3,2,2,-", "EV: DZA Razlika > 30% ", "1.2.1:N" },
        // A trailer's third axle: a difference without its forces is no measurement.
        { "axle difference without forces",
          R"({"DOC": {"DOC": {"P_KATEGORIJA": "N3", "P_GORIVO": "D - Dizel", "PN_GORIVOID": "2"}},
              "EXH": {"EXHAUST": {"_OPAC": "0.5"}},
              "BRK": {"HEADER": {"TTYPE": "TRUCK"}, "PBRKF": null, "PBRKR": null, "PBRKH": null,
                      "PBRKTOT": null,
                      "TBRKTOT": {"_TOTEFFU": "55", "_TOTEFFHBRTRUTW": "20"},
                      "TBRK1": {"_AXLETYPE": "1", "_BDIFF": "10", "_BRFLEFT": "3000",
                                "_BRFRIGHT": "2700"},
                      "TBRK2": {"_AXLETYPE": "2", "_BDIFF": "5", "_BRFLEFT": "1500",
                                "_BRFRIGHT": "1425"},
                      "TBRK3": {"_AXLETYPE": "1", "_BDIFF": "45"}}})",
          2, "2,2,2,2,-", "", "" },
        { "lamp faults", R"({"LIGHTS": {"LIGHTS": {"MAINL": "L", "DIPPR": "V", "FOGL": "AX"}}})", 4,
          "2,2,2,3,-", "EV: Dolga luč levo: napaka|EV: Zasenčena luč desno: napaka", "10.5.1.1:N" },
        { "lamp codes that pass",
          R"({"LIGHTS": {"LIGHTS": {"MAINL": "D", "MAINR": " V", "DIPPL": "----", "DIPPR": "/"}}})",
          2, "2,2,2,2,-", "", "" },
        { "no headlamp results", R"({"LIGHTS": null})", 2, "2,2,2,-,-",
          "EV: Ni meritev svetlobnih teles!", "" },
        { "smoke equal to limit",
          R"({"DOC": {"DOC": {"P_GORIVO": "D - Dizel", "PN_GORIVOID": "2"}},
              "EXH": {"EXHAUST": {"_OPAC": "1.5", "_COB": null}}})",
          2, "2,2,2,2,-", "", "" },
        { "smoke above limit",
          R"({"DOC": {"DOC": {"P_GORIVO": "D - Dizel", "PN_GORIVOID": "2"}},
              "EXH": {"EXHAUST": {"_OPAC": "1.6", "_COB": null}}})",
          4, "2,2,3,2,-", "EV: Napaka visoka dimnost 1.5 < 1.6", "8.2.2.2:N" },
        { "Euro 6 window M1",
          R"({"DOC": {"DOC": {"P_GORIVO": "D - Dizel", "PN_GORIVOID": "2", "EURO6": "true",
                              "P_DATUM1REG": "2014-09-01"}},
              "EXH": {"EXHAUST": {"_OPAC": "1.0", "_COB": null}}})",
          4, "2,2,3,2,-", "EV: Napaka visoka dimnost 0.7 < 1.0", "8.2.2.2:N" },
        { "after Euro 6 window M1",
          R"({"DOC": {"DOC": {"P_GORIVO": "D - Dizel", "PN_GORIVOID": "2",
                              "P_DATUM1REG": "2015-09-01"}},
              "EXH": {"EXHAUST": {"_OPAC": "0.8", "_COB": null}}})",
          4, "2,2,3,2,-", "EV: Napaka visoka dimnost 0.7 < 0.8", "8.2.2.2:N" },
        { "turbo diesel before 2008-07",
          R"({"DOC": {"DOC": {"P_GORIVO": "D - Dizel", "PN_GORIVOID": "3",
                              "P_DATUM1REG": "2008-06-30"}},
              "EXH": {"EXHAUST": {"_OPAC": "2.9", "_COB": null}}})",
          2, "2,2,2,2,-", "", "" },
        { "diesel before 2008-07",
          R"({"DOC": {"DOC": {"P_GORIVO": "D - Dizel", "PN_GORIVOID": "2",
                              "P_DATUM1REG": "2008-06-30"}},
              "EXH": {"EXHAUST": {"_OPAC": "2.9", "_COB": null}}})",
          4, "2,2,3,2,-", "EV: Napaka visoka dimnost 2.5 < 2.9", "8.2.2.2:N" },
        { "failed smoke measurement",
          R"({"DOC": {"DOC": {"P_GORIVO": "D - Dizel", "PN_GORIVOID": "2"}},
              "EXH": {"EXHAUST": {"_OPAC": "-,--", "_COB": null}}})",
          4, "2,2,3,2,-", "EV: Napaka - neuspešna meritev ", "8.2.2.2:N" },
        { "diesel before 1980",
          R"({"DOC": {"DOC": {"P_GORIVO": "D - Dizel", "PN_GORIVOID": "2",
                              "P_DATUM1REG": "1979-12-31"}},
              "EXH": {"EXHAUST": {"_OPAC": "5", "_COB": null}}})",
          2, "2,2,0,2,-", "EV: Meritev dimnosti niso potrebne - leto < 1980!", "" },
        { "catalyst CO equal to limit", R"({"EXH": {"EXHAUST": {"_COB": "0.3"}}})", 2, "2,2,2,2,-",
          "", "" },
        { "catalyst CO and lambda fail",
          R"({"EXH": {"EXHAUST": {"_COB": "0.31", "_COACC": "0,25", "_LAMBDAACC": "1.04"}}})", 4,
          "2,2,3,2,-",
          "Katalizator:EV: CO previsok 0.31 > 0.3|"
          "Katalizator:EV: CO pov.obr. previsok 0.25 > 0.2|"
          "Katalizator:EV: Lambda faktor previsok 1.04 > 1.03",
          "8.2.1.2:N|8.2.1.2:N" },
        { "catalyst before 2002-07",
          R"({"DOC": {"DOC": {"P_DATUM1REG": "2002-06-30"}},
              "EXH": {"EXHAUST": {"_COB": "0.5", "_COACC": "0.3", "_LAMBDAACC": "0.97"}}})",
          2, "2,2,2,2,-", "", "" },
        { "no catalyst CO limit 1985",
          R"({"DOC": {"DOC": {"P_DATUM1REG": "1985-01-01", "PN_GORIVOID": "0"}},
              "EXH": {"EXHAUST": {"_PROG": "1", "_COB": "4.5"}}})",
          2, "2,2,2,2,-", "", "" },
        { "no catalyst CO above 1987 limit",
          R"({"DOC": {"DOC": {"P_DATUM1REG": "1987-01-01", "PN_GORIVOID": "0"}},
              "EXH": {"EXHAUST": {"_PROG": "1", "_COB": "3.6"}}})",
          4, "2,2,3,2,-", "EV: Napaka visok CO 3.6 > 3.5", "8.2.1.2:N" },
        { "fuel not chosen", R"({"DOC": {"DOC": {"P_GORIVO": "", "PN_GORIVOID": "5"}}})", 2,
          "2,2,1,2,-", "EV: Vrsta goriva ni izbrana !", "" },
        { "moped speed 45.0",
          R"({"DOC": {"DOC": {"P_KATEGORIJA": "L1e"}}, "EXH": null,
              "BRK": {"PBRKTOT": {"_DECELSBR": "42"}}, "SPEED": {"SPEED": {"_SPEED": "45,0"}}})",
          2, "2,2,-,2,2", "", "" },
        { "moped speed 45.1",
          R"({"DOC": {"DOC": {"P_KATEGORIJA": "L1e"}}, "EXH": null,
              "BRK": {"PBRKTOT": {"_DECELSBR": "42"}}, "SPEED": {"SPEED": {"_SPEED": "45.1"}}})",
          4, "2,2,-,2,3", "EV: Previsoka hitrost 45.1", "10.7:N" },
        { "visual grades P and N",
          R"({"VIS": {"VISTEST605": {"NUMERR": 2, "VISOCENA1": "P", "VISOCENA2": "N"}}})", 4,
          "3,2,2,2,-", "", "" },
        { "visual grades P and K",
          R"({"VIS": {"VISTEST605": {"NUMERR": 2, "VISOCENA1": "P", "VISOCENA2": "K"}}})", 5,
          "5,2,2,2,-", "", "" },
        { "visual grade lower case", R"({"VIS": {"VISTEST605": {"NUMERR": 1, "VISOCENA1": "p"}}})",
          2, "2,2,2,2,-", "", "" },
        { "no tests wanted",
          R"({"DOC": {"TSTCFG": {"NOBRK": "true", "NOLIG": "true", "NOEXH": "true"}}})", 2,
          "2,0,0,0,-",
          "EV: Meritve zavornih učinkov niso zahtevane!|EV: Meritve plinov niso zahtevane!|"
          "EV: Meritve svetlobnih teles niso zahtevane!",
          "" },
        { "brakes by hand skip differences",
          R"({"DOC": {"TSTCFG": {"MANBRK": "true"}}, "BRK": {"HEADER": {"TTYPE": "MANUAL"},
              "PBRKF": {"_BDIFFRONT": "70"}}})",
          2, "2,2,2,2,-", "", "" },
        { "no brake results", R"({"BRK": {"PBRKTOT": null}})", 2, "2,0,2,2,-",
          "EV: Ni meritev zavornih učinkov!", "" },
        // Numbers that the number reader refuses count as missing: never passed.
        { "hand-entered nan efficiency",
          R"({"DOC": {"TSTCFG": {"MANBRK": "true"}}, "BRK": {"HEADER": {"TTYPE": "MANUAL"},
              "PBRKTOT": {"_DECELSBR": "nan"}}})",
          1, "2,0,2,2,-", "EV: Ni meritev zavornih učinkov!", "" },
        { "hand-entered inf efficiency",
          R"({"DOC": {"TSTCFG": {"MANBRK": "true"}}, "BRK": {"HEADER": {"TTYPE": "MANUAL"},
              "PBRKTOT": {"_DECELSBR": "inf"}}})",
          1, "2,0,2,2,-", "EV: Ni meritev zavornih učinkov!", "" },
        { "efficiency with exponent", R"({"BRK": {"PBRKTOT": {"_DECELSBR": "1e9"}}})", 1,
          "2,0,2,2,-", "EV: Ni meritev zavornih učinkov!", "" },
        { "negative parking efficiency", R"({"BRK": {"PBRKTOT": {"_DECELHBR": "-80"}}})", 1,
          "2,0,2,2,-", "EV: Ni meritev zavornih učinkov!", "" },
        { "difference nan", R"({"BRK": {"PBRKF": {"_BDIFFRONT": "nan"}}})", 1, "2,0,2,2,-",
          "EV: Ni meritev zavornih učinkov!", "" },
        { "smoke nan",
          R"({"DOC": {"DOC": {"P_GORIVO": "D - Dizel", "PN_GORIVOID": "2"}},
              "EXH": {"EXHAUST": {"_OPAC": "nan", "_COB": null}}})",
          1, "2,2,0,2,-", "EV: Ni meritev izpušnih plinov!", "" },
        { "CO inf", R"({"EXH": {"EXHAUST": {"_COB": "inf"}}})", 1, "2,2,0,2,-",
          "EV: Ni meritev izpušnih plinov!", "" },
        // Dangerous below the exact half of the required figure (N1 before 2012: 45 %).
        { "service brake just below the exact half",
          R"({"DOC": {"DOC": {"P_KATEGORIJA": "N1 - Lahko tovorno vozilo",
                              "P_DATUM1REG": "2010-01-01"}},
              "BRK": {"PBRKTOT": {"_DECELSBR": "22.4"}}})",
          5, "2,5,2,2,-", "EV: DZA prenizka 22.4 < 45", "1.2.2:K" },
        { "service brake at the exact half",
          R"({"DOC": {"DOC": {"P_KATEGORIJA": "N1 - Lahko tovorno vozilo",
                              "P_DATUM1REG": "2010-01-01"}},
              "BRK": {"PBRKTOT": {"_DECELSBR": "22.5"}}})",
          4, "2,3,2,2,-", "EV: DZA prenizka 22.5 < 45", "1.2.2:N" },
        // The category label holds an "L": the code decides, the parking brake is judged.
        { "N1 with its label, parking brake below",
          R"({"DOC": {"DOC": {"P_KATEGORIJA": "N1 - Lahko tovorno vozilo"}},
              "BRK": {"PBRKTOT": {"_DECELHBR": "15.9"}}})",
          4, "2,3,2,2,-", "EV: PZA prenizka 15.9 < 16", "1.4.2:N" },
        // Register limits written with a decimal comma.
        { "register smoke limit with comma",
          R"({"DOC": {"DOC": {"P_GORIVO": "D - Dizel", "PN_GORIVOID": "2",
                              "BP_CBPLINIMRVL": "true"},
                      "XMLPOD": {"KorAbsorpKoef": "0,5"}},
              "EXH": {"EXHAUST": {"_OPAC": "1.0", "_COB": null}}})",
          4, "2,2,3,2,-", "EV: Napaka visoka dimnost 0.5 < 1.0", "8.2.2.2:N" },
        { "register catalyst limits with comma",
          R"({"DOC": {"DOC": {"BP_CBPLINIMRVL": "true"},
                      "XMLPOD": {"VsebinaCO1": "0,5", "VsebinaCO2": "0,3",
                                 "VrednostLambda": "0,97-1,03"}},
              "EXH": {"EXHAUST": {"_COB": "0.4"}}})",
          2, "2,2,2,2,-", "", "" },
        // Without a decimal separator in the high-idle CO there is no catalyst: limit 3.5.
        { "catalyst needs a separator in _COACC",
          R"({"EXH": {"EXHAUST": {"_COB": "0.4", "_COACC": "0"}}})", 2, "2,2,2,2,-", "", "" },
    };
    // Editions form the outer loop so that all rows of one edition run in a row. With the loops
    // swapped, verdictStation would have to rebuild the station for nearly each row.
    for (const EditionRow &edition : StationEditions) {
        for (const Case &c : cases) {
            // Patches, remarks and findings are decoded as UTF-8 because they can hold letters
            // such as "č", while the stage strings are digits, commas and dashes. The edition in
            // the row name keeps equal cases of different editions apart.
            QTest::addRow("%s %s", edition.name, c.name)
                << int(edition.edition) << QString::fromUtf8(c.patch) << c.status
                << QString::fromLatin1(c.stages) << QString::fromUtf8(c.remarks)
                << QString::fromUtf8(c.findings);
        }
    }
}

// Builds the form on a patched car and compares all that the evaluation left in the record with
// the row.
void TestFormEval::verdict()
{
    QFETCH(int, edition);
    QFETCH(QString, patch);
    QFETCH(int, status);
    // Has to come before the form, whose constructor reads the limits and the catalogue from this
    // station.
    TestStation *station = verdictStation(edition);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));

    QAny veh = patched(patch);
    // The constructor evaluates at once and writes its results into veh, so no further call is
    // needed before the checks below.
    FormEval form(nullptr, veh);
    QCOMPARE(form.getStatus(), status);
    // The status must be stored as a number. Comparing the converted value alone would also accept
    // the text "2".
    QCOMPARE(veh.value("STATUS").type(), QAny::Integer);
    QCOMPARE(int(veh.value("STATUS").toLongLong()), status);
    // Fetched here, this local hides the helper function of the same name, which is why the
    // helpers are called with a leading "::" below.
    QFETCH(QString, remarks);
    QFETCH(QString, findings);
    QTEST(stages(veh), "stages");
    // Splitting an empty string would give a list with one empty entry. Skipping empty parts turns
    // an expectation of "" into an empty list, which is what the helper returns when there are no
    // remarks.
    QCOMPARE(::remarks(veh), remarks.split(QLatin1Char('|'), Qt::SkipEmptyParts));
    QCOMPARE(::findings(veh), findings.split(QLatin1Char('|'), Qt::SkipEmptyParts));
}

// Four ways in which the brake limits of class M1 can be unusable: no row for the class, no rows
// at all, an empty figure, and a figure that is not a number.
void TestFormEval::missingBrakeLimits_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("statement");
    for (const EditionRow &edition : StationEditions) {
        // The rows of the other classes stay in the table, so this case also shows that the car is
        // not judged by the limits of another class.
        QTest::addRow("%s no row", edition.name)
            << int(edition.edition) << "delete from orxG.evalbrk where KAT='M1'";
        QTest::addRow("%s empty table", edition.name)
            << int(edition.edition) << "delete from orxG.evalbrk";
        QTest::addRow("%s empty parking-brake figure", edition.name)
            << int(edition.edition) << "update orxG.evalbrk set HA20100728='' where KAT='M1'";
        // The text "inf" must be refused as a limit, just as it is refused as a measured value in
        // the verdict rows.
        QTest::addRow("%s limit that does not read", edition.name)
            << int(edition.edition) << "update orxG.evalbrk set SA20100728='inf' where KAT='M1'";
    }
}

// Without a legal value the brakes are not evaluated, never passed.
void TestFormEval::missingBrakeLimits()
{
    QFETCH(int, edition);
    QFETCH(QString, statement);
    STATION(edition);
    // The table is changed after the station is up and before the form is built, since the form
    // reads the limits in its constructor.
    QVERIFY(dbAccess()->exec(statement));

    QAny veh = passingCar();
    FormEval form(nullptr, veh);
    QCOMPARE(int(veh.value("BRKSTAT").toLongLong()), 0);
    QCOMPARE(remarks(veh), QStringList { "EV: Ni zakonskih vrednosti zavor!" });
    // Not passed: the inspection stays open and End refuses to close it.
    QCOMPARE(form.getStatus(), 1);
    // The reason for the open stage is the same text as the remark, so what the form reports and
    // what the record holds cannot drift apart unnoticed.
    QCOMPARE(form.unjudgedStage(), QStringLiteral("EV: Ni zakonskih vrednosti zavor!"));
    QVERIFY(findings(veh).isEmpty());
    auto *report = form.findChild<FormEvalReport *>();
    // The line for good brakes must not show in the report either; a reader of the pane would take
    // it for a pass.
    QVERIFY(!report->plainText().contains(QStringLiteral("Zavore OK")));
}

void TestFormEval::missingExhaustLimits_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("patch");
    QTest::addColumn<QString>("statement");
    // The catalyst car of 2015 reads the fourth row, the car without one the second.
    const char *const catalyst = "{}";
    // A high-idle CO without a decimal separator marks the car as one without a catalyst, so "0"
    // is enough to switch it to the other kind of limits.
    const char *const noCatalyst = R"({"EXH": {"EXHAUST": {"_COACC": "0"}}})";
    for (const EditionRow &edition : StationEditions) {
        QTest::addRow("%s catalyst, empty table", edition.name)
            << int(edition.edition) << catalyst << "delete from orxG.evalexh";
        // Rows 1 to 3 remain, which shows that an earlier row does not stand in for the missing
        // fourth. The row below for the car without a catalyst does the same and leaves row 1.
        QTest::addRow("%s catalyst, no row", edition.name)
            << int(edition.edition) << catalyst << "delete from orxG.evalexh where ID>=4";
        QTest::addRow("%s catalyst, limit that does not read", edition.name)
            << int(edition.edition) << catalyst << "update orxG.evalexh set LAMBDAMAX='x'";
        QTest::addRow("%s no catalyst, empty table", edition.name)
            << int(edition.edition) << noCatalyst << "delete from orxG.evalexh";
        QTest::addRow("%s no catalyst, no row", edition.name)
            << int(edition.edition) << noCatalyst << "delete from orxG.evalexh where ID>=2";
    }
}

// An exhaust that cannot be judged is not judged, never passed.
void TestFormEval::missingExhaustLimits()
{
    // Each row needs a station of its own, because the statement empties or spoils a table that
    // later rows expect to be intact.
    QFETCH(int, edition);
    QFETCH(QString, patch);
    QFETCH(QString, statement);
    STATION(edition);
    QVERIFY(dbAccess()->exec(statement));

    QAny veh = patched(patch);
    FormEval form(nullptr, veh);
    const QString remark = QStringLiteral("EV: Ni zakonskih vrednosti izpušnih plinov!");
    // Just the exhaust stage is 0. The brakes and lights keep their 2, so one missing limit does
    // not keep the other stages from being judged.
    QCOMPARE(stages(veh), QStringLiteral("2,2,0,2,-"));
    QCOMPARE(remarks(veh), QStringList { remark });
    QCOMPARE(form.getStatus(), 1);
    QCOMPARE(int(veh.value("STATUS").toLongLong()), 1);
    QCOMPARE(form.unjudgedStage(), remark);
    QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("pushButtonStatus"))->text(),
             QStringLiteral("Ni ocenjeno"));
}

// Covers limits that could not be read, as opposed to limits that are absent: the remark then says
// that the database did not answer. The field rows drop the table, and the network rows make the
// server cut a reply.
void TestFormEval::unreadLimits_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("statement");
    // How many query replies get through before one is cut: 0 hits the first query, 2 the third.
    // With -1 no server fault is set and the statement causes the failure.
    QTest::addColumn<int>("cutQuery");
    QTest::addColumn<QString>("stages");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("patch");
    const QString brakes = QStringLiteral(
        "EV: Zakonskih vrednosti zavor ni bilo mogoče prebrati, baza ni odgovorila!");
    const QString exhaust = QStringLiteral(
        "EV: Zakonskih vrednosti izpušnih plinov ni bilo mogoče prebrati, baza ni odgovorila!");
    // A diesel M1 of 2016 is judged by the Euro 6 rule of its class.
    const QString diesel = QStringLiteral(
        R"({"DOC": {"DOC": {"P_GORIVO": "D - Dizel", "PN_GORIVOID": "2",
                            "P_DATUM1REG": "2016-01-01"}},
            "EXH": {"EXHAUST": {"_OPAC": "0.5", "_COB": null}}})");
    QTest::newRow("field brake limits table missing")
        << int(TestStation::Field) << "drop table orxG.evalbrk" << -1 << "2,0,2,2,-" << brakes
        << "{}";
    QTest::newRow("field exhaust limits table missing")
        << int(TestStation::Field) << "drop table orxG.evalexh" << -1 << "2,2,0,2,-" << exhaust
        << "{}";
    // The passing car runs on petrol and is judged by CO and lambda, so the diesel patch is what
    // brings the Euro 6 rules into play. The network row that cuts the third reply needs it for
    // the same reason.
    QTest::newRow("field Euro 6 rules table missing")
        << int(TestStation::Field) << "drop table orxG.evaleuro6" << -1 << "2,2,0,2,-" << exhaust
        << diesel;
    // The brake limits are the evaluation's first query, the exhaust limits its second, the
    // Euro 6 rule its third.
    QTest::newRow("network brake limits reply cut")
        << int(TestStation::Network) << "" << 0 << "2,0,2,2,-" << brakes << "{}";
    QTest::newRow("network exhaust limits reply cut")
        << int(TestStation::Network) << "" << 1 << "2,2,0,2,-" << exhaust << "{}";
    QTest::newRow("network Euro 6 rule reply cut")
        << int(TestStation::Network) << "" << 2 << "2,2,0,2,-" << exhaust << diesel;
}

// A read that failed says so: the limits are unknown, not absent, and nothing passes on them.
void TestFormEval::unreadLimits()
{
    QFETCH(int, edition);
    QFETCH(QString, statement);
    QFETCH(int, cutQuery);
    QFETCH(QString, remark);
    QFETCH(QString, patch);
    STATION(edition);
    station->setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    // The network rows carry no statement; their tables stay intact and the failure comes from the
    // server.
    if (!statement.isEmpty())
        QVERIFY(dbAccess()->exec(statement));
    QAny veh = patched(patch);
    // The message strip is reached through a global function and may still hold texts from an
    // earlier evaluation. Emptying it makes the checks at the end speak about this form alone.
    sysMsgStrip()->onClearMsg();
    // Set last, right before the form, because the fault counts queries. A query made in between
    // would use up the count and the cut would hit a different read.
    if (cutQuery >= 0)
        QVERIFY(station->setServerFault("cutQueryReplyAfter", cutQuery));
    FormEval form(nullptr, veh);
    QTEST(stages(veh), "stages");
    QCOMPARE(remarks(veh), QStringList { remark });
    QCOMPARE(form.getStatus(), 1);
    QCOMPARE(form.unjudgedStage(), remark);
    // The failure must also be shown to the user in the message strip, with the same text that
    // goes into the record.
    QVERIFY(sysMsgStrip()->holdsMessage(remark));
    // An unreadable table must not be reported as one that holds no brake limits; the two cases
    // have separate texts.
    QVERIFY(!sysMsgStrip()->holdsMessage(QStringLiteral("EV: Ni zakonskih vrednosti zavor!")));
}

// Changes the Euro 6 rows and checks that the verdict follows, which would not happen if the
// limits or dates were fixed in the code.
void TestFormEval::euro6RowDecides_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("patch");
    QTest::addColumn<int>("exhaustStage");
    QTest::addColumn<QString>("remarks");
    struct Case
    {
        const char *name;
        const char *statement;
        const char *category;
        const char *registered;
        // Pasted directly behind the closing quote of the registration date, so a value that is
        // not empty has to begin with a comma.
        const char *extraDoc; // more keys of DOC/DOC
        const char *opac;
        int exhaustStage;
        const char *remarks;
    };
    // With the M1 window moved to 2015-01-01 until 2016-01-01, a car of 2015-10-01 without the
    // Euro 6 mark still has the older limit, and smoke of 1.0 passes. The same car with the mark
    // gets the limit of the row, 0.6, and fails with 0.65. A car of 2014-12-31 lies before the
    // window and passes with 1.0 even though it is marked. The last heavy case lies behind its
    // shortened window and is held to 0.7 without the mark.
    const Case cases[] = {
        { "M1 limit of its row", "update orxG.evaleuro6 set OPACEURO6='0.5' where KAT='M1'",
          "M1 - Osebni avtomobil", "2016-01-01", "", "0.6", 3,
          "EV: Napaka visoka dimnost 0.5 < 0.6" },
        // In the window the older limit holds for a vehicle without Euro 6.
        { "M1 window moved later",
          "update orxG.evaleuro6 set REGFROM='2015-01-01', REGUNTIL='2016-01-01' where KAT='M1'",
          "M1 - Osebni avtomobil", "2015-10-01", "", "1.0", 2, "" },
        { "M1 Euro 6 in the moved window",
          "update orxG.evaleuro6 set REGFROM='2015-01-01', REGUNTIL='2016-01-01', "
          "OPACEURO6='0.6' where KAT='M1'",
          "M1 - Osebni avtomobil", "2015-10-01", R"(, "EURO6": "true")", "0.65", 3,
          "EV: Napaka visoka dimnost 0.6 < 0.65" },
        { "M1 before the moved window",
          "update orxG.evaleuro6 set REGFROM='2015-01-01', REGUNTIL='2016-01-01' where KAT='M1'",
          "M1 - Osebni avtomobil", "2014-12-31", R"(, "EURO6": "true")", "1.0", 2, "" },
        { "heavy window ended earlier",
          "update orxG.evaleuro6 set REGUNTIL='2013-03-01' where KAT='M2M3N2N3'", "N3",
          "2013-06-15", "", "1.0", 3, "EV: Napaka visoka dimnost 0.7 < 1.0" },
        { "N1 over 1305 kg by its own row",
          "update orxG.evaleuro6 set OPACEURO6='0.9' where KAT='N1 1305'",
          "N1 - Lahko tovorno vozilo", "2017-01-01", R"(, "TEZA1305": "true")", "0.8", 2, "" },
        { "N1 not by the row over 1305 kg",
          "update orxG.evaleuro6 set OPACEURO6='0.9' where KAT='N1 1305'",
          "N1 - Lahko tovorno vozilo", "2017-01-01", "", "0.8", 3,
          "EV: Napaka visoka dimnost 0.7 < 0.8" },
        // Before the diesel rule date no Euro 6 rule is needed.
        { "before 2008-07 without rules", "delete from orxG.evaleuro6", "M1 - Osebni avtomobil",
          "2008-06-30", "", "2.9", 3, "EV: Napaka visoka dimnost 2.5 < 2.9" },
    };
    for (const EditionRow &edition : StationEditions) {
        for (const Case &c : cases) {
            // All four placeholders are filled in one call, so a percent sign inside a value is
            // not taken for another placeholder. With the Euro 6 mark the inner part reads
            // "P_DATUM1REG": "2015-10-01", "EURO6": "true" and then closes.
            const QString patch
                = QStringLiteral(R"({"DOC": {"DOC": {"P_KATEGORIJA": "%1", "P_GORIVO": "D - Dizel",
                                     "PN_GORIVOID": "2", "P_DATUM1REG": "%2"%3}},
                                     "EXH": {"EXHAUST": {"_OPAC": "%4", "_COB": null}}})")
                      .arg(QString::fromUtf8(c.category), QLatin1String(c.registered),
                           QLatin1String(c.extraDoc), QLatin1String(c.opac));
            QTest::addRow("%s %s", edition.name, c.name)
                << int(edition.edition) << QString::fromLatin1(c.statement) << patch
                << c.exhaustStage << QString::fromUtf8(c.remarks);
        }
    }
}

// The station's Euro 6 row of the vehicle's class decides its smoke limit and window.
void TestFormEval::euro6RowDecides()
{
    QFETCH(int, edition);
    QFETCH(QString, statement);
    QFETCH(QString, patch);
    QFETCH(int, exhaustStage);
    QFETCH(QString, remarks);
    // The statement rewrites the rules, so the row cannot run on the shared station without
    // spoiling the rows that follow.
    STATION(edition);
    QVERIFY(dbAccess()->exec(statement));
    QAny veh = patched(patch);
    FormEval form(nullptr, veh);
    QCOMPARE(int(veh.value("EXHSTAT").toLongLong()), exhaustStage);
    QCOMPARE(::remarks(veh), remarks.split(QLatin1Char('|'), Qt::SkipEmptyParts));
    QCOMPARE(::findings(veh), exhaustStage == 3 ? QStringList { "8.2.2.2:N" } : QStringList());
    // Passed and failed both count as judged, so no stage may be reported as open in either case.
    QVERIFY(form.unjudgedStage().isEmpty());
}

// Ways in which the Euro 6 row of class M1 can be missing or unusable. One bad field is enough:
// the row has to supply both dates and the limit before it may be used.
void TestFormEval::missingEuro6Row_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("statement");
    for (const EditionRow &edition : StationEditions) {
        QTest::addRow("%s no row of the class", edition.name)
            << int(edition.edition) << "delete from orxG.evaleuro6 where KAT='M1'";
        QTest::addRow("%s empty table", edition.name)
            << int(edition.edition) << "delete from orxG.evaleuro6";
        // The row is still there with all its figures, but under the class "M". A near match must
        // not be accepted for M1.
        QTest::addRow("%s class renamed", edition.name)
            << int(edition.edition) << "update orxG.evaleuro6 set KAT='M' where KAT='M1'";
        // There is no month 13, so the date does not read. The car of 2016 was registered after
        // the usual window, yet a broken window date still keeps it from being judged.
        QTest::addRow("%s date that does not read", edition.name)
            << int(edition.edition)
            << "update orxG.evaleuro6 set REGUNTIL='2015-13-01' where KAT='M1'";
        QTest::addRow("%s empty date", edition.name)
            << int(edition.edition) << "update orxG.evaleuro6 set REGFROM='' where KAT='M1'";
        QTest::addRow("%s limit that does not read", edition.name)
            << int(edition.edition) << "update orxG.evaleuro6 set OPACEURO6='inf' where KAT='M1'";
        QTest::addRow("%s empty limit", edition.name)
            << int(edition.edition) << "update orxG.evaleuro6 set OPACEURO6='' where KAT='M1'";
    }
}

// Without its Euro 6 row a diesel's smoke is not judged, never judged by a limit of its own.
void TestFormEval::missingEuro6Row()
{
    QFETCH(int, edition);
    QFETCH(QString, statement);
    STATION(edition);
    QVERIFY(dbAccess()->exec(statement));
    // Smoke of 0.5 would pass the usual limit of 0.7. If the evaluation fell back on a built-in
    // figure, the stage would be 2 here and the test would notice.
    QAny veh = patched(QStringLiteral(
        R"({"DOC": {"DOC": {"P_GORIVO": "D - Dizel", "PN_GORIVOID": "2",
                            "P_DATUM1REG": "2016-01-01"}},
            "EXH": {"EXHAUST": {"_OPAC": "0.5", "_COB": null}}})"));
    FormEval form(nullptr, veh);
    const QString remark = QStringLiteral("EV: Ni zakonskih vrednosti izpušnih plinov!");
    QCOMPARE(stages(veh), QStringLiteral("2,2,0,2,-"));
    QCOMPARE(remarks(veh), QStringList { remark });
    QCOMPARE(form.getStatus(), 1);
    QCOMPARE(form.unjudgedStage(), remark);
    const QString shown = form.findChild<FormEvalReport *>()->plainText();
    QVERIFY2(shown.contains(remark), qPrintable(shown));
    // The report line of a judged smoke value begins with "Dimnost", with a capital letter. Its
    // absence shows that no figure was compared with a limit.
    QVERIFY2(!shown.contains(QStringLiteral("Dimnost")), qPrintable(shown));
}

// Readings that are present but are not numbers. The text "-" is such a reading, unlike "-,--" in
// the verdict rows, which stands for a failed measurement and gives a defect.
void TestFormEval::readingThatDoesNotRead_data()
{
    QTest::addColumn<QString>("patch");
    // A member without the outer braces, since it is inserted as %1 into an object that already
    // has them.
    const char *const diesel = R"("DOC": {"DOC": {"P_GORIVO": "D - Dizel", "PN_GORIVOID": "2"}})";
    QTest::newRow("smoke -") << QStringLiteral(R"({%1, "EXH": {"EXHAUST": {"_OPAC": "-", "_COB": null}}})").arg(diesel);
    QTest::newRow("smoke nan") << QStringLiteral(R"({%1, "EXH": {"EXHAUST": {"_OPAC": "nan", "_COB": null}}})").arg(diesel);
    QTest::newRow("catalyst idle CO -") << R"({"EXH": {"EXHAUST": {"_COB": "-"}}})";
    QTest::newRow("catalyst idle CO nan") << R"({"EXH": {"EXHAUST": {"_COB": "nan"}}})";
    QTest::newRow("catalyst lambda nan") << R"({"EXH": {"EXHAUST": {"_LAMBDAACC": "nan"}}})";
    // The "0" for high idle selects the path without a catalyst, so both CO checks are covered,
    // next to the lambda and smoke rows.
    QTest::newRow("no catalyst idle CO nan")
        << R"({"EXH": {"EXHAUST": {"_COB": "nan", "_COACC": "0"}}})";
}

// An exhaust reading that is there but does not read leaves the stage not judged: the
// inspection can neither pass nor close on it.
void TestFormEval::readingThatDoesNotRead()
{
    QFETCH(QString, patch);
    // One edition is enough here, because the rows are about how a reading is taken and touch no
    // table.
    TestStation *station = verdictStation(int(TestStation::Field));
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));

    QAny veh = patched(patch);
    FormEval form(nullptr, veh);
    const QString remark = QStringLiteral("EV: Ni meritev izpušnih plinov!");
    QCOMPARE(stages(veh), QStringLiteral("2,2,0,2,-"));
    QCOMPARE(remarks(veh), QStringList { remark });
    QCOMPARE(form.getStatus(), 1);
    // The open stage is reported with the remark text, and the button then reads "Ni ocenjeno"
    // instead of showing a pass or a failure.
    QCOMPARE(form.unjudgedStage(), remark);
    QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("pushButtonStatus"))->text(),
             QStringLiteral("Ni ocenjeno"));
}

// For each limit, values at it, just under it and just over it. The service brake at exactly 58 is
// missing here because the verdict rows already have it.
void TestFormEval::readingAtItsLimit_data()
{
    QTest::addColumn<QString>("patch");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("remarks");
    // A diesel M1 of 2016 has the smoke limit 0.7; a petrol car without a catalyst CO 3.5; the
    // catalyst car CO 0.3 at idle, 0.2 at high idle and lambda 0.97 to 1.03.
    const QString diesel = QStringLiteral(
        R"("DOC": {"DOC": {"P_GORIVO": "D - Dizel", "PN_GORIVOID": "2", "P_DATUM1REG": "2016-01-01"}})");
    struct Case
    {
        const char *name;
        QString patch;
        int status;
        // Expected remarks, separated by "|" as in the verdict rows. Limits appear in them without
        // trailing zeros, so the CO limit reads "0.3" and not "0.30".
        const char *remarks;
    };
    // For smoke("0.71") this gives the 2016 diesel with _OPAC set to "0.71" and the idle CO
    // removed.
    auto smoke = [&diesel](const char *opac) {
        return QStringLiteral(R"({%1, "EXH": {"EXHAUST": {"_OPAC": "%2", "_COB": null}}})")
            .arg(diesel, QLatin1String(opac));
    };
    // Takes finished JSON members rather than one value, because the rows without a catalyst have
    // to set _COB and _COACC together.
    auto exhaust = [](const char *values) {
        return QStringLiteral(R"({"EXH": {"EXHAUST": {%1}}})").arg(QLatin1String(values));
    };
    // For ("PBRKF", "_BDIFFRONT", "30.1") this changes the front difference alone. The forces of
    // the passing car stay in place, and a difference is judged only when both of its forces are
    // there.
    auto brakes = [](const char *section, const char *key, const char *value) {
        return QStringLiteral(R"({"BRK": {"%1": {"%2": "%3"}}})")
            .arg(QLatin1String(section), QLatin1String(key), QLatin1String(value));
    };
    // Equality is written in two ways on purpose, "0.70" against a limit of 0.7 and "0.30" against
    // 0.3: the values have to be compared as numbers, not as text. Lambda has two bounds, so 0.969
    // fails as too low and 1.031 as too high, while 0.97 and 1.03 themselves pass.
    const Case cases[] = {
        { "smoke at 0.7", smoke("0.70"), 2, "" },
        { "smoke just under 0.7", smoke("0.69"), 2, "" },
        { "smoke just over 0.7", smoke("0.71"), 4, "EV: Napaka visoka dimnost 0.7 < 0.71" },
        { "CO without catalyst at 3.5", exhaust(R"("_COB": "3.5", "_COACC": "0")"), 2, "" },
        { "CO without catalyst just under", exhaust(R"("_COB": "3.49", "_COACC": "0")"), 2, "" },
        { "CO without catalyst just over", exhaust(R"("_COB": "3.51", "_COACC": "0")"), 4,
          "EV: Napaka visok CO 3.51 > 3.5" },
        { "idle CO at 0.3", exhaust(R"("_COB": "0.30")"), 2, "" },
        { "idle CO just under", exhaust(R"("_COB": "0.29")"), 2, "" },
        { "idle CO just over", exhaust(R"("_COB": "0.31")"), 4,
          "Katalizator:EV: CO previsok 0.31 > 0.3" },
        { "high idle CO at 0.2", exhaust(R"("_COACC": "0.20")"), 2, "" },
        { "high idle CO just under", exhaust(R"("_COACC": "0.19")"), 2, "" },
        { "high idle CO just over", exhaust(R"("_COACC": "0.21")"), 4,
          "Katalizator:EV: CO pov.obr. previsok 0.21 > 0.2" },
        { "lambda at 0.97", exhaust(R"("_LAMBDAACC": "0.97")"), 2, "" },
        { "lambda just over 0.97", exhaust(R"("_LAMBDAACC": "0.971")"), 2, "" },
        { "lambda just under 0.97", exhaust(R"("_LAMBDAACC": "0.969")"), 4,
          "Katalizator:EV: Lambda faktor prenizek 0.969 < 0.97" },
        { "lambda at 1.03", exhaust(R"("_LAMBDAACC": "1.03")"), 2, "" },
        { "lambda just under 1.03", exhaust(R"("_LAMBDAACC": "1.029")"), 2, "" },
        { "lambda just over 1.03", exhaust(R"("_LAMBDAACC": "1.031")"), 4,
          "Katalizator:EV: Lambda faktor previsok 1.031 > 1.03" },
        { "service brake just over 58", brakes("PBRKTOT", "_DECELSBR", "58.1"), 2, "" },
        { "parking brake at 16", brakes("PBRKTOT", "_DECELHBR", "16"), 2, "" },
        { "parking brake just over 16", brakes("PBRKTOT", "_DECELHBR", "16.1"), 2, "" },
        { "front difference at 30", brakes("PBRKF", "_BDIFFRONT", "30"), 2, "" },
        { "front difference just under 30", brakes("PBRKF", "_BDIFFRONT", "29.9"), 2, "" },
        { "front difference just over 30", brakes("PBRKF", "_BDIFFRONT", "30.1"), 4,
          "EV: DZA Razlika > 30% " },
        { "front difference at 50", brakes("PBRKF", "_BDIFFRONT", "50"), 4,
          "EV: DZA Razlika > 30% " },
        { "front difference just over 50", brakes("PBRKF", "_BDIFFRONT", "50.1"), 5,
          "EV: DZA Razlika > 50% " },
        { "parking difference at 30", brakes("PBRKH", "_BDIFHBR", "30"), 2, "" },
        { "parking difference just over 30", brakes("PBRKH", "_BDIFHBR", "30.1"), 4,
          "EV: PZA Razlika > 30% " },
    };
    for (const Case &c : cases)
        QTest::newRow(c.name) << c.patch << c.status << QString::fromUtf8(c.remarks);
}

// A reading equal to a maximum or a minimum passes; one step beyond it does not.
void TestFormEval::readingAtItsLimit()
{
    QFETCH(QString, patch);
    QFETCH(int, status);
    QFETCH(QString, remarks);
    TestStation *station = verdictStation(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    QAny veh = patched(patch);
    FormEval form(nullptr, veh);
    QCOMPARE(form.getStatus(), status);
    QCOMPARE(::remarks(veh), remarks.split(QLatin1Char('|'), Qt::SkipEmptyParts));
}

// Pairs a patch with a piece of the text the report pane must then show.
void TestFormEval::figuresAsMeasured_data()
{
    QTest::addColumn<QString>("patch");
    QTest::addColumn<QString>("line");
    // The reading comes with a decimal comma and is shown with a point, and both decimals survive:
    // "0,35" becomes "0.35". A car registered in 2010 has the limit 1.5.
    QTest::newRow("smoke")
        << R"({"DOC": {"DOC": {"P_GORIVO": "D - Dizel", "PN_GORIVOID": "2",
                               "P_DATUM1REG": "2010-01-01"}},
               "EXH": {"EXHAUST": {"_OPAC": "0,35", "_COB": null}}})"
        << "Dimnost 0.35 ≤ 1.5";
    QTest::newRow("CO without catalyst")
        << R"({"EXH": {"EXHAUST": {"_COB": "1.25", "_COACC": "0"}}})" << "CO 1.25 ≤ 3.5";
    // A value that fails appears in the pane as its remark, again with the decimal it was entered
    // with.
    QTest::newRow("service brake") << R"({"BRK": {"PBRKTOT": {"_DECELSBR": "40.5"}}})"
                                   << "EV: DZA prenizka 40.5 < 58";
}

// The report pane shows the figures at the precision they were measured with.
void TestFormEval::figuresAsMeasured()
{
    QFETCH(QString, patch);
    QFETCH(QString, line);
    TestStation *station = verdictStation(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    QAny veh = patched(patch);
    FormEval form(nullptr, veh);
    // The plain text is compared, so colours and markup of the pane do not matter here.
    const QString shown = form.findChild<FormEvalReport *>()->plainText();
    QVERIFY2(shown.contains(line), qPrintable(shown));
}

// Evaluating a stored record again must not pile up remarks and findings: the second run has to
// end in exactly the same record.
void TestFormEval::evaluatingTwiceGivesTheSameRecord()
{
    STATION(TestStation::Field);
    // Each stage that is measured fails here: 40 lies between 29 and 58, the difference 35 between
    // 30 and 50, and both CO values are over their limits. The customer remark in REM1 is there to
    // show that remarks from elsewhere survive the second run.
    QAny veh = patched(QStringLiteral(R"({"BRK": {"PBRKTOT": {"_DECELSBR": "40"},
        "PBRKF": {"_BDIFFRONT": "35"}}, "EXH": {"EXHAUST": {"_COB": "0.5", "_COACC": "0.5"}},
        "LIGHTS": {"LIGHTS": {"MAINL": "V"}}, "REMARK": {"REMARK": {"REM1": "Stranka obveščena"}}})"));
    {
        // The inner block destroys the first form before the record is saved as text and before
        // the second form is built on it.
        FormEval first(nullptr, veh);
    }
    const QString once = veh.toJson();
    // Findings follow the order of the stages: brakes, exhaust, lights. The two CO values that are
    // too high share one catalogue entry and give a single finding.
    QCOMPARE(findings(veh), (QStringList { "1.2.2:N", "1.2.1:N", "8.2.1.2:N", "10.5.1.1:N" }));
    FormEval second(nullptr, veh);
    // Comparing the whole record as JSON also covers fields that the helper functions above do not
    // read.
    QCOMPARE(veh.toJson(), once);
    QCOMPARE(second.getStatus(), 4);
}

// Checks the fields of one stored finding one by one, including their types and the position
// behind a finding that was there before.
void TestFormEval::findingStoredAsTheVisualPanelDoes()
{
    STATION(TestStation::Network);
    // Slot 1 is taken by a visual finding of grade P, so the lamp fault has to go into slot 2 and
    // raise NUMERR from 1 to 2.
    QAny veh = patched(QStringLiteral(R"({"LIGHTS": {"LIGHTS": {"DIPPL": "AX"}},
        "VIS": {"VISTEST605": {"NUMERR": 1, "VISOCENA1": "P", "VISOPOMBA1": "5.1 Karoserija"}}})"));
    FormEval form(nullptr, veh);
    const QAny vis = veh.value("VIS").value("VISTEST605");
    QCOMPARE(vis.value("NUMERR").type(), QAny::Integer);
    QCOMPARE(vis.value("NUMERR").toLongLong(), 2);
    QCOMPARE(vis.value("VISOCENA2").toString(), QStringLiteral("N"));
    QCOMPARE(vis.value("VISOPOMBA2").toString(),
             QStringLiteral("10.5.1.1 Postavka 10.5.1.1 - (a) Nepravilna nastavitev"));
    // This text marks a finding as made by the evaluation, and the findings helper above selects
    // by it.
    QCOMPARE(vis.value("VISOPIS2").toString(), QStringLiteral("Opomba evaluacije"));
    QCOMPARE(vis.value("VISNAPID2").toString(), QStringLiteral("105"));
    // Put together from the inspector whom makeStation logged in.
    QCOMPARE(vis.value("VISPREG2").toString(), QStringLiteral("Kovač Ana"));
    QCOMPARE(vis.value("VISLED2").toString(), QString());
    // The defect from the lamp outweighs the visual finding of grade P, which alone would leave
    // the verdict at 2.
    QCOMPARE(form.getStatus(), 4);
}

// Tests how a remark finds its place. The record is passed as an argument, so the car the form was
// built on plays no part in the checks.
void TestFormEval::remarkSlots()
{
    STATION(TestStation::Field);
    QAny veh = passingCar();
    FormEval form(nullptr, veh);
    QAny full(QAny::Hash);
    // Fills REM1 to REM29 and so leaves one slot free, since a record holds 30 remarks.
    for (int n = 1; n <= 29; ++n)
        full["REMARK"]["REMARK"][QStringLiteral("REM%1").arg(n)] = QStringLiteral("r%1").arg(n);
    // Takes the last free slot, REM30. The next call finds no room and overwrites that slot, so
    // "čez" stays and "zadnja" is lost.
    form.addRemark(full, QStringLiteral("zadnja"));
    form.addRemark(full, QStringLiteral("čez"));
    QCOMPARE(full.value("REMARK").value("REMARK").value("REM30").toString(), QStringLiteral("čez"));

    // With REM2 missing, a new remark goes into the gap and not behind REM3. The second call with
    // the same text adds nothing, which is why the section ends with three entries and not four.
    QAny gap = json(QStringLiteral(R"({"REMARK": {"REMARK": {"REM1": "a", "REM3": "c"}}})"));
    form.addRemark(gap, QStringLiteral("EV: nova"));
    form.addRemark(gap, QStringLiteral("EV: nova"));
    QCOMPARE(gap.value("REMARK").value("REMARK").value("REM2").toString(),
             QStringLiteral("EV: nova"));
    QCOMPARE(gap.value("REMARK").value("REMARK").size(), 3);
}

// A fresh station's own catalogue answers every lookup of the stages.
void TestFormEval::seededCatalogueHasEveryFinding()
{
    // STATION is not used here because makeStation replaces the catalogue with the test rows, and
    // this test is about the one a new station brings along. The shared station still has to be
    // dropped by hand first.
    sharedStation.reset();
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QAny veh = passingCar();
    FormEval form(nullptr, veh);
    // Item code and a piece of the reason text, one pair for each row of CatalogueReasons. The
    // test catalogue and the seeded one are thus held to the same lookups.
    const char *const lookups[][2] = {
        { "1.2.1", "(a)" },    { "1.2.1", "50" },    { "1.2.2", "Ne" },    { "1.2.2", "50" },
        { "1.4.1", "Zavora" }, { "1.4.1", "50" },    { "1.4.2", "Ne" },    { "1.4.2", "50" },
        { "10.5.1.1", "(a)" }, { "8.2.1.2", "(b)" }, { "8.2.1.2", "(c)" }, { "8.2.2.2", "(b)" },
        { "10.7", "(b)" },
    };
    // The loop stops at the first pair that is not found, and the message names it.
    for (const auto &lookup : lookups)
        QVERIFY2(form.addFinding(QLatin1String(lookup[0]), QLatin1String(lookup[1])),
                 qPrintable(QStringLiteral("%1 %2").arg(lookup[0], lookup[1])));
}

// The report pane starts closed when all is well and open when something failed; the tool button
// toggles it.
void TestFormEval::reportPane()
{
    STATION(TestStation::Field);
    QAny passing = passingCar();
    FormEval form(nullptr, passing);
    auto *report = form.findChild<FormEvalReport *>();
    QVERIFY(report);
    // The form is never shown in this test, so isVisible() would be false in any case. isHidden()
    // tells whether the pane itself was switched off.
    QVERIFY(report->isHidden());
    auto *button = form.findChild<QToolButton *>(QStringLiteral("toolButtonRep"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!report->isHidden());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(report->isHidden());
    // The text is filled in even though the pane is closed, so opening it later needs no new
    // evaluation.
    QVERIFY(report->plainText().contains(QStringLiteral("Ni napak")));
    QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("pushButtonStatus"))->text(),
             QStringLiteral("Brezhibno"));
    // A car without findings has nothing to list, so the tree stays hidden as well.
    QVERIFY(form.findChild<QTreeWidget *>(QStringLiteral("treeWidget"))->isHidden());

    // One lamp with the code "V" is enough to fail the car, which must open the pane without a
    // click.
    QAny failing = patched(QStringLiteral(R"({"LIGHTS": {"LIGHTS": {"MAINL": "V"}}})"));
    FormEval failed(nullptr, failing);
    QVERIFY(!failed.findChild<FormEvalReport *>()->isHidden());
    QCOMPARE(failed.findChild<QPushButton *>(QStringLiteral("pushButtonStatus"))->text(),
             QStringLiteral("Zavrnjeno"));
}

// Checks that the splitter position survives closing and reopening the form.
void TestFormEval::splitterRoundTrip()
{
    STATION(TestStation::Field);
    QAny veh = passingCar();
    QByteArray stored;
    {
        // The form is confined to this block because its position is looked up in the settings
        // file once it has been destroyed.
        FormEval form(nullptr, veh);
        auto *splitter = form.findChild<QSplitter *>(QStringLiteral("splitter"));
        splitter->setSizes({ 120, 240 });
        // Has to be taken inside the block; the splitter belongs to the form and is gone after it.
        stored = splitter->saveState();
    }
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("EVAL/splitterSizes")).toByteArray(), stored);
    // A second form must pick up the stored position by itself, without setSizes being called.
    FormEval again(nullptr, veh);
    QCOMPARE(again.findChild<QSplitter *>(QStringLiteral("splitter"))->saveState(), stored);
}

// Two records are told apart here: the one passed in and the one the form keeps. The form copies
// its results back into the first, but later changes to either do not reach the other.
void TestFormEval::getVehIsDeepCopy()
{
    STATION(TestStation::Field);
    QAny veh = passingCar();
    FormEval form(nullptr, veh);
    // What getVeh returns still refers to the form's own record. The write to TTYPE below shows up
    // in the next getVeh call, so a caller who wants a separate record has to clone it.
    QAny copy = form.getVeh();
    QCOMPARE(copy.toJson(), veh.toJson());
    copy["BRK"]["HEADER"]["TTYPE"] = QStringLiteral("MANUAL");
    veh["STATUS"] = QAny(1);
    QCOMPARE(form.getVeh().value("BRK").value("HEADER").value("TTYPE").toString(),
             QStringLiteral("MANUAL"));
    // The caller's status was set to 1 above, and the form still holds the 2 from its evaluation.
    QCOMPARE(form.getVeh().value("STATUS").toLongLong(), 2);
    // The opposite direction: the change made through getVeh does not reach the record that was
    // passed in.
    QCOMPARE(veh.value("BRK").value("HEADER").value("TTYPE").toString(),
             QStringLiteral("PASSENGER"));
}

// Stage numbers and the border colour expected for each. Defect and dangerous share red, and a
// number without a meaning of its own, here 9, gets the same blue as stage 1.
void TestFormEval::indicatorStyle_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("border");
    QTest::newRow("not evaluated") << 0 << "gray";
    QTest::newRow("fuel not chosen") << 1 << "blue";
    QTest::newRow("OK") << 2 << "green";
    QTest::newRow("defect") << 3 << "red";
    QTest::newRow("deficiency") << 4 << "#FF7000";
    QTest::newRow("critical") << 5 << "red";
    QTest::newRow("other") << 9 << "blue";
}

void TestFormEval::indicatorStyle()
{
    QFETCH(int, stage);
    QFETCH(QString, border);
    QWidget w;
    // A static function that works on a plain widget, so no station and no form are needed.
    FormEval::setStageIndicator(&w, stage);
    // The whole style sheet is compared, so a change to width, font or padding fails this test as
    // well as a change of colour.
    QCOMPARE(w.styleSheet(),
             QStringLiteral("border-style: outset; border-width: 10px; border-radius: 14px; "
                            "font-size: 18pt; border-color: %1; padding: 6px;")
                 .arg(border));
}

// Works on the report pane alone and checks which lines it keeps and how it formats them.
void TestFormEval::reportLines()
{
    FormEvalReport report;
    report.addLine(QStringLiteral("EV: PZA/DZA Razlika OK "), Qt::green);
    // This text is already contained in the line above, so it is dropped, and the count below
    // stays at 1 although two lines were added.
    report.addLine(QStringLiteral("Razlika OK"), Qt::red);
    report.addLine(QStringLiteral("----------------------------<br>ZAVORE"), Qt::blue);
    // Section headings are treated differently: the same heading added twice stays in the pane
    // twice.
    report.addLine(QStringLiteral("----------------------------<br>ZAVORE"), Qt::blue);
    report.addLine(QStringLiteral("navadno"), Qt::black);
    auto *edit = report.findChild<QTextEdit *>(QStringLiteral("textEdit"));
    const QString html = edit->toHtml();
    QCOMPARE(report.plainText().count(QStringLiteral("Razlika OK")), 1);
    QCOMPARE(report.plainText().count(QStringLiteral("ZAVORE")), 2);
    // Qt::green is #00ff00. The darker #008000 is accepted too, so the pane may use a shade that
    // reads better on a light ground.
    QVERIFY(html.contains(QStringLiteral("#008000")) || html.contains(QStringLiteral("#00ff00")));
    QVERIFY(!html.contains(QStringLiteral("font-weight:600;\">navadno")));
}

// Codes from the headlamp tester and whether each counts as a fault. Blanks and case matter: "V"
// alone is a fault in the verdict rows, but " V" with a leading blank is not, while the lower-case
// "v" is. An empty code, "/" and "----" are no fault either.
void TestFormEval::lampFault_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("fault");
    QTest::newRow("correct") << "P" << false;
    QTest::newRow("right passes") << "D" << false;
    QTest::newRow("left") << "L" << true;
    QTest::newRow("not measurable") << "AX" << true;
    QTest::newRow("leading blank") << " V" << false;
    QTest::newRow("lower case") << "v" << true;
    QTest::newRow("no deviation") << "----" << false;
    QTest::newRow("up and left") << "U-L-" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("slash") << "/" << false;
}

void TestFormEval::lampFault()
{
    QFETCH(QString, code);
    QTEST(isLigFault(code), "fault");
}

// The second set of headlamp rules, called directly. It works on the record it is given, separate
// from the car the form was built on.
void TestFormEval::tec22Rules()
{
    STATION(TestStation::Field);
    QAny passing = passingCar();
    FormEval form(nullptr, passing);
    // The stage starts at 1 so that the 2 checked afterwards must have been written by the call.
    QAny tec = json(QStringLiteral(R"({"LIGHTSSTAT": 1, "LIGHTS": {"LIGHTS": {"MAINL": "V-P H-P",
        "MAINR": "V-P H-P", "DIPPL": "V-P H-P", "DIPPR": "V-P H-P"}}})"));
    QCOMPARE(form.EvalLigTec22(tec), 2);
    QCOMPARE(tec.value("LIGHTSSTAT").toLongLong(), 2);
    // The same letters in lower case mark the lamp as failed.
    tec["LIGHTS"]["LIGHTS"]["DIPPR"] = QStringLiteral("v-p h-p");
    // The return value is a verdict and the column a stage, so one failed lamp gives 4 here and 3
    // in LIGHTSSTAT.
    QCOMPARE(form.EvalLigTec22(tec), 4);
    QCOMPARE(tec.value("LIGHTSSTAT").toLongLong(), 3);
    // Three lamps still pass, and only the failed one leaves a remark.
    QCOMPARE(remarks(tec), QStringList { "EV: Zasenčena luč desno: napaka" });
}

// Nine names, one for each group of the visual check, and whether they count as mixed.
void TestFormEval::sledMixed_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("mixed");
    QStringList same;
    for (int n = 0; n < 9; ++n)
        same << QStringLiteral("Kovač Ana");
    QStringList two = same;
    // The differing name is placed last, so the answer is right only if all nine entries are
    // looked at.
    two[8] = QStringLiteral("Novak Jure");
    // Made from the mixed list, so two different names are still present. One unnamed group is
    // enough to turn the answer to false.
    QStringList gap = two;
    gap[3].clear();
    QTest::newRow("all the same") << same << false;
    QTest::newRow("two inspectors") << two << true;
    QTest::newRow("one group unnamed") << gap << false;
}

void TestFormEval::sledMixed()
{
    QFETCH(QStringList, names);
    QAny veh(QAny::Hash);
    // The fields are numbered from SLN1 while the list starts at 0, hence n - 1.
    for (int n = 1; n <= names.size(); ++n)
        veh["VIS"]["SLED"][QStringLiteral("SLN%1").arg(n)] = names.at(n - 1);
    QTEST(isSledMixed(veh), "mixed");
}

// Saves a picture of the form for a person to look at. Nothing is compared, so the test fails only
// when the window does not appear or the file cannot be written.
void TestFormEval::screenshot()
{
    STATION(TestStation::Field);
    // Chosen to fill the form: a dangerous service brake (28 is below half of 58), a weak parking
    // brake, a lamp fault, idle CO of 0.45 over 0.3, and a visual finding of grade P.
    QAny veh
        = patched(QStringLiteral(R"({"BRK": {"PBRKTOT": {"_DECELSBR": "28", "_DECELHBR": "10"}},
        "LIGHTS": {"LIGHTS": {"MAINL": "L"}}, "EXH": {"EXHAUST": {"_COB": "0.45"}},
        "VIS": {"VISTEST605": {"NUMERR": 1, "VISOCENA1": "P"}}})"));
    QWidget screen;
    screen.resize(1280, 800);
    auto *layout = new QVBoxLayout(&screen);
    // The form is a child of screen and is deleted with it. As screen is declared after station,
    // that happens while the station still exists.
    layout->addWidget(new FormEval(&screen, veh));
    screen.show();
    // The window has to be on the display before it is grabbed, so that the layout has settled at
    // 1280 by 800.
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    const QString file
        = QDir(QStringLiteral(ORX_BINARY_DIR)).filePath(QStringLiteral("formeval.png"));
    QVERIFY(screen.grab().save(file));
}

// Supplies main with an application object, which the widgets need. The .moc file is included
// behind it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestFormEval)
#include "tst_formeval.moc"
