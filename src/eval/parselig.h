#pragma once

#include "qany.h"

#include <QString>

// Stand-alone judgement of the headlamp stage: the aim of the main and dipped beams sets
// LIGHTSSTAT; remarks go into LIG/EVAL/REM1..REM4. Fog lamps are not judged.
class ParseLig
{
public:
    static void evalVeh(QAny veh);
    // 2 when every judged lamp is correct or nothing was measured, 4 when one is faulty.
    static int evalLig(QAny veh);
    // The same with only "V-P H-P" as correct.
    static int EvalLigTec22(QAny veh);
    static void addRemark(QAny veh, const QString &text);
    static bool isAimFault(const QString &aim);
    // The one-character direction code of an aim text ("1" correct ... "9" not recognised).
    static QString aimDigit(const QString &aim);

private:
    static int evalWith(QAny veh, bool (*isFaulty)(const QString &));
};
