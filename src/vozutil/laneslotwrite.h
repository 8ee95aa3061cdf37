#pragma once

#include "qany.h"

// How writing a vehicle into a lane slot ended.
enum class SlotWrite {
    Written,
    // Another vehicle holds the slot; nothing was written.
    Taken,
    // The registration is in another slot already; nothing was written.
    Duplicate,
    // The statement failed or its result could not be read back.
    Failed,
};

// Writes the record's lane columns (sub-records as INI text) into slot `slot` of orxR.vintest,
// only while that slot is still free and no other slot but leavingSlot (a lane change) holds
// the registration, in one statement, raising VER; the stored REGNO is read back to tell. A
// record without REGNO is not written.
SlotWrite writeIntoFreeSlot(QAny record, int slot, int leavingSlot = 0);
