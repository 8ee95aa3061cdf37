/*
 * Runs ZufsAdminClient over loopback TCP against a ScriptedPeer that plays prepared replies and
 * keeps the messages it receives. A test queues the peer's steps before the client call that needs
 * them, because that call returns or throws only once the answer has been dealt with. The
 * handshake made by connect is message 0 and uses up the first step, so a test's own first call is
 * message 1. Failures are turned into plain values, which lets one table hold both good and bad
 * replies; after a failure many tests also ask whether the socket is still open.
 */
#include "dbserverfixture.h"
#include "testsupport.h"
#include "zufsadminclient.h"

#include <QtTest>

#include <memory>

using namespace Zuf;

namespace {

// The outcome of a call as a value, so that it can be a table column and be compared with
// QCOMPARE. Nothing stands for a normal return.
enum class Thrown { Nothing, Connection, Cancel, Protocol, Other };

// Runs the operation and reports which exception left it. An unexpected type becomes Other and
// fails the caller's comparison instead of escaping from the test function. The catch-all has to
// stay last, as the language demands.
template<typename Operation> Thrown thrownBy(Operation operation)
{
    try {
        operation();
    } catch (const ZufsAdminClientConnectionException &) {
        return Thrown::Connection;
    } catch (const ZufsAdminClientCancelException &) {
        return Thrown::Cancel;
    } catch (const ZufsAdminClientProtocolException &) {
        return Thrown::Protocol;
    } catch (...) {
        return Thrown::Other;
    }
    return Thrown::Nothing;
}

} // namespace

// Needed by addColumn and QFETCH, which carry the value in a QVariant. The macro specialises a Qt
// template, so it must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Thrown)

class TestZufsAdminClient : public QObject
{
    Q_OBJECT

private slots:
    void handshakeAndLoginBytes();
    void protocolAnswer_data();
    void protocolAnswer();
    void connectToNobody();
    void connectWhileConnected();
    void booleanAnswers_data();
    void booleanAnswers();
    void errorReplyIsAFailedCall();
    void closedConnectionFailsAtOnceAfterwards();
    void queryAnswers_data();
    void queryAnswers();
    void queryReplyAmongOtherMessages();
    void columnNamesReadAsUtf8();
    void textIsSentUpToItsZeroByte();
    void cancelledClient();
    void exceptionTexts();

private:
    // A client connected to the peer through a handshake that the peer accepts.
    std::unique_ptr<ZufsAdminClient> connectedClient(ScriptedPeer &peer);
};

// Uses up one step and one request id: the caller's next step answers the caller's first call,
// which has id 2 and index 1 in the peer's messages. Callers declare the peer before the client,
// so the client is destroyed first.
std::unique_ptr<ZufsAdminClient> TestZufsAdminClient::connectedClient(ScriptedPeer &peer)
{
    // Must be queued before connect, which sends the protocol question itself and throws unless
    // the answer is true.
    peer.addStep(ScriptedPeer::result("true"));
    auto client = std::make_unique<ZufsAdminClient>();
    client->connect("127.0.0.1", peer.port());
    return client;
}

void TestZufsAdminClient::handshakeAndLoginBytes()
{
    ScriptedPeer peer;
    peer.addStep(ScriptedPeer::result("true"));
    peer.addStep(ScriptedPeer::result("true"));
    ZufsAdminClient client;
    client.connect("127.0.0.1", peer.port());
    QVERIFY(client.AdminLogin("station \"7\""));
    // The comparison is byte for byte, so spacing and key order count. The two requests follow
    // each other with no separator, ids run from 1 upwards, and the quotes in the login name are
    // escaped.
    QCOMPARE(
        peer.received(),
        QByteArray(
            R"({ "method": "IsProtocolSupported", "params": [ 2050 ], "id": 1 })"
            "{ \"method\": \"AdminLogin\", \"params\": [ \"station \\\"7\\\"\" ], \"id\": 2 }"));
}

