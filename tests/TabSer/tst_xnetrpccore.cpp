/*
 * Runs RPC controllers of the XNet and XNet2 namespaces against each other and against
 * hand-written peers, over loopback TCP in a single thread. Link pairs a server controller, which
 * offers TestService as "svc", with a client controller or a RawPeer. RawServer plays the other
 * side when a client controller is under test. Calls go out through RpcCall, and their answers
 * come back as return values or land in a Receiver. Since both ends share the thread, a test has
 * to keep an event loop turning, by a spy, a QTRY macro or a synchronous call, before the other
 * end can react.
 */
#include "TabSer/xnetrpc2.h"
#include "mrvl/xnetrpc.h"
#include "testsupport.h"
#include "json/jsonparser.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <memory>

using XNetCore::RpcCall;
using XNetCore::RpcController;

namespace {

// The data functions build their rows from these names, and newController() turns them back into
// controllers.
const QStringList nameSpaces = { "XNet", "XNet2" };
// Every namespace once as client and once as server, talking to the other one.
const QList<QPair<QString, QString>> crossPairs = { { "XNet", "XNet2" }, { "XNet2", "XNet" } };

// Any name other than "XNet" gives an XNet2 controller, so a third entry in nameSpaces needs a
// branch here or it would just test XNet2 again.
std::unique_ptr<RpcController> newController(const QString &nameSpace)
{
    if (nameSpace == "XNet")
        return std::make_unique<XNet::RpcController>();
    return std::make_unique<XNet2::RpcController>();
}

// Works for answers returned by a synchronous call and for those a Receiver collected, since both
// hold an error as {"error":{"code":...,"message":...}}.
qint64 errorCode(const QAny &answer)
{
    return answer.value("error").value("code").toLongLong();
}

// Lets expected values be written as JSON literals and compared as values, so key order and
// spacing in the literal do not matter.
QAny json(const char *text)
{
    return QAny::fromJson(QString::fromUtf8(text));
}

} // namespace

// One slot of every kind the adaptor meets.
class TestService : public QObject
{
    Q_OBJECT

public:
    // Not owned. Link::listen() sets it, and waitForPeerToLeave() needs it; the other slots work
    // while it is null.
    RpcController *controller = nullptr;
    // Only echo() and lingerThenEcho() count here. Tests read it to tell whether a message reached
    // a slot at all, which an answer alone would not show for notifications.
    int calls = 0;
    // Counts the nested loops that waitForPeerToLeave() has come out of, not loops still to run.
    int nestedLoopsLeft = 0;

signals:
    // Emitted by waitForPeerToLeave() once it is listening for the disconnect, so a handler may
    // drop the peer at once without the slot missing the signal.
    void entered();

public slots:
    // Returns its parameters unchanged, so one comparison at the caller covers the way there and
    // the way back.
    QAny echo(QString connectionId, QAny params)
    {
        Q_UNUSED(connectionId)
        ++calls;
        return params;
    }
    // The caller receives this as {"error":{"code":7,"message":"x"}}, the same shape as the errors
    // the controller makes itself.
    QAny fail(QString, QAny) { return XNetCore::makeError(7, "x"); }
    // Here "error" holds a plain string instead of a code and message, and the caller must get the
    // whole map back as an ordinary result.
    QAny errorText(QString, QAny) { return json(R"({"error":"x"})"); }
    // A default QAny is a null value, which still counts as an answer: the caller gets a null
    // result and no error.
    QAny nothing(QString, QAny) { return QAny(); }
    // Without a QAny return value the slot does not count as callable, and a call to it is
    // answered with 10110, "No such method".
    void noAnswer(QString, QAny) { }

    // Answers after the given number of milliseconds, spent in a nested event loop.
    QAny lingerThenEcho(QString, QAny milliseconds)
    {
        // The nested loop keeps sockets and timers of the controller running while the slot is
        // busy. A plain sleep would block them, and an activity time-out could not show itself
        // during the call.
        QEventLoop loop;
        QTimer::singleShot(int(milliseconds.toLongLong()), &loop, &QEventLoop::quit);
        loop.exec();
        ++calls;
        return milliseconds;
    }

    // Runs a nested event loop until its caller has gone, and one more round after that.
    QAny waitForPeerToLeave(QString connectionId, QAny)
    {
        // The loop is also the context object of the connection below, so the lambda, which refers
        // to locals of this slot, is disconnected when the loop goes out of scope.
        QEventLoop loop;
        connect(controller, &RpcController::disconnected, &loop, [&](const QString &id) {
            // Other connections of the controller may close too, so the id is compared. Quitting
            // through a zero timer lets the controller finish its own handling of the disconnect
            // before this slot returns.
            if (id == connectionId)
                QTimer::singleShot(0, &loop, &QEventLoop::quit);
        });
        emit entered();
        loop.exec();
        ++nestedLoopsLeft;
        // By now the caller's connection is gone, so the controller has to cope with a result that
        // it can no longer deliver.
        return QAny("late");
    }

protected slots:
    // Being protected, this slot must not be reachable by name from a peer; the "protected slot"
    // row expects 10110 for it.
    QAny hidden(QString, QAny params) { return params; }
};

// Its slots cannot be invoked, like an object that dispatches calls itself and refuses them.
class RefusingService : public TestService
{
public:
    // Qt invokes a method through static_metacall when the meta object has one, and falls back to
    // the virtual qt_metacall() otherwise. Clearing the pointer in a copy forces the second way,
    // while the method names stay in place, so looking up "echo" still succeeds.
    const QMetaObject *metaObject() const override
    {
        // Static because the caller gets a pointer to it, which has to stay valid after this
        // function returns.
        static const QMetaObject withoutStaticDispatch = [] {
            QMetaObject copy = TestService::staticMetaObject;
            copy.d.static_metacall = nullptr;
            return copy;
        }();
        return &withoutStaticDispatch;
    }
    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override
    {
        // A negative return value means that the call was handled. Handing back the id unchanged
        // therefore makes Qt report the invocation as failed; other kinds of meta call go on to
        // the base class.
        if (call == QMetaObject::InvokeMetaMethod)
            return id; // not handled
        return TestService::qt_metacall(call, id, arguments);
    }
};

// Collects asynchronous answers. The two lists grow together, so the entries at one index belong
// to the same answer, and a size above 1 reveals an answer delivered twice.
class Receiver : public QObject
{
    Q_OBJECT

public:
    QList<QAny> answers;
    QStringList connectionIds;

public slots:
    // Tests name this slot in SLOT(onAnswer(QString, QAny)). That text is matched at run time, so
    // a changed signature here still compiles but no longer receives anything.
    void onAnswer(QString connectionId, QAny value)
    {
        connectionIds << connectionId;
        answers << value;
    }
};

