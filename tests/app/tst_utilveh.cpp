/*
 * Checks the functions that write, empty, close, archive and query the lane slots in orxR.vintest,
 * and the print template, inspector, make and model helpers beside them. A database test builds a
 * station through STATION, arranges rows with plain SQL, calls the function and reads the tables
 * back, so it judges the stored result and not only the answer. The login, the message banner and
 * the database handle are reached through global accessors, so a test sets them before the call
 * that depends on them. For writes, putOnLane has to run first, because it makes the record and
 * the slot row name the same vehicle. Many tests run once per station edition, so that both ways
 * of reaching the data give the same result.
 */
#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "globals.h"
#include "record/vehrecord.h"
#include "mainwindow.h"
#include "servercon.h"
#include "teststation.h"
#include "util.h"
#include "utilveh.h"
#include "vozutil/laneslotwrite.h"

#include <QComboBox>
#include <QSet>
#include <QSettings>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// Parses a fixture from UTF-8. Text that gives neither a hash nor a list is still returned, with a
// warning that shows it, so a typing error in a fixture can be told from a wrong result.
QAny json(const char *text)
{
    const QAny value = QAny::fromJson(QString::fromUtf8(text));
    if (value.type() != QAny::Hash && value.type() != QAny::List)
        qWarning() << "fixture is not JSON:" << text;
    return value;
}

// Runs the query again on every call. A row fetched before a write therefore does not follow it;
// fetch again to see the change.
QAny laneRow(int id)
{
    return dbAccess()
        ->query(QStringLiteral("select * from orxR.vintest where ID=?"), { id })
        .value(0);
}

// Reads a single column as text. Numbers are compared as text too, which is why the tests expect
// "0" or "1" in quotes.
QString column(int id, const char *name)
{
    return laneRow(id).value(QLatin1String(name)).toString();
}

// Arranges or alters rows behind the back of the tested functions. Callers wrap it in QVERIFY, so
// a failed setup stops the test at its cause and not at a later comparison.
bool sql(const QString &statement, const QVariantList &values = {})
{
    return dbAccess()->exec(statement, values);
}

// Start of inspection that putOnLane writes to both the row and the record. Together with the
// registration it tells one visit of a vehicle from the next, so a test can stand for a later
// inspection by changing the hour alone.
const char StartTime[] = "2026-03-04 08:00:00";

// Puts a vehicle in inspection into slot id and names it in record (ID, REGNO, TDATE) as a form
// opened for it would; code 11 keeps the record's new registration.
bool putOnLane(QAny &record, int id, int tip = -1, const QString &regno = QStringLiteral("T 1"))
{
    // The record gets the same ID and TDATE as the row below. If they differed, the write would be
    // refused as meant for another vehicle.
    record.insert(QStringLiteral("ID"), QAny(id));
    record.insert(QStringLiteral("TDATE"), QAny(QString::fromLatin1(StartTime)));
    // With code 11 the row receives regno, by default "T 1", while the record still holds the
    // registration to be stored, so the update has a real change to make.
    if (tip != 11)
        record.insert(QStringLiteral("REGNO"), QAny(regno));
    // STATUS 1 is an open inspection. Tests of hand entries on a closed record change it to 2 or 3
    // afterwards.
    return sql(QStringLiteral("update orxR.vintest set REGNO=?,TDATE=?,STATUS=1 where ID=?"),
               { regno, QString::fromLatin1(StartTime), id });
}

// Builds the station and logs in the inspector the tests expect. The login is shared state, so
// setting it here undoes what an earlier test left, such as an administrator's login. A station
// that is not ready is returned as it is, and STATION reports its error text. The apostrophe in
// O'Neil makes quoting errors show wherever the name reaches a statement.
std::unique_ptr<TestStation> makeStation(int edition)
{
    auto station = std::make_unique<TestStation>(TestStation::Edition(edition));
    if (station->isReady())
        loginDialog()->setInspector(json("{\"ID\": 1, \"LNAME\": \"O'Neil\", \"FNAME\": \"Ana\"}"));
    return station;
}

// A macro and not a function, because QVERIFY2 returns from the function it stands in: here that
// ends the test itself. It also declares the local variable station, which keeps the station alive
// until the test function returns.
#define STATION(edition)                                                                           \
    const std::unique_ptr<TestStation> station = makeStation(edition);                             \
    QVERIFY2(station->isReady(), qPrintable(station->errorText()))

// Summary columns that some parts must leave as they are.
const char KeepSummaries[]
    = "update orxR.vintest set MDIFF1='keep1',MDIFF3='keep3',MDIFF4='keep4',LAMBDA='keepL',"
      "CO='keepC',OPAC='keepO' where ID=1";

// The marker takes the template's name. PAD only adds length: a template needs more than 100
// characters to be accepted, as printTemplateLength shows.
const char Template[] = R"({"TEMPLATE": [], "WIDTH": 210, "HEIGHT": 297, "NAME": "%1",
    "PAD": "................................................................................"})";

// The name comes back as NAME in the parsed template, which tells the test which row was chosen.
QString templateNamed(const QString &name)
{
    return QString::fromLatin1(Template).arg(name);
}

} // namespace

// Qt Test runs the private slots one by one and feeds a slot from the function of the same name
// ending in _data, once per row. Tests that use the database build their own station, so they do
// not rely on the order of declaration. Several slots share their name with the free function they
// test; inside the class such a function has to be called with a leading ::, since the plain name
// finds the slot.
class TestUtilVeh : public QObject
{
    Q_OBJECT

private slots:
    void updateVehicleGuards_data();
    void updateVehicleGuards();
    void updateVehicleStoresPart_data();
    void updateVehicleStoresPart();
    // addEditionRows supplies the edition column that the test fetches for STATION. The other
    // slots that use it need no further test data.
    void versionRaisedInDatabase_data() { addEditionRows(); }
    void versionRaisedInDatabase();
    void resultColumnsAreLiterals();
    void truckAxleWindows_data();
    void truckAxleWindows();
    void updateStatusRem_data() { addEditionRows(); }
    void updateStatusRem();
    void updateWithoutEvaluation();
    void writesNameTheVehicle_data();
    void writesNameTheVehicle();
    void panelsKeepEachOthersKeys_data();
    void panelsKeepEachOthersKeys();
    void slotFunctionsNameTheVehicle();

    void resetEmptiesSlot_data();
    void resetEmptiesSlot();
    void closeVehicleRecord_data();
    void closeVehicleRecord();
    void closeMissingSlot();
    void archiveOnce_data();
    void archiveOnce();
    void nextReportNo();
    void concurrentClaimsNeverRepeat();

    void haveSpace_data();
    void haveSpace();
    void haveSpaceMissingRow();
    void unreadLaneIsNoFullLane_data() { addEditionRows(); }
    void unreadLaneIsNoFullLane();
    void regnoExists();
    void laneLifecycle_data() { addEditionRows(); }
    void laneLifecycle();

    void printTemplate_data();
    void printTemplate();
    void printTemplateData();
    void printTemplateLength_data();
    void printTemplateLength();
    void inspectorPrintFields();

    void unpackVehicleRows();
    void removeOwnerData();
    void reasonText();
    void makeAndModelLists();
};

// ---- Lane record writer ---------------------------------------------------------------------

void TestUtilVeh::updateVehicleGuards_data()
{
    // Each row breaks one condition and is sound in the others. Slots 0 and 9 lie either side of 1
    // to 8, and codes -1 and 13 lie just outside 0 and 12, the lowest and highest codes used in
    // updateVehicleStoresPart.
    QTest::addColumn<QString>("veh");
    QTest::addColumn<int>("tip");
    QTest::newRow("id 0") << R"({"ID": 0, "REGNO": "X"})" << 11;
    QTest::newRow("id 9") << R"({"ID": 9, "REGNO": "X"})" << 11;
    QTest::newRow("code 13") << R"({"ID": 1, "REGNO": "X"})" << 13;
    QTest::newRow("code -1") << R"({"ID": 1, "REGNO": "X"})" << -1;
    QTest::newRow("no registration") << R"({"ID": 1, "REGNO": ""})" << 11;
}

void TestUtilVeh::updateVehicleGuards()
{
    QFETCH(QString, veh);
    QFETCH(int, tip);
    STATION(TestStation::Field);
    // A refusal has to be answered with false; the query that follows shows that it was also
    // without effect.
    QVERIFY(!updateVehicle(QAny::fromJson(veh), tip));
    // A stored update raises VER, and the rows start at 0, so looking for a VER other than 0 finds
    // a write to whichever slot it went, not just to the one named.
    QCOMPARE(dbAccess()->query(QStringLiteral("select ID from orxR.vintest where VER<>0")).size(),
             0);
}

