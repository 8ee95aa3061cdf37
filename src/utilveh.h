#pragma once

#include "qany.h"
#include "record/visrecord.h"
#include "writeoutcome.h"

#include <QString>

#include <optional>

class QComboBox;
class DataBase;
class DataBaseSer;
class DbAccess;

// ---- Print templates and inspector print fields ---------------------------------------------

// The print template for the vehicle's category, the DEF template in place of an empty or
// "n.d." one; Null when there is none or its text is not a template.
QAny getPrintTemplateFromDb(QAny veh);
// The template of the report's second page, or Null.
QAny getPrintTemplatePG2FromDb();
// Makes the logged-in user the first inspector of veh unless the user is its second one or an
// administrator; true when it changed veh, which the caller then stores.
bool getInspPrintParams(QAny &veh);
// Writes the logged-in user as the first or the second inspector of veh.
void setInspPrintParams(QAny &veh, bool second);

// ---- Report numbers -------------------------------------------------------------------------

// The station code, the first part of every report number (setting STATION/CODE); nullopt when
// the setting is missing or the settings file or the setting does not read as a number.
std::optional<int> readStationCode();
// The window's title: the version text, the station code and the edition text, a blank
// between them; without a code where it could not be read.
QString stationWindowTitle(const QString &version, const QString &edition);
// Claims the next value of the report counter CURZAP in one statement, so that no other
// workstation gets the same one; -1 when the claim could not be made.
template<class Database> qint64 claimReportCounter(Database &db);
extern template qint64 claimReportCounter<DbAccess>(DbAccess &db);
extern template qint64 claimReportCounter<DataBase>(DataBase &db);
extern template qint64 claimReportCounter<DataBaseSer>(DataBaseSer &db);
// Claims the next count numbers in one claim of the last of them, which it returns (-1 when the
// claim could not be made); CURZAP moves past the block.
qint64 claimReportBlock(DbAccess &db, int count);
// "<station code>-<counter>" with a newly claimed counter; empty when the claim failed or the
// station code could not be read (then no counter is claimed).
QString claimReportNumber();

// ---- The vehicle a write is for -------------------------------------------------------------

// The vehicle a form or dialog was opened for: its lane slot, registration and start time. Every
// write into a slot names it, so that nothing lands on a vehicle that took the slot later.
struct SlotVehicle
{
    int id = 0;
    QString regno;
    QString tdate;
    // The version (VER) the form read: its writes land only over that version. -1: onto the
    // row as it is now.
    qint64 readVer = -1;
};
// The vehicle of veh, written onto its row as it is now.
SlotVehicle slotVehicle(const QAny &veh);
// The vehicle of veh, written only over the version veh carries.
SlotVehicle readVehicle(const QAny &veh);
// The lane row holds the vehicle: its registration (never empty) and start time.
bool rowIsVehicle(const QAny &row, const SlotVehicle &vehicle);

// How a write into a lane slot ended.
enum class LaneWrite {
    Written,
    // The slot holds another vehicle, or this one is no longer in inspection: nothing written.
    NotThere,
    // Nothing was written: the statement failed or was refused.
    Failed,
    // The row changed since the form read it (another VER): nothing written.
    Changed,
    // The answer and the read-back after it were lost, and a second read failed too: the row
    // may hold the write or not.
    NotKnown,
};

// The banner text of LaneWrite::NotThere: "Vozilo ni več na tem mestu!".
QString vehicleNotThereText();
// The banner text of LaneWrite::NotThere for a hand entry whose vehicle is in its slot, its
// inspection closed.
QString inspectionClosedText();
// The text of LaneWrite::Changed.
QString recordChangedText();
// The outcome of a lane write in the words every screen uses (Written is stored, NotThere,
// Failed and Changed are not).
WriteOutcome laneWriteOutcome(LaneWrite write);

// ---- Lane slot reset and closing ------------------------------------------------------------

