/*
 * Checks how ParseLig reads headlamp aim texts and turns them into a verdict, using records in
 * memory and no database. Two functions that work on a single text are tested over tables. The
 * other tests evaluate a record in place, then read LIGHTSSTAT and the remarks under LIG/EVAL,
 * where four slots are shared by everything that adds a remark.
 */
#include "lightsfixtures.h"

#include "eval/parselig.h"

#include <QtTest>

namespace {

// Only a hash is stored as LIGHTS. Passing QAny() therefore gives a record with a status but no
// lamp section at all.
QAny lightsRecord(const QAny &lights, int status)
{
    QAny veh(QAny::Hash);
    veh["LIGHTSSTAT"] = QAny(status);
    if (lights.type() == QAny::Hash)
        veh["LIGHTS"] = lights;
    return veh;
}

QStringList remarks(const QAny &veh)
{
    QStringList texts;
    for (int slot = 1; slot <= 4; ++slot)
        texts << veh.value("LIG").value("EVAL").value(QStringLiteral("REM%1").arg(slot)).toString();
    // Empty slots are cut from the end only, so a gap between two remarks would still show up in a
    // comparison.
    while (!texts.isEmpty() && texts.last().isEmpty())
        texts.removeLast();
    return texts;
}

} // namespace

class TestParseLig : public QObject
{
    Q_OBJECT

private slots:
    void isAimFault_data();
    void isAimFault();
    void aimDigit_data();
    void aimDigit();
    void codeRule();
    void fogLampsIgnored();
    void noMeasurement();
    void tec22Rule();
    void remarksUpToFour();
};

// A leading blank decides for the whole text: " VL" is no fault, while "V" and "LV" are. Case
// counts as well, as "P" is correct and "p" is not.
void TestParseLig::isAimFault_data()
{
    QTest::addColumn<QString>("aim");
    QTest::addColumn<bool>("fault");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("P") << "P" << false;
    QTest::newRow("D") << "D" << false;
    QTest::newRow("----") << "----" << false;
    QTest::newRow("/") << "/" << false;
    QTest::newRow("blank first") << " VL" << false;
    QTest::newRow("U---") << "U---" << true;
    QTest::newRow("V") << "V" << true;
    QTest::newRow("lower-case p") << "p" << true;
    QTest::newRow("LV") << "LV" << true;
}

void TestParseLig::isAimFault()
{
    QFETCH(QString, aim);
    QTEST(ParseLig::isAimFault(aim), "fault");
}

void TestParseLig::aimDigit_data()
{
    QTest::addColumn<QString>("aim");
    QTest::addColumn<QString>("digit");
    // Two notations meet in one digit: "-DLR" and "NLD" both give 6. Letter order matters, since
    // "VL" is 7 but "LV" falls to 9, the digit for texts that match nothing. An empty text gives a
    // blank, not a digit.
    const std::pair<const char *, const char *> rows[] = {
        { "", " " },     { "----", "1" }, { "P", "1" },    { "U---", "0" }, { "VN", "0" },
        { "-D--", "2" }, { "N", "2" },    { "--LR", "3" }, { "LD", "3" },   { "---R", "4" },
        { "D", "4" },    { "UDLR", "5" }, { "VNLD", "5" }, { "-DLR", "6" }, { "NLD", "6" },
        { "U-LR", "7" }, { "VL", "7" },   { "VLD", "7" },  { "-DL-", "8" }, { "NL", "8" },
        { "LV", "9" },   { "p", "9" },    { "AX", "9" },
    };
    for (const auto &row : rows)
        QTest::newRow(*row.first ? row.first : "empty") << row.first << row.second;
}

void TestParseLig::aimDigit()
{
    QFETCH(QString, aim);
    QTEST(ParseLig::aimDigit(aim), "digit");
}

