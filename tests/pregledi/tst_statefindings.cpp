#include "db.h"
#include "globals.h"
#include "otherworkstation.h"
#include "otherwriter.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formeval.h"
#include "record/remarkrecord.h"
#include "record/vehrecord.h"
#include "record/visrecord.h"
#include "statedialogfixtures.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "utilveh.h"
#include "vehfixtures.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

namespace {

const int Slot = 3;
// The free slot of the other lane group that a lane change fills.
const int OtherGroupSlot = 5;
const char FailingFigures[] = "car-brakes-fail.json";
const char PassingFigures[] = "car-pass.json";

// A finding the inspector recorded in the visual inspection.
VisFinding inspectorsFinding()
{
    VisFinding finding;
    finding.description = QStringLiteral("6.1.1 Stanje in pritrditev");
    finding.remark = QStringLiteral("Obraba nosilca");
    finding.grade = QLatin1String(VisRecord::GradeDeficiency);
    finding.inspector = QStringLiteral("Kranjc Maja");
    return finding;
}

// The brake figures of a scenario of the lane's brake tester.
QAny scenarioBrakes(const char *scenario)
{
    QFile file(OtherWriter::scenarioFile(scenario));
    if (!file.open(QIODevice::ReadOnly))
        return QAny(QAny::Null);
    const QAny steps = QAny::fromJson(QString::fromUtf8(file.readAll())).value("steps");
    return steps.value(0).value("record").clone();
}

// Another workstation stores brake figures into the slot.
bool storeBrakes(OtherWorkstation &other, const QAny &brakes)
{
    return other.exec(
        QStringLiteral("update orxR.vintest set BRK=?,BRKSTAT=1,VER=VER+1 where ID=?"),
        { qanyToIniText(brakes), Slot });
}

QAny laneRow(OtherWorkstation &other, int slot)
{
    return unpackVehicleRows(other.access().answeredQuery(
                                 QStringLiteral("select * from orxR.vintest where ID=?"), { slot }))
        .value(0);
}

QAny archived(OtherWorkstation &other)
{
    return unpackVehicleRows(
        other.access().answeredQuery(QStringLiteral("select * from orxR.testres where REGNO=?"),
                                     { QString::fromLatin1(VehFixtures::carRegno()) }));
}

bool isEvaluationRemark(const QString &remark)
{
    return remark == QLatin1String(VisRecord::EvaluationRemark);
}

// Every finding of the record as the paper lists it: grade, text and remark; in one order.
QStringList findingTexts(const QAny &record)
{
    QStringList texts;
    for (const VisFinding &finding : readVisFindings(record.value(QStringLiteral("VIS"))))
        texts
            << QStringLiteral("%1 %2 [%3]").arg(finding.grade, finding.description, finding.remark);
    texts.sort();
    return texts;
}

// The evaluation's remark lines of the record, in one order.
QStringList evaluationRemarks(const QAny &record)
{
    QStringList remarks
        = remarkLines(record, RemarkRecord::Remark).filter(QLatin1String(RemarkRecord::EvalPrefix));
    remarks.sort();
    return remarks;
}

// What the record's figures and its inspectors' findings and remarks give: the record without
// anything an evaluation derived, judged.
struct Judged
{
    int status;
    QStringList findings;
    QStringList remarks;
    bool derivedNone;
    QString stages;
};

// The stage statuses of the record, as "VISSTAT=…|BRKSTAT=…|…".
QString stageStatuses(const QAny &record)
{
    QStringList stages;
    for (const char *column : { "VISSTAT", "BRKSTAT", "LIGHTSSTAT", "EXHSTAT" })
        stages << QStringLiteral("%1=%2")
                      .arg(QLatin1String(column))
                      .arg(record.value(QLatin1String(column)).toLongLong());
    return stages.join(QLatin1Char('|'));
}

Judged judgedAnew(const QAny &record)
{
    QAny own = record.clone();
    QList<VisFinding> inspectors;
    for (const VisFinding &finding : readVisFindings(own.value(QStringLiteral("VIS"))))
        if (!isEvaluationRemark(finding.remark))
            inspectors << finding;
    QAny vis = own.value(QStringLiteral("VIS"));
    writeVisFindings(vis, inspectors);
    own.insert(QStringLiteral("VIS"), vis);
    own.insert(QLatin1String(RemarkRecord::Section), remarksWithoutEvaluation(own));
    const FormEval judge(nullptr, own, FormEval::Mode::Quiet);
    const QAny judged = judge.getVeh();
    bool derivedNone = true;
    for (const VisFinding &finding : readVisFindings(judged.value(QStringLiteral("VIS"))))
        derivedNone = derivedNone && !isEvaluationRemark(finding.remark);
    return { judge.getStatus(), findingTexts(judged), evaluationRemarks(judged), derivedNone,
             stageStatuses(judged) };
}

void checkAsJudged(const char *what, const QAny &record, const Judged &expected)
{
    const QByteArray where(what);
    QVERIFY2(record.type() == QAny::Hash, where.constData());
    QVERIFY2(vehStatus(record) == expected.status,
             (where + ": STATUS " + QByteArray::number(vehStatus(record))).constData());
    QVERIFY2(findingTexts(record) == expected.findings,
             (where + ": " + findingTexts(record).join(" | ").toUtf8()).constData());
    QVERIFY2(evaluationRemarks(record) == expected.remarks,
             (where + ": " + evaluationRemarks(record).join(" | ").toUtf8()).constData());
    QVERIFY2(
        stageStatuses(record) == expected.stages,
        (where + ": " + stageStatuses(record).toUtf8() + ", judged " + expected.stages.toUtf8())
            .constData());
}

// A station with the register and the printer standing in and another workstation of its own
// connection, and on its lane a car in inspection with an inspector's finding whose brakes the
// lane simulator measured failing.
struct FailingCarRoad
{
    explicit FailingCarRoad(TestStation::Edition edition) : station(edition), other(station)
    {
        QVERIFY2(station.isReady(), qPrintable(station.errorText()));
        station.setSetting(QStringLiteral("PRGCFG/MRVL"), true);
        setFormMrvl(&register_);
        setReportPrinter(&printer);
        QAny car = StateDialogFixtures::completeCar(Slot, 1);
        QAny vis(QAny::Hash);
        appendVisFinding(vis, inspectorsFinding());
        car.insert(QStringLiteral("VIS"), vis);
        QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
        QVERIFY(OtherWriter::playScenario(station, edition, Slot, FailingFigures));
        ready = true;
    }

