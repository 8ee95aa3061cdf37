#pragma once

// The lane record: the columns shared by orxR.vintest (the eight lane slots), orxR.testres and
// orxR.tmpres, the codes stored in a record and the rules of the lane slots. The keys inside
// the sub-records are named by the headers of their own layouts.

#include <QStringList>

class QAny;

// ---- Columns --------------------------------------------------------------------------------

// The 48 columns, in the order of the table definition.
const QStringList &vehRecordColumns();
// The columns that hold INI-like sub-records: DOC, VIS, BRK, EXH, LIGHTS, SPEED, NOISE, REMARK.
const QStringList &vehSubRecordColumns();
// The summary columns derived from BRK and EXH: BRKSTAT, SBREFF ... TEMP.
const QStringList &vehSummaryColumns();
// The stage-status columns: VISSTAT, BRKSTAT, EXHSTAT, LIGHTSSTAT, SPEEDSTAT, NOISESTAT.
const QStringList &vehStageColumns();

// ---- Codes stored in a record ---------------------------------------------------------------

// Column STATUS.
enum InspectionStatus : int {
    StatusFree = 0,
    StatusInInspection = 1,
    StatusNoDefects = 2,
    StatusDeficiencies = 3,
    StatusRejected = 4,
    StatusCriticalDefects = 5,
    // Written by no part of this program; shown yellow.
    StatusStationProgram = 6,
};

// Column RECTYPE.
enum RecType : int {
    RecTypeNone = 0,
    // Put on the lane again from the record list, or moved to the other lane group.
    RecTypePutBack = 1,
    RecTypeRegisterData = 2,
    RecTypeTypedIn = 3,
    RecTypeSentToRegister = 4,
};

// The part of a lane record one partial update stores (updateVehicle(QAny, int)).
enum VehicleUpdateType : int {
    UpdateVis = 0,
    UpdateDoc = 1,
    UpdateRemark = 2,
    UpdateBrk = 3,
    UpdateExh = 4,
    UpdateLights = 5,
    UpdateSpeed = 6,
    // BRK of a motorcycle: summary without left/right and parking-brake values.
    UpdateMotorcycleBrk = 7,
    UpdateNoise = 8,
    UpdateInspDocVis = 9,
    UpdateDocYear = 10,
    UpdateRegno = 11,
    // Only the free function updateVehicle; not a code of the lane widget's writer.
    UpdateDocInsp = 12,
    // BRK and SPEED in one write: the speed test shown with the brakes goes with their results.
    UpdateBrkSpeed = 13,
};

// The stage status a stored part gets at least: stored, not yet judged.
const int StageStoredNotJudged = 1;

// ---- Lane slots -----------------------------------------------------------------------------

const int LaneSlotCount = 8;
const int SlotsPerLaneGroup = 4;

// ID 1 to 8.
bool isLaneSlotId(qint64 id);
// VNUM of a slot: ID - 1, the tile index.
int slotVnum(int id);
// LINE of a slot: 0 for slots 1-4, 1 for slots 5-8.
int slotLaneGroup(int id);
// A slot is free when its REGNO is empty text, whatever else the row holds.
bool isFreeSlot(const QAny &record);
// The record's ID, STATUS and VER as whole numbers, whatever type the database gave them.
qint64 vehId(const QAny &record);
int vehStatus(const QAny &record);
qint64 vehVer(const QAny &record);
// The rows of a lane read as a List of eight, row i being slot i + 1, placed by their ID, a slot
// without a row Null; Null unless each row is another of the slots 1 to 8.
QAny laneRowsBySlot(const QAny &rows);
