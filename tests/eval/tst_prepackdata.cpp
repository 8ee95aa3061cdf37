/*
 * Tests PrepackData, which turns a stored inspection record into the texts and lists that the
 * report prints. Most tests build a record from JSON, call eva() or the fuller prepack(), and
 * compare fields of that same record, because the preparation works in place. Qt calls init()
 * before every data row and cleanup() after it, so each run has its own TestStation and may
 * rewrite that station's tables before it calls the preparation. Some tests call a single step
 * directly, or the free functions oVis2nVis, oRem2nRem and oVeh2nVeh, which fill current keys from
 * older or register data.
 */
#include "db.h"
#include "eval/prepackdata.h"
#include "globals.h"
#include "teststation.h"

#include <QLocale>
#include <QtTest>

#include <memory>

namespace {

QAny json(const QString &text)
{
    const QAny value = QAny::fromJson(text);
    Q_ASSERT(value.type() != QAny::Invalid);
    return value;
}

// Follows the keys one level at a time. A step that is missing ends in an empty text and not in an
// error, so an expected "" also covers an absent key.
QString path(const QAny &record, const QStringList &keys)
{
    QAny value = record;
    for (const QString &key : keys)
        value = value.value(key);
    return value.toString();
}

// A text of the given number of words, each of the given number of letters.
QString words(int count, int letters)
{
    QStringList list;
    // Every word repeats one letter, going from a to z and round again, so a word that lands on
    // the wrong line is easy to spot. Twelve words of nine letters make 119 characters, with no
    // blank at the end.
    for (int i = 0; i < count; ++i)
        list << QString(letters, QLatin1Char('a' + i % 26));
    return list.join(QLatin1Char(' '));
}

// Reads the printed lines in list order, so a comparison checks their sequence as well as their
// text.
QStringList visList(const QAny &veh)
{
    QStringList lines;
    const QAny list = veh.value("VIS").value("PRINT605").value("VISLIST");
    for (int i = 0; i < list.size(); ++i)
        lines << list.value(i).toString();
    return lines;
}

} // namespace

class TestPrepackData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void resultTexts_data();
    void resultTexts();
    void remarkList_data();
    void remarkList();
    void printDates_data();
    void printDates();
    void registerFixes_data();
    void registerFixes();
    void evaTwiceGivesTheSameRecord();
    void truckPrintFlagIsRemoved();
    void wrapText_data();
    void wrapText();
    void visualList_data();
    void visualList();
    void allFindingsAreListed();
    void placeholders();
    void parameters_data();
    void parameters();
    void stationBlock_data();
    void stationBlock();
    void headlampTexts();
    void olderVisualLayout_data();
    void olderVisualLayout();
    void olderRemarks();
    void documentFromRegister_data();
    void documentFromRegister();
    void exhaustOfTheFuel_data();
    void exhaustOfTheFuel();
    void ownerFromRegister_data();
    void ownerFromRegister();
    void noiseResults();

private:
    // Held by pointer because the test object lives through the whole run, while the station has
    // to be built and destroyed once per data row.
    std::unique_ptr<TestStation> station;
};

void TestPrepackData::initTestCase()
{
    // Expected figures and dates are written in one fixed form, so the default locale must not
    // come from the machine that runs the tests.
    QLocale::setDefault(QLocale::c());
}

void TestPrepackData::init()
{
    // The assignment builds the new station before it lets go of the old one. That is why
    // cleanup() has to release the previous station first, or two would exist at once.
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
}

void TestPrepackData::cleanup()
{
    station.reset();
}

// Covers the range on both sides of the verdicts: 0 and 1 are not finished and change nothing, 2
// to 5 have a text, and 6 gets the result block with empty texts. Only status 5 needs a second
// line, and its row of dashes is longer, 47 instead of 34.
void TestPrepackData::resultTexts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("markKey");
    QTest::addColumn<int>("markLength");
    QTest::newRow("0") << 0 << QString() << QString() << QString() << 0;
    QTest::newRow("1") << 1 << QString() << QString() << QString() << 0;
    QTest::newRow("2") << 2 << "Vozilo JE TEHNIČNO BREZHIBNO"
                       << ""
                       << "BREZHIBNO" << 34;
    QTest::newRow("3") << 3
                       << "Vozilo JE POGOJNO TEHNIČNO BREZHIBNO – lastnik mora odpraviti "
                          "pomanjkljivosti v 15 dneh – ponovni pregled ni potreben!"
                       << ""
                       << "POMANJKLJIVOSTI" << 34;
    QTest::newRow("4") << 4
                       << "Vozilo NI TEHNIČNO BREZHIBNO – vozilo MORA PONOVNO NA TEHNIČNI "
                          "PREGLED!"
                       << ""
                       << "ZAVRNJENO" << 34;
    QTest::newRow("5") << 5
                       << "Vozilo NI TEHNIČNO BREZHIBNO – KRITIČNA NAPAKA – vozilo do popravila "
                          "NE SME BITI UDELEŽENO V CESTNEM PROMETU"
                       << "in nato MORA PONOVNO NA TEHNIČNI PREGLED!"
                       << "KRITICNO" << 47;
    QTest::newRow("6 has no verdict") << 6 << ""
                                      << "" << QString() << 0;
}

