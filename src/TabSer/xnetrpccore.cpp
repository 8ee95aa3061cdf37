/*
 * Carries JSON calls, answers and notifications over TCP sockets. A connection parses the arriving
 * bytes into one message at a time and passes it to the controller, which either runs a slot of a
 * service through its adaptor or hands an answer to the receiver of the pending call with the same
 * id. Connections, services and pending calls sit in the controller's maps, and slots may call
 * back into it, so ids are looked up afresh instead of keeping pointers. A pending call leaves its
 * map before its receiver is told, so it gets at most one outcome: an answer, a timeout or a
 * closed connection.
 */
#include "TabSer/xnetrpccore.h"

#include "json/jsonparser.h"

#include <QDebug>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutexLocker>
#include <QTimer>

namespace XNetCore {

namespace {

// Compared as exact text: a message with another version is classed as Invalid, and its peer is
// dropped.
const QString protocolVersion = QStringLiteral("1.0");
// Pings and pongs are told by these ids alone and hold nothing but the version and the id. Call
// ids must therefore never take either value.
const QString pingId = QStringLiteral("<PING>");
const QString pongId = QStringLiteral("<PONG>");

enum class MessageKind { Invalid, Ping, Pong, Notification, Call, Result, Error };

// There is no default case, so a compiler that checks enum switches can point out a code without a
// text. Such a code yields an empty string.
QString standardErrorText(RpcErrorCode code)
{
    switch (code) {
    case NoSuchService:
        return QStringLiteral("No such service");
    case NoSuchMethod:
        return QStringLiteral("No such method");
    case RemoteInvokeError:
        return QStringLiteral("Remote invoke error");
    case NotAuthorized:
        return QStringLiteral("Not authorized");
    case ConnectionError:
        return QStringLiteral("Connection error");
    case ConnectionClosed:
        return QStringLiteral("Connection closed");
    case Timeout:
        return QStringLiteral("Timeout");
    }
    return QString();
}

// Has the same form as an answer from a service slot, so processCall() can add the version and the
// id to it and send it as it is.
QAny standardError(RpcErrorCode code)
{
    return makeError(code, standardErrorText(code));
}

QAny errorObject(int code, const QString &message)
{
    QAny error;
    error["code"] = code;
    error["message"] = message;
    return error;
}

// A message holding only the protocol version and the id.
QAny newMessage(const QString &id)
{
    QAny message;
    message["xnetrpc"] = protocolVersion;
    message["id"] = id;
    return message;
}

// This is how a service slot reports failure: a hash whose single key "error" holds a hash is sent
// as an error. With any second key beside it the value counts as an ordinary result.
bool isHashWithOnlyError(const QAny &value)
{
    return value.type() == QAny::Hash && value.size() == 1
        && value.value("error").type() == QAny::Hash;
}

// Null is let through because it marks a notification. An id of another type, such as a hash,
// makes the whole message Invalid.
bool isAcceptedId(const QAny &id)
{
    return id.type() == QAny::Null || id.type() == QAny::Integer || id.type() == QAny::String;
}

// The order of the tests decides mixed messages: a reserved id wins over a method, a method over a
// result, and a result over an error. The id is returned as text because the pending calls are
// keyed by text.
MessageKind classifyMessage(const QAny &message, QString *idText)
{
    if (message.type() != QAny::Hash || !message.contains("xnetrpc") || !message.contains("id"))
        return MessageKind::Invalid;
    if (message.value("xnetrpc").toString() != protocolVersion)
        return MessageKind::Invalid;
    const QAny id = message.value("id");
    if (!isAcceptedId(id))
        return MessageKind::Invalid;
    *idText = id.toString();
    if (*idText == pingId)
        return MessageKind::Ping;
    if (*idText == pongId)
        return MessageKind::Pong;
    if (message.contains("method") && message.value("method").type() == QAny::String)
        return id.type() == QAny::Null ? MessageKind::Notification : MessageKind::Call;
    // Only the presence of the key is tested, since Null is a proper result of a call. An "error"
    // must be a hash, so an "error" of Null without a result ends as Invalid.
    if (message.contains("result"))
        return MessageKind::Result;
    if (message.contains("error") && message.value("error").type() == QAny::Hash)
        return MessageKind::Error;
    return MessageKind::Invalid;
}

// The params of a call; a fresh Null when there are none, so that a method changing its
// params never touches the shared Null value.
QAny paramsOf(const QAny &message)
{
    return message.contains("params") ? message.value("params") : QAny();
}

// The receiver's slot must take exactly (QString, QAny), because it is found by name and argument
// types at run time. A null receiver or a slot that cannot be invoked gives false.
bool deliverToReceiver(QObject *receiver, const QString &member, const QString &connectionId,
                       const QAny &value)
{
    if (!receiver)
        return false;
    // The direct connection runs the slot before this returns. The slot may send calls or close
    // connections meanwhile, so callers take a call out of the map before they deliver to it.
    if (QMetaObject::invokeMethod(receiver, member.toLatin1().constData(), Qt::DirectConnection,
                                  Q_ARG(QString, connectionId), Q_ARG(QAny, value)))
        return true;
    qWarning() << "XNet::RpcPendingCall::sendResponse()"
               << "can't invoke" << member << "on" << receiver;
    return false;
}

// The bare slot name of a member written with SLOT(); empty when it is no slot.
QByteArray receiverSlotName(const char *member)
{
    // SLOT() puts the digit 1 before the signature and SIGNAL() the digit 2, so the first
    // character tells whether a slot was passed.
    if (!member || member[0] != '1') {
        qWarning() << "XNet::RpcCall::call() receiver member should be a SLOT" << member;
        return QByteArray();
    }
    // For "1onReply(QString, QAny)" the digit is skipped, the spaces are normalized away and the
    // text is cut at the bracket, which leaves "onReply", the form that invokeMethod() needs.
    const QByteArray signature = QMetaObject::normalizedSignature(member + 1);
    return signature.left(signature.indexOf('('));
}

} // namespace

// Receivers get errors in this form, whether they come from a peer or arise here: a hash with the
// single key "error" that holds the code and the message. isError() recognises it.
QAny makeError(int code, const QString &message)
{
    QAny answer;
    answer["error"] = errorObject(code, message);
    return answer;
}

bool isError(const QAny &value)
{
    if (!isHashWithOnlyError(value))
        return false;
    const QAny error = value.value("error");
    // A third key is accepted beside the code and the message, and its name is not checked.
    return (error.size() == 2 || error.size() == 3) && error.value("code").type() == QAny::Integer
        && error.value("message").type() == QAny::String;
}

// ---------------------------------------------------------------------------------------------

RpcIdGenerator::RpcIdGenerator(const QString &pattern) : pattern(pattern) { }

// Zero is never handed out: a counter at 0 is set to 1 first. With the pattern "c%1" the ids run
// c1, c2 and so on, and the mutex keeps two threads from getting the same number.
QString RpcIdGenerator::next()
{
    QMutexLocker locker(&mutex);
    if (counter == 0)
        counter = 1;
    const quint64 value = counter++;
    // The rest uses only the local value and the pattern, so the text is built outside the lock.
    locker.unlock();
    return pattern.arg(value);
}

// ---------------------------------------------------------------------------------------------

// Marks a connection busy while one of its slots runs, and deletes a released connection when
// the outermost of them returns.
class RpcConnection::BusyScope
{
public:
    // Slots can nest, for example when a service method runs its own event loop, so a depth is
    // kept instead of a flag. If the connection is released at depth 2, the inner return leaves 1
    // and only the outer one, reaching 0, has it deleted.
    explicit BusyScope(RpcConnection *connection) : connection(connection)
    {
        ++connection->busyDepth;
    }
    ~BusyScope()
    {
        // The socket code that emitted the signal may still be on the stack here, so deletion
        // waits for the event loop.
        if (--connection->busyDepth == 0 && connection->released)
            connection->deleteLater();
    }
    // A copy would lower the depth twice for one increase.
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    RpcConnection *connection;
};

// The connection gets no parent: the controller's map holds it, and it goes away through
// release(). The activity timeout is fixed here, so later settings reach only connections made
// afterwards.
RpcConnection::RpcConnection(RpcController *controller, bool accepted, int activityTimeoutMs)
    : controller(controller),
      accepted(accepted),
      connectionId(controller->rpcNamespace().connectionIds.next()),
      reader(new Json::Parser),
      activityTimeoutMs(activityTimeoutMs),
      activityTimer(new QTimer),
      maxMessageBytes(controller->settings().maxMessageBytes),
      trace(controller->rpcNamespace().trace)
{
    connect(this, &QTcpSocket::readyRead, this, &RpcConnection::onReadyRead);
    connect(this, &QTcpSocket::bytesWritten, this, &RpcConnection::onBytesWritten);
    connect(this, &QTcpSocket::connected, this, &RpcConnection::onConnected);
    connect(this, &QTcpSocket::disconnected, this, &RpcConnection::onDisconnected);
    connect(this, &QTcpSocket::errorOccurred, this, &RpcConnection::onError);
    connect(activityTimer.get(), &QTimer::timeout, this, &RpcConnection::onActivityTimeout);
    // The timer runs from the start, so a peer that connects and stays silent is dropped too. A
    // timeout of 0 or less turns the check off.
    if (activityTimeoutMs > 0)
        activityTimer->start(activityTimeoutMs);
}

RpcConnection::~RpcConnection()
{
    qCDebug(trace) << "XNet::RpcConnection::~RpcConnection()" << connectionId;
}

// Messages follow each other without a separator; the other side finds the end of one by parsing
// it. Appending to the buffer keeps the order when part of an earlier message still waits. True
// means that the socket took the data, not that the peer received it.
bool RpcConnection::sendMessage(QAny message)
{
    qCDebug(trace) << "XNet::RpcConnection::sendMessage()";
    outBuffer.append(message.toJson().toUtf8());
    return writeOutBuffer() >= 0;
}

qint64 RpcConnection::writeOutBuffer()
{
    if (outBuffer.isEmpty())
        return 0;
    const qint64 written = write(outBuffer);
    // After an error the buffer is emptied, so no half message is left to precede a later one.
    // After a partial write the rest stays: with 60 of 100 bytes taken, 40 wait for
    // onBytesWritten().
    if (written < 0 || written >= outBuffer.size())
        outBuffer.clear();
    else if (written > 0)
        outBuffer.remove(0, int(written));
    return written;
}

// Ends the connection without any further report to the controller. The flag comes first because
// onReadyRead() tests it after each message, and deletion is left to BusyScope while a slot is
// running.
void RpcConnection::release()
{
    released = true;
    activityTimer->stop();
    // This must come before abort(), which can emit disconnected() and would lead back into
    // removeConnection(). It cuts only the socket's signals to itself; the timer is another sender
    // and is stopped separately.
    disconnect(this, nullptr, this, nullptr);
    abort();
    if (busyDepth == 0)
        deleteLater();
}

void RpcConnection::onReadyRead()
{
    BusyScope busy(this);
    QAny message;
    // One chunk can hold several messages, so the loop runs until both the chunk and the socket
    // are used up. Qt does not emit readyRead() again inside its own slot, so bytes that arrive
    // while a method runs a nested event loop are picked up here.
    while (!released && (pendingAt < pending.size() || bytesAvailable() > 0)) {
        if (!readMessage(&message))
            return;
        // No message is complete yet. The parser keeps its state, and the rest may come with a
        // later readyRead().
        if (message.type() == QAny::Invalid)
            continue;
        // A method that takes long must not count as silence of the peer, so the timer stands
        // still while the message is handled.
        if (activityTimeoutMs > 0)
            activityTimer->stop();
        const bool handled = controller->processMessage(connectionId, message);
        if (released) // removed while the message was handled
            return;
        if (!handled) {
            rejectInput();
            return;
        }
        // Only a complete, handled message gets here. A peer that sends a message in small pieces
        // gains no time by each piece.
        restartActivityTimer();
    }
}

// Feeds the bytes that have arrived to the reader, up to the end of the next message; the
// message when one is complete, else Invalid. False, with the peer dropped, when the input
// cannot be a message.
bool RpcConnection::readMessage(QAny *message)
{
    *message = QAny(QAny::Invalid);
    // New bytes are read only when the old chunk is used up; otherwise the start of the next
    // message, already in the chunk, would be lost.
    if (pendingAt == pending.size()) {
        pending = readAll();
        pendingAt = 0;
    }
    // A message may not grow past the size allowed: a byte beyond it drops the peer.
    const qint64 room = maxMessageBytes - messageBytes;
    if (room <= 0) {
        qWarning() << "XNet::RpcConnection::onReadyRead() message larger than" << maxMessageBytes
                   << "bytes on" << connectionId;
        disconnectFromHost();
        return false;
    }
    // With a limit of 1000 and 900 bytes already taken, at most 100 of 300 waiting bytes are
    // offered. If they complete the message it is accepted at exactly 1000; if not, the next pass
    // finds no room and drops the peer.
    const int offered = int(qMin<qint64>(pending.size() - pendingAt, room));
    // The parser stops at the end of the value, so it may take fewer bytes than offered. The
    // others stay in the chunk for the next message. A negative number means that the text is not
    // valid.
    const int taken = reader->parseUpToValueEnd(pending.constData() + pendingAt, offered);
    if (taken < 0) {
        rejectInput();
        return false;
    }
    pendingAt += taken;
    messageBytes += taken;
    if (reader->isComplete() && reader->finish()) {
        *message = reader->result();
        // The limit holds for each message, not for the connection, so the count starts again.
        messageBytes = 0;
    }
    return true;
}

// Invalid input is never answered: the peer is dropped.
void RpcConnection::rejectInput()
{
    qCDebug(trace) << "XNet::RpcConnection::onReadyRead()"
                   << "invalid input on" << connectionId;
    disconnectFromHost();
}

void RpcConnection::restartActivityTimer()
{
    if (activityTimeoutMs > 0)
        activityTimer->start(activityTimeoutMs);
}

// Goes on with what an earlier partial write left behind. With an empty buffer nothing is written,
// so the chain of signals ends by itself.
void RpcConnection::onBytesWritten(qlonglong bytes)
{
    Q_UNUSED(bytes)
    BusyScope busy(this);
    writeOutBuffer();
}

// Reports outgoing connections. An accepted socket is already connected when it is set up, and the
// controller announces it with incoming() instead.
void RpcConnection::onConnected()
{
    BusyScope busy(this);
    qCDebug(trace) << "XNet::RpcConnection::onConnected()" << connectionId;
    controller->connectionEstablished(this);
}

void RpcConnection::onDisconnected()
{
    BusyScope busy(this);
    qCDebug(trace) << "XNet::RpcConnection::onDisconnected()" << connectionId;
    controller->removeConnection(this);
}

// Qt also reports an ordinary close by the peer as an error, so this is a usual way for a
// connection to end. The error is announced first, while the id can still be looked up; the
// removal then cuts the socket's signals, so onDisconnected() does not follow.
void RpcConnection::onError(QAbstractSocket::SocketError socketError)
{
    BusyScope busy(this);
    qCDebug(trace) << "XNet::RpcConnection::onError()" << connectionId << socketError;
    controller->connectionError(this);
    controller->removeConnection(this);
}

void RpcConnection::onActivityTimeout()
{
    BusyScope busy(this);
    controller->connectionActivityTimeout(this);
}

// ---------------------------------------------------------------------------------------------

RpcServer::RpcServer(RpcController *controller) : controller(controller) { }

// Replaces the handling of QTcpServer, which would create a plain QTcpSocket and queue it. The
// controller makes its own connection object from the descriptor.
void RpcServer::incomingConnection(qintptr socketDescriptor)
{
    controller->incomingConnection(socketDescriptor);
}

// ---------------------------------------------------------------------------------------------

RpcAdaptor::RpcAdaptor(QObject *service, RpcController *controller)
    : QObject(controller),
      service(service),
      deferredAllowed(controller->rpcNamespace().deferredMethods),
      trace(controller->rpcNamespace().trace)
{
    // The slots are collected once, at construction, and calls are then looked up by name in the
    // two tables.
    registerMethods();
    qCDebug(trace) << "XNet::RpcAdaptor::registerMethods()";
}

void RpcAdaptor::registerMethods()
{
    methods.clear();
    deferredMethods.clear();
    const QMetaObject *metaObject = service->metaObject();
    qCDebug(trace) << "metaObject->methodOffset()-" << metaObject->methodOffset()
                   << " metaObject->methodCount()-" << metaObject->methodCount();
    // Only the service's own class counts, not its base classes.
    for (int index = metaObject->methodOffset(); index < metaObject->methodCount(); ++index) {
        const QMetaMethod method = metaObject->method(index);
        qCDebug(trace) << "method-" << method.name();
        // This decides what peers can call: signals, Q_INVOKABLE methods and slots that are not
        // public stay out of reach. Adding a public slot of a matching form to a service class
        // therefore opens it to remote calls.
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Public)
            continue;
        qCDebug(trace) << "methodAccess()-OK";
        registerSlot(method);
    }
}

