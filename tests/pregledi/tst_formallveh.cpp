/*
 * Runs the lane widget FormAllVeh against the database of a TestStation made anew in each test,
 * and checks two flows: slot rows of orxR.vintest read by a poll into tiles and signals, and a
 * vehicle written back through onUpdateVehicle. Most polling tests stop the widget's timer and
 * call onTimer themselves, so that a poll happens at a known point between two writes and the
 * signal spies can count exactly. A slot's VER is what tells the lane that it changed, so writes
 * standing for another program must raise it. Slot IDs start at 1 while tiles and the vehicle list
 * start at 0: the car in slot 2 is tile 1.
 */
#include "brkfixtures.h"
#include "db.h"
#include "exhfixtures.h"
#include "formsysmsg.h"
#include "globals.h"
#include "pictfixtures.h"
#include "pregledi/formallveh.h"
#include "pregledi/formveh.h"
#include "record/vehrecord.h"
#include "teststation.h"
#include "util.h"
#include "utilveh.h"
#include "vehfixtures.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using StationPtr = std::unique_ptr<TestStation>;

// A macro and not a function, because QVERIFY2 returns from the function it stands in: a station
// that is not ready must end the test itself, with the station's error text. It declares a local
// named station, so it fits once into a scope, and widgets declared after it are destroyed before
// it.
#define STATION(edition)                                                                           \
    const StationPtr station = std::make_unique<TestStation>(TestStation::Edition(edition));       \
    QVERIFY2(station->isReady(), qPrintable(station->errorText()))

// A lane widget whose poll the test runs itself.
std::unique_ptr<FormAllVeh> makeLane()
{
    auto lane = std::make_unique<FormAllVeh>();
    // The widget polls by itself once the event loop runs. Stopping it here keeps a timed poll
    // from slipping in between a test's write and its own onTimer call, which would upset the
    // counts of the spies.
    lane->stopTimer();
    return lane;
}

// A car in slot 2 and a truck in slot 6.
bool putCarAndTruck()
{
    return VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(2))
        && VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::truckInSlot(6));
}

// Another station program writing into a slot, raising VER as it must.
bool writeFromOutside(int id, const QString &make)
{
    // The values are bound in the order of the question marks, make first and id second, the
    // reverse of the parameters. Raising VER inside the statement is what lets the next poll see
    // the slot as changed.
    return dbAccess()->exec(QStringLiteral("update orxR.vintest set MAKE=?,VER=VER+1 where ID=?"),
                            { make, id });
}

// Reads the slot straight from the database, past the widget. Copies of a QAny share their
// contents, so the clone gives the caller a row of its own that later changes elsewhere cannot
// reach.
QAny rowOf(int id)
{
    return dbAccess()
        ->query(QStringLiteral("select * from orxR.vintest where ID=?"), { id })
        .value(0)
        .clone();
}

// A spy keeps signal arguments as QVariant, so the record is first unwrapped to a QAny and then
// asked for its registration.
QString regnoOf(const QVariant &signalArgument)
{
    return signalArgument.value<QAny>().value(QStringLiteral("REGNO")).toString();
}

// Every column of slot 3 holding a value that each update code would change.
bool fillSlotWithOldValues()
{
    QAny old = VehFixtures::carInSlot(3);
    // The starting version for the update tests: one accepted write must bring it from 7 to
    // exactly 8.
    old.insert("VER", QAny(7));
    // Sub-records are stored as text, a section name in brackets followed by key=value lines. The
    // section OLD appears in nothing that newValues sends, so a rewritten column always reads
    // differently.
    for (const QString &column : vehSubRecordColumns())
        old.insert(column, QAny(QStringLiteral("[OLD]\nK=old\n")));
    for (const QString &column : vehSummaryColumns())
        old.insert(column, QAny(QStringLiteral("old")));
    // newValues sends 3 for these columns. A write is found by comparing values, so old and new
    // must differ or it would go unnoticed.
    for (const QString &column : vehStageColumns())
        old.insert(column, QAny(9));
    return VehFixtures::putIntoSlot(*dbAccess(), old);
}

