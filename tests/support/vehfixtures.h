#pragma once

#include "qany.h"

class DbAccess;

// Sample lane records of the layout in record/vehrecord.h. The sub-records are left empty
// here; the fixtures of the measurement, document and visual layouts fill them.
namespace VehFixtures {

// A car in inspection in slot id: "LJ AB-123", VOLKSWAGEN GOLF, STATUS 1, VER 1.
QAny carInSlot(int id = 3);
// The registration of carInSlot.
inline const char *carRegno()
{
    return "LJ AB-123";
}
// A truck in inspection in slot id: "CE TR-777", MAN TGX, category N3.
QAny truckInSlot(int id = 5);
// A motorcycle in inspection in slot id: "KP M1-01", HONDA CBR, category L3e.
QAny motorcycleInSlot(int id = 2);
// A freed slot as the slot reset leaves it.
QAny freeSlot(int id);

// Rewrites lane row ID of the record with every column the record has (sub-records as INI
// text, VER as carried); false when the row was not written.
bool putIntoSlot(DbAccess &db, const QAny &record);
// The lane row of slot id as stored, sub-records unpacked; Null when it cannot be read.
QAny readSlot(DbAccess &db, int id);

} // namespace VehFixtures
