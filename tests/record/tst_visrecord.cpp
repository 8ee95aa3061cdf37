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
};

// The lane stores VIS as INI text and reads it back; the readers see the same findings.
void TestVisRecord::findingsSurviveTheLaneText()
{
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
    QCOMPARE(appendVisFinding(vis, finding), 4);
    QCOMPARE(visFindingCount(vis), 4);
    QCOMPARE(readVisFindings(vis).at(3).itemId, QStringLiteral("9021"));
    QCOMPARE(readVisFindings(vis).at(3).description, QString());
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
    QCOMPARE(lines.size(), RemarkRecord::StoredLines);
    QVERIFY(!lines.at(0).isEmpty());
    QVERIFY(lines.at(1).isEmpty());
    QVERIFY(!lines.at(2).isEmpty());
    QAny veh(QAny::Hash);
    writeRemarkLines(veh, RemarkRecord::TechnicalChange, { QString(), QStringLiteral("b") });
    QCOMPARE(qanyToIniText(veh.value(QStringLiteral("REMARK"))),
             QStringLiteral("[REMARK]\nTECREM2=b\n"));
}

QTEST_GUILESS_MAIN(TestVisRecord)
#include "tst_visrecord.moc"
