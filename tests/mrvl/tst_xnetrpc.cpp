/*
 * Connects RPC clients to servers in the same process over the loopback address and checks the
 * answer or error code a call ends with. LaterService stands behind the server and replies through
 * its controller after a delay, so a test sets both fields before it makes the call. Port 0 lets
 * the system pick a free port, which is read back once the server has started and then used to
 * connect.
 */
#include "TabSer/xnetrpc2.h"
#include "mrvl/xnetrpc.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// An answer without an error entry gives 0, which is why the tests use 0 as the code for success.
qint64 errorCode(const QAny &answer)
{
    return answer.value("error").value("code").toLongLong();
}

} // namespace

// Answers its calls later, after a delay, as the tablet service does.
class LaterService : public QObject
{
    Q_OBJECT

public:
    XNetCore::RpcController *controller = nullptr;
    int delayMs = 0;

public slots:
    void later(QString connectionId, QString id, QAny params)
    {
        // The arguments are captured by value because the slot has returned when the timer fires.
        // The controller is the timer's context, so no reply is tried once it is destroyed; it is
        // read through this object, which must live as long as the timer can fire.
        QTimer::singleShot(delayMs, controller,
                           [=] { controller->sendResponse(connectionId, id, params); });
    }
};

class TestXNetRpc : public QObject
{
    Q_OBJECT

private slots:
    void deferredSlotIsNoMethod();
    void clientActivityOutlastsKeepAlive();
    void pingsKeepWaitingCallAlive_data();
    void pingsKeepWaitingCallAlive();

    // Objects left to deleteLater() are destroyed here, so none reaches into the next test.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

void TestXNetRpc::deferredSlotIsNoMethod()
{
    XNet::RpcController server;
    LaterService service;
    service.controller = &server;
    QVERIFY(server.startServer(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    QVERIFY(server.addService("svc", &service));
    XNet::RpcController client;
    QString connectionId;
    QVERIFY(client.openConnection(QHostAddress::LocalHost, port, connectionId, 3000));
    // The expected warning is part of the check: QtTest fails the test if it does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("later.*no such method name"));

    const QAny answer = XNet::RpcCall(&client).call(connectionId, "svc.later", QAny(), 3000);

    QCOMPARE(errorCode(answer), 10110);
}

void TestXNetRpc::clientActivityOutlastsKeepAlive()
{
    const XNet::RpcController xnet;
    const XNet2::RpcController xnet2;
    const int clientTimeout = xnet.settings().clientActivityTimeoutMs;
    // With a time-out shorter than the ping interval, a client would give up on a waiting call
    // between two pings.
    QVERIFY(clientTimeout > xnet.settings().keepAliveIntervalMs);
    QVERIFY(clientTimeout > xnet2.settings().keepAliveIntervalMs);
}

void TestXNetRpc::pingsKeepWaitingCallAlive_data()
{
    QTest::addColumn<int>("keepAliveMs");
    QTest::addColumn<int>("expectedCode");
    // A ping every 50 ms falls well inside the client's 400 ms time-out, so the answer at 1200 ms
    // arrives. At 60000 ms no ping comes in time and the call ends with 10310, long before its own
    // 5000 ms limit.
    QTest::newRow("server pings") << 50 << 0;
    QTest::newRow("server silent") << 60000 << 10310;
}

// The tablet service's server side answering the register client's side, scaled down: the
// answer comes after three client activity time-outs.
void TestXNetRpc::pingsKeepWaitingCallAlive()
{
    QFETCH(int, keepAliveMs);
    QFETCH(int, expectedCode);
    XNet2::RpcController server;
    XNetCore::RpcSettings settings = server.settings();
    settings.keepAliveIntervalMs = keepAliveMs;
    server.setSettings(settings);
    LaterService service;
    service.controller = &server;
    service.delayMs = 1200;
    QVERIFY(server.startServer(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    QVERIFY(server.addService("svc", &service));
    XNet::RpcController client;
    settings = client.settings();
    settings.clientActivityTimeoutMs = 400;
    client.setSettings(settings);
    QString connectionId;
    QVERIFY(client.openConnection(QHostAddress::LocalHost, port, connectionId, 3000));

    const QAny answer = XNet::RpcCall(&client).call(connectionId, "svc.later", 7, 5000);

    QCOMPARE(errorCode(answer), expectedCode);
    if (expectedCode == 0)
        QCOMPARE(answer.toLongLong(), 7);
}

QTEST_GUILESS_MAIN(TestXNetRpc)
#include "tst_xnetrpc.moc"
