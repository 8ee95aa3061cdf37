#pragma once

#include "qany.h"

// Sample headlamp sub-records (LIGHTS).
namespace LightsFixtures {

// Measured: every beam "P" but the dipped beam right "V", fog left empty, fog right "P";
// intensities and inclinations "1.50" / "1.20".
QAny measured();
// All four main and dipped beams "P", fog lamps "VL" (fog lamps are not judged).
QAny allCorrect();

} // namespace LightsFixtures
