#pragma once

#include "qany.h"

// Sample speed-test sub-records (SPEED).
namespace SpeedFixtures {

// A speed of the given text and a distance of "100".
QAny speed(const char *kmh);
// 44.0 km/h: passes.
QAny moped();

} // namespace SpeedFixtures
