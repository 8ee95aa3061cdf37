/*
 * A JSON-RPC client over TCP whose operations each stand for one remote method, together with an
 * adapter for calls that come the other way. A ZufClientFunctor pairs a client with one of its
 * handlers, so requests from the terminal can end in onNotifyActivity() or onNotifySelection().
 * The last activity and the last selection are kept as members and read through accessors, apart
 * from the results of the calls.
 */
#pragma once

#include "jsontcpclient.h"
#include "zufclientexception.h"
#include "zufclientresults.h"

#include <string>

namespace Zuf {

// Declared ahead because the functor's Handler type names the class before its definition.
class ZufClient;

// Runs one member function of a terminal client as a registered method.
class ZufClientFunctor : public JsonRPCFunctor
{
public:
    using Handler = bool (ZufClient::*)(JsonRPCRequest &);

    ZufClientFunctor(ZufClient *client, Handler handler) : m_client(client), m_handler(handler) { }
    bool operator()(JsonRPCRequest &request) override;

private:
    // A plain pointer that does not keep the client alive, so the client must outlive its
    // functors.
    ZufClient *m_client;
    Handler m_handler;
};

// The client of a user terminal. Every operation is one remote call; failures are thrown as
// the ZufClientException family.
class ZufClient : public JsonTCPClient
{
public:
    ZufClient();
    ~ZufClient() override;

    // Hides the connect() of JsonTCPClient, so a call through a base reference runs the base
    // version instead.
    void connect(const std::string &host, int port);
    bool callAndWait(const std::string &method, const JsonValue &params);

    bool onNotifyActivity(JsonRPCRequest &request);
    bool onNotifySelection(JsonRPCRequest &request);
    // The reference follows later changes of the member; copy the value to keep it.
    const JsonValue &lastActivity() const { return m_lastActivity; }
    const JsonValue &lastSelection() const { return m_lastSelection; }

    void GetVersion(std::string &text, int &a, int &b, int &c);
    int GetProtocolVersion();
    bool IsProtocolSupported(int version);
    bool ServiceLogin(const std::string &login);
    bool Login(const std::string &login);
    JsonValue GetSync();
    bool LocalSync();
    bool SetSync(const JsonValue &value);
    bool ShowClock();
    bool ShowText(const std::string &text, int value);
    bool ShowChoice(const JsonValue &value);
    JsonValue GetSelection();
    bool SetDate(int year, int month, int day, int hour, int minute, int second);
    bool SetDate();
    bool RefreshUsers();
    ZufClientUserList GetUsers();
    ZufClientTemplateList GetTemplates(int uid);
    ZufClientTemplateList GetLocalTemplates(int uid);
    bool AddTemplate(int uid, int fid, const std::string &data, int err);
    bool AddInfo(int uid, const std::string &name, const std::string &rfid, const std::string &pin);
    ZufClientInfo GetInfo(int uid);
    ZufClientInfoList GetLocalInfos();
    bool DelInfo(int uid);
    bool Enroll(const JsonValue &value);
    bool IsEnrolling();
    bool DelTemplate(int uid, int fid);
    bool ClearUserDB();

private:
    bool callBool(const std::string &method, const JsonValue &params);
    JsonValue callObject(const std::string &method, const JsonValue &params);
    JsonValue callUnchecked(const std::string &method, const JsonValue &params);
    static JsonValue arrayOf(const JsonValue &value);

    JsonValue m_lastSelection;
    JsonValue m_lastActivity;
};

} // namespace Zuf
