#pragma once

#include "qany.h"

#include <QString>

// The headlamp sub-record LIGHTS: section LIGHTS with the aim codes, intensities and the
// inclination typed in by hand.
namespace Lights {

inline constexpr char Column[] = "LIGHTS";
inline constexpr char StatusColumn[] = "LIGHTSSTAT";

inline constexpr char Section[] = "LIGHTS";
inline constexpr char MainLeft[] = "MAINL";
inline constexpr char MainRight[] = "MAINR";
inline constexpr char DippLeft[] = "DIPPL"; // its presence: the headlamps were measured
inline constexpr char DippRight[] = "DIPPR";
inline constexpr char FogLeft[] = "FOGL";
inline constexpr char FogRight[] = "FOGR";
inline constexpr char MainLeftInt[] = "MAINL_INT"; // Cd
inline constexpr char MainRightInt[] = "MAINR_INT";
inline constexpr char DippLeftInt[] = "DIPPL_INT";
inline constexpr char DippRightInt[] = "DIPPR_INT";
inline constexpr char InclLeft[] = "INCLL"; // %, "%.2f"
inline constexpr char InclRight[] = "INCLR";

// Lamp and side words that join into an aim key (DIPP + L = DIPPL).
inline constexpr char Main[] = "MAIN";
inline constexpr char Dipp[] = "DIPP";
inline constexpr char Fog[] = "FOG";
inline constexpr char Left[] = "L";
inline constexpr char Right[] = "R";

// Remarks of the stand-alone evaluator: record key LIG, section EVAL, REM1..REM4.
inline constexpr char EvalRecordKey[] = "LIG";
inline constexpr char Eval[] = "EVAL";

// AimCode: the value of an aim key. Empty: not measured. Hand judgement may join codes.
namespace AimCode {
inline constexpr char Correct[] = "P";
inline constexpr char High[] = "V";
inline constexpr char Low[] = "N";
inline constexpr char LeftAim[] = "L";
inline constexpr char RightAim[] = "D";
inline constexpr char HighLeft[] = "VL";
inline constexpr char LowLeft[] = "NL";
inline constexpr char HighRight[] = "VD";
inline constexpr char LowRight[] = "ND";
inline constexpr char NotMeasurable[] = "AX";
} // namespace AimCode

struct Row
{
    const char *label; // translated in FormMeritve
    const char *left;
    const char *right;
    const char *unit;
};
// The six rows of the headlamp table.
extern const Row rows[6];

// Section LIGHTS holds DIPPL.
bool hasMeasurement(const QAny &lights);

} // namespace Lights