// A TCP peer that speaks the wire format by hand.
class RawPeer
{
public:
    // Takes ownership of the socket, which must therefore have no QObject parent that would delete
    // it as well.
    explicit RawPeer(QTcpSocket *socket) : socket(socket) { }

    // Returns null when the connection is refused or takes longer than EventWaitMs, so callers can
    // test the pointer. One test counts on the null to show that a port is closed.
    static std::unique_ptr<RawPeer> connectTo(quint16 port)
    {
        auto peer = std::make_unique<RawPeer>(new QTcpSocket);
        peer->socket->connectToHost(QHostAddress::LocalHost, port);
        return peer->socket->waitForConnected(EventWaitMs) ? std::move(peer) : nullptr;
    }

    // The flush hands the bytes to the system at once instead of at the next turn of the event
    // loop. Empty input sends nothing.
    void send(const QByteArray &bytes)
    {
        socket->write(bytes);
        socket->flush();
    }

    // The next message received; Invalid when none comes in time.
    QAny nextMessage(int timeoutMs = 3000)
    {
        // One deadline covers the whole wait, so bytes that trickle in without completing a
        // message do not extend it.
        const QDeadlineTimer deadline(timeoutMs);
        readAvailable();
        while (messages.isEmpty() && !deadline.hasExpired()) {
            // Waits only if nothing is buffered, because readyRead for bytes that have already
            // arrived may have been emitted before this spy existed.
            QSignalSpy readyRead(socket.get(), &QTcpSocket::readyRead);
            if (socket->bytesAvailable() == 0 && !readyRead.wait(int(deadline.remainingTime())))
                break;
            readAvailable();
        }
        // One chunk may hold several messages; they are handed out one per call in the order
        // received. Invalid is distinct from a JSON null, so a time-out cannot be taken for a null
        // message.
        return messages.isEmpty() ? QAny(QAny::Invalid) : messages.takeFirst();
    }

    // The state is checked first because a socket that has already closed will not emit
    // disconnected again, and the spy would wait in vain.
    bool waitForDisconnected(int timeoutMs = EventWaitMs)
    {
        QSignalSpy disconnected(socket.get(), &QTcpSocket::disconnected);
        return socket->state() == QAbstractSocket::UnconnectedState || disconnected.wait(timeoutMs);
    }

    // Public so that tests can close or abort the connection and look at its state and unread
    // bytes.
    std::unique_ptr<QTcpSocket> socket;

private:
    // Has to return void: QVERIFY leaves the enclosing function with a plain return when its check
    // fails.
    void readAvailable()
    {
        char byte = 0;
        // Feeding single bytes finds the exact end of each message. With {"id":"1"}{"id":"2"} in
        // one chunk, the first closing brace completes one message and the next byte starts
        // another.
        while (socket->getChar(&byte)) {
            QVERIFY(reader.parse(&byte, 1));
            if (reader.isComplete() && reader.finish())
                messages << reader.result();
        }
    }

    // Kept between reads, so a message cut in two by the network is continued with the next bytes.
    Json::Parser reader;
    // Complete messages that nextMessage() has not handed out yet.
    QList<QAny> messages;
};

// A listening socket whose connections are raw peers.
class RawServer
{
public:
    // No port is given, so the system picks a free one, and port() reports it.
    RawServer() { server.listen(QHostAddress::LocalHost); }

    quint16 port() const { return server.serverPort(); }

    // Call it once after each openConnection() that targets this server. The client's connect
    // succeeds before this runs, because a listening socket queues connections until they are
    // taken.
    std::unique_ptr<RawPeer> accept()
    {
        // The connection may have arrived while the client was still waiting in openConnection();
        // newConnection would then not come again, so the queue is looked at first.
        if (!server.hasPendingConnections()
            && !QSignalSpy(&server, &QTcpServer::newConnection).wait(EventWaitMs))
            return nullptr;
        QTcpSocket *socket = server.nextPendingConnection();
        // The server is the parent of the sockets it hands out. Detaching this one leaves RawPeer
        // as its single owner, whichever of the two objects is destroyed first.
        socket->setParent(nullptr);
        return std::make_unique<RawPeer>(socket);
    }

private:
    QTcpServer server;
};

// A server controller offering the test service as "svc" on a free port, and a client
// controller connected to it.
class Link
{
public:
    std::unique_ptr<RpcController> server;
    // Stays null after listen(); open() creates it, or the test does when it needs other settings
    // before connecting.
    std::unique_ptr<RpcController> client;
    TestService service;
    // Where rawClient() connects. A test that restarts the server has to store the new port here.
    quint16 port = 0;
    // The client's id for the connection. The server gives the same connection an id of its own,
    // and neither controller can look up the other's.
    QString clientConnection;
    // The server's id for the connection accepted last; each rawClient() overwrites it, so a test
    // that needs an earlier id must save it.
    QString serverConnection;

    // Must come before rawClient() and setServerActivityTimeout(), which use the server it
    // creates. Port 0 lets the system choose a free port, and the real number is read back.
    bool listen(const QString &serverNamespace)
    {
        server = newController(serverNamespace);
        service.controller = server.get();
        if (!server->startServer(QHostAddress::LocalHost, 0))
            return false;
        port = server->serverPort();
        return server->addService("svc", &service);
    }

    // Starts from the current settings so that the other fields keep their values. The tests call
    // it before a peer connects.
    void setServerActivityTimeout(int ms)
    {
        XNetCore::RpcSettings settings = server->settings();
        settings.serverActivityTimeoutMs = ms;
        server->setSettings(settings);
    }

    // Returns true only when both ends know of the connection, so both ids are set and the server
    // is ready for calls.
    bool open(const QString &clientNamespace, const QString &serverNamespace)
    {
        if (!listen(serverNamespace))
            return false;
        client = newController(clientNamespace);
        // Created before connecting, so that the first id it records is that of this connection.
        QSignalSpy incoming(server.get(), &RpcController::incoming);
        if (!client->openConnection(QHostAddress::LocalHost, port, clientConnection, 3000)
            || !incoming.wait(EventWaitMs))
            return false;
        serverConnection = incoming.first().first().toString();
        return true;
    }

    // A server connection from a raw peer; its id in serverConnection.
    std::unique_ptr<RawPeer> rawClient()
    {
        QSignalSpy incoming(server.get(), &RpcController::incoming);
        auto peer = RawPeer::connectTo(port);
        // The raw connect can succeed before the controller has taken the connection, so this also
        // waits for the incoming signal, unless it has been recorded already.
        if (!peer || (incoming.isEmpty() && !incoming.wait(EventWaitMs)))
            return nullptr;
        serverConnection = incoming.first().first().toString();
        return peer;
    }
};

