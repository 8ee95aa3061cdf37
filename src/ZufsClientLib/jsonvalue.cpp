/*
 * Wraps json-c values in handles that count references, and turns them into and out of JSON text,
 * QAny trees and printf-like argument lists. A handle owns one reference: the constructor from a
 * json_object pointer adopts it, so a pointer borrowed from json-c is first counted up with
 * json_object_get(). A change made to a container through one handle is seen through the others
 * that share it. build() and scan() just open the argument list; vbuild() and vscan() walk the
 * format and pass each letter to a helper.
 */
#include "jsonvalue.h"

#include "qany.h"

#include <QTextCodec>

#include <json-c/json.h>

namespace Zuf {

namespace {

QTextCodec *stationCodec()
{
    static QTextCodec *codec = QTextCodec::codecForName("Windows-1250");
    return codec;
}

// Takes the argument list by pointer, so that each va_arg() moves the caller's position on. The
// value returned carries a reference for the caller; for 'o' it is the one the argument brought
// along, not a new one. An unknown letter reads no argument and gives null.
json_object *valueOfFormatLetter(char letter, va_list *args)
{
    switch (letter) {
    case 'b':
        return json_object_new_boolean(va_arg(*args, int) != 0);
    case 'i':
        return json_object_new_int(va_arg(*args, int));
    case 'f':
        return json_object_new_double(va_arg(*args, double));
    case 's': {
        const char *text = va_arg(*args, const char *);
        return text ? json_object_new_string(text) : nullptr;
    }
    case 'o':
        return va_arg(*args, json_object *);
    case 'n':
        va_arg(*args, void *);
        return nullptr;
    default:
        return nullptr;
    }
}

json_type requiredTypeOfLetter(char letter)
{
    switch (letter) {
    case 'b':
        return json_type_boolean;
    case 'i':
        return json_type_int;
    case 'f':
        return json_type_double;
    case 's':
        return json_type_string;
    default:
        return json_type_null;
    }
}

// Stores one scanned element. False ends the scan (a type mismatch).
bool scanFormatLetter(char letter, json_object *element, va_list *args, int *filled)
{
    // The pointer is lent: no reference is added, so a caller that keeps it beyond the scanned
    // value must count it up.
    if (letter == 'o') {
        *va_arg(*args, json_object **) = element;
        ++*filled;
        return true;
    }
    const json_type required = requiredTypeOfLetter(letter);
    if (required == json_type_null)
        return true; // not a value letter: the element is skipped
    // Types must match exactly, without conversion: the element 5 is an integer to json-c and does
    // not fill an f.
    if (json_object_get_type(element) != required)
        return false;
    switch (letter) {
    case 'b':
        *va_arg(*args, bool *) = json_object_get_boolean(element);
        break;
    case 'i':
        *va_arg(*args, int *) = json_object_get_int(element);
        break;
    case 'f':
        *va_arg(*args, double *) = json_object_get_double(element);
        break;
    case 's':
        *va_arg(*args, const char **) = json_object_get_string(element);
        break;
    }
    ++*filled;
    return true;
}

} // namespace

JsonValue JsonValue::newObject()
{
    return JsonValue(json_object_new_object());
}

JsonValue JsonValue::newArray()
{
    return JsonValue(json_object_new_array());
}

JsonValue JsonValue::null()
{
    return JsonValue();
}

JsonValue::JsonValue() : m_value(nullptr) { }

JsonValue::JsonValue(json_object *value) : m_value(value) { }

JsonValue::JsonValue(bool value) : m_value(json_object_new_boolean(value)) { }

JsonValue::JsonValue(int value) : m_value(json_object_new_int(value)) { }

JsonValue::JsonValue(double value) : m_value(json_object_new_double(value)) { }

JsonValue::JsonValue(const char *text) : m_value(json_object_new_string(text)) { }

JsonValue::JsonValue(const char *text, int length)
    : m_value(json_object_new_string_len(text, length))
{
}

// Passing the length keeps zero bytes inside the text, at which the const char * constructor would
// stop.
JsonValue::JsonValue(const std::string &text)
    : m_value(json_object_new_string_len(text.data(), int(text.size())))
{
}

JsonValue::JsonValue(const JsonValue &other) : m_value(json_object_get(other.m_value)) { }

JsonValue &JsonValue::operator=(const JsonValue &other)
{
    json_object *previous = m_value;
    // The new reference is taken before the old one is dropped, so that assigning a handle to
    // itself, or a member to the handle of its own object, does not free the value in between.
    m_value = json_object_get(other.m_value);
    json_object_put(previous);
    return *this;
}

JsonValue::~JsonValue()
{
    json_object_put(m_value);
}

int JsonValue::type() const
{
    return json_object_get_type(m_value);
}

bool JsonValue::toBool() const
{
    return m_value && json_object_get_boolean(m_value);
}

int JsonValue::toInt() const
{
    return m_value ? json_object_get_int(m_value) : 0;
}

double JsonValue::toDouble() const
{
    return m_value ? json_object_get_double(m_value) : 0.0;
}

// A string gives its bare characters, other types their JSON text. An empty handle gives the word
// null here, an empty string from toJson() and a null pointer from cString().
std::string JsonValue::toString() const
{
    if (!m_value)
        return "null";
    if (type() == String)
        return std::string(json_object_get_string(m_value),
                           size_t(json_object_get_string_len(m_value)));
    return json_object_get_string(m_value);
}

// The text belongs to the json-c value, so the pointer must not outlive the last reference to it.
const char *JsonValue::cString() const
{
    return m_value ? json_object_get_string(m_value) : nullptr;
}

std::string JsonValue::toJson() const
{
    if (!m_value)
        return std::string();
    size_t length = 0;
    const char *text = json_object_to_json_string_length(m_value, JSON_C_TO_STRING_SPACED, &length);
    return std::string(text, length);
}

JsonValue JsonValue::member(const std::string &key) const
{
    json_object *found = nullptr;
    if (type() != Object || !json_object_object_get_ex(m_value, key.c_str(), &found))
        return JsonValue();
    // json-c lends the member it found; the handle adopts what it gets, hence the extra reference.
    return JsonValue(json_object_get(found));
}

void JsonValue::setMember(const std::string &key, const JsonValue &value)
{
    // An empty handle becomes an object here. Copies made of it earlier stay empty, as there was
    // no value to share.
    if (!m_value)
        m_value = json_object_new_object();
    if (type() != Object)
        return;
    // The object takes over the reference added here and drops its reference to a value it held
    // under the same key.
    json_object_object_add(m_value, key.c_str(), json_object_get(value.m_value));
}

void JsonValue::removeMember(const std::string &key)
{
    if (type() == Object)
        json_object_object_del(m_value, key.c_str());
}

int JsonValue::size() const
{
    return type() == Array ? int(json_object_array_length(m_value)) : 0;
}

JsonValue JsonValue::at(int index) const
{
    if (type() != Array || index < 0)
        return JsonValue();
    return JsonValue(json_object_get(json_object_array_get_idx(m_value, size_t(index))));
}

int JsonValue::append(const JsonValue &value)
{
    if (!m_value)
        m_value = json_object_new_array();
    if (type() != Array)
        return -1;
    json_object *element = json_object_get(value.m_value);
    const int result = json_object_array_add(m_value, element);
    // json-c takes the reference over only on success, so after a failure it is given back here.
    if (result != 0)
        json_object_put(element);
    return result;
}

int JsonValue::setAt(int index, const JsonValue &value)
{
    if (!m_value)
        m_value = json_object_new_array();
    if (type() != Array || index < 0)
        return -1;
    json_object *element = json_object_get(value.m_value);
    // An index past the end lengthens the array and fills the gap with nulls: setAt(2, x) on an
    // empty handle gives [null, null, x].
    const int result = json_object_array_put_idx(m_value, size_t(index), element);
    if (result != 0)
        json_object_put(element);
    return result;
}

// Adds a reference that no handle owns. It needs a decRef() to match, since the destructor drops
// just the handle's own.
void JsonValue::incRef()
{
    json_object_get(m_value);
}

void JsonValue::decRef()
{
    json_object_put(m_value);
}

JsonValue JsonValue::build(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    JsonValue result = vbuild(format, args);
    va_end(args);
    return result;
}

JsonValue JsonValue::vbuild(const char *format, va_list args)
{
    va_list rest;
    // Where va_list is an array type, a parameter of that type is really a pointer and its address
    // would not suit the helper; the address of a local copy does.
    va_copy(rest, args);
    const bool isArray = *format == '[';
    if (isArray)
        ++format;
    JsonValue array = isArray ? newArray() : JsonValue();
    for (; *format && *format != ']'; ++format) {
        json_object *value = valueOfFormatLetter(*format, &rest);
        // Without a bracket the first letter makes the whole result and the rest of the format is
        // not read. With one, "[is]" with 5 and "a" gives [5, "a"].
        if (!isArray) {
            va_end(rest);
            return JsonValue(value);
        }
        json_object_array_add(array.m_value, value);
    }
    va_end(rest);
    return array;
}

int JsonValue::scan(const char *format, ...) const
{
    va_list args;
    va_start(args, format);
    const int filled = vscan(format, args);
    va_end(args);
    return filled;
}

// Returns how many arguments were filled. A mismatch ends the scan but keeps what was stored
// before it: "[is]" on [7, 8] stores 7 and returns 1.
int JsonValue::vscan(const char *format, va_list args) const
{
    if (!m_value)
        return 0;
    const bool isArray = *format == '[';
    if (isArray) {
        if (type() != Array)
            return 0;
        ++format;
    }
    va_list rest;
    va_copy(rest, args);
    int filled = 0;
    const int elementCount = size();
    for (int index = 0; *format && *format != ']'; ++format, ++index) {
        json_object *element = m_value;
        if (isArray) {
            element = index < elementCount ? json_object_array_get_idx(m_value, size_t(index))
                                           : nullptr;
            // A null element ends the scan just as the end of the array does, even under a letter
            // that would skip it.
            if (!element)
                break;
        }
        if (!scanFormatLetter(*format, element, &rest, &filled) || !isArray)
            break;
    }
    va_end(rest);
    return filled;
}

JsonValue JsonValue::parse(const std::string &text)
{
    json_tokener *tokener = json_tokener_new();
    // With -1 the parser reads up to and including the closing zero, which tells it that a bare
    // number such as 12 is finished.
    json_object *value = json_tokener_parse_ex(tokener, text.c_str(), -1);
    // Text that stops short leaves the tokener waiting for more, which counts as failed too. The
    // text null succeeds with an empty handle, so the result alone does not tell it from a
    // failure.
    const bool failed = json_tokener_get_error(tokener) != json_tokener_success;
    json_tokener_free(tokener);
    if (failed) {
        json_object_put(value);
        return JsonValue();
    }
    return JsonValue(value);
}

QAny JsonValue::toQAny() const
{
    switch (type()) {
    case Boolean:
        return QAny(bool(json_object_get_boolean(m_value)));
    case Int:
        return QAny(qint64(json_object_get_int64(m_value)));
    case Double:
        return QAny(json_object_get_double(m_value));
    case String:
        return QAny(stationCodec()->toUnicode(json_object_get_string(m_value),
                                              json_object_get_string_len(m_value)));
    case Array: {
        QAny list(QAny::List);
        for (int index = 0; index < size(); ++index)
            list.append(at(index).toQAny());
        return list;
    }
    case Object: {
        QAny hash(QAny::Hash);
        json_object_object_foreach(m_value, key, member)
        {
            hash[QString::fromUtf8(key)] = JsonValue(json_object_get(member)).toQAny();
        }
        return hash;
    }
    // JSON null becomes Invalid, not Null, although fromQAny() turns both into JSON null.
    default:
        return QAny(QAny::Invalid);
    }
}

JsonValue JsonValue::fromQAny(const QAny &value)
{
    switch (value.type()) {
    case QAny::Bool:
        return JsonValue(value.toBool());
    case QAny::Integer:
        // Integers keep their low 32 bits: 4294967298 becomes 2.
        return JsonValue(int(qint32(value.toLongLong())));
    case QAny::Double:
        return JsonValue(value.toDouble());
    case QAny::String:
        return JsonValue(value.toString().toUtf8().toStdString());
    case QAny::List: {
        JsonValue array = newArray();
        for (const QAny &element : *value.list())
            array.append(fromQAny(element));
        return array;
    }
    case QAny::Hash: {
        JsonValue object = newObject();
        for (const QString &key : value.keys())
            object.setMember(key.toUtf8().toStdString(), fromQAny(value.value(key)));
        return object;
    }
    default:
        return JsonValue();
    }
}

} // namespace Zuf