void TestPrepackData::resultTexts()
{
    QFETCH(int, status);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, markKey);
    QFETCH(int, markLength);
    QAny veh = json(QString(R"({"STATUS":%1,"TDATE":"2020-03-05 14:07:09"})").arg(status));
    PrepackData().eva(veh);
    // Below status 2 eva() must leave the record as it came, without even the dates. A freshly
    // parsed record is compared as JSON, so an added key would be noticed too.
    if (status < 2) {
        QCOMPARE(
            veh.toJson(),
            json(QString(R"({"STATUS":%1,"TDATE":"2020-03-05 14:07:09"})").arg(status)).toJson());
        return;
    }
    const QAny result = veh.value("REZULTAT");
    QCOMPARE(result.value("TXT1").toString(), first);
    QCOMPARE(result.value("REZULTAT").toString(), first);
    QCOMPARE(result.value("TXT2").toString(), second);
    QCOMPARE(result.value("REZULTAT2").toString(), second);
    // The dashes go to the key of the verdict that applies and the other three must be empty. For
    // status 6 markKey is a null string that equals none of them.
    for (const char *key : { "BREZHIBNO", "POMANJKLJIVOSTI", "ZAVRNJENO", "KRITICNO" }) {
        const QString expected = markKey == key ? QString(markLength, '-') : QString();
        QCOMPARE(result.value(key).toString(), expected);
    }
}

void TestPrepackData::printDates_data()
{
    QTest::addColumn<QString>("tdate");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("dateTime");
    QTest::newRow("stored") << "2020-03-05 14:07:09"
                            << "05.03.2020"
                            << "14:07"
                            << "05.03.2020 14:07";
    // The timestamp is only read in its stored form, year first. The printed form is refused, and
    // all three fields stay empty instead of showing a wrong date.
    QTest::newRow("not a timestamp") << "05.03.2020"
                                     << ""
                                     << ""
                                     << "";
}

void TestPrepackData::printDates()
{
    QFETCH(QString, tdate);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, dateTime);
    QAny veh = json(QString(R"({"STATUS":2,"TDATE":"%1"})").arg(tdate));
    PrepackData().eva(veh);
    QCOMPARE(veh.value("DATE").toString(), date);
    QCOMPARE(veh.value("TIME").toString(), time);
    QCOMPARE(veh.value("DATETIME").toString(), dateTime);
}

void TestPrepackData::registerFixes_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("keyPath");
    QTest::addColumn<QString>("expected");
    // One record serves all rows: %1 is the record type and %2 the link, while each row looks at a
    // different field of the result.
    const QString pod = R"({"STATUS":2,"RECTYPE":%1,"MAKE":"Škoda","MODEL":"Fabia","VIN":"TMB1",
        "DOC":{"DOC":{"P_GORIVO":"D - Dizel","PN_GORIVOID":"2"},"XMLPOD":{"Veza":"%2","ZapisnikStevilka":"123-7","Znamka":"SKODA"}},
        "EXH":{"EXHAUST":{"_RPMOPAC":"3200","_RPMACC":"2500"}}})";
    const QStringList veza { "DOC", "XMLPOD", "Veza" };
    const QStringList make { "DOC", "XMLPOD", "Znamka" };
    // A link that repeats the report's own number 123-7 is cleared, whereas the number of another
    // report is kept.
    QTest::newRow("link equals report") << pod.arg(2).arg("123-7") << veza << "";
    QTest::newRow("link of another report") << pod.arg(2).arg("99-1") << veza << "99-1";
    // For record type 3 the make is taken over from the record's own MAKE. Type 2 in the next row
    // keeps what XMLPOD already holds.
    QTest::newRow("typed in: make from the record") << pod.arg(3).arg("") << make << "Škoda";
    QTest::newRow("register data: its make") << pod.arg(2).arg("") << make << "SKODA";
    // The fuel is diesel, so the speed of the smoke test, 3200, replaces the 2500 under _RPMACC.
    QTest::newRow("smoke test speed")
        << pod.arg(2).arg("") << QStringList { "EXH", "EXHAUST", "_RPMACC" } << "3200";
}

void TestPrepackData::registerFixes()
{
    QFETCH(QString, record);
    QFETCH(QStringList, keyPath);
    QFETCH(QString, expected);
    QAny veh = json(record);
    PrepackData().eva(veh);
    QCOMPARE(path(veh, keyPath), expected);
}

