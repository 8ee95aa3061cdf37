/*
 * Tests the two ways to the vehicle register: MrvlDllInt, which calls a shared library, and
 * MrvlSrvInt, which calls a network service, each alone and behind MrvlInt, which chooses between
 * them. Both return an answer with either "XML" or "error". The tests write station settings
 * before a call, and start RegisterServiceProcess or a server inside the test when the service
 * should answer. The library is steered by environment variables and records its arguments in a
 * file, so a test can see exactly which bytes it got or that it was never called.
 */
#include "registerfixtures.h"
#include "stationfileaway.h"
#include "teststation.h"
#include "testsupport.h"

#include "TabSer/xnetrpc2.h"
#include "formsysmsg.h"
#include "globals.h"
#include "mrvl/mrvldllint.h"
#include "mrvl/mrvlint.h"
#include "mrvl/mrvlsrvint.h"
#include "mrvl/xnetrpc.h"
#include "util.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>

#include <memory>

namespace {

const char LibraryPath[] = ORX_BINARY_DIR "/libMrvlIntDll.so";

// An in-process service that answers every call with the parameters it received.
class EchoService : public QObject
{
    Q_OBJECT

public slots:
    // The login method has no "Mrvl" at the end of its name, unlike the other one, and the client
    // has to ask for it in this form.
    QAny GetLoginInfo(QString, QAny params) { return xml(params); }
    QAny GetSifrantMrvl(QString, QAny params) { return xml(params); }

private:
    static QAny xml(const QAny &params)
    {
        QAny answer;
        // The parameters come back as JSON text, which the tests parse again to see what was sent.
        answer["XML"] = QAny(params.toJson());
        return answer;
    }
};

QAny params(const char *json)
{
    return QAny::fromJson(QString::fromUtf8(json));
}

QByteArray recorded(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// The six operations with the parameters of the demo fixtures.
QList<QAny> sixAnswers(std::function<QAny(int, QAny)> operation)
{
    // The position is the operation number that runOperation switches on. Record 0 is only a
    // filler, since the login takes no parameters.
    const char *const records[] = { "{}",
                                    R"({"ids": "A08"})",
                                    R"({"reg": "LJAB123", "vin": ""})",
                                    R"({"id": "1001"})",
                                    R"({"ids": "1001", "razlog": "1"})",
                                    R"({"xmlfs": "<ZapisnikTP/>", "ids": "1001"})" };
    QList<QAny> answers;
    for (int i = 0; i < 6; ++i)
        answers << operation(i, params(records[i]));
    return answers;
}

// A template, so the same six steps run on either backend as long as it has methods of these
// names. The last operation is the default case, so every number returns an answer.
template<typename Backend> QAny runOperation(Backend &backend, int i, QAny p)
{
    switch (i) {
    case 0:
        return backend.getLoginInfo();
    case 1:
        return backend.getSifrant(p);
    case 2:
        return backend.getPodatki(p);
    case 3:
        return backend.getDodatno(p);
    case 4:
        return backend.getZapisnik(p);
    default:
        return backend.setZapisnik(p);
    }
}

} // namespace

class TestMrvlBackends : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void backendChoice_data();
    void backendChoice();
    void unreadBackendSettingCallsNone();
    void serviceAddressReadAtEveryCall();
    void switchBuildsTheOtherBackend();
    void sameAnswersFromBothBackends();
    void libraryLimits_data();
    void libraryLimits();
    void libraryMissingValueIsEmpty();
    void libraryFailureAndStaleBuffer();
    void libraryMissing_data();
    void libraryMissing();
    void libraryStationCodePage();
    void loginSendsOnlyFunc();
    void serviceDownThenUp();
    void serviceSilentEndsWithTimeout();
    void serviceSlowAnswerArrives();
    void serviceErrorAnswer();
    void serviceDropsConnection();
    void serviceReconnectsAfterDrop();
    void serviceHostNames_data();
    void serviceHostNames();

private:
    std::unique_ptr<TestStation> station;
    // One directory serves all tests; init deletes the record file in it, so a file found later
    // means that the library was called in the current test.
    QTemporaryDir recordDir;
    QString recordPath;
};

