/*
 * Reads typed members out of JSON results by key, giving each number a fallback for when it cannot
 * be read.
 */
#include "zufclientresults.h"

#include "jsonmembers.h"

namespace Zuf {

int ZufClientUserList::uid(int index) const
{
    return memberInt(m_value.at(index), "uid", -1);
}

int ZufClientUserList::fcnt(int index) const
{
    return memberInt(m_value.at(index), "fcnt", -1);
}

int ZufClientInfo::uid() const
{
    return memberInt(m_value, "uid", -1);
}

std::string ZufClientInfo::name() const
{
    return memberString(m_value, "name");
}

std::string ZufClientInfo::rfid() const
{
    return memberString(m_value, "rfid");
}

std::string ZufClientInfo::pin() const
{
    return memberString(m_value, "pin");
}

ZufClientInfo ZufClientInfoList::at(int index) const
{
    const JsonValue element = m_value.at(index);
    // An element that is not an object is replaced by an empty value, so the returned reader gives
    // its fallbacks.
    return ZufClientInfo(element.type() == JsonValue::Object ? element : JsonValue());
}

int ZufClientTemplateList::fid(int index) const
{
    return memberInt(m_value.at(index), "fid", -1);
}

std::string ZufClientTemplateList::data(int index) const
{
    return memberString(m_value.at(index), "data");
}

int ZufClientTemplateList::err(int index) const
{
    // Falls back to 0, unlike the -1 of the other numbers here.
    return memberInt(m_value.at(index), "err", 0);
}

} // namespace Zuf
