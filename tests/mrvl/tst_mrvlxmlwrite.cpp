/*
 * Feeds inspection records to writeVehToXml() and checks the ZapisnikTP document that comes back,
 * along with the helpers that convert single values. The usual path is plainRecord(), a few
 * entries for the section under test, then written(), which parses the output again and lists one
 * section as name=text pairs in document order. The later tests keep two outcomes apart: a brake
 * figure that was not measured becomes an empty element, while a refused value gets no element and
 * its name goes into the list the caller passed.
 */
#include "brkfixtures.h"
#include "mrvl/mrvlxmlwrite.h"

#include <QDomDocument>
#include <QtTest>

namespace {

QString fixture(const QString &name)
{
    QFile file(QStringLiteral(ORX_TEST_DATA_DIR "/mrvl/data/%1").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(file.readAll());
}

// Text that cannot be parsed gives a document without a root, and lookups on it return null
// elements instead of failing. notXml therefore compares the raw string where it expects no
// output.
QDomDocument parsed(const QString &xml)
{
    QDomDocument doc;
    doc.setContent(xml);
    return doc;
}

// The children of a section of ZapisnikTP, "name=text" in document order.
QString sectionElements(const QDomDocument &doc, const QString &section)
{
    QStringList elements;
    // A missing section gives a null element, so the loop does not run and the result is the same
    // empty string as for an empty section; findings() checks isNull() itself where that
    // difference counts. text() runs the texts of nested elements together without a separator.
    const QDomElement parent = doc.documentElement().firstChildElement(section);
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        elements << e.tagName() + QLatin1Char('=') + e.text();
    return elements.join(QLatin1Char(' '));
}

// A record without brake results, so that only the other sections are written.
QAny plainRecord(const QString &json = QStringLiteral("{}"))
{
    QAny veh = QAny::fromJson(json);
    // A STATUS given in the JSON is kept; otherwise 2 is set, which comes out as Status 1 in the
    // XML.
    veh[QStringLiteral("STATUS")] = veh.value(QStringLiteral("STATUS"), QAny(2));
    return veh;
}

QString written(QAny veh, const QString &section, const QString &xml = "<ZapisnikTP/>")
{
    return sectionElements(parsed(writeVehToXml(xml, veh)), section);
}

} // namespace

class TestMrvlXmlWrite : public QObject
{
    Q_OBJECT

private slots:
    void status_data();
    void status();
    void handEntry_data();
    void handEntry();
    void remarks();
    void refusedValuesNamed();
    void findings_data();
    void findings();
    void aimCode_data();
    void aimCode();
    void headlamps_data();
    void headlamps();
    void exhaust_data();
    void exhaust();
    void trailer();
    void notXml();
    void fullRecord();
    void notMeasuredIsEmpty_data();
    void notMeasuredIsEmpty();
    void reportNumberOfTheRecord();
    void capitalisedAxleNames();
    void setZapisnikElement();
    void conversions_data();
    void conversions();
};

void TestMrvlXmlWrite::status_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");
    // Record and register number the results differently: 3 becomes 5 and 4 becomes 2. Since 1 and
    // 6 both become 4, the record's status cannot always be worked back from the XML.
    QTest::newRow("in inspection") << 1 << "4";
    QTest::newRow("no defects") << 2 << "1";
    QTest::newRow("deficiencies") << 3 << "5";
    QTest::newRow("rejected") << 4 << "2";
    QTest::newRow("critical") << 5 << "6";
    QTest::newRow("station program") << 6 << "4";
}

void TestMrvlXmlWrite::status()
{
    QFETCH(int, status);
    QFETCH(QString, expected);
    QAny veh = plainRecord();
    veh[QStringLiteral("STATUS")] = QAny(status);
    // The section is compared whole: RocnaMeritev is written as 0 even when the record says
    // nothing about it, and no element for the inspector or the remarks appears.
    QCOMPARE(written(veh, "Ugotovitve"), "Status=" + expected + " RocnaMeritev=0");
}