void TestUtilVeh::updateVehicleStoresPart_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("tip");
    QTest::addColumn<QString>("veh");
    QTest::addColumn<QString>("expected");

    struct Case
    {
        const char *name;
        // Update code handed to updateVehicle, which selects the part of the record to store: for
        // example 3 for brakes, 4 for exhaust values, 5 for lights and 11 for the registration.
        int tip;
        // Record as JSON, with sections such as VIS or BRK as nested hashes. The ID is always slot
        // 1; putOnLane adds TDATE and, except for code 11, the registration.
        const char *veh;
        // Columns to compare after the write, as text. Nested sections are expected in their
        // stored form, as ini text: {"SLED": {"SLN1": "A"}} becomes a [SLED] line followed by
        // SLN1=A. Columns that a case does not name are not compared.
        const char *expected;
    };
    // A missing or zero status is raised to 1 when its part is stored, and a higher one is kept:
    // SPEEDSTAT 0 gives 1, NOISESTAT 4 stays 4. A brake test of unknown type, or an exhaust
    // section without known values, instead sets the status to 0 even where the record says 4. In
    // the truck case with _PZ 6.5 SBREFF is the _TOTEFFL value 45; with _PZ 0 it is the _TOTEFFU
    // value 40. Smoke results leave LAMBDA and CO alone, gas results leave OPAC alone.
    const Case cases[] = {
        { "visual", 0, R"({"ID": 1, "VIS": {"SLED": {"SLN1": "A"}}})",
          R"({"VIS": "[SLED]\nSLN1=A\n", "VER": "1"})" },
        { "test configuration verbatim", 1,
          "{\"ID\": 1, \"VER\": 6, \"DOC\": {\"TSTCFG\": {\"NOBRK\": \"O'Brien %2\"}}}",
          "{\"DOC\": \"[TSTCFG]\\nNOBRK=O'Brien %2\\n\", \"VER\": \"1\"}" },
        { "lights raised to 1", 5, R"({"ID": 1, "LIGHTS": {"L": {"A": "1"}}})",
          R"({"LIGHTSSTAT": "1", "LIGHTS": "[L]\nA=1\n"})" },
        { "lights kept", 5, R"({"ID": 1, "LIGHTSSTAT": 3})",
          R"({"LIGHTSSTAT": "3", "LIGHTS": ""})" },
        { "speed", 6, R"({"ID": 1, "SPEEDSTAT": 0})", R"({"SPEEDSTAT": "1"})" },
        { "noise", 8, R"({"ID": 1, "NOISESTAT": 4, "NOISE": {"N": {"DB": "80"}}})",
          R"({"NOISESTAT": "4", "NOISE": "[N]\nDB=80\n"})" },
        { "passenger brakes", 3,
          R"({"ID": 1, "BRK": {"HEADER": {"TTYPE": "PASSENGER"},
              "PBRKTOT": {"_DECELSBR": "61", "_DECELHBR": "22", "_TOTALWEIGHT": "1200"},
              "PBRKF": {"_BDIFFRONT": "5", "_MDIFFRONT": "15"}, "PBRKR": {"_BDIFREAR": "7"},
              "PBRKH": {"_BDIFHBR": "9", "_MDIFHBR": "19"}}})",
          R"({"BRKSTAT": "1", "SBREFF": "61", "HBREFF": "22", "WEIGHT": "1200", "MDIFF1": "5",
              "MDIFF2": "7", "MDIFFHBR": "9", "MDIFF3": "keep3", "MDIFF4": "keep4"})" },
        { "truck with air pressure", 3,
          R"({"ID": 1, "BRKSTAT": 3, "BRK": {"HEADER": {"TTYPE": "TRUCK"},
              "TBRKTOT": {"_TOTEFFU": "40", "_TOTEFFL": "45", "_TOTEFFHBRTRUMW": "18",
                          "_TOTWEIGHTU": "9000"},
              "TBRK1": {"_AXLETYPE": "1", "_BDIFF": "11", "_MAXDIFF": "21", "_PZ": "6.5"},
              "TBRK2": {"_AXLETYPE": "2", "_BDIFF": "22"},
              "TBRK3": {"_AXLETYPE": "1", "_BDIFF": "33"},
              "TBRK4": {"_AXLETYPE": "1", "_BDIFF": "44"}}})",
          R"({"BRKSTAT": "3", "SBREFF": "45", "HBREFF": "18", "WEIGHT": "9000", "MDIFF1": "11",
              "MDIFF2": "33", "MDIFF3": "44", "MDIFF4": "", "MDIFFHBR": "22"})" },
        { "truck without air pressure", 3,
          R"({"ID": 1, "BRK": {"HEADER": {"TTYPE": "TRUCK"},
              "TBRKTOT": {"_TOTEFFU": "40", "_TOTEFFL": "45"},
              "TBRK1": {"_AXLETYPE": "2", "_BDIFF": "1", "_PZ": "0"},
              "TBRK2": {"_AXLETYPE": "2", "_BDIFF": "2"}, "TBRK3": {"_AXLETYPE": "2"},
              "TBRK4": {"_AXLETYPE": "1", "_BDIFF": "4"}}})",
          R"({"SBREFF": "40", "MDIFF1": "", "MDIFF2": "", "MDIFF3": "", "MDIFF4": "",
              "MDIFFHBR": "1"})" },
        { "manual brakes", 3,
          R"({"ID": 1, "BRK": {"HEADER": {"TTYPE": "MANUAL"},
              "PBRKTOT": {"_DECELSBR": "50", "_DECELHBR": "20", "_TOTALWEIGHT": "900"}}})",
          R"({"BRKSTAT": "1", "SBREFF": "50", "HBREFF": "20", "WEIGHT": "900", "MDIFF1": "keep1",
              "MDIFF3": "keep3"})" },
        { "unknown brake test", 3,
          R"({"ID": 1, "BRKSTAT": 4, "BRK": {"HEADER": {"TTYPE": "truck"}}})",
          R"({"BRKSTAT": "0", "SBREFF": "", "MDIFF1": "", "MDIFF3": "", "MDIFF4": "",
              "BRK": "[HEADER]\nTTYPE=truck\n"})" },
        { "brakes without axles", 7,
          R"({"ID": 1, "BRK": {"PBRKTOT": {"_DECELSBR": "55", "_DECELHBR": "5", "_TOTALWEIGHT": "300"}}})",
          R"({"BRKSTAT": "1", "SBREFF": "55", "HBREFF": "", "WEIGHT": "300", "MDIFF1": "",
              "MDIFF3": "keep3"})" },
        { "smoke", 4,
          R"({"ID": 1, "EXH": {"EXHAUST": {"_OPAC": "0.8", "_TEMP": "80", "_COB": "1"}}})",
          R"({"EXHSTAT": "1", "OPAC": "0.8", "TEMP": "80", "LAMBDA": "keepL", "CO": "keepC"})" },
        { "gas", 4,
          R"({"ID": 1, "EXHSTAT": 2, "EXH": {"EXHAUST": {"_COB": "0.1", "_CO2B": "0.2",
              "_LAMBDAACC": "1.01", "_TEMP": "90"}}})",
          R"({"EXHSTAT": "2", "LAMBDA": "1.01", "TEMP": "90", "CO": "0.1", "OPAC": "keepO"})" },
        { "no exhaust values", 4, R"({"ID": 1, "EXHSTAT": 4, "EXH": {"EXHAUST": {"_X": "1"}}})",
          R"({"EXHSTAT": "0", "OPAC": "", "LAMBDA": "", "TEMP": "", "CO": ""})" },
        { "inspector and visual", 9,
          "{\"ID\": 1, \"INSP\": \"D'Arc\", \"DOC\": {\"DOCG\": {\"A\": \"1\"}}}",
          "{\"INSP\": \"D'Arc\", \"DOC\": \"[DOCG]\\nA=1\\n\", \"VIS\": \"\"}" },
        { "first registration", 10, R"({"ID": 1, "PYEAR": "2001-02-03"})",
          R"({"PYEAR": "2001-02-03"})" },
        { "registration", 11, "{\"ID\": 1, \"REGNO\": \"LJ 'A %2\"}", "{\"REGNO\": \"LJ 'A %2\"}" },
        { "document and inspector", 12, R"({"ID": 1, "INSP": "X", "DOC": {}})",
          R"({"INSP": "X", "DOC": ""})" },
    };
    // Crosses the cases with the editions. The edition stands first in the row name, so a failure
    // tells at once whether a single edition or all of them are affected.
    for (const EditionRow &edition : StationEditions) {
        for (const Case &c : cases)
            QTest::addRow("%s %s", edition.name, c.name)
                << int(edition.edition) << c.tip << QString::fromUtf8(c.veh)
                << QString::fromUtf8(c.expected);
    }
}

void TestUtilVeh::updateVehicleStoresPart()
{
    QFETCH(int, edition);
    QFETCH(int, tip);
    QFETCH(QString, veh);
    QFETCH(QString, expected);
    STATION(edition);
    // Seeds slot 1 with recognisable texts before the write. Afterwards "keep3" means the column
    // was left alone and an empty text means it was cleared, two results that an empty start could
    // not tell apart.
    QVERIFY(sql(QString::fromLatin1(KeepSummaries)));

    QAny record = QAny::fromJson(veh);
    // Stops on a fixture with broken JSON, which would otherwise look like a refused update.
    QVERIFY(record.type() == QAny::Hash);
    // Has to come before the update: it completes the record with the values that updateVehicle
    // compares with the slot.
    QVERIFY(putOnLane(record, 1, tip));
    QVERIFY(updateVehicle(record, tip));

    const QAny row = laneRow(1);
    const QAny wanted = QAny::fromJson(expected);
    // Walks the expected columns only, so a case lists what matters to it and needs no full row.
    for (const QString &key : wanted.keys()) {
        QCOMPARE(row.value(key).toString(), wanted.value(key).toString());
        // An empty value is the empty text, as the reset leaves it, not NULL.
        QVERIFY2(row.value(key).type() != QAny::Null, qPrintable(key));
    }
    // One call raises the version by one, however many columns it stores. The record's own VER has
    // no part in it: the case that brings VER 6 also ends at 1.
    QCOMPARE(row.value(QStringLiteral("VER")).toString(), QStringLiteral("1"));
    // The neighbouring slot keeps version 0, so the write was limited to the named slot.
    QCOMPARE(column(2, "VER"), QStringLiteral("0"));
}

// The version is counted up in the row and not taken from the record. With VER 6 in the record and
// 0 in the row, two updates lead to 2, and the record still says 6.
void TestUtilVeh::versionRaisedInDatabase()
{
    QFETCH(int, edition);
    STATION(edition);
    QAny veh = json(R"({"ID": 3, "VER": 6, "REGNO": "A"})");
    QVERIFY(putOnLane(veh, 3, 11));
    QVERIFY(updateVehicle(veh, 11));
    // The order matters. Up to the first update the row holds "T 1" and the record "A"; code 11
    // stores "A", and only then does the row match the registration by which code 1 finds its
    // vehicle.
    QVERIFY(updateVehicle(veh, 1));
    QCOMPARE(column(3, "VER"), QStringLiteral("2"));
    QCOMPARE(veh.value(QStringLiteral("VER")).toLongLong(), 6);
}

