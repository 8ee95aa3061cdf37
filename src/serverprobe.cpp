/*
 * Repeats a connection attempt by timer: each tick drops the old socket connection and opens a new
 * one, connecting sends the question, and the first bytes back end the cycle and emit the signal.
 */
#include "serverprobe.h"

#include "logging.h"
#include "zufsadminclient.h"

#include <QTcpSocket>
#include <QTimer>

ServerProbe::ServerProbe(QObject *parent)
    : QObject(parent), m_socket(new QTcpSocket(this)), m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &ServerProbe::attempt);
    connect(m_socket, &QTcpSocket::connected, this, &ServerProbe::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &ServerProbe::onReadyRead);
}

ServerProbe::~ServerProbe() = default;

void ServerProbe::start(const QString &host, int port, int intervalMs)
{
    if (isRunning())
        return;
    m_host = host;
    m_port = port;
    // An interval of 0 would fire the timer on every pass of the event loop.
    m_intervalMs = qMax(1, intervalMs);
    m_lastTick.start();
    m_timer->start(m_intervalMs);
    attempt();
}

void ServerProbe::stop()
{
    m_timer->stop();
    m_socket->abort();
    m_lastTick.invalidate();
}

bool ServerProbe::isRunning() const
{
    return m_timer->isActive();
}

bool ServerProbe::isTicking() const
{
    // With an interval of 1000, a tick 1999 ms ago counts, one 2000 ms ago does not, so a blocked
    // event loop shows although the timer is active.
    return isRunning() && m_lastTick.isValid() && m_lastTick.elapsed() < 2 * m_intervalMs;
}

// An attempt still unanswered at the next tick is given up; the next one starts afresh.
void ServerProbe::attempt()
{
    m_lastTick.restart();
    m_socket->abort();
    m_socket->connectToHost(m_host, quint16(m_port));
}

void ServerProbe::onConnected()
{
    // The protocol check that every connection of the server client starts with.
    m_socket->write(QByteArrayLiteral(R"({"method":"IsProtocolSupported","params":[)")
                    + QByteArray::number(Zuf::ZufsAdminClient::ProtocolVersion)
                    + QByteArrayLiteral(R"(],"id":1})"));
}

void ServerProbe::onReadyRead()
{
    // Any byte counts as an answer; the content is not parsed.
    if (m_socket->readAll().isEmpty())
        return;
    qCDebug(lcDb) << "ServerProbe: the server answers again";
    // Stopped before the signal, so that a directly connected slot can call start() again.
    stop();
    emit answered();
}
