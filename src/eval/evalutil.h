#pragma once

#include "qany.h"

// Predicates over one inspection record.

// A truck brake test with air-pressure brakes: TTYPE "TRUCK" and TBRK1/_PZ above 0.
bool IsVehPress(QAny veh);