void TestPrepackData::evaTwiceGivesTheSameRecord()
{
    // The record touches the parts where a second pass could do harm: a force divided by ten
    // again, a lamp code already turned into text, findings listed twice.
    QAny veh = json(R"({"STATUS":3,"TDATE":"2021-11-30 08:00:00","CATTEGORY":"M1",
        "VIS":{"VISTEST605":{"NUMERR":"1","VISOCENA1":"P","VISOPOMBA1":"Luči","VISOPIS1":"x"},
               "SLED":{"SLG1":"1 - Zavore","SLN1":"Kos Bor"}},
        "DOC":{"DOCG":{"PG_INSP":"Novak Ana"}},
        "LIGHTS":{"LIGHTS":{"MAINL":"VD"}},
        "BRK":{"HEADER":{"TTYPE":"PASSENGER"},"PBRKF":{"_BRFFRONTLEFT":"1500",
               "_BRFFRONTRIGHT":"1200","_FRONTWEIGHT":"900"}}})");
    PrepackData().eva(veh);
    // A clone is needed, as the second eva() changes veh itself.
    const QAny once = veh.clone();
    PrepackData().eva(veh);
    QVERIFY2(veh == once, qPrintable(veh.toJson() + "\n" + once.toJson()));
    QCOMPARE(veh.value("BOX").toString(), QString("Zavore - Kos Bor"));
}

void TestPrepackData::truckPrintFlagIsRemoved()
{
    QAny veh = json(R"({"STATUS":2,"CATTEGORY":"N3","BRK":{"HEADER":{"TTYPE":"TRUCK"},
        "TBRK1":{"_AXLETYPE":"1","_AXLEWEIGHT":"5000","_BRFLEFT":"1","_BRFRIGHT":"1"}}})");
    // The record has one axle and no TRUCK4PRINT. Columns up to DZA4 show that the four-column
    // table was used, and the flag that asks for it must not stay behind in the record.
    PrepackData().prepackTruck(veh);
    QVERIFY(!veh.contains("TRUCK4PRINT"));
    QVERIFY(veh.value("BRK").contains("DZA4"));
    QVERIFY(!veh.value("BRK").contains("DZA5"));
}

void TestPrepackData::wrapText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("startLine");
    QTest::addColumn<QList<int>>("lengths");
    // Each word is followed by a blank, so twelve words of nine letters fill a line of 120. Forty
    // words need 400 characters: three full lines and 40 left over.
    QTest::newRow("40 words of 9 letters") << words(40, 9) << 0 << QList<int> { 120, 120, 120, 40 };
    // A word longer than a line is never split. It gets a line of its own, and the short words
    // before and after it do not share that line.
    QTest::newRow("long word alone")
        << "ab " + QString(129, 'x') + " cd" << 0 << QList<int> { 3, 130, 3 };
    // startLine is the number of lines already used, so 4 means that wrapping begins on the fifth
    // line. That line takes ten words, 100 characters; starting at 5, as in the next row, gives
    // the full 120 again.
    QTest::newRow("fifth line shorter") << words(12, 9) << 4 << QList<int> { 100, 20 };
    QTest::newRow("sixth line full again") << words(14, 9) << 5 << QList<int> { 120, 20 };
}

void TestPrepackData::wrapText()
{
    QFETCH(QString, text);
    QFETCH(int, startLine);
    QFETCH(QList<int>, lengths);
    const QStringList lines = PrepackData().wrapText(text, startLine);
    QList<int> actual;
    for (const QString &line : lines) {
        actual << line.size();
        // The trailing blank is part of the result, which is why the expected lines in other tests
        // end with one.
        QVERIFY(line.endsWith(' '));
    }
    QCOMPARE(actual, lengths);
}