// Looks at the assignment text itself, so it needs no station. The fragment ends in a comma
// because further assignments follow it in the statement.
void TestUtilVeh::resultColumnsAreLiterals()
{
    const QAny veh = json("{\"EXH\": {\"EXHAUST\": {\"_OPAC\": \"1'5\", \"_TEMP\": \"%2\"}}}");
    // The apostrophe is doubled, as an SQL text literal requires, and %2 passes through unchanged.
    // Text that looks like a QString::arg marker must not be replaced by a later substitution.
    QCOMPARE(resultColumns(veh, 4), QStringLiteral("EXHSTAT=1,OPAC='1''5',TEMP='%2',"));
    // Code 5 has no summary columns of this kind, so the answer is empty and adds nothing to the
    // statement.
    QCOMPARE(resultColumns(veh, 5), QString());
    // Without an exhaust section the four value columns are assigned empty texts. Leaving them out
    // would keep the values of an earlier measurement beside the status 0.
    QCOMPARE(resultColumns(json("{}"), 4),
             QStringLiteral("EXHSTAT=0,OPAC='',LAMBDA='',TEMP='',CO='',"));
    // The first service-braked axle is looked for in the first 1 + 2 = 3 sections: TBRK3 is still
    // inside and TBRK4, tried next, is not. The axle type is a number here and a text in the brake
    // cases above; both are understood.
    QCOMPARE(axleDiff(json(R"({"TBRK3": {"_AXLETYPE": 1, "_BDIFF": "3"}})"), 1),
             QStringLiteral("3"));
    QCOMPARE(axleDiff(json(R"({"TBRK4": {"_AXLETYPE": 1, "_BDIFF": "4"}})"), 1), QString());
}

// Which axle sections of a truck's brake test give the difference columns: the n-th service-braked
// axle among the first n + 2 sections, the first parking-brake section among TBRK1 to TBRK6.
void TestUtilVeh::truckAxleWindows_data()
{
    QTest::addColumn<QString>("axles"); // the sections TBRK1, TBRK2, ...: axle type, or - absent
    QTest::addColumn<QString>("expected"); // MDIFF1 to MDIFF4, MDIFFHBR
    // Sections 1 to 4 are the first four service axles and give MDIFF1 to MDIFF4; the fifth has no
    // column. The parking brake is found on TBRK6, the last section searched for it.
    QTest::newRow("parking brake on the sixth section") << "1 1 1 1 1 2"
                                                        << "1 2 3 4 6";
    // The same axles with the parking brake one place later, on TBRK7. It is no longer found, and
    // MDIFFHBR is empty.
    QTest::newRow("parking brake beyond the sixth") << "1 1 1 1 1 1 2"
                                                    << "1 2 3 4 -";
    // Sections 3 and 5 both have the parking brake and the earlier one counts, so MDIFFHBR is 3.
    // The only service axle is TBRK1, which leaves MDIFF2 to MDIFF4 empty.
    QTest::newRow("first parking section counts") << "1 - 2 - 2"
                                                  << "1 - - - 3";
    // Service axles on sections 3, 4, 5 and 6 are each the last one allowed for their column: the
    // limits are 1 + 2, 2 + 2, 3 + 2 and 4 + 2.
    QTest::newRow("each axle at the edge of its window") << "2 2 1 1 1 1"
                                                         << "3 4 5 6 1";
    // TBRK2 is absent but keeps its place. The service axles are sections 3 and 4, within the
    // limits 3 and 4 for the first two columns.
    QTest::newRow("gaps count towards the window") << "2 - 1 1"
                                                   << "3 4 - - 1";
    // The only service axle is TBRK4, one past the limit of 3 for MDIFF1. It does not move on to
    // MDIFF2 either, as that column needs a second service axle.
    QTest::newRow("service axle one past the window") << "2 2 2 1"
                                                      << "- - - - 1";
}

void TestUtilVeh::truckAxleWindows()
{
    QFETCH(QString, axles);
    QFETCH(QString, expected);
    // The type TRUCK leads resultColumns to the TBRK sections; passenger and manual tests take
    // their values from other sections.
    QAny veh = json(R"({"BRK": {"HEADER": {"TTYPE": "TRUCK"}}})");
    const QStringList types = axles.split(QLatin1Char(' '));
    for (int i = 0; i < types.size(); ++i) {
        // Leaves the section out altogether but still counts its number, so the sections after a
        // gap keep their place.
        if (types.at(i) == QLatin1String("-"))
            continue;
        // Each section's difference is its own number, so the result names the section.
        QAny section(QAny::Hash);
        section.insert(QStringLiteral("_AXLETYPE"), QAny(types.at(i).toLongLong()));
        section.insert(QStringLiteral("_BDIFF"), QAny(QString::number(i + 1)));
        // Adds the section inside the record itself. i + 1 turns the list index into the section
        // number, so the first entry becomes TBRK1.
        veh[QStringLiteral("BRK")].insert(QStringLiteral("TBRK%1").arg(i + 1), section);
    }

    const QString columns = resultColumns(veh, 3);
    const QStringList names = { "MDIFF1", "MDIFF2", "MDIFF3", "MDIFF4", "MDIFFHBR" };
    const QStringList wanted = expected.split(QLatin1Char(' '));
    for (int i = 0; i < names.size(); ++i) {
        // The dash in the table stands for an empty value. The column must still be assigned, so
        // it is looked for as an empty literal and not as missing.
        const QString value = wanted.at(i) == QLatin1String("-") ? QString() : wanted.at(i);
        // The commas on both sides make the match exact: the leading one ties it to the start of a
        // column name, the closing quote and comma to the end of the value.
        const QString assignment = QStringLiteral(",%1='%2',").arg(names.at(i), value);
        QVERIFY2(columns.contains(assignment), qPrintable(assignment + " in " + columns));
    }
}

// Status and remarks are stored together. The row is given version 7 and the record version 1, so
// the expected 8 can only come from the row.
void TestUtilVeh::updateStatusRem()
{
    QFETCH(int, edition);
    STATION(edition);
    QVERIFY(sql(QStringLiteral("update orxR.vintest set VER=7 where ID=2")));
    QAny veh = json("{\"ID\": 2, \"VER\": 1, \"STATUS\": 4, \"VISSTAT\": 3, \"BRKSTAT\": 0,\n"
                    "        \"LIGHTSSTAT\": 2, \"EXHSTAT\": 5, \"SPEEDSTAT\": 3, "
                    "\"REMARK\": {\"REMARK\": {\"REM1\": \"It's\"}}}");
    // Writes REGNO, TDATE and STATUS and nothing else, so the version 7 set just before stays in
    // place.
    QVERIFY(putOnLane(veh, 2));
    // The leading :: is needed, since the test slot has the same name and would otherwise be the
    // one found.
    QVERIFY(::updateStatusRem(veh));
    const QAny row = laneRow(2);
    QCOMPARE(row.value(QStringLiteral("VER")).toString(), QStringLiteral("8"));
    QCOMPARE(row.value(QStringLiteral("STATUS")).toString(), QStringLiteral("4"));
    QCOMPARE(row.value(QStringLiteral("VISSTAT")).toString(), QStringLiteral("3"));
    QCOMPARE(row.value(QStringLiteral("BRKSTAT")).toString(), QStringLiteral("0"));
    QCOMPARE(row.value(QStringLiteral("LIGHTSSTAT")).toString(), QStringLiteral("2"));
    QCOMPARE(row.value(QStringLiteral("EXHSTAT")).toString(), QStringLiteral("5"));
    // The record says 3 but the row stays at 0: SPEEDSTAT is not among the columns this function
    // stores, unlike the other part statuses compared here.
    QCOMPARE(row.value(QStringLiteral("SPEEDSTAT")).toString(), QStringLiteral("0"));
    QCOMPARE(row.value(QStringLiteral("REMARK")).toString(),
             QStringLiteral("[REMARK]\nREM1=It's\n"));
}

// Remarks that begin with "EV:" are dropped and the rest are numbered anew without gaps. REM2,
// REM4 and REM10 are left and become REM1, REM2 and REM3.
void TestUtilVeh::updateWithoutEvaluation()
{
    STATION(TestStation::Field);
    // REM10 stands before REM4 on purpose: the order has to follow the number and neither the
    // position nor the text, in which "REM10" sorts before "REM4". The lower case "ev:" shows that
    // the prefix is matched with its case, and TECREM1 that other keys of the section are kept.
    // The section OTHER does not survive.
    QAny veh = json(R"({"ID": 4, "REMARK": {"REMARK": {
        "REM1": "EV: CO previsok", "REM2": "typed", "REM3": "EV: Napaka visok CO ",
        "REM10": "tenth", "REM4": "ev: lower case", "TECREM1": "tech"}, "OTHER": {"X": "1"}}})");
    QVERIFY(putOnLane(veh, 4));
    QVERIFY(::updateWithoutEvaluation(veh));
    const QAny expected = json(R"({"REMARK": {"REM1": "typed", "REM2": "ev: lower case",
        "REM3": "tenth", "TECREM1": "tech"}})");
    // The record in memory is changed as well as the row, so a form that goes on using it shows
    // the remarks as they were stored.
    QCOMPARE(veh.value(QStringLiteral("REMARK")), expected);
    QCOMPARE(iniTextToQAny(column(4, "REMARK")), expected);
}

// The slot no longer holds the vehicle the form was opened for: nothing is written, the banner
// says so and no success is answered.
void TestUtilVeh::writesNameTheVehicle_data()
{
    QTest::addColumn<int>("edition");
    // Update code for updateVehicle, or -1 for the separate function updateStatusRem.
    QTest::addColumn<int>("tip");
    QTest::addColumn<QString>("meanwhile"); // statement on slot 2 after the form was opened
    QTest::addColumn<bool>("written");
    struct Case
    {
        const char *name;
        int tip;
        const char *meanwhile;
        bool written;
    };
    // Changes to REGNO or TDATE mean that another visit holds the slot, even when the registration
    // is the same; changes to STATUS alone mean the same vehicle with its inspection closed. The
    // two groups expect different banner texts. The last case changes nothing in slot 2, since its
    // conflict lies in another slot that the test fills itself.
    const Case cases[] = {
        { "unchanged", UpdateVis, "", true },
        { "another vehicle", UpdateVis, "REGNO='CE B-2'", false },
        { "same registration inspected again", UpdateRemark, "TDATE='2026-03-04 09:00:00'", false },
        { "slot freed", UpdateDocYear, "REGNO=''", false },
        { "status and remarks of another vehicle", -1, "REGNO='CE B-2'", false },
        { "brakes typed for a closed record", UpdateBrk, "STATUS=3", false },
        { "headlamps typed for a closed record", UpdateLights, "STATUS=2", false },
        { "visual finding of a closed record", UpdateVis, "STATUS=3", false },
        { "inspectors and findings of a closed record", UpdateInspDocVis, "STATUS=2", false },
        { "inspector into another vehicle", UpdateDocInsp, "REGNO='CE B-2'", false },
        { "new registration on the lane already", UpdateRegno, "", false },
    };
    for (const EditionRow &edition : StationEditions)
        for (const Case &c : cases)
            QTest::addRow("%s %s", edition.name, c.name)
                << int(edition.edition) << c.tip << QString::fromLatin1(c.meanwhile) << c.written;
}

