#pragma once

#include "qany.h"

#include <QString>

// Stand-alone judgement of the brake stage and the speed test of one record: writes BRKSTAT,
// SPEEDSTAT, the pass flags and applied limits into BRK/EVAL, BRK/EVALZ and SPEED/EVAL, the
// pressure results into the PRESS%1 sections and at most four remarks into BRK/EVAL.
class ParseBrk
{
public:
    // Evaluates only when BRKSTAT is above 0; the status is reset to 2 first and only rises.
    static void evalBrk(QAny veh);
    static void evalBrkEff(QAny veh);
    static void evalBrkDiff(QAny veh);
    static void evalBrkPress(QAny veh);
    static void evalSpeed(QAny veh);
    // Stores the text under the first free BRK/EVAL/REM1..REM4; dropped when all four are used.
    static void addRemark(QAny veh, const QString &text);
};