void TestMrvlXmlWrite::handEntry_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("expected");
    // The word true counts in any letter case, but 1 does not. The flag can sit in either of two
    // places, TSTCFG.MANBRK or DOC.BP_CBRocniVnos, and one of them is enough.
    QTest::newRow("true") << R"({"TSTCFG": {"MANBRK": "true"}})"
                          << "1";
    QTest::newRow("TRUE") << R"({"TSTCFG": {"MANBRK": "TRUE"}})"
                          << "1";
    QTest::newRow("1") << R"({"TSTCFG": {"MANBRK": "1"}})"
                       << "0";
    QTest::newRow("document flag") << R"({"DOC": {"BP_CBRocniVnos": "True"}})"
                                   << "1";
    QTest::newRow("none") << "{}"
                          << "0";
}

void TestMrvlXmlWrite::handEntry()
{
    QFETCH(QString, doc);
    QFETCH(QString, expected);
    QAny veh = plainRecord();
    veh[QStringLiteral("DOC")] = QAny::fromJson(doc);
    const QDomDocument out = parsed(writeVehToXml("<ZapisnikTP/>", veh));
    QCOMPARE(out.documentElement()
                 .firstChildElement("Ugotovitve")
                 .firstChildElement("RocnaMeritev")
                 .text(),
             expected);
}

void TestMrvlXmlWrite::remarks()
{
    // REM1 to REM29 are joined in order with CR LF, and an empty one leaves no blank line; REM30
    // is past the range, so X is not written. In VD_PROFIL the comma is a decimal sign and 7,5
    // becomes 7.5, but in PNI_PREVKM the point separates thousands and 123.456 becomes 123456.
    QAny veh = plainRecord(R"({"INSP": "Novak Janez", "REMARK": {"REMARK":
        {"REM1": "A", "REM2": "", "REM3": "B", "REM29": "C", "REM30": "X"}},
        "DOC": {"DOC": {"VD_PROFIL": "7,5", "PNI_PREVKM": "123.456"}}})");
    const QDomDocument out = parsed(writeVehToXml("<ZapisnikTP/>", veh));
    const QDomElement findings = out.documentElement().firstChildElement("Ugotovitve");
    QCOMPARE(findings.firstChildElement("Opomba").text(), QStringLiteral("A\r\nB\r\nC"));
    QCOMPARE(findings.firstChildElement("PreglednikImePriimek").text(),
             QStringLiteral("Novak Janez"));
    QCOMPARE(sectionElements(out, "Meritve"),
             QStringLiteral("profil=7.5 prevozeni_kilometri_milje=123456"));

    // Only empty lines: no Opomba.
    QAny empty = plainRecord(R"({"REMARK": {"REMARK": {"REM1": ""}}})");
    QCOMPARE(written(empty, "Ugotovitve"), QStringLiteral("Status=1 RocnaMeritev=0"));
}

void TestMrvlXmlWrite::findings_data()
{
    QTest::addColumn<QString>("numerr");
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("expected");

    const QString two = "<ZapisnikTP><Napake><Napaka><RazlogZavrnitveId>1</RazlogZavrnitveId>"
                        "</Napaka><Napaka><RazlogZavrnitveId>2</RazlogZavrnitveId></Napaka>"
                        "</Napake></ZapisnikTP>";
    QTest::newRow("none") << "0"
                          << "<ZapisnikTP/>"
                          << "-";
    QTest::newRow("missing") << ""
                             << "<ZapisnikTP/>"
                             << "-";
    // With NUMERR at 0 or missing, no Napake section is made, which the test shows as a dash. At
    // -1 the section is made but stays empty, shown as an empty string.
    QTest::newRow("negative") << "-1"
                              << "<ZapisnikTP/>"
                              << "";
    // NUMERR sets the count, not the fields present, so the third finding has no data and still
    // gives an empty Napaka. The new ones go behind the two already there. The first reads 51, P
    // and 01motnjava run together; the second is just 52N, as its description is left out.
    QTest::newRow("three after two")
        << "3" << two << "Napaka=1 Napaka=2 Napaka=51P01motnjava Napaka=52N Napaka=";
}

