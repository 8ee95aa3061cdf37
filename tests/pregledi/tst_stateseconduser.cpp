#include "dates.h"
#include "db.h"
#include "globals.h"
#include "otherworkstation.h"
#include "otherwriter.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "pregledi/formeval.h"
#include "pregledi/formsled.h"
#include "record/docrecord.h"
#include "record/vehrecord.h"
#include "record/visrecord.h"
#include "statedialogfixtures.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "utilveh.h"
#include "vehfixtures.h"
#include "visfixtures.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const int Slot = 3;
const char FiguresChanged[]
    = "Meritve so se po zaključku spremenile: pregled zaključite znova (F1 Konec Pregleda).";

// The car's failing brake figures as the lane's brake tester gives them.
QString failingBrakes()
{
    QFile file(OtherWriter::scenarioFile("car-brakes-fail.json"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QAny steps = QAny::fromJson(QString::fromUtf8(file.readAll())).value("steps");
    return qanyToIniText(steps.value(0).value("record"));
}

// What the other workstation (or the lane's program) does to the record; true when it did.
bool makeChange(const QString &change, OtherWorkstation &other, const TestStation &station,
                TestStation::Edition edition)
{
    if (change == QLatin1String("figures"))
        return other.exec(QStringLiteral("update orxR.vintest set BRK=?,BRKSTAT=1,VER=VER+1 "
                                         "where ID=?"),
                          { failingBrakes(), Slot });
    if (change == QLatin1String("lane simulator"))
        return !OtherWriter::playScenario(station, edition, Slot, "car-brakes-fail.json");
    if (change == QLatin1String("close"))
        return other.exec(QStringLiteral("update orxR.vintest set STATUS=?,VER=VER+1 where ID=?"),
                          { int(StatusRejected), Slot });
    if (change == QLatin1String("reopen"))
        return other.exec(
            QStringLiteral("update orxR.vintest set STATUS=1,TDATE=?,REMARK='',VER=VER+1 "
                           "where ID=?"),
            { QDateTime::currentDateTime().addSecs(60).toString(StoredDateTimeFormat), Slot });
    if (change == QLatin1String("store"))
        return other.exec(resetVehicleResults(Slot));
    return false;
}

// The slot's row and the archive's rows as a workstation of its own reads them.
QAny storedRow(OtherWorkstation &other)
{
    return unpackVehicleRows(other.access().answeredQuery(
                                 QStringLiteral("select * from orxR.vintest where ID=?"), { Slot }))
        .value(0);
}

QAny archived(OtherWorkstation &other)
{
    return unpackVehicleRows(
        other.access().answeredQuery(QStringLiteral("select * from orxR.testres where REGNO=?"),
                                     { QString::fromLatin1(VehFixtures::carRegno()) }));
}

int verdictOfFigures(const QAny &record)
{
    return FormEval(nullptr, record.clone(), FormEval::Mode::Quiet).getStatus();
}

QString partText(const QAny &record, const char *part)
{
    return record.value(QLatin1String(part)).toJson();
}

bool enabled(DialogTestStat &dialog, const char *button)
{
    return dialog.findChild<QPushButton *>(QLatin1String(button))->isEnabled();
}

QString lineText(DialogTestStat &dialog, const char *line)
{
    return dialog.findChild<QLabel *>(QLatin1String(line))->text();
}

QToolButton *panelButton(DialogTestStat &dialog, const char *button)
{
    return dialog.findChild<FormSled *>()->findChild<QToolButton *>(QLatin1String(button));
}

// F3, F2 and F4 as a user presses them, each again once when it was refused.
void pressPrintSendStore(DialogTestStat &dialog)
{
    for (const auto action :
         { &DialogTestStat::printVeh, &DialogTestStat::sendMrvl, &DialogTestStat::saveVeh })
        if (!(dialog.*action)())
            (dialog.*action)();
}

// What another workstation does inside one of this dialog's actions; true when it did.
bool actMeanwhile(const QString &change, OtherWorkstation &other, const TestStation &station,
                  TestStation::Edition edition)
{
    if (change == QLatin1String("finding")) {
        QAny vis = storedRow(other).value(QStringLiteral("VIS")).clone();
        VisFinding finding;
        finding.description = QStringLiteral("1.1.2 Pritrditev");
        finding.grade = QLatin1String(VisRecord::GradeDefect);
        appendVisFinding(vis, finding);
        return other.exec(QStringLiteral("update orxR.vintest set VIS=?,VER=VER+1 where ID=?"),
                          { qanyToIniText(vis), Slot });
    }
    if (change == QLatin1String("inspectors"))
        return other.exec(QStringLiteral("update orxR.vintest set INSP=?,VER=VER+1 where ID=?"),
                          { QStringLiteral("Drug Nekdo"), Slot });
    if (change == QLatin1String("reopen"))
        return makeChange(change, other, station, edition);
    // Deleted from inspection (a copy kept) or stored (F4 there): the slot is freed.
    const QString table = change == QLatin1String("delete") ? QStringLiteral("orxR.tmpres")
                                                            : QStringLiteral("orxR.testres");
    return other.exec(QStringLiteral("insert into %1 (REGNO,TDATE,STATUS,DOC,RECTYPE,REPNO) select "
                                     "REGNO,TDATE,STATUS,DOC,RECTYPE,'7-99' from orxR.vintest "
                                     "where ID=?")
                          .arg(table),
                      { Slot })
        && other.exec(resetVehicleResults(Slot));
}

// Runs the action of the dialog: F3, F4 or the lane change; true when it answered success.
bool runAction(DialogTestStat &dialog, const QString &action)
{
    if (action == QLatin1String("lane change")) {
        dialog.on_toolButtonLineChg_clicked();
        return dialog.result() == QDialog::Accepted;
    }
    return action == QLatin1String("F3") ? dialog.printVeh() : dialog.saveVeh();
}

// The register answers while another workstation stores the record (orxR.testres), deletes it
// from inspection (orxR.tmpres), only frees its slot (no table), returns it to inspection
// ("retest"), or frees the slot for a new inspection of the vehicle ("new inspection").
class RegisterWhileRecordLeaves : public RegisterDouble
{
public:
    RegisterWhileRecordLeaves(OtherWorkstation &other, const QString &table)
        : m_other(other), m_table(table)
    {
    }
    bool setZapisnik(QAny veh, QString *answer) override
    {
        if (m_table == QLatin1String("retest")) {
            left = m_other.exec(
                QStringLiteral("update orxR.vintest set STATUS=1,TDATE=?,REMARK='',VER=VER+1 "
                               "where ID=?"),
                { QDateTime::currentDateTime().addSecs(60).toString(StoredDateTimeFormat), Slot });
            return RegisterDouble::setZapisnik(veh, answer);
        }
        if (m_table == QLatin1String("new inspection")) {
            left = m_other.exec(resetVehicleResults(Slot))
                && m_other.exec(
                    QStringLiteral("update orxR.vintest set REGNO=?,TDATE=?,STATUS=1,VER=VER+1 "
                                   "where ID=?"),
                    { QString::fromLatin1(VehFixtures::carRegno()),
                      QDateTime::currentDateTime().addSecs(60).toString(StoredDateTimeFormat),
                      Slot });
            return RegisterDouble::setZapisnik(veh, answer);
        }
        const bool copied = m_table.isEmpty()
            || m_other.exec(QStringLiteral("insert into %1 (REGNO,TDATE,STATUS,DOC,RECTYPE,REPNO) "
                                           "select REGNO,TDATE,STATUS,DOC,RECTYPE,'7-99' from "
                                           "orxR.vintest where ID=?")
                                .arg(m_table),
                            { Slot });
        left = copied && m_other.exec(resetVehicleResults(Slot));
        return RegisterDouble::setZapisnik(veh, answer);
    }
    bool left = false;

private:
    OtherWorkstation &m_other;
    const QString m_table;
};

const char OtherMain[] = "Zupan Peter";

// Another workstation's save of the inspectors panel: its user the main inspector.
bool saveOtherInspectors(OtherWorkstation &other)
{
    QAny row = storedRow(other).clone();
    const QString main = QString::fromLatin1(OtherMain);
    setDocgValue(row, DocgRecord::MainInspector, main);
    setDocgNameParts(row, DocgRecord::MainSurname, DocgRecord::MainFirstName, main);
    return other.exec(QStringLiteral("update orxR.vintest set INSP=?,DOC=?,VER=VER+1 where ID=?"),
                      { main, qanyToIniText(row.value(QStringLiteral("DOC"))), Slot });
}

QString panelMain(DialogTestStat &dialog)
{
    return dialog.findChild<FormSled *>()
        ->findChild<QLineEdit *>(QStringLiteral("lineEditInsp1"))
        ->text();
}

QString acceptanceOf(const QAny &record)
{
    return record.value(QStringLiteral("DOC"))
        .value(DocRecord::SectionRegisterSend)
        .value(DocRecord::RegisterAcceptedAt)
        .toString();
}

} // namespace

class TestStateSecondUser : public QObject
{
    Q_OBJECT

private slots:
    void actionsFollowTheStoredRow_data();
    void actionsFollowTheStoredRow();
    void acceptanceFollowsTheRecord_data();
    void acceptanceFollowsTheRecord();
    void acceptanceKeepsAChangeOfTheCopy_data() { addEditionRows(); }
    void acceptanceKeepsAChangeOfTheCopy();
    void refusalStaysOnTheLine_data() { addEditionRows(); }
    void refusalStaysOnTheLine();
    void panelPressesFollowTheStoredRow_data();
    void panelPressesFollowTheStoredRow();
    void refusalInsideAnActionNamesItsCause_data();
    void refusalInsideAnActionNamesItsCause();
    void refusedEndLeavesEndForTheStoredRecord_data() { addEditionRows(); }
    void refusedEndLeavesEndForTheStoredRecord();
    void refusedSaveAnsweredByTheNextSave_data();
    void refusedSaveAnsweredByTheNextSave();
    void openDialogFollowsTheStoredInspectors_data();
    void openDialogFollowsTheStoredInspectors();

private:
    // Paper, register record and archive: each once, all the stored row's, whose figures give
    // its verdict.
    static void checkMadeFromStoredRow(const PrinterDouble &printer,
                                       const RegisterDouble &register_, OtherWorkstation &other);
    static void checkDialogShowsStored(DialogTestStat &dialog, const QString &change,
                                       const QString &moment, OtherWorkstation &other);
};

void TestStateSecondUser::actionsFollowTheStoredRow_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("moment");
    for (const EditionRow &edition : StationEditions)
        for (const char *change : { "figures", "lane simulator", "close", "reopen", "store" })
            for (const char *moment : { "before opening", "after opening", "lane poll" })
                QTest::addRow("%s, %s, %s", edition.name, change, moment)
                    << int(edition.edition) << change << moment;
}

