#pragma once

#include "jsonrpc.h"
#include "zufsocket.h"

#include <string>

namespace Zuf {

// While a reply is awaited longer than afterMs, the server is asked method(params) on a
// connection of its own; a question unanswered within withinMs ends the wait as a time-out.
// Off while afterMs or withinMs is 0 or less.
struct AnswerCheckPlan
{
    int afterMs = 0;
    int withinMs = 0;
    std::string method;
    JsonValue params;

    bool isOn() const { return afterMs > 0 && withinMs > 0; }
};

// The JSON-RPC engine on a TCP socket with a synchronous call: send a request with a
// fresh id, then flush and poll until the reply with that id has arrived.
class JsonTCPClient : public JsonRPC
{
public:
    static constexpr int DefaultConnectTimeoutMs = 3000;
    static constexpr int DefaultReplyTimeoutMs = 6000;
    // The longest message taken from the server, in bytes.
    static constexpr int InputCap = 102400000;

    JsonTCPClient();
    ~JsonTCPClient() override;

    bool connect(const std::string &host, int port);
    void disconnect();
    bool call(const std::string &method, const JsonValue &params);
    // A negative time-out waits without limit.
    void setTimeouts(int connectMs, int replyMs);
    void setAnswerCheck(const AnswerCheckPlan &plan);
    // Waits for the reply until the reply time-out or a failed answer check, either of which
    // ends the connection like a failed wait and sets timedOut.
    bool waitReply();
    bool timedOut() const { return m_timedOut; }
    void cancel() { m_cancelled = true; }

    int flush();
    int poll();
    bool pollOnce();
    bool step();
    // Reads what has arrived within waitMs; the messages processed, or -1 on a broken stream.
    int pollFor(int waitMs);
    // The reply to the last call has arrived.
    bool replied() const { return m_replied; }

    void handleResponse(int id, const JsonValue &result, const JsonValue &error) override;

    Socket &socket() { return m_socket; }
    const Socket &socket() const { return m_socket; }
    const JsonValue &result() const { return m_result; }
    const JsonValue &error() const { return m_error; }

protected:
    // Takes bytes that have arrived: the messages completed, or -1 when the stream cannot go on.
    virtual int readInput(const char *bytes, int length);

    Socket m_socket;
    std::string m_host;
    int m_port;
    int m_connectTimeoutMs;
    int m_replyTimeoutMs;
    AnswerCheckPlan m_answerCheck;
    bool m_timedOut;
    int m_nextId;
    bool m_cancelled;
    bool m_replied;
    JsonValue m_result;
    JsonValue m_error;
};

} // namespace Zuf