// Two forms are accepted. A slot (QString,QAny) that returns QAny is answered with its return
// value. A slot (QString,QString,QAny) that returns nothing also gets the call id and answers
// later, if the namespace allows that. Slots of another form are only logged.
void RpcAdaptor::registerSlot(const QMetaMethod &method)
{
    const QByteArray signature = method.methodSignature();
    // Qt stores signatures normalized, without spaces and with const references reduced to the
    // plain type, so comparing text is enough. A slot written with const QString & matches as
    // well.
    const QByteArray parameters = signature.mid(signature.indexOf('('));
    const QByteArray returnType = method.typeName();
    const QString name = QString::fromLatin1(method.name());
    if (parameters == "(QString,QAny)") {
        qCDebug(trace) << "signature.mid(signature.indexOf('(')) == (QString,QAny)";
        if (returnType == "QAny") {
            methods.insert(name, method);
            qCDebug(trace) << "XNet::RpcAdaptor::registerMethods()" << returnType << name;
        }
        return;
    }
    if (deferredAllowed && parameters == "(QString,QString,QAny)") {
        qCDebug(trace) << "signature.mid(signature.indexOf('(')) == QString,QString,QAny)";
        if (returnType == "void" || returnType.isEmpty()) {
            deferredMethods.insert(name, method);
            qCDebug(trace) << "XNet::RpcAdaptor::registerMethods()" << returnType << name;
        }
        return;
    }
    qCDebug(trace) << "XNet::RpcAdaptor::registerMethods() ni registracije: " << name;
}

