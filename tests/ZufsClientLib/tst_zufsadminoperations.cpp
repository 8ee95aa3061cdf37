/*
 * Checks how the admin operations of ZufsAdminClient translate between C++ calls and JSON
 * messages, again with a ScriptedPeer in the server's place. A table pairs each call with the
 * method name and params it must put on the wire, and one test function runs the rows. The other
 * tests go the opposite way: they queue results and look at the returned texts, lists and records,
 * or at the exception for a result of the wrong type. Steps are queued in the order of the calls,
 * after the one that connectedClient spends on the handshake.
 */
#include "dbserverfixture.h"
#include "zufsadminclient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Zuf;

using AdminCall = std::function<bool(ZufsAdminClient &)>;
// Operations with different signatures fit one table column because each is wrapped in a callable
// that takes the client and returns a bool. The metatype declaration lets addColumn and QFETCH
// handle that type.
Q_DECLARE_METATYPE(AdminCall)

namespace {

// Expected params are parsed so that they are compared by value and the spacing in the table does
// not matter. Text that is not a JSON array yields an empty array, so a typing slip in a row shows
// up as an expected [].
QJsonArray jsonArray(const char *text)
{
    return QJsonDocument::fromJson(text).array();
}

// The fixed fields reappear literally in the expected params of the InsertIntoTerminals row;
// change both together.
AdminTerminal terminalNamed(const std::string &name)
{
    AdminTerminal terminal;
    terminal.name = name;
    terminal.type = 2;
    terminal.toka_id = "T1";
    terminal.company = "ORX";
    terminal.ip_addr = "127.0.0.1";
    terminal.access_code = "A";
    terminal.active = 1;
    return terminal;
}

// Only the id varies, because the two InsertIntoTerminalConfigs rows differ in whether it is sent.
AdminTerminalConfig configWithId(int id)
{
    AdminTerminalConfig config;
    config.id = id;
    config.type = 3;
    config.terminal_name = "t";
    config.condition = "c";
    config.config = "g";
    config.data = "d";
    return config;
}

} // namespace

class TestZufsAdminOperations : public QObject
{
    Q_OBJECT

private slots:
    void paramsAsTheyTravel_data();
    void paramsAsTheyTravel();
    void overlongValuesAreNotSent();
    void mistypedResultsThrow_data();
    void mistypedResultsThrow();
    void textResults();
    void version();
    void selectGivesAQueryResult();
    void listResults();
    void moduleCall();

private:
    std::unique_ptr<ZufsAdminClient> connectedClient(ScriptedPeer &peer);
};

std::unique_ptr<ZufsAdminClient> TestZufsAdminOperations::connectedClient(ScriptedPeer &peer)
{
    peer.addStep(ScriptedPeer::result("true"));
    auto client = std::make_unique<ZufsAdminClient>();
    client->connect("127.0.0.1", peer.port());
    return client;
}

