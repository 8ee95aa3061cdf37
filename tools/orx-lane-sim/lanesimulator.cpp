/*
 * Plays the measuring devices of a lane by writing prepared figures into the inspection slots of
 * the database. A scenario is a JSON list of steps, checked as a whole before it replaces the
 * current one; writeStep() then turns one step into an update of its slot. The later methods rely
 * on those checks and do not repeat them. A slot whose inspection is closed is refused, both
 * before the update and within it, and each failure leaves its text through fail().
 */
#include "lanesimulator.h"

#include "db.h"
#include "logging.h"
#include "record/brkrecord.h"
#include "record/exhrecord.h"
#include "record/lightsrecord.h"
#include "record/noiserecord.h"
#include "record/speedrecord.h"
#include "record/vehrecord.h"
#include "util.h"
#include "utilveh.h"

#include <QFile>

namespace {

// Ties a part to its place in the table. The column's name is also the part's name in a scenario.
struct PartLayout
{
    const char *column;
    const char *statusColumn;
    const char *section; // a section every record of the part has
};

const PartLayout PartLayouts[] = {
    { Brk::Column, Brk::StatusColumn, Brk::Header },
    { Exh::Column, Exh::StatusColumn, Exh::Exhaust },
    { Lights::Column, Lights::StatusColumn, Lights::Section },
    { Speed::Column, Speed::StatusColumn, Speed::Section },
    { Noise::Column, Noise::StatusColumn, Noise::Section },
};

// Matches the exact spelling, case included; nullptr means an unknown part.
const PartLayout *layoutOf(const QString &part)
{
    for (const PartLayout &layout : PartLayouts)
        if (part == QLatin1String(layout.column))
            return &layout;
    return nullptr;
}

// Demands two levels, sections holding keys: {"HEADER": {"TTYPE": "TRUCK"}} passes, while
// {"TTYPE": "TRUCK"} fails because its value is no hash. An empty record fails too.
bool isSectionHash(const QAny &record)
{
    if (record.type() != QAny::Hash || record.size() == 0)
        return false;
    for (const QString &key : record.keys())
        if (record.value(key).type() != QAny::Hash)
            return false;
    return true;
}

// A step may name its own status; without one the figures count as stored but not judged.
int stepStatus(const QAny &step)
{
    return step.contains(QStringLiteral("status"))
        ? int(step.value(QStringLiteral("status")).toLongLong())
        : StageStoredNotJudged;
}

// The update code whose summary columns the part carries; -1 for parts without them.
int summaryCode(const QAny &step, const QString &part)
{
    if (part == QLatin1String(Brk::Column))
        return step.value(QStringLiteral("motorcycle")).toBool() ? UpdateMotorcycleBrk : UpdateBrk;
    if (part == QLatin1String(Exh::Column))
        return UpdateExh;
    return -1;
}

} // namespace

// Starting with an empty list makes stepCount() 0 until a scenario is accepted.
LaneSimulator::LaneSimulator(DbAccess &db) : m_db(db), m_steps(QAny::List) { }

bool LaneSimulator::loadScenario(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
    return setScenario(QString::fromUtf8(file.readAll()));
}

bool LaneSimulator::setScenario(const QString &json)
{
    const QAny scenario = QAny::fromJson(json);
    const QAny steps = scenario.value(QStringLiteral("steps"));
    if (scenario.type() != QAny::Hash || steps.type() != QAny::List || steps.size() == 0)
        return fail(QStringLiteral("the scenario is no JSON object with a list \"steps\""));
    // Every step is checked before m_steps changes, so a bad scenario leaves the earlier one in
    // place.
    for (int i = 0; i < steps.size(); ++i)
        if (!checkStep(steps.value(i), i))
            return false;
    m_steps = steps;
    return true;
}

// The index counts from 0, the messages from 1: i = 0 is reported as "step 1".
bool LaneSimulator::checkStep(const QAny &step, int i)
{
    const QString part = step.value(QStringLiteral("part")).toString();
    const PartLayout *layout = layoutOf(part);
    if (!layout)
        return fail(QStringLiteral("step %1: unknown part \"%2\" (BRK, EXH, LIGHTS, SPEED, NOISE)")
                        .arg(i + 1)
                        .arg(part));
    const QAny record = step.value(QStringLiteral("record"));
    if (!isSectionHash(record) || !record.contains(QLatin1String(layout->section)))
        return fail(QStringLiteral("step %1: \"record\" must be sections of keys with %2")
                        .arg(i + 1)
                        .arg(QLatin1String(layout->section)));
    const QString type = Brk::type(record);
    if (part == QLatin1String(Brk::Column) && type != QLatin1String(Brk::Passenger)
        && type != QLatin1String(Brk::Truck) && type != QLatin1String(Brk::Manual))
        return fail(
            QStringLiteral("step %1: HEADER/TTYPE must be PASSENGER, TRUCK or MANUAL").arg(i + 1));
    return true;
}

