/*
 * Supplies the headlamp table's rows and tells whether the headlamps were measured.
 */
#include "lightsrecord.h"

#include <QCoreApplication>

namespace Lights {

// Aim rows carry an empty unit, not a null one, as their values are codes.
const Row rows[6] = {
    { QT_TRANSLATE_NOOP("FormMeritve", "Dolga luč"), MainLeft, MainRight, "" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Zasenčena luč"), DippLeft, DippRight, "" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Meglenka"), FogLeft, FogRight, "" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Int. dolga."), MainLeftInt, MainRightInt, "Cd" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Int. zasen."), DippLeftInt, DippRightInt, "Cd" },
    { QT_TRANSLATE_NOOP("FormMeritve", "Naklon"), InclLeft, InclRight, "%" },
};

bool hasMeasurement(const QAny &lights)
{
    // Fog or main beam values alone do not count as a measurement.
    return lights.value(Section).contains(DippLeft);
}

} // namespace Lights
