#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <deque>
#include <functional>

class QTcpSocket;

// Runs tools/orxdbserver on a loopback port of its own choosing with a data folder of its own and stops it.
class DbServerFixture
{
public:
    // The login the started server accepts.
    static const char *login() { return "orx3-test-login"; }

    DbServerFixture() = default;
    ~DbServerFixture();

    // Starts the server with the extra arguments and waits for its ready line.
    bool start(const QStringList &extraArguments = {});
    // SIGTERM, then waits; true when the server ended cleanly.
    bool stop();
    // SIGSTOP and SIGCONT: a server that hangs without closing its connections.
    bool pause();
    bool resume();

    quint16 port() const { return m_port; }
    QString dataPath() const { return m_dataDir.path(); }
    QByteArray errorOutput() { return m_process.readAllStandardError(); }

private:
    QTemporaryDir m_dataDir;
    QProcess m_process;
    quint16 m_port = 0;
};

// What a scripted peer sends back for one message it received.
struct PeerAnswer
{
    QByteArray bytes;
    bool hangUp = false;
};

// A JSON-RPC peer with a script, for tests where the bytes on the wire matter. It listens on
// 127.0.0.1 in a thread of its own (the clients block the test's thread), records every
// message it receives and answers each with the next step of the script; with the script
// used up it hangs up, so a client never waits for ever.
class ScriptedPeer : public QThread
{
public:
    using Step = std::function<PeerAnswer(const QJsonObject &message)>;

    ScriptedPeer();
    ~ScriptedPeer() override;

    quint16 port() const { return m_port; }
    void addStep(const Step &step);

    // Steps: {"result": <json>, "error": null, "id": <the request's id>} and the like.
    static Step result(const QByteArray &resultJson);
    static Step error(const QByteArray &errorJson);
    static Step raw(const QByteArray &bytes);
    static Step hangUp(const QByteArray &lastBytes = QByteArray());
    static Step silence();

    QList<QJsonObject> messages() const;
    QByteArray received() const;
    int connectionCount() const;

protected:
    void run() override;

private:
    void serve(QTcpSocket *socket);
    void answerMessages(QTcpSocket *socket, QByteArray *pending);

    mutable QMutex m_mutex;
    std::deque<Step> m_script;
    QList<QJsonObject> m_messages;
    QByteArray m_received;
    int m_connections = 0;
    quint16 m_port = 0;
    QSemaphore m_listening;
};