// A record closed on this workstation (or open, for "close") is changed by another writer
// before the dialog opens, while it is open, or while it is open and the lane polls. F3, F2
// and F4 make their paper, register record and archive from the stored row; what they refuse
// the dialog says, and it shows the state the record is stored in.
void TestStateSecondUser::actionsFollowTheStoredRow()
{
    QFETCH(int, edition);
    QFETCH(QString, change);
    QFETCH(QString, moment);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    RegisterDouble register_;
    setFormMrvl(&register_);
    PrinterDouble printer;
    setReportPrinter(&printer);
    FormAllVeh lane;
    if (moment != QLatin1String("lane poll"))
        lane.stopTimer();
    setFormAllVeh(&lane);
    const auto restore = qScopeGuard([] {
        setFormAllVeh(nullptr);
        setFormMrvl(nullptr);
        setReportPrinter(nullptr);
    });
    OtherWorkstation other(station);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), StateDialogFixtures::completeCar(Slot, 1)));
    if (change != QLatin1String("close")) {
        DialogTestStat closing(nullptr, Slot, 1);
        closing.onSledStatus(true, closing.vehicle());
        QVERIFY(closing.endTest());
    }
    if (moment == QLatin1String("before opening"))
        QVERIFY(makeChange(change, other, station, TestStation::Edition(edition)));
    const auto dialog = std::make_unique<DialogTestStat>(nullptr, Slot, 1);
    if (moment != QLatin1String("before opening")) {
        QSignalSpy polled(&lane, &FormAllVeh::allVehData);
        QVERIFY(makeChange(change, other, station, TestStation::Edition(edition)));
        if (moment == QLatin1String("lane poll")) {
            const qint64 stored = vehVer(storedRow(other));
            QTRY_VERIFY(!polled.isEmpty()
                        && vehVer(polled.last().at(0).value<QAny>().value(Slot - 1)) == stored);
            // No action yet: the poll alone shows a change of the record's state.
            if (change != QLatin1String("figures") && change != QLatin1String("lane simulator"))
                checkDialogShowsStored(*dialog, change, moment, other);
            if (QTest::currentTestFailed())
                return;
        }
    }

    pressPrintSendStore(*dialog);
    if (change == QLatin1String("figures")) {
        QVERIFY(printer.records.isEmpty());
        QVERIFY(register_.records.isEmpty());
        QCOMPARE(archived(other).size(), 0);
        QCOMPARE(lineText(*dialog, "labelMrvlAnswer"), QString::fromUtf8(FiguresChanged));
        QCOMPARE(lineText(*dialog, "labelStoreHint"), QString::fromUtf8(FiguresChanged));
        QVERIFY(!enabled(*dialog, "pushButtonSave"));
        QVERIFY(enabled(*dialog, "pushButtonEnd"));
        // Closed again over its figures, the record goes out as stored.
        QVERIFY(dialog->endTest());
        pressPrintSendStore(*dialog);
    }
    if (change == QLatin1String("reopen") || change == QLatin1String("store")) {
        QVERIFY(printer.records.isEmpty());
        QVERIFY(register_.records.isEmpty());
        QCOMPARE(archived(other).size(), 0);
        checkDialogShowsStored(*dialog, change, moment, other);
        return;
    }
    checkMadeFromStoredRow(printer, register_, other);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