void TestZufsAdminOperations::paramsAsTheyTravel_data()
{
    QTest::addColumn<AdminCall>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QJsonArray>("params");
    // Adds one row. The row name is separate from the method name because a method can have
    // several rows, and QTest names should tell them apart.
    auto row = [](const char *name, const char *method, const AdminCall &call, const char *params) {
        QTest::newRow(name) << call << QString(method) << jsonArray(params);
    };
    row(
        "SetEkeyCSVFilePath", "SetEkeyCSVFilePath",
        [](ZufsAdminClient &c) { return c.SetEkeyCSVFilePath("/tmp/e.csv"); }, R"(["/tmp/e.csv"])");
    row(
        "SetEkeyCSVDateFormat", "SetEkeyCSVDateFormat",
        [](ZufsAdminClient &c) { return c.SetEkeyCSVDateFormat("dd.MM.yyyy"); },
        R"(["dd.MM.yyyy"])");
    row(
        "ChangePassword", "ChangePassword",
        [](ZufsAdminClient &c) { return c.ChangePassword("old", "new"); }, R"(["old", "new"])");
    // The insert travels as two texts, a column list and a value list in the same order. Numbers
    // stand bare, texts are put in single quotes and a quote inside is doubled: Lane 'A' becomes
    // 'Lane ''A'''.
    row(
        "InsertIntoTerminals, quote doubled", "InsertIntoTerminals",
        [](ZufsAdminClient &c) { return c.InsertIntoTerminals(terminalNamed("Lane 'A'")); },
        R"(["name, type, toka_id, company, ip_addr, access_code, active",
            "'Lane ''A''', 2, 'T1', 'ORX', '127.0.0.1', 'A', 1"])");
    // An id of -1, the start value of the record, means "no id": both the column and its value are
    // left out of the lists.
    row(
        "InsertIntoTerminalConfigs, no id", "InsertIntoTerminalConfigs",
        [](ZufsAdminClient &c) { return c.InsertIntoTerminalConfigs(configWithId(-1)); },
        R"(["type, terminal_name, condition, config, data", "3, 't', 'c', 'g', 'd'"])");
    // Zero is an ordinary id and is sent, so the test for a missing id must not treat 0 as unset.
    row(
        "InsertIntoTerminalConfigs, id 0", "InsertIntoTerminalConfigs",
        [](ZufsAdminClient &c) { return c.InsertIntoTerminalConfigs(configWithId(0)); },
        R"(["id, type, terminal_name, condition, config, data", "0, 3, 't', 'c', 'g', 'd'"])");
    // Here the numbers are quoted as well, '7' and '2', unlike in the other inserts.
    row(
        "InsertIntoAccessDefs", "InsertIntoAccessDefs",
        [](ZufsAdminClient &c) {
            AdminAccessDef accessDef;
            accessDef.code = 7;
            accessDef.description = "Vhod";
            accessDef.flags = 2;
            accessDef.data = "x";
            return c.InsertIntoAccessDefs(accessDef);
        },
        R"(["code, description, flags, data", "'7', 'Vhod', '2', 'x'"])");
    // The record holds level 5, yet the value list carries 0; the row pins this down together with
    // the bare uid and active.
    row(
        "InsertIntoUserAccess, level 0", "InsertIntoUserAccess",
        [](ZufsAdminClient &c) {
            AdminUserAccess access;
            access.uid = 9;
            access.name = "Novak";
            access.password = "secret";
            access.level = 5;
            access.flags = "rw";
            access.active = 1;
            return c.InsertIntoUserAccess(access);
        },
        R"(["uid, name, password, level, flags, active", "9, 'Novak', 'secret', 0, 'rw', 1"])");
    row(
        "DeleteTerminal", "DeleteTerminal",
        [](ZufsAdminClient &c) { return c.DeleteTerminal("Lane"); }, R"(["Lane"])");
    row(
        "DeleteTerminalConfig", "DeleteTerminalConfig",
        [](ZufsAdminClient &c) { return c.DeleteTerminalConfig(3); }, "[3]");
    row(
        "DeleteAccessDef", "DeleteAccessDef",
        [](ZufsAdminClient &c) { return c.DeleteAccessDef(7); }, "[7]");
    row(
        "DeleteUserAccess", "DeleteUserAccess",
        [](ZufsAdminClient &c) { return c.DeleteUserAccess("Novak"); }, R"(["Novak"])");
    row(
        "AddUserInfo", "AddUserInfo",
        [](ZufsAdminClient &c) { return c.AddUserInfo(1, "Novak", "rf", "12"); },
        R"([1, "Novak", "rf", "12"])");
    row(
        "DelUserInfo", "DelUserInfo", [](ZufsAdminClient &c) { return c.DelUserInfo(1); }, "[1]");
    row(
        "DelUserTemplate, all", "DelUserTemplate",
        [](ZufsAdminClient &c) { return c.DelUserTemplate(1); }, "[1]");
    // The optional second argument adds a second param; without it the array has one element, not
    // a null or a default number.
    row(
        "DelUserTemplate, one", "DelUserTemplate",
        [](ZufsAdminClient &c) { return c.DelUserTemplate(1, 2); }, "[1, 2]");
    row(
        "SyncUsersDB", "SyncUsersDB", [](ZufsAdminClient &c) { return c.SyncUsersDB(); }, "[]");
    // The user list is passed on as a JSON object, not as text, so it appears nested in the
    // params.
    row(
        "Enroll", "Enroll",
        [](ZufsAdminClient &c) {
            AdminUserIds users;
            users.addUser(4);
            users.setCode(1);
            return c.Enroll("T1", users.value());
        },
        R"(["T1", {"users": [{"uid": 4}], "code": 1}])");
}

void TestZufsAdminOperations::paramsAsTheyTravel()
{
    QFETCH(AdminCall, operation);
    QFETCH(QString, method);
    QFETCH(QJsonArray, params);
    ScriptedPeer peer;
    auto client = connectedClient(peer);
    // Each operation runs twice on one connection, answered first with true and then with false.
    // That shows the return value comes from the server's answer and not merely from a successful
    // exchange.
    peer.addStep(ScriptedPeer::result("true"));
    peer.addStep(ScriptedPeer::result("false"));
    QVERIFY(operation(*client));
    QVERIFY(!operation(*client));
    // Index 1 is the first of the two runs; index 0 is the handshake.
    const QJsonObject request = peer.messages().at(1);
    QCOMPARE(request.value("method").toString(), method);
    QCOMPARE(request.value("params").toArray(), params);
}