void TestMrvlXmlWrite::findings()
{
    QFETCH(QString, numerr);
    QFETCH(QString, xml);
    QFETCH(QString, expected);
    QAny veh = plainRecord(R"({"VIS": {"VISTEST605": {"VISZAVID1": "51", "VISOCENA1": "P",
        "VISOPIS1": "01motnjava", "VISZAVID2": "52", "VISOCENA2": "N",
        "VISOPIS2": "Opomba evaluacije"}}})");
    if (!numerr.isEmpty())
        veh[QStringLiteral("VIS")][QStringLiteral("VISTEST605")][QStringLiteral("NUMERR")]
            = QAny(numerr);
    const QDomDocument out = parsed(writeVehToXml(xml, veh));
    const QDomElement napake = out.documentElement().firstChildElement("Napake");
    QCOMPARE(napake.isNull() ? QStringLiteral("-") : sectionElements(out, "Napake"), expected);
    if (numerr == QLatin1String("3")) {
        // Index 2 is the first finding the writer added. The joined text above does not show the
        // names of the nested elements, so their order is checked here.
        const QDomElement first = napake.childNodes().at(2).toElement();
        QCOMPARE(first.firstChildElement().tagName(), QStringLiteral("RazlogZavrnitveId"));
        QCOMPARE(first.lastChildElement().tagName(), QStringLiteral("Opomba"));
    }
}

void TestMrvlXmlWrite::aimCode_data()
{
    QTest::addColumn<QString>("aim");
    QTest::addColumn<QString>("code");
    // Each code is listed with the spellings that lead to it. One result can come in three forms:
    // code 0 as V-V H-P, as the flags U--- or as the letter V. Lower case passes for flags and
    // letters, as ud-- and nld show, but v-p h-p gives 9 like other unknown text, even P with a
    // trailing blank. Opposite flags cannot be decoded one by one: UD-- counts as U--- and --LR as
    // --L-, yet UDL- gives 5, the code of U--R. Empty text stays empty.
    const QList<QPair<const char *, QStringList>> table = {
        { "1", { "----", "P", "V-P H-P", "p" } },
        { "0", { "V-V H-P", "U---", "UD--", "V", "VN", "v", "ud--" } },
        { "2", { "V-N H-P", "-D--", "N" } },
        { "3", { "V-P H-L", "--L-", "--LR", "L", "LD" } },
        { "4", { "V-P H-D", "---R", "D" } },
        { "5", { "V-V H-D", "U--R", "UDL-", "UD-R", "UDLR", "VD", "VNL", "VND", "VNLD" } },
        { "6", { "V-N H-D", "-D-R", "-DLR", "ND", "NLD", "nld" } },
        { "7", { "V-V H-L", "U-L-", "U-LR", "VL", "VLD" } },
        { "8", { "V-N H-L", "-DL-", "NL" } },
        { "9", { "v-p h-p", "X", "AX", "P ", "Č" } },
        { "", { "" } },
    };
    for (const auto &row : table) {
        for (const QString &aim : row.second)
            QTest::addRow("%s <- '%s'", row.first, qPrintable(aim)) << aim << row.first;
    }
}

void TestMrvlXmlWrite::aimCode()
{
    QFETCH(QString, aim);
    QFETCH(QString, code);
    QCOMPARE(xmlAimCode(aim), code);
}

void TestMrvlXmlWrite::headlamps_data()
{
    QTest::addColumn<QString>("lights");
    QTest::addColumn<QString>("expected");
    // DIPPL decides whether the lamps are written at all. When it is absent, a filled MAINL is
    // ignored too; when it is present but empty, MAINL is written and DIPPL itself is not.
    QTest::newRow("no dipped beam") << R"({"MAINL": "V"})"
                                    << "";
    QTest::newRow("empty dipped beam") << R"({"DIPPL": "", "MAINL": "v"})"
                                       << "Dg_luc_L=0";
    // The codes are those of aimCode_data: P is 1, VD is 5, N is 2, L is 3, D is 4 and the unknown
    // X is 9.
    QTest::newRow("all six")
        << R"({"MAINL": "P", "MAINR": "VD", "DIPPL": "N", "DIPPR": "L", "FOGL": "D", "FOGR": "X"})"
        << "Dg_luc_L=1 Dg_luc_D=5 Kr_luc_L=2 Kr_luc_D=3 Meg_L=4 Meg_D=9";
}

