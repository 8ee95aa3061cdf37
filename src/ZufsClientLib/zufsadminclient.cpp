/*
 * Turns management operations into blocking JSON-RPC calls, and their replies into plain values,
 * list readers or database results. The operations pack their arguments into a JSON array and go
 * through helpers that end in callAndWait() and throw when the result has the wrong shape. Other
 * calls find their answer in the inherited m_result, but a query switches readInput() to
 * m_replyReader, and takeQueryMessage() leaves the result in m_queryReply. These members are
 * reused by the next call, so an answer has to be taken out before another call starts.
 */
#include "zufsadminclient.h"

#include "qanydbresult.h"

#include <QScopedValueRollback>

namespace Zuf {

namespace {

// The values text of an insert: values in column order, separated by a comma and a blank.
class InsertValuesText
{
public:
    // Doubles each single quote inside the text, as SQL literals need: O'Neil becomes 'O''Neil'.
    // An empty text still adds '', which keeps later values in step with their columns.
    InsertValuesText &quoted(const std::string &text)
    {
        separate();
        m_text += '\'';
        for (char c : text) {
            if (c == '\'')
                m_text += '\'';
            m_text += c;
        }
        m_text += '\'';
        return *this;
    }
    InsertValuesText &number(int value)
    {
        separate();
        m_text += std::to_string(value);
        return *this;
    }
    // Writes the number as a text literal, so 7 becomes '7'.
    InsertValuesText &quotedNumber(int value) { return quoted(std::to_string(value)); }
    const std::string &text() const { return m_text; }

private:
    void separate()
    {
        // Only the first value goes without a separator: number(4) and then quoted("x") give 4,
        // 'x'.
        if (!m_text.empty())
            m_text += ", ";
    }