    TestStation station;
    RegisterDouble register_;
    PrinterDouble printer;
    OtherWorkstation other;
    bool ready = false;
};

} // namespace

// The evaluation's findings follow the figures they came from: the lane measures failing
// brakes, then passing ones after a retest, a lane change of the open inspection, or over the
// closed record (closed again); the dialog, the stored record, the paper, the register record
// and the archive list what the stored figures and the inspector's findings give.
class TestStateFindings : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void findingsFollowTheFigures_data();
    void findingsFollowTheFigures();
    void papersListTheStoredFiguresFindings_data();
    void papersListTheStoredFiguresFindings();
    void closedRecordMovesWithItsJudgement_data() { addEditionRows(); }
    void closedRecordMovesWithItsJudgement();

private:
    // The record closed over the failing figures holds the findings they give.
    static void checkClosedAsJudged(OtherWorkstation &other);
    // F3, F2 and F4: the paper, the register record and the archive list what is expected.
    static void checkPrintSendStore(DialogTestStat &dialog, FailingCarRoad &road,
                                    const Judged &expected);
};

void TestStateFindings::cleanup()
{
    setFormMrvl(nullptr);
    setReportPrinter(nullptr);
}

void TestStateFindings::findingsFollowTheFigures_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("way");
    for (const EditionRow &edition : StationEditions)
        for (const char *road : { "retest", "lane change", "closed again" })
            QTest::addRow("%s, %s", edition.name, road) << int(edition.edition) << road;
}

void TestStateFindings::findingsFollowTheFigures()
{
    QFETCH(int, edition);
    QFETCH(QString, way);
    const auto edition_ = TestStation::Edition(edition);
    FailingCarRoad road { edition_ };
    QVERIFY(road.ready);
    TestStation &station = road.station;
    OtherWorkstation &other = road.other;
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::freeSlot(OtherGroupSlot)));

    int slot = Slot;
    {
        DialogTestStat failing(nullptr, Slot, 1);
        if (way == QLatin1String("lane change")) {
            failing.on_toolButtonLineChg_clicked();
            QCOMPARE(failing.result(), int(QDialog::Accepted));
            slot = OtherGroupSlot;
            QVERIFY(OtherWriter::playScenario(station, edition_, slot, PassingFigures));
        } else {
            QVERIFY(failing.endTest());
            checkClosedAsJudged(other);
            if (way == QLatin1String("retest")) {
                QTest::mouseClick(failing.findChild<QPushButton *>("pushButtonReTest"),
                                  Qt::LeftButton);
                QCOMPARE(failing.result(), int(QDialog::Accepted));
                QVERIFY(OtherWriter::playScenario(station, edition_, slot, PassingFigures));
            } else {
                QVERIFY(storeBrakes(other, scenarioBrakes(PassingFigures)));
            }
        }
    }

    DialogTestStat dialog(nullptr, slot, 1);
    QVERIFY(dialog.endTest());
    const QAny stored = laneRow(other, slot);
    const Judged expected = judgedAnew(stored);
    // The passing figures give no finding: the inspector's stays, and gives the verdict.
    QVERIFY(expected.derivedNone);
    QCOMPARE(expected.status, int(StatusDeficiencies));
    QCOMPARE(expected.findings,
             QStringList { QStringLiteral("P 6.1.1 Stanje in pritrditev [Obraba nosilca]") });
    checkAsJudged("dialog", dialog.vehicle(), expected);
    checkAsJudged("stored record", stored, expected);
    checkPrintSendStore(dialog, road, expected);
}

