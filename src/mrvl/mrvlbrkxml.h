#pragma once

#include "qany.h"

#include <QString>

class QDomDocument;

// The brake results of an inspection record in Meritve of the register's ZapisnikTP.

// Hand entry, motorcycle, two-axle test or axle-by-axle test, the first that applies; writes
// nothing for any other test kind. The brake readings the document held before are emptied
// first. Always true.
bool writeBrkToXml(QDomDocument *doc, QAny veh);
// The axle-by-axle test (TTYPE "TRUCK"): service-brake axles of both runs, parking-brake axles,
// then the totals. Its result carries nothing.
bool writeTBrkToXml(QDomDocument *doc, QAny veh);

// Brakes entered by hand: DOC/TSTCFG/MANBRK or DOC/DOC/BP_CBRocniVnos holds "true".
bool isBrkHandEntry(const QAny &veh);

// The index i (from..to) of the section TBRK<i> that is the n-th one whose _AXLETYPE is
// axleType; -1 when there are fewer. n = 0 gives from.
int GetTBrakesAxleIndMax(QAny veh, int n, const QString &axleType, int from, int to);
// Left plus right brake force (N) over TBRK1..TBRK10 of the axle type; values that are no
// number are left out.
double GetTBrakesBrfSum(QAny veh, const QString &axleType);
