/*
 * Turns C++ calls into JSON-RPC requests and their replies into C++ values. A request method packs
 * its arguments into a JSON array and passes it, directly or through callBool, callObject or
 * callUnchecked, to callAndWait, which leaves the reply in m_result. That member is shared by all
 * requests, so a reply has to be read before the next request is made. Failures surface as
 * exceptions, not as return values. In the other direction, two registered handlers keep the
 * parameter of the latest notification of their kind.
 */
#include "zufclient.h"

#include <ctime>

namespace Zuf {

namespace {

// Keeps the one parameter of a notification; any other count is refused.
bool keepSingleParameter(const JsonRPCRequest &request, JsonValue *target)
{
    // A refused notification leaves the target as it was, so the value of the last accepted one
    // survives.
    if (request.params->size() != 1)
        return false;
    *target = request.params->at(0);
    return true;
}

} // namespace

bool ZufClientFunctor::operator()(JsonRPCRequest &request)
{
    return (m_client->*m_handler)(request);
}

ZufClient::ZufClient()
{
    // The names are matched against what the peer sends, so they must stay spelled as in the
    // protocol; each functor binds its handler to this instance.
    registerMethod("NotifyActivity", new ZufClientFunctor(this, &ZufClient::onNotifyActivity));
    registerMethod("NotifySelection", new ZufClientFunctor(this, &ZufClient::onNotifySelection));
}

ZufClient::~ZufClient() = default;

void ZufClient::connect(const std::string &host, int port)
{
    // The base class reports failure by its return value; here it becomes an exception, so a
    // normal return means the connection was made.
    if (!JsonTCPClient::connect(host, port))
        throw ZufClientConnectionException();
}

bool ZufClient::callAndWait(const std::string &method, const JsonValue &params)
{
    // The wait starts only if the request was sent. The result is true or an exception, never
    // false, which is why callers ignore it and go straight to m_result.
    if (call(method, params) && waitReply())
        return true;
    // A cancelled call fails like a broken one; the flag tells them apart, so it is checked before
    // the general connection error is thrown.
    if (m_cancelled)
        throw ZufClientCancelException();
    throw ZufClientConnectionException();
}

bool ZufClient::onNotifyActivity(JsonRPCRequest &request)
{
    return keepSingleParameter(request, &m_lastActivity);
}

bool ZufClient::onNotifySelection(JsonRPCRequest &request)
{
    return keepSingleParameter(request, &m_lastSelection);
}

bool ZufClient::callBool(const std::string &method, const JsonValue &params)
{
    callAndWait(method, params);
    bool answer = false;
    // One value must have been converted. A reply that is no boolean throws, so a returned false
    // is the server's own answer and not a sign of failure.
    if (m_result.scan("b", &answer) != 1)
        throw ZufClientConnectionException();
    return answer;
}

JsonValue ZufClient::callObject(const std::string &method, const JsonValue &params)
{
    callAndWait(method, params);
    // Stricter than callUnchecked: an array, a number or any other type counts as a connection
    // failure.
    if (m_result.type() != JsonValue::Object)
        throw ZufClientConnectionException();
    return m_result;
}

JsonValue ZufClient::callUnchecked(const std::string &method, const JsonValue &params)
{
    // The reply goes on whatever its type, so the list and info classes built from it must cope
    // with unexpected content.
    callAndWait(method, params);
    return m_result;
}

JsonValue ZufClient::arrayOf(const JsonValue &value)
{
    // Parameters are positional, so a lone value still needs an array around it: an object
    // {"uid":7} is sent as [{"uid":7}].
    JsonValue array = JsonValue::newArray();
    array.append(value);
    return array;
}

void ZufClient::GetVersion(std::string &text, int &a, int &b, int &c)
{
    callAndWait("GetVersion", JsonValue::build("[]"));
    const char *versionText = nullptr;
    // All four elements must match, a string and three integers; the caller's text is assigned
    // only after that check.
    if (m_result.scan("[siii]", &versionText, &a, &b, &c) != 4)
        throw ZufClientConnectionException();
    text = versionText;
}

int ZufClient::GetProtocolVersion()
{
    callAndWait("GetProtocolVersion", JsonValue::build("[]"));
    int version = 0;
    if (m_result.scan("i", &version) != 1)
        throw ZufClientConnectionException();
    return version;
}

bool ZufClient::IsProtocolSupported(int version)
{
    return callBool("IsProtocolSupported", JsonValue::build("[i]", version));
}

bool ZufClient::ServiceLogin(const std::string &login)
{
    return callBool("ServiceLogin", JsonValue::build("[s]", login.c_str()));
}

bool ZufClient::Login(const std::string &login)
{
    return callBool("Login", JsonValue::build("[s]", login.c_str()));
}

JsonValue ZufClient::GetSync()
{
    return callObject("GetSync", JsonValue::build("[]"));
}

bool ZufClient::LocalSync()
{
    return callBool("LocalSync", JsonValue::build("[]"));
}

bool ZufClient::SetSync(const JsonValue &value)
{
    return callBool("SetSync", arrayOf(value));
}

bool ZufClient::ShowClock()
{
    return callBool("ShowClock", JsonValue::build("[]"));
}

bool ZufClient::ShowText(const std::string &text, int value)
{
    // The format letters must agree with the arguments in number, order and type: s takes a C
    // string, hence c_str(), and i an int.
    return callBool("ShowText", JsonValue::build("[si]", text.c_str(), value));
}

bool ZufClient::ShowChoice(const JsonValue &value)
{
    return callBool("ShowChoice", arrayOf(value));
}

JsonValue ZufClient::GetSelection()
{
    return callObject("GetSelection", JsonValue::build("[]"));
}

bool ZufClient::SetDate(int year, int month, int day, int hour, int minute, int second)
{
    return callBool("SetDate",
                    JsonValue::build("[iiiiii]", year, month, day, hour, minute, second));
}

bool ZufClient::SetDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    // The tm structure counts years from 1900 and months from 0: March 2024 is held as 124 and 2
    // and is sent as 2024 and 3. The time is local to this machine's time zone.
    return SetDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min, local.tm_sec);
}