void TestUtilVeh::writesNameTheVehicle()
{
    QFETCH(int, edition);
    QFETCH(int, tip);
    QFETCH(QString, meanwhile);
    QFETCH(bool, written);
    STATION(edition);
    // One record serves all the cases and carries content for the parts they store, so a refusal
    // is not due to a part being absent.
    QAny veh = json(R"({"STATUS": 2, "VIS": {"SLED": {"SLN1": "A"}}, "REMARK": {"REMARK":
        {"REM1": "x"}}, "DOC": {"DOCG": {"PG_INSP": "A"}}, "PYEAR": "2001-01-01",
        "BRK": {"HEADER": {"TTYPE": "MANUAL"}}, "LIGHTS": {"L": {"A": "1"}}})");
    QVERIFY(putOnLane(veh, 2, tip));
    // Changing a registration must not put the same one on the lane twice. Slot 6 already holds
    // the new one here. The record gets it after putOnLane, so that it is not overwritten there.
    if (tip == UpdateRegno) {
        veh.insert(QStringLiteral("REGNO"), QAny(QStringLiteral("CE B-2")));
        QVERIFY(sql(QStringLiteral("update orxR.vintest set REGNO='CE B-2' where ID=6")));
    }
    // Inserted into the statement as text, because an assignment with its column name cannot be
    // bound as a value. It comes after putOnLane, as the record must still describe the slot as it
    // was when the form opened.
    if (!meanwhile.isEmpty())
        QVERIFY(sql(QStringLiteral("update orxR.vintest set %1 where ID=2").arg(meanwhile)));
    // The whole row is kept as text, so the comparison after a refusal covers every column, VER
    // included.
    const QString before = laneRow(2).toJson();
    // The banner outlives a single call. Clearing it makes sure that the text compared below was
    // set by this write.
    sysMsgStrip()->onClearMsg();

    // A negative code selects the function for status and remarks, which has no update code of its
    // own.
    const bool answered = tip < 0 ? ::updateStatusRem(veh) : updateVehicle(veh, tip);
    QCOMPARE(answered, written);
    if (written) {
        QCOMPARE(column(2, "VER"), QStringLiteral("1"));
        return;
    }
    // A refusal must come before the first change: not even the version may move.
    QCOMPARE(laneRow(2).toJson(), before);
    // A hand entry for a vehicle still in its slot says that its inspection is closed.
    if (tip != UpdateRegno)
        QCOMPARE(sysMsgStrip()->currentMessage(),
                 meanwhile.startsWith(QLatin1String("STATUS")) ? inspectionClosedText()
                                                               : vehicleNotThereText());
}

void TestUtilVeh::panelsKeepEachOthersKeys_data()
{
    // Both orders are needed, as an error that overwrites the other form's keys shows only when
    // the form that makes it saves last.
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("entryFormFirst");
    for (const EditionRow &edition : StationEditions) {
        QTest::addRow("%s entry form first", edition.name) << int(edition.edition) << true;
        QTest::addRow("%s visual inspection first", edition.name) << int(edition.edition) << false;
    }
}

// The entry form (code 10) and the visual inspection (code 9) were opened on the same row; each
// stores its own keys of DOC onto the row as the other left it.
void TestUtilVeh::panelsKeepEachOthersKeys()
{
    QFETCH(int, edition);
    QFETCH(bool, entryFormFirst);
    STATION(edition);
    // DOC as both forms found it. The sections DOC, TSTCFG and DOCG stand for the keys of
    // different owners within a single column.
    QAny opened = json(R"({"DOC": {"DOC": {"PNI_PREVKM": "1000"}, "TSTCFG": {"NOBRK": "false"},
        "DOCG": {"PG_INSP": "Main"}}})");
    // Before the copies below, so that both inherit the ID, TDATE and registration that let their
    // writes through.
    QVERIFY(putOnLane(opened, 4));
    // Stores the same DOC in the row, in its ini form. Without it the writes would meet an empty
    // column, and there would be nothing of the other form's to keep.
    QVERIFY(sql(QStringLiteral("update orxR.vintest set DOC=? where ID=4"),
                { qanyToIniText(opened.value(QStringLiteral("DOC"))) }));
    // A clone is needed, because plain copies of a QAny share their content: a change for the
    // entry form would otherwise also appear in opened and in the visual record.
    QAny entry = opened.clone();
    entry[QStringLiteral("DOC")][QStringLiteral("DOC")][QStringLiteral("PNI_PREVKM")]
        = QAny(QStringLiteral("2000"));
    // This copy still holds the old PNI_PREVKM of 1000, while the entry form's copy knows nothing
    // of PG_INSP2. Each is out of date in just the key that the other one changes.
    QAny visual = opened.clone();
    visual[QStringLiteral("DOC")][QStringLiteral("DOCG")][QStringLiteral("PG_INSP2")]
        = QAny(QStringLiteral("Second"));
    if (entryFormFirst) {
        QVERIFY(updateVehicle(entry, UpdateDocYear));
        QVERIFY(updateVehicle(visual, UpdateInspDocVis));
    } else {
        QVERIFY(updateVehicle(visual, UpdateInspDocVis));
        QVERIFY(updateVehicle(entry, UpdateDocYear));
    }
    // Storing DOC as a whole would bring back 1000 when the visual inspection saves last, and
    // would lose PG_INSP2 when the entry form does. PG_INSP was changed by neither and has to
    // survive both.
    const QAny doc = iniTextToQAny(column(4, "DOC"));
    QCOMPARE(doc.value(QStringLiteral("DOC")).value(QStringLiteral("PNI_PREVKM")).toString(),
             QStringLiteral("2000"));
    QCOMPARE(doc.value(QStringLiteral("DOCG")).value(QStringLiteral("PG_INSP2")).toString(),
             QStringLiteral("Second"));
    QCOMPARE(doc.value(QStringLiteral("DOCG")).value(QStringLiteral("PG_INSP")).toString(),
             QStringLiteral("Main"));
}

// Car A was in slot 5 when the dialog opened; truck B holds it now.
void TestUtilVeh::slotFunctionsNameTheVehicle()
{
    STATION(TestStation::Field);
    QAny carA = json("{}");
    QVERIFY(putOnLane(carA, 5, -1, QStringLiteral("CE A-1")));
    // Keeps the identity of car A as the dialog knew it. Truck B is put into the same slot with
    // the same TDATE, so the registration is the only difference the functions can go by.
    const SlotVehicle opened = slotVehicle(carA);
    QAny truckB = json("{}");
    QVERIFY(putOnLane(truckB, 5, -1, QStringLiteral("CE B-2")));
    const QString before = laneRow(5).toJson();
    // Closing, backing up and archiving all refuse, since each would otherwise file truck B's
    // results under a request made for car A.
    QVERIFY(!::closeVehicleRecord(opened));
    QCOMPARE(::backupVehicleRecord(opened), WriteOutcome::NotStored);
    QCOMPARE(::archiveVehicleOnce(opened, QAny()), WriteOutcome::NotStored);
    // A is not in the slot after it, and B stays.
    QVERIFY(::clearVehicleSlot(opened));
    // Unlike clearing, marking the record type needs the vehicle to be present, so its absence is
    // reported.
    QCOMPARE(::setVehicleRecType(opened, RecTypeSentToRegister), LaneWrite::NotThere);
    QCOMPARE(laneRow(5).toJson(), before);
    // Neither tmpres nor testres may have received a row. The unchanged slot alone would not show
    // a copy made by mistake.
    QCOMPARE(dbAccess()->query(QStringLiteral("select ID from orxR.tmpres")).size(), 0);
    QCOMPARE(dbAccess()->query(QStringLiteral("select ID from orxR.testres")).size(), 0);
    // The counterpart: named by the vehicle that is really there, the same call does empty the
    // slot.
    QVERIFY(::clearVehicleSlot(slotVehicle(truckB)));
    QCOMPARE(column(5, "REGNO"), QString());
}

// ---- Lane slot reset and closing ------------------------------------------------------------

void TestUtilVeh::resetEmptiesSlot_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("id");
    // Expected LINE value: 0 for slots 1 to 4 and 1 for slots 5 to 8. The cases take the first and
    // last slot of both lanes.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("lastName"); // "": an administrator logged in
    for (const EditionRow &edition : StationEditions) {
        QTest::addRow("%s slot 1", edition.name) << int(edition.edition) << 1 << "0"
                                                 << "O'Neil";
        QTest::addRow("%s slot 4", edition.name) << int(edition.edition) << 4 << "0"
                                                 << "O'Neil";
        QTest::addRow("%s slot 5", edition.name) << int(edition.edition) << 5 << "1"
                                                 << "O'Neil";
        QTest::addRow("%s slot 8", edition.name) << int(edition.edition) << 8 << "1"
                                                 << "O'Neil";
        // A name that looks like QString::arg markers. If the statement were filled in by several
        // substitutions in turn, %1 or %7 inside the name could be replaced by a later value.
        QTest::addRow("%s name with markers", edition.name) << int(edition.edition) << 3 << "0"
                                                            << "%7 %1";
        // An administrator's login names nobody.
        QTest::addRow("%s administrator", edition.name) << int(edition.edition) << 2 << "0"
                                                        << "";
    }
}

