#pragma once

#include "qany.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QMetaMethod>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <vector>

class QEventLoop;
class QLoggingCategory;
class QTimer;

namespace Json {
class Parser;
}

// The JSON RPC framework over TCP, written once. The namespaces XNet and XNet2 each bind it to
// their own id counters, trace and defaults (see RpcNamespace).
namespace XNetCore {

// Codes of the error records {"error": {"code", "message"}}.
enum RpcErrorCode {
    NoSuchService = 10100,
    NoSuchMethod = 10110,
    RemoteInvokeError = 10120,
    NotAuthorized = 10200,
    ConnectionError = 10300,
    ConnectionClosed = 10310,
    Timeout = 10400
};

QAny makeError(int code, const QString &message);
bool isError(const QAny &value);

// Process-wide counter of one kind of id ("1", "2", ...), safe to share between threads.
class RpcIdGenerator
{
public:
    explicit RpcIdGenerator(const QString &pattern = QStringLiteral("%1"));
    RpcIdGenerator(const RpcIdGenerator &) = delete;
    RpcIdGenerator &operator=(const RpcIdGenerator &) = delete;

    QString next();

private:
    const QString pattern;
    quint64 counter = 1;
    QMutex mutex;
};

// Time-outs and limits of one controller; each namespace has its defaults.
struct RpcSettings
{
    int clientActivityTimeoutMs = 300000; // connections made by openConnection; 0: none
    int serverActivityTimeoutMs = 300000; // connections accepted by the server; 0: none
    int keepAliveIntervalMs = 5000; // PING on every accepted connection
    int pendingCheckIntervalMs = 100; // how often waiting calls are checked for their time-out
    qint64 maxMessageBytes = 16 * 1024 * 1024; // one incoming message; more drops the peer
};

// What sets one namespace apart; fixed for the life of the process.
struct RpcNamespace
{
    RpcIdGenerator &connectionIds;
    RpcIdGenerator &callIds;
    bool deferredMethods; // slots (QString,QString,QAny) that answer later are services too
    const QLoggingCategory &trace; // debug trace lines
    RpcSettings defaults;
};

class RpcController;

// One TCP connection: writes messages, cuts the incoming stream into messages and hands them to
// the controller, and gives up on a peer that stays silent too long.
class RpcConnection : public QTcpSocket
{
    Q_OBJECT

public:
    RpcConnection(RpcController *controller, bool accepted, int activityTimeoutMs);
    ~RpcConnection() override;

    bool sendMessage(QAny message);
    qint64 writeOutBuffer();

    QString id() const { return connectionId; }
    bool isAccepted() const { return accepted; }
    QString label() const { return connectionLabel; }
    void setLabel(const QString &label) { connectionLabel = label; }
    QSet<QString> authorizations() const { return tokens; }
    void addAuthorization(const QString &token) { tokens.insert(token); }
    void removeAuthorization(const QString &token) { tokens.remove(token); }

    // The controller has dropped the connection: it closes, ignores its socket from now on and
    // is deleted once none of its own slots is running any more.
    void release();

private slots:
    void onReadyRead();
    void onBytesWritten(qlonglong bytes);
    void onConnected();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError socketError);
    void onActivityTimeout();

private:
    class BusyScope;

    bool readMessage(QAny *message);
    void rejectInput();
    void restartActivityTimer();

    RpcController *controller;
    bool accepted;
    QString connectionId;
    QString connectionLabel;
    std::unique_ptr<Json::Parser> reader;
    QSet<QString> tokens;
    QByteArray outBuffer;
    int activityTimeoutMs;
    std::unique_ptr<QTimer> activityTimer;
    qint64 maxMessageBytes;
    qint64 messageBytes = 0; // bytes read since the last complete message
    QByteArray pending; // bytes read from the socket; those before pendingAt are fed
    int pendingAt = 0;
    const QLoggingCategory &trace;
    int busyDepth = 0; // own slots on the stack; deletion waits for them
    bool released = false;
};

class RpcServer : public QTcpServer
{
public:
    explicit RpcServer(RpcController *controller);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    RpcController *controller;
};

// Makes the public slots of a QObject callable: slots (QString,QAny) returning QAny answer at
// once; where the namespace allows, slots (QString,QString,QAny) returning void answer later
// through RpcController::sendResponse / sendError.
class RpcAdaptor : public QObject
{
public:
    RpcAdaptor(QObject *service, RpcController *controller);

    void registerMethods();
    bool isAuthorized(const QSet<QString> &connectionTokens) const;
    void addAuthorization(const QString &token) { authorizations.insert(token); }
    void removeAuthorization(const QString &token) { authorizations.remove(token); }

    // The answer {"result": ...} or {"error": ...}; Null when a deferred method answers later.
    QAny invokeMethod(const QString &connectionId, const QString &id, const QString &method,
                      QAny params);

private:
    void registerSlot(const QMetaMethod &method);
    QAny invokeImmediate(const QMetaMethod &method, const QString &connectionId, QAny params);
    QAny invokeDeferred(const QMetaMethod &method, const QString &connectionId, const QString &id,
                        QAny params);

    QObject *service;
    QHash<QString, QMetaMethod> methods;
    QHash<QString, QMetaMethod> deferredMethods;
    QSet<QString> authorizations;
    const bool deferredAllowed;
    const QLoggingCategory &trace;
};