void TestStateSecondUser::checkMadeFromStoredRow(const PrinterDouble &printer,
                                                 const RegisterDouble &register_,
                                                 OtherWorkstation &other)
{
    const QAny archive = archived(other);
    QCOMPARE(archive.size(), 1);
    const QAny stored = archive.value(0);
    QCOMPARE(verdictOfFigures(stored), vehStatus(stored));
    QCOMPARE(printer.records.size(), 1);
    QCOMPARE(register_.records.size(), 1);
    for (const QAny &made : { printer.records.value(0), register_.records.value(0) }) {
        QCOMPARE(vehStatus(made), vehStatus(stored));
        QCOMPARE(made.value(QStringLiteral("REPNO")).toString(),
                 stored.value(QStringLiteral("REPNO")).toString());
        for (const char *part : { "BRK", "VIS", "REMARK" })
            QCOMPARE(partText(made, part), partText(stored, part));
    }
}

void TestStateSecondUser::checkDialogShowsStored(DialogTestStat &dialog, const QString &change,
                                                 const QString &moment, OtherWorkstation &other)
{
    if (change == QLatin1String("store")) {
        QCOMPARE(lineText(dialog, "labelTitle"),
                 moment == QLatin1String("before opening")
                     ? QStringLiteral("Mesto na stezi je prosto.")
                     : QStringLiteral("Vozilo ni več na tem mestu!"));
        for (const char *button : { "pushButtonPrint", "pushButtonSave", "pushButtonMrvl",
                                    "pushButtonEnd", "pushButtonDel", "pushButtonReTest" })
            QVERIFY2(!enabled(dialog, button), button);
        return;
    }
    const QAny stored = storedRow(other);
    QCOMPARE(dialog.vehicle().value(QStringLiteral("TDATE")).toString(),
             stored.value(QStringLiteral("TDATE")).toString());
    const bool closed = vehStatus(stored) > StatusInInspection;
    QCOMPARE(enabled(dialog, "pushButtonSave"), closed);
    QCOMPARE(enabled(dialog, "pushButtonMrvl"), closed);
    QCOMPARE(dialog.findChild<QLabel *>("labelStoreHint")->isVisibleTo(&dialog), closed);
    // The clock and the inspectors' edit buttons are an open inspection's.
    QCOMPARE(dialog.findChild<QLabel *>("labelTime")->isVisibleTo(&dialog), !closed);
    QCOMPARE(panelButton(dialog, "toolButtonSave")->isVisibleTo(&dialog), !closed);
}