void TestMrvlBackends::init()
{
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    recordPath = recordDir.filePath("args.bin");
    QFile::remove(recordPath);
    qputenv("MRVL_STANDIN_RECORD", QFile::encodeName(recordPath));
    qputenv("MRVL_STANDIN_CODEC", "Windows-1250");
    // The environment belongs to the whole process. A test that leaves one of these switches on
    // would otherwise change the library's behaviour in the next.
    qunsetenv("MRVL_STANDIN_FAIL");
    qunsetenv("MRVL_STANDIN_SILENT");
    // Tests that start a service then only need to set its port.
    QVERIFY(setLocalConfig("MRVLIP", "127.0.0.1"));
}

void TestMrvlBackends::cleanup()
{
    station.reset();
}

// The setting is read as a number: whatever gives zero means the library, and any other number,
// even -1, the service. "abc" is no number and counts as zero. The null string in the first row
// stands for a setting that is not there at all, unlike the empty one.
void TestMrvlBackends::backendChoice_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("useDll");
    QTest::newRow("missing") << QString() << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("0") << "0" << true;
    QTest::newRow("abc") << "abc" << true;
    QTest::newRow("1") << "1" << false;
    QTest::newRow("2") << "2" << false;
    QTest::newRow("-1") << "-1" << false;
}

void TestMrvlBackends::backendChoice()
{
    QFETCH(QString, value);
    QFETCH(bool, useDll);
    if (!value.isNull())
        QVERIFY(setLocalConfig("MRVLSRV", value));
    QVERIFY(MrvlInt::useDllFromConfig() == useDll);
    MrvlInt mrvl(nullptr);
    // A backend is built by the first operation and not by the constructor, so one call is needed
    // before the pointers can be checked.
    mrvl.getLoginInfo();
    QCOMPARE(mrvl.libraryBackend() != nullptr, useDll);
    QCOMPARE(mrvl.serviceBackend() != nullptr, !useDll);
}

// A backend setting that could not be read calls no backend and says so; the next operation
// reads it again.
void TestMrvlBackends::unreadBackendSettingCallsNone()
{
    // Chooses the service, on a port where nothing listens. The second call therefore ends in an
    // error that only the service backend gives, which shows that the setting was read again.
    QVERIFY(setLocalConfig("MRVLSRV", "1"));
    QVERIFY(setLocalConfig("MRVLPORT", QString::number(TestSupport::freeTcpPort())));
    MrvlInt mrvl(nullptr);
    {
        // While this object lives, the station file can't be read. The same MrvlInt is used after
        // the block, so it must not have settled on a backend in the meantime.
        StationFileAway away("orxL");
        QVERIFY(away.isAway());
        const QAny answer = mrvl.getLoginInfo();
        QCOMPARE(answer.value("error").toString(),
                 TestStation::readFailedSaid(TestStation::Field,
                                             QString::fromUtf8("register ni bil poklican.")));
        QVERIFY(!mrvl.libraryBackend());
        QVERIFY(!mrvl.serviceBackend());
    }
    const QAny answer = mrvl.getLoginInfo();
    QVERIFY(mrvl.serviceBackend());
    QVERIFY(!mrvl.libraryBackend());
    QCOMPARE(answer.value("error").toString(), QStringLiteral("Ni povezave na MRVL service!"));
}