// A readable reply leaves the socket open even when connect throws. Only the reply that does not
// parse closes it, which is why stillOpen is a column separate from thrown.
void TestZufsAdminClient::protocolAnswer_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<Thrown>("thrown");
    QTest::addColumn<bool>("stillOpen");
    QTest::newRow("supported") << QByteArray(R"({"result": true, "error": null, "id": 1})")
                               << Thrown::Nothing << true;
    // A plain false is the one answer here that gives the protocol exception; a wrong type or an
    // error reply counts as a connection error.
    QTest::newRow("refused") << QByteArray(R"({"result": false, "error": null, "id": 1})")
                             << Thrown::Protocol << true;
    QTest::newRow("number instead of a boolean")
        << QByteArray(R"({"result": 1, "error": null, "id": 1})") << Thrown::Connection << true;
    QTest::newRow("error reply") << QByteArray(R"({"result": null, "error": "no", "id": 1})")
                                 << Thrown::Connection << true;
    QTest::newRow("unreadable reply")
        << QByteArray(R"({"result": tru})") << Thrown::Connection << false;
}

void TestZufsAdminClient::protocolAnswer()
{
    QFETCH(QByteArray, reply);
    QFETCH(Thrown, thrown);
    QFETCH(bool, stillOpen);
    ScriptedPeer peer;
    peer.addStep(ScriptedPeer::raw(reply));
    ZufsAdminClient client;
    QCOMPARE(thrownBy([&] { client.connect("127.0.0.1", peer.port()); }), thrown);
    QCOMPARE(client.socket().isValid(), stillOpen);
}

void TestZufsAdminClient::connectToNobody()
{
    ZufsAdminClient client;
    // The test relies on no process listening on the port that freeTcpPort returns.
    QCOMPARE(thrownBy([&] { client.connect("127.0.0.1", TestSupport::freeTcpPort()); }),
             Thrown::Connection);
    QVERIFY(!client.socket().isValid());
}

void TestZufsAdminClient::connectWhileConnected()
{
    ScriptedPeer peer;
    auto client = connectedClient(peer);
    // The second connect does more than fail: it also ends the connection that was working, as the
    // next check shows. No second handshake step is queued for it.
    QCOMPARE(thrownBy([&] { client->connect("127.0.0.1", peer.port()); }), Thrown::Connection);
    QVERIFY(!client->socket().isValid());
}

void TestZufsAdminClient::booleanAnswers_data()
{
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<Thrown>("thrown");
    QTest::addColumn<bool>("answer");
    QTest::newRow("true") << QByteArray("true") << Thrown::Nothing << true;
    QTest::newRow("refused") << QByteArray("false") << Thrown::Nothing << false;
    // Where an exception is expected the answer column is not compared; its value is only a
    // filler. Neither the number 1 nor the text "true" is converted to a boolean.
    QTest::newRow("number") << QByteArray("1") << Thrown::Connection << false;
    QTest::newRow("text") << QByteArray(R"("true")") << Thrown::Connection << false;
}

void TestZufsAdminClient::booleanAnswers()
{
    QFETCH(QByteArray, result);
    QFETCH(Thrown, thrown);
    QFETCH(bool, answer);
    ScriptedPeer peer;
    auto client = connectedClient(peer);
    peer.addStep(ScriptedPeer::result(result));
    // The same result is queued twice, once for ExecClientDB and once for AdminLogin, since each
    // call uses up a step.
    peer.addStep(ScriptedPeer::result(result));
    // Starts as the opposite of the expected answer, so a call that returned without delivering
    // its result could not pass by chance.
    bool execAnswer = !answer;
    QCOMPARE(thrownBy([&] { execAnswer = client->ExecClientDB("delete from orxL.logs"); }), thrown);
    bool loginAnswer = !answer;
    QCOMPARE(thrownBy([&] { loginAnswer = client->AdminLogin("login"); }), thrown);
    if (thrown == Thrown::Nothing) {
        QCOMPARE(execAnswer, answer);
        QCOMPARE(loginAnswer, answer);
    }
    QVERIFY(client->socket().isValid()); // a mistyped answer leaves the connection open
    QCOMPARE(peer.messages().at(1).value("params").toArray().at(0).toString(),
             QString("delete from orxL.logs"));
}

