/*
 * Exercises the JSON-RPC engine on plain strings, without a socket. Bytes go in through
 * processInput, which cuts the stream into top-level objects, returns how many it handled and
 * gives -1 when it stops at a bad or oversized message. Replies end up in handleResponse, which a
 * recording subclass turns into text, while requests from the peer run a registered handler and
 * leave their answer in the output buffer. The scan position inside a half-received message lives
 * on between calls, so chunk borders must not change the outcome.
 */
#include "jsonrpc.h"

#include <QtTest>

#include <string>
#include <vector>

using Zuf::JsonRPC;
using Zuf::JsonRPCRequest;
using Zuf::JsonValue;

namespace {

// The engine with the replies it was handed, as "id result error".
class RecordingRPC : public JsonRPC
{
public:
    // The tests pass -1 for a cap that should not apply.
    explicit RecordingRPC(int inputCap = -1, int outputCap = -1) : JsonRPC(inputCap, outputCap) { }

    // A string value is written without quotes and an empty value as "null", so a successful reply
    // with id 1 and result "x" is recorded as "1 x null".
    void handleResponse(int id, const JsonValue &result, const JsonValue &error) override
    {
        replies.push_back(std::to_string(id) + " " + result.toString() + " " + error.toString());
    }
    // Refuses a single method name, which gives the tests a way to reach the "not authorized"
    // answer.
    bool isAuthorized(const std::string &method, int, const JsonValue &) override
    {
        return method != "Forbidden";
    }

    std::vector<std::string> replies;
};

// A handler that keeps its params and answers as told.
class EchoHandler : public Zuf::JsonRPCFunctor
{
public:
    // The counter belongs to the test, which can read it without keeping a pointer to the handler
    // given to registerMethod.
    EchoHandler(bool answer, int *calls) : m_answer(answer), m_calls(calls) { }
    // Returning false makes the engine answer with "unspecified error"; returning true sends the
    // params back as the result.
    bool operator()(JsonRPCRequest &request) override
    {
        ++*m_calls;
        if (m_answer)
            *request.result = *request.params;
        return m_answer;
    }

private:
    bool m_answer;
    int *m_calls;
};

const std::string ReplyOne = "{\"result\": \"a}{\\\"b\\\\\", \"error\": null, \"id\": 1}";
const std::string ReplyTwo = R"({"result": [1, {"x": "}"}], "error": null, "id": 2})";

} // namespace

class TestZufJsonRPC : public QObject
{
    Q_OBJECT

private slots:
    void twoRepliesInOneChunk();
    void replySplitAtEveryByte();
    void replyFedByteByByte();
    void bracesAndEscapedQuotesInStrings();
    void bytesBetweenMessagesAreDropped_data();
    void bytesBetweenMessagesAreDropped();
    void invalidMessagesStopTheStream_data();
    void invalidMessagesStopTheStream();
    void requestsOfThePeer_data();
    void requestsOfThePeer();
    void notificationRunsHandlerWithoutReply();
    void firstRegistrationWins();
    void inputCap();
    void outputCap();
    void requestText();
    void clearInBufferDropsHalfMessage();
};

void TestZufJsonRPC::twoRepliesInOneChunk()
{
    RecordingRPC rpc;
    QCOMPARE(rpc.processInput(ReplyOne + ReplyTwo), 2);
    QCOMPARE(rpc.replies.size(), size_t(2));
    QCOMPARE(rpc.replies[0], std::string("1 a}{\"b\\ null"));
    QCOMPARE(rpc.replies[1], std::string("2 [ 1, { \"x\": \"}\" } ] null"));
    // Incoming replies need no answer, so nothing may be queued for sending.
    QVERIFY(rpc.outBuffer().empty());
}

void TestZufJsonRPC::replySplitAtEveryByte()
{
    const std::string stream = ReplyOne + ReplyTwo;
    // Runs through each cut that leaves both parts non-empty, with a fresh engine every time so
    // that no state carries over.
    for (size_t split = 1; split < stream.size(); ++split) {
        RecordingRPC rpc;
        const int first = rpc.processInput(stream.substr(0, split));
        const int second = rpc.processInput(stream.substr(split));
        QCOMPARE(first + second, 2);
        // ReplyOne is 46 bytes long. A cut after 45 leaves both messages to the second call, and a
        // cut after 46 completes the first one at once.
        QCOMPARE(first, split >= ReplyOne.size() ? 1 : 0);
        QCOMPARE(rpc.replies.size(), size_t(2));
        QCOMPARE(rpc.replies[0], std::string("1 a}{\"b\\ null"));
    }
}

