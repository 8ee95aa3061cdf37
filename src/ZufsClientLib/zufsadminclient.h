#pragma once

#include "dbresult.h"
#include "jsontcpclient.h"
#include "qany.h"
#include "replyreader.h"
#include "zufsadminclientexception.h"
#include "zufsadminlists.h"
#include "zufsadminrecords.h"

#include <string>

namespace Zuf {

// The database server's protocol client: one typed, blocking operation per remote method.
// Every failure is thrown as the ZufsAdminClientException family.
class ZufsAdminClient : public JsonTCPClient
{
public:
    static constexpr int ProtocolVersion = 2050;

    ZufsAdminClient();
    ~ZufsAdminClient() override;

    // Connects and checks that the server speaks the protocol.
    void connect(const std::string &host, int port);
    // Waits longer than afterMs ask the server for its protocol on a second connection; no
    // answer within withinMs ends the wait as a time-out.
    void checkAnswersAfter(int afterMs, int withinMs);
    bool AdminLogin(const std::string &login);
    bool ExecClientDB(const std::string &sql);
    // The caller owns and deletes the result.
    DBResult *QueryClientDB(const std::string &sql);
    bool callAndWait(const std::string &method, const JsonValue &params);

    void GetVersion(std::string &text, int &major, int &minor, int &plevel);
    bool SetEkeyCSVFilePath(const std::string &path);
    std::string GetEkeyCSVFilePath();
    bool SetEkeyCSVDateFormat(const std::string &format);
    std::string GetEkeyCSVDateFormat();
    bool ChangePassword(const std::string &first, const std::string &second);

    DBResult *SelectFromTerminals(const std::string &first, const std::string &second);
    DBResult *SelectFromTerminalConfigs(const std::string &first, const std::string &second);
    DBResult *SelectFromAccessDefs(const std::string &first, const std::string &second);
    DBResult *SelectFromUserAccess(const std::string &first, const std::string &second);
    DBResult *SelectFromEvents(const std::string &first, const std::string &second);
    DBResult *SelectFromLogs(const std::string &first, const std::string &second);

    bool InsertIntoTerminals(const AdminTerminal &terminal);
    bool InsertIntoTerminalConfigs(const AdminTerminalConfig &config);
    bool InsertIntoAccessDefs(const AdminAccessDef &accessDef);
    bool InsertIntoUserAccess(const AdminUserAccess &userAccess);

    bool DeleteTerminal(const std::string &name);
    bool DeleteTerminalConfig(int id);
    bool DeleteAccessDef(int code);
    bool DeleteUserAccess(const std::string &name);

    bool AddUserInfo(int uid, const std::string &name, const std::string &rfid,
                     const std::string &pin);
    AdminUserInfo GetUserInfo(int uid);
    bool DelUserInfo(int uid);
    AdminUserTemplates GetUserTemplates(int uid);
    bool DelUserTemplate(int uid);
    bool DelUserTemplate(int uid, int fid);
    bool SyncUsersDB();
    bool Enroll(const std::string &text, const JsonValue &value);
    AdminTerminalStatus GetTerminalStatus();
    // False with the reply's error in out when the server answered with an error.
    bool ModuleCall(const std::string &first, const std::string &second, const JsonValue &args,
                    JsonValue &out);

protected:
    // While a query's reply is awaited, messages are read by the ReplyReader.
    int readInput(const char *bytes, int length) override;

private:
    // Keeps the awaited reply, or hands another message to the JSON-RPC engine.
    bool takeQueryMessage(const QAny &message);
    bool callBool(const std::string &method, const JsonValue &params);
    std::string callText(const std::string &method);
    DBResult *callQuery(const std::string &method, const JsonValue &params);
    JsonValue callArray(const std::string &method, const JsonValue &params);
    DBResult *selectFrom(const std::string &method, const std::string &first,
                         const std::string &second);
    bool insertInto(const std::string &method, const char *columns, const std::string &values,
                    size_t valuesLimit);

    ReplyReader m_replyReader;
    bool m_readingQueryReply;
    QAny m_queryReply; // the result of the last query's reply
};

} // namespace Zuf