// The service's address is read at every call: unread, nothing is sent and the banner says
// why; the next call reads the address the station holds then.
void TestMrvlBackends::serviceAddressReadAtEveryCall()
{
    RegisterServiceProcess service;
    QVERIFY(service.start());
    MrvlSrvInt client;
    // The answer says only that there is no connection; the reason arrives through this signal, so
    // the spy has to be in place before the first call.
    QSignalSpy said(&client, &MrvlSrvInt::mrvlSrvIntMsg);
    {
        StationFileAway away("orxL");
        QVERIFY(away.isAway());
        QCOMPARE(client.getLoginInfo().value("error").toString(),
                 QStringLiteral("Ni povezave na MRVL service!"));
        QCOMPARE(said.count(), 1);
        QCOMPARE(said.at(0).at(0).toString(),
                 TestStation::readFailedSaid(TestStation::Field,
                                             QString::fromUtf8("register ni bil poklican.")));
    }
    // Set after the client was built and after a failed call, so the next call can succeed only if
    // the port is read anew.
    QVERIFY(setLocalConfig("MRVLPORT", QString::number(service.port)));
    QVERIFY2(client.getLoginInfo().contains("XML"), qPrintable(client.getLoginInfo().toJson()));
}

// Changing the choice builds nothing by itself. The service backend stays null until the next
// operation needs it.
void TestMrvlBackends::switchBuildsTheOtherBackend()
{
    MrvlInt mrvl(nullptr, true);
    mrvl.setUseDll(false);
    QVERIFY(!mrvl.serviceBackend());
    // Nothing listens on this port: the service backend is built and answers an error.
    QVERIFY(setLocalConfig("MRVLPORT", QString::number(TestSupport::freeTcpPort())));
    const QAny answer = mrvl.getLoginInfo();
    QVERIFY(mrvl.serviceBackend());
    QCOMPARE(answer.value("error").toString(), QStringLiteral("Ni povezave na MRVL service!"));
}

void TestMrvlBackends::sameAnswersFromBothBackends()
{
    RegisterServiceProcess service;
    QVERIFY(service.start());
    QVERIFY(setLocalConfig("MRVLPORT", QString::number(service.port)));
    MrvlDllInt library(nullptr, LibraryPath);
    MrvlSrvInt client;
    const QList<QAny> fromLibrary
        = sixAnswers([&](int i, QAny p) { return runOperation(library, i, p); });
    // The service client writes FUNC into the object it is given, so it works on a clone.
    const QList<QAny> fromService
        = sixAnswers([&](int i, QAny p) { return runOperation(client, i, p.clone()); });
    for (int i = 0; i < 6; ++i) {
        // Checked before the comparison, since two equal errors would otherwise pass as equal
        // answers.
        QVERIFY2(fromLibrary.at(i).contains("XML"), qPrintable(fromLibrary.at(i).toJson()));
        QCOMPARE(fromService.at(i), fromLibrary.at(i));
    }
    // A letter outside ASCII shows that the texts are decoded correctly on both ways, not just
    // that they agree.
    QVERIFY(fromLibrary.at(2).value("XML").toString().contains(QStringLiteral("ŠKODA")));
    QVERIFY(fromLibrary.at(3).value("XML").toString().contains(QStringLiteral("<Dolzina>")));
}

// Each pair gives the longest value that is accepted and the first one that is refused: 15 and 16
// for "reg", 25 and 26 for "vin", 25000 and 25001 for "xmlfs".
void TestMrvlBackends::libraryLimits_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("refused");
    QTest::newRow("reg 15") << "reg" << 15 << false;
    QTest::newRow("reg 16") << "reg" << 16 << true;
    QTest::newRow("vin 25") << "vin" << 25 << false;
    QTest::newRow("vin 26") << "vin" << 26 << true;
    QTest::newRow("xmlfs 25000") << "xmlfs" << 25000 << false;
    QTest::newRow("xmlfs 25001") << "xmlfs" << 25001 << true;
}

