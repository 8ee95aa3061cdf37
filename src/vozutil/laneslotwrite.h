#pragma once

#include "qany.h"

#include <QString>

#include <functional>

// How writing a vehicle into a lane slot ended.
enum class SlotWrite {
    Written,
    // Another vehicle holds the slot; nothing was written.
    Taken,
    // The registration is in another slot already; nothing was written.
    Duplicate,
    // The statement failed or was refused; nothing was written.
    Failed,
    // Its answer and the read-back were lost, and a second read failed too.
    NotKnown,
};

// Writes the record's lane columns (sub-records as INI text) into slot `slot` of orxR.vintest,
// only while that slot is still free and no other slot but leavingSlot (a lane change) holds
// the registration, in one statement, raising VER; the stored REGNO is read back to tell (read
// again when that read fails). A
// record without PICT leaves the slot without pictures. A record without REGNO is not written.
SlotWrite writeIntoFreeSlot(QAny record, int slot, int leavingSlot = 0);

// How putting a vehicle onto a lane ended.
enum class LanePut {
    Written,
    // The registration is already in a slot.
    OnLane,
    // The lane has no free slot.
    NoSpace,
    // The write failed.
    Failed,
    // Other workstations took every slot found meanwhile.
    SlotsTaken,
    // The lane could not be read: nothing written.
    Unread,
    // The write's answer and its read-backs were lost: the slot may hold the vehicle or not.
    NotKnown,
};

// Finds a free slot of the lane (haveSpace) for a vehicle not on the lane yet (regnoExists),
// builds its record for that slot and writes it only while the slot is still free; a slot
// taken meanwhile sends it back to the search, once per slot at most. The record written is
// handed back through written, and the lane selects it.
LanePut putIntoFreeSlot(const QString &regno, bool secondLane,
                        const std::function<QAny(int slot)> &recordForSlot, QAny *written);

// The banner text of a put that wrote: the vehicle and the slot it is in now.
QString lanePutDoneMessage(const QAny &written);

// The banner text of a put that did not write: onLane for a registration already on the lane;
// empty for Written.
QString lanePutMessage(LanePut put, const QString &onLane);
