#pragma once

#include "jsonvalue.h"

#include <map>
#include <memory>
#include <string>

namespace Zuf {

// One request of the peer as its handler sees it.
struct JsonRPCRequest
{
    std::string method;
    int id; // 0 when the request has none
    const JsonValue *params;
    JsonValue *result; // filled by the handler; empty at the start

    int scanParams(const char *format, ...) const;
    void setResult(const char *format, ...);
};

// The handler of one registered method; the answer tells success (result) from failure (error).
class JsonRPCFunctor
{
public:
    virtual ~JsonRPCFunctor() = default;
    virtual bool operator()(JsonRPCRequest &request) = 0;
};

// The JSON-RPC message engine: cuts a byte stream into messages by counting braces,
// dispatches requests to registered handlers and hands replies to the subclass.
class JsonRPC
{
public:
    JsonRPC(int inputCap, int outputCap);
    JsonRPC(const JsonRPC &) = delete;
    JsonRPC &operator=(const JsonRPC &) = delete;

    // Takes ownership of the handler; a name registered before keeps its first handler.
    void registerMethod(const std::string &name, JsonRPCFunctor *handler);
    void buildRequest(const std::string &method, int id, const JsonValue &params);

    // Messages completed and processed, or -1 when the stream cannot go on.
    int processInput(const std::string &bytes);
    bool processText(const std::string &text, std::string &replyText);
    bool processMessage(const JsonValue &message, JsonValue &reply);

    virtual bool isAuthorized(const std::string &method, int id, const JsonValue &params);
    virtual void handleResponse(int id, const JsonValue &result, const JsonValue &error);
    virtual bool handleRequest(const JsonValue &method, const JsonValue &params,
                               const JsonValue &id, JsonValue &reply);
    virtual ~JsonRPC();

    static JsonValue makeResult(const JsonValue &result, const JsonValue &id);
    static JsonValue makeError(const JsonValue &error, const JsonValue &id);

    const std::string &outBuffer() const { return m_outBuffer; }
    void clearOutBuffer() { m_outBuffer.clear(); }
    const std::string &inBuffer() const { return m_inBuffer; }
    // Drops the message being collected together with the splitter's state.
    void clearInBuffer();

private:
    // What a byte is to the message being cut out of the stream.
    enum class ByteRole {
        Outside, // dropped
        Escape, // a backslash inside a message
        Inside,
        Completes // the last byte of the message
    };
    bool fitsOutputCap(size_t extra) const;
    ByteRole scanByte(char c);
    // Processes the message in the buffer, which it empties; false when it is no message.
    bool takeMessage();

    int m_depth;
    bool m_inString;
    bool m_escape;
    std::string m_outBuffer;
    int m_outputCap;
    std::string m_inBuffer;
    int m_inputCap;
    std::map<std::string, std::unique_ptr<JsonRPCFunctor>> m_methods;
};

} // namespace Zuf
