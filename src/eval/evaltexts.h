#pragma once

#include <QPair>
#include <QString>

// The verdict of an inspection by overall result, in two lines, for STATUS 2 to 5:
// verdictTexts[status - 2].
extern const QPair<QString, QString> verdictTexts[4];

// The plain-language text of each headlamp aim code, as (code, text).
extern const QPair<QString, QString> aimTexts[10];

// The verdict pair of a STATUS; false for a status without a verdict (below 2 or above 5).
bool verdictForStatus(int status, QPair<QString, QString> *verdict);
// The text of an aim code matched exactly; the code itself when it is none of them.
QString aimText(const QString &code);

// The remarks of an evaluation that cannot judge a stage; both evaluators write the same texts.
namespace EvalRemark {
inline constexpr char NoBrakeMeasurement[] = "EV: Ni meritev zavornih učinkov!";
inline constexpr char NoBrakeLimits[] = "EV: Ni zakonskih vrednosti zavor!";
inline constexpr char NoExhaustMeasurement[] = "EV: Ni meritev izpušnih plinov!";
inline constexpr char NoExhaustLimits[] = "EV: Ni zakonskih vrednosti izpušnih plinov!";
// A read of the limits that failed: the limits are unknown, not absent.
inline constexpr char UnreadBrakeLimits[]
    = "EV: Zakonskih vrednosti zavor ni bilo mogoče prebrati, baza ni odgovorila!";
inline constexpr char UnreadExhaustLimits[]
    = "EV: Zakonskih vrednosti izpušnih plinov ni bilo mogoče prebrati, baza ni odgovorila!";
} // namespace EvalRemark