void TestMrvlXmlWrite::headlamps()
{
    QFETCH(QString, lights);
    QFETCH(QString, expected);
    QAny veh = plainRecord();
    veh[QStringLiteral("LIGHTS")][QStringLiteral("LIGHTS")] = QAny::fromJson(lights);
    QCOMPARE(written(veh, "Meritve"), expected);
}

void TestMrvlXmlWrite::exhaust_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("exhaust");
    QTest::addColumn<QString>("expected");
    // The fuel decides which figures go out: em_dim for diesel, the gases for petrol. P_GORIVO
    // alone is enough for diesel, as fullRecord sets no PN_GORIVOID and still expects em_dim.
    const QString diesel = R"({"P_GORIVO": "D - Dizel", "PN_GORIVOID": "2"})";
    const QString petrol = R"({"P_GORIVO": "P - Bencin", "PN_GORIVOID": "1"})";
    QTest::newRow("no opacity") << diesel << R"({"_OPAC": "-,--"})"
                                << "";
    QTest::newRow("opacity with comma") << diesel << R"({"_OPAC": "1,25"})"
                                        << "em_dim=1.25";
    QTest::newRow("diesel, gases not sent") << diesel << R"({"_OPAC": "0.8", "_COB": "0,1"})"
                                            << "em_dim=0.8";
    // An empty _COACC is passed over without holding back the lambda value.
    QTest::newRow("gases") << petrol << R"({"_COB": "0,1", "_COACC": "", "_LAMBDAACC": "1,01"})"
                           << "em_CO=0.1 em_lambda=1.01";
    QTest::newRow("petrol, smoke not sent") << petrol << R"({"_OPAC": "0.8", "_COB": "0,1"})"
                                            << "em_CO=0.1";
    // The paper prints no exhaust figure for a fuel not chosen; the register gets none either.
    QTest::newRow("fuel not chosen")
        << R"({"P_GORIVO": "E - Elektrika", "PN_GORIVOID": "5"})"
        << R"({"_COB": "0.2", "_COACC": "0.1", "_LAMBDAACC": "1.000"})"
        << "";
    // Without _COB a measured _COACC is not sent either.
    QTest::newRow("none") << petrol << R"({"_COACC": "0.2"})"
                          << "";
}

void TestMrvlXmlWrite::exhaust()
{
    QFETCH(QString, doc);
    QFETCH(QString, exhaust);
    QFETCH(QString, expected);
    QAny veh = plainRecord();
    veh[QStringLiteral("DOC")][QStringLiteral("DOC")] = QAny::fromJson(doc);
    veh[QStringLiteral("EXH")][QStringLiteral("EXHAUST")] = QAny::fromJson(exhaust);
    QCOMPARE(written(veh, "Meritve"), expected);
}

void TestMrvlXmlWrite::trailer()
{
    const QString xml = fixture("zapisnik-2002.xml");
    QAny veh = plainRecord();
    QVERIFY(
        !parsed(writeVehToXml(xml, veh)).documentElement().firstChildElement("Trailer").isNull());
    // REMTRA at 0 takes the Trailer section out, while a record without REMTRA, as above, leaves
    // it in.
    veh[QStringLiteral("REMTRA")] = QAny(0);
    QVERIFY(
        parsed(writeVehToXml(xml, veh)).documentElement().firstChildElement("Trailer").isNull());
    // A record without a trailer section stays as it is.
    QVERIFY(!writeVehToXml(fixture("zapisnik-1001.xml"), veh).isEmpty());
}