// QtTest runs the private slots in the order declared here, each once per row of the _data slot
// that shares its name. Moving a declaration therefore changes the order of the tests.
class TestXNetRpcCore : public QObject
{
    Q_OBJECT

private slots:
    void eachNamespaceCountsItsOwnIds();
    void callAnswered_data();
    void callAnswered();
    void unauthorizedCall_data();
    void unauthorizedCall();
    void remoteInvokeError_data();
    void remoteInvokeError();
    void synchronousCall_data();
    void synchronousCall();
    void connectionRefused_data();
    void connectionRefused();
    void closedDuringCall_data();
    void closedDuringCall();
    void callTimesOut_data();
    void callTimesOut();
    void answerFromOtherConnectionIgnored_data();
    void answerFromOtherConnectionIgnored();
    void answerAfterCallerGone_data();
    void answerAfterCallerGone();
    void wireMessages_data();
    void wireMessages();
    void invalidInputDropsPeer_data();
    void invalidInputDropsPeer();
    void messageSplitAtEveryByte_data();
    void messageSplitAtEveryByte();
    void answersInOneChunk_data();
    void answersInOneChunk();
    void sizeLimit_data();
    void sizeLimit();
    void keepAliveKeepsIdleConnectionOpen_data();
    void keepAliveKeepsIdleConnectionOpen();
    void silentPeerDropped_data();
    void silentPeerDropped();
    void peerLeavesDuringNestedLoop_data();
    void peerLeavesDuringNestedLoop();
    void clientConnectionsAreNeverPinged_data();
    void clientConnectionsAreNeverPinged();
    void activityTimerPausedWhileMessageIsHandled_data();
    void activityTimerPausedWhileMessageIsHandled();
    void partialBytesDoNotRestartActivityTimer_data();
    void partialBytesDoNotRestartActivityTimer();
    void startServerKeepsAcceptedConnections_data();
    void startServerKeepsAcceptedConnections();

    // Runs after every row. Objects handed to deleteLater() are deleted here, so that none of them
    // lives on into the next row.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private:
    // For tests with a single controller, where a raw peer plays the other side; they fetch the
    // column "nameSpace".
    static void addNamespaceRows();
    static void addPairRows();
};

void TestXNetRpcCore::addNamespaceRows()
{
    QTest::addColumn<QString>("nameSpace");
    for (const QString &nameSpace : nameSpaces)
        QTest::newRow(qPrintable(nameSpace)) << nameSpace;
}

// For tests with two controllers. The rows are named "XNet->XNet2" and "XNet2->XNet", client
// first.
void TestXNetRpcCore::addPairRows()
{
    QTest::addColumn<QString>("clientNamespace");
    QTest::addColumn<QString>("serverNamespace");
    for (const auto &pair : crossPairs)
        QTest::addRow("%s->%s", qPrintable(pair.first), qPrintable(pair.second))
            << pair.first << pair.second;
}

// Must stay the first test: it needs the fresh counters of the process.
void TestXNetRpcCore::eachNamespaceCountsItsOwnIds()
{
    RawServer rawServer;
    QStringList callIds;
    // Both controllers must hand out "1" for their first connection and their first call. With one
    // counter for both namespaces, the second round would see "2".
    for (const QString &nameSpace : QStringList { "XNet2", "XNet" }) {
        auto controller = newController(nameSpace);
        QString connectionId;
        QVERIFY(controller->openConnection(QHostAddress::LocalHost, rawServer.port(), connectionId,
                                           3000));
        QCOMPARE(connectionId, QString("1"));
        auto peer = rawServer.accept();
        QVERIFY(peer);
        // Nobody needs the answer, hence the null receiver; only the id in the request that
        // reaches the raw peer matters.
        RpcCall(controller.get()).call(connectionId, "svc.echo", QAny(), nullptr, SLOT(x()), 0);
        callIds << peer->nextMessage().value("id").toString();
    }
    QCOMPARE(callIds, QStringList({ "1", "1" }));
}

void TestXNetRpcCore::callAnswered_data()
{
    QTest::addColumn<QString>("clientNamespace");
    QTest::addColumn<QString>("serverNamespace");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("params");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("warning");

    // The name is split at its first dot: "svc.echo.more" asks "svc" for a method "echo.more",
    // giving 10110, while "svcecho" has no service part and gives 10100. The last field is the
    // method name expected in Qt's warning, or empty if no warning is due.
    const struct
    {
        const char *name;
        const char *method;
        const char *params;
        const char *answer;
        const char *warning;
    } cases[] = {
        { "echo", "svc.echo", R"({"a":[1,"b"]})", R"({"a":[1,"b"]})", "" },
        { "own error", "svc.fail", "[]", R"({"error":{"code":7,"message":"x"}})", "" },
        { "error text is a result", "svc.errorText", "[]", R"({"error":"x"})", "" },
        { "null result", "svc.nothing", "[]", "null", "" },
        { "no dot", "svcecho", "[]", R"({"error":{"code":10100,"message":"No such service"}})",
          "" },
        { "unknown service", "other.echo", "[]",
          R"({"error":{"code":10100,"message":"No such service"}})", "" },
        { "unknown method", "svc.nosuch", "[]",
          R"({"error":{"code":10110,"message":"No such method"}})", "nosuch" },
        { "two dots", "svc.echo.more", "[]",
          R"({"error":{"code":10110,"message":"No such method"}})", "echo.more" },
        { "protected slot", "svc.hidden", "[]",
          R"({"error":{"code":10110,"message":"No such method"}})", "hidden" },
        { "void slot", "svc.noAnswer", "[]",
          R"({"error":{"code":10110,"message":"No such method"}})", "noAnswer" },
    };
    // Ten cases for each of two pairs make twenty rows.
    for (const auto &pair : crossPairs) {
        for (const auto &row : cases)
            QTest::addRow("%s->%s %s", qPrintable(pair.first), qPrintable(pair.second), row.name)
                << pair.first << pair.second << row.method << QByteArray(row.params)
                << QByteArray(row.answer) << row.warning;
    }
}

void TestXNetRpcCore::callAnswered()
{
    QFETCH(QString, clientNamespace);
    QFETCH(QString, serverNamespace);
    QFETCH(QString, method);
    QFETCH(QByteArray, params);
    QFETCH(QByteArray, answer);
    QFETCH(QString, warning);

    Link link;
    QVERIFY(link.open(clientNamespace, serverNamespace));
    // Has to be announced before the call. QtTest also fails the row if the warning never comes,
    // so this checks that the lookup was really tried. The escape keeps the dot in "echo.more"
    // literal.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("invokeMethod.*"
                                                + QRegularExpression::escape(warning)
                                                + ".*no such method name"));
    Receiver receiver;
    RpcCall call(link.client.get());
    call.call(link.clientConnection, method, json(params), &receiver, SLOT(onAnswer(QString, QAny)),
              3000);

    // Client and server share this thread; the event loop inside the macro is what lets the
    // request and the answer travel.
    QTRY_COMPARE(receiver.answers.size(), 1);
    const QAny expected = answer == "null" ? QAny() : json(answer);
    // Comparing the types as well makes the null row insist on a null value.
    QCOMPARE(receiver.answers.first().type(), expected.type());
    QVERIFY2(receiver.answers.first() == expected, qPrintable(receiver.answers.first().toJson()));
    QCOMPARE(receiver.connectionIds.first(), link.clientConnection);
}

