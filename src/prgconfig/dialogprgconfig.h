#pragma once

#include "qany.h"

// The program options of this workstation (settings group PRGCFG), read afresh on every call;
// every option is present, with its default when the file lacks it.
QAny getPrgCfg();
