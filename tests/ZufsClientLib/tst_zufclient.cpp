#include "dbserverfixture.h"
#include "testsupport.h"
#include "zufclient.h"
#include "zufsadminclientexception.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <functional>
#include <type_traits>

using namespace Zuf;

using ClientCall = std::function<bool(ZufClient &)>;
Q_DECLARE_METATYPE(ClientCall)

namespace {

QJsonArray jsonArray(const char *text)
{
    return QJsonDocument::fromJson(text).array();
}

} // namespace

class TestZufClient : public QObject
{
    Q_OBJECT

private slots:
    void booleanOperations_data();
    void booleanOperations();
    void objectParamsKeepTheirMemberOrder();
    void setDateSendsTheLocalTimeNow();
    void version();
    void mistypedResultsThrow_data();
    void mistypedResultsThrow();
    void resultReaders();
    void notifications();
    void refusedNotificationWithIdGetsAnError();
    void cancel();
    void connectToNobody();
    void exceptionFamilies();

private:
    // A client connected to the peer (no protocol check is made).
    void connectTo(ZufClient &client, ScriptedPeer &peer);
};

void TestZufClient::connectTo(ZufClient &client, ScriptedPeer &peer)
{
    client.connect("127.0.0.1", peer.port());
}

void TestZufClient::booleanOperations_data()
{
    QTest::addColumn<ClientCall>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QJsonArray>("params");
    auto row = [](const char *method, const ClientCall &call, const char *params) {
        QTest::newRow(method) << call << QString(method) << jsonArray(params);
    };
    row(
        "IsProtocolSupported", [](ZufClient &c) { return c.IsProtocolSupported(7); }, "[7]");
    row(
        "ServiceLogin", [](ZufClient &c) { return c.ServiceLogin("svc"); }, R"(["svc"])");
    row(
        "Login", [](ZufClient &c) { return c.Login("user"); }, R"(["user"])");
    row(
        "LocalSync", [](ZufClient &c) { return c.LocalSync(); }, "[]");
    row(
        "SetSync", [](ZufClient &c) { return c.SetSync(JsonValue::parse(R"({"a": 1})")); },
        R"([{"a": 1}])");
    row(
        "ShowClock", [](ZufClient &c) { return c.ShowClock(); }, "[]");
    row(
        "ShowText", [](ZufClient &c) { return c.ShowText("Dober dan", 3); }, R"(["Dober dan", 3])");
    row(
        "ShowChoice", [](ZufClient &c) { return c.ShowChoice(JsonValue::parse("[1, 2]")); },
        "[[1, 2]]");
    row(
        "SetDate", [](ZufClient &c) { return c.SetDate(2025, 3, 14, 9, 5, 7); },
        "[2025, 3, 14, 9, 5, 7]");
    row(
        "RefreshUsers", [](ZufClient &c) { return c.RefreshUsers(); }, "[]");
    row(
        "AddTemplate", [](ZufClient &c) { return c.AddTemplate(1, 2, "tpl", 3); },
        R"([{"uid": 1, "fid": 2, "data": "tpl", "err": 3}])");
    row(
        "AddInfo", [](ZufClient &c) { return c.AddInfo(4, "Novak", "rf", "1234"); },
        R"([{"uid": 4, "name": "Novak", "rfid": "rf", "pin": "1234"}])");
    row(
        "DelInfo", [](ZufClient &c) { return c.DelInfo(4); }, "[4]");
    row(
        "Enroll", [](ZufClient &c) { return c.Enroll(JsonValue(5)); }, "[5]");
    row(
        "IsEnrolling", [](ZufClient &c) { return c.IsEnrolling(); }, "[]");
    row(
        "DelTemplate", [](ZufClient &c) { return c.DelTemplate(1, 2); },
        R"([{"uid": 1, "fid": 2}])");
    row(
        "ClearUserDB", [](ZufClient &c) { return c.ClearUserDB(); }, "[]");
}