void TestPrepackData::visualList_data()
{
    QTest::addColumn<QString>("findings");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("count");
    // The number in front is the finding's slot, not its place in the list, so the gap between 2
    // and 5 stays visible. An empty VISOPIS adds no remark line. NUMERR is not given either, so
    // the slots are found without it.
    QTest::newRow("numbered with gaps")
        << R"({"VISOCENA2":"N","VISOPOMBA2":"Zavore","VISOPIS2":"","VISOCENA5":"P",
              "VISOPOMBA5":"Luči","VISOPIS5":"levo"})"
        << QStringList { "2.) NZavore ", "5.) PLuči ", "     Opomba: levo " } << 2;
    QTest::newRow("two findings with remarks")
        << R"({"VISOCENA1":"N","VISOPOMBA1":"Zavore","VISOPIS1":"desno","VISOCENA2":"P",
              "VISOPOMBA2":"Luči","VISOPIS2":"levo"})"
        << QStringList { "1.) NZavore ", "     Opomba: desno ", "2.) PLuči ", "     Opomba: levo " }
        << 2;
    // The evaluation's mark on its own findings is no remark of the inspector.
    QTest::newRow("evaluation finding")
        << R"({"VISOCENA1":"N","VISOPOMBA1":"8.2.2.2 Previsoka dimnost",
              "VISOPIS1":"Opomba evaluacije"})"
        << QStringList { "1.) N8.2.2.2 Previsoka dimnost " } << 1;
    const QString longText = words(40, 9);
    // Data functions run before init() has opened a station, so wrapText is used here at a point
    // where no database is available.
    const QStringList wrapped = PrepackData().wrapText("N" + longText, 0);
    // Forty words wrap to four lines but a finding may take three, so the third ends in an
    // ellipsis. The count remains 1, as it counts findings and not lines.
    QTest::newRow("cut after three lines")
        << QString(R"({"VISOCENA1":"N","VISOPOMBA1":"%1"})").arg(longText)
        << QStringList { "1.) " + wrapped[0], "     " + wrapped[1], "     " + wrapped[2] + "…" }
        << 1;
    QTest::newRow("none") << "{}" << QStringList() << 0;
}

// The lines of the findings, and their count: the findings printed, whatever lines they take.
void TestPrepackData::visualList()
{
    QFETCH(QString, findings);
    QFETCH(QStringList, lines);
    QFETCH(int, count);
    QAny veh = json(R"({"STATUS":2})");
    // Only the findings vary. They replace the whole VISTEST605 section, with status 2 so that
    // eva() does its work.
    veh["VIS"]["VISTEST605"] = json(findings);
    PrepackData().eva(veh);
    QCOMPARE(visList(veh), lines);
    QCOMPARE(veh.value("VIS").value("PRINT605").value("NUMTOT").toLongLong(), qint64(count));
}

void TestPrepackData::allFindingsAreListed()
{
    QAny veh = json(R"({"STATUS":4,"VIS":{"VISTEST605":{"NUMERR":"35"}}})");
    // Short texts without remarks take one line each, so 35 lines mean 35 findings, and the last
    // line must carry slot number 35.
    for (int i = 1; i <= 35; ++i) {
        veh["VIS"]["VISTEST605"][QString("VISOCENA%1").arg(i)] = "N";
        veh["VIS"]["VISTEST605"][QString("VISOPOMBA%1").arg(i)] = QString("Napaka %1").arg(i);
    }
    PrepackData().eva(veh);
    const QStringList lines = visList(veh);
    QCOMPARE(lines.size(), 35);
    QCOMPARE(lines.last(), QString("35.) NNapaka 35 "));
}

// The full preparation: placeholders where values are missing, own values kept.
void TestPrepackData::placeholders()
{
    QAny veh = json(R"({"STATUS":2,"VIS":{"VISTEST605":{"NUMERR":1,"VISOCENA1":"N",
        "VISOPOMBA1":"Zavore"}},"REMARK":{"REMARK":{"REM1":"Prva","TECREM2":"Vlečna kljuka"}},
        "DOC":{"DOC":{"P_BARVA":"Rdeča"}}})");
    PrepackData().prepack(veh);
    const QAny findings = veh.value("VIS").value("VISTEST605");
    // NUMERR goes in as a number and has to come out as text, the form of the other values in the
    // section.
    QCOMPARE(findings.value("NUMERR").type(), QAny::String);
    QCOMPARE(findings.value("NUMERR").toString(), QString("1"));
    QCOMPARE(findings.value("VISOPOMBA29").toString(), QString("/"));
    QCOMPARE(findings.value("VISLED1").toString(), QString("/"));
    QCOMPARE(visList(veh), QStringList { "1.) NZavore " }); // no placeholder items

    const QAny remarks = veh.value("REMARK").value("REMARK");
    // REM and TECREM keys together make 24. Filling the gaps must not touch the two texts that the
    // record brought with it.
    QCOMPARE(remarks.size(), 24);
    QCOMPARE(remarks.value("REM1").toString(), QString("Prva"));
    QCOMPARE(remarks.value("REM2").toString(), QString("/"));
    QCOMPARE(remarks.value("TECREM2").toString(), QString("Vlečna kljuka"));
    QCOMPARE(remarks.value("TECREM12").toString(), QString("/"));

    const QAny doc = veh.value("DOC").value("DOC");
    QCOMPARE(doc.value("P_BARVA").toString(), QString("Rdeča"));
    QCOMPARE(doc.value("PNI_HRUP").toString(), QString("/"));

    // The register part gets "/" for every element the record lacks.
    const QAny registerData = veh.value("DOC").value("XMLPOD");
    QCOMPARE(registerData.value("Znamka").toString(), QString("/"));
    QCOMPARE(registerData.value("VIN").toString(), QString("/"));
    QCOMPARE(doc.value("P_KATEGORIJA").toString(), QString("/"));
}

