/*
 * Runs the database server as a child process that signals can freeze and wake, and provides a
 * peer that answers JSON messages from a queue of steps. The peer's constructor starts its thread
 * and waits until run has a port. Its sockets live in that thread, while the script, the recorded
 * messages and bytes and the connection count are shared with the test's thread under one mutex.
 * serve gathers the bytes of each connection, and answerMessages cuts whole messages out of them
 * and runs one step for each.
 */
#include "dbserverfixture.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

#include <signal.h>

namespace {
const int ServerStartMs = 20000;
} // namespace

DbServerFixture::~DbServerFixture()
{
    stop();
}

bool DbServerFixture::start(const QStringList &extraArguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ORXDBSERVER_LOGIN", login());
    m_process.setProcessEnvironment(environment);
    m_process.start(TestSupport::toolPath("orxdbserver"),
                    QStringList { "--port", "0", "--data", dataPath() } + extraArguments);
    m_port = TestSupport::waitForReadyPort(m_process, ServerStartMs);
    return m_port != 0;
}

bool DbServerFixture::stop()
{
    // False also when nothing is running, so the destructor's call after an explicit stop does no
    // harm.
    if (m_process.state() == QProcess::NotRunning)
        return false;
    // A process frozen by pause keeps SIGTERM pending until it continues, so without this the wait
    // below would run to its limit and end in a kill.
    resume();
    m_process.terminate();
    if (!m_process.waitForFinished(ServerStartMs)) {
        m_process.kill();
        m_process.waitForFinished();
        return false;
    }
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

// Every thread of the server has stopped: one woken by a request may still be running when
// kill returns.
bool DbServerFixture::pause()
{
    const qint64 pid = m_process.processId();
    if (m_process.state() != QProcess::Running || ::kill(pid_t(pid), SIGSTOP) != 0)
        return false;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const auto allStopped = [&tasks] {
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
            // A thread that ended after the listing has no stat file left and need not be waited
            // for.
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ...": the state follows the last parenthesis.
            const QByteArray line = stat.readAll();
            // In "42 (a b) T 1" the last parenthesis is at index 7, so the state is read at index
            // 9.
            if (line.mid(line.lastIndexOf(')') + 2, 1) != "T")
                return false;
        }
        return true;
    };
    return QTest::qWaitFor(allStopped, ServerStartMs);
}

bool DbServerFixture::resume()
{
    return m_process.state() == QProcess::Running
        && ::kill(pid_t(m_process.processId()), SIGCONT) == 0;
}

ScriptedPeer::ScriptedPeer()
{
    start();
    // Blocks until run has stored the port, so port() is valid once the object exists and can be
    // read without the mutex.
    m_listening.acquire();
}

ScriptedPeer::~ScriptedPeer()
{
    quit();
    wait();
}

void ScriptedPeer::addStep(const Step &step)
{
    QMutexLocker lock(&m_mutex);
    m_script.push_back(step);
}

ScriptedPeer::Step ScriptedPeer::result(const QByteArray &resultJson)
{
    // The message's id is repeated so that the client can match the answer; a missing or
    // non-numeric id becomes 0. resultJson is pasted in as it is: "5" for id 3 gives {"result": 5,
    // "error": null, "id": 3}.
    return [resultJson](const QJsonObject &message) {
        const QByteArray id = QByteArray::number(message.value("id").toInt());
        return PeerAnswer { "{\"result\": " + resultJson + ", \"error\": null, \"id\": " + id
                            + "}" };
    };
}

ScriptedPeer::Step ScriptedPeer::error(const QByteArray &errorJson)
{
    return [errorJson](const QJsonObject &message) {
        const QByteArray id = QByteArray::number(message.value("id").toInt());
        return PeerAnswer { "{\"result\": null, \"error\": " + errorJson + ", \"id\": " + id
                            + "}" };
    };
}

ScriptedPeer::Step ScriptedPeer::raw(const QByteArray &bytes)
{
    return [bytes](const QJsonObject &) { return PeerAnswer { bytes }; };
}

ScriptedPeer::Step ScriptedPeer::hangUp(const QByteArray &lastBytes)
{
    return [lastBytes](const QJsonObject &) { return PeerAnswer { lastBytes, true }; };
}

ScriptedPeer::Step ScriptedPeer::silence()
{
    // An empty answer writes nothing and leaves the connection open, so the client has to end the
    // wait itself.
    return [](const QJsonObject &) { return PeerAnswer {}; };
}

QList<QJsonObject> ScriptedPeer::messages() const
{
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

QByteArray ScriptedPeer::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

int ScriptedPeer::connectionCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

void ScriptedPeer::run()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    m_port = server.serverPort();
    // The peer object belongs to the thread that created it; as receiver it would get this call
    // queued there. Without a receiver the lambda runs here, in the thread of the server and its
    // sockets.
    QObject::connect(&server, &QTcpServer::newConnection, [this, &server]() {
        while (QTcpSocket *socket = server.nextPendingConnection())
            serve(socket);
    });
    m_listening.release();
    exec();
}

void ScriptedPeer::serve(QTcpSocket *socket)
{
    {
        QMutexLocker lock(&m_mutex);
        ++m_connections;
    }
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending]() {
        const QByteArray bytes = socket->readAll();
        {
            QMutexLocker lock(&m_mutex);
            m_received += bytes;
        }
        *pending += bytes;
        answerMessages(socket, pending.get());
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

// Takes every complete message off the front of pending and answers it.
void ScriptedPeer::answerMessages(QTcpSocket *socket, QByteArray *pending)
{
    while (!pending->isEmpty() && socket->state() == QAbstractSocket::ConnectedState) {
        QJsonParseError parseError;
        QJsonDocument document = QJsonDocument::fromJson(*pending, &parseError);
        int length = pending->size();
        // Two messages can arrive in one read. For {"id":1}{"id":2} the parser stops at offset 8,
        // so the first 8 bytes are parsed again alone and the rest stays for the next round.
        if (parseError.error == QJsonParseError::GarbageAtEnd) {
            length = parseError.offset;
            document = QJsonDocument::fromJson(pending->left(length), &parseError);
        }
        if (parseError.error != QJsonParseError::NoError)
            return; // not complete yet
        pending->remove(0, length);

        Step step = hangUp();
        {
            QMutexLocker lock(&m_mutex);
            m_messages.append(document.object());
            if (!m_script.empty()) {
                step = m_script.front();
                m_script.pop_front();
            }
        }
        // The mutex is released by now, so a step may itself call addStep or messages, which lock
        // it.
        const PeerAnswer answer = step(document.object());
        socket->write(answer.bytes);
        // Bytes already written are still sent before the connection closes; the changed socket
        // state then ends the loop.
        if (answer.hangUp)
            socket->disconnectFromHost();
    }
}
