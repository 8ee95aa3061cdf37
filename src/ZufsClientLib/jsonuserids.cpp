/*
 * Assembles a JSON object with a list of user ids and a code, starting from an empty list.
 */
#include "jsonuserids.h"

namespace Zuf {

JsonUserIds::JsonUserIds() : m_value(JsonValue::newObject())
{
    m_value.setMember("users", JsonValue::newArray());
}

void JsonUserIds::setCode(int code)
{
    m_value.setMember("code", JsonValue(code));
}

void JsonUserIds::addUser(int uid)
{
    JsonValue user = JsonValue::newObject();
    user.setMember("uid", JsonValue(uid));
    // member() returns a handle that shares the stored array, so the append reaches m_value
    // without a setMember().
    m_value.member("users").append(user);
}

} // namespace Zuf