void TestStateSecondUser::acceptanceFollowsTheRecord_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("table");
    for (const EditionRow &edition : StationEditions) {
        QTest::addRow("%s, stored", edition.name) << int(edition.edition) << "orxR.testres";
        QTest::addRow("%s, deleted from inspection", edition.name)
            << int(edition.edition) << "orxR.tmpres";
        QTest::addRow("%s, slot freed", edition.name) << int(edition.edition) << "";
        QTest::addRow("%s, returned to inspection", edition.name)
            << int(edition.edition) << "retest";
        QTest::addRow("%s, new inspection of the vehicle", edition.name)
            << int(edition.edition) << "new inspection";
    }
}

// The register accepts the record while another workstation takes it off the lane or returns it
// to inspection: the acceptance is stored on the copy the record left, or on the inspection
// returned, so that it is not sent again unasked; without either the dialog says that the
// register holds it and why it is not marked.
void TestStateSecondUser::acceptanceFollowsTheRecord()
{
    QFETCH(int, edition);
    QFETCH(QString, table);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    OtherWorkstation other(station);
    RegisterWhileRecordLeaves register_(other, table);
    setFormMrvl(&register_);
    const auto restore = qScopeGuard([] { setFormMrvl(nullptr); });
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), StateDialogFixtures::completeCar(Slot, 4)));
    DialogTestStat dialog(nullptr, Slot, 4);
    TestSupport::bannerMessages();
    dialog.on_pushButtonMrvl_clicked();
    QVERIFY(register_.left);
    QCOMPARE(register_.records.size(), 1);
    const QString notStored = QStringLiteral("Oznaka poslanega zapisnika ni shranjena!");
    if (table == QLatin1String("retest")) {
        const QAny returned = storedRow(other);
        QCOMPARE(vehStatus(returned), int(StatusInInspection));
        QCOMPARE(acceptanceOf(returned), acceptanceOf(dialog.vehicle()));
        QVERIFY(!acceptanceOf(returned).isEmpty());
        QCOMPARE(returned.value(QStringLiteral("RECTYPE")).toLongLong(),
                 qint64(RecTypeSentToRegister));
        QCOMPARE(vehVer(dialog.vehicle()), vehVer(returned));
        QVERIFY(!lineText(dialog, "labelMrvlAnswer").contains(notStored));
        return;
    }
    if (table.isEmpty() || table == QLatin1String("new inspection")) {
        if (table.isEmpty())
            QCOMPARE(lineText(dialog, "labelTitle"), QStringLiteral("Vozilo ni več na tem mestu!"));
        const QString said = lineText(dialog, "labelMrvlAnswer");
        QVERIFY2(said.startsWith(notStored), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("MRVL je zapisnik"))
                     && said.contains(QStringLiteral("sprejel")),
                 qPrintable(said));
        // Another inspection never takes the acceptance, also at the next action.
        dialog.printVeh();
        const QAny now = storedRow(other);
        QVERIFY(acceptanceOf(now).isEmpty());
        QVERIFY(now.value(QStringLiteral("RECTYPE")).toLongLong() != RecTypeSentToRegister);
        return;
    }
    QCOMPARE(lineText(dialog, "labelTitle"), QStringLiteral("Vozilo ni več na tem mestu!"));
    const QAny copies = unpackVehicleRows(
        other.access().answeredQuery(QStringLiteral("select * from %1 where REGNO=?").arg(table),
                                     { QString::fromLatin1(VehFixtures::carRegno()) }));
    QCOMPARE(copies.size(), 1);
    QVERIFY(!acceptanceOf(copies.value(0)).isEmpty());
    QCOMPARE(copies.value(0).value(QStringLiteral("RECTYPE")).toLongLong(),
             qint64(RecTypeSentToRegister));
    QVERIFY(!TestSupport::bannerMessages().contains(notStored));
}