void TestMrvlBackends::libraryLimits()
{
    QFETCH(QString, key);
    QFETCH(int, length);
    QFETCH(bool, refused);
    MrvlDllInt library(nullptr, LibraryPath);
    QAny p(QAny::Hash);
    // Č is one byte in the station's code page.
    p[key] = QAny(QString(length - 1, QLatin1Char('A')) + QStringLiteral("Č"));
    const QAny answer
        = key == QLatin1String("xmlfs") ? library.setZapisnik(p) : library.getPodatki(p);
    QCOMPARE(answer.contains("error"), refused);
    // A value that is too long is turned away before the library is called, so no record file
    // appears, and the error names the key at fault.
    QCOMPARE(QFile::exists(recordPath), !refused);
    if (refused)
        QVERIFY(answer.value("error").toString().contains(key));
}

// A key that is absent reaches the library as an empty string, and a number is passed as its text.
// Each call replaces the record, so a comparison sees the last call alone.
void TestMrvlBackends::libraryMissingValueIsEmpty()
{
    MrvlDllInt library(nullptr, LibraryPath);
    library.getSifrant(QAny(QAny::Hash));
    // The length is given because the text contains zero bytes. The name has 15 characters; its
    // closing zero and the one of the empty argument make 17.
    QCOMPARE(recorded(recordPath), QByteArray("_GetSifrantMrvl\0\0", 17));
    QAny p(QAny::Hash);
    p["id"] = QAny(1001);
    QVERIFY(library.getDodatno(p).value("XML").toString().contains("<Dolzina>4659"));
    // The literal is split after the first zero byte, because digits right behind \0 would be read
    // as part of the escape. The sizes add up as 15 + 1 + 4 + 1 = 21.
    QCOMPARE(recorded(recordPath),
             QByteArray("_GetDodatnoMrvl\0"
                        "1001\0",
                        21));
    library.getLoginInfo();
    QCOMPARE(recorded(recordPath), QByteArray("_GetLoginInfoMrvl\0", 18));
}

// Begins with a good call that leaves a real answer behind. A later call that succeeds without
// writing anything must give an empty text, and not the previous answer again.
void TestMrvlBackends::libraryFailureAndStaleBuffer()
{
    MrvlDllInt library(nullptr, LibraryPath);
    QVERIFY(library.getPodatki(params(R"({"reg": "LJAB123"})"))
                .value("XML")
                .toString()
                .contains("1001"));
    qputenv("MRVL_STANDIN_SILENT", "1");
    QCOMPARE(library.getPodatki(params(R"({"reg": "LJAB123"})")), params(R"({"XML": ""})"));
    // Both switches are on here, so the library fails without a message and the error text is
    // empty. With the silent switch off again, the next call brings the library's own message.
    qputenv("MRVL_STANDIN_FAIL", "1");
    QCOMPARE(library.getPodatki(params(R"({"reg": "LJAB123"})")), params(R"({"error": ""})"));
    qunsetenv("MRVL_STANDIN_SILENT");
    QCOMPARE(library.getLoginInfo(), params(R"({"error": "MRVL: povezava z evidenco ni uspela"})"));
}

// Two ways for a function to be out of reach: a file that doesn't exist, and the system's math
// library, which loads but exports no such function. Both have to end in the same error.
void TestMrvlBackends::libraryMissing_data()
{
    QTest::addColumn<QString>("library");
    QTest::newRow("no library") << recordDir.filePath("libNone.so");
    QTest::newRow("no exports") << "libm.so.6";
}

void TestMrvlBackends::libraryMissing()
{
    QFETCH(QString, library);
    MrvlDllInt backend(nullptr, library);
    QCOMPARE(backend.getZapisnik(params(R"({"ids": "1001"})")),
             params(R"({"error": "Funkcija _GetZapisnikMrvl knjižnice MRVL ni na voljo"})"));
    QVERIFY(!QFile::exists(recordPath));
}

