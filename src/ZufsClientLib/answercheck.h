#pragma once

#include "jsontcpclient.h"

#include <chrono>
#include <memory>
#include <string>

namespace Zuf {

// Asks the server, on a connection of its own, whether it still answers while a reply is
// awaited: a server that is busy with a long call answers it, one that hangs does not.
// The first question goes out once the wait is AnswerCheckPlan::afterMs old; after each answer
// the next one follows afterMs later.
class AnswerCheck
{
public:
    AnswerCheck(const AnswerCheckPlan &plan, const std::string &host, int port);
    ~AnswerCheck();
    AnswerCheck(const AnswerCheck &) = delete;
    AnswerCheck &operator=(const AnswerCheck &) = delete;

    // False once a question went unanswered for withinMs or could not be asked.
    bool serverAnswers();
    // How long the wait may sleep, at most wantedMs, before serverAnswers is due again.
    int sliceMs(int wantedMs) const;

private:
    using Clock = std::chrono::steady_clock;

    bool ask();
    bool answered();

    AnswerCheckPlan m_plan;
    std::string m_host;
    int m_port;
    std::unique_ptr<JsonTCPClient> m_connection;
    bool m_asking;
    Clock::time_point m_nextQuestion;
    Clock::time_point m_askedAt;
};

} // namespace Zuf
