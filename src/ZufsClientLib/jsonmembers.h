#pragma once

#include "jsonvalue.h"

#include <string>

namespace Zuf {

// Typed reads of one member of an object: the member's value when the value is an object and
// the member has the type asked for, else the fallback.
int memberInt(const JsonValue &object, const char *key, int fallback);
bool memberBool(const JsonValue &object, const char *key);
std::string memberString(const JsonValue &object, const char *key);

} // namespace Zuf