void TestUtilVeh::resetEmptiesSlot()
{
    QFETCH(int, edition);
    QFETCH(int, id);
    QFETCH(QString, line);
    QFETCH(QString, lastName);
    STATION(edition);
    // The last name comes from the test row, the first name is fixed. The login has to be set
    // before the reset statement is made, because the name goes into it.
    QAny inspector = json("{\"ID\": 1, \"FNAME\": \"Ana\"}");
    inspector.insert(QStringLiteral("LNAME"), QAny(lastName));
    if (lastName.isEmpty())
        loginDialog()->setAdministrator();
    else
        loginDialog()->setInspector(inspector);
    // Fills the columns with values that the reset would not produce, so that each comparison
    // below proves a change. VNUM and LINE get 9, which fits no slot, and VER gets 5 to show that
    // it is counted on and not cleared.
    QVERIFY(sql(
        QStringLiteral("update orxR.vintest set VER=5,REGNO='A',REPNO='7-1',STATUS=2,INSP='x',"
                       "RECTYPE=2,PICT='p',XMLF='x',MAKE='m',MODEL='m',COMB='c',COLOR='c',"
                       "PYEAR='y',CATTEGORY='c',VIN='v',GC=7,DOC='d',VIS='v',BRK='b',EXH='e',"
                       "LIGHTS='l',SPEED='s',NOISE='n',REMARK='r',BRKSTAT=2,SBREFF='1',HBREFF='1',"
                       "WEIGHT='1',MDIFF1='1',MDIFF2='1',MDIFF3='1',MDIFF4='1',MDIFFHBR='1',"
                       "EXHSTAT=2,CO='1',LAMBDA='1',OPAC='1',TEMP='1',LIGHTSSTAT=2,SPEEDSTAT=2,"
                       "NOISESTAT=2,VISSTAT=2,VNUM=9,LINE=9 where ID=?"),
        { id }));
    // resetVehicleResults only builds the statement. Nothing happens to the slot until the caller
    // runs it.
    QVERIFY(sql(resetVehicleResults(id)));

    const QAny row = laneRow(id);
    // Columns that hold nothing after the reset. GC belongs here too, though it is set to a number
    // above.
    const QStringList emptied
        = { "REGNO",  "REPNO",     "PICT",  "XMLF",   "MAKE", "MODEL",  "COMB", "COLOR",
            "PYEAR",  "CATTEGORY", "VIN",   "GC",     "DOC",  "VIS",    "BRK",  "EXH",
            "LIGHTS", "SPEED",     "NOISE", "REMARK", "CO",   "LAMBDA", "OPAC", "TEMP" };
    for (const QString &name : emptied)
        QVERIFY2(row.value(name).toString().isEmpty(), qPrintable(name));
    // Columns reset to 0. They include the brake summaries such as SBREFF and MDIFF1, for which
    // updateVehicle uses an empty text when a value is missing.
    const QStringList zeroed
        = { "STATUS",     "RECTYPE",   "BRKSTAT",   "SBREFF", "HBREFF",   "WEIGHT",
            "MDIFF1",     "MDIFF2",    "MDIFF3",    "MDIFF4", "MDIFFHBR", "EXHSTAT",
            "LIGHTSSTAT", "SPEEDSTAT", "NOISESTAT", "VISSTAT" };
    for (const QString &name : zeroed)
        QVERIFY2(row.value(name).toString() == QLatin1String("0"), qPrintable(name));
    QCOMPARE(row.value(QStringLiteral("LINE")).toString(), line);
    // VNUM counts the slots from 0: slot 1 gives 0 and slot 8 gives 7.
    QCOMPARE(row.value(QStringLiteral("VNUM")).toString(), QString::number(id - 1));
    // Last name first, then the first name, as in "O'Neil Ana". With an administrator logged in
    // the column is empty, so the old 'x' must not remain.
    QCOMPARE(row.value(QStringLiteral("INSP")).toString(),
             lastName.isEmpty() ? QString() : lastName + QStringLiteral(" Ana"));
    // Raised from 5 to 6 and not set back to 0, so a reset counts as a change of the row like any
    // other write.
    QCOMPARE(row.value(QStringLiteral("VER")).toString(), QStringLiteral("6"));
    // The time of the reset depends on the clock, so only its length is checked: date, space and
    // time make 10 + 1 + 8 = 19 characters.
    QCOMPARE(row.value(QStringLiteral("TDATE")).toString().size(), 19);
    // Looks at another slot, 2 when slot 1 was reset and otherwise 1, to show that the statement
    // is limited to its own row.
    QCOMPARE(column(id == 1 ? 2 : 1, "VER"), QStringLiteral("0"));
}

void TestUtilVeh::closeVehicleRecord_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("curzap"); // "-" for no row
    QTest::addColumn<QString>("repno");
    QTest::addColumn<QString>("storedRepno");
    QTest::addColumn<QString>("curzapAfter");
    QTest::addColumn<int>("status");
    for (const EditionRow &edition : StationEditions) {
        // The report number joins the station code 7 and the counter 41. The counter then moves to
        // 42, the number for the next report.
        QTest::addRow("%s new number", edition.name) << int(edition.edition) << "41"
                                                     << ""
                                                     << "7-41"
                                                     << "42" << 3;
        // A record that already has a number keeps it, and the counter stays at 41, so closing
        // again uses up no number.
        QTest::addRow("%s has number", edition.name) << int(edition.edition) << "41"
                                                     << "7-12"
                                                     << "7-12"
                                                     << "41" << 3;
        // A missing counter row counts as 0: the report becomes 7-0 and the row is created with 1.
        QTest::addRow("%s no counter", edition.name) << int(edition.edition) << "-"
                                                     << ""
                                                     << "7-0"
                                                     << "1" << 3;
        // A counter that is no number is treated like a missing one and starts again from 0.
        QTest::addRow("%s counter not a number", edition.name) << int(edition.edition) << "abc"
                                                               << ""
                                                               << "7-0"
                                                               << "1" << 3;
        // An open inspection is kept without a number.
        QTest::addRow("%s open inspection", edition.name) << int(edition.edition) << "41"
                                                          << ""
                                                          << ""
                                                          << "41" << 1;
    }
}

void TestUtilVeh::closeVehicleRecord()
{
    QFETCH(int, edition);
    QFETCH(QString, curzap);
    QFETCH(QString, repno);
    QFETCH(QString, storedRepno);
    QFETCH(QString, curzapAfter);
    QFETCH(int, status);
    STATION(edition);
    // First part of the report number. It is set before closing, as no number is made without it.
    station->setSetting(QStringLiteral("STATION/CODE"), 7);
    // A counter without a row is a different case from one with an empty value, so the row itself
    // is deleted.
    if (curzap == QLatin1String("-"))
        QVERIFY(sql(QStringLiteral("delete from orxL.config where KEY='CURZAP'")));
    else
        QVERIFY(setLocalConfig(QStringLiteral("CURZAP"), curzap));
    // ETIME gets a fixed old value, by which the copy's newly set time can be told from the one
    // left in the slot.
    QVERIFY(sql(QStringLiteral("update orxR.vintest set REGNO='AB',REPNO=?,STATUS=?,"
                               "ETIME='01:02:03' where ID=6"),
                { repno, status }));

    QVERIFY(::closeVehicleRecord(slotVehicle(laneRow(6))));

    // Closing puts a copy of the slot row into orxR.tmpres. Exactly one row is expected there,
    // also for an open inspection.
    const QAny stored = dbAccess()->query(QStringLiteral("select * from orxR.tmpres"));
    QCOMPARE(stored.size(), 1);
    const QAny copy = stored.value(0);
    QCOMPARE(copy.value(QStringLiteral("REGNO")).toString(), QStringLiteral("AB"));
    QCOMPARE(copy.value(QStringLiteral("REPNO")).toString(), storedRepno);
    // The copy is numbered by its own table: it gets ID 1 although it came from slot 6.
    QCOMPARE(copy.value(QStringLiteral("ID")).toLongLong(), 1);
    QVERIFY(copy.value(QStringLiteral("ETIME")).toString() != QLatin1String("01:02:03"));
    QCOMPARE(getLocalConfig(QStringLiteral("CURZAP")), curzapAfter);
    // The slot itself stays as it was. The new number and end time go into the copy only, whereas
    // archiveVehicleOnce also writes the number back to the slot.
    QCOMPARE(column(6, "REPNO"), repno);
    QCOMPARE(column(6, "ETIME"), QStringLiteral("01:02:03"));
}

// Two ways for a slot to be absent: a number outside the lane and a row that was deleted.
void TestUtilVeh::closeMissingSlot()
{
    STATION(TestStation::Field);
    QVERIFY(!::closeVehicleRecord(SlotVehicle { 9, QStringLiteral("A"), QString() }));
    QVERIFY(sql(QStringLiteral("delete from orxR.vintest where ID=2")));
    QVERIFY(!::closeVehicleRecord(SlotVehicle { 2, QStringLiteral("A"), QString() }));
    QCOMPARE(dbAccess()->query(QStringLiteral("select * from orxR.tmpres")).size(), 0);
    // The counter still has its starting value 1, so a failed close has not used up a report
    // number.
    QCOMPARE(getLocalConfig(QStringLiteral("CURZAP")), QStringLiteral("1"));
}

void TestUtilVeh::archiveOnce_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("repno");
    QTest::addColumn<QString>("storedRepno");
    for (const EditionRow &edition : StationEditions) {
        QTest::addRow("%s new number", edition.name) << int(edition.edition) << ""
                                                     << "7-41";
        QTest::addRow("%s has number", edition.name) << int(edition.edition) << "7-12"
                                                     << "7-12";
    }
}

