/*
 * Checks how the findings and remark lines of a visual inspection are stored and read back.
 * Findings go through writeVisFindings or appendVisFinding into a VIS record and come out through
 * readVisFindings in stored order, also after the record has been turned into INI text and back.
 * Replacing the findings of the evaluation has to leave those of the inspector in place, and
 * remark lines have to keep their numbers when one between them is empty.
 */
#include "record/remarkrecord.h"
#include "record/visrecord.h"
#include "remarkfixtures.h"
#include "util.h"
#include "visfixtures.h"

#include <QtTest>

class TestVisRecord : public QObject
{
    Q_OBJECT

private slots:
    void findingsSurviveTheLaneText();
    void appendNumbersBehindTheLast();
    void gradeConversion_data();
    void gradeConversion();
    void remarkLinesKeepGaps();
    void evaluationFindingsReplaced_data();
    void evaluationFindingsReplaced();
};

namespace {

// Findings by item id; an id starting with "e" is one the evaluation derived.
QList<VisFinding> findings(const QStringList &ids)
{
    // The remark is what sets the two kinds apart in the record: "e1" gets EvaluationRemark, "i1"
    // gets "levo". The id itself is a convention of these tests.
    QList<VisFinding> list;
    for (const QString &id : ids) {
        VisFinding finding;
        finding.itemId = id;
        finding.grade = QStringLiteral("N");
        finding.remark = id.startsWith(QLatin1Char('e'))
            ? QString::fromUtf8(VisRecord::EvaluationRemark)
            : QStringLiteral("levo");
        list << finding;
    }
    return list;
}

QStringList itemIds(const QAny &vis)
{
    QStringList ids;
    for (const VisFinding &finding : readVisFindings(vis))
        ids << finding.itemId;
    return ids;
}

} // namespace

// The lane stores VIS as INI text and reads it back; the readers see the same findings.
void TestVisRecord::findingsSurviveTheLaneText()
{
    // Groups and inspectors are read from the same stored copy as the findings, so a loss in the
    // INI text shows in whichever reader meets it.
    const QAny vis = VisFixtures::carInInspection().value(QStringLiteral("VIS"));
    const QAny stored = iniTextToQAny(qanyToIniText(vis));
    const QList<VisFinding> findings = readVisFindings(stored);
    QCOMPARE(findings.size(), 3);
    QCOMPARE(findings.at(2).grade, QStringLiteral("K"));
    QCOMPARE(findings.at(0).remark, QStringLiteral("levo spredaj"));
    QCOMPARE(sledGroupNames(stored, 9), VisFixtures::demoGroups());
    QCOMPARE(sledGroupInspectors(stored, 3).at(1), QString::fromUtf8("Kranjc Marija"));
}

void TestVisRecord::appendNumbersBehindTheLast()
{
    QAny vis = VisFixtures::carInInspection().value(QStringLiteral("VIS")).clone();
    VisFinding finding;
    finding.itemId = QStringLiteral("9021");
    finding.grade = QStringLiteral("N");
    // The fixture holds three findings, so the new one gets number 4. Numbers count from 1 but the
    // list from 0, hence at(3) below. A description that was not set reads back as an empty text.
    QCOMPARE(appendVisFinding(vis, finding), 4);
    QCOMPARE(visFindingCount(vis), 4);
    QCOMPARE(readVisFindings(vis).at(3).itemId, QStringLiteral("9021"));
    QCOMPARE(readVisFindings(vis).at(3).description, QString());
}

void TestVisRecord::evaluationFindingsReplaced_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("derived");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("none, none") << QStringList() << QStringList() << false << QStringList();
    QTest::newRow("inspector's only")
        << QStringList { "i1" } << QStringList() << false << QStringList { "i1" };
    // The derived e1 and e2 equal the stored ones, so nothing is written and i1 stays between
    // them. A rewrite would have moved it to the front, as in the last row.
    QTest::newRow("the same kept as stored")
        << QStringList { "e1", "i1", "e2" } << QStringList { "e1", "e2" } << false
        << QStringList { "e1", "i1", "e2" };
    QTest::newRow("earlier ones dropped") << QStringList { "i1", "e1", "i2", "e2" } << QStringList()
                                          << true << QStringList { "i1", "i2" };
    // Here e1 is no longer derived: it is taken out, i1 moves up to the first place and e3 is
    // appended behind it.
    QTest::newRow("others behind the inspector's")
        << QStringList { "e1", "i1" } << QStringList { "e3" } << true << QStringList { "i1", "e3" };
}

void TestVisRecord::evaluationFindingsReplaced()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, derived);
    QAny vis(QAny::Hash);
    writeVisFindings(vis, findings(stored));
    // The return value tells whether the record was changed; it is false when the stored
    // evaluation findings already match the derived ones.
    QTEST(replaceEvaluationFindings(vis, findings(derived)), "replaced");
    QTEST(itemIds(vis), "after");
    // This holds for kept and replaced findings alike: with e1, i1, e2 stored and e1, e2 derived,
    // two are found both before and after.
    QCOMPARE(evaluationFindings(vis).size(), derived.size());
}

void TestVisRecord::gradeConversion_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("column");
    QTest::newRow("defect") << "N"
                            << "NAPAKA";
    QTest::newRow("deficiency") << "P"
                                << "POMANKLJIVOST";
    QTest::newRow("critical") << "K"
                              << "KRITICNA_NAPAKA";
    // A grade outside the three known ones passes through both ways unchanged, so converting it
    // there and back loses nothing.
    QTest::newRow("unknown kept") << "X"
                                  << "X";
    QTest::newRow("empty kept") << ""
                                << "";
}

void TestVisRecord::gradeConversion()
{
    QFETCH(QString, letter);
    QFETCH(QString, column);
    QCOMPARE(gradeColumn(letter), column);
    QCOMPARE(gradeLetter(column), letter);
}

void TestVisRecord::remarkLinesKeepGaps()
{
    const QStringList lines = remarkLines(RemarkFixtures::remarksWithGap(), RemarkRecord::Remark);
    // The list has its full length whatever is filled in, so an index stands for a fixed line and
    // the empty second line does not pull the third one up.
    QCOMPARE(lines.size(), RemarkRecord::StoredLines);
    QVERIFY(!lines.at(0).isEmpty());
    QVERIFY(lines.at(1).isEmpty());
    QVERIFY(!lines.at(2).isEmpty());
    QAny veh(QAny::Hash);
    // The empty first line writes no key at all, and the second keeps its number: index 1 becomes
    // TECREM2, not TECREM1.
    writeRemarkLines(veh, RemarkRecord::TechnicalChange, { QString(), QStringLiteral("b") });
    QCOMPARE(qanyToIniText(veh.value(QStringLiteral("REMARK"))),
             QStringLiteral("[REMARK]\nTECREM2=b\n"));
}

QTEST_GUILESS_MAIN(TestVisRecord)
#include "tst_visrecord.moc"
