/*
 * Judges the brake stage and the speed test of one inspection record and leaves the verdict in it
 * as stage statuses, pass flags, applied limits and remarks. The brake path takes efficiency
 * first, then the left-right differences, then air pressure, and stops once a part cannot be
 * judged. The parts steer each other through the brake status: 0 stops the path, 2 is the starting
 * pass, 3 and 5 are failures. Records are passed by value, yet each step reads what the one before
 * wrote, so the code depends on copies of a QAny sharing their data.
 */
#include "parsebrk.h"

#include "eval/evaltexts.h"
#include "eval/evalutil.h"
#include "record/brkrecord.h"
#include "record/speedrecord.h"
#include "util.h"

namespace {

constexpr int BrkOk = 2;
constexpr int BrkDefect = 3;
constexpr int BrkCritical = 5;
constexpr float DiffLimit = 30.0f;
constexpr float CriticalDiffLimit = 50.0f;
constexpr float PressLimit = 30.0f;
constexpr int RemarkSlots = 4;

// Leaves a critical 5 alone. It would also lift a 0 to 3, so a caller must return once
// brakesNotJudged has run, or unjudged brakes would end as a defect.
void raiseBrkStatus(QAny &veh)
{
    if (veh.value(Brk::StatusColumn).toLongLong() < BrkDefect)
        veh[Brk::StatusColumn] = QAny(BrkDefect);
}

// A value that does not read leaves the brakes not judged (status 0), never passed.
void brakesNotJudged(QAny &veh, const char *text)
{
    veh[Brk::StatusColumn] = QAny(0);
    ParseBrk::addRemark(veh, QString::fromUtf8(text));
}

bool judged(const QAny &veh)
{
    return veh.value(Brk::StatusColumn).toLongLong() > 0;
}

} // namespace

void ParseBrk::addRemark(QAny veh, const QString &text)
{
    QAny eval = hashEntry(hashEntry(veh, Brk::Column), Brk::Eval);
    for (int slot = 1; slot <= RemarkSlots; ++slot) {
        const QString key = QStringLiteral("REM%1").arg(slot);
        if (!eval.contains(key)) {
            eval[key] = QAny(text);
            return;
        }
    }
}

void ParseBrk::evalBrk(QAny veh)
{
    if (qint32(veh.value(Brk::StatusColumn).toLongLong()) <= 0)
        return;
    // Starts from a pass, which the parts below can only worsen to 3 or 5 or withdraw to 0. A
    // motorcycle is judged on efficiency alone.
    veh[Brk::StatusColumn] = QAny(BrkOk);
    evalBrkEff(veh);
    if (IsVehMotorcycle(veh) || !judged(veh))
        return;
    evalBrkDiff(veh);
    if (judged(veh) && IsVehPress(veh))
        evalBrkPress(veh);
}

void ParseBrk::evalBrkEff(QAny veh)
{
    calcBrkWeights(veh);
    const QAny measured = getBrkEff(veh);
    const QAny limits = getBrkLimits(veh);
    QAny eval = hashEntry(hashEntry(veh, Brk::Column), Brk::Eval);
    QAny applied = hashEntry(hashEntry(veh, Brk::Column), Brk::EvalLimits);
    const struct
    {
        const char *key;
        const char *remark;
    } brakes[]
        = { { "SBR", "EV: Napaka učinkovitost DZA " }, { "HBR", "EV: Napaka učinkovitost PZA " } };
    const bool motorcycle = IsVehMotorcycle(veh);
    for (const auto &brake : brakes) {
        // Compares pointers, not text: brake refers into the same array, so this matches exactly
        // at the HBR entry.
        if (motorcycle && brake.key == brakes[1].key)
            break;
        const std::optional<double> minimum
            = readNumber(limits.value(brake.key).toString(), Quantity::Efficiency);
        const std::optional<double> value
            = readNumber(measured.value(brake.key).toString(), Quantity::Efficiency);
        // When both are absent the missing limit is the one reported. The status becomes 0 even if
        // SBR has already failed, so "not judged" outranks a defect.
        if (!minimum || !value) {
            eval[brake.key] = QAny(0);
            brakesNotJudged(veh,
                            minimum ? EvalRemark::NoBrakeMeasurement : EvalRemark::NoBrakeLimits);
            return;
        }
        eval[brake.key] = QAny(1);
        applied[brake.key] = QAny(*minimum);
        // Reaching the limit is enough: with a minimum of 50, 50 passes and 49.9 fails.
        if (*value < *minimum) {
            eval[brake.key] = QAny(0);
            raiseBrkStatus(veh);
            addRemark(veh, QString::fromUtf8(brake.remark));
        }
    }
}

