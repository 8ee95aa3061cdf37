#pragma once

#include "qany.h"

// Sample exhaust sub-records (EXH).
namespace ExhFixtures {

// Spark ignition with catalyst (_PROG 2, _COACC "0.08", lambda 1.010).
QAny petrolCatalyst();
// Spark ignition without catalyst (_PROG 1): CO at idle "3.2".
QAny petrolNoCatalyst();
// Diesel: smoke level "1.25", temperature, engine speed.
QAny diesel();
// Petrol values written with a decimal comma (_COB "0,12").
QAny petrolComma();

} // namespace ExhFixtures