void TestStateFindings::papersListTheStoredFiguresFindings_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("moved");
    for (const EditionRow &edition : StationEditions) {
        QTest::addRow("%s", edition.name) << int(edition.edition) << false;
        QTest::addRow("%s, moved to the other lane group", edition.name)
            << int(edition.edition) << true;
    }
}

// Figures that give the same verdict with other findings come after End (the lane's write
// leaves the brakes' stage measured, not judged): the paper, the register record, the archive
// and the slot the record moves to list the findings and stage statuses of the figures they
// carry.
void TestStateFindings::papersListTheStoredFiguresFindings()
{
    QFETCH(int, edition);
    QFETCH(bool, moved);
    const auto edition_ = TestStation::Edition(edition);
    FailingCarRoad road { edition_ };
    QVERIFY(road.ready);
    OtherWorkstation &other = road.other;
    {
        DialogTestStat closing(nullptr, Slot, 1);
        QVERIFY(closing.endTest());
    }
    checkClosedAsJudged(other);
    const Judged failed = judgedAnew(laneRow(other, Slot));
    // Only the parking brake below half its figure: critical, as before.
    QAny brakes = scenarioBrakes(PassingFigures);
    brakes["PBRKTOT"]["_DECELHBR"] = QAny("7");
    QVERIFY(storeBrakes(other, brakes));
    const Judged expected = judgedAnew(laneRow(other, Slot));
    QCOMPARE(expected.status, failed.status);
    QVERIFY(expected.findings != failed.findings);
    int slot = Slot;
    if (moved) {
        QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::freeSlot(OtherGroupSlot)));
        DialogTestStat moving(nullptr, Slot, 1);
        moving.on_toolButtonLineChg_clicked();
        QCOMPARE(moving.result(), int(QDialog::Accepted));
        slot = OtherGroupSlot;
        checkAsJudged("moved record", laneRow(other, slot), expected);
    }
    DialogTestStat dialog(nullptr, slot, 1);
    checkPrintSendStore(dialog, road, expected);
}

// A closed inspection moves to the other lane group with the verdict and what the evaluation
// derived from the figures it moves with.
void TestStateFindings::closedRecordMovesWithItsJudgement()
{
    QFETCH(int, edition);
    const auto edition_ = TestStation::Edition(edition);
    FailingCarRoad road { edition_ };
    QVERIFY(road.ready);
    OtherWorkstation &other = road.other;
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::freeSlot(OtherGroupSlot)));
    {
        DialogTestStat closing(nullptr, Slot, 1);
        QVERIFY(closing.endTest());
        closing.on_toolButtonLineChg_clicked();
        QCOMPARE(closing.result(), int(QDialog::Accepted));
    }
    const QAny moved = laneRow(other, OtherGroupSlot);
    const Judged expected = judgedAnew(moved);
    QVERIFY(!expected.derivedNone);
    QVERIFY(!expected.remarks.isEmpty());
    checkAsJudged("moved record", moved, expected);
    DialogTestStat dialog(nullptr, OtherGroupSlot, 1);
    checkPrintSendStore(dialog, road, expected);
}

void TestStateFindings::checkClosedAsJudged(OtherWorkstation &other)
{
    const QAny closed = laneRow(other, Slot);
    const Judged failed = judgedAnew(closed);
    QVERIFY(!failed.derivedNone);
    checkAsJudged("closed over failing figures", closed, failed);
}

void TestStateFindings::checkPrintSendStore(DialogTestStat &dialog, FailingCarRoad &road,
                                            const Judged &expected)
{
    QVERIFY(dialog.printVeh());
    QVERIFY(dialog.sendMrvl());
    QVERIFY(dialog.saveVeh());
    checkAsJudged("paper", road.printer.records.value(0), expected);
    checkAsJudged("register record", road.register_.records.value(0), expected);
    const QAny archive = archived(road.other);
    QCOMPARE(archive.size(), 1);
    checkAsJudged("archive", archive.value(0), expected);
}

QTEST_MAIN(TestStateFindings)
#include "tst_statefindings.moc"