// Builds a sub-record with the one section NEW: section("KM", "154321") gives NEW -> KM = 154321,
// which is stored as the lines "[NEW]" and "KM=154321".
QAny section(const char *key, const char *value)
{
    QAny sub(QAny::Hash);
    sub[QStringLiteral("NEW")][QLatin1String(key)] = QAny(value);
    return sub;
}

// The record sent to onUpdateVehicle. It starts from the same fixture as fillSlotWithOldValues, so
// it names the vehicle that slot 3 holds and the write is not refused as meant for another one.
// Far more is filled in than a single update code may store, so that a code writing too much is
// caught.
QAny newValues()
{
    QAny veh = VehFixtures::carInSlot(3);
    veh.insert("ID", QAny(QStringLiteral("3")));
    veh.insert("VER", QAny(7));
    veh.insert("INSP", QAny(QStringLiteral("Nova Ana")));
    veh.insert("CATTEGORY", QAny(QStringLiteral("N1")));
    veh.insert("PYEAR", QAny(QStringLiteral("2020-01-01")));
    veh.insert("MAKE", QAny(QStringLiteral("not stored by any code")));
    // The apostrophe would break a statement into which the value was pasted as text; the REMARK
    // check in updateWritesExactlyItsColumns reads it back unharmed.
    for (const char *column : { "DOC", "VIS", "LIGHTS", "SPEED", "NOISE", "REMARK" })
        veh.insert(QLatin1String(column), section("K", "it's new"));
    // These sections go in after the loop, since its insert of DOC would replace the whole
    // sub-record and drop them.
    veh["DOC"]["TSTCFG"]["NOBRK"] = QAny(QStringLiteral("false"));
    veh["DOC"]["DOCG"]["PG_INSP2"] = QAny(QStringLiteral("Nova Ana"));
    veh.insert("BRK", BrkFixtures::car());
    veh.insert("EXH", ExhFixtures::petrolCatalyst());
    for (const QString &column : vehStageColumns())
        veh.insert(column, QAny(3));
    return veh;
}

// Names the columns whose text differs, in the order of vehRecordColumns. Comparing as text means
// that a number 3 and a text "3" count as equal. A column rewritten with its old value is not
// reported, which is why the old and new fixtures share as few values as they can.
QStringList changedColumns(const QAny &before, const QAny &after)
{
    QStringList changed;
    for (const QString &column : vehRecordColumns())
        if (before.value(column).toString() != after.value(column).toString())
            changed << column;
    return changed;
}

} // namespace

// The class has no fields: each slot builds its own station and widgets, so the order of the slots
// does not matter and one of them can be run alone.
class TestFormAllVeh : public QObject
{
    Q_OBJECT

private slots:
    // The rows fill the int column "edition" that the test fetches, so the same checks run once
    // for each edition of the station.
    void changeElsewhereResendsSelected_data() { addEditionRows(); }
    void changeElsewhereResendsSelected();
    void onlyChangedSlotsAreReadAgain_data() { addEditionRows(); }
    void onlyChangedSlotsAreReadAgain();
    void slotRecordIsTheRowButItsPictures_data() { addEditionRows(); }
    void slotRecordIsTheRowButItsPictures();
    void tilesLookAlikeAfterAnyReload();
    void wrongRowCountGivesNothing_data();
    void wrongRowCountGivesNothing();
    void deletedSlotRowFreezesNoTile();
    void rowsMappedById();
    void freedSelectedSlotSendsNull();
    void failedReloadIsRetried();
    void stoppedPollPicksUpChangeAfterStart();
    void selectionBeforeFirstReloadSendsNull();

    void updateWritesExactlyItsColumns_data();
    void updateWritesExactlyItsColumns();
    void updateRefusals_data();
    void updateRefusals();
};