// The second call is the save made again after the answer to the first was lost; the third the
// save after a retest.
void TestUtilVeh::archiveOnce()
{
    QFETCH(int, edition);
    QFETCH(QString, repno);
    QFETCH(QString, storedRepno);
    STATION(edition);
    station->setSetting(QStringLiteral("STATION/CODE"), 7);
    QVERIFY(setLocalConfig(QStringLiteral("CURZAP"), QStringLiteral("41")));
    QVERIFY(
        sql(QStringLiteral("update orxR.vintest set REGNO='AB',REPNO=? where ID=6"), { repno }));

    const SlotVehicle vehicle = slotVehicle(laneRow(6));
    // Stores the row in orxR.testres. The same identity is used for the repeated call, as a caller
    // that got no answer would still have it.
    QCOMPARE(::archiveVehicleOnce(vehicle, QAny()), WriteOutcome::Stored);
    // The number is written back to the slot. That is how a repeated save finds its number again
    // and does not claim another.
    QCOMPARE(column(6, "REPNO"), storedRepno);
    // The repeat is answered as stored, although the copy already exists; the count of one row
    // below shows that nothing was added.
    QCOMPARE(::archiveVehicleOnce(vehicle, QAny()), WriteOutcome::Stored);

    // Retested in the slot and saved again: the copy of the report number takes the new row.
    QVERIFY(sql(QStringLiteral("update orxR.vintest set TDATE='2026-03-04 09:00:00',"
                               "VER=VER+1 where ID=6")));
    // The identity has to be read again, since the retest changed TDATE and the earlier one no
    // longer matches the slot.
    QCOMPARE(::archiveVehicleOnce(slotVehicle(laneRow(6)), QAny()), WriteOutcome::Stored);

    const QAny stored
        = dbAccess()->query(QStringLiteral("select REGNO,REPNO,TDATE from orxR.testres"));
    // Three saves and still one row: the report number decides which copy is replaced. The TDATE
    // compared below is the later one, so the copy was renewed and not just left alone.
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.value(0).value(QStringLiteral("REPNO")).toString(), storedRepno);
    QCOMPARE(stored.value(0).value(QStringLiteral("TDATE")).toString(),
             QStringLiteral("2026-03-04 09:00:00"));
    // No vehicle was put into slot 2, so there is nothing to archive, and the count stays at 1.
    QCOMPARE(::archiveVehicleOnce(slotVehicle(laneRow(2)), QAny()), WriteOutcome::NotStored);
    QCOMPARE(dbAccess()->query(QStringLiteral("select ID from orxR.testres")).size(), 1);
}

void TestUtilVeh::nextReportNo()
{
    STATION(TestStation::Field);
    station->setSetting(QStringLiteral("STATION/CODE"), 7);
    QVERIFY(setLocalConfig(QStringLiteral("CURZAP"), QStringLiteral("41")));
    QAny numbered = json(R"({"REPNO": "7-12"})");
    // False means that no number was made. The record has one already, and the counter must not
    // move.
    QVERIFY(!::nextReportNo(numbered));
    QCOMPARE(getLocalConfig(QStringLiteral("CURZAP")), QStringLiteral("41"));
    QAny veh = json(R"({"REPNO": ""})");
    // Takes 41 into the record and moves the counter to 42.
    QVERIFY(::nextReportNo(veh));
    QCOMPARE(veh.value(QStringLiteral("REPNO")).toString(), QStringLiteral("7-41"));
    QCOMPARE(getLocalConfig(QStringLiteral("CURZAP")), QStringLiteral("42"));
    // A counter set back by hand never hands out a number again.
    QVERIFY(setLocalConfig(QStringLiteral("CURZAP"), QStringLiteral("5")));
    // The counter now says 5, yet the number after 41 is handed out: 7-42. The highest number used
    // is therefore known apart from CURZAP, which continues from it at 43.
    QAny next = json(R"({"REPNO": ""})");
    QVERIFY(::nextReportNo(next));
    QCOMPARE(next.value(QStringLiteral("REPNO")).toString(), QStringLiteral("7-42"));
    // Without the station's code no number is made, nor a counter used.
    for (const QVariant &code : { QVariant("abc"), QVariant(""), QVariant() }) {
        // The invalid QVariant stands for a setting that does not exist, which is not the same as
        // an empty one. For it the key is removed from the settings file; the temporary QSettings
        // writes the removal out when it is destroyed at the end of the statement.
        if (code.isValid())
            station->setSetting(QStringLiteral("STATION/CODE"), code);
        else
            QSettings(settingsFileName(), QSettings::IniFormat)
                .remove(QStringLiteral("STATION/CODE"));
        QAny uncoded = json(R"({"REPNO": ""})");
        // The code is checked before a number is claimed: the record stays without one and the
        // counter is still 43 after each of the three attempts.
        QVERIFY(!::nextReportNo(uncoded));
        QCOMPARE(uncoded.value(QStringLiteral("REPNO")).toString(), QString());
        QCOMPARE(getLocalConfig(QStringLiteral("CURZAP")), QStringLiteral("43"));
    }
}

// Two workstations, each with its own server connections, claim numbers at the same time.
void TestUtilVeh::concurrentClaimsNeverRepeat()
{
    STATION(TestStation::Network);
    const int claimsEach = 25;
    // One list for each thread. A thread appends to its own list only, and the lists are read
    // after both threads have ended, so they need no lock.
    QList<qint64> claimed[2];
    auto claimer = [&claimed, claimsEach](int which) {
        // The number of the list is captured by value, because the parameter which is gone by the
        // time the thread runs. QThread::create returns a thread that has not started and belongs
        // to the caller.
        return QThread::create([&claimed, claimsEach, which] {
            // Created inside the thread, so that its connections are made and used there, apart
            // from those of the other thread.
            DataBaseSer workstation;
            for (int i = 0; i < claimsEach; ++i)
                claimed[which] << claimReportCounter(workstation);
        });
    };
    std::unique_ptr<QThread> first(claimer(0));
    std::unique_ptr<QThread> second(claimer(1));
    // Both threads are made before the first one starts, which lets their claims overlap as far as
    // possible.
    first->start();
    second->start();
    QVERIFY(first->wait(EventWaitMs));
    QVERIFY(second->wait(EventWaitMs));

    // A set drops duplicates. It reaches 2 * 25 = 50 entries only if no number was given out
    // twice, within one thread or between the two.
    QSet<qint64> all;
    for (const QList<qint64> &numbers : claimed) {
        QCOMPARE(numbers.size(), claimsEach);
        for (qint64 number : numbers) {
            QVERIFY(number >= 1);
            all.insert(number);
        }
    }
    QCOMPARE(all.size(), 2 * claimsEach);
    // After fifty claims the counter stands at 51. A higher value would mean that numbers were
    // skipped, a lower one that a claim was lost.
    QCOMPARE(getLocalConfig(QStringLiteral("CURZAP")), QString::number(2 * claimsEach + 1));
}

// ---- Lane slot queries ----------------------------------------------------------------------

void TestUtilVeh::haveSpace_data()
{
    QTest::addColumn<QString>("occupied");
    QTest::addColumn<bool>("secondLane");
    // Expected slot, where 0 means that there is no room on the lane.
    QTest::addColumn<int>("slot");
    QTest::newRow("empty lane") << "" << false << 1;
    // The next vehicle goes behind the last one in the lane, so slots 1 and 2 lead to 3.
    QTest::newRow("behind the last") << "1,2" << false << 3;
    // Slot 1 is free but lies in front of the waiting vehicle, so the answer is still the slot
    // behind it.
    QTest::newRow("not the gap in front") << "2" << false << 3;
    // Nothing is left behind slot 4, so the search goes back to the first gap, slot 2.
    QTest::newRow("last taken, first gap") << "1,4" << false << 2;
    QTest::newRow("full") << "1,2,3,4" << false << 0;
    QTest::newRow("second lane") << "1,2,3,4,5,6" << true << 7;
    // The first lane is full and does not matter: the second lane covers slots 5 to 8 and starts
    // at 5.
    QTest::newRow("second lane empty") << "1,2,3,4" << true << 5;
    QTest::newRow("second lane full") << "5,6,7,8" << true << 0;
}

void TestUtilVeh::haveSpace()
{
    QFETCH(QString, occupied);
    QFETCH(bool, secondLane);
    QFETCH(int, slot);
    STATION(TestStation::Field);
    // Skipping empty parts lets the empty text mean an empty lane; otherwise it would give one
    // entry that reads as slot 0.
    for (const QString &id : occupied.split(QLatin1Char(','), Qt::SkipEmptyParts))
        QVERIFY(
            sql(QStringLiteral("update orxR.vintest set REGNO='R' where ID=?"), { id.toInt() }));
    QCOMPARE(::haveSpace(secondLane), slot);
}

void TestUtilVeh::haveSpaceMissingRow()
{
    // A slot exists only as far as its row does. With slots 1 to 3 taken and row 4 deleted the
    // lane has no room, and slot 4 is not offered although nobody is in it. A table without rows
    // gives 0 as well, since it could be read.
    STATION(TestStation::Field);
    QVERIFY(sql(QStringLiteral("update orxR.vintest set REGNO='R' where ID<=3")));
    QVERIFY(sql(QStringLiteral("delete from orxR.vintest where ID=4")));
    QCOMPARE(::haveSpace(false), 0);
    QVERIFY(sql(QStringLiteral("delete from orxR.vintest")));
    QCOMPARE(::haveSpace(false), 0);
}

// The lane cannot be read (the results file lacks its table, the server's answer is cut): no
// slot is offered, and putting a vehicle on the lane says the lane was not read, not that it
// is full.
void TestUtilVeh::unreadLaneIsNoFullLane()
{
    QFETCH(int, edition);
    STATION(edition);
    // Each edition loses the lane in its own way: the local results file by a renamed table, the
    // server by an answer that is cut short.
    if (edition == TestStation::Field)
        QVERIFY(sql(QStringLiteral("alter table orxR.vintest rename to vintest_gone")));
    else
        QVERIFY(station->setServerFault("cutQueryReplyAfter", 0));
    QCOMPARE(::haveSpace(false), LaneUnread);
    if (edition == TestStation::Network)
        QVERIFY(station->setServerFault("cutQueryReplyAfter", 1));
    QAny written;
    // The third argument supplies the record to be put on the lane. It is sound, so the result
    // depends on reading the lane alone.
    const LanePut put = putIntoFreeSlot(
        QStringLiteral("KR 1"), false, [](int) { return json(R"({"REGNO": "KR 1"})"); }, &written);
    QCOMPARE(put, LanePut::Unread);
    const QString text = lanePutMessage(put, QString());
    // Checks parts of the Slovene message: "Ni prostora", the wording for a lane without room,
    // must be absent, and the text must end with the expected word.
    QVERIFY2(!text.contains(QStringLiteral("Ni prostora")) && text.endsWith("pregled."),
             qPrintable(text));
}

void TestUtilVeh::regnoExists()
{
    STATION(TestStation::Network);
    // The apostrophe shows that the registration is compared as a value and does not disturb the
    // query. The second question differs in its last character only and must not match.
    QVERIFY(sql(QStringLiteral("update orxR.vintest set REGNO=? where ID=2"), { "LJ O'1" }));
    QVERIFY(::regnoExists(QStringLiteral("LJ O'1")));
    QVERIFY(!::regnoExists(QStringLiteral("LJ O'2")));
}

