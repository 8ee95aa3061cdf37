/*
 * Puts a vehicle into a free slot of orxR.vintest while other workstations may be doing the same.
 * One function searches for a slot, has the record built for it and passes it to the writer, whose
 * single conditional update and read-back decide the outcome. Only a slot taken in between leads
 * to another search; the other outcomes end the put, and the last two functions turn them into
 * banner texts.
 */
#include "laneslotwrite.h"

#include "db.h"
#include "globals.h"
#include "logging.h"
#include "pregledi/formallveh.h"
#include "record/pictrecord.h"
#include "record/vehrecord.h"
#include "util.h"
#include "utilveh.h"
#include "writeoutcome.h"

#include <QStringList>

namespace {

// Sub-records are stored as INI text. A null or missing value becomes a null string, which is how
// a record without PICT clears the pictures left in the slot.
QVariant columnValue(const QAny &record, const QString &column)
{
    const QAny value = record.value(column);
    if (vehSubRecordColumns().contains(column) && value.type() == QAny::Hash)
        return qanyToIniText(value);
    if (value.type() == QAny::Null || value.type() == QAny::Invalid)
        return QString();
    return value.toVariant();
}

// A read that fails is made once more: the write's cut answer may have taken the connection.
QAny answeredTwice(const QString &sql, const QVariantList &values)
{
    const QAny rows = dbAccess()->answeredQuery(sql, values);
    return rows.type() == QAny::List ? rows : dbAccess()->answeredQuery(sql, values);
}

// The caller has to look at ok before the text: an empty registration means a free slot only when
// exactly one row was read.
QString storedRegno(int slot, bool *ok)
{
    const QAny rows
        = answeredTwice(QStringLiteral("select REGNO from orxR.vintest where ID=?"), { slot });
    *ok = rows.type() == QAny::List && rows.size() == 1;
    return rows.value(0).value(QStringLiteral("REGNO")).toString();
}

bool registrationElsewhere(const QString &regno, int slot, int leavingSlot)
{
    // plain query: it only chooses between two refusals of a write that stored nothing.
    const QAny rows = dbAccess()->query(
        QStringLiteral("select ID from orxR.vintest where REGNO=? and ID<>? and ID<>?"),
        { regno, slot, leavingSlot });
    return rows.type() == QAny::List && rows.size() > 0;
}

QString notWrittenText()
{
    return QString::fromUtf8("Vozila ni bilo mogoče zapisati v pregled!");
}

} // namespace

SlotWrite writeIntoFreeSlot(QAny record, int slot, int leavingSlot)
{
    const QString regno = record.value(QStringLiteral("REGNO")).toString();
    // A record without registration would leave the slot looking free.
    if (regno.isEmpty() || !isLaneSlotId(slot))
        return SlotWrite::Failed;
    // The placeholders are positional, so each assignment and its value are appended together, and
    // the values of the where clause follow in the order slot, registration, slot, leavingSlot.
    // The record's own ID and VER are passed over: the slot keeps its ID, and VER is raised from
    // the stored value.
    QStringList assignments;
    QVariantList values;
    for (const QString &column : vehRecordColumns()) {
        // PICT is always written, so that a vehicle never inherits the pictures left in the slot.
        if (column == QLatin1String("ID") || column == QLatin1String("VER")
            || (!record.contains(column) && column != QLatin1String(Pict::Column)))
            continue;
        assignments << column + QStringLiteral("=?");
        values << columnValue(record, column);
    }
    assignments << QStringLiteral("VER=VER+1");
    // The duplicate test is part of the write, so that two workstations cannot both pass it.
    values << slot << regno << slot << leavingSlot;
    const QString sql = QStringLiteral("update orxR.vintest set %1 where ID=? and "
                                       "(REGNO is null or REGNO='') and not exists (select 1 from "
                                       "orxR.vintest where REGNO=? and ID<>? and ID<>?)")
                            .arg(assignments.join(QLatin1Char(',')));
    // True says only that the statement ran, since an update whose conditions match no row runs as
    // well. The registration read back from the slot therefore decides.
    const bool executed = dbAccess()->exec(sql, values);

    bool readBack = false;
    const QString stored = storedRegno(slot, &readBack);
    if (!readBack) {
        qCWarning(lcLane) << "writeIntoFreeSlot() slot" << slot << "could not be read back";
        return SlotWrite::NotKnown;
    }
    if (stored == regno)
        return SlotWrite::Written;
    // Example: writing "A" into slot 3 and reading back "B" means that another vehicle is there,
    // so the caller may look for another slot.
    if (!stored.isEmpty())
        return SlotWrite::Taken;
    // The slot is still empty although the statement ran, so the registration may have been found
    // in another slot. Without such a slot the write counts as failed.
    if (executed && registrationElsewhere(regno, slot, leavingSlot))
        return SlotWrite::Duplicate;
    qCWarning(lcLane) << "writeIntoFreeSlot() slot" << slot << "was not written"
                      << (executed ? "" : "(statement failed)");
    return SlotWrite::Failed;
}

