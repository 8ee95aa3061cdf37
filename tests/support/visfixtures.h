#pragma once

#include "qany.h"

#include <QString>

// Sample inspection records with the VIS and DOCG layouts, as the lane reads them back (every
// sub-record value a text). The IDs are those of the demo catalogue of a fresh station.
namespace VisFixtures {

inline constexpr char MainInspector[] = "Novak Janez";
inline constexpr char SecondInspector[] = "Kranjc Marija";
inline constexpr char OtherInspector[] = "Horvat Peter";

// The nine item groups of the demo catalogue, in catalogue order.
QStringList demoGroups();

// An M1 car in inspection (slot 1, VER 3): three findings of the main inspector (grades N, P
// and K in the groups "1 Zavorni sistem", "4 Luči in električna oprema" and again "1 Zavorni
// sistem"), the nine groups with the main inspector in group 1 and the second inspector in
// group 2, no second inspector in DOCG yet.
QAny carInInspection();
// The same car with its inspection closed (STATUS 2).
QAny carFinished();
// An N3 truck in inspection (slot 6): no findings, eleven groups with inspectors in groups
// 1..9, 10 and 11, both inspectors in DOCG.
QAny truckManyGroups();
// An L3e motorcycle in inspection (slot 3) whose one finding has the grade "X", recorded by
// another inspector.
QAny motorcycleOddGrade();
// Logs the inspector with this display name ("LNAME FNAME") in; "Administrator" logs the
// station administrator in.
void logIn(const QString &displayName);

// A free lane slot: only ID, VER, STATUS 0 and an empty REGNO.
QAny freeSlot(int id);

} // namespace VisFixtures