void TestMrvlXmlWrite::notXml()
{
    // Input that cannot be parsed, empty text included, gives an empty string. A document that
    // parses but has another root is returned without additions, as the last check shows.
    QCOMPARE(writeVehToXml(QStringLiteral("<ZapisnikTP><Meritve>"), plainRecord()), QString());
    QCOMPARE(writeVehToXml(QString(), plainRecord()), QString());
    // Another root gets nothing.
    QCOMPARE(parsed(writeVehToXml("<Other/>", plainRecord())).documentElement().childNodes().size(),
             0);
}

void TestMrvlXmlWrite::fullRecord()
{
    QAny veh = BrkFixtures::carRecord();
    veh[QStringLiteral("STATUS")] = QAny(3);
    veh[QStringLiteral("INSP")] = QAny("Žagar Tomaž");
    veh[QStringLiteral("LIGHTS")][QStringLiteral("LIGHTS")]
        = QAny::fromJson(R"({"MAINL": "P", "DIPPL": "P"})");
    veh[QStringLiteral("DOC")][QStringLiteral("DOC")][QStringLiteral("P_GORIVO")] = QAny("D - Dizel");
    veh[QStringLiteral("EXH")][QStringLiteral("EXHAUST")] = QAny::fromJson(R"({"_OPAC": "0,45"})");
    // The sums in the expected text can be followed by hand: os1_S is 300 + 300 = 600, os2_S is
    // 200 + 200 = 400, osD_S is 600 + 400 = 1000 and os1p_S is 120 + 110 = 230.
    const QDomDocument out = parsed(writeVehToXml(fixture("zapisnik-1001.xml"), veh));
    // Elements the register sent keep their place; new ones follow in the order written.
    QCOMPARE(sectionElements(out, "Meritve"),
             QStringLiteral("os1_L=300 os1_R=12 os1_D=300 os1_S=600 os1_Gj=804 os1_OV_L=5 "
                            "os1_OV_D=6 os2_R=25 os2_L=200 os2_D=200 os2_S=400 os2_Gj=520 "
                            "os2_OV_L=3 os2_OV_D=4 os1p_R=31 os1p_L=120 os1p_D=110 os1p_S=230 "
                            "osD_S=1000 osP_S=230 osP_U=21 osD_U=62 osT=1324 Dg_luc_L=1 "
                            "Kr_luc_L=1 em_dim=0.45"));
    QCOMPARE(sectionElements(out, "Ugotovitve"),
             QStringLiteral("Status=5 RocnaMeritev=0 PreglednikImePriimek=Žagar Tomaž"));
    // The findings must close the document, and a section the record does not touch, such as
    // Lastnik, must pass through with its content.
    QCOMPARE(out.documentElement().lastChildElement().tagName(), QStringLiteral("Ugotovitve"));
    QCOMPARE(out.documentElement().firstChildElement("Lastnik").firstChildElement("Ime").text(),
             QStringLiteral("Janez"));
}

// The element of the register and the figure a record leaves blank, by kind of brake test.
void TestMrvlXmlWrite::notMeasuredIsEmpty_data()
{
    QTest::addColumn<QAny>("veh");
    QTest::addColumn<QString>("element");
    // Each row takes a complete record and removes one thing: for the car the whole PBRKF entry,
    // of which os1_L is one figure, for the trucks a single field.
    QAny car = BrkFixtures::carRecord();
    car[QStringLiteral("BRK")].remove(QStringLiteral("PBRKF"));
    QTest::newRow("car, front axle not measured") << car << "os1_L";
    QAny truck = BrkFixtures::truckRecord(BrkFixtures::truck());
    truck[QStringLiteral("BRK")][QStringLiteral("TBRKTOT")].remove(QStringLiteral("_TOTWEIGHTL"));
    QTest::newRow("truck, laden mass") << truck << "G_NDM";
    QAny pedal = BrkFixtures::truckRecord(BrkFixtures::truck());
    pedal[QStringLiteral("BRK")][QStringLiteral("TBRK1")].remove(QStringLiteral("_PEDALFORCE"));
    QTest::newRow("truck, pedal force") << pedal << "os1_Fp";
}