void TestXNetRpcCore::unauthorizedCall_data()
{
    addPairRows();
}

void TestXNetRpcCore::unauthorizedCall()
{
    QFETCH(QString, clientNamespace);
    QFETCH(QString, serverNamespace);
    Link link;
    QVERIFY(link.open(clientNamespace, serverNamespace));
    // From here on the service asks for "lane", which the open connection does not hold yet.
    link.server->addServiceAuthorization("svc", "lane");
    RpcCall call(link.client.get());

    const QAny refused = call.call(link.clientConnection, "svc.echo", QAny(1), 3000);
    QCOMPARE(errorCode(refused), 10200);
    QCOMPARE(refused.value("error").value("message").toString(), QString("Not authorized"));
    // The refusal has to come before the slot is invoked, not just replace its result.
    QCOMPARE(link.service.calls, 0);

    // Granted under the server's id of the connection. It takes effect on the open connection,
    // without a reconnect.
    link.server->addConnectionAuthorization(link.serverConnection, "lane");
    QCOMPARE(call.call(link.clientConnection, "svc.echo", QAny(1), 3000).toLongLong(), 1);
    QCOMPARE(link.service.calls, 1);
}

void TestXNetRpcCore::remoteInvokeError_data()
{
    addPairRows();
}

void TestXNetRpcCore::remoteInvokeError()
{
    QFETCH(QString, clientNamespace);
    QFETCH(QString, serverNamespace);
    Link link;
    QVERIFY(link.open(clientNamespace, serverNamespace));
    // Registered under a second name beside "svc", with its own counter and no controller set,
    // which echo() does not need.
    RefusingService refusing;
    QVERIFY(link.server->addService("refusing", &refusing));
    // The lookup finds echo and only the invocation fails, hence 10120 and not the 10110 of an
    // unknown method.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("invokeMethod.*echo.*error on invoke"));

    const QAny answer
        = RpcCall(link.client.get()).call(link.clientConnection, "refusing.echo", QAny(1), 3000);
    QVERIFY2(answer == json(R"({"error":{"code":10120,"message":"Remote invoke error"}})"),
             qPrintable(answer.toJson()));
}

void TestXNetRpcCore::synchronousCall_data()
{
    addPairRows();
}

void TestXNetRpcCore::synchronousCall()
{
    QFETCH(QString, clientNamespace);
    QFETCH(QString, serverNamespace);
    Link link;
    QVERIFY(link.open(clientNamespace, serverNamespace));
    RpcCall call(link.client.get());
    // Starts as Invalid, so the Null checked at the end proves that the nested call ran and
    // returned.
    QAny nested(QAny::Invalid);
    // The timer fires in the event loop that the outer call runs while it waits, so the same
    // RpcCall object is entered a second time.
    QTimer::singleShot(0, [&] { nested = call.call(link.clientConnection, "svc.echo", 2, 3000); });
    QTest::ignoreMessage(QtWarningMsg, "XNet:RpcCall::call(): Recursive call detected");

    const QAny answer = call.call(link.clientConnection, "svc.echo", json(R"({"n":1})"), 3000);

    QVERIFY2(answer == json(R"({"n":1})"), qPrintable(answer.toJson()));
    QCOMPARE(nested.type(), QAny::Null);
    // Only the outer call reached the service; the nested one was turned down before anything was
    // sent.
    QCOMPARE(link.service.calls, 1);
}

void TestXNetRpcCore::connectionRefused_data()
{
    addNamespaceRows();
}

void TestXNetRpcCore::connectionRefused()
{
    QFETCH(QString, nameSpace);
    auto client = newController(nameSpace);
    // Set up before the attempt, since the signal is emitted while openConnection() is still
    // running.
    QSignalSpy disconnected(client.get(), &RpcController::disconnected);
    QString connectionId;

    QVERIFY(!client->openConnection(QHostAddress::LocalHost, TestSupport::freeTcpPort(),
                                    connectionId, 1000));
    // A failed attempt still uses up an id. The disconnected signal carries it, and later calls on
    // it are answered with an error.
    QVERIFY(!connectionId.isEmpty());
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(disconnected.first().first().toString(), connectionId);

    Receiver receiver;
    RpcCall call(client.get());
    call.call(connectionId, "svc.echo", QAny(), &receiver, SLOT(onAnswer(QString, QAny)), 3000);
    QCOMPARE(receiver.answers.size(), 1); // delivered before call() returned
    QCOMPARE(errorCode(receiver.answers.first()), 10300);
    QCOMPARE(receiver.answers.first().value("error").value("message").toString(),
             QString("Connection error"));
    // The synchronous form reports the same code as its return value.
    QCOMPARE(errorCode(call.call(connectionId, "svc.echo", QAny(), 3000)), 10300);
}

void TestXNetRpcCore::closedDuringCall_data()
{
    QTest::addColumn<QString>("nameSpace");
    // Both ways of closing must look the same to the waiting callers.
    QTest::addColumn<bool>("peerCloses");
    for (const QString &nameSpace : nameSpaces) {
        QTest::addRow("%s peer closes", qPrintable(nameSpace)) << nameSpace << true;
        QTest::addRow("%s client closes", qPrintable(nameSpace)) << nameSpace << false;
    }
}