// The connection must hold all tokens of the service: with {a, b} required, a connection holding
// only {a} is refused. An empty set is contained in any set, so a service without tokens is open
// to every connection.
bool RpcAdaptor::isAuthorized(const QSet<QString> &connectionTokens) const
{
    return connectionTokens.contains(authorizations);
}

// A Null return value means that the answer comes later. Any other is a hash with "result" or
// "error" to be sent now. If a name is in both tables, the immediate method is taken.
QAny RpcAdaptor::invokeMethod(const QString &connectionId, const QString &id, const QString &method,
                              QAny params)
{
    if (methods.contains(method))
        return invokeImmediate(methods.value(method), connectionId, params);
    if (deferredMethods.contains(method))
        return invokeDeferred(deferredMethods.value(method), connectionId, id, params);
    qWarning() << "XNet::RpcAdaptor::invokeMethod()" << method << "no such method name";
    return standardError(NoSuchMethod);
}

QAny RpcAdaptor::invokeImmediate(const QMetaMethod &method, const QString &connectionId,
                                 QAny params)
{
    QAny value;
    // A return value can be had only from a direct call, so the slot runs here, in the calling
    // thread, to its end.
    if (!method.invoke(service, Qt::DirectConnection, Q_RETURN_ARG(QAny, value),
                       Q_ARG(QString, connectionId), Q_ARG(QAny, params))) {
        qWarning() << "XNet::RpcAdaptor::invokeMethod()" << method.name() << "error on invoke";
        return standardError(RemoteInvokeError);
    }
    // A fresh answer record, so that adding the message keys never changes the method's value.
    QAny answer;
    // The value is always wrapped, so a method that returns Null gives a hash with a Null "result"
    // and is not mistaken for a deferred one.
    if (isHashWithOnlyError(value))
        answer["error"] = value.value("error");
    else
        answer["result"] = value;
    return answer;
}