// The statement that empties lane slot id; its INSP names the logged-in inspector, nobody for an
// administrator.
QString resetVehicleResults(int id);
// Empties the vehicle's slot only while it holds the vehicle (and, with readVer, only that
// version of its row); true when the slot no longer holds it afterwards.
bool clearVehicleSlot(const SlotVehicle &vehicle);
// The same as a write's outcome: stored (the slot no longer holds the vehicle), not stored, or
// not known (the read-back failed, also when read again).
WriteOutcome freeVehicleSlot(const SlotVehicle &vehicle);
// Copies the vehicle's lane row into orxR.tmpres with a report number and the end time; false
// when the slot does not hold it or the copy was not stored.
bool closeVehicleRecord(const SlotVehicle &vehicle);
// Copies the vehicle's lane row into the archive table (orxR.testres or orxR.tmpres) with the
// end time and its report number, claiming one when it has none; false when nothing was stored.
bool archiveVehicleRecord(const SlotVehicle &vehicle, const QString &table);
// Copies the vehicle's lane row into orxR.tmpres with the end time and the report number it has,
// claiming none: the backup before results are deleted. One copy per version of the row: a copy
// of this version kept already (by a try whose answer was lost) counts as stored; a lost answer
// is settled by reading the copy back. NotStored also when the slot does not hold the vehicle
// (or, with readVer, holds another version of it: said on the banner).
WriteOutcome backupVehicleRecord(const SlotVehicle &vehicle);
// Removes the copy backupVehicleRecord kept of the version read (readVer), for a deletion that
// did not take place; false, with a warning, when it may still be there.
bool withdrawVehicleBackup(const SlotVehicle &vehicle);
// The slot holds the vehicle in a version other than the one read (readVer), with the columns
// empty: Held when results were emptied since the read, Unread when the row could not be read.
HeldAnswer resultsEmptiedSince(const SlotVehicle &vehicle, const QStringList &columns);
// Copies the vehicle's lane row into orxR.testres once per report number. The number is claimed
// into the slot first, so that a save made again after a lost answer, or after a retest, finds
// the copy of its number and replaces it instead of storing a second one. The copy is read back
// (read again when that read fails) to settle the outcome. NotStored also when the slot does
// not hold the vehicle (or, with readVer, holds another version of it: said on the banner).
// The copy carries what the evaluation derives from its figures as judged (the record judged
// anew) gives it, whatever an earlier evaluation left in the slot (takeJudgement).
WriteOutcome archiveVehicleOnce(const SlotVehicle &vehicle, const QAny &judged);
// A lane row as read (its columns as stored text) with the verdict, the stage statuses
// (JudgedColumns), the evaluation's findings and remark lines of judged (the record judged anew)
// in place of those an earlier evaluation left.
void takeJudgement(QAny &record, const QAny &judged);
// Sets RECTYPE of the vehicle's lane row.
LaneWrite setVehicleRecType(const SlotVehicle &vehicle, int recType);
// Marks the vehicle's lane row as accepted by the register: RECTYPE 4 and the time of the
// acceptance in DOC, onto the row's DOC as it is now.
LaneWrite setVehicleSentToRegister(const SlotVehicle &vehicle, const QString &acceptedAt);
// The same for a vehicle whose inspection left the lane: on its latest copy in the archive, else
// among the temporarily kept records (NotStored when neither holds one: copyFound false), each
// written over the copy as read.
WriteOutcome setArchivedSentToRegister(const SlotVehicle &vehicle, const QString &acceptedAt,
                                       bool *copyFound = nullptr);
// The report number of the vehicle in its slot: the one the slot holds, or one claimed now and
// stored in the slot, so that print, register and archive carry the same; empty when none.
// verAfter: the row's version afterwards (raised by a number stored now).
QString slotReportNumber(const SlotVehicle &vehicle, qint64 *verAfter = nullptr);

// ---- Lane record writer ---------------------------------------------------------------------