void TestXNetRpcCore::closedDuringCall()
{
    QFETCH(QString, nameSpace);
    QFETCH(bool, peerCloses);
    RawServer rawServer;
    auto client = newController(nameSpace);
    QString connectionId;
    QVERIFY(client->openConnection(QHostAddress::LocalHost, rawServer.port(), connectionId, 3000));
    auto peer = rawServer.accept();
    QVERIFY(peer);
    QSignalSpy disconnected(client.get(), &RpcController::disconnected);
    Receiver first;
    Receiver second;
    RpcCall call(client.get());
    // Two calls are open at once, to show that closing answers every open call and not just the
    // latest. They pass 0 as time limit, so that the close is what ends them.
    call.call(connectionId, "svc.a", QAny(), &first, SLOT(onAnswer(QString, QAny)), 0);
    call.call(connectionId, "svc.b", QAny(), &second, SLOT(onAnswer(QString, QAny)), 0);
    // Reading both requests first makes sure they were sent. The close then hits calls in
    // progress, which gives 10310, unlike the 10300 for a call on a connection that never opened.
    QVERIFY(peer->nextMessage().type() == QAny::Hash);
    QVERIFY(peer->nextMessage().type() == QAny::Hash);

    if (peerCloses)
        peer->socket->disconnectFromHost();
    else
        QVERIFY(client->closeConnection(connectionId));

    QTRY_COMPARE(disconnected.count(), 1);
    QCOMPARE(disconnected.first().first().toString(), connectionId);
    // No further waiting here: the answers have to be in once the disconnect has been seen,
    // exactly one per call.
    for (const Receiver *receiver : { &first, &second }) {
        QCOMPARE(receiver->answers.size(), 1);
        QVERIFY(receiver->answers.first()
                == json(R"({"error":{"code":10310,"message":"Connection closed"}})"));
    }
    QVERIFY(!client->connection(connectionId));
}

void TestXNetRpcCore::callTimesOut_data()
{
    addNamespaceRows();
}

void TestXNetRpcCore::callTimesOut()
{
    QFETCH(QString, nameSpace);
    RawServer rawServer;
    auto client = newController(nameSpace);
    QString connectionId;
    QVERIFY(client->openConnection(QHostAddress::LocalHost, rawServer.port(), connectionId, 3000));
    auto peer = rawServer.accept();
    QVERIFY(peer);
    Receiver receiver;
    QElapsedTimer clock;
    // Started before the call, so the measured time includes the whole limit and the check for at
    // least 250 ms cannot fail through a late start.
    clock.start();

    // The RpcCall is a temporary that is gone after this statement; the time-out still has to
    // reach the receiver.
    RpcCall(client.get())
        .call(connectionId, "svc.a", QAny(), &receiver, SLOT(onAnswer(QString, QAny)), 250);
    // The id is needed below to answer the very call that has already timed out.
    const QString callId = peer->nextMessage().value("id").toString();

    QTRY_COMPARE(receiver.answers.size(), 1);
    QVERIFY(clock.elapsed() >= 250);
    QVERIFY(receiver.answers.first() == json(R"({"error":{"code":10400,"message":"Timeout"}})"));

    // The late answer is dropped; the PING after it shows it was read.
    peer->send(QString(R"({"xnetrpc":"1.0","result":1,"id":"%1"})"
                       R"({"xnetrpc":"1.0","id":"<PING>"})")
                   .arg(callId)
                   .toUtf8());
    QCOMPARE(peer->nextMessage().value("id").toString(), QString("<PONG>"));
    QCOMPARE(receiver.answers.size(), 1);
}

void TestXNetRpcCore::answerFromOtherConnectionIgnored_data()
{
    addNamespaceRows();
}

void TestXNetRpcCore::answerFromOtherConnectionIgnored()
{
    QFETCH(QString, nameSpace);
    RawServer rawServer;
    auto client = newController(nameSpace);
    QString callerId;
    QString otherId;
    // Connecting and accepting take turns, so that each raw peer is known to belong to the id
    // opened just before it.
    QVERIFY(client->openConnection(QHostAddress::LocalHost, rawServer.port(), callerId, 3000));
    auto caller = rawServer.accept();
    QVERIFY(client->openConnection(QHostAddress::LocalHost, rawServer.port(), otherId, 3000));
    auto other = rawServer.accept();
    QVERIFY(caller && other);
    Receiver receiver;
    RpcCall(client.get())
        .call(callerId, "svc.a", QAny(), &receiver, SLOT(onAnswer(QString, QAny)), 0);
    const QString callId = caller->nextMessage().value("id").toString();
    const QString answer = R"({"xnetrpc":"1.0","result":"%1","id":"%2"})";

    // The forged answer carries the right call id but arrives on the wrong connection. The PING
    // behind it draws a PONG, which shows that the answer was read and passed over, not merely
    // still on its way.
    other->send(answer.arg("forged", callId).toUtf8() + R"({"xnetrpc":"1.0","id":"<PING>"})");
    QCOMPARE(other->nextMessage().value("id").toString(), QString("<PONG>"));
    caller->send(answer.arg("genuine", callId).toUtf8());

    // Had the forged answer been taken, "forged" would be the first entry here.
    QTRY_COMPARE(receiver.answers.size(), 1);
    QCOMPARE(receiver.answers.first().toString(), QString("genuine"));
    QCOMPARE(receiver.connectionIds.first(), callerId);
}

void TestXNetRpcCore::answerAfterCallerGone_data()
{
    addPairRows();
}

void TestXNetRpcCore::answerAfterCallerGone()
{
    QFETCH(QString, clientNamespace);
    QFETCH(QString, serverNamespace);
    Link link;
    QVERIFY(link.open(clientNamespace, serverNamespace));
    RpcCall call(link.client.get());
    // On the heap so that it can be destroyed while its call is open. No event loop runs between
    // the call and the delete, so the answer cannot arrive earlier.
    auto *gone = new Receiver;
    call.call(link.clientConnection, "svc.echo", 1, gone, SLOT(onAnswer(QString, QAny)), 3000);
    delete gone;

    // Answers come in order: once the second is in, the first has been handled.
    Receiver second;
    call.call(link.clientConnection, "svc.echo", 2, &second, SLOT(onAnswer(QString, QAny)), 3000);
    QTRY_COMPARE(second.answers.size(), 1);
    QCOMPARE(second.answers.first().toLongLong(), 2);
    // The first call was still carried out; only its answer had nowhere to go.
    QCOMPARE(link.service.calls, 2);
    QVERIFY(link.client->connection(link.clientConnection));
}

