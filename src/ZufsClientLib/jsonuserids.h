#pragma once

#include "jsonvalue.h"

namespace Zuf {

// Builds {"users": [{"uid": n}, ...], "code": n}, the user list that both clients send.
class JsonUserIds
{
public:
    JsonUserIds();
    explicit JsonUserIds(const JsonValue &value) : m_value(value) { }
    void setCode(int code);
    void addUser(int uid);
    const JsonValue &value() const { return m_value; }

private:
    JsonValue m_value;
};

} // namespace Zuf