void TestZufClient::booleanOperations()
{
    QFETCH(ClientCall, operation);
    QFETCH(QString, method);
    QFETCH(QJsonArray, params);
    ScriptedPeer peer;
    peer.addStep(ScriptedPeer::result("true"));
    peer.addStep(ScriptedPeer::result("false"));
    ZufClient client;
    connectTo(client, peer);
    QVERIFY(operation(client));
    QVERIFY(!operation(client));
    const QJsonObject request = peer.messages().at(0);
    QCOMPARE(request.value("method").toString(), method);
    QCOMPARE(request.value("params").toArray(), params);
}

void TestZufClient::objectParamsKeepTheirMemberOrder()
{
    ScriptedPeer peer;
    peer.addStep(ScriptedPeer::result("true"));
    ZufClient client;
    connectTo(client, peer);
    QVERIFY(client.AddTemplate(1, 2, "tpl", 3));
    QVERIFY(peer.received().contains(R"([ { "uid": 1, "fid": 2, "data": "tpl", "err": 3 } ])"));
}

void TestZufClient::setDateSendsTheLocalTimeNow()
{
    ScriptedPeer peer;
    peer.addStep(ScriptedPeer::result("true"));
    ZufClient client;
    connectTo(client, peer);
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(client.SetDate());
    const QDateTime after = QDateTime::currentDateTime();
    const QJsonArray sent = peer.messages().at(0).value("params").toArray();
    QCOMPARE(sent.size(), 6);
    const QDateTime stamp(QDate(sent[0].toInt(), sent[1].toInt(), sent[2].toInt()),
                          QTime(sent[3].toInt(), sent[4].toInt(), sent[5].toInt()));
    QVERIFY(stamp >= before.addMSecs(-before.time().msec()));
    QVERIFY(stamp <= after);
}

void TestZufClient::version()
{
    ScriptedPeer peer;
    peer.addStep(ScriptedPeer::result(R"(["v", 1, 2, 3])"));
    peer.addStep(ScriptedPeer::result("2050"));
    ZufClient client;
    connectTo(client, peer);
    std::string text;
    int a = 0, b = 0, c = 0;
    client.GetVersion(text, a, b, c);
    QCOMPARE(text, std::string("v"));
    QCOMPARE(QList<int>({ a, b, c }), QList<int>({ 1, 2, 3 }));
    QCOMPARE(client.GetProtocolVersion(), 2050);
}

void TestZufClient::mistypedResultsThrow_data()
{
    QTest::addColumn<ClientCall>("operation");
    QTest::addColumn<QByteArray>("result");
    const ClientCall version = [](ZufClient &c) {
        std::string text;
        int a, b, d;
        c.GetVersion(text, a, b, d);
        return true;
    };
    QTest::newRow("short version") << version << QByteArray(R"(["v", 1, 2])");
    QTest::newRow("number for a boolean")
        << ClientCall([](ZufClient &c) { return c.ShowClock(); }) << QByteArray("1");
    QTest::newRow("array for an object")
        << ClientCall([](ZufClient &c) { return c.GetSync().isValid(); }) << QByteArray("[]");
    QTest::newRow("text for a number")
        << ClientCall([](ZufClient &c) { return c.GetProtocolVersion() > 0; })
        << QByteArray(R"("2050")");
}

void TestZufClient::mistypedResultsThrow()
{
    QFETCH(ClientCall, operation);
    QFETCH(QByteArray, result);
    ScriptedPeer peer;
    peer.addStep(ScriptedPeer::result(result));
    ZufClient client;
    connectTo(client, peer);
    QVERIFY_EXCEPTION_THROWN(operation(client), ZufClientConnectionException);
}

