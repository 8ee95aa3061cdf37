/*
 * Cuts incoming bytes into JSON objects, answers those that are requests and passes on those that
 * are responses. processInput classifies each byte with scanByte and collects a message in the
 * input buffer; takeMessage then runs it through processText and processMessage and adds the reply
 * to the output buffer. Sending that buffer and clearing it is left to the user of the class. The
 * splitter's state lasts between calls, so a message may arrive in several pieces.
 */
#include "jsonrpc.h"

namespace Zuf {

int JsonRPCRequest::scanParams(const char *format, ...) const
{
    va_list args;
    va_start(args, format);
    const int filled = params->vscan(format, args);
    va_end(args);
    return filled;
}

void JsonRPCRequest::setResult(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    *result = JsonValue::vbuild(format, args);
    va_end(args);
}

JsonRPC::JsonRPC(int inputCap, int outputCap)
    : m_depth(0), m_inString(false), m_escape(false), m_outputCap(outputCap), m_inputCap(inputCap)
{
}

JsonRPC::~JsonRPC() = default;

// The pointer is owned from the first line, so a handler whose name is already taken is deleted on
// return; the caller must not use it afterwards.
void JsonRPC::registerMethod(const std::string &name, JsonRPCFunctor *handler)
{
    std::unique_ptr<JsonRPCFunctor> owned(handler);
    if (m_methods.count(name) == 0)
        m_methods[name] = std::move(owned);
}

// A cap of zero or less means no limit, and an exact fit passes: with a cap of 100 and 60 bytes
// waiting, 40 more fit and 41 do not.
bool JsonRPC::fitsOutputCap(size_t extra) const
{
    return m_outputCap <= 0 || m_outBuffer.size() + extra <= size_t(m_outputCap);
}

void JsonRPC::buildRequest(const std::string &method, int id, const JsonValue &params)
{
    JsonValue request = JsonValue::newObject();
    request.setMember("method", JsonValue(method));
    request.setMember("params", params);
    request.setMember("id", JsonValue(id));
    // A request is added whole or not at all, so the buffer never holds a cut one from here.
    const std::string text = request.toJson();
    if (fitsOutputCap(text.size()))
        m_outBuffer += text;
}

void JsonRPC::clearInBuffer()
{
    m_inBuffer.clear();
    m_depth = 0;
    m_inString = false;
    m_escape = false;
}

// Only braces outside strings count, so in {"a":"}"} the first closing brace is text and the
// second completes the message. Square brackets are not counted: the objects of a top-level array
// come out as separate messages.
JsonRPC::ByteRole JsonRPC::scanByte(char c)
{
    if (!m_escape && c == '\\') {
        m_escape = true;
        return m_depth > 0 ? ByteRole::Escape : ByteRole::Outside;
    }
    if (!m_escape) {
        if (c == '"')
            m_inString = !m_inString;
        else if (c == '{' && !m_inString)
            ++m_depth;
    }
    // Quotes and escapes between messages must not linger, or the next opening brace would be
    // taken for text.
    if (m_depth == 0) {
        m_inString = false;
        m_escape = false;
        return ByteRole::Outside;
    }
    if (m_escape) {
        m_escape = false;
        return ByteRole::Inside;
    }
    // The order of the tests matters: the depth drops only for a closing brace outside a string.
    if (c != '}' || m_inString || --m_depth > 0)
        return ByteRole::Inside;
    return ByteRole::Completes;
}

bool JsonRPC::takeMessage()
{
    std::string replyText;
    const bool processed = processText(m_inBuffer, replyText);
    // Emptied before the outcome is looked at, so a refused message does not stay in front of the
    // next one.
    m_inBuffer.clear();
    if (!processed || !fitsOutputCap(replyText.size()))
        return false;
    // A reply of a query result runs to megabytes: the first one is not copied.
    if (m_outBuffer.empty())
        m_outBuffer.swap(replyText);
    else
        m_outBuffer += replyText;
    return true;
}

// The bytes of a message go into the buffer a run at a time, not one by one.
int JsonRPC::processInput(const std::string &bytes)
{
    int messages = 0;
    size_t runStart = 0; // first byte of the message that is not in the buffer yet
    for (size_t i = 0; i < bytes.size(); ++i) {
        const ByteRole role = scanByte(bytes[i]);
        if (role == ByteRole::Outside) {
            runStart = i + 1;
            continue;
        }
        const size_t run = i + 1 - runStart;
        // An escape byte puts the check off to the byte after it, whose run counts both.
        if (role != ByteRole::Escape && m_inputCap > 0
            && m_inBuffer.size() + run > size_t(m_inputCap))
            return -1;
        if (role == ByteRole::Completes) {
            m_inBuffer.append(bytes, runStart, run);
            runStart = i + 1;
            if (!takeMessage())
                return -1;
            ++messages;
        }
    }
    // Keeps the start of an unfinished message for the next call; nothing is added when the last
    // byte was outside or completed one.
    m_inBuffer.append(bytes, runStart, bytes.size() - runStart);
    return messages;
}

bool JsonRPC::processText(const std::string &text, std::string &replyText)
{
    const JsonValue message = JsonValue::parse(text);
    if (!message.isValid())
        return false;
    JsonValue reply;
    if (!processMessage(message, reply))
        return false;
    replyText = reply.toJson();
    return true;
}

// A message with both method and params is a request; otherwise it needs a result or an error to
// pass as a response. False makes processInput give up the stream.
bool JsonRPC::processMessage(const JsonValue &message, JsonValue &reply)
{
    const JsonValue method = message.member("method");
    const JsonValue params = message.member("params");
    const JsonValue id = message.member("id");
    if (method.isValid() && params.isValid())
        return handleRequest(method, params, id, reply);

    const JsonValue result = message.member("result");
    const JsonValue error = message.member("error");
    if (!result.isValid() && !error.isValid())
        return false;
    handleResponse(id.toInt(), result, error);
    return true;
}

bool JsonRPC::isAuthorized(const std::string &, int, const JsonValue &)
{
    return true;
}

// Ignores responses; a subclass that sends requests overrides this to receive them.
void JsonRPC::handleResponse(int, const JsonValue &, const JsonValue &) { }

bool JsonRPC::handleRequest(const JsonValue &method, const JsonValue &params, const JsonValue &id,
                            JsonValue &reply)
{
    if (params.type() != JsonValue::Array)
        return false;
    // Authorization comes before the lookup, so a refused caller does not learn whether the method
    // exists.
    const std::string name = method.toString();
    if (!isAuthorized(name, id.toInt(), params)) {
        reply = makeError(JsonValue("not authorized"), id);
        return true;
    }
    const auto handler = m_methods.find(name);
    if (handler == m_methods.end()) {
        reply = makeError(JsonValue("unknown method"), id);
        return true;
    }
    JsonValue result;
    // The request points at locals, so a handler must not keep these pointers after it returns.
    JsonRPCRequest request { name, id.toInt(), &params, &result };
    const bool succeeded = (*handler->second)(request);
    // Without an id the handler still runs but reply is left untouched. The id goes back as the
    // value received, not as the int the handler sees.
    if (id.isValid())
        reply = succeeded ? makeResult(result, id) : makeError(result, id);
    return true;
}

JsonValue JsonRPC::makeResult(const JsonValue &result, const JsonValue &id)
{
    JsonValue reply = JsonValue::newObject();
    reply.setMember("result", result);
    reply.setMember("error", JsonValue());
    reply.setMember("id", id);
    return reply;
}

JsonValue JsonRPC::makeError(const JsonValue &error, const JsonValue &id)
{
    JsonValue reply = JsonValue::newObject();
    reply.setMember("result", JsonValue());
    reply.setMember("error", error.isValid() ? error : JsonValue("unspecified error"));
    reply.setMember("id", id);
    return reply;
}

} // namespace Zuf