void TestZufsAdminClient::errorReplyIsAFailedCall()
{
    ScriptedPeer peer;
    auto client = connectedClient(peer);
    peer.addStep(ScriptedPeer::error(R"("refused")"));
    peer.addStep(ScriptedPeer::error(R"({"code": 1})"));
    QCOMPARE(thrownBy([&] { client->ExecClientDB("select 1"); }), Thrown::Connection);
    // The caller owns the result of QueryClientDB. The call is expected to throw before the delete
    // runs; the delete only prevents a leak if it returns after all.
    QCOMPARE(thrownBy([&] { delete client->QueryClientDB("select 1"); }), Thrown::Connection);
    // The client keeps the error value of the latest failed call: the object from the second reply
    // has replaced the text "refused" from the first.
    QCOMPARE(client->error().toJson(), std::string(R"({ "code": 1 })"));
    QVERIFY(client->socket().isValid());
}

void TestZufsAdminClient::closedConnectionFailsAtOnceAfterwards()
{
    ScriptedPeer peer;
    auto client = connectedClient(peer);
    peer.addStep(ScriptedPeer::hangUp());
    QCOMPARE(thrownBy([&] { client->ExecClientDB("select 1"); }), Thrown::Connection);
    QVERIFY(!client->socket().isValid());
    // No step is queued for this call, so the failure has to come from the client alone, without
    // waiting for the peer.
    QCOMPARE(thrownBy([&] { client->ExecClientDB("select 2"); }), Thrown::Connection);
    QCOMPARE(peer.messages().size(), 2); // the second statement was never sent
}

void TestZufsAdminClient::queryAnswers_data()
{
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<Thrown>("thrown");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("rows");
    // An error inside the result is still an answered call: nothing is thrown, and the caller
    // finds the number in error(). This differs from an error reply, which throws.
    QTest::newRow("failed query") << QByteArray(R"({"error": 1})") << Thrown::Nothing << 1 << 0;
    QTest::newRow("no rows") << QByteArray(R"({"nrows": 0, "ncols": 0, "data": [], "schema": []})")
                             << Thrown::Nothing << 0 << 0;
    QTest::newRow("rows") << QByteArray(
        R"({"nrows": 1, "ncols": 1, "data": ["x"], "schema": ["A"]})")
                          << Thrown::Nothing << 0 << 1;
    // An object with neither an error nor a data array is not accepted as a query result, even
    // when it announces zero rows. A null in place of the array is refused too.
    QTest::newRow("counts only") << QByteArray(R"({"nrows": 0})") << Thrown::Connection << 0 << 0;
    QTest::newRow("null data") << QByteArray(R"({"nrows": 0, "data": null})") << Thrown::Connection
                               << 0 << 0;
    QTest::newRow("array") << QByteArray("[]") << Thrown::Connection << 0 << 0;
}

void TestZufsAdminClient::queryAnswers()
{
    QFETCH(QByteArray, result);
    QFETCH(Thrown, thrown);
    QFETCH(int, error);
    QFETCH(int, rows);
    ScriptedPeer peer;
    auto client = connectedClient(peer);
    peer.addStep(ScriptedPeer::result(result));
    std::unique_ptr<DBResult> answer;
    QCOMPARE(thrownBy([&] { answer.reset(client->QueryClientDB("select A from T")); }), thrown);
    // After an exception the pointer was never set, so the checks below would dereference null.
    if (thrown != Thrown::Nothing)
        return;
    QCOMPARE(answer->error(), error);
    QCOMPARE(answer->rowCount(), rows);
}

