/*
 * Fetches a member, tests its type and converts it only on an exact match, so the string "5" gives
 * memberInt its fallback, and a number gives memberBool false.
 */
#include "jsonmembers.h"

namespace Zuf {

int memberInt(const JsonValue &object, const char *key, int fallback)
{
    const JsonValue member = object.member(key);
    return member.type() == JsonValue::Int ? member.toInt() : fallback;
}

bool memberBool(const JsonValue &object, const char *key)
{
    const JsonValue member = object.member(key);
    return member.type() == JsonValue::Boolean && member.toBool();
}

std::string memberString(const JsonValue &object, const char *key)
{
    const JsonValue member = object.member(key);
    return member.type() == JsonValue::String ? member.toString() : std::string();
}

} // namespace Zuf