// What was not measured is the register's empty value, never a 0.
void TestMrvlXmlWrite::notMeasuredIsEmpty()
{
    QFETCH(QAny, veh);
    QFETCH(QString, element);
    QStringList refused;
    const QDomDocument out = parsed(writeVehToXml("<ZapisnikTP/>", veh, &refused));
    // A figure that is absent is not a refused one, so the list must stay empty.
    QVERIFY(refused.isEmpty());
    const QDomElement written
        = out.documentElement().firstChildElement("Meritve").firstChildElement(element);
    // text() of a missing element is an empty string as well, so without this check the last
    // comparison would pass even if nothing had been written.
    QVERIFY2(!written.isNull(), qPrintable(element));
    QCOMPARE(written.text(), QString());
}

// The register gets the number the paper prints, in place of the one its document came with.
void TestMrvlXmlWrite::reportNumberOfTheRecord()
{
    QAny veh = plainRecord(R"({"REPNO": "7-1"})");
    const QDomDocument out = parsed(writeVehToXml(fixture("zapisnik-1001.xml"), veh));
    QCOMPARE(sectionElements(out, "Tehnicnipregled"),
             QStringLiteral("ZapisnikStevilka=7-1 Veza=123-4567 RazlogPregledaId=1 "
                            "StatusPrejsnjegaPregleda=1"));
    // Without a number of its own the document's stays.
    const QDomDocument unnumbered
        = parsed(writeVehToXml(fixture("zapisnik-1001.xml"), plainRecord()));
    QCOMPARE(unnumbered.documentElement()
                 .firstChildElement("Tehnicnipregled")
                 .firstChildElement("ZapisnikStevilka")
                 .text(),
             QStringLiteral("999-0001"));
}

void TestMrvlXmlWrite::capitalisedAxleNames()
{
    QAny brk = QAny::fromJson(R"({"HEADER": {"TTYPE": "TRUCK"}})");
    // XML names are case-sensitive: the document's Os3_OV_L keeps its 0 and its first place, and
    // the 7 goes into a separate os3_OV_L. The record needs three axles for the third to be
    // written.
    for (int i = 1; i <= 3; ++i)
        brk[QStringLiteral("TBRK%1").arg(i)]
            = QAny::fromJson(R"({"_AXLETYPE": "1", "_OVALEFT": "7"})");
    const QDomDocument out
        = parsed(writeVehToXml(fixture("zapisnik-2002.xml"), BrkFixtures::truckRecord(brk)));
    const QDomElement meritve = out.documentElement().firstChildElement("Meritve");
    QCOMPARE(meritve.firstChildElement().tagName(), QStringLiteral("Os3_OV_L"));
    QCOMPARE(meritve.firstChildElement("Os3_OV_L").text(), QStringLiteral("0"));
    QCOMPARE(meritve.firstChildElement("os3_OV_L").text(), QStringLiteral("7"));
}

void TestMrvlXmlWrite::setZapisnikElement()
{
    // The first a is replaced whole, so its attribute and the nested b go, while the second a is
    // left alone. The new d goes to the end of its section and is written even though its value is
    // empty; Napake is created because it is missing.
    QDomDocument doc = parsed("<ZapisnikTP><Meritve><a x=\"1\"><b/>old</a><c>1</c><a>second</a>"
                              "</Meritve></ZapisnikTP>");
    ::setZapisnikElement(&doc, "Meritve", "a", "new");
    ::setZapisnikElement(&doc, "Meritve", "d", "");
    ::setZapisnikElement(&doc, "Napake", "e", "5");
    QCOMPARE(doc.toString(-1),
             QStringLiteral("<ZapisnikTP><Meritve><a>new</a><c>1</c><a>second</a><d></d>"
                            "</Meritve><Napake><e>5</e></Napake></ZapisnikTP>"));
    QDomDocument other = parsed("<Other/>");
    ::setZapisnikElement(&other, "Meritve", "a", "1");
    QCOMPARE(other.toString(-1), QStringLiteral("<Other/>"));
}

