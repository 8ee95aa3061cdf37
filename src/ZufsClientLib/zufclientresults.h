/*
 * Small value types over a JSON result. The constructors store the value without checking its
 * shape; members are looked up on each access, so a malformed reply shows up there and not at
 * construction. ZufClientInfo reads a single object and is also what ZufClientInfoList hands out
 * for an element.
 */
#pragma once

#include "jsonuserids.h"
#include "jsonvalue.h"

#include <string>

namespace Zuf {

// Readers of the terminal client's results; each wraps the reply's result as it came.

class ZufClientUserList
{
public:
    // The default argument lets a reader be declared empty and assigned later; explicit stops a
    // JsonValue from silently becoming one.
    explicit ZufClientUserList(const JsonValue &value = JsonValue()) : m_value(value) { }
    int count() const { return m_value.size(); }
    int uid(int index) const;
    int fcnt(int index) const;

private:
    JsonValue m_value;
};

class ZufClientInfo
{
public:
    explicit ZufClientInfo(const JsonValue &value = JsonValue()) : m_value(value) { }
    int uid() const;
    std::string name() const;
    std::string rfid() const;
    std::string pin() const;

private:
    JsonValue m_value;
};

class ZufClientInfoList
{
public:
    explicit ZufClientInfoList(const JsonValue &value = JsonValue()) : m_value(value) { }
    int count() const { return m_value.size(); }
    ZufClientInfo at(int index) const;

private:
    JsonValue m_value;
};

class ZufClientTemplateList
{
public:
    explicit ZufClientTemplateList(const JsonValue &value = JsonValue()) : m_value(value) { }
    int count() const { return m_value.size(); }
    int fid(int index) const;
    std::string data(int index) const;
    int err(int index) const;

private:
    JsonValue m_value;
};

// The terminal's user list {"users": [{"uid"}, ...], "code"}.
class ZufClientUserIds : public JsonUserIds
{
public:
    using JsonUserIds::JsonUserIds;
};

} // namespace Zuf