// Whether a missing value is marked depends on the parameter's ACTIVE column: an active one gets
// "/", an inactive one stays empty. Values that the record does have are kept.
void TestPrepackData::parameters_data()
{
    QTest::addColumn<QStringList>("keyPath");
    QTest::addColumn<QString>("expected");
    QTest::newRow("active, record has it") << QStringList { "EXH", "EXHAUST", "_COB" } << "0.21";
    QTest::newRow("active, missing") << QStringList { "EXH", "EXHAUST", "_LAMBDA" } << "/";
    QTest::newRow("inactive, missing") << QStringList { "EXH", "EXHAUST", "_HC" } << "";
    // The speed is a JSON number in the record and must be text after the preparation.
    QTest::newRow("speed number as text") << QStringList { "SPEED", "SPEED", "_SPEED" } << "47";
    QTest::newRow("lights placeholder stays") << QStringList { "LIGHTS", "LIGHTS", "FOGL" } << "/";
    QTest::newRow("lights aim text")
        << QStringList { "LIGHTS", "LIGHTS", "MAINL" } << "Nizko in levo";
    // The record has a single axle, so the weight in DZA3 comes from an axle that the preparation
    // filled in and then carried into the table.
    QTest::newRow("truck placeholder axle in the table")
        << QStringList { "BRK", "DZA3", "_AXLEWEIGHT" } << "98";
}

void TestPrepackData::parameters()
{
    QFETCH(QStringList, keyPath);
    QFETCH(QString, expected);
    // Emptied first, so that the rows below are the only parameters. They must be in place before
    // prepack() runs, as it reads them from the database.
    QVERIFY(dbAccess()->exec("delete from orxG.PARAMS"));
    const QList<QVariantList> rows = { { "EXHAUST", "_COB", 1, 1 }, { "EXHAUST", "_LAMBDA", 1, 2 },
                                       { "EXHAUST", "_HC", 0, 3 },  { "SPEED", "_SPEED", 1, 1 },
                                       { "LIGHTS", "FOGL", 1, 1 },  { "LIGHTS", "MAINL", 1, 2 },
                                       { "TBRK", "_PZ", 1, 1 } };
    for (const QVariantList &row : rows)
        QVERIFY(dbAccess()->exec(
            "insert into orxG.PARAMS (TYPE, MNEMONIC, ACTIVE, IND) values (?, ?, ?, ?)", row));
    QAny veh = json(R"({"STATUS":2,"CATTEGORY":"N2","EXH":{"EXHAUST":{"_COB":"0.21"}},
        "SPEED":{"SPEED":{"_SPEED":47}},"LIGHTS":{"LIGHTS":{"MAINL":"NL"}},
        "BRK":{"HEADER":{"TTYPE":"TRUCK"},"TBRK1":{"_AXLETYPE":"1","_AXLEWEIGHT":"3000"}}})");
    PrepackData().prepack(veh);
    QCOMPARE(path(veh, keyPath), expected);
}

void TestPrepackData::stationBlock_data()
{
    QTest::addColumn<bool>("withRow");
    QTest::addColumn<QString>("fullAddress");
    QTest::newRow("station row") << true << "Postaja - Cesta 1,Kraj";
    // Without a station row the separators are still written, which leaves " - ," as the address
    // line.
    QTest::newRow("no station row") << false << " - ,";
}

void TestPrepackData::stationBlock()
{
    QFETCH(bool, withRow);
    QFETCH(QString, fullAddress);
    // Ties the station to the tslist row with the same CODE. Without that row the lookup finds
    // nothing.
    station->setSetting("STATION/CODE", 42);
    QVERIFY(dbAccess()->exec("delete from orxG.tslist"));
    if (withRow)
        QVERIFY(dbAccess()->exec(
            "insert into orxG.tslist (CODE, NAME, CITTY, ADDRESS) values (?, ?, ?, ?)",
            { 42, "Postaja", "Kraj", "Cesta 1" }));
    // The stored block has a name of its own that must never be printed: the name comes from
    // tslist or stays empty. The telephone is taken from this block in both cases.
    QVERIFY(dbAccess()->exec("insert or replace into orxL.config (KEY, VALUE) values (?, ?)",
                             { "GARAGE", "[GARAGE]\nNAME=Stari naziv\nTEL=01 234\n" }));
    QAny veh = json(R"({"STATUS":2})");
    PrepackData().eva(veh);
    const QAny block = veh.value("GARAGE");
    QCOMPARE(block.value("FULLADDR").toString(), fullAddress);
    QCOMPARE(block.value("NAME").toString(), withRow ? QString("Postaja") : QString());
    QCOMPARE(block.value("TEL").toString(), QString("01 234"));
}