// The service must keep both ids and pass them to sendResponse() or sendError() of the controller,
// at once or later. An error is returned here only when the slot could not be invoked, as no
// answer could then come from it.
QAny RpcAdaptor::invokeDeferred(const QMetaMethod &method, const QString &connectionId,
                                const QString &id, QAny params)
{
    if (!method.invoke(service, Qt::DirectConnection, Q_ARG(QString, connectionId),
                       Q_ARG(QString, id), Q_ARG(QAny, params))) {
        qWarning() << "XNet::RpcAdaptor::invokeMethod()" << method.name() << "error on invoke";
        return standardError(RemoteInvokeError);
    }
    return QAny();
}

// ---------------------------------------------------------------------------------------------

RpcPendingCall::RpcPendingCall(const QString &connectionId, const QString &id, QObject *receiver,
                               const char *member, int timeoutMs)
    : callConnectionId(connectionId),
      callId(id),
      receiver(receiver),
      member(QString::fromLatin1(member)),
      timeoutMs(timeoutMs)
{
    started.start();
}

bool RpcPendingCall::hasExpired() const
{
    // A timeout of 0 or less never expires; such a call ends only with an answer or with its
    // connection. Expiry is noticed at the next check: with a timeout of 1000 ms and checks every
    // 500 ms, up to about 500 ms late.
    return timeoutMs > 0 && started.hasExpired(timeoutMs);
}