// A change in slot 6 must also send the vehicle selected in slot 2 again, because a reload renews
// what the panels show and not just the tile that changed.
void TestFormAllVeh::changeElsewhereResendsSelected()
{
    QFETCH(int, edition);
    STATION(edition);
    QVERIFY(putCarAndTruck());
    auto lane = makeLane();
    QSignalSpy reloads(lane.get(), &FormAllVeh::allVehData);
    lane->onTimer();
    QCOMPARE(reloads.count(), 1);
    lane->onVehSelected(1);

    // These spies start after the selection, which sends showVeh by itself; the one signal counted
    // below therefore comes from the poll.
    QSignalSpy shown(lane.get(), &FormAllVeh::showVeh);
    QSignalSpy activity(lane.get(), &FormAllVeh::pAct);
    QVERIFY(writeFromOutside(6, QStringLiteral("SCANIA")));
    lane->onTimer();
    QCOMPARE(reloads.count(), 2);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(regnoOf(shown.at(0).at(0)), QString::fromLatin1(VehFixtures::carRegno()));
    QCOMPARE(activity.count(), 1);
    QCOMPARE(lane->tile(5)->findChild<QLabel *>("labelMake")->text(), QStringLiteral("SCANIA"));

    // Nothing was written since the last poll, so this one must neither reload nor send the
    // selected vehicle again.
    lane->onTimer();
    QCOMPARE(reloads.count(), 2);
    QCOMPARE(shown.count(), 1);
}

// A slot whose version stayed is neither read nor unpacked again: a change made to it without
// a new version (as no writer of the program makes one) stays unseen until its version moves.
void TestFormAllVeh::onlyChangedSlotsAreReadAgain()
{
    QFETCH(int, edition);
    STATION(edition);
    QVERIFY(putCarAndTruck());
    auto lane = makeLane();
    QSignalSpy reloads(lane.get(), &FormAllVeh::allVehData);
    lane->onTimer();
    QCOMPARE(reloads.count(), 1);
    // VER is left alone on purpose, so the lane has no sign of this change. The write to slot 6
    // that follows does raise it, and the reload it causes must still leave slot 2 as it was read
    // before.
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set MAKE='UNSEEN' where ID=2")));
    QVERIFY(writeFromOutside(6, QStringLiteral("SCANIA")));
    lane->onTimer();
    QCOMPARE(reloads.count(), 2);
    const QAny vehicles = reloads.at(1).at(0).value<QAny>();
    // The signal carries the whole lane although one slot was read again: the other entries come
    // from what the lane kept.
    QCOMPARE(vehicles.size(), 8);
    QCOMPARE(vehicles.value(5).value("MAKE").toString(), QStringLiteral("SCANIA"));
    QVERIFY(vehicles.value(1).value("MAKE").toString() != QStringLiteral("UNSEEN"));
    QVERIFY(vehicles.value(1) == reloads.at(0).at(0).value<QAny>().value(1));

    // Moving the version of slot 2 makes it readable again, while slot 6 now stays unread and its
    // tile must keep SCANIA from the reload before.
    QVERIFY(writeFromOutside(2, QStringLiteral("SEEN")));
    lane->onTimer();
    QCOMPARE(reloads.count(), 3);
    QCOMPARE(reloads.at(2).at(0).value<QAny>().value(1).value("MAKE").toString(),
             QStringLiteral("SEEN"));
    QCOMPARE(lane->tile(5)->findChild<QLabel *>("labelMake")->text(), QStringLiteral("SCANIA"));
}