// A call sent and not yet answered, with the receiver slot its answer goes to.
class RpcPendingCall
{
public:
    RpcPendingCall(const QString &connectionId, const QString &id, QObject *receiver,
                   const char *member, int timeoutMs);

    QString connectionId() const { return callConnectionId; }
    QString id() const { return callId; }
    bool hasExpired() const;

    bool sendResponse(const QString &connectionId, QAny value);
    bool sendError(const QString &connectionId, int code, const QString &message);

private:
    const QString callConnectionId;
    const QString callId;
    QElapsedTimer started;
    const QPointer<QObject> receiver;
    const QString member;
    const int timeoutMs;
};

// The centre of the framework: connections, the optional server, services, calls and their
// time-outs, and the keep-alive of accepted connections.
class RpcController : public QObject
{
    Q_OBJECT

public:
    ~RpcController() override;

    const RpcNamespace &rpcNamespace() const { return nameSpace; }
    RpcSettings settings() const { return currentSettings; }
    // New time-outs and limits; connections made before keep theirs.
    void setSettings(const RpcSettings &settings);

    bool startServer(const QHostAddress &address, quint16 port);
    bool startServer(quint16 port);
    void stopServer();
    // The port the server listens on; 0 when none listens.
    quint16 serverPort() const;
    void incomingConnection(qintptr socketDescriptor);

    bool openConnection(const QHostAddress &address, quint16 port, QString &connectionId,
                        int waitMs);
    bool closeConnection(const QString &connectionId);
    void removeConnection(RpcConnection *connection);
    void connectionEstablished(RpcConnection *connection);
    void connectionError(RpcConnection *connection);
    void connectionActivityTimeout(RpcConnection *connection);

    bool sendCall(const QString &connectionId, const QString &method, QAny params,
                  QObject *receiver, const char *member, int timeoutMs);
    bool sendResponse(const QString &connectionId, const QString &id, QAny result);
    bool sendError(const QString &connectionId, const QString &id, int code,
                   const QString &message);
    bool sendPong(const QString &connectionId);
    bool sendPing(RpcConnection *connection);

    bool processMessage(const QString &connectionId, QAny message);
    bool processPong(const QString &connectionId);
    bool processResponse(const QString &connectionId, const QString &id, QAny result);
    bool processError(const QString &connectionId, const QString &id, QAny error);
    bool processCall(const QString &connectionId, const QString &id, const QString &method,
                     QAny params);
    bool processNotification(const QString &connectionId, const QString &method, QAny params);

    bool addService(const QString &name, QObject *service);
    bool removeService(const QString &name);
    void addConnectionAuthorization(const QString &connectionId, const QString &token);
    void removeConnectionAuthorization(const QString &connectionId, const QString &token);
    void addServiceAuthorization(const QString &serviceName, const QString &token);
    void removeServiceAuthorization(const QString &serviceName, const QString &token);

    RpcConnection *connection(const QString &connectionId) const;
    QString connectionLabel(const QString &connectionId) const;
    void setConnectionLabel(const QString &connectionId, const QString &label);
    QString connectionIdByLabel(const QString &label) const;
    QHostAddress connectionPeerAddress(const QString &connectionId) const;
    QSet<QString> connectionAuthorizations(const QString &connectionId) const;
    RpcAdaptor *adaptor(const QString &serviceName) const;
    int defaultTimeout() const { return defaultTimeoutMs; }
    void setDefaultTimeout(int timeoutMs) { defaultTimeoutMs = timeoutMs; }

signals:
    void incoming(QString connectionId);
    void connected(QString connectionId);
    void disconnected(QString connectionId);
    void error(QString connectionId, QString error);

public slots:
    void timeoutPendingCalls();
    void pingRemoteConnections();

protected:
    RpcController(const RpcNamespace &nameSpace, QObject *parent);

private:
    using PendingCallPtr = std::unique_ptr<RpcPendingCall>;

    bool sendOnConnection(const QString &connectionId, QAny message);
    RpcAdaptor *serviceForMethod(const QString &method, QString *methodName) const;
    PendingCallPtr takePendingCall(const QString &connectionId, const QString &id);
    std::vector<PendingCallPtr>
    takePendingCalls(const std::function<bool(const RpcPendingCall &)> &matches);

    const RpcNamespace &nameSpace;
    RpcSettings currentSettings;
    RpcServer *server = nullptr;
    int defaultTimeoutMs = 0;
    std::unique_ptr<QTimer> pendingTimer;
    std::unique_ptr<QTimer> pingTimer;
    QHash<QString, RpcConnection *> connections;
    QHash<QString, RpcAdaptor *> services;
    QHash<QString, RpcPendingCall *> pendingCalls;
    QSet<QString> pingSet;
};

// Issues calls: asynchronously, with the answer going to a receiver slot (QString,QAny), or
// synchronously, waiting for the answer in a nested event loop.
class RpcCall : public QObject
{
    Q_OBJECT

public:
    explicit RpcCall(RpcController *controller);

    void call(const QString &connectionId, const QString &method, QAny params, QObject *receiver,
              const char *member, int timeoutMs);
    QAny call(const QString &connectionId, const QString &method, QAny params, int timeoutMs);

public slots:
    void onResponse(QString connectionId, QAny result);

private:
    RpcController *controller;
    QEventLoop *loop = nullptr;
    bool done = false;
    QAny result;
};

} // namespace XNetCore