// Nothing goes over the network here: the answer is handed to the local receiver. Errors take the
// same slot, so the receiver has to tell them apart, for which isError() serves.
bool RpcPendingCall::sendResponse(const QString &connectionId, QAny value)
{
    return deliverToReceiver(receiver, member, connectionId, value);
}

bool RpcPendingCall::sendError(const QString &connectionId, int code, const QString &message)
{
    return sendResponse(connectionId, makeError(code, message));
}

// ---------------------------------------------------------------------------------------------

RpcController::RpcController(const RpcNamespace &nameSpace, QObject *parent)
    : QObject(parent),
      nameSpace(nameSpace),
      currentSettings(nameSpace.defaults),
      pendingTimer(new QTimer),
      pingTimer(new QTimer)
{
    // Queued connections can carry a QAny only when the type is registered.
    qRegisterMetaType<QAny>("QAny");
    connect(pendingTimer.get(), &QTimer::timeout, this, &RpcController::timeoutPendingCalls);
    connect(pingTimer.get(), &QTimer::timeout, this, &RpcController::pingRemoteConnections);
    pendingTimer->start(currentSettings.pendingCheckIntervalMs);
    pingTimer->start(currentSettings.keepAliveIntervalMs);
}

// The order matters. Without timers and server, no check, ping or new connection can come in
// between. The map is emptied before the connections are released, so a lookup no longer finds
// them. Neither the receivers of pending calls nor listeners to disconnected() are told.
RpcController::~RpcController()
{
    pendingTimer.reset();
    pingTimer.reset();
    stopServer();
    qDeleteAll(services);
    services.clear();
    const QList<RpcConnection *> open = connections.values();
    connections.clear();
    for (RpcConnection *connection : open)
        connection->release();
    qDeleteAll(pendingCalls);
    pendingCalls.clear();
}

// The running timers take their new intervals at once. The activity timeouts are read when a
// connection is created, so open connections keep theirs.
void RpcController::setSettings(const RpcSettings &settings)
{
    currentSettings = settings;
    pendingTimer->setInterval(settings.pendingCheckIntervalMs);
    pingTimer->setInterval(settings.keepAliveIntervalMs);
}

// Replaces a server that is already listening; its accepted connections stay open. When listening
// fails the result is false, and serverPort() gives 0.
bool RpcController::startServer(const QHostAddress &address, quint16 port)
{
    qCDebug(nameSpace.trace) << "XNet::RpcController::startServer()" << address << port;
    stopServer();
    server = new RpcServer(this);
    return server->listen(address, port);
}

bool RpcController::startServer(quint16 port)
{
    return startServer(QHostAddress::Any, port);
}

void RpcController::stopServer()
{
    if (!server)
        return;
    qCDebug(nameSpace.trace) << "XNet::RpcController::stopServer()" << server->serverAddress()
                             << server->serverPort();
    server->close();
    // This can be reached from a slot of incoming(), with the server's own code still on the
    // stack, so the object is deleted later.
    server->deleteLater();
    server = nullptr;
}

// When the server was started with port 0 the system chose a free port, and this tells which.
quint16 RpcController::serverPort() const
{
    return server ? server->serverPort() : 0;
}

void RpcController::incomingConnection(qintptr socketDescriptor)
{
    auto *connection = new RpcConnection(this, true, currentSettings.serverActivityTimeoutMs);
    if (!connection->setSocketDescriptor(socketDescriptor)) {
        qWarning() << "XNet::RpcController::incomingConnection() can't set socket descriptor"
                   << connection->errorString();
        // The connection is not in the map yet and nobody knows its id, so it can be deleted
        // directly.
        delete connection;
        return;
    }
    const QString connectionId = connection->id();
    qCDebug(nameSpace.trace) << "XNet::RpcController::incomingConnection()" << connectionId;
    // Inserted before the signal, so that receivers can already use the id, for instance to set a
    // label or a token.
    connections.insert(connectionId, connection);
    emit incoming(connectionId);
}

// With a waitMs of 0 or less this returns true before the outcome is known, which then comes
// through connected() or error(). With a wait, false means that the connection has been removed
// again. The id is filled in and registered before connecting, so signals emitted during the wait
// refer to a known connection.
bool RpcController::openConnection(const QHostAddress &address, quint16 port, QString &connectionId,
                                   int waitMs)
{
    qCDebug(nameSpace.trace) << "XNet::RpcController::openConnection()" << address << port;
    auto *connection = new RpcConnection(this, false, currentSettings.clientActivityTimeoutMs);
    connectionId = connection->id();
    connections.insert(connectionId, connection);
    connection->connectToHost(address, port, QIODevice::ReadWrite);
    if (waitMs > 0 && !connection->waitForConnected(waitMs)) {
        // The error slot may have removed the connection during the wait; then the id is no longer
        // found and this does nothing.
        closeConnection(connectionId);
        return false;
    }
    return true;
}

bool RpcController::closeConnection(const QString &connectionId)
{
    RpcConnection *connection = connections.value(connectionId);
    if (!connection)
        return false;
    qCDebug(nameSpace.trace) << "XNet::RpcController::closeConnection()" << connectionId;
    // A connected socket is closed in order, so data already given to it is still sent. The
    // connection stays in the map until then. A second close meanwhile finds another state and
    // aborts.
    if (connection->state() == QAbstractSocket::ConnectedState) {
        connection->disconnectFromHost(); // removed by its disconnected event
        return true;
    }
    connection->abort();
    // abort() can already have removed the connection through its signal. The object still exists,
    // since its deletion waits for the event loop, and the second removal finds nothing to do.
    removeConnection(connection);
    return true;
}