// The panels get every column of the slot unpacked as a whole row reads, but PICT: the
// pictures are read where they are shown. So after the first reload and after a reload of
// the slot alone.
void TestFormAllVeh::slotRecordIsTheRowButItsPictures()
{
    QFETCH(int, edition);
    STATION(edition);
    QAny car = VehFixtures::carInSlot(2);
    car.insert("DOC", section("KM", "154321"));
    car.insert("VIS", section("1.1.1", "OK"));
    car.insert("REMARK", section("R1", "it's \"new\""));
    car.insert("BRK", BrkFixtures::car());
    car.insert("EXH", ExhFixtures::petrolCatalyst());
    // The stored pictures make the check mean something: with PICT empty, a record that wrongly
    // carried the column could look much like one without it.
    car.insert("PICT", QAny(PictFixtures::twoPictures()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    // Reads the row anew at each call, because the second comparison needs the MAKE and VER
    // written in between.
    const auto expectedRecord = []() {
        QAny row = VehFixtures::readSlot(*dbAccess(), 2);
        row.remove(QStringLiteral("PICT"));
        return row;
    };
    auto lane = makeLane();
    lane->onTimer();
    lane->onVehSelected(1);
    QAny expected = expectedRecord();
    // Guards the comparison itself: exactly one column, PICT, may be gone from the expected
    // record. If the read had returned fewer columns, the lane could match a record that is too
    // short.
    QCOMPARE(expected.size(), vehRecordColumns().size() - 1);
    QVERIFY2(lane->selectedVeh() == expected, qPrintable(lane->selectedVeh().toJson()));

    QVERIFY(writeFromOutside(2, QStringLiteral("SEAT")));
    lane->onTimer();
    expected = expectedRecord();
    QCOMPARE(expected.value("MAKE").toString(), QStringLiteral("SEAT"));
    QVERIFY2(lane->selectedVeh() == expected, qPrintable(lane->selectedVeh().toJson()));
}

// A reload gives every tile the look of a lane without a selection, also the tiles whose
// slot did not change.
void TestFormAllVeh::tilesLookAlikeAfterAnyReload()
{
    STATION(TestStation::Field);
    QVERIFY(putCarAndTruck());
    auto lane = makeLane();
    const auto buttonStyle = [&lane](int vnum) {
        return lane->tile(vnum)->findChild<QPushButton *>("pushButtonReg")->styleSheet();
    };
    lane->onTimer();
    QStringList looks;
    for (int vnum = 0; vnum < LaneSlotCount; ++vnum)
        looks << buttonStyle(vnum);
    // An occupied and a free tile must look different to begin with; otherwise the comparisons
    // below could pass on a style that never changes.
    QVERIFY(looks.at(1) != looks.at(0));
    // Selecting and then deselecting leaves both a free and an occupied tile in another style than
    // after the first reload. That is the state the next reload has to undo.
    lane->onVehSelected(1);
    lane->onDeselectVehicle();
    QVERIFY(buttonStyle(0) != looks.at(0));
    QVERIFY(buttonStyle(1) != looks.at(1));

    QVERIFY(writeFromOutside(6, QStringLiteral("SCANIA")));
    lane->onTimer();
    for (int vnum = 0; vnum < LaneSlotCount; ++vnum)
        QCOMPARE(buttonStyle(vnum), looks.at(vnum));
}

void TestFormAllVeh::wrongRowCountGivesNothing_data()
{
    QTest::addColumn<QString>("statement");
    // The ninth row comes on top of the eight slots, so the lane finds more rows than it has
    // tiles.
    QTest::newRow("nine rows") << "insert into orxR.vintest (ID,REGNO) values (9,'X 9')";
}

void TestFormAllVeh::wrongRowCountGivesNothing()
{
    QFETCH(QString, statement);
    STATION(TestStation::Field);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(1)));
    QVERIFY(dbAccess()->exec(statement));
    auto lane = makeLane();
    QSignalSpy reloads(lane.get(), &FormAllVeh::allVehData);
    QSignalSpy shown(lane.get(), &FormAllVeh::showVeh);
    lane->onTimer();
    QCOMPARE(reloads.count(), 0);
    QCOMPARE(shown.count(), 0);
    // The car in slot 1 is a valid row, yet its tile stays empty: with a wrong row count the lane
    // shows nothing at all and not a part of it.
    QCOMPARE(lane->tile(0)->findChild<QPushButton *>("pushButtonReg")->text(), QString());
}

// A slot row deleted while the lane is shown: that slot is free, the other tiles go on.
void TestFormAllVeh::deletedSlotRowFreezesNoTile()
{
    STATION(TestStation::Field);
    auto lane = makeLane();
    QSignalSpy reloads(lane.get(), &FormAllVeh::allVehData);
    lane->onTimer();
    QCOMPARE(reloads.count(), 1);
    // Too few rows are treated differently from too many: with seven rows the lane still reloads,
    // and the entry for the missing ID 8, at index 7, becomes null.
    QVERIFY(dbAccess()->exec(QStringLiteral("delete from orxR.vintest where ID=8")));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(1)));
    lane->onTimer();
    QCOMPARE(reloads.count(), 2);
    QCOMPARE(lane->tile(0)->findChild<QPushButton *>("pushButtonReg")->text(),
             QStringLiteral("1: ") + QString::fromLatin1(VehFixtures::carRegno()));
    QCOMPARE(reloads.at(1).at(0).value<QAny>().value(7).type(), QAny::Null);
}