void TestMrvlXmlWrite::refusedValuesNamed()
{
    // nan, inf, a negative figure and exponent notation such as 1e3 are refused. A sum built on a
    // refused figure is refused with it: the bad value of os1_L takes os1_S and osD_S along, so
    // one input accounts for three of the six names.
    QAny veh = plainRecord(R"({"DOC": {"DOC": {"VD_PROFIL": "nan", "PNI_PREVKM": "-5",
                                           "P_GORIVO": "D - Dizel"}},
        "EXH": {"EXHAUST": {"_OPAC": "1e3"}},
        "BRK": {"HEADER": {"TTYPE": "PASSENGER"}, "PBRKF": {"_BRFFRONTLEFT": "inf"}}})");
    QStringList refused;
    const QDomDocument out = parsed(writeVehToXml("<ZapisnikTP/>", veh, &refused));
    // Sorting keeps the comparison independent of the order in which the writer reports the names.
    refused.sort();
    QCOMPARE(refused,
             QStringList(
                 { "em_dim", "os1_L", "os1_S", "osD_S", "prevozeni_kilometri_milje", "profil" }));
    const QString written = sectionElements(out, "Meritve");
    for (const QString &name : refused)
        QVERIFY2(!written.contains(name + QLatin1Char('=')), qPrintable(name));
}

void TestMrvlXmlWrite::conversions_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // N becomes daN by dividing by 10 and rounding: 1234 gives 123.4 and so 123, 15 gives 1.5 and
    // so 2, and 2345.6 further down gives 234.56 and so 235.
    QTest::newRow("N 1234") << "N"
                            << "1234"
                            << "123";
    QTest::newRow("N 15") << "N"
                          << "15"
                          << "2";
    QTest::newRow("N -15") << "N"
                           << "-15"
                           << "refused";
    QTest::newRow("N inf") << "N"
                           << "inf"
                           << "refused";
    QTest::newRow("N nan") << "N"
                           << "nan"
                           << "refused";
    QTest::newRow("N 1e12") << "N"
                            << "1e12"
                            << "refused";
    // Written in plain digits, so unlike 1e12 it is the size of the number that gets it refused,
    // not the notation.
    QTest::newRow("N out of range") << "N"
                                    << "100000000000"
                                    << "refused";
    QTest::newRow("N 2345.6") << "N"
                              << "2345.6"
                              << "235";
    // One bar is 100 kPa, so 2.5 gives 250, with a point or a comma.
    QTest::newRow("bar 2.5") << "bar"
                             << "2.5"
                             << "250";
    QTest::newRow("bar 2,5") << "bar"
                             << "2,5"
                             << "250";
    // Not measured: the register's empty value, never 0.
    QTest::newRow("bar empty") << "bar"
                               << ""
                               << "";
    QTest::newRow("N empty") << "N"
                             << ""
                             << "";
    QTest::newRow("kg blank") << "kg"
                              << " "
                              << "";
    QTest::newRow("bar no number") << "bar"
                                   << "abc"
                                   << "refused";
    // A mass becomes its weight in daN, kg times 9.81 / 10: 1000 gives 981, and 1350 gives
    // 1324.35, which rounds to 1324.
    QTest::newRow("kg 1000") << "kg"
                             << "1000"
                             << "981";
    QTest::newRow("kg 1350,0") << "kg"
                               << "1350,0"
                               << "1324";
}

void TestMrvlXmlWrite::conversions()
{
    QFETCH(QString, function);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    // An optional without a value means refused, an empty string means not measured; value_or()
    // below turns the first into a text so that the rows can tell them apart. A function name
    // other than N or bar is taken as kg.
    const std::optional<QString> result = function == "N" ? xmlNToDaN(value)
        : function == "bar"                               ? xmlBarToKPa(value)
                                                          : xmlKgToDaN(value);
    QCOMPARE(result.value_or(QStringLiteral("refused")), expected);
}

QTEST_GUILESS_MAIN(TestMrvlXmlWrite)
#include "tst_mrvlxmlwrite.moc"