// Another workstation changes the archived copy just before this dialog marks the register's
// acceptance on it: the mark goes over the copy as it is then, and the other's change stays.
void TestStateSecondUser::acceptanceKeepsAChangeOfTheCopy()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    OtherWorkstation other(station);
    RegisterWhileRecordLeaves register_(other, QStringLiteral("orxR.testres"));
    setFormMrvl(&register_);
    const auto restore = qScopeGuard([] { setFormMrvl(nullptr); });
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), StateDialogFixtures::completeCar(Slot, 4)));
    DialogTestStat dialog(nullptr, Slot, 4);
    other.actBefore(*dbAccess(), QStringLiteral("update orxR.testres"), 1, [](OtherWorkstation &o) {
        const QAny copy
            = unpackVehicleRows(o.access().answeredQuery(QStringLiteral("select ID,DOC from "
                                                                        "orxR.testres")))
                  .value(0);
        QAny doc = copy.value(QStringLiteral("DOC")).clone();
        hashEntry(doc, QStringLiteral("OTHER")).insert(QStringLiteral("NOTE"), QAny("kept"));
        return o.exec(QStringLiteral("update orxR.testres set DOC=? where ID=?"),
                      { qanyToIniText(doc), copy.value(QStringLiteral("ID")).toLongLong() });
    });
    dialog.on_pushButtonMrvl_clicked();
    QVERIFY(other.acted());
    const QAny copies = archived(other);
    QCOMPARE(copies.size(), 1);
    const QAny copy = copies.value(0);
    QVERIFY(!acceptanceOf(copy).isEmpty());
    QCOMPARE(copy.value(QStringLiteral("RECTYPE")).toLongLong(), qint64(RecTypeSentToRegister));
    QCOMPARE(copy.value(QStringLiteral("DOC")).value("OTHER").value("NOTE").toString(),
             QStringLiteral("kept"));
}

