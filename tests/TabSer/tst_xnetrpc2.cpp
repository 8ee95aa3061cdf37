/*
 * Checks service slots that return without answering, with the answer sent later through the
 * server by connection id and call id. Both client variants call the same XNet2 server, and a raw
 * socket covers the exact JSON of a notification. Server, clients and sockets share the test's
 * thread, so the waiting macros must run the event loop for messages to move.
 */
#include "TabSer/xnetrpc2.h"
#include "mrvl/xnetrpc.h"
#include "testsupport.h"
#include "json/jsonparser.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

// Keeps the calls it gets; the test answers them.
class DeferredService : public QObject
{
    Q_OBJECT

public:
    QStringList connectionIds;
    QStringList callIds;

public slots:
    // Both lists grow together, so the same index in each gives the address of one call.
    void later(QString connectionId, QString id, QAny params)
    {
        Q_UNUSED(params)
        connectionIds << connectionId;
        callIds << id;
    }
};

class Receiver : public QObject
{
    Q_OBJECT

public:
    QList<QAny> answers;

public slots:
    // The id is ignored; a list rather than one value lets the test see that no answer has come
    // yet.
    void onAnswer(QString, QAny value) { answers << value; }
};

class TestXNetRpc2 : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void deferredAnswer_data();
    void deferredAnswer();
    void deferredNotificationAnswersWithEmptyId();

private:
    std::unique_ptr<XNet2::RpcController> server;
    DeferredService service;
    quint16 port = 0;
};

void TestXNetRpc2::init()
{
    // QtTest uses one object for all rows and tests, so the service member keeps old ids unless
    // they are cleared here.
    server = std::make_unique<XNet2::RpcController>();
    service.connectionIds.clear();
    service.callIds.clear();
    // Port 0 lets the system choose a free port, which can be read only once the server listens.
    QVERIFY(server->startServer(QHostAddress::LocalHost, 0));
    port = server->serverPort();
    QVERIFY(server->addService("svc", &service));
}

void TestXNetRpc2::cleanup()
{
    // The server goes first, so that deletions it posts while closing are also carried out before
    // the next test.
    server.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestXNetRpc2::deferredAnswer_data()
{
    QTest::addColumn<QString>("clientNamespace");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("expected");
    // Two clients times three outcomes give six rows, such as "XNet2 error".
    for (const QString &clientNamespace : QStringList { "XNet", "XNet2" }) {
        QTest::addRow("%s response", qPrintable(clientNamespace)) << clientNamespace << "response"
                                                                  << R"({"XML":"<a/>"})";
        QTest::addRow("%s error", qPrintable(clientNamespace))
            << clientNamespace << "error"
            << R"({"error":{"code":42,"message":"Ni vozila"}})";
        QTest::addRow("%s never answered", qPrintable(clientNamespace))
            << clientNamespace << "never"
            << R"({"error":{"code":10400,"message":"Timeout"}})";
    }
}

void TestXNetRpc2::deferredAnswer()
{
    QFETCH(QString, clientNamespace);
    QFETCH(QString, how);
    QFETCH(QString, expected);
    std::unique_ptr<XNetCore::RpcController> client;
    if (clientNamespace == "XNet")
        client = std::make_unique<XNet::RpcController>();
    else
        client = std::make_unique<XNet2::RpcController>();
    QString connectionId;
    QVERIFY(client->openConnection(QHostAddress::LocalHost, port, connectionId, 3000));
    Receiver receiver;
    XNetCore::RpcCall(client.get())
        .call(connectionId, "svc.later", QAny(), &receiver, SLOT(onAnswer(QString, QAny)), 300);
    // Waiting for the recorded call proves that the slot has run before the check for no answers.
    QTRY_COMPARE(service.callIds.size(), 1);
    QVERIFY(!service.callIds.first().isEmpty());
    QCOMPARE(receiver.answers.size(), 0); // the slot returned without an answer

    if (how == "response")
        QVERIFY(server->sendResponse(service.connectionIds.first(), service.callIds.first(),
                                     QAny::fromJson(R"({"XML":"<a/>"})")));
    else if (how == "error")
        QVERIFY(server->sendError(service.connectionIds.first(), service.callIds.first(), 42,
                                  "Ni vozila"));

    // In the "never" rows nothing was sent above, so the single answer must be the error with code
    // 10400.
    QTRY_COMPARE(receiver.answers.size(), 1);
    QVERIFY2(receiver.answers.first() == QAny::fromJson(expected),
             qPrintable(receiver.answers.first().toJson()));
}

void TestXNetRpc2::deferredNotificationAnswersWithEmptyId()
{
    // The spy is set up before connecting, so the signal cannot be missed.
    QSignalSpy incoming(server.get(), &XNet2::RpcController::incoming);
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(peer.waitForConnected(EventWaitMs));
    QVERIFY(incoming.wait(EventWaitMs));

    peer.write(R"({"xnetrpc":"1.0","method":"svc.later","params":1,"id":null})");
    // The null id reaches the slot as an empty string, and that same empty id is passed back to
    // sendResponse.
    QTRY_COMPARE(service.callIds, QStringList({ QString() }));
    QCOMPARE(peer.bytesAvailable(), 0);
    QVERIFY(server->sendResponse(service.connectionIds.first(), service.callIds.first(), 1));

    QTRY_VERIFY(peer.bytesAvailable() > 0);
    Json::Parser reader;
    QVERIFY(reader.parse(peer.readAll()));
    QVERIFY(reader.finish());
    // The reply carries "id":"" and not the null that was sent.
    QVERIFY(reader.result() == QAny::fromJson(R"({"xnetrpc":"1.0","result":1,"id":""})"));
}

QTEST_GUILESS_MAIN(TestXNetRpc2)
#include "tst_xnetrpc2.moc"