void TestXNetRpcCore::wireMessages_data()
{
    QTest::addColumn<QString>("nameSpace");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("unknownMethodWarnings");

    // Added behind input that should draw no reply. The first message back must then be the answer
    // with id "c"; a reply to anything before it would arrive first and fail the comparison.
    const QByteArray call = R"({"xnetrpc":"1.0","method":"svc.echo","params":2,"id":"c"})";
    const QByteArray answer = R"({"xnetrpc":"1.0","result":2,"id":"c"})";
    // An id of null marks a notification: the method runs but nothing is sent back, so a
    // notification followed by the call gives two calls and one reply. An integer id such as 42
    // returns as the string "42". An unknown method in a notification warns, an unknown service
    // does not.
    const struct
    {
        const char *name;
        QByteArray input;
        QByteArray reply;
        int calls;
        int unknownMethodWarnings;
    } cases[] = {
        { "integer id", R"({"xnetrpc":"1.0","method":"svc.echo","params":5,"id":42})",
          R"({"xnetrpc":"1.0","result":5,"id":"42"})", 1, 0 },
        { "no params", R"({"id":"a","method":"svc.echo","xnetrpc":"1.0"})",
          R"({"xnetrpc":"1.0","result":null,"id":"a"})", 1, 0 },
        { "ping with a method", R"({"xnetrpc":"1.0","id":"<PING>","method":"svc.echo"})",
          R"({"xnetrpc":"1.0","id":"<PONG>"})", 0, 0 },
        { "notification then call in one chunk",
          R"({"xnetrpc":"1.0","method":"svc.echo","params":1,"id":null})" + call, answer, 2, 0 },
        { "unknown notifications, line ends",
          R"({"xnetrpc":"1.0","method":"other.x","id":null})"
          "\r\n"
          R"({"xnetrpc":"1.0","method":"svc.nosuch","id":null})"
          "\n "
              + call,
          answer, 1, 1 },
        { "answers to no call ignored",
          R"({"xnetrpc":"1.0","result":1,"id":"999"}{"xnetrpc":"1.0","result":1,"id":null})"
          R"({"xnetrpc":"1.0","error":{"code":1,"message":"m"},"id":"998"})"
              + call,
          answer, 1, 0 },
        { "pong without ping", R"({"xnetrpc":"1.0","id":"<PONG>"})" + call, answer, 1, 0 },
        { "comment before a call", "/* hello */ " + call, answer, 1, 0 },
    };
    for (const QString &nameSpace : nameSpaces) {
        for (const auto &row : cases)
            QTest::addRow("%s %s", qPrintable(nameSpace), row.name)
                << nameSpace << row.input << row.reply << row.calls << row.unknownMethodWarnings;
    }
}

void TestXNetRpcCore::wireMessages()
{
    QFETCH(QString, nameSpace);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, reply);
    QFETCH(int, calls);
    QFETCH(int, unknownMethodWarnings);
    Link link;
    QVERIFY(link.listen(nameSpace));
    auto peer = link.rawClient();
    QVERIFY(peer);
    // Each announcement covers one message, so there is one for every warning expected.
    for (int i = 0; i < unknownMethodWarnings; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no such method name"));

    peer->send(input);

    const QAny received = peer->nextMessage();
    QVERIFY2(received == json(reply), qPrintable(received.toJson()));
    QCOMPARE(received.value("id").type(), QAny::String);
    QCOMPARE(link.service.calls, calls);
    // None of these inputs may cost the peer its connection, in contrast to those of
    // invalidInputDropsPeer().
    QVERIFY(peer->socket->state() == QAbstractSocket::ConnectedState);
}

void TestXNetRpcCore::invalidInputDropsPeer_data()
{
    QTest::addColumn<QString>("nameSpace");
    QTest::addColumn<QByteArray>("input");
    // An absent id is an error, while an id of null is a valid notification. The number row ends
    // in a space because a bare number has no closing character that would complete it. The last
    // row puts a valid call behind a rejected message in one chunk.
    const struct
    {
        const char *name;
        QByteArray input;
    } cases[] = {
        { "not json", "hello" },
        { "top-level array", "[1]" },
        { "top-level string", R"("x")" },
        { "top-level number", "5 " },
        { "no version", R"({"id":"1","method":"svc.echo"})" },
        { "notification without id", R"({"xnetrpc":"1.0","method":"svc.echo"})" },
        { "version as a number", R"({"xnetrpc":1.0,"id":"1","method":"svc.echo"})" },
        { "id is a list", R"({"xnetrpc":"1.0","id":[1],"method":"svc.echo"})" },
        { "method is no string", R"({"xnetrpc":"1.0","id":"1","method":5})" },
        { "error code is no integer", R"({"xnetrpc":"1.0","id":"1","error":{"code":"x"}})" },
        { "rejected then valid", R"({"id":"1"}{"xnetrpc":"1.0","method":"svc.echo","id":"2"})" },
    };
    for (const QString &nameSpace : nameSpaces) {
        for (const auto &row : cases)
            QTest::addRow("%s %s", qPrintable(nameSpace), row.name) << nameSpace << row.input;
    }
}

void TestXNetRpcCore::invalidInputDropsPeer()
{
    QFETCH(QString, nameSpace);
    QFETCH(QByteArray, input);
    Link link;
    QVERIFY(link.listen(nameSpace));
    auto peer = link.rawClient();
    QVERIFY(peer);
    QSignalSpy disconnected(link.server.get(), &RpcController::disconnected);

    peer->send(input);

    QVERIFY(peer->waitForDisconnected());
    QTRY_COMPARE(disconnected.count(), 1);
    // The connection closes without an error message being sent first.
    QCOMPARE(peer->socket->bytesAvailable(), 0);
    // In the "rejected then valid" row this shows that the rest of the chunk is thrown away along
    // with the rejected message.
    QCOMPARE(link.service.calls, 0);
}

void TestXNetRpcCore::messageSplitAtEveryByte_data()
{
    addNamespaceRows();
}

void TestXNetRpcCore::messageSplitAtEveryByte()
{
    QFETCH(QString, nameSpace);
    Link link;
    QVERIFY(link.listen(nameSpace));
    auto peer = link.rawClient();
    QVERIFY(peer);
    // Watches the server's own socket, so the loop below knows when a byte has arrived there.
    QSignalSpy serverRead(link.server->connection(link.serverConnection), &QTcpSocket::readyRead);
    const QByteArray call = R"({"xnetrpc":"1.0","method":"svc.echo","params":{"k":[1]},"id":"s"})";

    for (int i = 0; i < call.size(); ++i) {
        // Checked before each byte, the last one included: the call must not run until its closing
        // brace is in.
        QCOMPARE(link.service.calls, 0);
        peer->send(call.mid(i, 1));
        QVERIFY(serverRead.wait(EventWaitMs)); // each byte is a read of its own
    }

    QCOMPARE(link.service.calls, 1);
    QVERIFY(peer->nextMessage() == json(R"({"xnetrpc":"1.0","result":{"k":[1]},"id":"s"})"));
}

void TestXNetRpcCore::answersInOneChunk_data()
{
    addNamespaceRows();
}