void TestPrepackData::headlampTexts()
{
    // Four kinds of aim text in one record: a known code becomes words, the same letters in lower
    // case are left alone, "/" stays as it is, and "AX" is reported as not measurable.
    QAny veh = json(R"({"STATUS":2,"CATTEGORY":"O2","EXH":{"EXHAUST":{"_COB":"1"}},
        "LIGHTS":{"LIGHTS":{"MAINL":"VD","MAINR":"vd","DIPPL":"/","DIPPR":"AX"}}})");
    PrepackData().eva(veh);
    const QAny lights = veh.value("LIGHTS").value("LIGHTS");
    QCOMPARE(lights.value("MAINL").toString(), QString("Visoko in desno"));
    QCOMPARE(lights.value("MAINR").toString(), QString("vd"));
    QCOMPARE(lights.value("DIPPL").toString(), QString("/"));
    QCOMPARE(lights.value("DIPPR").toString(), QString("Ni mogoče izmeriti"));
    // Both inclination keys were missing from the record, so they have to be added as empty texts.
    QVERIFY(lights.contains("INCLL") && lights.value("INCLR").toString().isEmpty());
    QCOMPARE(veh.value("EXH").type(), QAny::String); // a trailer prints no exhaust
}

// A return value of 0 means that the layout was converted, -1 that nothing was done. A NumErr of
// "0" counts as nothing to convert, even if an old text is present.
void TestPrepackData::olderVisualLayout_data()
{
    QTest::addColumn<QString>("findings");
    QTest::addColumn<bool>("converted");
    QTest::newRow("NumErr 2") << R"({"NumErr":"2","VisOpis1":"a","VisOpis2":"b","VisOcena1":"N"})"
                              << true;
    QTest::newRow("NumErr 0") << R"({"NumErr":"0","VisOpis1":"a"})" << false;
    QTest::newRow("current layout") << R"({"NUMERR":"1","VISOPIS1":"a"})" << false;
}

void TestPrepackData::olderVisualLayout()
{
    QFETCH(QString, findings);
    QFETCH(bool, converted);
    QAny veh(QAny::Hash);
    veh["VIS"]["VISTEST605"] = json(findings);
    // Kept for the rows without conversion, where the record has to be unchanged as a whole and
    // not just in the keys looked at.
    const QAny before = veh.clone();
    QCOMPARE(oVis2nVis(veh), converted ? 0 : -1);
    if (!converted) {
        QVERIFY(veh == before);
        return;
    }
    const QAny vis = veh.value("VIS").value("VISTEST605");
    QCOMPARE(vis.value("VISOPIS1").toString(), QString("a"));
    QCOMPARE(vis.value("VISOPIS2").toString(), QString("b"));
    QCOMPARE(vis.value("VISOCENA1").toString(), QString("N"));
    // The count changes type on the way, from the text "2" to the integer 2.
    QCOMPARE(vis.value("NUMERR").type(), QAny::Integer);
    QCOMPARE(vis.value("NUMERR").toLongLong(), 2);
    // The new keys are added beside the old ones, so code that still reads the old names keeps
    // working.
    QVERIFY(vis.contains("NumErr") && vis.contains("VisOpis1"));
}

void TestPrepackData::olderRemarks()
{
    QAny veh = json(R"({"REMARK":{"REMARK":{"Rem1":"ena","Rem3":"tri"}}})");
    QCOMPARE(oRem2nRem(veh), 0);
    const QAny remarks = veh.value("REMARK").value("REMARK");
    QCOMPARE(remarks.value("REM1").toString(), QString("ena"));
    QCOMPARE(remarks.value("REM3").toString(), QString("tri"));
    // Only remarks that exist are carried over, under the same number. The gap at 2 is not filled
    // or closed.
    QVERIFY(!remarks.contains("REM2"));

    QAny current = json(R"({"REMARK":{"REMARK":{"REM1":"ena"}}})");
    QCOMPARE(oRem2nRem(current), -1);
}

// The register's colour wins only if its id leads to a row in the colour table. No id, 0 and an
// unknown id all leave the text and the id of the document as they were, so the two never
// disagree.
void TestPrepackData::documentFromRegister_data()
{
    QTest::addColumn<QString>("registerData");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("colourId");
    QTest::newRow("id names a colour") << R"({"BarvaId":"7"})"
                                       << "R - Rdeča"
                                       << "7";
    QTest::newRow("no register ids") << "{}"
                                     << "Modra"
                                     << "3";
    QTest::newRow("id 0") << R"({"BarvaId":"0"})"
                          << "Modra"
                          << "3";
    QTest::newRow("id without a row") << R"({"BarvaId":"99"})"
                                      << "Modra"
                                      << "3";
}

