#pragma once

#include "qany.h"

// The exhaust sub-record EXH: section EXHAUST with the texts the gas analyser and the smoke
// meter wrote (decimal point or comma); an absent key was not measured.
namespace Exh {

inline constexpr char Column[] = "EXH";
inline constexpr char StatusColumn[] = "EXHSTAT";

inline constexpr char Exhaust[] = "EXHAUST";
inline constexpr char RpmIdle[] = "_RPMB"; // rev/min
inline constexpr char CoIdle[] = "_COB"; // %
inline constexpr char Co2Idle[] = "_CO2B"; // %
inline constexpr char CoCorrIdle[] = "_COCORR"; // %
inline constexpr char RpmHigh[] = "_RPMACC"; // rev/min
inline constexpr char CoHigh[] = "_COACC"; // %; a decimal separator in it marks a catalyst test
inline constexpr char Co2High[] = "_CO2ACC"; // %
inline constexpr char HcHigh[] = "_HCACC"; // ppm
inline constexpr char O2High[] = "_O2ACC"; // %
inline constexpr char CoCorrHigh[] = "_COCORRACC"; // %
inline constexpr char LambdaHigh[] = "_LAMBDAACC";
inline constexpr char Temp[] = "_TEMP"; // °C
inline constexpr char Prog[] = "_PROG"; // analyser programme; 1 = without catalyst
inline constexpr char Result[] = "_RES"; // analyser's result text
inline constexpr char Opac[] = "_OPAC"; // smoke level k
inline constexpr char RpmOpac[] = "_RPMOPAC"; // O/min

// Sections written by the stand-alone evaluator: pass flags with remarks REM1..REM4, limits.
inline constexpr char Eval[] = "EVAL";
inline constexpr char EvalLimits[] = "EVALZ";
inline constexpr char EvalOpac[] = "OPAC";
inline constexpr char EvalCo[] = "CO";
inline constexpr char EvalCoHigh[] = "COobr";
inline constexpr char EvalLambda[] = "LAMBDA";

// The fuel code of the document data (DocRecord::EmissionControl): 0, 1 spark ignition, 2, 3
// diesel.
bool isPetrolFuel(quint32 code);
bool isDieselFuel(quint32 code);

struct Row
{
    const char *label;
    const char *key;
    const char *unit; // null: the row has no unit
};
extern const Row petrolRows[14];
extern const Row dieselRows[3];

// The record has exhaust measurements: EXHAUST holds _OPAC or _COB.
bool hasMeasurement(const QAny &exh);

} // namespace Exh