void TestZufsAdminOperations::overlongValuesAreNotSent()
{
    ScriptedPeer peer;
    auto client = connectedClient(peer);
    // No step is queued for this call, because a value that is too long makes it return false
    // before anything is sent.
    QVERIFY(!client->InsertIntoTerminals(terminalNamed(std::string(500, 'n'))));
    AdminUserAccess access;
    access.name = std::string(990, 'n');
    peer.addStep(ScriptedPeer::result("true"));
    QVERIFY(client->InsertIntoUserAccess(access)); // its own limit is 1,023 bytes
    // 1,020 bytes would fit under 1,023 on their own. The call is refused because quotes,
    // separators and the other fields count too, whereas the 990 bytes above leave 33 for them.
    access.name = std::string(1020, 'n');
    QVERIFY(!client->InsertIntoUserAccess(access));
    // The handshake and the one accepted insert; neither refused call left a message.
    QCOMPARE(peer.messages().size(), 2);
}

void TestZufsAdminOperations::mistypedResultsThrow_data()
{
    QTest::addColumn<AdminCall>("operation");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("number for a boolean")
        << AdminCall([](ZufsAdminClient &c) { return c.SyncUsersDB(); }) << QByteArray("1");
    // The lambdas make a bool out of the result only to fit the column. The call inside is
    // expected to throw first, so the comparison with empty() or count() is not evaluated.
    QTest::newRow("number for a text")
        << AdminCall([](ZufsAdminClient &c) { return !c.GetEkeyCSVFilePath().empty(); })
        << QByteArray("5");
    QTest::newRow("object for a list")
        << AdminCall([](ZufsAdminClient &c) { return c.GetTerminalStatus().count() > 0; })
        << QByteArray("{}");
    QTest::newRow("text for a list")
        << AdminCall([](ZufsAdminClient &c) { return c.GetUserInfo(1).count() > 0; })
        << QByteArray(R"("x")");
    QTest::newRow("object without data") << AdminCall([](ZufsAdminClient &c) {
        delete c.SelectFromLogs("a", "");
        return true;
    }) << QByteArray(R"({"nrows": 1})");
}

void TestZufsAdminOperations::mistypedResultsThrow()
{
    QFETCH(AdminCall, operation);
    QFETCH(QByteArray, result);
    ScriptedPeer peer;
    auto client = connectedClient(peer);
    peer.addStep(ScriptedPeer::result(result));
    // A wrong type counts as a failed call, not as a broken connection: the exception is thrown
    // but the socket stays usable.
    QVERIFY_EXCEPTION_THROWN(operation(*client), ZufsAdminClientConnectionException);
    QVERIFY(client->socket().isValid());
}

void TestZufsAdminOperations::textResults()
{
    ScriptedPeer peer;
    auto client = connectedClient(peer);
    // The raw literal keeps both backslashes, which are JSON escapes on the wire. The client must
    // decode them, so C:\\ekey there arrives as C:\ekey with one backslash.
    peer.addStep(ScriptedPeer::result(R"("C:\\ekey\\e.csv")"));
    peer.addStep(ScriptedPeer::result(R"("yyyy-MM-dd")"));
    QCOMPARE(client->GetEkeyCSVFilePath(), std::string("C:\\ekey\\e.csv"));
    QCOMPARE(client->GetEkeyCSVDateFormat(), std::string("yyyy-MM-dd"));
    QCOMPARE(peer.messages().at(2).value("params").toArray(), QJsonArray());
}

void TestZufsAdminOperations::version()
{
    ScriptedPeer peer;
    auto client = connectedClient(peer);
    peer.addStep(ScriptedPeer::result(R"(["2.1", 2, 1, 7])"));
    // Three elements instead of four: the patch number is absent, so the call throws instead of
    // filling in a default.
    peer.addStep(ScriptedPeer::result(R"(["3.0", 3, 0])"));
    std::string text;
    int major = 0, minor = 0, plevel = 0;
    client->GetVersion(text, major, minor, plevel);
    QCOMPARE(text, std::string("2.1"));
    QCOMPARE(QList<int>({ major, minor, plevel }), QList<int>({ 2, 1, 7 }));
    QVERIFY_EXCEPTION_THROWN(client->GetVersion(text, major, minor, plevel),
                             ZufsAdminClientConnectionException);
    // Still the text of the first call: the failed one did not store "3.0" before it threw.
    QCOMPARE(text, std::string("2.1"));
}