    std::string m_text;
};

// The limits count the bytes of the finished text, including quotes, doubled quotes and
// separators. The limit itself still passes: 511 bytes are sent, 512 are not.
const size_t InsertValuesLimit = 511;
const size_t UserAccessValuesLimit = 1023;

// The question every connection starts with, and the one the answer check asks.
const char ProtocolQuestion[] = "IsProtocolSupported";

// Gives [2050]. Shared by connect() and the answer check, so both ask about the same version.
JsonValue protocolParams()
{
    return JsonValue::build("[i]", ZufsAdminClient::ProtocolVersion);
}

// A member that is there and not null, as a json-c value is valid.
bool isSet(const QAny &message, const char *key)
{
    const QAny member = message.value(QLatin1String(key));
    // An explicit null counts as unset, so a reply with "error": null is not taken for an error.
    return member.type() != QAny::Null && member.type() != QAny::Invalid;
}

} // namespace

ZufsAdminClient::ZufsAdminClient()
    : m_replyReader(InputCap), m_readingQueryReply(false), m_queryReply(QAny::Invalid)
{
}

ZufsAdminClient::~ZufsAdminClient() = default;

bool ZufsAdminClient::callAndWait(const std::string &method, const JsonValue &params)
{
    // Returns true or throws, which is why the helpers below ignore the return value. If call()
    // fails, there is no wait.
    if (call(method, params) && waitReply())
        return true;
    // Cancelling is tested first, so it wins when both flags are set; whatever remains is a
    // connection error. The time-out exception derives from the connection exception, so a caller
    // telling them apart must catch the time-out first.
    if (m_cancelled)
        throw ZufsAdminClientCancelException();
    if (m_timedOut)
        throw ZufsAdminClientTimeoutException();
    throw ZufsAdminClientConnectionException();
}

void ZufsAdminClient::connect(const std::string &host, int port)
{
    // The qualified name is needed; a plain connect() would call this method again.
    if (!JsonTCPClient::connect(host, port))
        throw ZufsAdminClientConnectionException();
    // The connection stays open after a refusal.
    if (!callBool(ProtocolQuestion, protocolParams()))
        throw ZufsAdminClientProtocolException();
}

void ZufsAdminClient::checkAnswersAfter(int afterMs, int withinMs)
{
    setAnswerCheck({ afterMs, withinMs, ProtocolQuestion, protocolParams() });
}

bool ZufsAdminClient::AdminLogin(const std::string &login)
{
    return callBool("AdminLogin", JsonValue::build("[s]", login.c_str()));
}

bool ZufsAdminClient::ExecClientDB(const std::string &sql)
{
    return callBool("ExecClientDB", JsonValue::build("[s]", sql.c_str()));
}

DBResult *ZufsAdminClient::QueryClientDB(const std::string &sql)
{
    return callQuery("QueryClientDB", JsonValue::build("[s]", sql.c_str()));
}

bool ZufsAdminClient::callBool(const std::string &method, const JsonValue &params)
{
    callAndWait(method, params);
    bool answer = false;
    // Anything but a single boolean is thrown as a connection error, so false from here is the
    // server's own answer.
    if (m_result.scan("b", &answer) != 1)
        throw ZufsAdminClientConnectionException();
    return answer;
}

std::string ZufsAdminClient::callText(const std::string &method)
{
    callAndWait(method, JsonValue::build("[]"));
    const char *text = nullptr;
    // The scan only proves that the result is a string; the returned copy is made from m_result
    // itself.
    if (m_result.scan("s", &text) != 1)
        throw ZufsAdminClientConnectionException();
    return m_result.toString();
}

// The reply is read once, straight into the result's values.
DBResult *ZufsAdminClient::callQuery(const std::string &method, const JsonValue &params)
{
    // An earlier query may have thrown halfway; its result or partial bytes must not mix with this
    // reply.
    m_queryReply = QAny(QAny::Invalid);
    m_replyReader.reset();
    // A message the engine has begun to collect goes on in the reader.
    const std::string begun = inBuffer();
    // Cleared only after the copy above, so that the engine does not see the same bytes again when
    // it next reads.
    clearInBuffer();
    if (!begun.empty() && m_replyReader.take(begun.data(), int(begun.size())) < 0)
        throw ZufsAdminClientConnectionException();
    {
        // Switches the reader off again even when callAndWait() throws. Left on, it would put the
        // reply to a later callBool() into m_queryReply and not into m_result.
        const QScopedValueRollback<bool> reading(m_readingQueryReply, true);
        callAndWait(method, params);
    }
    const QAny answer = m_queryReply;
    // Emptied so that the client does not hold on to the rows beside the returned result.
    m_queryReply = QAny(QAny::Invalid);
    if (answer.type() != QAny::Hash)
        throw ZufsAdminClientConnectionException();
    // A hash with only "error" is accepted as well, so that kind of failure reaches the caller
    // inside the DBResult and not as an exception.
    if (!isSet(answer, "data") && !isSet(answer, "error"))
        throw ZufsAdminClientConnectionException();
    return new QAnyDBResult(answer);
}

// Returns the number of messages handled, or -1 on failure. If 100 bytes hold a server request of
// 40 and the awaited reply of 60, the loop runs twice and returns 2; any bytes after the reply
// would go to the base class.
int ZufsAdminClient::readInput(const char *bytes, int length)
{
    int messages = 0;
    while (m_readingQueryReply && !m_replied && length > 0) {
        const int taken = m_replyReader.take(bytes, length);
        if (taken < 0)
            return -1;
        bytes += taken;
        length -= taken;
        // The message is still incomplete; the reader keeps its part until the next bytes arrive.
        if (!m_replyReader.hasMessage())
            return messages;
        if (!takeQueryMessage(m_replyReader.takeMessage()))
            return -1;
        ++messages;
    }
    if (length <= 0)
        return messages;
    // Reached outside a query, or with bytes that follow the awaited reply. The engine's count is
    // added to ours, but its failure must not be summed.
    const int more = JsonTCPClient::readInput(bytes, length);
    return more < 0 ? -1 : messages + more;
}

// A request of the server, or a reply to another call, goes the engine's way as before.
bool ZufsAdminClient::takeQueryMessage(const QAny &message)
{
    const bool request = isSet(message, "method") && isSet(message, "params");
    const qint64 id = message.value(QStringLiteral("id")).toLongLong();
    // m_nextId is already one past the call being awaited: when it is 8, only a reply with id 7 is
    // kept.
    if (message.type() != QAny::Hash || request || id != m_nextId - 1) {
        // The engine parses text, so the message is turned back into JSON for it.
        const std::string text = message.toJson().toUtf8().toStdString();
        return processInput(text) >= 0;
    }
    // A reply with neither result nor error set is malformed; false makes readInput() fail.
    if (!isSet(message, "result") && !isSet(message, "error"))
        return false;
    // Stops the loop in readInput(), so that following bytes go to the engine.
    m_replied = true;
    // In an error reply the result is no hash, so callQuery() throws.
    m_queryReply = message.value(QStringLiteral("result"));
    m_error = JsonValue::fromQAny(message.value(QStringLiteral("error")));
    return true;
}

JsonValue ZufsAdminClient::callArray(const std::string &method, const JsonValue &params)
{
    callAndWait(method, params);
    // The list readers do not check the shape themselves, so a result that is no array is stopped
    // here.
    if (m_result.type() != JsonValue::Array)
        throw ZufsAdminClientConnectionException();
    return m_result;
}

void ZufsAdminClient::GetVersion(std::string &text, int &major, int &minor, int &plevel)
{
    callAndWait("GetVersion", JsonValue::build("[]"));
    const char *versionText = nullptr;
    // All four elements must match. The numbers are scanned straight into the caller's variables,
    // while text is assigned only after the check.
    if (m_result.scan("[siii]", &versionText, &major, &minor, &plevel) != 4)
        throw ZufsAdminClientConnectionException();
    text = versionText;
}

bool ZufsAdminClient::SetEkeyCSVFilePath(const std::string &path)
{
    return callBool("SetEkeyCSVFilePath", JsonValue::build("[s]", path.c_str()));
}

std::string ZufsAdminClient::GetEkeyCSVFilePath()
{
    return callText("GetEkeyCSVFilePath");
}

bool ZufsAdminClient::SetEkeyCSVDateFormat(const std::string &format)
{
    return callBool("SetEkeyCSVDateFormat", JsonValue::build("[s]", format.c_str()));
}

std::string ZufsAdminClient::GetEkeyCSVDateFormat()
{
    return callText("GetEkeyCSVDateFormat");
}

bool ZufsAdminClient::ChangePassword(const std::string &first, const std::string &second)
{
    return callBool("ChangePassword", JsonValue::build("[ss]", first.c_str(), second.c_str()));
}

// An empty second text is left out, so the server gets one parameter and not two. The returned
// object belongs to the caller, as with QueryClientDB().
DBResult *ZufsAdminClient::selectFrom(const std::string &method, const std::string &first,
                                      const std::string &second)
{
    const JsonValue params = second.empty()
        ? JsonValue::build("[s]", first.c_str())
        : JsonValue::build("[ss]", first.c_str(), second.c_str());
    return callQuery(method, params);
}

DBResult *ZufsAdminClient::SelectFromTerminals(const std::string &first, const std::string &second)
{
    return selectFrom("SelectFromTerminals", first, second);
}

DBResult *ZufsAdminClient::SelectFromTerminalConfigs(const std::string &first,
                                                     const std::string &second)
{
    return selectFrom("SelectFromTerminalConfigs", first, second);
}

DBResult *ZufsAdminClient::SelectFromAccessDefs(const std::string &first, const std::string &second)
{
    return selectFrom("SelectFromAccessDefs", first, second);
}

DBResult *ZufsAdminClient::SelectFromUserAccess(const std::string &first, const std::string &second)
{
    return selectFrom("SelectFromUserAccess", first, second);
}

DBResult *ZufsAdminClient::SelectFromEvents(const std::string &first, const std::string &second)
{
    return selectFrom("SelectFromEvents", first, second);
}

DBResult *ZufsAdminClient::SelectFromLogs(const std::string &first, const std::string &second)
{
    return selectFrom("SelectFromLogs", first, second);
}

// False means either that the text was too long and nothing was sent, or that the server answered
// false; the caller cannot tell which.
bool ZufsAdminClient::insertInto(const std::string &method, const char *columns,
                                 const std::string &values, size_t valuesLimit)
{
    // A text over the server's limit is not sent at all rather than cut inside a value.
    if (values.size() > valuesLimit)
        return false;
    return callBool(method, JsonValue::build("[ss]", columns, values.c_str()));
}

bool ZufsAdminClient::InsertIntoTerminals(const AdminTerminal &terminal)
{
    // The values carry no names, so they must be added in the order of the column list below.
    InsertValuesText values;
    values.quoted(terminal.name)
        .number(terminal.type)
        .quoted(terminal.toka_id)
        .quoted(terminal.company)
        .quoted(terminal.ip_addr)
        .quoted(terminal.access_code)
        .number(terminal.active);
    return insertInto("InsertIntoTerminals",
                      "name, type, toka_id, company, ip_addr, access_code, active", values.text(),
                      InsertValuesLimit);
}

bool ZufsAdminClient::InsertIntoTerminalConfigs(const AdminTerminalConfig &config)
{
    InsertValuesText values;
    // A negative id means none is given, while 0 is a real id. This test and the one choosing the
    // columns must agree, or each value would shift by one column.
    if (config.id >= 0)
        values.number(config.id);
    values.number(config.type)
        .quoted(config.terminal_name)
        .quoted(config.condition)
        .quoted(config.config)
        .quoted(config.data);
    const char *columns = config.id >= 0 ? "id, type, terminal_name, condition, config, data"
                                         : "type, terminal_name, condition, config, data";
    return insertInto("InsertIntoTerminalConfigs", columns, values.text(), InsertValuesLimit);
}

bool ZufsAdminClient::InsertIntoAccessDefs(const AdminAccessDef &accessDef)
{
    InsertValuesText values;
    // Code and flags go as quoted literals here, unlike the numbers of the other inserts.
    values.quotedNumber(accessDef.code)
        .quoted(accessDef.description)
        .quotedNumber(accessDef.flags)
        .quoted(accessDef.data);
    return insertInto("InsertIntoAccessDefs", "code, description, flags, data", values.text(),
                      InsertValuesLimit);
}

bool ZufsAdminClient::InsertIntoUserAccess(const AdminUserAccess &userAccess)
{
    InsertValuesText values;
    // The level is not taken from the record: new access rows always start at level 0.
    values.number(userAccess.uid)
        .quoted(userAccess.name)
        .quoted(userAccess.password)
        .number(0)
        .quoted(userAccess.flags)
        .number(userAccess.active);
    // The list still names level, because the fixed 0 takes that place in the values.
    return insertInto("InsertIntoUserAccess", "uid, name, password, level, flags, active",
                      values.text(), UserAccessValuesLimit);
}

bool ZufsAdminClient::DeleteTerminal(const std::string &name)
{
    return callBool("DeleteTerminal", JsonValue::build("[s]", name.c_str()));
}

bool ZufsAdminClient::DeleteTerminalConfig(int id)
{
    return callBool("DeleteTerminalConfig", JsonValue::build("[i]", id));
}

bool ZufsAdminClient::DeleteAccessDef(int code)
{
    return callBool("DeleteAccessDef", JsonValue::build("[i]", code));
}

bool ZufsAdminClient::DeleteUserAccess(const std::string &name)
{
    return callBool("DeleteUserAccess", JsonValue::build("[s]", name.c_str()));
}

bool ZufsAdminClient::AddUserInfo(int uid, const std::string &name, const std::string &rfid,
                                  const std::string &pin)
{
    return callBool("AddUserInfo",
                    JsonValue::build("[isss]", uid, name.c_str(), rfid.c_str(), pin.c_str()));
}

AdminUserInfo ZufsAdminClient::GetUserInfo(int uid)
{
    return AdminUserInfo(callArray("GetUserInfo", JsonValue::build("[i]", uid)));
}

bool ZufsAdminClient::DelUserInfo(int uid)
{
    return callBool("DelUserInfo", JsonValue::build("[i]", uid));
}

AdminUserTemplates ZufsAdminClient::GetUserTemplates(int uid)
{
    return AdminUserTemplates(callArray("GetUserTemplates", JsonValue::build("[i]", uid)));
}

bool ZufsAdminClient::DelUserTemplate(int uid)
{
    return callBool("DelUserTemplate", JsonValue::build("[i]", uid));
}

// Calls the same remote method as the overload above; only the second parameter tells the two
// apart.
bool ZufsAdminClient::DelUserTemplate(int uid, int fid)
{
    return callBool("DelUserTemplate", JsonValue::build("[ii]", uid, fid));
}

bool ZufsAdminClient::SyncUsersDB()
{
    return callBool("SyncUsersDB", JsonValue::build("[]"));
}

bool ZufsAdminClient::Enroll(const std::string &text, const JsonValue &value)
{
    JsonValue params = JsonValue::build("[s]", text.c_str());
    // Appended as a JSON element of its own, giving ["text", value].
    params.append(value);
    return callBool("Enroll", params);
}

AdminTerminalStatus ZufsAdminClient::GetTerminalStatus()
{
    return AdminTerminalStatus(callArray("GetTerminalStatus", JsonValue::build("[]")));
}

// A reply without a result is not thrown here but returned as false; lost connections, time-outs
// and cancelling still throw from callAndWait().
bool ZufsAdminClient::ModuleCall(const std::string &first, const std::string &second,
                                 const JsonValue &args, JsonValue &out)
{
    JsonValue params = JsonValue::build("[ss]", first.c_str(), second.c_str());
    params.append(args);
    callAndWait("ModuleCall", params);
    out = m_result;
    // Only a null result counts as failure; a result of false or an empty array returns true and
    // is left in out.
    if (out.type() != JsonValue::Null)
        return true;
    out = m_error;
    return false;
}

} // namespace Zuf