// A request of the server and a reply to an earlier call come before the query's reply: the
// request is answered, the stray reply dropped, and the cells keep the station's bytes.
void TestZufsAdminClient::queryReplyAmongOtherMessages()
{
    const QByteArray cell("\xe8\x9a\x9e x", 5); // "čšž x" in Windows-1250
    ScriptedPeer peer;
    auto client = connectedClient(peer);
    // One step delivers three messages in a single write: a request with id 40, a second reply to
    // the handshake's id 1, and the reply to the query, id 2. The client has to split them and
    // match the reply by its id.
    peer.addStep(ScriptedPeer::raw(
        R"({"method": "Ping", "params": [], "id": 40} {"result": true, "error": null, "id": 1})"
        R"({"result": {"nrows": 1, "ncols": 2, "data": [")"
        + cell + R"(", null], "schema": ["A", "B"]}, "error": null, "id": 2})"));
    std::unique_ptr<DBResult> answer(client->QueryClientDB("select A, B from T"));
    QCOMPARE(answer->rowCount(), 1);
    const char **cells = answer->row(0);
    QVERIFY(cells);
    QCOMPARE(QByteArray(cells[0]), cell);
    // A JSON null in the data becomes a null pointer, not an empty text, so code that reads cells
    // must test for it.
    QVERIFY(!cells[1]);
    QCOMPARE(QByteArray(answer->columnName(1)), QByteArray("B"));
    const QAny whole = answer->toQAny();
    QCOMPARE(whole.value("data").value(0).toString(), QStringLiteral("čšž x"));
    QCOMPARE(whole.value("schema").value(0).toString(), QStringLiteral("A"));
    // The answer to the request goes out with the next call.
    peer.addStep(ScriptedPeer::silence());
    // The client's answer to Ping arrives at the peer first and takes the silence step; only then
    // does the statement meet "true". Messages therefore run: 0 handshake, 1 query, 2 answer with
    // id 40, 3 statement.
    peer.addStep(ScriptedPeer::result("true"));
    QVERIFY(client->ExecClientDB("select 1"));
    QCOMPARE(peer.messages().at(2).value("id").toInt(), 40);
    QCOMPARE(peer.messages().at(2).value("error").toString(), QStringLiteral("unknown method"));
}

// The names of the schema are UTF-8, whatever the cells' code page; ASCII and other names.
void TestZufsAdminClient::columnNamesReadAsUtf8()
{
    const QByteArray name("\xc5\xa0T"); // "ŠT"
    ScriptedPeer peer;
    auto client = connectedClient(peer);
    // The name is spliced in as raw bytes, so the peer sends c5 a0 unescaped. columnName returns
    // those bytes unchanged, while toQAny decodes them to text.
    peer.addStep(ScriptedPeer::result(R"({"nrows": 1, "ncols": 2, "data": ["1", "2"], )"
                                      R"("schema": ["ID", ")"
                                      + name + R"("]})"));
    std::unique_ptr<DBResult> answer(client->QueryClientDB("select ID, ST from T"));
    QCOMPARE(QByteArray(answer->columnName(0)), QByteArray("ID"));
    QCOMPARE(QByteArray(answer->columnName(1)), name);
    const QAny schema = answer->toQAny().value("schema");
    QCOMPARE(schema.value(0).toString(), QStringLiteral("ID"));
    QCOMPARE(schema.value(1).toString(), QStringLiteral("ŠT"));
}

void TestZufsAdminClient::textIsSentUpToItsZeroByte()
{
    ScriptedPeer peer;
    auto client = connectedClient(peer);
    peer.addStep(ScriptedPeer::result("true"));
    // The explicit length 18 keeps the zero byte and the 9 bytes behind it in the string; a plain
    // literal would already end after "select 1" and prove nothing.
    QVERIFY(client->ExecClientDB(std::string("select 1\0 and more", 18)));
    QCOMPARE(peer.messages().at(1).value("params").toArray().at(0).toString(), QString("select 1"));
}

void TestZufsAdminClient::cancelledClient()
{
    ScriptedPeer peer;
    auto client = connectedClient(peer);
    // The cancellation is not tied to a running call. It makes the next call throw and close the
    // socket, and a later connect does not clear it.
    client->cancel();
    QCOMPARE(thrownBy([&] { client->AdminLogin("login"); }), Thrown::Cancel);
    QVERIFY(!client->socket().isValid());
    // connect opens the socket, then the protocol call finds the client cancelled.
    QCOMPARE(thrownBy([&] { client->connect("127.0.0.1", peer.port()); }), Thrown::Cancel);
    QVERIFY(!client->socket().isValid());
    // Only the first handshake reached the peer; neither the login nor the second handshake was
    // sent.
    QCOMPARE(peer.messages().size(), 1);
}

void TestZufsAdminClient::exceptionTexts()
{
    QCOMPARE(QByteArray(ZufsAdminClientConnectionException().what()),
             QByteArray("Connection error"));
    QCOMPARE(QByteArray(ZufsAdminClientCancelException().what()),
             QByteArray("Connection canceled"));
    QCOMPARE(QByteArray(ZufsAdminClientProtocolException().what()), QByteArray("Protocol error"));
}

// The guiless main creates a QCoreApplication, which Qt's networking expects, but needs no
// display. The .moc is included because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestZufsAdminClient)
#include "tst_zufsadminclient.moc"