// End refused over another workstation's write says why on the dialog's line; what the dialog
// says while it reads the record again goes to the banner.
void TestStateSecondUser::refusalStaysOnTheLine()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    OtherWorkstation other(station);
    QAny car = StateDialogFixtures::completeCar(Slot, 1);
    car["DOC"]["DOC"].remove(QStringLiteral("PNI_PREVKM"));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogTestStat dialog(nullptr, Slot, 1);
    dialog.onSledStatus(true, dialog.vehicle());
    QVERIFY(other.exec(QStringLiteral("update orxR.vintest set NOISE=?,VER=VER+1 where ID=?"),
                       { QStringLiteral("[NOISE]\n_DB=81\n"), Slot }));
    TestSupport::bannerMessages();
    QVERIFY(!dialog.endTest());
    QCOMPARE(lineText(dialog, "labelMrvlAnswer"), recordChangedText());
    // The read again warned on the banner, after the refusal.
    QVERIFY(TestSupport::bannerMessages().contains(QStringLiteral("Prevoženi km niso vneseni!")));
    QCOMPARE(vehStatus(storedRow(other)), int(StatusInInspection));
}

void TestStateSecondUser::panelPressesFollowTheStoredRow_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("button");
    for (const EditionRow &edition : StationEditions)
        for (const char *change : { "close", "store" })
            for (const char *button : { "toolButtonSetInsp", "toolButtonSave" })
                QTest::addRow("%s, %s, %s", edition.name, change, button)
                    << int(edition.edition) << change << button;
}

// Another workstation closes or stores the record while this dialog is open on it, before the
// lane polls. A press of the inspectors panel then changes nothing: the dialog says why on its
// line, and shows the record as it is stored.
void TestStateSecondUser::panelPressesFollowTheStoredRow()
{
    QFETCH(int, edition);
    QFETCH(QString, change);
    QFETCH(QString, button);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const WorkstationLane workstationLane;
    OtherWorkstation other(station);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), StateDialogFixtures::completeCar(Slot, 1)));
    VisFixtures::logIn(QString::fromUtf8(VisFixtures::MainInspector));
    DialogTestStat dialog(nullptr, Slot, 1);
    // An entry to save: the main inspector named, not yet stored.
    if (button == QLatin1String("toolButtonSave"))
        panelButton(dialog, "toolButtonSetInsp")->click();
    QVERIFY(makeChange(change, other, station, TestStation::Edition(edition)));
    const QAny before = storedRow(other);
    panelButton(dialog, qPrintable(button))->click();
    QCOMPARE(lineText(dialog, "labelMrvlAnswer"),
             change == QLatin1String("close") ? recordChangedText() : vehicleNotThereText());
    QCOMPARE(partText(storedRow(other), "DOC"), partText(before, "DOC"));
    QCOMPARE(vehVer(storedRow(other)), vehVer(before));
    if (change == QLatin1String("store")) {
        QTRY_COMPARE(lineText(dialog, "labelTitle"), QStringLiteral("Vozilo ni več na tem mestu!"));
        return;
    }
    QTRY_VERIFY(!panelButton(dialog, "toolButtonSave")->isVisibleTo(&dialog));
    QVERIFY(!dialog.findChild<QLabel *>("labelTime")->isVisibleTo(&dialog));
    QCOMPARE(lineText(dialog, "labelMrvlAnswer"), recordChangedText());
}

void TestStateSecondUser::refusalInsideAnActionNamesItsCause_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("moment");
    QTest::addColumn<QString>("change");
    // The moment: the n-th copy of the slot's row the action reads after its first read (the
    // report number's, the archive's, the lane change's copy).
    const struct
    {
        const char *action;
        int moment;
    } actions[] = { { "F3", 1 }, { "F4", 1 }, { "F4", 3 }, { "lane change", 1 } };
    for (const EditionRow &edition : StationEditions)
        for (const auto &action : actions)
            for (const char *change : { "finding", "inspectors", "delete", "reopen", "store" })
                QTest::addRow("%s, %s at copy %d, %s", edition.name, action.action, action.moment,
                              change)
                    << int(edition.edition) << action.action << action.moment << change;
}

