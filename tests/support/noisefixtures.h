#pragma once

#include "qany.h"

#include <QString>

// Sample noise sub-records (NOISE).
namespace NoiseFixtures {

// The parsed form: four measurements and their average "79.0".
QAny measured();
// The same as the stored INI text, as the lane's row reader leaves it.
QString measuredText();

} // namespace NoiseFixtures