// Follows one vehicle through the functions tested singly above: find a slot, enter it, store
// results, close, empty the slot and find it free again.
void TestUtilVeh::laneLifecycle()
{
    QFETCH(int, edition);
    STATION(edition);
    station->setSetting(QStringLiteral("STATION/CODE"), 3);
    // On an empty second lane the first slot is 5.
    const int slot = ::haveSpace(true);
    QCOMPARE(slot, 5);
    QAny veh = json(R"({"REGNO": "KR 1", "BRKSTAT": 0, "BRK": {"HEADER": {"TTYPE": "PASSENGER"},
        "PBRKTOT": {"_DECELSBR": "58"}}})");
    // The row starts with "TEMP 1" and the record with "KR 1". The update with code 11 has to come
    // first, because the brake update looks for the vehicle under the registration in the record.
    QVERIFY(putOnLane(veh, slot, 11, QStringLiteral("TEMP 1")));
    QVERIFY(updateVehicle(veh, 11));
    QVERIFY(updateVehicle(veh, 3));
    // Slot 5 is now taken, so the next vehicle would go behind it.
    QCOMPARE(::haveSpace(true), 6);
    veh.insert(QStringLiteral("STATUS"), QAny(2));
    QVERIFY(::updateStatusRem(veh));
    // Three writes, three versions: registration, brakes, and status with remarks. The last one
    // left the brake summary 58 in place.
    QCOMPARE(column(slot, "VER"), QStringLiteral("3"));
    QCOMPARE(column(slot, "SBREFF"), QStringLiteral("58"));

    // The identity is taken from the record and not from the row: after the updates both agree on
    // registration and TDATE.
    QVERIFY(::closeVehicleRecord(slotVehicle(veh)));
    const QAny archived = dbAccess()->query(QStringLiteral("select REPNO,STATUS from orxR.tmpres"));
    // The inspection is closed with status 2, so a number is made from the station code 3 and the
    // counter, which starts at 1.
    QCOMPARE(archived.value(0).value(QStringLiteral("REPNO")).toString(), QStringLiteral("3-1"));
    QCOMPARE(archived.value(0).value(QStringLiteral("STATUS")).toString(), QStringLiteral("2"));
    QVERIFY(sql(resetVehicleResults(slot)));
    // The reset is the fourth change of the row. The version goes on counting across vehicles and
    // does not start again with the next one.
    QCOMPARE(column(slot, "VER"), QStringLiteral("4"));
    // Clearing the registration is what frees the slot: it is offered again, and the registration
    // is no longer found on the lane.
    QCOMPARE(::haveSpace(true), 5);
    QVERIFY(!::regnoExists(QStringLiteral("KR 1")));
}

// ---- Print templates and inspector print fields ---------------------------------------------

void TestUtilVeh::printTemplate_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("testType");
    QTest::addColumn<QString>("name"); // empty: Null
    QTest::newRow("M1") << "M1 - osebni"
                        << ""
                        << "M";
    // The test type outweighs the category: an N1 vehicle tested as a passenger car takes template
    // M, and the M3 row below shows a truck test taking N.
    QTest::newRow("N1 passenger test") << "N1"
                                       << "PASSENGER"
                                       << "M";
    QTest::newRow("M3 truck test") << "M3"
                                   << "TRUCK"
                                   << "N";
    // Without a test type the category decides: M2 gives N, while M1 above gives M.
    QTest::newRow("M2") << "M2"
                        << ""
                        << "N";
    // L7 is treated like a car and takes M, whereas L3e below goes to template L.
    QTest::newRow("L7") << "L7e"
                        << ""
                        << "M";
    // The row for O holds the mark "N.D.", which sends the search on to DEF.
    QTest::newRow("n.d. falls back to DEF") << "O2"
                                            << ""
                                            << "DEF";
    // Template L exists but cannot be parsed. That ends the search: DEF is not used in its place,
    // although it would be valid.
    QTest::newRow("not JSON") << "L3e"
                              << ""
                              << "";
    QTest::newRow("no row, DEF not tried") << "T1"
                                           << ""
                                           << "";
    QTest::newRow("no category") << ""
                                 << "PASSENGER"
                                 << "";
}

void TestUtilVeh::printTemplate()
{
    QFETCH(QString, category);
    QFETCH(QString, testType);
    QFETCH(QString, name);
    STATION(TestStation::Field);
    // 121 characters, so the text passes the length check and is refused for its syntax alone.
    const QString invalid = QStringLiteral("{") + QString(120, QLatin1Char('x'));
    const QList<std::pair<QString, QString>> rows = { { "M", templateNamed("M") },
                                                      { "N", templateNamed("N") },
                                                      { "O", QStringLiteral("N.D.") },
                                                      { "L", invalid },
                                                      { "DEF", templateNamed("DEF") } };
    // Removes the templates the station came with, so the rows inserted below are the only
    // candidates.
    QVERIFY(sql(QStringLiteral("delete from orxG.PRINTORX3")));
    for (const auto &row : rows)
        QVERIFY(sql(QStringLiteral("insert into orxG.PRINTORX3 (TITLE,TEMPLATE) values (?,?)"),
                    { row.first, row.second }));
    QAny veh(QAny::Hash);
    veh.insert(QStringLiteral("CATTEGORY"), QAny(category));
    // Indexing by name creates the missing levels BRK and HEADER on the way.
    veh[QStringLiteral("BRK")][QStringLiteral("HEADER")][QStringLiteral("TTYPE")] = QAny(testType);

    const QAny found = getPrintTemplateFromDb(veh);
    if (name.isEmpty())
        QCOMPARE(found.type(), QAny::Null);
    else
        QCOMPARE(found.value(QStringLiteral("NAME")).toString(), name);
}

void TestUtilVeh::printTemplateData()
{
    STATION(TestStation::Field);
    // Brings its own DATA section, against which the defaults are checked. The hundred dots carry
    // it over the minimum length.
    const QString own = QStringLiteral(R"({"DATA": {"TEXT": {"NAME": "own"}}, "PAD": "%1"})")
                            .arg(QString(100, QLatin1Char('.')));
    QVERIFY(sql(QStringLiteral("delete from orxG.PRINTORX3")));
    // Template M has no DATA and will be given the defaults, PG2 has its own, and DEF is too short
    // to be used.
    QVERIFY(sql(QStringLiteral("insert into orxG.PRINTORX3 (TITLE,TEMPLATE) values "
                               "('M',?),('PG2',?),('DEF','{}')"),
                { templateNamed("M"), own }));
    const QAny withDefaults = getPrintTemplateFromDb(json(R"({"CATTEGORY": "M1"})"));
    const QAny data = withDefaults.value(QStringLiteral("DATA"));
    // Adds up the values over the groups of DATA, so a default that is added or lost shows without
    // listing each of them.
    int values = 0;
    for (const QString &group : data.keys())
        values += data.value(group).size();
    QCOMPARE(values, 16);
    QCOMPARE(data.value(QStringLiteral("PARAM")).value(QStringLiteral("TIMEDATES")).toString(),
             QStringLiteral("hh:mm ddd d.mmmyyyy"));
    QCOMPARE(data.value(QStringLiteral("ADJUST")).value(QStringLiteral("RIGHT")).toLongLong(), 50);
    QCOMPARE(data.value(QStringLiteral("TEXT")).value(QStringLiteral("EMP")).type(), QAny::String);

    // A template with its own DATA keeps exactly that. The defaults stand in for a missing section
    // and are not merged into an existing one.
    const QAny secondPage = getPrintTemplatePG2FromDb();
    QCOMPARE(secondPage.value(QStringLiteral("DATA")).toJson(),
             QStringLiteral(R"({"TEXT":{"NAME":"own"}})"));
    // A short DEF template gives no print.
    QVERIFY(sql(QStringLiteral("update orxG.PRINTORX3 set TEMPLATE='' where TITLE='M'")));
    QCOMPARE(getPrintTemplateFromDb(json(R"({"CATTEGORY": "M1"})")).type(), QAny::Null);
}

void TestUtilVeh::printTemplateLength_data()
{
    // Length of the whole template in characters. 101 is the shortest that is accepted, so the
    // rows stand close around that limit.
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("pad");
    // Whether the text of this length is stored as DEF, reached through the mark in row M, or
    // directly as M.
    QTest::addColumn<bool>("fromDefault");
    QTest::addColumn<bool>("found");
    QTest::newRow("99") << 99 << "." << false << false;
    QTest::newRow("100") << 100 << "." << false << false;
    QTest::newRow("101") << 101 << "." << false << true;
    // Characters count, not the bytes of their UTF-8 form.
    QTest::newRow("100 characters, more bytes") << 100 << "č" << false << false;
    QTest::newRow("101 characters, more bytes") << 101 << "č" << false << true;
    QTest::newRow("DEF of 100") << 100 << "." << true << false;
    QTest::newRow("DEF of 101") << 101 << "." << true << true;
}

void TestUtilVeh::printTemplateLength()
{
    QFETCH(int, length);
    QFETCH(QString, pad);
    QFETCH(bool, fromDefault);
    QFETCH(bool, found);
    STATION(TestStation::Field);
    // The frame is 21 characters long, so the padding makes up the rest: 80 characters for a
    // template of 101.
    const QString frame = QStringLiteral(R"({"NAME":"M","PAD":""})");
    // Puts the padding between the two quotes of PAD by splitting off the closing quote and brace.
    const QString text
        = frame.left(frame.size() - 2) + pad.repeated(length - frame.size()) + frame.right(2);
    // Guards the arithmetic above, since a template one character off would test the wrong side of
    // the limit.
    QCOMPARE(text.size(), length);
    QVERIFY(sql(QStringLiteral("delete from orxG.PRINTORX3")));
    // The mark is in lower case here and in capitals in printTemplate; both lead to DEF. When M
    // itself is too short a valid DEF stands beside it, and the expected Null shows that it is not
    // used then.
    QVERIFY(sql(QStringLiteral("insert into orxG.PRINTORX3 (TITLE,TEMPLATE) values (?,?),(?,?)"),
                { "M", fromDefault ? QStringLiteral("n.d.") : text, "DEF",
                  fromDefault ? text : templateNamed("DEF") }));

    const QAny printTemplate = getPrintTemplateFromDb(json(R"({"CATTEGORY": "M1"})"));
    // Comparing the padding shows that the template found is the one under test and not another
    // row.
    if (found)
        QCOMPARE(printTemplate.value(QStringLiteral("PAD")).toString().size(),
                 length - frame.size());
    else
        QCOMPARE(printTemplate.type(), QAny::Null);
}

