#pragma once

#include "jsonrpc.h"
#include "zufsocket.h"

namespace Zuf {

// The JSON-RPC engine on a TCP socket with a synchronous call: send a request with a
// fresh id, then flush and poll until the reply with that id has arrived.
class JsonTCPClient : public JsonRPC
{
public:
    static constexpr int DefaultConnectTimeoutMs = 3000;
    static constexpr int DefaultReplyTimeoutMs = 6000;

    JsonTCPClient();
    ~JsonTCPClient() override;

    bool connect(const std::string &host, int port);
    void disconnect();
    bool call(const std::string &method, const JsonValue &params);
    // A negative time-out waits without limit.
    void setTimeouts(int connectMs, int replyMs);
    // Waits for the reply until the reply time-out, which ends the connection like a failed
    // wait and sets timedOut.
    bool waitReply();
    bool timedOut() const { return m_timedOut; }
    void cancel() { m_cancelled = true; }

    int flush();
    int poll();
    bool pollOnce();
    bool step();

    void handleResponse(int id, const JsonValue &result, const JsonValue &error) override;

    Socket &socket() { return m_socket; }
    const Socket &socket() const { return m_socket; }
    const JsonValue &result() const { return m_result; }
    const JsonValue &error() const { return m_error; }

protected:
    int pollFor(int waitMs);

    Socket m_socket;
    int m_connectTimeoutMs;
    int m_replyTimeoutMs;
    bool m_timedOut;
    int m_nextId;
    bool m_cancelled;
    bool m_replied;
    JsonValue m_result;
    JsonValue m_error;
};

} // namespace Zuf