void TestPrepackData::documentFromRegister()
{
    QFETCH(QString, registerData);
    QFETCH(QString, colour);
    QFETCH(QString, colourId);
    // Id 7 is removed so that it can be inserted with known texts, and 0 and 99 so that they
    // surely have no row. The printed colour joins both columns: "R" and "Rdeča" give "R - Rdeča".
    QVERIFY(dbAccess()->exec("delete from orxG.A07BARVE where IDMRVL in (0, 7, 99)"));
    QVERIFY(dbAccess()->exec("insert into orxG.A07BARVE (IDMRVL, OZNAKA, OPIS) values (?, ?, ?)",
                             { 7, "R", "Rdeča" }));
    QAny veh = json(R"({"DOC":{"DOC":{"P_BARVA":"Modra","PN_BARVAID":"3","P_KATEGORIJA":"M1"}}})");
    veh["DOC"]["XMLPOD"] = json(registerData);
    oVeh2nVeh(veh);
    const QAny doc = veh.value("DOC").value("DOC");
    QCOMPARE(doc.value("P_BARVA").toString(), colour);
    QCOMPARE(doc.value("PN_BARVAID").toString(), colourId);
    QCOMPARE(doc.value("P_KATEGORIJA").toString(), QString("M1"));
    // Marks the document as taken over; the category, for which the register sent no id, is left
    // untouched.
    QCOMPARE(doc.value("BP_PREKATDONE").toString(), QString("1"));
}

void TestPrepackData::remarkList_data()
{
    QTest::addColumn<QStringList>("remarks");
    QTest::addColumn<QStringList>("lines");
    // Remarks that fit get a line each, and an empty one between them takes no line.
    QTest::newRow("one a line") << QStringList { "EV: DZA prenizka 40 < 58", "", "Opomba" }
                                << QStringList { "EV: DZA prenizka 40 < 58", "Opomba" };
    // The brake-fail report: four remarks, three lines, every remark on paper.
    QTest::newRow("four remarks")
        << QStringList { "EV: DZA prenizka 40 < 58", "EV: PZA prenizka 10 < 16",
                         "EV: DZA Razlika > 30% ", "EV: PZA Razlika > 30% " }
        << QStringList { "EV: DZA prenizka 40 < 58; EV: PZA prenizka 10 < 16; EV: DZA Razlika > "
                         "30%; EV: PZA Razlika > 30%" };
    // Thirty remarks are too many for three lines even when joined. The empty lines column tells
    // the test to check the shape of the result and not its exact text.
    QStringList many;
    for (int i = 1; i <= 30; ++i)
        many << QStringLiteral("Opomba številka %1 o vozilu").arg(i);
    QTest::newRow("more than the space") << many << QStringList();
}

void TestPrepackData::remarkList()
{
    QFETCH(QStringList, remarks);
    QFETCH(QStringList, lines);
    QAny veh(QAny::Hash);
    for (int i = 0; i < remarks.size(); ++i)
        veh["REMARK"]["REMARK"][QStringLiteral("REM%1").arg(i + 1)] = QAny(remarks.at(i));
    // The step is called on its own, so the record needs no status and no other sections.
    PrepackData prepack;
    prepack.remarkList(veh);
    const QAny printed = veh.value("REMARK").value("PRINT").value("REMLIST");
    QStringList got;
    for (int i = 0; i < printed.size(); ++i)
        got << printed.value(i).toString();
    if (!lines.isEmpty()) {
        QCOMPARE(got, lines);
        return;
    }
    // Too long a text fills the three lines and ends in an ellipsis. The first line shows that the
    // remarks were joined with "; " in their order before wrapping.
    QCOMPARE(got.size(), 3);
    QVERIFY(got.last().endsWith(QStringLiteral("…")));
    QVERIFY(got.first().startsWith(QStringLiteral("Opomba številka 1 o vozilu; Opomba")));
}