void ParseBrk::evalBrkDiff(QAny veh)
{
    using namespace Brk;
    bool critical = false, service = false, parking = false, unreadable = false;
    const QAny brk = veh.value(Column);
    // A difference without its forces is no measurement: it counts as none.
    auto difference
        = [&](const QString &section, const char *key, const char *left, const char *right) {
              // A blank difference reads as 0 and passes. A refused text also yields 0, but only
              // as a placeholder, since unreadable discards the whole result below.
              const std::optional<double> value = readFigure(
                  measuredBrakeDifference(brk.value(section), key, left, right), Quantity::Percent);
              unreadable = unreadable || !value;
              return value.value_or(0);
          };
    // Both bounds are exclusive: 30 passes, 42 and 50 are service defects, 55 is critical.
    auto judgeService = [&](double diff) {
        if (diff > CriticalDiffLimit)
            critical = true;
        else if (diff > DiffLimit)
            service = true;
    };
    if (IsBrkTruck(veh)) {
        const int first = firstJudgedAxle(brk, ServiceAxle);
        // Absent axles and those of another type are skipped before their difference is read, so
        // they cannot make the result unreadable.
        for (int axle = first; axle < first + RunAxleCount; ++axle) {
            if (brk.contains(axleSection(axle)) && axleType(brk, axle) == ServiceAxle)
                judgeService(difference(axleSection(axle), Bdiff, BrfLeft, BrfRight));
        }
        const int firstParking = firstJudgedAxle(brk, ParkingAxle);
        for (int axle = firstParking; axle < firstParking + RunAxleCount; ++axle) {
            if (brk.contains(axleSection(axle)) && axleType(brk, axle) == ParkingAxle
                && difference(axleSection(axle), Bdiff, BrfLeft, BrfRight) > DiffLimit)
                parking = true;
        }
    } else {
        judgeService(difference(PFront, BdifFront, BrfFrontLeft, BrfFrontRight));
        judgeService(difference(PRear, BdifRear, BrfRearLeft, BrfRearRight));
        parking = difference(PHbr, BdifHbr, BrfHbrLeft, BrfHbrRight) > DiffLimit;
    }
    // Checked before any verdict is written: one unreadable difference clears both flags and gives
    // status 0, even when another axle was critical.
    if (unreadable) {
        QAny eval = hashEntry(hashEntry(veh, Column), Eval);
        eval["DIFF"] = QAny(0);
        eval["HDIFF"] = QAny(0);
        brakesNotJudged(veh, EvalRemark::NoBrakeMeasurement);
        return;
    }
    QAny eval = hashEntry(hashEntry(veh, Column), Eval);
    eval["DIFF"] = QAny(1);
    eval["HDIFF"] = QAny(1);
    if (critical) {
        eval["DIFF"] = QAny(0);
        veh[StatusColumn] = QAny(BrkCritical);
        addRemark(veh, QStringLiteral("EV: Kritična Napaka razlika DZA "));
    } else if (service) {
        eval["DIFF"] = QAny(0);
        addRemark(veh, QStringLiteral("EV: Napaka razlika DZA "));
        raiseBrkStatus(veh);
    }
    // Judged apart from the service brake, so both remarks can appear; after a critical difference
    // the 5 stays.
    if (parking) {
        eval["HDIFF"] = QAny(0);
        addRemark(veh, QStringLiteral("EV: Napaka razlika PZA "));
        raiseBrkStatus(veh);
    }
}

void ParseBrk::evalBrkPress(QAny veh)
{
    using namespace Brk;
    QAny brk = hashEntry(veh, Column);
    QAny eval = hashEntry(brk, Eval);
    eval["PRESS"] = QAny(1);
    const int first = hasBrkRun2(veh) ? SecondRunFirstAxle : 1;
    for (int axle = first; axle < first + RunAxleCount; ++axle) {
        const QString name = QString::fromLatin1(PressSection).arg(axle);
        if (!brk.contains(name) || brk.value(name).value(PressAxleType).toLongLong() == 2)
            continue;
        QAny section = hashEntry(brk, name);
        // A pressure that does not read counts as none: the axle is not passed.
        const double calculated
            = readNumber(section.value(PressCalc).toString(), Quantity::Pressure).value_or(0);
        // The zero test keeps the division defined and gives 0 %, which fails. Of 6.0 bar
        // calculated, 2.4 measured is 40.0 % and OK, 1.5 is 25.0 % and NIZEK.
        const double percent = calculated == 0
            ? 0
            : readNumber(section.value(PressMeasured).toString(), Quantity::Pressure).value_or(0)
                / calculated * 100.0;
        section[PressPercent] = QAny(QString::number(percent, 'f', 1) + QLatin1Char('%'));
        // Compares the unrounded figure: 29.96 is stored as "30.0%" and still fails. One low axle
        // settles PRESS, as a later good axle does not set it back to 1.
        if (percent < PressLimit) {
            section[PressResult] = QAny("NIZEK");
            eval["PRESS"] = QAny(0);
            raiseBrkStatus(veh);
            addRemark(veh, QStringLiteral("EV: Napaka prenizek tlak "));
        } else {
            section[PressResult] = QAny("OK");
        }
    }
}

void ParseBrk::evalSpeed(QAny veh)
{
    // No speed text is no speed test (0); one that does not read is not passed.
    const QString text
        = veh.value(Speed::Column).value(Speed::Section).value(Speed::Speed).toString();
    const std::optional<double> speed = readFigure(text, Quantity::Speed);
    // A blank text was read as 0 and is compared like any speed; MaxSpeed itself passes. Unlike
    // the brakes, the status is written whatever it was before, and a refused text gives 3, not 0.
    const bool passed = speed && *speed <= Speed::MaxSpeed;
    hashEntry(hashEntry(veh, Speed::Column), Speed::Eval)[Speed::EvalSpeed] = QAny(passed ? 1 : 0);
    veh[Speed::StatusColumn] = QAny(passed ? 2 : 3);
}
