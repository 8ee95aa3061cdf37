#pragma once

#include "qany.h"

#include <QString>

// Stand-alone judgement of the exhaust stage against orxG.evalexh or, when the document says
// so, the register's limits: writes EXHSTAT, EXH/EVAL (flags, REM1..REM4) and EXH/EVALZ.
class ParseExh
{
public:
    static void evalVeh(QAny veh);
    // 2 passed or nothing judged, 4 failed.
    static int evalExh(QAny veh);
    // The limit rows, ordered by their key; Null when the query fails.
    static QAny getEvalExh();
    static void addRemark(QAny veh, const QString &text);

private:
    // olderRule: first registered before dieselSmokeRuleDate().
    static int evalDiesel(QAny veh, const QAny &limits, bool olderRule, int &status);
    static int notJudged(QAny veh, const char *text, int &status);
    static int evalPetrol(QAny veh, const QAny &limits, bool before1986, int &status);
    static int evalCatalyst(QAny veh, const QAny &limits, bool before2002, int &status);
};

// The document asks for the register's exhaust limits (DOC/DOC/BP_CBPLINIMRVL).
bool useMrvlExhLimits(QAny veh);
// The catalyst limits of the register data; the outputs are written only when it returns true.
bool getMrvlExhLimits(QAny veh, float &coIdle, float &coHigh, float &lambdaMin, float &lambdaMax);