// Text goes to the library in Windows-1250: Č becomes the byte c8 and Ž the byte 8e. Ω has no
// place in that code page and is sent as a question mark.
void TestMrvlBackends::libraryStationCodePage()
{
    MrvlDllInt library(nullptr, LibraryPath);
    const QAny answer = library.getPodatki(params(R"({"reg": "ČŽ 1", "vin": "Ω"})"));
    // Unknown registration: the register's refusal.
    QVERIFY(answer.value("XML").toString().contains("id=\"17\""));
    // 29 bytes in all: the name with its zero takes 16, the plate 5, the question mark 2, and the
    // six arguments not given one zero each.
    QCOMPARE(recorded(recordPath), QByteArray("_GetPodatkiMrvl\0\xc8\x8e 1\0?\0\0\0\0\0\0\0", 29));
    QVERIFY(library.getLoginInfo().value("XML").toString().contains(QStringLiteral("Tomaž")));
}

// Every request to the service carries FUNC, made of the service name and the method. For the
// login it is the only entry, while the other operations add it to their parameters.
void TestMrvlBackends::loginSendsOnlyFunc()
{
    XNet2::RpcController server;
    EchoService echo;
    server.addService("mrvl", &echo);
    QVERIFY(server.startServer(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    QVERIFY(setLocalConfig("MRVLPORT", QString::number(port)));
    MrvlSrvInt client;
    QCOMPARE(QAny::fromJson(client.getLoginInfo().value("XML").toString()),
             params(R"({"FUNC": "mrvl.GetLoginInfo"})"));
    QAny p(QAny::Hash);
    // Stays a number on the way to the service, while the library gets its values as text.
    p["ids"] = QAny(8);
    QCOMPARE(QAny::fromJson(client.getSifrant(p).value("XML").toString()),
             params(R"({"ids": 8, "FUNC": "mrvl.GetSifrantMrvl"})"));
    // The entry is added to the caller's own object, so it is still there after the call.
    QCOMPARE(p.value("FUNC").toString(), QStringLiteral("mrvl.GetSifrantMrvl"));
}

void TestMrvlBackends::serviceDownThenUp()
{
    // Away first, then up on the same port.
    RegisterServiceProcess service(TestSupport::freeTcpPort());
    QVERIFY(setLocalConfig("MRVLPORT", QString::number(service.port)));
    // The second argument chooses the service directly; no MRVLSRV is set here, which by itself
    // would mean the library.
    MrvlInt mrvl(nullptr, false);
    QCOMPARE(mrvl.getLoginInfo(), params(R"({"error": "Ni povezave na MRVL service!"})"));
    QVERIFY(sysMsgStrip()->currentMessage().startsWith(
        QStringLiteral("ORX3 Mrvl streznik: Napaka v povezavi: ")));
    // The same MrvlInt goes on working once the service is up; a failed first connection must not
    // stay in its way.
    QVERIFY(service.start());
    QVERIFY(mrvl.getLoginInfo().value("XML").toString().contains("<LoginInfo>"));
    QVERIFY(mrvl.getDodatno(params(R"({"id": "1001"})")).contains("XML"));
}

// The service takes the call but never answers, so MRVLTIMEOUT is what ends it. The error is then
// a record with a code and not a plain text.
void TestMrvlBackends::serviceSilentEndsWithTimeout()
{
    RegisterServiceProcess service;
    QVERIFY(service.start({ "--no-answer" }));
    QVERIFY(setLocalConfig("MRVLPORT", QString::number(service.port)));
    QVERIFY(setLocalConfig("MRVLTIMEOUT", "700"));
    MrvlSrvInt client;
    const QAny answer = client.getLoginInfo();
    QCOMPARE(answer.value("error").value("code").toLongLong(), 10400);
}

// The counterpart to the silent service: an answer that comes late but within the timeout is still
// delivered.
void TestMrvlBackends::serviceSlowAnswerArrives()
{
    RegisterServiceProcess service;
    QVERIFY(service.start({ "--delay", "1200" }));
    QVERIFY(setLocalConfig("MRVLPORT", QString::number(service.port)));
    QVERIFY(setLocalConfig("MRVLTIMEOUT", "10000"));
    MrvlSrvInt client;
    QVERIFY(client.getZapisnik(params(R"({"ids": "1001", "razlog": "1"})"))
                .value("XML")
                .toString()
                .contains("<ZapisnikTP>"));
}

// An error text from the service is passed on unchanged and becomes the whole answer.
void TestMrvlBackends::serviceErrorAnswer()
{
    RegisterServiceProcess service;
    QVERIFY(service.start({ "--error", "Napaka registra" }));
    QVERIFY(setLocalConfig("MRVLPORT", QString::number(service.port)));
    MrvlSrvInt client;
    QCOMPARE(client.getLoginInfo(), params(R"({"error": "Napaka registra"})"));
}

void TestMrvlBackends::serviceDropsConnection()
{
    RegisterServiceProcess service;
    QVERIFY(service.start({ "--drop" }));
    QVERIFY(setLocalConfig("MRVLPORT", QString::number(service.port)));
    MrvlSrvInt client;
    // The second call starts after the connection was already lost once. It too must come back
    // with an error and without a result.
    for (int call = 0; call < 2; ++call) {
        const QAny answer = client.getLoginInfo();
        QVERIFY2(!answer.contains("XML") && answer.contains("error"), qPrintable(answer.toJson()));
    }
}

// The service goes away between two calls and comes back: the next call connects again.
void TestMrvlBackends::serviceReconnectsAfterDrop()
{
    // Held by pointer so that the service can be ended in the middle of the test, while the client
    // lives on.
    auto first = std::make_unique<RegisterServiceProcess>();
    QVERIFY(first->start());
    const quint16 port = first->port;
    QVERIFY(setLocalConfig("MRVLPORT", QString::number(port)));
    MrvlSrvInt client;
    QVERIFY(client.getLoginInfo().contains("XML"));
    auto *controller = client.findChild<XNet::RpcController *>();
    QVERIFY(controller);
    // Watching starts before the service is ended, so the signal can't be missed. The test then
    // waits until the client has noticed the loss, because the next call should find the
    // connection already closed.
    QSignalSpy dropped(controller, &XNet::RpcController::disconnected);
    first.reset();
    QVERIFY(dropped.wait(EventWaitMs));

    // Takes the same port as before, since the client's setting isn't changed.
    RegisterServiceProcess second(port);
    QVERIFY(second.start());
    const QAny answer = client.getLoginInfo();
    QVERIFY2(answer.contains("XML"), qPrintable(answer.toJson()));
}

// Numeric addresses and names without dots must both work. The ending ".invalid" is reserved and
// never resolves, so that row fails at the lookup on any network.
void TestMrvlBackends::serviceHostNames_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("reached");
    QTest::newRow("numeric") << "127.0.0.1" << true;
    QTest::newRow("dotless name") << "localhost" << true;
    // A name with dots is looked up, not taken for an address.
    QTest::newRow("unknown name with dots") << "no-such-host.invalid" << false;
    QTest::newRow("empty") << "" << false;
}

void TestMrvlBackends::serviceHostNames()
{
    QFETCH(QString, host);
    QFETCH(bool, reached);
    RegisterServiceProcess service;
    QVERIFY(service.start());
    QVERIFY(setLocalConfig("MRVLPORT", QString::number(service.port)));
    // Replaces the address that init has set.
    QVERIFY(setLocalConfig("MRVLIP", host));
    MrvlSrvInt client;
    QSignalSpy messages(&client, &MrvlSrvInt::mrvlSrvIntMsg);
    QCOMPARE(client.getLoginInfo().contains("XML"), reached);
    // A message is sent exactly when the service wasn't reached. For the unknown name it must also
    // mention the host, which shows that the lookup failed and not the connection; the empty host
    // has no dot and skips that check.
    QCOMPARE(messages.isEmpty(), reached);
    if (host.contains(QLatin1Char('.')) && !reached)
        QVERIFY2(messages.value(0).value(0).toString().contains("Host"),
                 qPrintable(messages.value(0).value(0).toString()));
}

QTEST_MAIN(TestMrvlBackends)
#include "tst_mrvlbackends.moc"
