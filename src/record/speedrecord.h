#pragma once

// The speed-test sub-record SPEED: section SPEED with the texts of the speed tester.
namespace Speed {

inline constexpr char Column[] = "SPEED";
inline constexpr char StatusColumn[] = "SPEEDSTAT";

inline constexpr char Section[] = "SPEED";
inline constexpr char Speed[] = "_SPEED"; // km/h
inline constexpr char Distance[] = "_DISTANCE"; // m

// Written by the stand-alone evaluator: EVAL/SPEED 1 passed, 0 failed.
inline constexpr char Eval[] = "EVAL";
inline constexpr char EvalSpeed[] = "SPEED";
// The highest speed that passes, km/h.
inline constexpr double MaxSpeed = 45.0;

} // namespace Speed
