#include "answercheck.h"

#include <algorithm>

namespace Zuf {

namespace {
const int AskingSliceMs = 10;

int millisecondsUntil(std::chrono::steady_clock::time_point moment)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        moment - std::chrono::steady_clock::now());
    return int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}
} // namespace

AnswerCheck::AnswerCheck(const AnswerCheckPlan &plan, const std::string &host, int port)
    : m_plan(plan),
      m_host(host),
      m_port(port),
      m_asking(false),
      m_nextQuestion(Clock::now() + std::chrono::milliseconds(plan.afterMs))
{
}

AnswerCheck::~AnswerCheck() = default;

bool AnswerCheck::serverAnswers()
{
    if (!m_plan.isOn())
        return true;
    if (m_asking)
        return answered();
    if (Clock::now() < m_nextQuestion)
        return true;
    return ask();
}

int AnswerCheck::sliceMs(int wantedMs) const
{
    if (!m_plan.isOn())
        return wantedMs;
    if (m_asking)
        return std::min(wantedMs, AskingSliceMs);
    return std::min(wantedMs, std::max(millisecondsUntil(m_nextQuestion), 1));
}

// The question's connection is opened once and kept for the rest of the wait.
bool AnswerCheck::ask()
{
    if (!m_connection || !m_connection->socket().isValid()) {
        m_connection = std::make_unique<JsonTCPClient>();
        m_connection->setTimeouts(m_plan.withinMs, m_plan.withinMs);
        if (!m_connection->connect(m_host, m_port))
            return false;
    }
    if (!m_connection->call(m_plan.method, m_plan.params))
        return false;
    m_asking = true;
    m_askedAt = Clock::now();
    return true;
}

bool AnswerCheck::answered()
{
    m_connection->pollFor(0);
    if (m_connection->replied()) {
        m_asking = false;
        m_nextQuestion = Clock::now() + std::chrono::milliseconds(m_plan.afterMs);
        return true;
    }
    if (!m_connection->socket().isValid())
        return false;
    return Clock::now() - m_askedAt < std::chrono::milliseconds(m_plan.withinMs);
}

} // namespace Zuf
