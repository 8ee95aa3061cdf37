/*
 * Serves one database client over JSON-RPC: bytes from the socket go into the engine, the engine
 * calls the registered handlers, and the collected replies are sent back together. A client checks
 * the protocol, logs in, and then executes statements and queries on its own SQLite session;
 * without a login both are turned down. The handlers also consult a fault plan shared between
 * connections, which can refuse statements, cut a reply in half or delay it. The plan and the
 * statements have a lock each, and the two are never held together.
 */
#include "dbconnection.h"

#include "jsondbresult.h"
#include "serverconfig.h"
#include "sqliteresult.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QTextCodec>
#include <QTimer>

#include <functional>

#include <json-c/json.h>
#include <sqlite3.h>

namespace {

// Counts one reply down; true for the reply the count has come to.
bool countsDownToThis(int &repliesLeft)
{
    // A negative count means off. A count of 2 lets two replies pass, hits the third and ends at
    // -1, so the fault strikes once.
    if (repliesLeft < 0)
        return false;
    return repliesLeft-- == 0;
}

const int ProtocolVersion = 2050;
const int MessageCap = 102400000;

// Runs one member function of a connection as a registered method.
class ConnectionMethod : public Zuf::JsonRPCFunctor
{
public:
    explicit ConnectionMethod(std::function<bool(Zuf::JsonRPCRequest &)> run)
        : m_run(std::move(run))
    {
    }
    bool operator()(Zuf::JsonRPCRequest &request) override { return m_run(request); }

private:
    std::function<bool(Zuf::JsonRPCRequest &)> m_run;
};

// The one text parameter of a request.
bool scanTextParam(const Zuf::JsonRPCRequest &request, QByteArray *text)
{
    const char *bytes = nullptr;
    if (request.scanParams("[s]", &bytes) != 1)
        return false;
    *text = QByteArray(bytes);
    return true;
}

// A value whose JSON text is already written: json-c puts the text in as it stands.
Zuf::JsonValue writtenJson(const QByteArray &text)
{
    // The object itself stays empty; its serializer writes the stored text instead. The text must
    // be valid JSON, for nothing parses or escapes it here. The QByteArray copy belongs to the
    // object, and the last function frees it with the object.
    json_object *value = json_object_new_object();
    json_object_set_serializer(
        value,
        [](json_object *self, printbuf *buffer, int, int) {
            const auto *written = static_cast<const QByteArray *>(json_object_get_userdata(self));
            return printbuf_memappend(buffer, written->constData(), written->size());
        },
        new QByteArray(text), [](json_object *, void *userdata) {
            delete static_cast<QByteArray *>(userdata);
        });
    return Zuf::JsonValue(value);
}

} // namespace

DbConnection::DbConnection(qintptr descriptor, SharedServer *shared)
    : Zuf::JsonRPC(MessageCap, -1),
      m_descriptor(descriptor),
      m_shared(shared),
      m_loggedIn(false),
      m_cutReply(false),
      m_statementAnswered(false)
{
    addMethod("IsProtocolSupported", &DbConnection::onIsProtocolSupported);
    addMethod("AdminLogin", &DbConnection::onAdminLogin);
    addMethod("ExecClientDB", &DbConnection::onExecClientDB);
    addMethod("QueryClientDB", &DbConnection::onQueryClientDB);
    if (shared->config.testMethods)
        addMethod("TestSetFault", &DbConnection::onTestSetFault);
}

void DbConnection::start()
{
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &DbConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &DbConnection::finished);
    if (!m_socket->setSocketDescriptor(m_descriptor))
        emit finished();
}

void DbConnection::addMethod(const char *name, Method method)
{
    registerMethod(name, new ConnectionMethod([this, method](Zuf::JsonRPCRequest &request) {
                       return (this->*method)(request);
                   }));
}

void DbConnection::onReadyRead()
{
    const QByteArray bytes = m_socket->readAll();
    // Runs the handlers, which set m_cutReply and m_statementAnswered. Both flags thus stand for
    // the whole batch: two requests read together share one delay and one cut.
    const int processed = processInput(bytes.toStdString());
    // Sent from the engine's own buffer: a query's reply runs to megabytes.
    const QByteArray replies = QByteArray::fromRawData(outBuffer().data(), int(outBuffer().size()));
    const bool cut = m_cutReply;
    m_cutReply = false;
    int delayMs = 0;
    {
        QMutexLocker lock(&m_shared->faultsLock);
        // The delays add up: with answerDelayMs 100 and statementDelayMs 50, a batch with a
        // statement or query waits 150 ms, any other 100.
        delayMs = m_shared->config.faults.answerDelayMs;
        if (m_statementAnswered)
            delayMs += m_shared->config.faults.statementDelayMs;
    }
    m_statementAnswered = false;
    if (!replies.isEmpty())
        sendReplies(replies, cut, delayMs);
    clearOutBuffer();
    if (processed < 0) {
        qWarning("DbConnection::onReadyRead: unreadable message from %s, closing",
                 qPrintable(m_socket->peerAddress().toString()));
        m_socket->disconnectFromHost();
    }
}

