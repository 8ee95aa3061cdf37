/*
 * Reads single values from the brake sub-record and supplies the row tables that tie labels and
 * units to record keys. The readers look up a section, then a key in it; those for axles take the
 * section name from axleSection. Whether a second run exists is decided in hasRun2, and
 * firstJudgedAxle turns that into the axle number where judging starts.
 */
#include "brkrecord.h"

#include <QCoreApplication>

namespace Brk {

// QT_TRANSLATE_NOOP only marks the labels, so whoever shows them has to translate them in the
// FormMeritve context. The last six rows have a null hbr, which must be tested before it is used
// as a key.
const CarRow carRows[12] = {
    { QT_TRANSLATE_NOOP("FormMeritve", "Kotalni upor levo"), WdrFrontLeft, WdrRearLeft, WdrHbrLeft,
      "N" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Kotalni upor desno"), WdrFrontRight, WdrRearRight,
      WdrHbrRight, "N" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Max. Zav.Sila levo"), BrfFrontLeft, BrfRearLeft, BrfHbrLeft,
      "N" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Max. Zav.Sila desno"), BrfFrontRight, BrfRearRight,
      BrfHbrRight, "N" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Razlika pri blokiranju"), BdifFront, BdifRear, BdifHbr,
      "%" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Največja razlika"), MdifFront, MdifRear, MdifHbr, "%" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Ovalnost levo"), OvaFrontLeft, OvaRearLeft, nullptr, "%" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Ovalnost desno"), OvaFrontRight, OvaRearRight, nullptr,
      "%" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Max. Sila na pedalu"), PedFront, PedRear, nullptr, "N" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Teža osi"), FrontWeight, RearWeight, nullptr, "kg" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Pojemek"), FrontDecel, RearDecel, nullptr, "%" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Stek"), ToeFront, ToeRear, nullptr, "mm/m" },
};

// The last row has an empty unit rather than a null one, so no pointer in this table is null.
const AxleRow truckAxleRows[19] = {
    { QT_TRANSLATE_NOOP("FormMeritve", "Kotalni upor levo"), WdrLeft, "N" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Kotalni upor desno"), WdrRight, "N" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Max. Zav.Sila levo"), BrfLeft, "N" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Max. Zav.Sila desno"), BrfRight, "N" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Odzivni tlak"), Press, "bar" },
    { QT_TRANSLATE_NOOP("FormMeritve", "PM"), Pm, "bar" },
    { QT_TRANSLATE_NOOP("FormMeritve", "PZ"), Pz, "bar" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Obr. tlak"), CalcPress, "bar" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Razlika"), Bdiff, "%" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Max. razlika"), MaxDiff, "%" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Ovalnost levo"), OvaLeft, "%" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Ovalnost desno"), OvaRight, "%" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Teža na levem kolesu"), WeightLeft, "kg" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Teža na desnem kolesu"), WeightRight, "kg" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Teža osi"), AxleWeight, "kg" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Pojemek"), AxleEff, "%" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Sila na pedalu"), PedalForce, "N" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Stek"), Toe, "mm/m" },
    { QT_TRANSLATE_NOOP("FormMeritve", "TipOsi"), AxleType, "" },
};

QString type(const QAny &brk)
{
    return brk.value(Header).value(TType).toString();
}

QString axleSection(int axle)
{
    // The number is not range-checked: 3 gives "TBRK3", and 21 gives a name beyond the last axle
    // section.
    return QStringLiteral("TBRK%1").arg(axle);
}

bool hasAxle(const QAny &brk, int axle)
{
    // Presence alone counts, so an axle whose weight text is "0" is still an axle.
    return brk.value(axleSection(axle)).contains(AxleWeight);
}

int axleType(const QAny &brk, int axle)
{
    // The 0 of a missing type matches neither ServiceAxle nor ParkingAxle.
    return int(brk.value(axleSection(axle)).value(AxleType).toLongLong());
}

bool hasRun2(const QAny &brk)
{
    return brk.value(TTot).value(Results2).toString() == QLatin1String(Run2Marker);
}

int firstJudgedAxle(const QAny &brk, AxleKind kind)
{
    // With a second run, ServiceAxle gives 11 and ParkingAxle 1; without one, both give 1.
    return kind == ServiceAxle && hasRun2(brk) ? SecondRunFirstAxle : 1;
}

float number(const QAny &brk, const QString &section, const QString &key)
{
    // Narrowing to float matters in comparisons: "49.9" read here does not equal the double 49.9.
    return float(brk.value(section).value(key).toDouble());
}

QString text(const QAny &brk, const QString &section, const QString &key)
{
    return brk.value(section).value(key).toString();
}

} // namespace Brk
