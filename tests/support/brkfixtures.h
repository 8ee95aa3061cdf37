#pragma once

#include "qany.h"

#include <QString>

// Sample brake sub-records (BRK) and inspection records that carry them.
namespace BrkFixtures {

// PASSENGER: front forces 3000 + 3000 N, rear 2000 + 2000 N, parking brake 1200 + 1100 N;
// differences 12 (front), 25 (rear), 31 (parking); weight stored as "1350.0".
QAny car();
// PASSENGER with some values written with a decimal comma (_BRFFRONTLEFT "3000,5").
QAny carComma();
// TRUCK, one run: TBRK1 service, TBRK2 parking, TBRK3 service; TBRK4 holds only _BDIFF and
// _AXLETYPE, no _AXLEWEIGHT, so the views skip it.
QAny truck();
// TRUCK with a second run (_RESULTS2 "R2"): TBRK1, TBRK2 service, TBRK3 parking; TBRK11,
// TBRK12 service, TBRK13 parking.
QAny truckTwoRuns();
// TRUCK with air-pressure brakes (TBRK1/_PZ above 0); TBRK2 reached 23 % of its pressure.
QAny truckLowPressure();
// MANUAL: _DECELSBR 55, _DECELHBR 20, _TOTALWEIGHT 1400, no axle sections.
QAny manual();
// PASSENGER of a motorcycle: front force 2943 N, rear 1962 N (braking mass 500 kg).
QAny motorcycle();
// A motorcycle in the axle layout: TBRK1 front wheel, TBRK2 rear wheel, TBRK3 totals.
QAny motorcycleAxles();

// An inspection record of lane slot id with the vehicle data the measurement views read
// (category, masses, first registration, test configuration) and the given BRK.
QAny record(int id, const QString &category, const QAny &brk);
// record() for the sub-records above: a car M1 of 1500 kg, a truck N3, a motorcycle L3e of
// 250 kg maximum mass and 0 kg register mass.
QAny carRecord();
QAny truckRecord(const QAny &brk);
QAny motorcycleRecord(const QAny &brk);

} // namespace BrkFixtures