// Stores the part of veh named by tip (0 VIS ... 12 DOC and INSP) into its lane row, only while
// the slot (ID) holds the vehicle (REGNO, TDATE) and, for the measurement parts 3 to 8 and 13
// and the findings (0 and 9), while it is in inspection; else the banner says
// vehicleNotThereText() (inspectionClosedText() for such a part of a closed inspection). The part
// is put onto the row as it is now: of DOC, code 1 stores the test configuration, codes 9 and 12
// the inspectors (DOCG) and code 10 everything but the inspectors, so panels never undo each
// other's keys. Code 11 (new REGNO) names the vehicle by ID and TDATE and is refused when the
// registration is on the lane already. With readVer (not -1) the part is written only over that
// version of the row: Changed when the row moved on since. madeVer: the version of the row read
// back holding the write.
LaneWrite writeVehiclePart(QAny veh, int tip, bool withCategory, qint64 readVer = -1,
                           qint64 *madeVer = nullptr);
// writeVehiclePart(...) == LaneWrite::Written.
bool updateVehicle(QAny veh, int tip);
// The same; withCategory (the lane widget's writer) makes code 10 store CATTEGORY as well.
bool updateVehicle(QAny veh, int tip, bool withCategory);
// The summary column assignments of the brake (3, 7) and exhaust (4) parts, each followed by a
// comma; empty for other codes. Values are escaped literals.
QString resultColumns(QAny veh, int tip);
// _BDIFF (the difference at locking) of the n-th service-braked axle among the first n + 2
// sections TBRK1, TBRK2, ...
QString axleDiff(QAny brk, int n);
// _BDIFF of the first parking-brake axle among TBRK1 to TBRK6; empty when there is none.
QString parkingAxleDiff(QAny brk);
// The REMARK sub-record of veh without the evaluation's lines ("EV:"), the rest renumbered.
QAny remarksWithoutEvaluation(QAny veh);
// Drops what an evaluation derived from veh: its remarks ("EV:", the rest renumbered) and its
// findings; the inspectors' findings and remarks stay.
void removeEvaluation(QAny &veh);
// The columns an evaluation derives beside its findings and remarks: the verdict and the
// stage statuses.
extern const char *const JudgedColumns[5];
// The record (sub-records unpacked) holds all an evaluation derives as judged gives it: the
// verdict, the stage statuses, the evaluation's findings and remark lines.
bool holdsJudgement(const QAny &record, const QAny &judged);
// Drops what an evaluation derived (removeEvaluation) and stores REMARK and VIS; false when it
// was not stored.
bool updateWithoutEvaluation(QAny &veh);
// The same, only over the version readVer of the row (-1: onto the row as it is now).
LaneWrite storeWithoutEvaluation(QAny &veh, qint64 readVer);
// Stores REMARK, STATUS and the stage statuses VISSTAT, BRKSTAT, LIGHTSSTAT and EXHSTAT, only
// while the slot holds the vehicle.
bool updateStatusRem(QAny veh);
// The same, only over the version readVer of the row (-1: onto the row as it is now).
LaneWrite storeStatusRem(QAny veh, qint64 readVer);
// Stores VIS as End closes the inspection, also one closed over earlier figures, only over the
// version readVer; the other writers of VIS write into an open inspection only.
LaneWrite storeClosingFindings(QAny veh, qint64 readVer);

// ---- Lane slot queries and record unpacking -------------------------------------------------

// haveSpace's answer when the lane could not be read.
const int LaneUnread = -1;
// The slot a vehicle entering the lane takes: behind the last vehicle, else the first gap;
// 0 when the lane is full, LaneUnread when it could not be read. Slots are read by ID; a slot
// without a row counts as occupied.
int haveSpace(bool secondLane);
// The registration is in a slot; false also when the lane could not be read (the slot writes
// refuse a registration on the lane in their own statement).
bool regnoExists(QString regno);
// Gives veh a newly claimed report number when it has none; true when it did.
bool nextReportNo(QAny &veh);
// Turns the record text columns of each row into sub-records, with DOC/XMLPOD from XMLF.
QAny unpackVehicleRows(QAny rows);
// The record's NOISE sub-record parsed, also where the lane's reader left it as its text.
QAny noiseOf(const QAny &veh);
void removeOwnerData(QAny &veh);
// OPIS of the inspection reason with this register id; empty when there is none.
QString reasonText(const QString &reasonId);
// The highest ID of orxR.testres; -1 when the query gives no row.
int maxTestId();
void fillMakeCombo(QComboBox *combo);
void fillModelCombo(QComboBox *combo, QString make);
