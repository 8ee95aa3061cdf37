#pragma once

#include "qany.h"

// Sample inspection records with the REMARK layout, as the lane reads them back.
namespace RemarkFixtures {

// A car in inspection (slot 2) with remarks at REM1 and REM3 and one technical change TECREM1.
QAny remarksWithGap();
// A car in inspection with remark lines 1..9 filled and nothing above.
QAny nineRemarks();
// A car in inspection with REM1, an evaluation line REM2 ("EV: ...") and a line REM33 beyond
// the stored ones.
QAny remarkBeyondStored();
// The first record with its inspection closed (STATUS 2).
QAny remarksFinished();

} // namespace RemarkFixtures
