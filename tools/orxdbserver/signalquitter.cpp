/*
 * Turns SIGTERM and SIGINT into an ordinary quit of the event loop. The handler just writes a byte
 * to a socket pair, since little else is allowed inside a signal handler, and the notifier on the
 * other end quits from the loop. The pair is static because the handler gets no object, so one
 * instance at a time can use it.
 */
#include "signalquitter.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

int SignalQuitter::s_pipe[2] = { -1, -1 };

SignalQuitter::SignalQuitter(QObject *parent) : QObject(parent), m_notifier(nullptr)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_pipe) != 0) {
        qWarning("SignalQuitter::SignalQuitter: no socket pair, signals end the process at once");
        return;
    }
    m_notifier = new QSocketNotifier(s_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalQuitter::onNotified);
    struct sigaction action = {};
    action.sa_handler = &SignalQuitter::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

SignalQuitter::~SignalQuitter()
{
    // The default actions return before the descriptors close, so a late signal does not reach
    // onSignal with a closed pair.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    for (int &fd : s_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void SignalQuitter::onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[0], &byte, 1);
}

void SignalQuitter::onNotified()
{
    m_notifier->setEnabled(false);
    char byte = 0;
    [[maybe_unused]] const ssize_t received = ::read(s_pipe[1], &byte, 1);
    QCoreApplication::quit();
}
