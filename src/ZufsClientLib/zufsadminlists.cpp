/*
 * Reads management replies and builds the label and finger lists. The status, user and template
 * readers look up one member of one element per call and fall back when it cannot be read. The
 * label and finger lists work both ways: add() appends objects, get() reads a pair back, and
 * fromJson() replaces the whole list.
 */
#include "zufsadminlists.h"

#include "jsonmembers.h"

namespace Zuf {

namespace {

// Reads both members of element index when they are present; false leaves the outputs alone.
bool readPairOfElement(const JsonValue &list, int index, const char *firstKey, JsonValue *first,
                       const char *secondKey, JsonValue *second)
{
    const JsonValue element = list.at(index);
    const JsonValue firstValue = element.member(firstKey);
    const JsonValue secondValue = element.member(secondKey);
    // Both members are checked before either output is written, so a caller never gets half a
    // pair.
    if (!firstValue.isValid() || !secondValue.isValid())
        return false;
    *first = firstValue;
    *second = secondValue;
    return true;
}

// The parsed text, or a new empty array when it does not parse.
bool parseListText(const std::string &text, JsonValue *list)
{
    // The old list is replaced in either case; after a failed parse its entries are gone.
    const JsonValue parsed = JsonValue::parse(text);
    *list = parsed.isValid() ? parsed : JsonValue::newArray();
    return parsed.isValid();
}

} // namespace

std::string AdminTerminalStatus::name(int index) const
{
    return memberString(m_value.at(index), "name");
}

bool AdminTerminalStatus::enrolling(int index) const
{
    // A missing member also reads as false, so false does not prove that the server sent it.
    return memberBool(m_value.at(index), "enrolling");
}

bool AdminTerminalStatus::active(int index) const
{
    return memberBool(m_value.at(index), "active");
}

bool AdminTerminalStatus::need_sync(int index) const
{
    return memberBool(m_value.at(index), "need_sync");
}

std::string AdminTerminalStatus::type(int index) const
{
    return memberString(m_value.at(index), "type");
}

int AdminTerminalStatus::ver_major(int index) const
{
    // The -1 keeps a missing number apart from a real version 0.
    return memberInt(m_value.at(index), "ver_major", -1);
}

int AdminTerminalStatus::ver_minor(int index) const
{
    return memberInt(m_value.at(index), "ver_minor", -1);
}

int AdminTerminalStatus::ver_plevel(int index) const
{
    return memberInt(m_value.at(index), "ver_plevel", -1);
}

int AdminTerminalStatus::error(int index) const
{
    return memberInt(m_value.at(index), "error", -1);
}

int AdminUserInfo::uid(int index) const
{
    return memberInt(m_value.at(index), "uid", -1);
}

std::string AdminUserInfo::name(int index) const
{
    return memberString(m_value.at(index), "name");
}

std::string AdminUserInfo::rfid(int index) const
{
    return memberString(m_value.at(index), "rfid");
}

std::string AdminUserInfo::pin(int index) const
{
    return memberString(m_value.at(index), "pin");
}

int AdminUserTemplates::uid(int index) const
{
    return memberInt(m_value.at(index), "uid", -1);
}

int AdminUserTemplates::fid(int index) const
{
    return memberInt(m_value.at(index), "fid", -1);
}

int AdminUserTemplates::err(int index) const
{
    // Falls back to -1, whereas ZufClientTemplateList::err() gives 0 for the same key.
    return memberInt(m_value.at(index), "err", -1);
}

void AdminLabelList::add(const std::string &label, int code, const std::string &sublabel)
{
    JsonValue entry = JsonValue::newObject();
    entry.setMember("label", JsonValue(label));
    entry.setMember("code", JsonValue(code));
    // The key is left out for an empty text: add("Door", 3, "") appends {"label": "Door", "code":
    // 3}.
    if (!sublabel.empty())
        entry.setMember("sublabel", JsonValue(sublabel));
    m_value.append(entry);
}

// Leaves label and code untouched when it returns false. The sublabel is not handed out here; it
// can be reached through value() or toJson().
bool AdminLabelList::get(int index, std::string &label, int &code) const
{
    JsonValue labelValue;
    JsonValue codeValue;
    if (!readPairOfElement(m_value, index, "label", &labelValue, "code", &codeValue))
        return false;
    label = labelValue.toString();
    code = codeValue.toInt();
    return true;
}

bool AdminLabelList::fromJson(const std::string &text)
{
    return parseListText(text, &m_value);
}

void AdminFingerList::add(int finger, int code)
{
    JsonValue entry = JsonValue::newObject();
    entry.setMember("finger", JsonValue(finger));
    entry.setMember("code", JsonValue(code));
    m_value.append(entry);
}

// Needs both "finger" and "code" in the element; otherwise the outputs keep their values.
bool AdminFingerList::get(int index, int &finger, int &code) const
{
    JsonValue fingerValue;
    JsonValue codeValue;
    if (!readPairOfElement(m_value, index, "finger", &fingerValue, "code", &codeValue))
        return false;
    finger = fingerValue.toInt();
    code = codeValue.toInt();
    return true;
}

// False leaves an empty array, so add() can go on from there.
bool AdminFingerList::fromJson(const std::string &text)
{
    return parseListText(text, &m_value);
}

} // namespace Zuf