void TestParseLig::codeRule()
{
    QAny veh = lightsRecord(LightsFixtures::measured(), 1);
    QCOMPARE(ParseLig::evalLig(veh), 4);
    QCOMPARE(veh.value("LIGHTSSTAT").toLongLong(), 3);
    QCOMPARE(remarks(veh), QStringList { "EV: Zasenčena luč desno: napaka" });

    // Starts from the failed status 3 to show that a new evaluation replaces an old verdict.
    QAny correct = lightsRecord(LightsFixtures::allCorrect(), 3);
    QCOMPARE(ParseLig::evalLig(correct), 2);
    QCOMPARE(correct.value("LIGHTSSTAT").toLongLong(), 2);
    QVERIFY(remarks(correct).isEmpty());
}

void TestParseLig::fogLampsIgnored()
{
    QAny veh = lightsRecord(LightsFixtures::allCorrect(), 0);
    // Guards the fixture: the fog lamp must really hold a text that would be a fault on a
    // headlamp, or the pass below would prove nothing.
    QCOMPARE(veh.value("LIGHTS").value("LIGHTS").value("FOGL").toString(), QStringLiteral("VL"));
    ParseLig::evalVeh(veh);
    QCOMPARE(veh.value("LIGHTSSTAT").toLongLong(), 2);
}

void TestParseLig::noMeasurement()
{
    // The status beforehand decides what missing lamps mean: from 0 the record stays unjudged with
    // a remark, from 1 it passes.
    QAny veh = lightsRecord(QAny(), 0);
    QCOMPARE(ParseLig::evalLig(veh), 2);
    QCOMPARE(veh.value("LIGHTSSTAT").toLongLong(), 0);
    QCOMPARE(remarks(veh), QStringList { "EV: Ni meritev svetlobnih teles!" });
    // A record with results marked but no lamp values: empty texts are correct.
    QAny marked = lightsRecord(QAny(), 1);
    QCOMPARE(ParseLig::evalLig(marked), 2);
    QCOMPARE(marked.value("LIGHTSSTAT").toLongLong(), 2);
}

void TestParseLig::tec22Rule()
{
    // This rule treats missing values the other way round from evalLig: each of the four absent
    // lamps is a fault with its own remark.
    QAny empty = lightsRecord(QAny(), 1);
    QCOMPARE(ParseLig::EvalLigTec22(empty), 4);
    QCOMPARE(empty.value("LIGHTSSTAT").toLongLong(), 3);
    QCOMPARE(remarks(empty).size(), 4);

    QAny lights(QAny::Hash);
    for (const char *key : { "MAINL", "MAINR", "DIPPL", "DIPPR" })
        lights["LIGHTS"][key] = QAny("V-P H-P");
    QAny veh = lightsRecord(lights, 1);
    QCOMPARE(ParseLig::EvalLigTec22(veh), 2);
    // The text must match exactly, so one trailing blank is enough to fail the lamp.
    veh["LIGHTS"]["LIGHTS"]["MAINR"] = QAny("V-P H-P ");
    QCOMPARE(ParseLig::EvalLigTec22(veh), 4);
    QCOMPARE(remarks(veh), QStringList { "EV: Dolga luč desno: napaka" });
}

void TestParseLig::remarksUpToFour()
{
    QAny lights(QAny::Hash);
    for (const char *key : { "MAINL", "MAINR", "DIPPL", "DIPPR" })
        lights["LIGHTS"][key] = QAny("VL");
    QAny veh = lightsRecord(lights, 1);
    // Takes the first slot in advance. Four faulty lamps then compete for three slots, and the
    // remark of the last lamp is dropped while the earlier one is kept.
    ParseLig::addRemark(veh, "earlier");
    ParseLig::evalLig(veh);
    QCOMPARE(remarks(veh),
             (QStringList { "earlier", "EV: Dolga luč levo: napaka", "EV: Dolga luč desno: napaka",
                            "EV: Zasenčena luč levo: napaka" }));
}

QTEST_GUILESS_MAIN(TestParseLig)
#include "tst_parselig.moc"