// A delayed answer waits on a timer: the server goes on serving its other connections. The timer
// is precise, since a coarse one may fire up to a twentieth early and the answer comes no sooner
// than its delay.
void DbConnection::sendReplies(const QByteArray &replies, bool cut, int delayMs)
{
    // A delayed send keeps a copy: the replies may stand in a buffer that is reused meanwhile.
    auto send = [socket = m_socket, cut,
                 replies = delayMs > 0 ? QByteArray(replies.constData(), replies.size())
                                       : replies]() {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (!cut) {
            socket->write(replies);
            return;
        }
        // Half of the text is sent, 50 bytes of 101, and the socket closes once they are written,
        // so the client meets an incomplete reply.
        socket->write(replies.left(replies.size() / 2));
        socket->disconnectFromHost();
    };
    // With this as the context, a waiting send is dropped when the connection is destroyed.
    if (delayMs > 0)
        QTimer::singleShot(delayMs, Qt::PreciseTimer, this, send);
    else
        send();
}

// Called first in each handler except onTestSetFault(), so setting a fault does not use up its own
// count. A query counts for both countdowns, other requests for cutReplyAfter alone.
void DbConnection::noteReplyForFaults(bool query)
{
    QMutexLocker lock(&m_shared->faultsLock);
    FaultPlan &faults = m_shared->config.faults;
    if (countsDownToThis(faults.cutReplyAfter))
        m_cutReply = true;
    if (query && countsDownToThis(faults.cutQueryReplyAfter))
        m_cutReply = true;
}

// A plan of 2 refuses the next two statements, whichever connection sends them, and then stops at
// 0.
bool DbConnection::refuseThisStatement()
{
    QMutexLocker lock(&m_shared->faultsLock);
    int &refuse = m_shared->config.faults.refuseStatements;
    if (refuse <= 0)
        return false;
    --refuse;
    return true;
}

bool DbConnection::onIsProtocolSupported(Zuf::JsonRPCRequest &request)
{
    noteReplyForFaults();
    int version = 0;
    if (request.scanParams("[i]", &version) != 1)
        return false;
    QMutexLocker lock(&m_shared->faultsLock);
    // A refused version is a normal answer of false; returning false from the handler is kept for
    // unreadable parameters.
    request.setResult("b", version == ProtocolVersion && !m_shared->config.faults.refuseProtocol);
    return true;
}

bool DbConnection::onAdminLogin(Zuf::JsonRPCRequest &request)
{
    noteReplyForFaults();
    QByteArray login;
    if (!scanTextParam(request, &login))
        return false;
    const QString &expected = m_shared->config.login;
    // An empty configured login admits nobody, not even a client that sends an empty one. A failed
    // attempt also ends an earlier login.
    m_loggedIn = !expected.isEmpty() && QString::fromUtf8(login) == expected;
    if (!m_loggedIn)
        qWarning("DbConnection::onAdminLogin: login refused");
    request.setResult("b", m_loggedIn);
    return true;
}

bool DbConnection::onExecClientDB(Zuf::JsonRPCRequest &request)
{
    noteReplyForFaults();
    m_statementAnswered = true;
    QByteArray statement;
    if (!scanTextParam(request, &statement))
        return false;
    // Comes before the login check, so a client that has not logged in uses up a refusal too.
    if (refuseThisStatement()) {
        request.setResult("b", false);
        return true;
    }
    // Statements are decoded with the station's codec, queries in onQueryClientDB() as UTF-8.
    const QString sql = SqliteSession::stationCodec()->toUnicode(statement);
    QMutexLocker lock(&m_shared->statementsLock);
    request.setResult("b", m_loggedIn && m_session.exec(sql));
    return true;
}

bool DbConnection::onQueryClientDB(Zuf::JsonRPCRequest &request)
{
    noteReplyForFaults(true);
    m_statementAnswered = true;
    QByteArray query;
    if (!scanTextParam(request, &query))
        return false;
    // The refusal goes out as a result with SQLITE_AUTH, in the same form as a failed query.
    if (!m_loggedIn) {
        *request.result = Zuf::JsonDBResult(SQLITE_AUTH).value();
        return true;
    }
    QMutexLocker lock(&m_shared->statementsLock);
    std::unique_ptr<SqliteResult> rows = m_session.query(QString::fromUtf8(query));
    *request.result = rows->error() != 0 ? Zuf::JsonDBResult(rows->error()).value()
                                         : writtenJson(rows->json());
    return true;
}

bool DbConnection::onTestSetFault(Zuf::JsonRPCRequest &request)
{
    const char *name = nullptr;
    int value = 0;
    if (request.scanParams("[si]", &name, &value) != 2)
        return false;
    QMutexLocker lock(&m_shared->faultsLock);
    FaultPlan &faults = m_shared->config.faults;
    // An unknown name changes nothing and fails the request. Numbers are stored as they come: -1
    // turns a countdown off, and any value but 0 sets refuseProtocol.
    const QByteArray fault(name);
    if (fault == "refuseStatements")
        faults.refuseStatements = value;
    else if (fault == "cutReplyAfter")
        faults.cutReplyAfter = value;
    else if (fault == "cutQueryReplyAfter")
        faults.cutQueryReplyAfter = value;
    else if (fault == "refuseProtocol")
        faults.refuseProtocol = value != 0;
    else if (fault == "answerDelayMs")
        faults.answerDelayMs = value;
    else if (fault == "statementDelayMs")
        faults.statementDelayMs = value;
    else
        return false;
    request.setResult("b", true);
    return true;
}