void TestZufJsonRPC::replyFedByteByByte()
{
    RecordingRPC rpc;
    int completed = 0;
    for (size_t i = 0; i < ReplyTwo.size(); ++i) {
        completed += rpc.processInput(ReplyTwo.substr(i, 1));
        // Only the last byte closes the outer brace. The braces of the inner object and the one
        // inside the string must not complete the message early.
        QCOMPARE(completed, i + 1 == ReplyTwo.size() ? 1 : 0);
    }
    QCOMPARE(rpc.replies.at(0), std::string("2 [ 1, { \"x\": \"}\" } ] null"));
}

void TestZufJsonRPC::bracesAndEscapedQuotesInStrings()
{
    RecordingRPC rpc;
    // The escaped quote and the escaped backslash keep the string open and closed as written.
    QCOMPARE(rpc.processInput("{\"result\": \"{{\\\"}\\\\\", \"error\": null, \"id\": 4}"), 1);
    QCOMPARE(rpc.replies.at(0), std::string("4 {{\"}\\ null"));
    QVERIFY(rpc.inBuffer().empty());
}

void TestZufJsonRPC::bytesBetweenMessagesAreDropped_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("messages");
    const QByteArray one = QByteArray::fromStdString(ReplyOne);
    const QByteArray two = QByteArray::fromStdString(ReplyTwo);
    QTest::newRow("white space") << " \r\n\t" + one + "\n \n" + two + "\n" << 2;
    // Quotes outside a message must not open a string, or the brace that follows them would be
    // lost.
    QTest::newRow("junk") << "HTTP/1.0 ]]" + one + "junk\"\"" + two + "x" << 2;
    // Messages are objects. An array outside braces is skipped like junk and does not count.
    QTest::newRow("array at top level") << "[1, 2]" + one << 1;
    // The backslash takes the brace after it along, so the message starts at the next brace, the
    // one that opens ReplyOne.
    QTest::newRow("backslash drops the next byte") << "\\{" + one << 1;
    // A closing brace with nothing open must not upset the nesting depth, or the object after it
    // would not be recognised as complete.
    QTest::newRow("stray closing brace") << "}" + one << 1;
}

void TestZufJsonRPC::bytesBetweenMessagesAreDropped()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, messages);
    RecordingRPC rpc;
    QCOMPARE(rpc.processInput(stream.toStdString()), messages);
    QCOMPARE(int(rpc.replies.size()), messages);
}

void TestZufJsonRPC::invalidMessagesStopTheStream_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::newRow("result and error both null")
        << QByteArray(R"({"result": null, "error": null, "id": 1})");
    // An id alone is not enough: there is no result or error to make it a reply and no method to
    // make it a request.
    QTest::newRow("neither reply nor request") << QByteArray(R"({"id": 1})");
    QTest::newRow("not json") << QByteArray(R"({"result": 1,, "id": 1})");
    QTest::newRow("params not an array")
        << QByteArray(R"({"method": "Any", "params": {"a": 1}, "id": 1})");
}

void TestZufJsonRPC::invalidMessagesStopTheStream()
{
    QFETCH(QByteArray, stream);
    RecordingRPC rpc;
    // A good reply follows the bad message. It must not be delivered, and the input buffer must be
    // emptied, so one bad message ends the whole chunk.
    QCOMPARE(rpc.processInput(stream.toStdString() + ReplyOne), -1);
    QVERIFY(rpc.replies.empty());
    QVERIFY(rpc.inBuffer().empty());
}

void TestZufJsonRPC::requestsOfThePeer_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("unknown method")
        << QByteArray(R"({"method": "Nope", "params": [], "id": 7})")
        << QByteArray(R"({ "result": null, "error": "unknown method", "id": 7 })");
    // A request without an id still gets an answer when the method is unknown, with a null id.
    // This differs from a known method, which stays silent for a notification.
    QTest::newRow("unknown method, notification")
        << QByteArray(R"({"method": "Nope", "params": []})")
        << QByteArray(R"({ "result": null, "error": "unknown method", "id": null })");
    // No handler is registered under this name, yet the answer is not "unknown method":
    // authorization is checked before the handler is looked up.
    QTest::newRow("not authorized")
        << QByteArray(R"({"method": "Forbidden", "params": [], "id": 3})")
        << QByteArray(R"({ "result": null, "error": "not authorized", "id": 3 })");
    QTest::newRow("handler answers")
        << QByteArray(R"({"method": "Echo", "params": [1, "x"], "id": 5})")
        << QByteArray(R"({ "result": [ 1, "x" ], "error": null, "id": 5 })");
    QTest::newRow("handler fails")
        << QByteArray(R"({"method": "Fail", "params": [1], "id": 6})")
        << QByteArray(R"({ "result": null, "error": "unspecified error", "id": 6 })");
}