void TestZufClient::resultReaders()
{
    ScriptedPeer peer;
    peer.addStep(ScriptedPeer::result(R"([{"uid": 1, "fcnt": 2}, {"uid": "x"}, 5])"));
    peer.addStep(ScriptedPeer::result(R"({"uid": 3, "name": "Novak", "rfid": 1})"));
    peer.addStep(ScriptedPeer::result(R"([{"uid": 1, "pin": "0000"}, 2])"));
    peer.addStep(ScriptedPeer::result(R"([{"fid": 1, "data": "d", "err": 2}, {"err": "x"}])"));
    peer.addStep(ScriptedPeer::result(R"({"selected": 2})"));
    ZufClient client;
    connectTo(client, peer);

    const ZufClientUserList users = client.GetUsers();
    QCOMPARE(users.count(), 3);
    QCOMPARE(users.uid(0), 1);
    QCOMPARE(users.fcnt(0), 2);
    QCOMPARE(users.uid(1), -1);
    QCOMPARE(users.fcnt(2), -1);

    const ZufClientInfo info = client.GetInfo(3);
    QCOMPARE(info.uid(), 3);
    QCOMPARE(info.name(), std::string("Novak"));
    QCOMPARE(info.rfid(), std::string());
    QCOMPARE(info.pin(), std::string());

    const ZufClientInfoList infos = client.GetLocalInfos();
    QCOMPARE(infos.count(), 2);
    QCOMPARE(infos.at(0).pin(), std::string("0000"));
    QCOMPARE(infos.at(1).uid(), -1);

    const ZufClientTemplateList templates = client.GetTemplates(3);
    QCOMPARE(templates.fid(0), 1);
    QCOMPARE(templates.data(0), std::string("d"));
    QCOMPARE(templates.err(0), 2);
    QCOMPARE(templates.err(1), 0);
    QCOMPARE(templates.fid(1), -1);

    QCOMPARE(client.GetSelection().member("selected").toInt(), 2);
    QCOMPARE(peer.messages().at(3).value("params").toArray(), jsonArray("[3]"));
}

void TestZufClient::notifications()
{
    ScriptedPeer peer;
    peer.addStep(ScriptedPeer::raw(R"({"method": "NotifySelection", "params": [{"item": 1}]})"
                                   R"({"method": "NotifyActivity", "params": ["card"]})"
                                   R"({"method": "NotifySelection", "params": [1, 2]})"
                                   R"({"result": true, "error": null, "id": 1})"));
    peer.addStep(ScriptedPeer::result("true"));
    ZufClient client;
    connectTo(client, peer);
    QVERIFY(client.ShowClock());
    QCOMPARE(client.lastSelection().toJson(), std::string(R"({ "item": 1 })"));
    QCOMPARE(client.lastActivity().toString(), std::string("card"));
    QVERIFY(client.ShowClock());
    QCOMPARE(peer.messages().size(), 2); // notifications are not answered
}

void TestZufClient::refusedNotificationWithIdGetsAnError()
{
    ScriptedPeer peer;
    peer.addStep(ScriptedPeer::raw(R"({"method": "NotifySelection", "params": [1, 2], "id": 5})"
                                   R"({"result": true, "error": null, "id": 1})"));
    peer.addStep(ScriptedPeer::silence()); // the client's error reply
    peer.addStep(ScriptedPeer::result("true"));
    ZufClient client;
    connectTo(client, peer);
    QVERIFY(client.ShowClock());
    QVERIFY(client.ShowClock());
    QVERIFY(!client.lastSelection().isValid());
    const QJsonObject reply = peer.messages().at(1);
    QCOMPARE(reply.value("error").toString(), QString("unspecified error"));
    QCOMPARE(reply.value("id").toInt(), 5);
}

void TestZufClient::cancel()
{
    ScriptedPeer peer;
    ZufClient client;
    connectTo(client, peer);
    client.cancel();
    QVERIFY_EXCEPTION_THROWN(client.ShowClock(), ZufClientCancelException);
    QVERIFY(!client.socket().isValid());
}

void TestZufClient::connectToNobody()
{
    ZufClient client;
    QVERIFY_EXCEPTION_THROWN(client.connect("127.0.0.1", TestSupport::freeTcpPort()),
                             ZufClientConnectionException);
    QVERIFY_EXCEPTION_THROWN(client.ShowClock(), ZufClientConnectionException);
}

void TestZufClient::exceptionFamilies()
{
    QVERIFY((!std::is_base_of<ZufsAdminClientException, ZufClientException>::value));
    QVERIFY((!std::is_base_of<ZufClientException, ZufsAdminClientException>::value));
    QCOMPARE(QByteArray(ZufClientConnectionException().what()), QByteArray("Connection error"));
    QCOMPARE(QByteArray(ZufClientCancelException().what()), QByteArray("Connection canceled"));
}

QTEST_GUILESS_MAIN(TestZufClient)
#include "tst_zufclient.moc"
