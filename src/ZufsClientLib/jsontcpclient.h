#pragma once

#include "jsonrpc.h"
#include "zufsocket.h"

namespace Zuf {

// The JSON-RPC engine on a TCP socket with a synchronous call: send a request with a
// fresh id, then flush and poll until the reply with that id has arrived.
class JsonTCPClient : public JsonRPC
{
public:
    JsonTCPClient();
    ~JsonTCPClient() override;

    bool connect(const std::string &host, int port);
    void disconnect();
    bool call(const std::string &method, const JsonValue &params);
    // Waits without a time-out: only the reply, the end of the connection or cancel end it.
    bool waitReply();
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
    Socket m_socket;
    int m_nextId;
    bool m_cancelled;
    bool m_replied;
    JsonValue m_result;
    JsonValue m_error;
};

} // namespace Zuf
