/*
 * Pins the exact brake elements that writeBrkToXml puts under Meritve for different kinds of
 * record, and how GetTBrakesAxleIndMax finds the n-th axle of a type. Each row of branches_data
 * pairs a record with its expected text; brakeElements writes the record into a fresh document and
 * flattens the result. The comparison is by whole string, so order, an empty element and a missing
 * one all matter.
 */
#include "brkfixtures.h"
#include "mrvl/mrvlbrkxml.h"
#include "mrvl/mrvlxmlwrite.h"

#include <QDomDocument>
#include <QtTest>

namespace {

// The Meritve elements a record gives, "name=text" in document order.
QString brakeElements(QAny veh)
{
    QDomDocument doc;
    doc.setContent(QStringLiteral("<ZapisnikTP/>"));
    // A refused record gives "false", so it can't be mistaken for one accepted with nothing to
    // write, which gives an empty string.
    if (!writeBrkToXml(&doc, veh))
        return QStringLiteral("false");
    QStringList elements;
    const QDomElement meritve = doc.documentElement().firstChildElement(QStringLiteral("Meritve"));
    // An element written without text appears as "os1_R=", while one that was not written leaves
    // no trace. The expected strings rely on this difference.
    for (QDomElement e = meritve.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        elements << e.tagName() + QLatin1Char('=') + e.text();
    return elements.join(QLatin1Char(' '));
}

QAny withDoc(QAny veh, const char *section, const char *key, const char *value)
{
    veh[QStringLiteral("DOC")][QLatin1String(section)][QLatin1String(key)] = QAny(value);
    return veh;
}

// TBRK1..TBRK6 of the axle types 1, 1, 2, 1, 1, 1: left force 100*i N, right 100*i + 50 N.
QAny truckSixAxles()
{
    QAny brk = QAny::fromJson(QStringLiteral(R"({"HEADER": {"TTYPE": "TRUCK"}})"));
    // Type 1 axles count as service axles here, and the lone type 2 in third place shifts the
    // numbering: TBRK4 goes out as os3.
    const char *types[] = { "1", "1", "2", "1", "1", "1" };
    for (int i = 1; i <= 6; ++i) {
        QAny &axle = brk[QStringLiteral("TBRK%1").arg(i)];
        axle[QStringLiteral("_AXLETYPE")] = QAny(types[i - 1]);
        axle[QStringLiteral("_BRFLEFT")] = QAny(QString::number(100 * i));
        axle[QStringLiteral("_BRFRIGHT")] = QAny(QString::number(100 * i + 50));
        axle[QStringLiteral("_AXLEWEIGHT")] = QAny("1000");
        // The difference equals the axle's own number, so os3_R=4 in the output shows that the
        // values came from TBRK4.
        axle[QStringLiteral("_BDIFF")] = QAny(QStringLiteral("%1").arg(i));
    }
    return BrkFixtures::truckRecord(brk);
}

QAny passengerForces(const char *left, const char *right)
{
    // Only the two front forces change, so the expected text can differ from carElements in os1_L,
    // os1_D, os1_S and osD_S alone.
    QAny brk = BrkFixtures::car();
    brk[QStringLiteral("PBRKF")][QStringLiteral("_BRFFRONTLEFT")] = QAny(left);
    brk[QStringLiteral("PBRKF")][QStringLiteral("_BRFFRONTRIGHT")] = QAny(right);
    return BrkFixtures::record(1, "M1", brk);
}

const char carElements[]
    = "os1_R=12 os1_L=300 os1_D=300 os1_S=600 os1_Gj=804 os1_OV_L=5 os1_OV_D=6 "
      "os2_R=25 os2_L=200 os2_D=200 os2_S=400 os2_Gj=520 os2_OV_L=3 os2_OV_D=4 "
      "os1p_R=31 os1p_L=120 os1p_D=110 os1p_S=230 osD_S=1000 osP_S=230 osP_U=21 osD_U=62 "
      "osT=1324";

} // namespace

// Qt Test pairs a slot with its rows by name: branches_data feeds branches, axleIndex_data feeds
// axleIndex. Rename them together.
class TestMrvlBrkXml : public QObject
{
    Q_OBJECT

private slots:
    void branches_data();
    void branches();
    void secondRunWithEmptyMarker();
    void axleIndex_data();
    void axleIndex();
};

void TestMrvlBrkXml::branches_data()
{
    QTest::addColumn<QAny>("veh");
    QTest::addColumn<QString>("expected");

    using namespace BrkFixtures;
    QTest::newRow("passenger car") << carRecord() << carElements;
    QTest::newRow("hand entry, passenger test stored")
        << withDoc(carRecord(), "TSTCFG", "MANBRK", "TRUE") << "osD_U=62 osP_U=21 osT=1324";
    QTest::newRow("hand entry ticked in the document")
        << withDoc(record(1, "M1", manual()), "DOC", "BP_CBRocniVnos", "true")
        << "osD_U=55 osP_U=20 osT=1373";
    // The flag counts as set for "TRUE" and "true" but not for "1", so the full set of measured
    // values is expected.
    QTest::newRow("MANBRK 1 is no hand entry")
        << withDoc(carRecord(), "TSTCFG", "MANBRK", "1") << carElements;
    QTest::newRow("hand entry with nothing entered")
        << withDoc(record(1, "M1", QAny(QAny::Hash)), "TSTCFG", "MANBRK", "true") << "";
    QTest::newRow("manual without flag") << record(1, "M1", manual()) << "";
    // TTYPE is matched with its case: "passenger" selects no branch and nothing is written.
    QTest::newRow("passenger in lower case")
        << record(1, "M1", QAny::fromJson(QStringLiteral(R"({"HEADER": {"TTYPE": "passenger"}})")))
        << "";

    QAny moto = motorcycleRecord(motorcycle());
    // The fraction is cut, not rounded: "45,7" goes out as mk_v=45.
    moto[QStringLiteral("SPEED")][QStringLiteral("SPEED")][QStringLiteral("_SPEED")] = QAny("45,7");
    QTest::newRow("motorcycle") << moto << "os1_L=294 os2_L=196 osD_S=491 osD_U=58 osT=245 mk_v=45";
    QTest::newRow("motorcycle by hand")
        << withDoc(motorcycleRecord(motorcycle()), "TSTCFG", "MANBRK", "true")
        << "osD_U=58 osT=245";

    // The same measurements under category O2 lose their os2 elements, yet osD_S stays 1000, so
    // the second axle's 400 still counts in the total.
    QTest::newRow("light trailer")
        << record(1, "O2", car())
        << "os1_R=12 os1_L=300 os1_D=300 os1_S=600 os1_Gj=804 os1_OV_L=5 os1_OV_D=6 "
           "os1p_R=31 os1p_L=120 os1p_D=110 os1p_S=230 osD_S=1000 osP_S=230 osP_U=21 osD_U=62 "
           "osT=1324";
    // Forces are summed as parsed and rounded once.
    QTest::newRow("forces with decimals")
        << passengerForces("2345.6", "2290")
        << "os1_R=12 os1_L=235 os1_D=229 os1_S=464 os1_Gj=804 os1_OV_L=5 os1_OV_D=6 "
           "os2_R=25 os2_L=200 os2_D=200 os2_S=400 os2_Gj=520 os2_OV_L=3 os2_OV_D=4 "
           "os1p_R=31 os1p_L=120 os1p_D=110 os1p_S=230 osD_S=864 osP_S=230 osP_U=21 osD_U=62 "
           "osT=1324";
    // A decimal comma reads like a point: 2345,6 N is 234.56 daN, written as 235.
    QTest::newRow("forces with a decimal comma")
        << passengerForces("2345,6", "abc")
        // "abc" is refused: neither the force nor the sums that need it are written.
        << "os1_R=12 os1_L=235 os1_Gj=804 os1_OV_L=5 os1_OV_D=6 "
           "os2_R=25 os2_L=200 os2_D=200 os2_S=400 os2_Gj=520 os2_OV_L=3 os2_OV_D=4 "
           "os1p_R=31 os1p_L=120 os1p_D=110 os1p_S=230 osP_S=230 osP_U=21 osD_U=62 "
           "osT=1324";
    // Absent readings give empty elements, unlike unreadable text, which gives none. The sums are
    // left out altogether.
    QTest::newRow("passenger test without forces")
        << record(1, "M1", QAny::fromJson(QStringLiteral(R"({"HEADER": {"TTYPE": "PASSENGER"}})")))
        << "os1_R= os1_L= os1_D= os1_Gj= os1_OV_L= os1_OV_D= os2_R= os2_L= os2_D= os2_Gj= "
           "os2_OV_L= os2_OV_D= os1p_R= os1p_L= os1p_D= osP_U= osD_U= osT=";

    // Only four service axles get elements, but the total takes in the fifth, TBRK6: 25 + 45 + 85
    // + 105 + 125 = 385. The weight of 1000 becomes 1000 * 9.81 / 10 = 981.
    QTest::newRow("truck axle types 1,1,2,1,1,1")
        << truckSixAxles()
        << "os1_R=1 os1_Gj=981 os1_Fp= os1_OV_L= os1_OV_D= os1_L=10 os1_D=15 os1_S=25 "
           "os1_pj= os1_pn= "
           "os2_R=2 os2_Gj=981 os2_Fp= os2_OV_L= os2_OV_D= os2_L=20 os2_D=25 os2_S=45 "
           "os2_pj= os2_pn= "
           "os3_R=4 os3_Gj=981 os3_Fp= os3_OV_L= os3_OV_D= os3_L=40 os3_D=45 os3_S=85 "
           "os3_pj= os3_pn= "
           "os4_R=5 os4_Gj=981 os4_Fp= os4_OV_L= os4_OV_D= os4_L=50 os4_D=55 os4_S=105 "
           "os4_pj= os4_pn= "
           "os1p_R=3 os1p_L=30 os1p_D=35 os1p_Gj=981 os1p_S=65 "
           "osD_S=385 osD_U= osD_UEX= osP_S=65 osP_U= G_NDM= osT=";
}

void TestMrvlBrkXml::branches()
{
    QFETCH(QAny, veh);
    QFETCH(QString, expected);
    QCOMPARE(brakeElements(veh), expected);
}

// Run 2 is known by its mark alone, as the evaluation knows it: an empty mark sends one run.
void TestMrvlBrkXml::secondRunWithEmptyMarker()
{
    QAny veh = BrkFixtures::truckRecord(BrkFixtures::truckTwoRuns());
    // This must be a reference, so that clearing the mark changes veh itself. The second run's
    // axles stay in the record.
    QAny &brk = veh[QStringLiteral("BRK")];
    brk[QStringLiteral("TBRKTOT")][QStringLiteral("_RESULTS2")] = QAny("");
    const QString elements = brakeElements(veh);
    QVERIFY2(!elements.contains(QLatin1String("_OBR")), qPrintable(elements));
    // The spaces on both sides make this match a whole element, so 520 would not pass for 52.
    QVERIFY(elements.contains(QLatin1String(" osD_U=52 ")));
    QVERIFY(elements.contains(QLatin1String(" osD_UEX=49 ")));
    // The force totals count the first run only: 21000 + 20500 + 15000 + 14000 N.
    QVERIFY(elements.contains(QLatin1String(" osD_S=7050 ")));
}

void TestMrvlBrkXml::axleIndex_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("expected");

