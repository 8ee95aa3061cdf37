/*
 * Tests the JSON-RPC client over real loopback connections. Most tests script a peer with steps,
 * each sent in answer to one message from the client, then connect, call and wait, and look at the
 * stored result and at what the peer received. Replies are matched to the call by id, and a bad
 * reply or a lost connection closes the socket. The order connect, call, waitReply matters,
 * because the call sends the request and waiting reads until the reply with its id arrives.
 */
#include "dbserverfixture.h"
#include "jsontcpclient.h"
#include "testsupport.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using Zuf::JsonTCPClient;
using Zuf::JsonValue;

class TestZufJsonTCPClient : public QObject
{
    Q_OBJECT

private slots:
    void callAndWaitReply();
    void idsCountOnAcrossFailures();
    void replyWithAnotherIdIsIgnored();
    void replyWithAnotherIdInARoundTripOfItsOwnIsIgnored();
    void sendToClosedPeerFailsAndCloses();
    void droppedConnectionDuringWaitReply();
    void badReplyEndsTheConnection();
    void reconnectDropsHalfMessageOfTheOldConnection();
    void pollProcessesTwoRepliesOfOneRead();
    void requestOfThePeerIsAnsweredByTheNextFlush();
    void cancel();
};

void TestZufJsonTCPClient::callAndWaitReply()
{
    ScriptedPeer peer;
    peer.addStep(ScriptedPeer::result(R"({"a": [1, "x"]})"));
    JsonTCPClient client;
    QVERIFY(client.connect("127.0.0.1", peer.port()));
    QVERIFY(client.call("Method", JsonValue::build("[si]", "p", 3)));
    QVERIFY(client.waitReply());
    QCOMPARE(client.result().toJson(), std::string(R"({ "a": [ 1, "x" ] })"));
    QVERIFY(!client.error().isValid());
    // Ids start at 1 for a new client, which is why the scripted replies in the other tests carry
    // that number.
    QCOMPARE(peer.received(),
             QByteArray(R"({ "method": "Method", "params": [ "p", 3 ], "id": 1 })"));
}

void TestZufJsonTCPClient::idsCountOnAcrossFailures()
{
    ScriptedPeer peer;
    peer.addStep(ScriptedPeer::result("true"));
    JsonTCPClient client;
    QVERIFY(!client.call("Closed", JsonValue::build("[]"))); // uses up id 1
    QVERIFY(client.connect("127.0.0.1", peer.port()));
    QVERIFY(client.call("Open", JsonValue::build("[]")));
    QVERIFY(client.waitReply());
    // The failed call used up its number, so the first message that really reaches the peer has id
    // 2.
    QCOMPARE(peer.messages().at(0).value("id").toInt(), 2);
}

void TestZufJsonTCPClient::replyWithAnotherIdIsIgnored()
{
    ScriptedPeer peer;
    // Both replies are sent together, so a client that simply kept the last result would pass too.
    // The test after this one rules that out by separating them.
    peer.addStep(ScriptedPeer::raw(R"({"result": "old", "error": null, "id": 99})"
                                   R"({"result": "new", "error": null, "id": 1})"));
    JsonTCPClient client;
    QVERIFY(client.connect("127.0.0.1", peer.port()));
    QVERIFY(client.call("Method", JsonValue::build("[]")));
    QVERIFY(client.waitReply());
    QCOMPARE(client.result().toString(), std::string("new"));
}

// The stale reply is read and handled before the right one is even written: the peer sends it
// with a request of its own and answers the client's reply to that with the right reply.
void TestZufJsonTCPClient::replyWithAnotherIdInARoundTripOfItsOwnIsIgnored()
{
    ScriptedPeer peer;
    // Id 99 belongs to no call. The request "Ask" makes the client send something, and that answer
    // triggers the next step.
    peer.addStep(ScriptedPeer::raw(R"({"result": "old", "error": null, "id": 99})"
                                   R"({"method": "Ask", "params": [], "id": 7})"));
    peer.addStep(ScriptedPeer::raw(R"({"result": "new", "error": null, "id": 1})"));
    JsonTCPClient client;
    QVERIFY(client.connect("127.0.0.1", peer.port()));
    QVERIFY(client.call("Method", JsonValue::build("[]")));
    QVERIFY(client.waitReply());
    QCOMPARE(client.result().toString(), std::string("new"));
    const QList<QJsonObject> messages = peer.messages();
    // The peer received the call itself and then the client's answer to "Ask", which repeats the
    // peer's id 7.
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(1).value("id").toInt(), 7);
}

// A peer that has closed the connection makes a later call fail and close the socket; the
// process gets no SIGPIPE.
void TestZufJsonTCPClient::sendToClosedPeerFailsAndCloses()
{
    // A plain server is used so that the test itself decides when the accepted connection closes.
    // Port 0 lets the system choose a free one.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    JsonTCPClient client;
    QVERIFY(client.connect("127.0.0.1", server.serverPort()));
    QVERIFY(server.waitForNewConnection(EventWaitMs));
    server.nextPendingConnection()->close();
    // The first send after the peer has closed can still succeed, since the data goes into the
    // local socket buffer. The call is therefore repeated until the failure shows.
    QTRY_VERIFY(!client.call("Method", JsonValue::build("[]")));
    QVERIFY(!client.socket().isValid());
}

