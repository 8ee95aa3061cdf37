#include "parsebrk.h"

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

void raiseBrkStatus(QAny &veh)
{
    if (veh.value(Brk::StatusColumn).toLongLong() < BrkDefect)
        veh[Brk::StatusColumn] = QAny(BrkDefect);
}

float brkNumber(const QAny &veh, const QString &section, const QString &key)
{
    return Brk::number(veh.value(Brk::Column), section, key);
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
    veh[Brk::StatusColumn] = QAny(BrkOk);
    evalBrkEff(veh);
    if (IsVehMotorcycle(veh))
        return;
    evalBrkDiff(veh);
    if (IsVehPress(veh))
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
        if (motorcycle && brake.key == brakes[1].key)
            break;
        const float minimum = float(limits.value(brake.key).toDouble());
        eval[brake.key] = QAny(1);
        applied[brake.key] = QAny(double(minimum));
        if (float(measured.value(brake.key).toDouble()) < minimum) {
            eval[brake.key] = QAny(0);
            raiseBrkStatus(veh);
            addRemark(veh, QString::fromUtf8(brake.remark));
        }
    }
}

void ParseBrk::evalBrkDiff(QAny veh)
{
    using namespace Brk;
    bool critical = false, service = false, parking = false;
    auto judgeService = [&](float diff) {
        if (diff > CriticalDiffLimit)
            critical = true;
        else if (diff > DiffLimit)
            service = true;
    };
    if (IsBrkTruck(veh)) {
        const QAny brk = veh.value(Column);
        const int first = hasRun2Key(brk) ? SecondRunFirstAxle : 1;
        for (int axle = first; axle < first + RunAxleCount; ++axle) {
            if (brk.contains(axleSection(axle)) && axleType(brk, axle) == ServiceAxle)
                judgeService(number(brk, axleSection(axle), Bdiff));
        }
        for (int axle = 1; axle <= RunAxleCount; ++axle) {
            if (brk.contains(axleSection(axle)) && axleType(brk, axle) == ParkingAxle
                && number(brk, axleSection(axle), Bdiff) > DiffLimit)
                parking = true;
        }
    } else {
        judgeService(brkNumber(veh, PFront, BdifFront));
        judgeService(brkNumber(veh, PRear, BdifRear));
        parking = brkNumber(veh, PHbr, BdifHbr) > DiffLimit;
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
        const float calculated = float(section.value(PressCalc).toDouble());
        const float percent = calculated == 0.0f
            ? 0.0f
            : float(section.value(PressMeasured).toDouble()) / calculated * 100.0f;
        section[PressPercent] = QAny(QString::number(double(percent), 'f', 1) + QLatin1Char('%'));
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
    const float speed
        = float(veh.value(Speed::Column).value(Speed::Section).value(Speed::Speed).toDouble());
    const bool passed = speed <= Speed::MaxSpeed;
    hashEntry(hashEntry(veh, Speed::Column), Speed::Eval)[Speed::EvalSpeed] = QAny(passed ? 1 : 0);
    veh[Speed::StatusColumn] = QAny(passed ? 2 : 3);
}