// The regno given here is used for the search on the lane, while the write takes REGNO from the
// built record, so recordForSlot has to return a record with the same registration.
LanePut putIntoFreeSlot(const QString &regno, bool secondLane,
                        const std::function<QAny(int slot)> &recordForSlot, QAny *written)
{
    for (int attempt = 0; attempt < LaneSlotCount; ++attempt) {
        // Asked again on each attempt, because another workstation may have put this vehicle on
        // the lane since the last one.
        if (regnoExists(regno))
            return LanePut::OnLane;
        const int slot = haveSpace(secondLane);
        if (slot == LaneUnread)
            return LanePut::Unread;
        if (slot == 0)
            return LanePut::NoSpace;
        // Built anew for each slot found, as the record depends on the slot it goes into.
        const QAny record = recordForSlot(slot);
        switch (writeIntoFreeSlot(record, slot)) {
        case SlotWrite::Written:
            *written = record;
            // The lane view may not exist; the vehicle is written all the same and just not
            // selected.
            if (FormAllVeh *lane = formAllVeh())
                lane->selectPutVehicle(slot, record.value(QStringLiteral("REGNO")).toString());
            return LanePut::Written;
        case SlotWrite::Duplicate:
            return LanePut::OnLane;
        case SlotWrite::Failed:
            return LanePut::Failed;
        case SlotWrite::NotKnown:
            return LanePut::NotKnown;
        case SlotWrite::Taken:
            // This leaves only the switch, so the loop goes on to search for another slot.
            break;
        }
    }
    // Reached only when each of the LaneSlotCount attempts found a slot and lost it to another
    // vehicle.
    return LanePut::SlotsTaken;
}

// The place comes from the record's ID, which the write itself does not use, so recordForSlot has
// to set it to the slot it was given.
QString lanePutDoneMessage(const QAny &written)
{
    return QString::fromUtf8("Vozilo %1 je v pregledu na mestu %2.")
        .arg(written.value(QStringLiteral("REGNO")).toString())
        .arg(written.value(QStringLiteral("ID")).toLongLong());
}

QString lanePutMessage(LanePut put, const QString &onLane)
{
    // There is no default branch: a LanePut value added without its own case would give the empty
    // text, the same as Written.
    switch (put) {
    case LanePut::Written:
        break;
    case LanePut::OnLane:
        return onLane;
    case LanePut::NoSpace:
        return QStringLiteral("Ni prostora za vozilo!");
    case LanePut::Failed:
        return notWrittenText();
    case LanePut::SlotsTaken:
        return QString::fromUtf8("Mesta v pregledu so medtem zasedla druga vozila!");
    case LanePut::Unread:
        return readFailedText(QString::fromUtf8("vozilo ni zapisano v pregled."));
    case LanePut::NotKnown:
        return writeOutcomeText(WriteOutcome::NotKnown, QString::fromUtf8("Vozilo v pregledu"),
                                notWrittenText());
    }
    return QString();
}
