/*
 * Runs calls over one socket, with a single reply awaited at a time. call() sends a request and
 * waitReply() or repeated step() calls read until handleResponse(), reached through
 * processInput(), stores the answer and sets m_replied. Failures close the socket, so its validity
 * tells whether the exchange can go on; after that connect() is needed again.
 */
#include "jsontcpclient.h"

#include "answercheck.h"

#include <algorithm>
#include <chrono>

namespace Zuf {

namespace {
// Longest wait that poll() asks for, and the upper bound waitReply() starts from before it looks
// at m_cancelled again.
const int PollWaitMs = 100;
const int PollChunkBytes = 65536;
} // namespace

JsonTCPClient::JsonTCPClient()
    : JsonRPC(InputCap, -1),
      m_port(0),
      m_connectTimeoutMs(DefaultConnectTimeoutMs),
      m_replyTimeoutMs(DefaultReplyTimeoutMs),
      m_timedOut(false),
      m_nextId(1),
      m_cancelled(false),
      m_replied(false)
{
}

JsonTCPClient::~JsonTCPClient()
{
    m_socket.close();
}

bool JsonTCPClient::connect(const std::string &host, int port)
{
    // A half message left by an earlier connection must not run into the first reply.
    clearInBuffer();
    m_timedOut = false;
    m_host = host;
    m_port = port;
    if (!m_socket.connect(host.c_str(), static_cast<unsigned short>(port), m_connectTimeoutMs))
        return false;
    // Sends share the reply timeout. It is set here only, so a later setTimeouts() reaches the
    // send limit at the next connect().
    m_socket.setSendTimeout(m_replyTimeoutMs);
    return true;
}

void JsonTCPClient::setTimeouts(int connectMs, int replyMs)
{
    m_connectTimeoutMs = connectMs;
    m_replyTimeoutMs = replyMs;
}

void JsonTCPClient::setAnswerCheck(const AnswerCheckPlan &plan)
{
    m_answerCheck = plan;
}

void JsonTCPClient::disconnect()
{
    m_socket.close();
}

// True means the request went out, not that it was answered. The old reply is cleared before
// sending so that waitReply() cannot take it for the new one.
bool JsonTCPClient::call(const std::string &method, const JsonValue &params)
{
    const int id = m_nextId++;
    if (!m_socket.isValid())
        return false;
    if (m_cancelled) {
        m_socket.close();
        return false;
    }
    m_replied = false;
    m_result = JsonValue();
    m_error = JsonValue();
    buildRequest(method, id, params);
    flush();
    return m_socket.isValid();
}

// A reply is looked for first, so one read by the last poll counts even if the deadline has passed
// since. A negative reply timeout sets no deadline.
bool JsonTCPClient::waitReply()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_replyTimeoutMs);
    m_timedOut = false;
    AnswerCheck check(m_answerCheck, m_host, m_port);
    for (;;) {
        if (m_replied)
            return true;
        if (m_cancelled) {
            m_socket.close();
            return false;
        }
        flush();
        int waitMs = PollWaitMs;
        if (m_replyTimeoutMs >= 0) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                m_timedOut = true;
                m_socket.close();
                return false;
            }
            // With 30 ms left the wait shrinks from 100 to 30, so the deadline is not overslept.
            waitMs = std::min(waitMs, int(left.count()));
        }
        if (!check.serverAnswers()) {
            m_timedOut = true;
            m_socket.close();
            return false;
        }
        pollFor(check.sliceMs(waitMs));
        if (!m_socket.isValid())
            return false;
    }
}

int JsonTCPClient::flush()
{
    // A copy is needed, since outBuffer() is a reference to the text cleared below.
    const std::string pending = outBuffer();
    if (pending.empty())
        return 0;
    clearOutBuffer();
    if (m_socket.sendAll(pending.data(), int(pending.size())) != int(pending.size())) {
        m_socket.close();
        return -1;
    }
    return int(pending.size());
}

int JsonTCPClient::poll()
{
    return pollFor(PollWaitMs);
}

// Gives 0 both when nothing arrived and when the bytes completed no message. Readable with nothing
// to receive means the connection is over.
int JsonTCPClient::pollFor(int waitMs)
{
    if (m_socket.waitReadable(waitMs) == 0)
        return 0;
    char chunk[PollChunkBytes];
    const int received = m_socket.recvAvailable(chunk, PollChunkBytes);
    if (received <= 0) {
        m_socket.close();
        return -1;
    }
    const int messages = readInput(chunk, received);
    if (messages < 0)
        m_socket.close();
    return messages;
}

int JsonTCPClient::readInput(const char *bytes, int length)
{
    return processInput(std::string(bytes, size_t(length)));
}

bool JsonTCPClient::pollOnce()
{
    if (m_cancelled) {
        m_socket.close();
        return false;
    }
    return poll() >= 0;
}

bool JsonTCPClient::step()
{
    if (m_cancelled) {
        m_socket.close();
        return false;
    }
    flush();
    poll();
    return m_replied;
}

void JsonTCPClient::handleResponse(int id, const JsonValue &result, const JsonValue &error)
{
    // Only the latest call's id is accepted: after calls 1 and 2, m_nextId is 3 and a late reply
    // to 1 is dropped.
    if (id != m_nextId - 1)
        return;
    m_replied = true;
    m_result = result;
    m_error = error;
}

} // namespace Zuf
