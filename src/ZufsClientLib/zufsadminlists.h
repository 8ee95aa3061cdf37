#pragma once

#include "jsonuserids.h"
#include "jsonvalue.h"

#include <string>

namespace Zuf {

// Readers of the array results of the management operations. Each shares the reply's array;
// a missing or mistyped member gives an empty text, false or -1.

class AdminTerminalStatus
{
public:
    explicit AdminTerminalStatus(const JsonValue &value = JsonValue()) : m_value(value) { }
    int count() const { return m_value.size(); }
    std::string name(int index) const;
    bool enrolling(int index) const;
    bool active(int index) const;
    bool need_sync(int index) const;
    std::string type(int index) const;
    int ver_major(int index) const;
    int ver_minor(int index) const;
    int ver_plevel(int index) const;
    int error(int index) const;

private:
    JsonValue m_value;
};

class AdminUserInfo
{
public:
    explicit AdminUserInfo(const JsonValue &value = JsonValue()) : m_value(value) { }
    int count() const { return m_value.size(); }
    int uid(int index) const;
    std::string name(int index) const;
    std::string rfid(int index) const;
    std::string pin(int index) const;

private:
    JsonValue m_value;
};

class AdminUserTemplates
{
public:
    explicit AdminUserTemplates(const JsonValue &value = JsonValue()) : m_value(value) { }
    int count() const { return m_value.size(); }
    int uid(int index) const;
    int fid(int index) const;
    int err(int index) const;

private:
    JsonValue m_value;
};

// {"users": [{"uid"}, ...], "code"}.
class AdminUserIds : public JsonUserIds
{
};

// An array of {"label", "code", "sublabel"}; "sublabel" only when it is not empty.
class AdminLabelList
{
public:
    AdminLabelList() : m_value(JsonValue::newArray()) { }
    void add(const std::string &label, int code, const std::string &sublabel);
    bool get(int index, std::string &label, int &code) const;
    int count() const { return m_value.size(); }
    std::string toJson() const { return m_value.toJson(); }
    bool fromJson(const std::string &text);
    const JsonValue &value() const { return m_value; }

private:
    JsonValue m_value;
};

// An array of {"finger", "code"}.
class AdminFingerList
{
public:
    AdminFingerList() : m_value(JsonValue::newArray()) { }
    void add(int finger, int code);
    bool get(int index, int &finger, int &code) const;
    int count() const { return m_value.size(); }
    std::string toJson() const { return m_value.toJson(); }
    bool fromJson(const std::string &text);
    const JsonValue &value() const { return m_value; }

private:
    JsonValue m_value;
};

} // namespace Zuf