int LaneSimulator::stepCount() const
{
    return m_steps.size();
}

// The pause is for the caller to keep; writeStep() does not wait for it.
int LaneSimulator::stepDelayMs(int i) const
{
    return int(m_steps.value(i).value(QStringLiteral("delayMs")).toLongLong());
}

QString LaneSimulator::stepPart(int i) const
{
    return m_steps.value(i).value(QStringLiteral("part")).toString();
}

// Returns the lowest ID when several slots hold the same plate, and 0 when none does.
int LaneSimulator::slotOf(const QString &regno)
{
    const QAny rows = m_db.query(
        QStringLiteral("select ID from orxR.vintest where REGNO=? order by ID"), { regno });
    return rows.size() > 0 ? int(vehId(rows.value(0))) : 0;
}

// Builds the update up to "where ID=?" and appends values for the placeholders before that one;
// the caller adds the ID. The part's name stands in the SQL text because a column can't be bound;
// checkStep() has admitted only names from PartLayouts.
QString LaneSimulator::partStatement(const QAny &step, QVariantList *values)
{
    const QString part = step.value(QStringLiteral("part")).toString();
    const PartLayout *layout = layoutOf(part);
    const QAny record = step.value(QStringLiteral("record"));
    const int status = stepStatus(step);
    const int code = summaryCode(step, part);
    QString assignments;
    // For brakes and exhaust, resultColumns() supplies the assignments as text, from a vehicle
    // holding just this part and its status. They add nothing to the values and must end with a
    // comma, as the part's column follows directly.
    if (code >= 0) {
        QAny veh(QAny::Hash);
        veh.insert(part, record);
        veh.insert(QLatin1String(layout->statusColumn), QAny(status));
        assignments = resultColumns(veh, code);
    } else {
        assignments = QLatin1String(layout->statusColumn) + QStringLiteral("=?,");
        values->append(status);
    }
    values->append(qanyToIniText(record));
    // Raising VER lets writeStep() see whether the row changed. Passing both texts to one arg()
    // call keeps a percent sign in the assignments from being taken for a placeholder.
    return QStringLiteral("update orxR.vintest set %1%2=?,VER=VER+1 where ID=?")
        .arg(assignments, part);
}

// Null stands for a failed read as well as for a slot that does not exist.
QAny LaneSimulator::slotState(int id)
{
    const QAny rows = m_db.query(
        QStringLiteral("select REGNO,STATUS,VER from orxR.vintest where ID=?"), { id });
    return rows.size() == 1 ? rows.value(0) : QAny(QAny::Null);
}

// A closed inspection takes no figures: its verdict stands on those it was closed over.
bool LaneSimulator::refuseClosed(int i, int id, const QAny &slot)
{
    qCWarning(lcLane).noquote() << "orx-lane-sim: figures" << stepPart(i) << "for slot" << id
                                << "refused: the inspection is closed";
    return fail(QStringLiteral("slot %1 holds a closed inspection (STATUS %2): %3 not written")
                    .arg(id)
                    .arg(vehStatus(slot))
                    .arg(stepPart(i)));
}

// Reads the slot, writes under a condition, and reads it again, because a workstation may close
// the inspection between the first read and the update.
bool LaneSimulator::writeStep(int i, int id)
{
    const QAny before = slotState(id);
    if (before.type() != QAny::Hash)
        return fail(QStringLiteral("slot %1 cannot be read").arg(id));
    if (isFreeSlot(before))
        return fail(QStringLiteral("slot %1 is free").arg(id));
    if (vehStatus(before) > StatusInInspection)
        return refuseClosed(i, id, before);
    QVariantList values;
    // Closed meanwhile by a workstation: the statement itself refuses.
    const QString sql = partStatement(m_steps.value(i), &values) + QStringLiteral(" and STATUS<=?");
    // The order must follow the placeholders: a lights step binds status, record, ID and status
    // limit, a brake step only the last three.
    values << id << int(StatusInInspection);
    if (!m_db.exec(sql, values))
        return fail(QStringLiteral("writing %1 into slot %2 failed").arg(stepPart(i)).arg(id));
    const QAny after = slotState(id);
    if (after.type() != QAny::Hash)
        return fail(QStringLiteral("slot %1 cannot be read back").arg(id));
    // An update that matches no row is no error to SQL, so the second read decides. Had the write
    // landed, VER would have risen, say from 7 to 8; still 7 with a closed status means the
    // condition held it back.
    if (vehVer(after) == vehVer(before) && vehStatus(after) > StatusInInspection)
        return refuseClosed(i, id, after);
    return true;
}

// Returns false so that callers can store the text and leave in one statement. Success does not
// clear an earlier text.
bool LaneSimulator::fail(const QString &text)
{
    m_errorText = text;
    return false;
}