// Another workstation acts after the dialog's own read inside F3, F4 or the lane change: the
// dialog says why nothing was done, reads the record again at once and offers what fits the
// record as stored; over a record that is still closed the next press goes through.
void TestStateSecondUser::refusalInsideAnActionNamesItsCause()
{
    QFETCH(int, edition);
    QFETCH(QString, action);
    QFETCH(int, moment);
    QFETCH(QString, change);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    PrinterDouble printer;
    setReportPrinter(&printer);
    RegisterDouble register_;
    setFormMrvl(&register_);
    const auto restore = qScopeGuard([] {
        setReportPrinter(nullptr);
        setFormMrvl(nullptr);
    });
    OtherWorkstation other(station);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), StateDialogFixtures::completeCar(Slot, 1)));
    {
        DialogTestStat closing(nullptr, Slot, 1);
        closing.onSledStatus(true, closing.vehicle());
        QVERIFY(closing.endTest());
    }
    DialogTestStat dialog(nullptr, Slot, 1);
    other.actBefore(*dbAccess(), QStringLiteral("REGNO<>''"), moment, [&](OtherWorkstation &o) {
        return actMeanwhile(change, o, station, TestStation::Edition(edition));
    });
    TestSupport::bannerMessages();
    QVERIFY(!runAction(dialog, action));
    QVERIFY(other.acted());
    const bool gone = change == QLatin1String("delete") || change == QLatin1String("store");
    QCOMPARE(lineText(dialog, "labelMrvlAnswer"),
             gone ? vehicleNotThereText() : recordChangedText());
    QVERIFY(!TestSupport::bannerMessages().contains(
        QStringLiteral("Številka zapisnika ni dodeljena!")));
    QVERIFY(printer.records.isEmpty());
    QCOMPARE(other.access()
                 .answeredQuery(QStringLiteral("select ID from orxR.testres where REPNO<>'7-99'"))
                 .size(),
             0);
    QCOMPARE(other.access()
                 .answeredQuery(QStringLiteral("select ID from orxR.tmpres where REPNO<>'7-99'"))
                 .size(),
             0);
    checkDialogShowsStored(dialog, gone ? QStringLiteral("store") : change,
                           QStringLiteral("after opening"), other);
    if (gone || change == QLatin1String("reopen"))
        return;
    QVERIFY(runAction(dialog, action));
}

// End of a retest is refused over another workstation's write; read again, the record needs
// nothing saved and the panel keeps the retest box as the user left it, so End is offered at
// once, and closes it.
void TestStateSecondUser::refusedEndLeavesEndForTheStoredRecord()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const WorkstationLane workstationLane;
    OtherWorkstation other(station);
    QAny car = StateDialogFixtures::completeCar(Slot, 1);
    car["VIS"]["SLED"]["SLG1"] = QAny(QStringLiteral("1 Zavorni sistem"));
    car["VIS"]["SLED"]["SLN1"] = QAny(QString::fromUtf8(VisFixtures::MainInspector));
    setDocgValue(car, DocgRecord::MainInspector, QString::fromUtf8(VisFixtures::MainInspector));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    VisFixtures::logIn(QString::fromUtf8(VisFixtures::MainInspector));
    DialogTestStat dialog(nullptr, Slot, 1);
    dialog.show();
    // A retest: the main inspector is the second one as well, and that is saved.
    dialog.findChild<FormSled *>()->findChild<QCheckBox *>("checkBoxRetest")->click();
    panelButton(dialog, "toolButtonSave")->click();
    QTRY_VERIFY(enabled(dialog, "pushButtonEnd"));
    QVERIFY(other.exec(QStringLiteral("update orxR.vintest set NOISE=?,VER=VER+1 where ID=?"),
                       { QStringLiteral("[NOISE]\n_DB=81\n"), Slot }));
    dialog.on_pushButtonEnd_clicked();
    QCOMPARE(vehStatus(storedRow(other)), int(StatusInInspection));
    QCOMPARE(lineText(dialog, "labelMrvlAnswer"), recordChangedText());
    QTRY_VERIFY(enabled(dialog, "pushButtonEnd"));
    dialog.on_pushButtonEnd_clicked();
    QVERIFY(vehStatus(storedRow(other)) > StatusInInspection);
    // The close answers the refusal: it stands no more beside the closed state.
    QVERIFY2(!dialog.findChild<QLabel *>("labelMrvlAnswer")->isVisibleTo(&dialog),
             qPrintable(lineText(dialog, "labelMrvlAnswer")));
}