bool ZufClient::RefreshUsers()
{
    return callBool("RefreshUsers", JsonValue::build("[]"));
}

ZufClientUserList ZufClient::GetUsers()
{
    return ZufClientUserList(callUnchecked("GetUsers", JsonValue::build("[]")));
}

ZufClientTemplateList ZufClient::GetTemplates(int uid)
{
    return ZufClientTemplateList(callUnchecked("GetTemplates", JsonValue::build("[i]", uid)));
}

ZufClientTemplateList ZufClient::GetLocalTemplates(int uid)
{
    return ZufClientTemplateList(callUnchecked("GetLocalTemplates", JsonValue::build("[i]", uid)));
}

bool ZufClient::AddTemplate(int uid, int fid, const std::string &data, int err)
{
    JsonValue entry = JsonValue::newObject();
    entry.setMember("uid", JsonValue(uid));
    entry.setMember("fid", JsonValue(fid));
    entry.setMember("data", JsonValue(data));
    entry.setMember("err", JsonValue(err));
    return callBool("AddTemplate", arrayOf(entry));
}

bool ZufClient::AddInfo(int uid, const std::string &name, const std::string &rfid,
                        const std::string &pin)
{
    JsonValue info = JsonValue::newObject();
    info.setMember("uid", JsonValue(uid));
    info.setMember("name", JsonValue(name));
    info.setMember("rfid", JsonValue(rfid));
    info.setMember("pin", JsonValue(pin));
    return callBool("AddInfo", arrayOf(info));
}

ZufClientInfo ZufClient::GetInfo(int uid)
{
    return ZufClientInfo(callUnchecked("GetInfo", JsonValue::build("[i]", uid)));
}

ZufClientInfoList ZufClient::GetLocalInfos()
{
    return ZufClientInfoList(callUnchecked("GetLocalInfos", JsonValue::build("[]")));
}

bool ZufClient::DelInfo(int uid)
{
    return callBool("DelInfo", JsonValue::build("[i]", uid));
}

bool ZufClient::Enroll(const JsonValue &value)
{
    return callBool("Enroll", arrayOf(value));
}

bool ZufClient::IsEnrolling()
{
    return callBool("IsEnrolling", JsonValue::build("[]"));
}

bool ZufClient::DelTemplate(int uid, int fid)
{
    // The fields travel as one object, unlike the plain number of DelInfo: DelTemplate(7, 2) sends
    // [{"uid":7,"fid":2}], while DelInfo(7) sends [7].
    JsonValue entry = JsonValue::newObject();
    entry.setMember("uid", JsonValue(uid));
    entry.setMember("fid", JsonValue(fid));
    return callBool("DelTemplate", arrayOf(entry));
}

bool ZufClient::ClearUserDB()
{
    return callBool("ClearUserDB", JsonValue::build("[]"));
}

} // namespace Zuf
