/*
 * Holds the column lists of the lane record and the arithmetic of slot IDs, and sorts lane rows
 * into a list indexed by slot. Each list is built on the first call and then shared by reference.
 * laneRowsBySlot() places a row at ID - 1, the same index slotVnum() gives.
 */
#include "vehrecord.h"

#include "qany.h"

const QStringList &vehRecordColumns()
{
    static const QStringList columns = {
        "ID",     "VER",    "REGNO",      "REPNO",     "TDATE",     "STIME",     "ETIME",
        "STATUS", "VNUM",   "LINE",       "INSP",      "RECTYPE",   "PICT",      "XMLF",
        "MAKE",   "MODEL",  "COMB",       "COLOR",     "PYEAR",     "CATTEGORY", "VIN",
        "GC",     "DOC",    "VIS",        "BRK",       "EXH",       "LIGHTS",    "SPEED",
        "NOISE",  "REMARK", "BRKSTAT",    "SBREFF",    "HBREFF",    "WEIGHT",    "MDIFF1",
        "MDIFF2", "MDIFF3", "MDIFF4",     "MDIFFHBR",  "EXHSTAT",   "CO",        "LAMBDA",
        "OPAC",   "TEMP",   "LIGHTSSTAT", "SPEEDSTAT", "NOISESTAT", "VISSTAT",
    };
    return columns;
}

const QStringList &vehSubRecordColumns()
{
    static const QStringList columns
        = { "DOC", "VIS", "BRK", "EXH", "LIGHTS", "SPEED", "NOISE", "REMARK" };
    return columns;
}

const QStringList &vehSummaryColumns()
{
    static const QStringList columns
        = { "BRKSTAT", "SBREFF",   "HBREFF",  "WEIGHT", "MDIFF1", "MDIFF2", "MDIFF3",
            "MDIFF4",  "MDIFFHBR", "EXHSTAT", "CO",     "LAMBDA", "OPAC",   "TEMP" };
    return columns;
}

const QStringList &vehStageColumns()
{
    // BRKSTAT and EXHSTAT are in vehSummaryColumns() too, so code that joins both lists meets them
    // twice.
    static const QStringList columns
        = { "VISSTAT", "BRKSTAT", "EXHSTAT", "LIGHTSSTAT", "SPEEDSTAT", "NOISESTAT" };
    return columns;
}

bool isLaneSlotId(qint64 id)
{
    // Tested at 64 bits, so a huge ID is refused before a caller narrows it to int.
    return id >= 1 && id <= LaneSlotCount;
}

int slotVnum(int id)
{
    return id - 1;
}

int slotLaneGroup(int id)
{
    return id > SlotsPerLaneGroup ? 1 : 0;
}

bool isFreeSlot(const QAny &record)
{
    return record.value(QStringLiteral("REGNO")).toString().isEmpty();
}

qint64 vehId(const QAny &record)
{
    return record.value(QStringLiteral("ID")).toLongLong();
}

int vehStatus(const QAny &record)
{
    return int(record.value(QStringLiteral("STATUS")).toLongLong());
}

qint64 vehVer(const QAny &record)
{
    return record.value(QStringLiteral("VER")).toLongLong();
}

QAny laneRowsBySlot(const QAny &rows)
{
    // An empty List passes and gives eight Nulls; a plain Null result therefore means unusable
    // rows, not an empty lane.
    if (rows.type() != QAny::List || rows.size() > LaneSlotCount)
        return QAny(QAny::Null);
    // Null marks a place not yet taken, which the duplicate test below relies on.
    QAny bySlot(QAny::List);
    for (int i = 0; i < LaneSlotCount; ++i)
        bySlot.append(QAny(QAny::Null));
    for (int i = 0; i < rows.size(); ++i) {
        const QAny row = rows.value(i);
        const qint64 id = vehId(row);
        // The range test must come before the lookup, which uses ID - 1 as index. Of two rows with
        // ID 3 the second finds index 2 taken, and the whole read is refused.
        if (row.type() != QAny::Hash || !isLaneSlotId(id)
            || bySlot.value(int(id) - 1).type() != QAny::Null)
            return QAny(QAny::Null);
        bySlot[int(id) - 1] = row;
    }
    return bySlot;
}
