#pragma once

#include <cstdarg>
#include <string>

class QAny;
struct json_object;

namespace Zuf {

// A reference-counted handle of one json-c value. An empty handle is JSON null.
// Copies share the value; a handle and its value belong to one thread at a time.
class JsonValue
{
public:
    enum Type { Null = 0, Boolean = 1, Double = 2, Int = 3, Object = 4, Array = 5, String = 6 };

    static JsonValue newObject();
    static JsonValue newArray();
    static JsonValue null();

    JsonValue();
    // Adopts the pointer: the caller's reference is handed over.
    JsonValue(json_object *value);
    explicit JsonValue(bool value);
    explicit JsonValue(int value);
    explicit JsonValue(double value);
    explicit JsonValue(const char *text);
    JsonValue(const char *text, int length);
    explicit JsonValue(const std::string &text);
    JsonValue(const JsonValue &other);
    JsonValue &operator=(const JsonValue &other);
    ~JsonValue();

    int type() const;
    bool isValid() const { return m_value != nullptr; }

    bool toBool() const;
    int toInt() const;
    double toDouble() const;
    std::string toString() const;
    const char *cString() const;
    std::string toJson() const;

    JsonValue member(const std::string &key) const;
    void setMember(const std::string &key, const JsonValue &value);
    void removeMember(const std::string &key);

    int size() const;
    JsonValue at(int index) const;
    int append(const JsonValue &value);
    int setAt(int index, const JsonValue &value);

    void incRef();
    void decRef();

    // Format language: one letter for a value, or letters in brackets for an array
    // (b bool, i int, f double, s text, o json_object*, n null).
    static JsonValue build(const char *format, ...);
    static JsonValue vbuild(const char *format, va_list args);
    int scan(const char *format, ...) const;
    int vscan(const char *format, va_list args) const;

    static JsonValue parse(const std::string &text);

    // Strings are read as the station's 8-bit code page (Windows-1250), keys as UTF-8.
    QAny toQAny() const;
    static JsonValue fromQAny(const QAny &value);

private:
    json_object *m_value;
};

} // namespace Zuf