void TestZufJsonRPC::requestsOfThePeer()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    RecordingRPC rpc;
    int calls = 0;
    rpc.registerMethod("Echo", new EchoHandler(true, &calls));
    rpc.registerMethod("Fail", new EchoHandler(false, &calls));
    // A request counts as processed even when its answer is an error; -1 is kept for messages the
    // engine cannot accept.
    QCOMPARE(rpc.processInput(request.toStdString()), 1);
    QCOMPARE(QByteArray::fromStdString(rpc.outBuffer()), reply);
}

void TestZufJsonRPC::notificationRunsHandlerWithoutReply()
{
    RecordingRPC rpc;
    int calls = 0;
    rpc.registerMethod("Echo", new EchoHandler(true, &calls));
    // An id of null marks a notification. The handler runs, but its result is dropped.
    QCOMPARE(rpc.processInput(R"({"method": "Echo", "params": [1], "id": null})"), 1);
    QCOMPARE(calls, 1);
    QVERIFY(rpc.outBuffer().empty());
}

void TestZufJsonRPC::firstRegistrationWins()
{
    RecordingRPC rpc;
    int firstCalls = 0;
    int secondCalls = 0;
    rpc.registerMethod("Echo", new EchoHandler(true, &firstCalls));
    // The second handler would fail and count elsewhere, so a replacement of the first would show
    // in both counters.
    rpc.registerMethod("Echo", new EchoHandler(false, &secondCalls));
    rpc.processInput(R"({"method": "Echo", "params": [], "id": 1})");
    QCOMPARE(firstCalls, 1);
    QCOMPARE(secondCalls, 0);
}

void TestZufJsonRPC::inputCap()
{
    const std::string message = R"({"result": 1, "id": 1})";
    // The message has 22 bytes. A cap of 22 lets it through and a cap of 21 rejects it, so the
    // limit itself is still allowed.
    RecordingRPC fits(int(message.size()), -1);
    QCOMPARE(fits.processInput(message), 1);
    RecordingRPC tooLong(int(message.size()) - 1, -1);
    QCOMPARE(tooLong.processInput(message), -1);
}

void TestZufJsonRPC::outputCap()
{
    RecordingRPC rpc(-1, 20);
    // The error answer is longer than 20 bytes. Being unable to queue it makes processInput itself
    // fail.
    QCOMPARE(rpc.processInput(R"({"method": "Nope", "params": [], "id": 7})"), -1);

    rpc.buildRequest("Long", 1, JsonValue::build("[s]", "more than twenty bytes"));
    // A request over the cap leaves no partial text behind, which would corrupt the stream for the
    // peer.
    QVERIFY(rpc.outBuffer().empty());
}

void TestZufJsonRPC::requestText()
{
    RecordingRPC rpc;
    rpc.buildRequest("GetVersion", 1, JsonValue::build("[]"));
    rpc.buildRequest("ExecClientDB", 2, JsonValue::build("[s]", "select 'a'"));
    // Requests are queued back to back with no separator; the peer finds the border by matching
    // braces.
    QCOMPARE(rpc.outBuffer(),
             std::string(R"({ "method": "GetVersion", "params": [ ], "id": 1 })"
                         R"({ "method": "ExecClientDB", "params": [ "select 'a'" ], "id": 2 })"));
}

void TestZufJsonRPC::clearInBufferDropsHalfMessage()
{
    RecordingRPC rpc;
    // Half a message that is inside a string just after a backslash.
    QCOMPARE(rpc.processInput("{\"result\": \"{ab\\"), 0);
    // Clearing must reset the nesting, string and escape state along with the bytes. Otherwise the
    // first brace of ReplyTwo would count as an escaped character inside the old string.
    rpc.clearInBuffer();
    QVERIFY(rpc.inBuffer().empty());
    QCOMPARE(rpc.processInput(ReplyTwo), 1);
    QCOMPARE(rpc.replies.at(0), std::string("2 [ 1, { \"x\": \"}\" } ] null"));
}

QTEST_APPLESS_MAIN(TestZufJsonRPC)
#include "tst_zufjsonrpc.moc"