void TestZufsAdminOperations::selectGivesAQueryResult()
{
    ScriptedPeer peer;
    auto client = connectedClient(peer);
    peer.addStep(ScriptedPeer::result(
        R"({"nrows": 1, "ncols": 2, "data": ["Lane", "3"], "schema": ["name", "type"]})"));
    peer.addStep(ScriptedPeer::result(R"({"error": 4})"));
    // The empty second argument is dropped from the params, which are just ["active=1"], while
    // SelectFromEvents below sends both of its texts. The caller owns the returned result.
    std::unique_ptr<DBResult> terminals(client->SelectFromTerminals("active=1", ""));
    // Cells arrive as texts and the record converts them by column: "3" under type becomes the int
    // 3.
    const AdminTerminal terminal(*terminals, 0);
    QCOMPARE(terminal.name, std::string("Lane"));
    QCOMPARE(terminal.type, 3);
    std::unique_ptr<DBResult> events(client->SelectFromEvents("a", "b"));
    QCOMPARE(events->error(), 4);
    QCOMPARE(peer.messages().at(1).value("params").toArray(), jsonArray(R"(["active=1"])"));
    QCOMPARE(peer.messages().at(2).value("method").toString(), QString("SelectFromEvents"));
    QCOMPARE(peer.messages().at(2).value("params").toArray(), jsonArray(R"(["a", "b"])"));
}

void TestZufsAdminOperations::listResults()
{
    ScriptedPeer peer;
    auto client = connectedClient(peer);
    // Four steps for four calls: two of GetTerminalStatus, then GetUserInfo and GetUserTemplates.
    // An empty array is a valid answer with count 0.
    peer.addStep(ScriptedPeer::result("[]"));
    peer.addStep(ScriptedPeer::result(
        R"([{"name": 5, "enrolling": 1, "active": true, "need_sync": false, "type": "F",
                 "ver_minor": 2, "ver_plevel": 3, "error": 0}])"));
    peer.addStep(ScriptedPeer::result(R"([{"uid": 1, "name": "Novak", "rfid": "r", "pin": "p"}])"));
    peer.addStep(ScriptedPeer::result(R"([{"uid": 1, "fid": 2, "err": 3}, {}])"));
    QCOMPARE(client->GetTerminalStatus().count(), 0);

    const AdminTerminalStatus status = client->GetTerminalStatus();
    QCOMPARE(status.count(), 1);
    // Fields of the wrong type do not throw, unlike a wrong result type. The number 5 as a name
    // reads as an empty text, and the 1 under enrolling reads as false because it is not a
    // boolean.
    QCOMPARE(status.name(0), std::string());
    QVERIFY(!status.enrolling(0));
    QVERIFY(status.active(0));
    QVERIFY(!status.need_sync(0));
    QCOMPARE(status.type(0), std::string("F"));
    // A missing number reads as -1, which keeps it apart from a real 0 such as the error field of
    // this entry.
    QCOMPARE(status.ver_major(0), -1);
    QCOMPARE(status.ver_minor(0), 2);
    QCOMPARE(status.ver_plevel(0), 3);
    QCOMPARE(status.error(0), 0);
    // Only index 0 exists; an index past the end gives the same -1 as a missing field.
    QCOMPARE(status.error(1), -1);

    const AdminUserInfo info = client->GetUserInfo(1);
    QCOMPARE(info.uid(0), 1);
    QCOMPARE(info.name(0), std::string("Novak"));
    QCOMPARE(info.rfid(0), std::string("r"));
    QCOMPARE(info.pin(0), std::string("p"));

    const AdminUserTemplates templates = client->GetUserTemplates(1);
    QCOMPARE(templates.count(), 2);
    QCOMPARE(templates.fid(0), 2);
    QCOMPARE(templates.err(0), 3);
    // The empty object still counts as an entry, so count() is 2 although nothing in this one can
    // be read.
    QCOMPARE(templates.uid(1), -1);
    QCOMPARE(peer.messages().at(4).value("params").toArray(), jsonArray("[1]"));
}

void TestZufsAdminOperations::moduleCall()
{
    ScriptedPeer peer;
    auto client = connectedClient(peer);
    peer.addStep(ScriptedPeer::error(R"("x")"));
    peer.addStep(ScriptedPeer::result("0"));
    JsonValue out;
    // Unlike the other operations, ModuleCall does not throw on an error reply: it returns false
    // and hands the error value over in out.
    QVERIFY(!client->ModuleCall("mod", "fn", JsonValue::parse("[1]"), out));
    QCOMPARE(out.toString(), std::string("x"));
    QVERIFY(client->ModuleCall("mod", "fn", JsonValue(), out));
    // The return value tells a result from an error and says nothing about the content, so a
    // result of 0 still gives true.
    QCOMPARE(out.toInt(), 0);
    QCOMPARE(peer.messages().at(1).value("params").toArray(), jsonArray(R"(["mod", "fn", [1]])"));
    // A default-constructed JsonValue is sent as null and keeps its place; it is not dropped as
    // the empty text of a select is.
    QCOMPARE(peer.messages().at(2).value("params").toArray(), jsonArray(R"(["mod", "fn", null])"));
}

QTEST_GUILESS_MAIN(TestZufsAdminOperations)
#include "tst_zufsadminoperations.moc"