    // Type 1 stands at axles 1, 2, 4, 5 and 6, so the fourth match is axle 5 and a sixth does not
    // exist. The upper bound of 10 may lie beyond the last axle.
    QTest::newRow("second service axle") << 2 << 1 << 10 << 2;
    QTest::newRow("fourth service axle") << 4 << 1 << 10 << 5;
    QTest::newRow("fifth service axle") << 5 << 1 << 10 << 6;
    QTest::newRow("sixth is missing") << 6 << 1 << 10 << -1;
    // With n 0 the type is not looked at: axle 3 is of type 2 and is returned all the same.
    QTest::newRow("n 0 gives from") << 0 << 3 << 10 << 3;
    QTest::newRow("from after to") << 1 << 5 << 4 << -1;
}

void TestMrvlBrkXml::axleIndex()
{
    QFETCH(int, n);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, expected);
    QAny veh = truckSixAxles();
    QCOMPARE(GetTBrakesAxleIndMax(veh, n, QStringLiteral("1"), from, to), expected);
    // Types are compared exactly, so " 1" is no longer a match and the second service axle moves
    // from 2 to 4. This comes after the row's own check, which needs the axles unchanged.
    veh[QStringLiteral("BRK")][QStringLiteral("TBRK2")][QStringLiteral("_AXLETYPE")] = QAny(" 1");
    QCOMPARE(GetTBrakesAxleIndMax(veh, 2, QStringLiteral("1"), 1, 10), 4);
}

// The class with Q_OBJECT is declared in this source, so the .moc include has to follow it. No
// display is needed to run these tests.
QTEST_GUILESS_MAIN(TestMrvlBrkXml)
#include "tst_mrvlbrkxml.moc"
