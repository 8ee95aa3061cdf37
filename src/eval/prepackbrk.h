#pragma once

#include "qany.h"

#include <QString>

// The brake sub-record of a record being prepared for printing: sums and left/right
// differences of the forces, the hand-entered totals in the truck template's keys, the truck
// axle table, forces and weights in daN and pressures in kPa, and the box of the item groups
// another inspector checked. Works on the record in place; reads no database.
class PrepackBrk
{
public:
    void prepack(QAny &veh);

    void calcVals(QAny &veh);
    void manualTotals(QAny &veh);
    // A hand entry prints the entered figures only, not forces a tester left in the record.
    void handEntryOnly(QAny &veh);
    void convertUnits(QAny &veh);
    void sledBox(QAny &veh);
    void prepackPress(QAny &veh);
    void calcPressRun2(QAny &veh);
    void truck4Print(QAny &veh);
    // The efficiencies the evaluation judges a truck by, in TBRKTOT _SBREVAL and _HBREVAL.
    void judgedEfficiencies(QAny &veh);

private:
    void carValues(QAny &veh);
    void truckValues(QAny &veh);
    void truckToCarLayout(QAny &veh);
    QAny takeAxle(int axleType);
    void axleToCar(const QAny &axle, int carColumn);
    void carTotalsFromTruck(bool airPressure, bool secondRun);

    QAny truckBrk; // working copy of a truck record being put into the car layout
    QAny carBrk; // the car layout being built
};

// Print units of the tester's texts, as whole numbers; empty for an empty text (not measured)
// and for one that the number reader refuses.
QString nToDaN(const QString &value);
QString kgToDaN(const QString &value);
QString barToKPa(const QString &value);