void TestStateSecondUser::refusedSaveAnsweredByTheNextSave_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<bool>("otherInspectors");
    for (const EditionRow &edition : StationEditions) {
        // Red: "Pregledniki niso shranjeni. …"; blue: the record changed, at a press.
        QTest::addRow("%s, save", edition.name)
            << int(edition.edition) << "toolButtonSave" << false;
        QTest::addRow("%s, press", edition.name)
            << int(edition.edition) << "toolButtonSetInsp" << false;
        // The other saved inspectors of its own: the panel shows them, the next save writes
        // nothing over them.
        QTest::addRow("%s, save over the other's inspectors", edition.name)
            << int(edition.edition) << "toolButtonSave" << true;
    }
}

// The inspectors panel's save or press is refused over another workstation's write; the next
// save lands over the inspectors stored, and the line no more says that nothing was written.
void TestStateSecondUser::refusedSaveAnsweredByTheNextSave()
{
    QFETCH(int, edition);
    QFETCH(QString, refused);
    QFETCH(bool, otherInspectors);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const WorkstationLane workstationLane;
    OtherWorkstation other(station);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), StateDialogFixtures::completeCar(Slot, 1)));
    VisFixtures::logIn(QString::fromUtf8(VisFixtures::MainInspector));
    DialogTestStat dialog(nullptr, Slot, 1);
    panelButton(dialog, "toolButtonSetInsp")->click();
    if (otherInspectors)
        QVERIFY(saveOtherInspectors(other));
    else
        QVERIFY(other.exec(QStringLiteral("update orxR.vintest set NOISE=?,VER=VER+1 where ID=?"),
                           { QStringLiteral("[NOISE]\n_DB=81\n"), Slot }));
    panelButton(dialog, qPrintable(refused))->click();
    QTRY_COMPARE(vehVer(dialog.vehicle()), vehVer(storedRow(other)));
    QTRY_VERIFY2(lineText(dialog, "labelMrvlAnswer").contains(recordChangedText()),
                 qPrintable(lineText(dialog, "labelMrvlAnswer")));
    const QString main = otherInspectors ? QString::fromLatin1(OtherMain)
                                         : QString::fromUtf8(VisFixtures::MainInspector);
    if (otherInspectors)
        QCOMPARE(panelMain(dialog), main);
    panelButton(dialog, "toolButtonSave")->click();
    QCOMPARE(docgValue(storedRow(other), DocgRecord::MainInspector), main);
    QCOMPARE(storedRow(other).value(QStringLiteral("INSP")).toString(), main);
    QTRY_COMPARE(vehVer(dialog.vehicle()), vehVer(storedRow(other)));
    if (otherInspectors)
        return;
    QVERIFY2(!lineText(dialog, "labelMrvlAnswer").contains(QString::fromUtf8("nič ni zapisano")),
             qPrintable(lineText(dialog, "labelMrvlAnswer")));
}

void TestStateSecondUser::openDialogFollowsTheStoredInspectors_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("entered");
    for (const EditionRow &edition : StationEditions) {
        QTest::addRow("%s, nothing entered", edition.name) << int(edition.edition) << false;
        QTest::addRow("%s, own entry unsaved", edition.name) << int(edition.edition) << true;
    }
}

// Another copy of the program on the station saves the inspectors while this dialog is open on
// the record: at the lane's next poll the dialog shows them, and an entry of its own not saved
// is said not stored.
void TestStateSecondUser::openDialogFollowsTheStoredInspectors()
{
    QFETCH(int, edition);
    QFETCH(bool, entered);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    WorkstationLane workstationLane;
    OtherWorkstation other(station);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), StateDialogFixtures::completeCar(Slot, 1)));
    VisFixtures::logIn(QString::fromUtf8(VisFixtures::MainInspector));
    workstationLane.lane.onTimer();
    DialogTestStat dialog(nullptr, Slot, 1);
    if (entered)
        panelButton(dialog, "toolButtonSetInsp")->click();
    QVERIFY(saveOtherInspectors(other));
    workstationLane.lane.onTimer();
    QCOMPARE(vehVer(dialog.vehicle()), vehVer(storedRow(other)));
    QCOMPARE(panelMain(dialog), QString::fromLatin1(OtherMain));
    QVERIFY(!panelButton(dialog, "toolButtonSave")->isEnabled());
    QCOMPARE(lineText(dialog, "labelMrvlAnswer").contains(recordChangedText()), entered);
}

QTEST_MAIN(TestStateSecondUser)
#include "tst_stateseconduser.moc"