void TestXNetRpcCore::answersInOneChunk()
{
    QFETCH(QString, nameSpace);
    RawServer rawServer;
    auto client = newController(nameSpace);
    QString connectionId;
    QVERIFY(client->openConnection(QHostAddress::LocalHost, rawServer.port(), connectionId, 3000));
    auto peer = rawServer.accept();
    QVERIFY(peer);
    Receiver first;
    Receiver second;
    RpcCall call(client.get());
    call.call(connectionId, "svc.a", QAny(), &first, SLOT(onAnswer(QString, QAny)), 0);
    call.call(connectionId, "svc.b", QAny(), &second, SLOT(onAnswer(QString, QAny)), 0);
    const QString firstId = peer->nextMessage().value("id").toString();
    const QString secondId = peer->nextMessage().value("id").toString();

    // The answers come in reverse: the first one in the chunk carries the id of the second call.
    // They must be matched by id and not by the order of the calls.
    peer->send(QString(R"({"xnetrpc":"1.0","error":{"code":5,"message":"no"},"id":"%1"})"
                       "\n"
                       R"({"xnetrpc":"1.0","result":"yes","id":"%2"})")
                   .arg(secondId, firstId)
                   .toUtf8());

    QTRY_COMPARE(first.answers.size() + second.answers.size(), 2);
    QCOMPARE(first.answers.first().toString(), QString("yes"));
    QVERIFY(second.answers.first() == json(R"({"error":{"code":5,"message":"no"}})"));
}

void TestXNetRpcCore::sizeLimit_data()
{
    QTest::addColumn<QString>("nameSpace");
    QTest::addColumn<int>("messageBytes");
    QTest::addColumn<int>("messages");
    QTest::addColumn<bool>("dropped");
    for (const QString &nameSpace : nameSpaces) {
        QTest::addRow("%s at the limit", qPrintable(nameSpace)) << nameSpace << 200 << 1 << false;
        // Together 300 bytes, above the limit of 200, but the limit holds for a single message and
        // not for a chunk or a read.
        QTest::addRow("%s two under the limit in one chunk", qPrintable(nameSpace))
            << nameSpace << 150 << 2 << false;
        QTest::addRow("%s one byte over", qPrintable(nameSpace)) << nameSpace << 201 << 1 << true;
    }
}

void TestXNetRpcCore::sizeLimit()
{
    QFETCH(QString, nameSpace);
    QFETCH(int, messageBytes);
    QFETCH(int, messages);
    QFETCH(bool, dropped);
    Link link;
    QVERIFY(link.listen(nameSpace));
    // Set before the peer connects, so the connection has the limit from its first byte.
    XNetCore::RpcSettings settings = link.server->settings();
    settings.maxMessageBytes = 200;
    link.server->setSettings(settings);
    auto peer = link.rawClient();
    QVERIFY(peer);
    const QByteArray frame = R"({"xnetrpc":"1.0","method":"svc.echo","id":"1","params":""})";
    QByteArray call = frame;
    // Inserts the padding between the two quotes of the empty "params" string. The frame is 58
    // bytes long, so a message of 200 bytes gets 142 times "x" and one of 201 gets 143.
    call.insert(frame.size() - 2, QByteArray(messageBytes - frame.size(), 'x'));
    QCOMPARE(call.size(), messageBytes);
    if (dropped)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("message larger than 200 bytes"));

    peer->send(call.repeated(messages));

    if (dropped) {
        QVERIFY(peer->waitForDisconnected());
        QCOMPARE(link.service.calls, 0);
        return;
    }
    // The echoed string has the length of the padding, 142 or 92 here, so a message that was cut
    // short would show.
    for (int i = 0; i < messages; ++i)
        QCOMPARE(peer->nextMessage().value("result").size(), messageBytes - frame.size());
    QCOMPARE(link.service.calls, messages);
}

void TestXNetRpcCore::keepAliveKeepsIdleConnectionOpen_data()
{
    addPairRows();
}

void TestXNetRpcCore::keepAliveKeepsIdleConnectionOpen()
{
    QFETCH(QString, clientNamespace);
    QFETCH(QString, serverNamespace);
    Link link;
    QVERIFY(link.listen(serverNamespace));
    XNetCore::RpcSettings settings = link.server->settings();
    // The margin of each time-out over the PING interval covers a busy machine.
    settings.keepAliveIntervalMs = 40;
    settings.serverActivityTimeoutMs = 400;
    link.server->setSettings(settings);
    link.client = newController(clientNamespace);
    // Each side has its own time-out: the client's is held off by the PINGs it receives, the
    // server's by the PONGs that come back. Both are set before connecting, which is why
    // Link::open() is not used.
    settings = link.client->settings();
    settings.clientActivityTimeoutMs = 400;
    link.client->setSettings(settings);
    QVERIFY(link.client->openConnection(QHostAddress::LocalHost, link.port, link.clientConnection,
                                        3000));
    QSignalSpy serverGone(link.server.get(), &RpcController::disconnected);
    QSignalSpy clientGone(link.client.get(), &RpcController::disconnected);

    // The wait returning false is the success here: no disconnect was seen in the whole time.
    QVERIFY(!clientGone.wait(1200)); // three activity time-outs without a call

    QCOMPARE(serverGone.count(), 0);
    QCOMPARE(
        RpcCall(link.client.get()).call(link.clientConnection, "svc.echo", 3, 3000).toLongLong(),
        3);
}

void TestXNetRpcCore::silentPeerDropped_data()
{
    QTest::addColumn<QString>("nameSpace");
    // Empty input stands for a peer that never says anything. The other row leaves a message open,
    // which must not protect the connection either.
    QTest::addColumn<QByteArray>("input");
    for (const QString &nameSpace : nameSpaces) {
        QTest::addRow("%s silent", qPrintable(nameSpace)) << nameSpace << QByteArray();
        QTest::addRow("%s half a message", qPrintable(nameSpace))
            << nameSpace << QByteArray(R"({"xnetrpc":"1.0","method":)");
    }
}

void TestXNetRpcCore::silentPeerDropped()
{
    QFETCH(QString, nameSpace);
    QFETCH(QByteArray, input);
    Link link;
    QVERIFY(link.listen(nameSpace));
    XNetCore::RpcSettings settings = link.server->settings();
    settings.keepAliveIntervalMs = 40; // PINGs go out, no PONG comes back
    settings.serverActivityTimeoutMs = 200;
    link.server->setSettings(settings);
    QSignalSpy disconnected(link.server.get(), &RpcController::disconnected);
    auto peer = link.rawClient();
    QVERIFY(peer);

    peer->send(input);

    // The raw peer never answers a PING by itself, so the time-out of 200 ms runs out although the
    // server sends one every 40 ms.
    QVERIFY(peer->waitForDisconnected());
    QTRY_COMPARE(disconnected.count(), 1);
    QCOMPARE(disconnected.first().first().toString(), link.serverConnection);
    QCOMPARE(link.service.calls, 0);
}

void TestXNetRpcCore::peerLeavesDuringNestedLoop_data()
{
    addNamespaceRows();
}