void TestUtilVeh::inspectorPrintFields()
{
    STATION(TestStation::Field);
    QAny veh(QAny::Hash);
    // True means that the inspector was entered. The record starts empty, so the function has to
    // create the sections DOC, DOCG and VIS itself.
    QVERIFY(getInspPrintParams(veh));
    const QAny docg = veh.value(QStringLiteral("DOC")).value(QStringLiteral("DOCG"));
    QCOMPARE(docg.value(QStringLiteral("PG_INSP")).toString(), QStringLiteral("O'Neil Ana"));
    QCOMPARE(docg.value(QStringLiteral("PG_INSPN1")).toString(), QStringLiteral("O'Neil"));
    QCOMPARE(docg.value(QStringLiteral("PG_INSPF1")).toString(), QStringLiteral("Ana"));
    QCOMPARE(veh.value(QStringLiteral("INSP")).toString(), QStringLiteral("O'Neil Ana"));
    QCOMPARE(veh.value(QStringLiteral("VIS"))
                 .value(QStringLiteral("SLED"))
                 .value(QStringLiteral("SLN1"))
                 .toString(),
             QStringLiteral("O'Neil Ana"));

    // The inspector logged in is already named as the second one, so he is not entered as the
    // first as well, and INSP is not created.
    QAny second = json("{\"DOC\": {\"DOCG\": {\"PG_INSP2\": \"O'Neil Ana\"}}}");
    QVERIFY(!getInspPrintParams(second));
    QVERIFY(!second.contains(QStringLiteral("INSP")));

    // A full name of three words, which does not show where the last name ends. The complete name
    // is stored, while the separate name fields keep what they held, here "old".
    loginDialog()->setInspector(json(R"({"LNAME": "Van der", "FNAME": "Berg"})"));
    QAny threeWords = json(R"({"DOC": {"DOCG": {"PG_INSPN1": "old", "PG_INSPF1": "old"}}})");
    QVERIFY(getInspPrintParams(threeWords));
    // Refers to the same content as threeWords and is no snapshot, so the fields written by the
    // next call can be read through it.
    const QAny kept = threeWords.value(QStringLiteral("DOC")).value(QStringLiteral("DOCG"));
    QCOMPARE(kept.value(QStringLiteral("PG_INSP")).toString(), QStringLiteral("Van der Berg"));
    QCOMPARE(kept.value(QStringLiteral("PG_INSPN1")).toString(), QStringLiteral("old"));

    // With true the fields of the second inspector are filled. Here the two parts of the name are
    // stored separately even for three words: "Van der" and "Berg".
    setInspPrintParams(threeWords, true);
    QCOMPARE(kept.value(QStringLiteral("PG_INSP2")).toString(), QStringLiteral("Van der Berg"));
    QCOMPARE(kept.value(QStringLiteral("PG_INSPN2")).toString(), QStringLiteral("Van der"));
    QCOMPARE(kept.value(QStringLiteral("PG_INSPF2")).toString(), QStringLiteral("Berg"));

    // An administrator is no inspector, so nothing is entered and no empty sections are left in
    // the record.
    loginDialog()->setAdministrator();
    QAny untouched(QAny::Hash);
    QVERIFY(!getInspPrintParams(untouched));
    QCOMPARE(untouched.size(), 0);
}

// ---- Record unpacking and small queries -----------------------------------------------------

void TestUtilVeh::unpackVehicleRows()
{
    STATION(TestStation::Field);
    const char xml[] = "<ZapisnikTP><PodatkiOVozilu><Znamka>VW</Znamka></PodatkiOVozilu>"
                       "</ZapisnikTP>";
    // The rows appended to the list share their content with the variables, so the result of
    // unpacking can be read through fromXml, kept, noXml and badXml.
    QAny rows(QAny::List);
    QAny fromXml(QAny::Hash);
    fromXml.insert(QStringLiteral("DOC"), QAny(QStringLiteral("[DOC]\nP=1\n")));
    fromXml.insert(QStringLiteral("XMLF"), QAny(QString::fromLatin1(xml)));
    // NOISE holds ini text like DOC, but is expected to come back unchanged: unpacking covers only
    // some of the columns.
    fromXml.insert(QStringLiteral("NOISE"), QAny(QStringLiteral("[N]\nA=1\n")));
    rows.append(fromXml);
    QAny kept(QAny::Hash);
    // DOC already has an XMLPOD section with another make. It takes precedence, so the XML must
    // not replace Audi with VW.
    kept.insert(QStringLiteral("DOC"), QAny(QStringLiteral("[XMLPOD]\nZnamka=Audi\n")));
    kept.insert(QStringLiteral("XMLF"), QAny(QString::fromLatin1(xml)));
    rows.append(kept);
    QAny noXml(QAny::Hash);
    // An empty column and an absent one, DOC in this row, both end up as Null.
    noXml.insert(QStringLiteral("BRK"), QAny(QString()));
    rows.append(noXml);
    QAny badXml(QAny::Hash);
    // An element that is not closed. It must add no XMLPOD section, and the other rows have to be
    // unpacked all the same.
    badXml.insert(QStringLiteral("XMLF"), QAny(QStringLiteral("<a>")));
    rows.append(badXml);

    ::unpackVehicleRows(rows);
    // The elements below PodatkiOVozilu become keys of XMLPOD inside DOC, next to the section that
    // DOC already had.
    QCOMPARE(fromXml.value(QStringLiteral("DOC"))
                 .value(QStringLiteral("XMLPOD"))
                 .value(QStringLiteral("Znamka"))
                 .toString(),
             QStringLiteral("VW"));
    QCOMPARE(fromXml.value(QStringLiteral("NOISE")).toString(), QStringLiteral("[N]\nA=1\n"));
    QCOMPARE(kept.value(QStringLiteral("DOC"))
                 .value(QStringLiteral("XMLPOD"))
                 .value(QStringLiteral("Znamka"))
                 .toString(),
             QStringLiteral("Audi"));
    QCOMPARE(noXml.value(QStringLiteral("BRK")).type(), QAny::Null);
    QCOMPARE(noXml.value(QStringLiteral("DOC")).type(), QAny::Null);
    QVERIFY(!badXml.value(QStringLiteral("DOC")).contains(QStringLiteral("XMLPOD")));
}

void TestUtilVeh::removeOwnerData()
{
    // Each section holds one key with owner data and one without. Only the first kind goes; the
    // sections and their other keys stay.
    QAny veh = json(R"({"DOC": {"DOCL": {"LPI_NASLOV": "a", "K": "1"},
                                "DOC": {"P_OWNER": "o", "P": "2"}}})");
    ::removeOwnerData(veh);
    QCOMPARE(veh.value(QStringLiteral("DOC")), json(R"({"DOCL": {"K": "1"}, "DOC": {"P": "2"}})"));
    // A record without DOC stays empty: removing keys must not create the sections it looks in.
    QAny empty(QAny::Hash);
    ::removeOwnerData(empty);
    QCOMPARE(empty.size(), 0);
}

void TestUtilVeh::reasonText()
{
    STATION(TestStation::Network);
    QVERIFY(
        sql(QStringLiteral("insert into orxG.A08RAZLOGI (ID,IDMRVL,OPIS) values (9,9,'Drugi')")));
    // Finds the row inserted above, while reason 3 comes with the station's own data. An unknown
    // number gives an empty text.
    QCOMPARE(::reasonText(QStringLiteral("9")), QStringLiteral("Drugi"));
    QCOMPARE(::reasonText(QStringLiteral("3")), QStringLiteral("Izredni TP"));
    QCOMPARE(::reasonText(QStringLiteral("8")), QString());
    // The whole argument has to be a number. Text that merely begins with a known one finds
    // nothing, and neither does a null string.
    QCOMPARE(::reasonText(QStringLiteral("9 or 1=1")), QString());
    QCOMPARE(::reasonText(QString()), QString());
}

void TestUtilVeh::makeAndModelLists()
{
    STATION(TestStation::Field);
    // A table without records gives 0, so the caller needs no separate case for a new station.
    QCOMPARE(maxTestId(), 0);
    // Chosen around the limits of the lists. 15000 is exactly 10000 below the highest ID and is
    // left out, 15001 is the first to count. "/" is a placeholder that must not be offered as a
    // make, and SKODA appears with and without its accent.
    const QList<std::pair<int, QString>> records = {
        { 15000, "Old" }, { 15001, "ŠKODA" }, { 15002, "/" }, { 15003, "Audi" }, { 25000, "SKODA" }
    };
    for (const auto &record : records)
        QVERIFY(sql(QStringLiteral("insert into orxR.testres (ID,MAKE,MODEL) values (?,?,?)"),
                    { record.first, record.second, record.second + QStringLiteral(" m") }));
    QCOMPARE(maxTestId(), 25000);

    QComboBox combo;
    // An entry from an earlier filling, which has to be gone afterwards: the combo box is filled
    // anew and not added to.
    combo.addItem(QStringLiteral("stale"));
    fillMakeCombo(&combo);
    QStringList makes;
    for (int i = 0; i < combo.count(); ++i)
        makes << combo.itemText(i);
    // Sorted by name and not by ID. The two spellings are separate entries here, each as it was
    // stored.
    QCOMPARE(makes, QStringList({ "Audi", "SKODA", "ŠKODA" }));

    // Asking for one spelling gives the models of both, so records typed without the accent are
    // not missed. The box still holds the makes at this point, and they are replaced.
    fillModelCombo(&combo, QStringLiteral("ŠKODA"));
    QStringList models;
    for (int i = 0; i < combo.count(); ++i)
        models << combo.itemText(i);
    QCOMPARE(models, QStringList({ "SKODA m", "ŠKODA m" }));
}

// Creates the application object and runs the tests; the login dialog and the combo box need one.
// The class is declared in a source file, so the moc output has to be included at its end.
QTEST_MAIN(TestUtilVeh)
#include "tst_utilveh.moc"