void RpcController::removeConnection(RpcConnection *connection)
{
    // Receivers may call back into the controller, even close this connection again: keep
    // only the id and look the connection up afresh afterwards.
    const QString connectionId = connection->id();
    qCDebug(nameSpace.trace) << "XNet::RpcController::removeConnection()" << connectionId;
    const auto closedCalls = takePendingCalls([&connectionId](const RpcPendingCall &call) {
        return call.connectionId() == connectionId;
    });
    // The receivers are told while the connection is still in the map, so they can look up its
    // label or address.
    for (const PendingCallPtr &call : closedCalls)
        call->sendError(connectionId, ConnectionClosed, standardErrorText(ConnectionClosed));
    pingSet.remove(connectionId);
    // Taking it out decides who finishes the removal. If a receiver closed the same connection
    // again above, that inner run has taken it and this one stops, so disconnected() is emitted
    // once.
    RpcConnection *removed = connections.take(connectionId);
    if (!removed)
        return;
    removed->release();
    emit disconnected(connectionId);
}

void RpcController::connectionEstablished(RpcConnection *connection)
{
    qCDebug(nameSpace.trace) << "XNet::RpcController::connectionEstablished()" << connection->id();
    emit connected(connection->id());
}

void RpcController::connectionError(RpcConnection *connection)
{
    qCDebug(nameSpace.trace) << "XNet::RpcController::connectionError()" << connection->id();
    emit error(connection->id(), connection->errorString());
}

void RpcController::connectionActivityTimeout(RpcConnection *connection)
{
    qCDebug(nameSpace.trace) << "XNet::RpcController::connectionActivityTimeout()"
                             << connection->id();
    closeConnection(connection->id());
}

// The call is registered only after it was sent, so a failed send leaves nothing pending. The
// answer cannot be too early, because it is read by a later readyRead().
bool RpcController::sendCall(const QString &connectionId, const QString &method, QAny params,
                             QObject *receiver, const char *member, int timeoutMs)
{
    RpcConnection *connection = connections.value(connectionId);
    if (!connection)
        return false;
    const QString id = nameSpace.callIds.next();
    QAny message = newMessage(id);
    message["method"] = method;
    message["params"] = params;
    if (!connection->sendMessage(message))
        return false;
    // A negative timeout means the default, while 0 is kept and means that the call never expires.
    const int timeout = timeoutMs < 0 ? defaultTimeoutMs : timeoutMs;
    pendingCalls.insert(id, new RpcPendingCall(connectionId, id, receiver, member, timeout));
    return true;
}

// Used by deferred methods, with the two ids they were given. False when the caller has
// disconnected in the meantime, in which case the result is dropped.
bool RpcController::sendResponse(const QString &connectionId, const QString &id, QAny result)
{
    QAny message = newMessage(id);
    message["result"] = result;
    return sendOnConnection(connectionId, message);
}

bool RpcController::sendError(const QString &connectionId, const QString &id, int code,
                              const QString &message)
{
    qCDebug(nameSpace.trace) << "XNet::RpcController::sendError()" << connectionId << id << code
                             << message;
    QAny answer = newMessage(id);
    answer["error"] = errorObject(code, message);
    return sendOnConnection(connectionId, answer);
}

bool RpcController::sendPong(const QString &connectionId)
{
    return sendOnConnection(connectionId, newMessage(pongId));
}

bool RpcController::sendPing(RpcConnection *connection)
{
    pingSet.insert(connection->id());
    return connection->sendMessage(newMessage(pingId));
}

// The connection is looked up at the moment of sending, as it can have closed since the call came
// in.
bool RpcController::sendOnConnection(const QString &connectionId, QAny message)
{
    RpcConnection *connection = connections.value(connectionId);
    return connection && connection->sendMessage(message);
}

// The return value decides about the connection: after false the peer is dropped. That happens for
// invalid messages and when an answer cannot be sent, but not for a call that ends with an error
// answer.
bool RpcController::processMessage(const QString &connectionId, QAny message)
{
    qCDebug(nameSpace.trace) << "XNet::RpcController::processMessage()" << connectionId;
    QString id;
    switch (classifyMessage(message, &id)) {
    case MessageKind::Ping:
        return sendPong(connectionId);
    case MessageKind::Pong:
        return processPong(connectionId);
    case MessageKind::Notification:
        return processNotification(connectionId, message.value("method").toString(),
                                   paramsOf(message));
    case MessageKind::Call:
        return processCall(connectionId, id, message.value("method").toString(), paramsOf(message));
    case MessageKind::Result:
        return processResponse(connectionId, id, message.value("result"));
    case MessageKind::Error:
        return processError(connectionId, id, message.value("error"));
    case MessageKind::Invalid:
        break;
    }
    return false;
}

// Returning true also restarts the activity timer of the connection. A peer with nothing to say
// thus stays connected by answering pings, provided that they come more often than the timeout.
bool RpcController::processPong(const QString &connectionId)
{
    pingSet.remove(connectionId);
    return true;
}