// Eight rows but slot 4 missing and an ID 9 in its place: not a lane to show.
void TestFormAllVeh::rowsMappedById()
{
    STATION(TestStation::Field);
    // The count is still eight, so counting rows cannot catch this. The lane has to look at the
    // IDs, or the row with ID 9 would be shown as if it were a slot.
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set ID=9 where ID=4")));
    auto lane = makeLane();
    QSignalSpy reloads(lane.get(), &FormAllVeh::allVehData);
    lane->onTimer();
    QCOMPARE(reloads.count(), 0);

    // With the IDs in order again the same widget must recover at its next poll. Slot 4 then lands
    // at index 3 of the list and on tile 3, whose button reads "4: " and the registration.
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set ID=4 where ID=9")));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(4)));
    lane->onTimer();
    QCOMPARE(reloads.count(), 1);
    const QAny vehicles = reloads.at(0).at(0).value<QAny>();
    QCOMPARE(vehicles.value(3).value(QStringLiteral("REGNO")).toString(),
             QString::fromLatin1(VehFixtures::carRegno()));
    QCOMPARE(lane->tile(3)->findChild<QPushButton *>("pushButtonReg")->text(),
             QStringLiteral("4: LJ AB-123"));
}

void TestFormAllVeh::freedSelectedSlotSendsNull()
{
    STATION(TestStation::Network);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(2)));
    auto lane = makeLane();
    lane->onTimer();
    lane->onVehSelected(1);
    QSignalSpy shown(lane.get(), &FormAllVeh::showVeh);
    // Empties slot 2 while it is selected. The panels must be told with a null record and the
    // selection dropped to -1, or they would go on showing a vehicle that has left.
    QVERIFY(dbAccess()->exec(resetVehicleResults(2)));
    lane->onTimer();
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).value<QAny>().type(), QAny::Null);
    QCOMPARE(lane->selectedIndex(), -1);
    QCOMPARE(lane->selectedVeh().type(), QAny::Null);
    QVERIFY(!lane->tile(1)->findChild<QPushButton *>("pushButtonReg")->isEnabled());
}

// The server cuts the reply of the reload: the next poll, with the same answer, reloads.
void TestFormAllVeh::failedReloadIsRetried()
{
    STATION(TestStation::Network);
    auto lane = makeLane();
    // Brings the lane up to date first, so the car put into slot 5 is the sole reason for the next
    // reload.
    lane->onTimer();
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(5)));
    QSignalSpy reloads(lane.get(), &FormAllVeh::allVehData);
    // The count is of replies let through: with 1 the poll's first answer arrives and the second,
    // the reload's, is cut.
    QVERIFY(station->setServerFault("cutReplyAfter", 1));
    lane->onTimer();
    QCOMPARE(reloads.count(), 0);
    // The versions are the same as at the failed poll. A lane that had already noted them as read
    // would see nothing new here, and the car in slot 5 would stay invisible until its next
    // change.
    lane->onTimer();
    QCOMPARE(reloads.count(), 1);
    QCOMPARE(lane->tile(4)->findChild<QPushButton *>("pushButtonReg")->text(),
             QStringLiteral("5: LJ AB-123"));
}

void TestFormAllVeh::stoppedPollPicksUpChangeAfterStart()
{
    STATION(TestStation::Field);
    // Not made by makeLane, since this test needs the widget's own timer; the first wait returns
    // when that timer has brought the first reload.
    FormAllVeh lane;
    QSignalSpy reloads(&lane, &FormAllVeh::allVehData);
    QVERIFY(reloads.wait(EventWaitMs));
    lane.stopTimer();
    // Written while nobody polls. The change must not be lost: after startTimer the version still
    // differs from the one last read, which gives the second reload.
    QVERIFY(writeFromOutside(7, QStringLiteral("FIAT")));
    QVERIFY(!lane.isPolling());
    lane.startTimer();
    QVERIFY(reloads.wait(EventWaitMs));
    QCOMPARE(reloads.count(), 2);
}