void TestZufJsonTCPClient::droppedConnectionDuringWaitReply()
{
    ScriptedPeer peer;
    // The peer sends an unfinished message and closes, so waitReply must end on the lost
    // connection and not wait for the missing rest.
    peer.addStep(ScriptedPeer::hangUp(R"({"result": "cut)"));
    JsonTCPClient client;
    QVERIFY(client.connect("127.0.0.1", peer.port()));
    QVERIFY(client.call("Method", JsonValue::build("[]")));
    QVERIFY(!client.waitReply());
    QVERIFY(!client.socket().isValid());
    // A later call does not reconnect by itself; connect has to come first.
    QVERIFY(!client.call("Again", JsonValue::build("[]")));
}

void TestZufJsonTCPClient::badReplyEndsTheConnection()
{
    ScriptedPeer peer;
    // The id matches, but result and error are both null, which the engine rejects as invalid. The
    // client then treats the stream as unusable and closes it.
    peer.addStep(ScriptedPeer::raw(R"({"result": null, "error": null, "id": 1})"));
    JsonTCPClient client;
    QVERIFY(client.connect("127.0.0.1", peer.port()));
    QVERIFY(client.call("Method", JsonValue::build("[]")));
    QVERIFY(!client.waitReply());
    QVERIFY(!client.socket().isValid());
}

void TestZufJsonTCPClient::reconnectDropsHalfMessageOfTheOldConnection()
{
    ScriptedPeer peer;
    // The first connection ends inside a string, just after a backslash.
    peer.addStep(ScriptedPeer::hangUp("{\"result\": \"{half\\"));
    // The reply to the second call (id 2), then the end: a swallowed reply fails at once.
    peer.addStep(ScriptedPeer::hangUp(R"({"result": "whole", "error": null, "id": 2})"));
    JsonTCPClient client;
    QVERIFY(client.connect("127.0.0.1", peer.port()));
    QVERIFY(client.call("First", JsonValue::build("[]")));
    QVERIFY(!client.waitReply());
    // The half message outlives the closed connection, so dropping it is the job of the next
    // connect. If it stayed, the new reply would be read as the rest of the old string.
    QVERIFY(!client.inBuffer().empty());

    QVERIFY(client.connect("127.0.0.1", peer.port()));
    QVERIFY(client.call("Second", JsonValue::build("[]")));
    QVERIFY(client.waitReply());
    QCOMPARE(client.result().toString(), std::string("whole"));
    QCOMPARE(peer.connectionCount(), 2);
}

void TestZufJsonTCPClient::pollProcessesTwoRepliesOfOneRead()
{
    ScriptedPeer peer;
    // Neither reply has an error member, which is accepted. Id 5 matches no call and id 1 does.
    peer.addStep(ScriptedPeer::raw(R"({"result": 1, "id": 5}{"result": 2, "id": 1})"));
    JsonTCPClient client;
    QVERIFY(client.connect("127.0.0.1", peer.port()));
    QVERIFY(client.call("Method", JsonValue::build("[]")));
    int processed = 0;
    // poll can return 0 when nothing has been processed yet, so the loop repeats it. A negative
    // value also ends the loop and then fails the comparison.
    while (processed == 0)
        processed = client.poll();
    // The ignored reply counts as processed too, which makes 2, while the result comes from the
    // one with id 1.
    QCOMPARE(processed, 2);
    QCOMPARE(client.result().toInt(), 2);
}

void TestZufJsonTCPClient::requestOfThePeerIsAnsweredByTheNextFlush()
{
    ScriptedPeer peer;
    peer.addStep(ScriptedPeer::raw(R"({"method": "Ask", "params": [], "id": 9})"));
    peer.addStep(ScriptedPeer::hangUp()); // on the client's answer to "Ask"
    JsonTCPClient client;
    QVERIFY(client.connect("127.0.0.1", peer.port()));
    QVERIFY(client.call("Method", JsonValue::build("[]")));
    // The reply to "Method" never comes. Waiting fails when the peer hangs up, but by then the
    // answer to "Ask" has gone out, as the messages show.
    QVERIFY(!client.waitReply());
    const QList<QJsonObject> messages = peer.messages();
    QCOMPARE(messages.size(), 2);
    // No method is registered on this client, so the engine answers with its standard error.
    QCOMPARE(messages.at(1).value("error").toString(), QString("unknown method"));
    QCOMPARE(messages.at(1).value("id").toInt(), 9);
    QVERIFY(messages.at(1).value("result").isNull());
}

void TestZufJsonTCPClient::cancel()
{
    ScriptedPeer peer;
    JsonTCPClient client;
    QVERIFY(client.connect("127.0.0.1", peer.port()));
    // After cancelling, even a call on an open connection fails and closes the socket.
    client.cancel();
    QVERIFY(!client.call("Method", JsonValue::build("[]")));
    QVERIFY(!client.socket().isValid());
    // Connecting again works, but waiting without a new call fails and closes the socket again. On
    // the closed client step and pollOnce report failure as well.
    QVERIFY(client.connect("127.0.0.1", peer.port()));
    QVERIFY(!client.waitReply());
    QVERIFY(!client.socket().isValid());
    QVERIFY(!client.step());
    QVERIFY(!client.pollOnce());
}

// Qt sockets and the retrying check need an application object with an event loop, so this main
// creates one without a GUI.
QTEST_GUILESS_MAIN(TestZufJsonTCPClient)
#include "tst_zufjsontcpclient.moc"
