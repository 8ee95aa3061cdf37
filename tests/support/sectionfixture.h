#pragma once

#include "qany.h"

#include <initializer_list>
#include <utility>

// A section of a sub-record: a Hash of texts, as the lane's row reader makes it.
using FixturePairs = std::initializer_list<std::pair<const char *, const char *>>;
QAny fixtureSection(FixturePairs values);