// The printed column lists the keys that remain in EXHAUST after eva(), in sorted order. Figures
// measured for the other kind of fuel are removed, while _TEMP is kept for both petrol and diesel.
void TestPrepackData::exhaustOfTheFuel_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("exhaust");
    QTest::addColumn<QStringList>("printed");
    const QString diesel = R"({"P_GORIVO":"D - Dizel","PN_GORIVOID":"2"})";
    const QString petrol = R"({"P_GORIVO":"B - Bencin","PN_GORIVOID":"1"})";
    const QString petrolFigures
        = R"({"_RPMB":"850","_COB":"0.12","_CO2B":"14.6","_LAMBDAACC":"1.010","_HCACC":"23",
             "_TEMP":"86","_RES":"OK"})";
    const QString smokeFigures = R"({"_OPAC":"0.35","_TEMP":"82","_RPMOPAC":"4300"})";
    // What the screen shows and the evaluation judges for the fuel, nothing else.
    QTest::newRow("diesel, petrol figures") << diesel << petrolFigures << QStringList { "_TEMP" };
    // _RPMACC is not among the smoke figures. It appears because the diesel rule copies the smoke
    // test speed from _RPMOPAC into it.
    QTest::newRow("diesel, smoke") << diesel << smokeFigures
                                   << QStringList { "_OPAC", "_RPMACC", "_RPMOPAC", "_TEMP" };
    QTest::newRow("petrol, smoke") << petrol << smokeFigures << QStringList { "_TEMP" };
    QTest::newRow("petrol")
        << petrol << petrolFigures
        << QStringList { "_CO2B", "_COB", "_HCACC", "_LAMBDAACC", "_RES", "_RPMB", "_TEMP" };
    // A fuel that is neither petrol nor diesel leaves no figure at all, not even the temperature.
    QTest::newRow("fuel not chosen")
        << R"({"P_GORIVO":"E - Elektrika","PN_GORIVOID":"5"})" << petrolFigures << QStringList();
}

void TestPrepackData::exhaustOfTheFuel()
{
    QFETCH(QString, doc);
    QFETCH(QString, exhaust);
    QFETCH(QStringList, printed);
    // Both texts are passed in one arg() call, so a percent sign followed by a digit inside the
    // first could not be taken for a placeholder.
    QAny veh = json(QStringLiteral(R"({"STATUS":2,"CATTEGORY":"M1","DOC":{"DOC":%1},
        "EXH":{"EXHAUST":%2}})")
                        .arg(doc, exhaust));
    PrepackData().eva(veh);
    QStringList keys = veh.value("EXH").value("EXHAUST").keys();
    keys.sort();
    QCOMPARE(keys, printed);
}

void TestPrepackData::ownerFromRegister_data()
{
    QTest::addColumn<QString>("xmlf");
    QTest::addColumn<QString>("ownDoc");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("address");
    // The owner line is made of surname and first name, the address of street, house number and
    // then the town after a comma.
    const QString zapisnik = QStringLiteral(R"(<ZapisnikTP><Lastnik><PriimekNaziv>Novak</PriimekNaziv>
        <Ime>Janez</Ime><Kraj>Ljubljana</Kraj><Ulica>Slovenska cesta</Ulica>
        <HisnaStevilka>1</HisnaStevilka></Lastnik></ZapisnikTP>)");
    QTest::newRow("register's owner") << zapisnik << "{}"
                                      << "Novak Janez"
                                      << "Slovenska cesta 1, Ljubljana";
    QTest::newRow("typed in owner stays")
        << zapisnik << R"({"DOC":{"P_OWNER":"Kos Bor"},"DOCL":{"LPI_NASLOV":"Celovška 2"}})"
        << "Kos Bor"
        << "Celovška 2";
    // An empty document and one without an owner element must both be accepted and leave the
    // fields empty.
    QTest::newRow("no register document") << "" << "{}" << "" << "";
    QTest::newRow("no owner in it") << "<ZapisnikTP/>" << "{}" << "" << "";
}

// The owner's data the register sent with the inspection record are on the paper.
void TestPrepackData::ownerFromRegister()
{
    QFETCH(QString, xmlf);
    QFETCH(QString, ownDoc);
    QAny veh = json(QStringLiteral(R"({"STATUS":2,"DOC":%1})").arg(ownDoc));
    // Set as a value and not put into the JSON text, because the XML contains quote-free but raw
    // line breaks, which a JSON string may not hold.
    veh["XMLF"] = QAny(xmlf);
    PrepackData().eva(veh);
    QTEST(path(veh, { "DOC", "DOC", "P_OWNER" }), "owner");
    QTEST(path(veh, { "DOC", "DOCL", "LPI_NASLOV" }), "address");
}

// The lane leaves NOISE as its stored text; the paper reads its figures.
void TestPrepackData::noiseResults()
{
    QAny veh = json(R"({"STATUS":2})");
    // The stored form is ini text. Its section name becomes the inner level, so NOI1 is found
    // under NOISE/NOISE after the text has been replaced by a hash.
    veh["NOISE"] = QAny(QStringLiteral("[NOISE]\nNOI1=78.2\nNOI4=79.3\nNOIAVG=79.0\n"));
    PrepackData().eva(veh);
    QCOMPARE(path(veh, { "NOISE", "NOISE", "NOI1" }), QStringLiteral("78.2"));
    QCOMPARE(path(veh, { "NOISE", "NOISE", "NOIAVG" }), QStringLiteral("79.0"));
}

QTEST_MAIN(TestPrepackData)
#include "tst_prepackdata.moc"