void TestXNetRpcCore::peerLeavesDuringNestedLoop()
{
    QFETCH(QString, nameSpace);
    Link link;
    QVERIFY(link.listen(nameSpace));
    auto peer = link.rawClient();
    QVERIFY(peer);
    // Has to see exactly one disconnect, even though the connection ends while one of its messages
    // is still being handled.
    QSignalSpy disconnected(link.server.get(), &RpcController::disconnected);
    // The peer leaves while the method waits in its nested loop.
    QObject::connect(&link.service, &TestService::entered, peer->socket.get(),
                     [&] { peer->socket->abort(); });

    peer->send(R"({"xnetrpc":"1.0","method":"svc.waitForPeerToLeave","id":"w"})");

    // Waits until the slot has returned, so the controller has had its late result to deal with
    // before the checks below.
    QTRY_COMPARE(link.service.nestedLoopsLeft, 1);
    QCOMPARE(disconnected.count(), 1);
    QVERIFY(!link.server->connection(link.serverConnection));
    // The controller must go on serving others afterwards. This overwrites link.serverConnection,
    // so the old id is checked first.
    auto next = link.rawClient();
    QVERIFY(next);
    next->send(R"({"xnetrpc":"1.0","method":"svc.echo","params":1,"id":"n"})");
    QCOMPARE(next->nextMessage().value("result").toLongLong(), 1);
}

void TestXNetRpcCore::clientConnectionsAreNeverPinged_data()
{
    addNamespaceRows();
}

// One controller with a connection of each kind: the accepted one gets PINGs, the one it opened
// gets none, as they go out on the same ticks.
void TestXNetRpcCore::clientConnectionsAreNeverPinged()
{
    QFETCH(QString, nameSpace);
    Link link;
    QVERIFY(link.listen(nameSpace));
    XNetCore::RpcSettings settings = link.server->settings();
    settings.keepAliveIntervalMs = 20;
    link.server->setSettings(settings);
    RawServer rawServer;
    QString clientConnection;
    // The controller that accepts connections also opens one here, so a single keep-alive interval
    // applies to both kinds.
    QVERIFY(link.server->openConnection(QHostAddress::LocalHost, rawServer.port(), clientConnection,
                                        3000));
    auto opened = rawServer.accept();
    auto accepting = link.rawClient();
    QVERIFY(opened && accepting);

    // Three PINGs on the accepted connection prove that at least three ticks have passed before
    // the other peer is looked at.
    for (int ping = 0; ping < 3; ++ping)
        QCOMPARE(accepting->nextMessage().value("id").toString(), QString("<PING>"));

    // Reads what has arrived so far and waits another 100 ms, about five more ticks. Invalid means
    // that nothing came.
    QCOMPARE(opened->nextMessage(100).type(), QAny::Invalid);
    QVERIFY(link.server->connection(clientConnection));
}

void TestXNetRpcCore::activityTimerPausedWhileMessageIsHandled_data()
{
    addNamespaceRows();
}

// A method that takes three activity time-outs to answer does not end its own connection.
void TestXNetRpcCore::activityTimerPausedWhileMessageIsHandled()
{
    QFETCH(QString, nameSpace);
    Link link;
    QVERIFY(link.listen(nameSpace));
    link.setServerActivityTimeout(300);
    auto peer = link.rawClient();
    QVERIFY(peer);
    QSignalSpy disconnected(link.server.get(), &RpcController::disconnected);

    // The slot waits 900 ms in a nested event loop, where the 300 ms timer could fire three times
    // if it were still running.
    peer->send(R"({"xnetrpc":"1.0","method":"svc.lingerThenEcho","params":900,"id":"l"})");

    // The default wait of 3000 ms leaves ample room for the 900 ms the slot takes.
    const QAny answer = peer->nextMessage();
    QCOMPARE(answer.value("result").toLongLong(), 900);
    QCOMPARE(disconnected.count(), 0);
    QVERIFY(link.server->connection(link.serverConnection));
}

void TestXNetRpcCore::partialBytesDoNotRestartActivityTimer_data()
{
    addNamespaceRows();
}

// A peer that keeps sending bytes of a message it never finishes is dropped all the same.
void TestXNetRpcCore::partialBytesDoNotRestartActivityTimer()
{
    QFETCH(QString, nameSpace);
    Link link;
    QVERIFY(link.listen(nameSpace));
    link.setServerActivityTimeout(200);
    auto peer = link.rawClient();
    QVERIFY(peer);
    QSignalSpy disconnected(link.server.get(), &RpcController::disconnected);
    // Ends inside an open string, so each "x" sent later is valid content and the message simply
    // never completes.
    peer->send(R"({"xnetrpc":"1.0","method":"svc.echo","params":")");
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, [&] {
        // The timer goes on ticking after the server has dropped the peer, and writing to a closed
        // socket would only produce warnings.
        if (peer->socket->state() == QAbstractSocket::ConnectedState)
            peer->send("x");
    });
    // About ten bytes arrive in each 200 ms time-out. If single bytes restarted the timer, the
    // connection would never be dropped.
    trickle.start(20);

    QVERIFY(peer->waitForDisconnected(EventWaitMs));
    QTRY_COMPARE(disconnected.count(), 1);
    QCOMPARE(link.service.calls, 0);
}

void TestXNetRpcCore::startServerKeepsAcceptedConnections_data()
{
    addNamespaceRows();
}

// A new server replaces the old one; the connections the old one accepted go on working.
void TestXNetRpcCore::startServerKeepsAcceptedConnections()
{
    QFETCH(QString, nameSpace);
    Link link;
    QVERIFY(link.listen(nameSpace));
    auto early = link.rawClient();
    QVERIFY(early);
    // Saved because the second rawClient() below replaces link.serverConnection.
    const QString earlyConnection = link.serverConnection;
    const quint16 oldPort = link.port;
    QSignalSpy disconnected(link.server.get(), &RpcController::disconnected);

    // Port 0 again, so the system chooses the port while the old server may still hold its own.
    QVERIFY(link.server->startServer(QHostAddress::LocalHost, 0));
    // Without this, the next rawClient() would try the old port.
    link.port = link.server->serverPort();

    early->send(R"({"xnetrpc":"1.0","method":"svc.echo","params":1,"id":"e"})");
    QCOMPARE(early->nextMessage().value("result").toLongLong(), 1);
    QVERIFY(link.server->connection(earlyConnection));
    auto late = link.rawClient();
    QVERIFY(late);
    // "svc" is not added again: services belong to the controller and outlast the server that was
    // replaced.
    late->send(R"({"xnetrpc":"1.0","method":"svc.echo","params":2,"id":"l"})");
    QCOMPARE(late->nextMessage().value("result").toLongLong(), 2);
    // Null means the connect failed, so nothing listens on the old port any more.
    QVERIFY(!RawPeer::connectTo(oldPort));
    QCOMPARE(disconnected.count(), 0);
}

// Runs the tests under a QCoreApplication, which provides the event loop for sockets and timers
// without needing a display.
QTEST_GUILESS_MAIN(TestXNetRpcCore)
#include "tst_xnetrpccore.moc"