bool RpcController::processResponse(const QString &connectionId, const QString &id, QAny result)
{
    qCDebug(nameSpace.trace) << "XNet::RpcController::processResponse()" << connectionId << id;
    const PendingCallPtr call = takePendingCall(connectionId, id);
    if (!call) {
        qCDebug(nameSpace.trace) << "XNet::RpcController::processResponse() no pending call with id"
                                 << id;
        // An answer that comes after its timeout is normal and is dropped without closing the
        // connection.
        return true;
    }
    call->sendResponse(connectionId, result);
    return true;
}

bool RpcController::processError(const QString &connectionId, const QString &id, QAny error)
{
    qCDebug(nameSpace.trace) << "XNet::RpcController::processError()" << connectionId << id;
    // An error without an integer code counts as an invalid message, and the peer is dropped.
    if (error.type() != QAny::Hash || error.value("code").type() != QAny::Integer)
        return false;
    const PendingCallPtr call = takePendingCall(connectionId, id);
    if (!call)
        return true;
    QAny answer;
    // Wrapped again, so that the receiver sees errors of a peer in the same form as those from
    // makeError().
    answer["error"] = error;
    call->sendResponse(connectionId, answer);
    return true;
}

// Refusals are answered with an error, so the caller need not wait for its timeout. Tokens are
// checked at each call, so a change made by one call, such as a login, holds from the next.
bool RpcController::processCall(const QString &connectionId, const QString &id,
                                const QString &method, QAny params)
{
    qCDebug(nameSpace.trace) << "XNet::RpcController::processCall()" << connectionId << id
                             << method;
    RpcConnection *caller = connections.value(connectionId);
    if (!caller)
        return false;
    QString methodName;
    RpcAdaptor *service = serviceForMethod(method, &methodName);
    if (!service)
        return sendError(connectionId, id, NoSuchService, standardErrorText(NoSuchService));
    if (!service->isAuthorized(caller->authorizations()))
        return sendError(connectionId, id, NotAuthorized, standardErrorText(NotAuthorized));
    QAny answer = service->invokeMethod(connectionId, id, methodName, params);
    if (answer.type() == QAny::Null) {
        qCDebug(nameSpace.trace) << "XNet::RpcController::processCall() in background";
        return true;
    }
    answer["xnetrpc"] = protocolVersion;
    answer["id"] = id;
    // The method may have run a nested event loop in which the caller went away.
    const bool sent = sendOnConnection(connectionId, answer);
    qCDebug(nameSpace.trace) << "XNet::RpcController::processCall() success";
    return sent;
}

// Nothing is sent back: an unknown service, a refusal and the result of the method all pass in
// silence. A deferred method gets an empty id.
bool RpcController::processNotification(const QString &connectionId, const QString &method,
                                        QAny params)
{
    qCDebug(nameSpace.trace) << "XNet::RpcController::processNotification()" << connectionId
                             << method;
    RpcConnection *caller = connections.value(connectionId);
    if (!caller)
        return false;
    QString methodName;
    RpcAdaptor *service = serviceForMethod(method, &methodName);
    if (service && service->isAuthorized(caller->authorizations()))
        service->invokeMethod(connectionId, QString(), methodName, params);
    return true;
}

// The first dot divides the name: "Stock.List.All" is method "List.All" of service "Stock". A name
// without a dot gives null, which the caller of a method sees as an unknown service.
RpcAdaptor *RpcController::serviceForMethod(const QString &method, QString *methodName) const
{
    const int dot = method.indexOf('.');
    if (dot < 0)
        return nullptr;
    *methodName = method.mid(dot + 1);
    return services.value(method.left(dot));
}

RpcController::PendingCallPtr RpcController::takePendingCall(const QString &connectionId,
                                                             const QString &id)
{
    RpcPendingCall *call = pendingCalls.value(id);
    // An answer counts only when it comes from the connection the call went out on. Ids alone
    // would let one peer answer a call made to another.
    if (!call || call->connectionId() != connectionId)
        return nullptr;
    pendingCalls.remove(id);
    return PendingCallPtr(call);
}

