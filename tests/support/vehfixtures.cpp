/*
 * Builds lane records as hashes and carries them to and from the rows of orxR.vintest. The
 * vehicles share one base record and change only what differs. putIntoSlot() and readSlot() are
 * the two halves of a round trip: sub-records go in as INI text and come out unpacked.
 */
#include "vehfixtures.h"

#include "db.h"
#include "record/vehrecord.h"
#include "util.h"
#include "utilveh.h"

namespace VehFixtures {

namespace {

// Only VNUM and LINE follow from the slot. VIN, TDATE and INSP are the same for each vehicle, so a
// test that needs them to differ sets its own.
QAny vehicleInSlot(int id, const char *regno, const char *make, const char *model,
                   const char *category)
{
    QAny veh(QAny::Hash);
    veh.insert("ID", QAny(id));
    veh.insert("VER", QAny(1));
    veh.insert("REGNO", QAny(QString::fromUtf8(regno)));
    veh.insert("REPNO", QAny(QString()));
    veh.insert("TDATE", QAny(QStringLiteral("2026-12-15 08:30:00")));
    veh.insert("STIME", QAny(QStringLiteral("08:30:00")));
    veh.insert("ETIME", QAny(QString()));
    veh.insert("STATUS", QAny(int(StatusInInspection)));
    veh.insert("VNUM", QAny(slotVnum(id)));
    veh.insert("LINE", QAny(slotLaneGroup(id)));
    veh.insert("INSP", QAny(QStringLiteral("Novak Janez")));
    veh.insert("RECTYPE", QAny(int(RecTypeNone)));
    veh.insert("MAKE", QAny(QString::fromUtf8(make)));
    veh.insert("MODEL", QAny(QString::fromUtf8(model)));
    veh.insert("COMB", QAny(QStringLiteral("BENCIN")));
    veh.insert("COLOR", QAny(QStringLiteral("SIVA")));
    veh.insert("PYEAR", QAny(QStringLiteral("2015-04-20")));
    veh.insert("CATTEGORY", QAny(QString::fromUtf8(category)));
    veh.insert("VIN", QAny(QStringLiteral("WVWZZZ1KZFW000001")));
    veh.insert("GC", QAny(57));
    return veh;
}

} // namespace

QAny carInSlot(int id)
{
    return vehicleInSlot(id, carRegno(), "VOLKSWAGEN", "GOLF", "M1");
}

QAny truckInSlot(int id)
{
    QAny veh = vehicleInSlot(id, "CE TR-777", "MAN", "TGX", "N3");
    veh.insert("COMB", QAny(QStringLiteral("DIZEL")));
    return veh;
}

QAny motorcycleInSlot(int id)
{
    return vehicleInSlot(id, "KP M1-01", "HONDA", "CBR", "L3e");
}

QAny freeSlot(int id)
{
    // The base values not overwritten here, such as VIN, TDATE and INSP, stay in the record.
    QAny veh = vehicleInSlot(id, "", "", "", "");
    veh.insert("VER", QAny(0));
    veh.insert("STATUS", QAny(int(StatusFree)));
    return veh;
}

bool putIntoSlot(DbAccess &db, const QAny &record)
{
    QAny row(QAny::Hash);
    for (const QString &key : record.keys()) {
        // A key that is no column is left out without failing the write.
        if (!vehRecordColumns().contains(key))
            continue;
        const QAny value = record.value(key);
        row.insert(key, value.type() == QAny::Hash ? QAny(qanyToIniText(value)) : value);
    }
    return db.update(QStringLiteral("orxR.vintest"), QStringLiteral("ID"), row);
}

QAny readSlot(DbAccess &db, int id)
{
    const QAny rows = unpackVehicleRows(
        db.query(QStringLiteral("select * from orxR.vintest where ID=?"), { id }));
    // A failed query and a missing row both end as Null, since neither gives a hash at index 0.
    return rows.value(0).type() == QAny::Hash ? rows.value(0) : QAny(QAny::Null);
}

} // namespace VehFixtures