void TestFormAllVeh::selectionBeforeFirstReloadSendsNull()
{
    STATION(TestStation::Field);
    // No poll has run yet, so the lane holds no vehicles. A click on tile 2 still counts as a
    // selection, index 2, and the panels get a null record in place of a vehicle.
    auto lane = makeLane();
    QSignalSpy shown(lane.get(), &FormAllVeh::showVeh);
    QTest::mouseClick(lane->tile(2)->findChild<QPushButton *>("pushButtonReg"), Qt::LeftButton);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).value<QAny>().type(), QAny::Null);
    QCOMPARE(lane->selectedIndex(), 2);
}

void TestFormAllVeh::updateWritesExactlyItsColumns_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("tip");
    QTest::addColumn<QStringList>("columns");
    // Pairs an update code with the columns it may store. The brake codes carry the sub-record,
    // its stage and six summary figures, because these have to change together with the results
    // they are drawn from.
    const QList<QPair<int, QStringList>> codes = {
        { UpdateVis, { "VIS" } },
        { UpdateDoc, { "DOC" } },
        { UpdateRemark, { "REMARK" } },
        { UpdateBrk,
          { "BRK", "BRKSTAT", "SBREFF", "HBREFF", "WEIGHT", "MDIFF1", "MDIFF2", "MDIFFHBR" } },
        { UpdateExh, { "EXH", "EXHSTAT", "CO", "LAMBDA", "TEMP" } },
        { UpdateLights, { "LIGHTS", "LIGHTSSTAT" } },
        { UpdateSpeed, { "SPEED", "SPEEDSTAT" } },
        { UpdateMotorcycleBrk,
          { "BRK", "BRKSTAT", "SBREFF", "HBREFF", "WEIGHT", "MDIFF1", "MDIFF2", "MDIFFHBR" } },
        { UpdateNoise, { "NOISE", "NOISESTAT" } },
        { UpdateInspDocVis, { "INSP", "DOC", "VIS" } },
        { UpdateDocYear, { "CATTEGORY", "DOC", "PYEAR" } },
        { UpdateRegno, { "REGNO" } },
    };
    // Twelve codes for each edition. VER is appended to each list, since a successful write also
    // raises the version by which the other stations notice it.
    for (const EditionRow &edition : StationEditions)
        for (const auto &code : codes)
            QTest::addRow("%s code %d", edition.name, code.first)
                << int(edition.edition) << code.first << (code.second + QStringList { "VER" });
}

void TestFormAllVeh::updateWritesExactlyItsColumns()
{
    QFETCH(int, edition);
    QFETCH(int, tip);
    QFETCH(QStringList, columns);
    STATION(edition);
    QVERIFY(fillSlotWithOldValues());
    const QAny before = rowOf(3);
    QAny veh = newValues();
    // Only the code that stores the registration gets a new one. For the other codes a different
    // registration would mean another vehicle, and the write would be refused.
    if (tip == UpdateRegno)
        veh.insert("REGNO", QAny(QStringLiteral("NM O'K-1")));
    // The widget receives a handle that shares its contents with veh, so comparing the JSON before
    // and after shows whether it changed the caller's record while preparing the write.
    const QString sentJson = veh.toJson();
    FormAllVeh lane;
    lane.onUpdateVehicle(veh, tip);
    const QAny after = rowOf(3);

    // Both lists are sorted because one follows the record's column order and the other the order
    // written in the data rows.
    QStringList changed = changedColumns(before, after);
    changed.sort();
    columns.sort();
    QCOMPARE(changed, columns);
    QCOMPARE(after.value(QStringLiteral("VER")).toLongLong(), 8);
    QCOMPARE(veh.toJson(), sentJson);
    if (tip == UpdateExh)
        QCOMPARE(after.value(QStringLiteral("CO")).toString(), QStringLiteral("0.12"));
    if (tip == UpdateRemark)
        QCOMPARE(after.value(QStringLiteral("REMARK")).toString(),
                 QStringLiteral("[NEW]\nK=it's new\n"));
}