// Takes out all matching calls before any receiver is told. A receiver may send a new call, which
// would change the map in the middle of a walk through it.
std::vector<RpcController::PendingCallPtr>
RpcController::takePendingCalls(const std::function<bool(const RpcPendingCall &)> &matches)
{
    std::vector<PendingCallPtr> taken;
    for (auto it = pendingCalls.begin(); it != pendingCalls.end();) {
        if (matches(**it)) {
            taken.emplace_back(it.value());
            it = pendingCalls.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

void RpcController::timeoutPendingCalls()
{
    const auto expired
        = takePendingCalls([](const RpcPendingCall &call) { return call.hasExpired(); });
    for (const PendingCallPtr &call : expired) {
        qCDebug(nameSpace.trace) << "XNet::RpcController::timeoutPendingCalls()"
                                 << call->connectionId() << call->id();
        call->sendError(call->connectionId(), Timeout, standardErrorText(Timeout));
    }
}

// The ids are copied and looked up one by one, so a connection removed on the way is skipped. Only
// accepted connections are pinged; on outgoing ones the other side has to do it.
void RpcController::pingRemoteConnections()
{
    const QStringList ids = connections.keys();
    for (const QString &connectionId : ids) {
        RpcConnection *connection = connections.value(connectionId);
        if (connection && connection->isAccepted())
            sendPing(connection);
    }
}

// A name already in use is refused, and the first service keeps it. The name must not contain a
// dot, as calls are divided at the first one and would not find it.
bool RpcController::addService(const QString &name, QObject *service)
{
    if (services.contains(name))
        return false;
    qCDebug(nameSpace.trace) << "XNet::RpcController::addService()" << name;
    services.insert(name, new RpcAdaptor(service, this));
    return true;
}

bool RpcController::removeService(const QString &name)
{
    RpcAdaptor *adaptor = services.take(name);
    if (!adaptor)
        return false;
    qCDebug(nameSpace.trace) << "XNet::RpcController::removeService()" << name;
    // A service may remove itself from one of its own slots, which runs through this adaptor, so
    // deletion waits for the event loop.
    adaptor->deleteLater();
    return true;
}

void RpcController::addConnectionAuthorization(const QString &connectionId, const QString &token)
{
    qCDebug(nameSpace.trace) << "XNet::RpcController::addConnectionAuthorization()" << connectionId
                             << token;
    if (RpcConnection *connection = connections.value(connectionId))
        connection->addAuthorization(token);
}

void RpcController::removeConnectionAuthorization(const QString &connectionId, const QString &token)
{
    qCDebug(nameSpace.trace) << "XNet::RpcController::removeConnectionAuthorization()"
                             << connectionId << token;
    if (RpcConnection *connection = connections.value(connectionId))
        connection->removeAuthorization(token);
}

// Each token added here makes the service stricter, while one added to a connection opens more
// services to it. Removing a service's last token opens it to all connections.
void RpcController::addServiceAuthorization(const QString &serviceName, const QString &token)
{
    qCDebug(nameSpace.trace) << "XNet::RpcController::addServiceAuthorization()" << serviceName
                             << token;
    if (RpcAdaptor *service = services.value(serviceName))
        service->addAuthorization(token);
}

void RpcController::removeServiceAuthorization(const QString &serviceName, const QString &token)
{
    qCDebug(nameSpace.trace) << "XNet::RpcController::removeServiceAuthorization()" << serviceName
                             << token;
    if (RpcAdaptor *service = services.value(serviceName))
        service->removeAuthorization(token);
}

// Null for an unknown id. The pointer should not be kept across a return to the event loop, where
// a released connection is deleted; keep the id instead.
RpcConnection *RpcController::connection(const QString &connectionId) const
{
    return connections.value(connectionId);
}

QString RpcController::connectionLabel(const QString &connectionId) const
{
    RpcConnection *connection = connections.value(connectionId);
    return connection ? connection->label() : QString();
}

void RpcController::setConnectionLabel(const QString &connectionId, const QString &label)
{
    if (RpcConnection *connection = connections.value(connectionId))
        connection->setLabel(label);
}

// Walks through all connections. Labels are not checked for being unique, so with equal ones the
// first found is returned.
QString RpcController::connectionIdByLabel(const QString &label) const
{
    for (auto it = connections.cbegin(); it != connections.cend(); ++it) {
        if (it.value()->label() == label)
            return it.key();
    }
    return QString();
}

QHostAddress RpcController::connectionPeerAddress(const QString &connectionId) const
{
    RpcConnection *connection = connections.value(connectionId);
    return connection ? connection->peerAddress() : QHostAddress();
}

QSet<QString> RpcController::connectionAuthorizations(const QString &connectionId) const
{
    RpcConnection *connection = connections.value(connectionId);
    return connection ? connection->authorizations() : QSet<QString>();
}

RpcAdaptor *RpcController::adaptor(const QString &serviceName) const
{
    return services.value(serviceName);
}

// ---------------------------------------------------------------------------------------------

RpcCall::RpcCall(RpcController *controller) : controller(controller) { }

void RpcCall::call(const QString &connectionId, const QString &method, QAny params,
                   QObject *receiver, const char *member, int timeoutMs)
{
    const QByteArray slotName = receiverSlotName(member);
    if (controller->sendCall(connectionId, method, params, receiver, slotName.constData(),
                             timeoutMs))
        return;
    // A call that could not be sent is reported through the same slot, before this returns. The
    // caller must be ready for its receiver to run that early.
    deliverToReceiver(receiver, QString::fromLatin1(slotName), connectionId,
                      standardError(ConnectionError));
}

// Sends the call and waits in a nested event loop, so timers, sockets and other slots go on
// running meanwhile. A timeout or a closed connection ends the wait with an error value; with a
// timeout of 0 only an answer or the closing does.
QAny RpcCall::call(const QString &connectionId, const QString &method, QAny params, int timeoutMs)
{
    // The result, the flag and the loop belong to the object, so it can wait for one call at a
    // time. A second call from a slot run during the wait gets Null.
    if (loop) {
        qWarning() << "XNet:RpcCall::call(): Recursive call detected";
        return QAny();
    }
    result = QAny();
    done = false;
    if (!controller->sendCall(connectionId, method, params, this, "onResponse", timeoutMs))
        return standardError(ConnectionError);
    QEventLoop eventLoop;
    loop = &eventLoop;
    while (!done) {
        // User input is held back, so a click cannot start something else during the wait.
        // onResponse() exits with 0; another code comes from elsewhere and gives up the wait with
        // Null.
        if (eventLoop.exec(QEventLoop::ExcludeUserInputEvents) != 0) {
            loop = nullptr;
            return QAny();
        }
    }
    // The event loop is a local object, so its address must not outlive this method.
    loop = nullptr;
    return result;
}

void RpcCall::onResponse(QString connectionId, QAny value)
{
    Q_UNUSED(connectionId)
    result = value;
    done = true;
    // No loop is set when the answer comes after the wait was given up.
    if (loop)
        loop->exit(0);
}

} // namespace XNetCore