void TestFormAllVeh::updateRefusals_data()
{
    QTest::addColumn<QString>("veh");
    QTest::addColumn<int>("tip");
    QTest::addColumn<QString>("message");
    // An empty message in these rows means that the update is refused without a word on the
    // banner. IDs are tried as text and as numbers, and 9 lies just past the last slot.
    QTest::newRow("ID 0") << R"({"ID": "0", "REGNO": "X"})" << 11 << "Napačen ID vozila!";
    QTest::newRow("ID -2") << R"({"ID": -2, "REGNO": "X"})" << 2 << "Napačen ID vozila!";
    QTest::newRow("ID not a number")
        << R"({"ID": "tri", "REGNO": "X"})" << 2 << "Napačen ID vozila!";
    QTest::newRow("no ID") << R"({"REGNO": "X"})" << 2 << "Napačen ID vozila!";
    QTest::newRow("ID 9") << R"({"ID": 9, "REGNO": "X"})" << 11 << "Napačen ID vozila!";
    QTest::newRow("empty registration")
        << R"({"ID": 3, "REGNO": ""})" << 11 << "Napačna registerska oznaka vozila!";
    // Codes without an update of their own: the record names a valid slot, so it is the code alone
    // that stops the write.
    QTest::newRow("code 12") << R"({"ID": 3, "DOC": {"A": {"B": "C"}}})" << 12 << "";
    QTest::newRow("code 14") << R"({"ID": 3, "REGNO": "X"})" << 14 << "";
    QTest::newRow("code -1") << R"({"ID": 3, "REGNO": "X"})" << -1 << "";
    // The slot holds another vehicle, none, or this one no longer in inspection.
    QTest::newRow("free slot") << R"({"ID": 4, "REGNO": "", "VIS": {"A": {"B": "C"}}})" << 0
                               << "Vozilo ni več na tem mestu!";
    QTest::newRow("another vehicle")
        << R"({"ID": 3, "REGNO": "CE B-2", "TDATE": "2026-12-15 08:30:00", "VIS": {}})" << 0
        << "Vozilo ni več na tem mestu!";
    QTest::newRow("hand entry for a closed record")
        << R"({"ID": 5, "REGNO": "KP M1-01", "TDATE": "2026-12-15 08:30:00", "BRK": {}})" << 3
        << "Pregled vozila je medtem zaključen; vnos ni zapisan.";
    QTest::newRow("finding for a closed record")
        << R"({"ID": 5, "REGNO": "KP M1-01", "TDATE": "2026-12-15 08:30:00", "VIS": {}})" << 0
        << "Pregled vozila je medtem zaključen; vnos ni zapisan.";
    QTest::newRow("findings and second inspector for a closed record")
        << R"({"ID": 5, "REGNO": "KP M1-01", "TDATE": "2026-12-15 08:30:00", "VIS": {}})" << 9
        << "Pregled vozila je medtem zaključen; vnos ni zapisan.";
}

void TestFormAllVeh::updateRefusals()
{
    QFETCH(QString, veh);
    QFETCH(int, tip);
    QFETCH(QString, message);
    STATION(TestStation::Field);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(3)));
    // A status of deficiencies makes the record in slot 5 a closed one; the three rows about a
    // closed record aim at it with the right registration and date, so only the status can refuse
    // them.
    QAny closed = VehFixtures::motorcycleInSlot(5);
    closed.insert("STATUS", QAny(int(StatusDeficiencies)));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), closed));
    // The whole table is kept and not just the slot aimed at, so a write that went to a wrong
    // slot, or raised a version by mistake, would show as well.
    const QString lane
        = QAny(dbAccess()->query(QStringLiteral("select * from orxR.vintest"))).toJson();
    FormAllVeh widget;
    widget.onUpdateVehicle(QAny::fromJson(veh), tip);
    QCOMPARE(dbAccess()->query(QStringLiteral("select * from orxR.vintest")).toJson(), lane);
    QCOMPARE(sysMsgStrip()->currentMessage(), message);
}

QTEST_MAIN(TestFormAllVeh)
#include "tst_formallveh.moc"
