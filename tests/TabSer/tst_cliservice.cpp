/*
 * Runs the tablet service on a test station and calls it over TCP on the loopback address, as a
 * tablet would. startStation makes the station, its settings, the service and a connected tablet,
 * in that order; a test then sends requests and checks the answers as well as the rows and log
 * lines left in the databases. The service is served by the event loop of the test's own thread,
 * so waits for it have to keep that loop running. cleanup takes everything down again after each
 * test.
 */
#include "TabSer/cliservice.h"
#include "TabSer/xnetrpc2.h"
#include "ZufsClientLib/replyreader.h"
#include "db.h"
#include "dialoglogin.h"
#include "globals.h"
#include "otherworkstation.h"
#include "passwordfixtures.h"
#include "pictfixtures.h"
#include "security/passwordhash.h"
#include "stationfileaway.h"
#include "tabletpeer.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"

#include <QColor>
#include <QDir>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

using PictFixtures::failPictureWrites;
using PictFixtures::logTexts;
using PictFixtures::EntryTime;
using PictFixtures::putVehicle;
using PictFixtures::slotPict;

namespace {

// One plain colour per picture: tests tell a new picture from what the slot held before by
// comparing these texts.
QString jpegBase64(Qt::GlobalColor color)
{
    return PictFixtures::jpegBase64(16, 8, QColor(color).rgb());
}

// The message of an error answer; empty for an answer that is none.
QString errorOf(const QAny &answer)
{
    return answer.value(QStringLiteral("error")).value(QStringLiteral("message")).toString();
}

QAny params(const QString &json)
{
    return QAny::fromJson(json);
}

// Global because a Qt message handler is a plain function and can carry no state of its own. A
// test clears it before installing captureMessage.
QStringList capturedMessages;
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    capturedMessages << text;
}

} // namespace

// Qt Test finds the tests as private slots. A slot whose name ends in _data fills the table for
// the slot without that ending, which then runs once for each row.
class TestCliService : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test and each data row, also when a check failed and the test
    // returned early, so every row starts without a station.
    void cleanup();
    void vehicleList_data();
    void vehicleList();
    void pictures_data();
    void pictures();
    void refusedPictures_data();
    void refusedPictures();
    void pictureWriteRetries_data();
    void pictureWriteRetries();
    void staleListWritesNothing();
    void peerLeavesWhileRetrying();
    void login_data();
    void login();
    void admin_data();
    void admin();
    void renewalKeepsAPasswordSetMeanwhile_data();
    void renewalKeepsAPasswordSetMeanwhile();
    void wrongTriesWaitFromAnyPeer_data();
    void wrongTriesWaitFromAnyPeer();
    void tabletTriesNeverDelayTheWindow_data();
    void tabletTriesNeverDelayTheWindow();
    void oneCheckAtATimeBesideTheWindow();
    void anotherAccountsSuccessKeepsTheCount();
    void writeLog_data();
    void writeLog();
    void echoMethods_data();
    void echoMethods();
    void testMethod();
    void cameraSettingsStaySecret();
    void unreadCameraSettingsAreNoSettings();
    void methodsOnlyAfterPasswordCheck_data();
    void methodsOnlyAfterPasswordCheck();
    void wrappedBase64Stored();

private:
    // A fresh station of the edition running the service, and a tablet connected to it.
    bool startStation(int edition, const QVariantMap &settings = {}, bool signIn = true);
    // Stops the service and starts a new one on the same station, as a restart of the program.
    void restartService();
    // The answer of "cli.GetAdmin" with these parameters, from a socket bound to the address.
    QAny rawCall(const QString &fromAddress, const QString &paramsJson);

    // Members are destroyed in reverse order, so the tablet and the service go before the station
    // whose databases they work on.
    std::unique_ptr<TestStation> station;
    std::unique_ptr<CliService> service;
    // Does not own: it points at what tabletPeer holds. startStation and restartService set it
    // anew; after cleanup it must not be used until the next startStation.
    TabletPeer *tablet = nullptr;
    std::unique_ptr<TabletPeer> tabletPeer;
};

// Reports failure by its return value, because the checking macros of Qt Test return without one
// and fit only functions returning void. Callers wrap the call in QVERIFY.
bool TestCliService::startStation(int edition, const QVariantMap &settings, bool signIn)
{
    station = std::make_unique<TestStation>(TestStation::Edition(edition));
    if (!station->isReady()) {
        qWarning() << station->errorText();
        return false;
    }
    // The free port is written to the settings before the service is made, and the tablet connects
    // to the same number below.
    const quint16 port = TestSupport::freeTcpPort();
    station->setSetting(QStringLiteral("TABSER/PORT"), port);
    station->setSetting(QStringLiteral("TABSER/ADDRESS"), QStringLiteral("127.0.0.1"));
    // The caller's settings are written last, so that a test can replace the address set above.
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
        station->setSetting(it.key(), it.value());
    service = std::make_unique<CliService>();
    startCliService(service.get());
    tabletPeer = std::make_unique<TabletPeer>();
    tablet = tabletPeer.get();
    // Without signIn the tablet is connected but has passed no password check, which the tests of
    // refused methods and of the password wait need.
    return tablet->connectTo(port) && (!signIn || tablet->signIn());
}

// Station, settings and databases stay as they are; only the service and the tablet are new. The
// new tablet is connected but not signed in.
void TestCliService::restartService()
{
    tabletPeer.reset();
    stopCliService();
    // make_unique builds the new service before the assignment destroys the old one, so the old
    // one has to be stopped first.
    service = std::make_unique<CliService>();
    startCliService(service.get());
    tabletPeer = std::make_unique<TabletPeer>();
    tablet = tabletPeer.get();
    QVERIFY(tablet->connectTo(quint16(programSetting(QStringLiteral("TABSER/PORT")).toUInt())));
}

// Failures come back as texts, not as Null: the caller expects Null for a refused password, and a
// connection that never came about must not pass for one.
QAny TestCliService::rawCall(const QString &fromAddress, const QString &paramsJson)
{
    QTcpSocket socket;
    // Binding before connecting fixes the source address, and so the peer address that the service
    // sees.
    if (!socket.bind(QHostAddress(fromAddress)))
        return QAny(QStringLiteral("no bind"));
    socket.connectToHost(QHostAddress::LocalHost,
                         quint16(programSetting(QStringLiteral("TABSER/PORT")).toUInt()));
    if (!socket.waitForConnected(EventWaitMs))
        return QAny(QStringLiteral("no connection"));
    socket.write(QStringLiteral(R"({"xnetrpc":"1.0","id":"9","method":"cli.GetAdmin","params":%1})")
                     .arg(paramsJson)
                     .toUtf8());
    // qWaitFor runs the event loop, which the service needs to read the request and answer. A
    // blocking wait on this socket would hold up the very thread that has to serve it.
    if (!QTest::qWaitFor([&socket] { return socket.bytesAvailable() > 0; }, EventWaitMs))
        return QAny(QStringLiteral("no answer"));
    return QAny::fromJson(QString::fromUtf8(socket.readAll())).value("result");
}

void TestCliService::cleanup()
{
    // The peer leaves first, then the service is stopped and destroyed. Objects left to
    // deleteLater are deleted at once by the posted events, so that none of them outlives the
    // station, which goes last.
    tabletPeer.reset();
    stopCliService();
    service.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    station.reset();
}

void TestCliService::vehicleList_data()
{
    // handedIn is the list given to the service; the two expected columns are the first and the
    // last of the eight slots it answers with.
    QTest::addColumn<QString>("handedIn");
    QTest::addColumn<QString>("expectedFirst");
    QTest::addColumn<QString>("expectedLast");
    const QString empty = R"({"REGNO":"","MAKE":"","MODEL":"","STATUS":""})";
    QTest::newRow("none handed in") << QString() << empty << empty;
    // The number 3 is answered as the text "3", and VIN, which is none of the four answered keys,
    // is left out. One vehicle was handed in, so the last slot is empty.
    QTest::newRow("status as text")
        << R"([{"REGNO":"LJ 12-ABC","MAKE":"Renault","MODEL":"Clio","STATUS":3,"VIN":"X"}])"
        << R"({"REGNO":"LJ 12-ABC","MAKE":"Renault","MODEL":"Clio","STATUS":"3"})" << empty;
    // The vehicle is the eighth entry, so it has to appear last. A null MAKE and a missing MODEL
    // both become empty texts, while STATUS 0 becomes "0" and not an empty text.
    QTest::newRow("eight slots, a null")
        << R"([{},{},{},{},{},{},{},{"REGNO":"KR A1","MAKE":null,"STATUS":0}])" << empty
        << R"({"REGNO":"KR A1","MAKE":"","MODEL":"","STATUS":"0"})";
}

void TestCliService::vehicleList()
{
    QFETCH(QString, handedIn);
    QFETCH(QString, expectedFirst);
    QFETCH(QString, expectedLast);
    QVERIFY(startStation(TestStation::Field));
    // The row without a list never calls setVehicles: the service has to answer eight empty slots
    // from the start.
    if (!handedIn.isEmpty()) {
        QAny list = QAny::fromJson(handedIn);
        service->setVehicles(list);
        list.clear(); // the service keeps its own copy
    }
    const QAny answer = tablet->call("GetVehicles");
    QCOMPARE(answer.type(), QAny::List);
    QCOMPARE(answer.size(), 8);
    QVERIFY2(answer.value(0) == QAny::fromJson(expectedFirst), qPrintable(answer.toJson()));
    QVERIFY2(answer.value(7) == QAny::fromJson(expectedLast), qPrintable(answer.toJson()));
}

void TestCliService::pictures_data()
{
    addEditionRows();
}

void TestCliService::pictures()
{
    QFETCH(int, edition);
    QVERIFY(startStation(edition));
    // The slot starts with IMG1, IMG2 and CAM3, so that storing picture 2 can be seen to replace
    // IMG2 and leave the other two as they were.
    QVERIFY(dbAccess()->exec(
        QStringLiteral("update orxR.vintest set REGNO=?, PICT=?, STATUS=1 where ID=2"),
        { "CE 55-XY", R"({"IMG1":"first","IMG2":"old","CAM3":"third"})" }));
    // Slot 3 holds no vehicle yet, which is answered with a text instead of a hash of pictures.
    QCOMPARE(tablet->call("GetVehicleImg", params(R"({"VNUM":3})")).toString(), QString("Invalid"));

    const QString red = jpegBase64(Qt::red);
    // The tablet is told that the picture is stored.
    QVERIFY(
        tablet->call("SetVehicleImg", params(QString(R"({"VNUM":2,"IND":2,"IMG":"%1"})").arg(red)))
            .value("OK")
            .toBool());
    QAny expected = params(R"({"IMG1":"first","CAM3":"third"})");
    expected.insert("IMG2", red);
    QVERIFY(tablet->call("GetVehicleImg", params(R"({"VNUM":2})")) == expected);
    // The number after "R-" counts the repeated writes: this one succeeded at the first attempt.
    // pictureWriteRetries covers the higher counts.
    QCOMPARE(logTexts("slika shranjena%"), QStringList("slika shranjena: CE 55-XY R-0"));

    // A free slot holds no vehicle to store for, and the tablet is told.
    QCOMPARE(errorOf(tablet->call("SetVehicleImg",
                                  params(QString(R"({"VNUM":3,"IND":1,"IMG":"%1"})").arg(red)))),
             QStringLiteral("vehicle not in the slot"));
    QCOMPARE(tablet->call("GetVehicleImg", params(R"({"VNUM":3})")).toString(), QString("Invalid"));
    QVERIFY(putVehicle(3, "KR 3-AB", ""));
    // The same request that was refused above now succeeds, because the slot has a vehicle. Its
    // answer is not looked at; the read after it on the same connection shows the picture.
    tablet->send("SetVehicleImg", params(QString(R"({"VNUM":3,"IND":1,"IMG":"%1"})").arg(red)));
    QAny single(QAny::Hash);
    single.insert("IMG1", red);
    QVERIFY(tablet->call("GetVehicleImg", params(R"({"VNUM":3})")) == single);
}

void TestCliService::refusedPictures_data()
{
    QTest::addColumn<QString>("request");
    // The rows refused for their picture data leave a log line. A wrong picture number, a wrong
    // slot and a closed inspection are answered without one.
    QTest::addColumn<bool>("logged");
    QTest::addColumn<QString>("error");
    // The STATUS the vehicle's row gets before the call. The rows with 1 are refused for what they
    // ask, the row with 4 for the status itself, as its request is otherwise in order.
    QTest::addColumn<int>("status");
    const QString jpeg = jpegBase64(Qt::blue);
    const QString number = "picture number not 1 or 2";
    const QString slot = "slot not 1 to 8";
    const QString notJpeg = "picture refused: not a JPEG";
    QTest::newRow("picture 3") << QString(R"({"VNUM":2,"IND":3,"IMG":"%1"})").arg(jpeg) << false
                               << number << 1;
    // Slots run from 1 to 8, so 9 and 0 are the nearest numbers outside on either side.
    QTest::newRow("slot 9") << QString(R"({"VNUM":9,"IND":1,"IMG":"%1"})").arg(jpeg) << false
                            << slot << 1;
    QTest::newRow("slot 0") << QString(R"({"VNUM":0,"IND":1,"IMG":"%1"})").arg(jpeg) << false
                            << slot << 1;
    QTest::newRow("not a JPEG") << R"({"VNUM":2,"IND":1,"IMG":"aGVsbG8gdGFibGV0"})" << true
                                << notJpeg << 1;
    QTest::newRow("not base64") << R"({"VNUM":2,"IND":1,"IMG":"<script>"})" << true << notJpeg << 1;
    QTest::newRow("no picture") << R"({"VNUM":2,"IND":1})" << true << notJpeg << 1;
    QTest::newRow("inspection closed") << QString(R"({"VNUM":2,"IND":1,"IMG":"%1"})").arg(jpeg)
                                       << false << "inspection closed" << 4;
}

// Every refusal is answered, with its reason.
void TestCliService::refusedPictures()
{
    QFETCH(QString, request);
    QFETCH(bool, logged);
    QFETCH(int, status);
    QVERIFY(startStation(TestStation::Field));
    const QString stored = R"({"IMG1":"first","IMG2":"second"})";
    QVERIFY(putVehicle(2, "CE 2-XY", stored));
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set STATUS=? where ID=2"),
                             { status }));

    // QTEST reads the expected text from the "error" column by itself, so that column needs no
    // QFETCH.
    QTEST(errorOf(tablet->call("SetVehicleImg", params(request))), "error");
    // The stored pictures have to stay the same text: a refusal may not even rewrite them.
    QCOMPARE(slotPict(2), stored);
    QCOMPARE(logTexts("slika shranjena%").size(), 0);
    QCOMPARE(logTexts("Slika zavrnjena%").size(), logged ? 1 : 0);
}

void TestCliService::pictureWriteRetries_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<bool>("stored");
    // One attempt and three repeats are made. Three failures leave the fourth attempt to succeed,
    // logged as R-3; with four failures the last repeat fails too, and the error line also ends in
    // R-3.
    QTest::newRow("three failures") << 3 << "slika shranjena: MB 1-AA R-3" << true;
    QTest::newRow("four failures") << 4 << "Napaka shranjevanja slike: MB 1-AA R-3" << false;
}

void TestCliService::pictureWriteRetries()
{
    QFETCH(int, failures);
    QFETCH(QString, logLine);
    QFETCH(bool, stored);
    QVERIFY(startStation(TestStation::Field));
    // Four empty entries put the vehicle fifth in the list, which matches the row stored in slot 5
    // below.
    service->setVehicles(
        params(QString(R"([{},{},{},{},{"REGNO":"MB 1-AA","TDATE":"%1"}])").arg(EntryTime)));
    QVERIFY(putVehicle(5, "MB 1-AA", ""));
    QVERIFY(failPictureWrites(failures));

    const QString jpeg = jpegBase64(Qt::green);
    tablet->send("SetVehicleImg", params(QString(R"({"VNUM":5,"IND":1,"IMG":"%1"})").arg(jpeg)));
    // The pattern fits the line of a stored picture as well as that of a failed one, so comparing
    // the whole list shows that one outcome was logged and not both. The repeats take time, hence
    // the waiting form.
    QTRY_COMPARE(logTexts("%R-_"), QStringList(logLine));
    QCOMPARE(slotPict(5).contains(jpeg), stored);
}

// The tablet's list is older than the lane: the slot holds another vehicle now.
void TestCliService::staleListWritesNothing()
{
    QVERIFY(startStation(TestStation::Field));
    service->setVehicles(params(R"([{},{"REGNO":"MB 1-OLD"}])"));
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set REGNO='MB 2-NEW' where ID=2")));
    tablet->send("SetVehicleImg",
                 params(QString(R"({"VNUM":2,"IND":1,"IMG":"%1"})").arg(jpegBase64(Qt::red))));
    // The line names the vehicle of the list, not the one now in the slot, and R-0 shows that a
    // slot taken by another vehicle is not tried again.
    QTRY_COMPARE(logTexts("%R-_"), QStringList("Napaka shranjevanja slike: MB 1-OLD R-0"));
    QCOMPARE(slotPict(2), QString());
}

// The tablet goes away while the service waits between write attempts.
void TestCliService::peerLeavesWhileRetrying()
{
    QVERIFY(startStation(TestStation::Field));
    QVERIFY(putVehicle(1, "CE 5-XY", ""));
    // Two failures make the service wait twice between attempts, which gives the peer time to be
    // gone before the third attempt stores the picture.
    QVERIFY(failPictureWrites(2));
    // A socket of its own, so that it can be dropped halfway while the fixture's tablet stays
    // connected for the last check.
    QTcpSocket leaving;
    leaving.connectToHost(QHostAddress::LocalHost, programSetting("TABSER/PORT").toUInt());
    QVERIFY(leaving.waitForConnected(EventWaitMs));
    // Its own password check first, on its own connection.
    leaving.write(QByteArray(R"({"xnetrpc":"1.0","id":"76","method":"cli.GetAdmin",)"
                             R"("params":{"PASS":"tablica"}})"));
    // The answer to the password check is awaited before the picture is sent, since the service
    // refuses other methods until the check has succeeded.
    QTRY_VERIFY(leaving.bytesAvailable() > 0);
    leaving.readAll();
    QAny message = params(R"({"xnetrpc":"1.0","id":"77","method":"cli.SetVehicleImg"})");
    message.insert("params",
                   params(QString(R"({"VNUM":1,"IND":1,"IMG":"%1"})").arg(jpegBase64(Qt::red))));
    leaving.write(message.toJson().toUtf8());
    // The request is handed to the system before the socket closes, so that the service receives
    // it although nobody waits for the answer.
    QVERIFY(leaving.waitForBytesWritten(EventWaitMs));
    leaving.disconnectFromHost();

    // The picture is stored even though its sender has left: R-2 is the third attempt, after the
    // two failures set above.
    QTRY_COMPARE(logTexts("slika shranjena%").size(), 1);
    QCOMPARE(logTexts("slika shranjena%").first().right(3), QString("R-2"));
    // The service still answers the other tablet after one peer vanished in the middle of its
    // request.
    QCOMPARE(tablet->call("GetVehicles").size(), 8);
}

void TestCliService::login_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("typed");
    // The last names the answer should list, in order. An empty list means that the login is
    // refused with Null.
    QTest::addColumn<QStringList>("expectedNames");
    const QStringList none;
    for (const EditionRow &row : StationEditions) {
        QTest::addRow("%s hashed", row.name)
            << int(row.edition) << "ana-geslo" << QStringList { "Novak" };
        // A plain text stored in the files logs nobody in.
        QTest::addRow("%s plain text", row.name) << int(row.edition) << "staro" << none;
        // So is a hash in another form than the program's.
        QTest::addRow("%s foreign form", row.name) << int(row.edition) << "tuje-geslo" << none;
        QTest::addRow("%s shared", row.name)
            << int(row.edition) << "skupno" << QStringList { "Horvat", "Ina" };
        QTest::addRow("%s wrong", row.name) << int(row.edition) << "Ana-geslo" << none;
        QTest::addRow("%s empty", row.name) << int(row.edition) << "" << none;
        QTest::addRow("%s inactive", row.name) << int(row.edition) << "neaktiven" << none;
    }
}

void TestCliService::login()
{
    QFETCH(int, edition);
    QFETCH(QString, typed);
    QFETCH(QStringList, expectedNames);
    QVERIFY(startStation(edition));
    // The station's own inspectors are removed, so that a typed password can match only the rows
    // inserted below.
    QVERIFY(dbAccess()->exec(QStringLiteral("delete from orxL.inspector")));
    const QString insert
        = QStringLiteral("insert into orxL.inspector (FNAME, LNAME, PASS, ADMIN, STATUS) "
                         "values (?, ?, ?, 0, ?)");
    // Each row is one case of login_data. Three inspectors share one password, but Zupan's is
    // stored as plain text, so Horvat and Ina alone are found. STATUS 1 and 2 may log in, 0 may
    // not. Prazen's empty password must not match an empty typed one.
    const QList<QVariantList> inspectors {
        { "Ana", "Novak", PasswordHash::make("ana-geslo"), 1 },
        { "Bor", "Kos", "staro", 1 },
        { "Cene", "Horvat", PasswordHash::make("skupno"), 1 },
        { "Dana", "Zupan", "skupno", 2 },
        { "Ivo", "Ina", PasswordHash::make("skupno"), 2 },
        { "Eva", "Lipnik", PasswordHash::make("neaktiven"), 0 },
        { "Fran", "Prazen", "", 1 },
        { "Gal", "Tuj", PasswordFixtures::foreignHash("tuje-geslo", 999), 1 },
    };
    for (const QVariantList &inspector : inspectors)
        QVERIFY(dbAccess()->exec(insert, inspector));

    const QAny answer = tablet->call("GetLogin", params(QString(R"({"PASS":"%1"})").arg(typed)));
    if (expectedNames.isEmpty()) {
        // Nobody found is Null, not an empty list.
        QCOMPARE(answer.type(), QAny::Null);
        return;
    }
    QStringList names;
    for (int i = 0; i < answer.size(); ++i) {
        const QAny row = answer.value(i);
        names << row.value("LNAME").toString();
        // The answer carries the inspector's other columns, so the missing password is a decision
        // about PASS and not a sign of an empty row.
        QVERIFY(row.contains("ID") && row.contains("FNAME") && row.contains("ADMIN"));
        QCOMPARE(row.value("PASS").toString(), QString()); // never the stored password
    }
    QCOMPARE(names, expectedNames);
}

void TestCliService::admin_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("ok");
    // GLOBAL chooses the account to check, and it is taken as a text in capitals, as a number or
    // as a boolean. Each password opens only its own account: the station's fails as global and
    // the global one fails at the station.
    for (const EditionRow &row : StationEditions) {
        const int e = int(row.edition);
        QTest::addRow("%s station", row.name) << e << R"({"PASS":"postaja1"})" << true;
        QTest::addRow("%s global text true", row.name)
            << e << R"({"PASS":"Glavno!","GLOBAL":"TRUE"})" << true;
        QTest::addRow("%s global number", row.name)
            << e << R"({"PASS":"Glavno!","GLOBAL":1})" << true;
        QTest::addRow("%s station tried as global", row.name)
            << e << R"({"PASS":"postaja1","GLOBAL":true})" << false;
        QTest::addRow("%s global tried at station", row.name)
            << e << R"({"PASS":"Glavno!"})" << false;
        QTest::addRow("%s case differs", row.name) << e << R"({"PASS":"Postaja1"})" << false;
        QTest::addRow("%s empty", row.name) << e << R"({"PASS":""})" << false;
    }
}

void TestCliService::admin()
{
    QFETCH(int, edition);
    QFETCH(QString, request);
    QFETCH(bool, ok);
    QVERIFY(startStation(edition));
    // The passwords are set after startStation has signed the tablet in, so that the sign-in does
    // not depend on them.
    QVERIFY(setLocalConfig("STATPASS", PasswordHash::make("postaja1")));
    QVERIFY(setGlobalConfig("ADMIN", PasswordHash::make("Glavno!")));

    // The whole answer is compared, so a success may carry nothing besides OK.
    const QAny answer = tablet->call("GetAdmin", params(request));
    if (ok)
        QVERIFY2(answer == params(R"({"OK":true})"), qPrintable(answer.toJson()));
    else
        QCOMPARE(answer.type(), QAny::Null);
}

void TestCliService::renewalKeepsAPasswordSetMeanwhile_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("global");
    QTest::addColumn<QString>("table");
    // The KEY of the password's row in a config table. It is empty for the inspector, whose
    // password is in a column of its own; the test tells the two layouts apart by it.
    QTest::addColumn<QString>("key");
    for (const EditionRow &row : StationEditions) {
        const int e = int(row.edition);
        QTest::addRow("%s inspector", row.name) << e << "GetLogin"
                                                << "false"
                                                << "orxL.inspector"
                                                << "";
        QTest::addRow("%s station", row.name) << e << "GetAdmin"
                                              << "false"
                                              << "orxL.config"
                                              << "STATPASS";
        QTest::addRow("%s global", row.name) << e << "GetAdmin"
                                             << "true"
                                             << "orxG.config"
                                             << "ADMIN";
    }
}

// A tablet's good password renews a hash of fewer rounds than new ones get; another workstation
// sets a new password between the service's read and that renewal: the new one stays.
void TestCliService::renewalKeepsAPasswordSetMeanwhile()
{
    QFETCH(int, edition);
    QFETCH(QString, method);
    QFETCH(QString, global);
    QFETCH(QString, table);
    QFETCH(QString, key);
    // New hashes get 2000 rounds while the stored one is made with 1000, so the first good
    // password makes the service renew it. With equal rounds there would be no renewal to disturb.
    QVERIFY(startStation(edition,
                         { { "PASSWORD/ROUNDS", 2000 }, { "PASSWORD/INSPECTORROUNDS", 2000 } }));
    const QString weakHash = PasswordHash::make("staro-geslo", 1000);
    const bool inspector = key.isEmpty();
    if (inspector)
        QVERIFY(dbAccess()->exec(
            QStringLiteral("insert into orxL.inspector (ID, FNAME, LNAME, PASS, ADMIN, STATUS) "
                           "values (7, 'Ana', 'Novak', ?, 0, 1)"),
            { weakHash }));
    else
        QVERIFY(dbAccess()->exec(
            QStringLiteral("insert or replace into %1 (KEY, VALUE) values (?, ?)").arg(table),
            { key, weakHash }));

    // The renewal is the service's second statement on the password's table, after its read.
    OtherWorkstation other(*station);
    const QString newHash = PasswordHash::make("novo-geslo", 1000);
    other.actBefore(*dbAccess(), table, 2, [&](OtherWorkstation &o) {
        return inspector
            ? o.exec(QStringLiteral("update orxL.inspector set PASS=? where ID=7"), { newHash })
            : o.exec(QStringLiteral("update %1 set VALUE=? where KEY=?").arg(table),
                     { newHash, key });
    });
    // The global column goes into the JSON without quotes, so "true" and "false" arrive as
    // booleans. Both passwords are tried with the same request.
    const auto tried = [&](const char *typed) {
        return tablet->call(
            method,
            params(QString(R"({"PASS":"%1","GLOBAL":%2})").arg(QLatin1String(typed), global)));
    };
    // The old password was still right when the service read it, so this try succeeds although the
    // password changes before it ends.
    QVERIFY(tried("staro-geslo").type() != QAny::Null);
    // Shows that the other workstation did write in between; without that the next two checks
    // would prove nothing about the renewal.
    QVERIFY(other.acted());
    QVERIFY(tried("novo-geslo").type() != QAny::Null);
    // Had the renewal overwritten the newer hash, the old password would be accepted here.
    QCOMPARE(tried("staro-geslo").type(), QAny::Null);
}

void TestCliService::wrongTriesWaitFromAnyPeer_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("same connection") << "same";
    QTest::newRow("another address") << "address";
    QTest::newRow("after a restart") << "restart";
}

// A wrong password makes the account's next try wait, whatever peer sends it and across a
// restart of the service: the right password meanwhile is answered Null unchecked.
void TestCliService::wrongTriesWaitFromAnyPeer()
{
    QFETCH(QString, route);
    // The wait of 500 ms has to be long enough for the next try to fall inside it, also after a
    // restart of the service, and short enough to be waited out at the end.
    QVERIFY(startStation(TestStation::Field,
                         { { "LOGIN/RETRYWAITMS", 500 }, { "TABSER/ADDRESS", QString() } }));
    const QAny right = params(R"({"PASS":"tablica"})");
    QCOMPARE(tablet->call("GetAdmin", params(R"({"PASS":"ugib"})")).type(), QAny::Null);

    QAny answer;
    if (route == QLatin1String("address")) {
        answer = rawCall(QStringLiteral("127.0.0.2"), right.toJson());
    } else {
        // The station's databases outlive the restart, and the wait has to as well. GetAdmin is
        // itself the password check, so the new tablet needs no sign-in before it.
        if (route == QLatin1String("restart"))
            restartService();
        answer = tablet->call("GetAdmin", right);
    }
    QCOMPARE(answer.type(), QAny::Null);
    // One line in all: the right password sent during the wait was not checked, so it does not
    // count as a second wrong one.
    QCOMPARE(logTexts("Tablica %: napačno geslo (_. zapored)").size(), 1);
    QCOMPARE(logTexts("%ugib%").size(), 0); // the typed text is not logged

    // Tries inside the wait are answered Null as well. They must not start it anew, or this
    // repeated asking would keep the account shut.
    QTRY_VERIFY_WITH_TIMEOUT(tablet->call("GetAdmin", right).type() == QAny::Hash, EventWaitMs);
}

void TestCliService::tabletTriesNeverDelayTheWindow_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("wrong");
    QTest::addColumn<QString>("right");
    // The user text typed at the window. Both administrators use the same one and differ by their
    // password.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pass");
    for (const EditionRow &row : StationEditions) {
        QTest::addRow("%s station administrator", row.name)
            << int(row.edition) << "GetAdmin" << R"({"PASS":"ugib"})" << R"({"PASS":"postaja1"})"
            << "qupiv"
            << "postaja1";
        QTest::addRow("%s global administrator", row.name)
            << int(row.edition) << "GetAdmin" << R"({"PASS":"ugib","GLOBAL":true})"
            << R"({"PASS":"Glavno!","GLOBAL":true})"
            << "qupiv"
            << "Glavno!";
        QTest::addRow("%s inspector", row.name)
            << int(row.edition) << "GetLogin" << R"({"PASS":"ugib"})" << R"({"PASS":"ana-geslo"})"
            << "P"
            << "ana-geslo";
    }
}

// A wrong password from the tablet port, unsigned, makes the port wait for that account, but a
// login at the station's window goes on at once.
void TestCliService::tabletTriesNeverDelayTheWindow()
{
    QFETCH(int, edition);
    QFETCH(QString, method);
    QFETCH(QString, wrong);
    QFETCH(QString, right);
    QFETCH(QString, user);
    QFETCH(QString, pass);
    // 30 seconds outlast the login at the window, so that a window logging in cannot be explained
    // by the wait having run out. The tablet is not signed in, as its wrong password is to be the
    // first try.
    QVERIFY(startStation(edition, { { "LOGIN/RETRYWAITMS", 30000 } }, false));
    QVERIFY(setLocalConfig("STATPASS", PasswordHash::make("postaja1")));
    QVERIFY(setGlobalConfig("ADMIN", PasswordHash::make("Glavno!")));
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.inspector (FNAME, LNAME, PASS, "
                                            "ADMIN, STATUS) values ('Ana', 'Novak', ?, 0, 1)"),
                             { PasswordHash::make("ana-geslo", PasswordHash::Use::InTurn) }));
    QCOMPARE(tablet->call(method, params(wrong)).type(), QAny::Null);

    DialogLogin window;
    window.resetLogin();
    window.show();
    window.findChild<QLineEdit *>(QStringLiteral("lineEditUser"))->setText(user);
    QLineEdit *field = window.findChild<QLineEdit *>(QStringLiteral("lineEditPass"));
    field->setText(pass);
    QTest::keyClick(field, Qt::Key_Return);
    // The window never says that it waits, and logs in while the tablet's wait still runs.
    const QLabel *message = window.findChild<QLabel *>(QStringLiteral("labelMsg"));
    // Stays true once the message has asked to wait, even if the text changes before the next
    // look. The comma expression below updates it at each poll and then yields isLoggedIn; its
    // outer parentheses make it one argument of the macro.
    bool toldToWait = false;
    QTRY_VERIFY((toldToWait = toldToWait || message->text().contains(QStringLiteral("počakajte")),
                 window.isLoggedIn()));
    QVERIFY2(!toldToWait, qPrintable(message->text()));

    // The right password is still refused on the tablet port: the login at the window did not end
    // the tablet's wait.
    QCOMPARE(tablet->call(method, params(right)).type(), QAny::Null);
}

// Tries that come while another try of the account is checked are not checked; the check runs
// beside the window's thread, which goes on serving: its timer ticks many times before the
// checked try's answer comes. Were the hash made on the window's thread, a tick could come only
// between the requests' reading and the hashes.
void TestCliService::oneCheckAtATimeBesideTheWindow()
{
    QVERIFY(startStation(TestStation::Field, { { "TABSER/ADDRESS", QString() } }));
    // The highest number of rounds makes the check last long enough for the second request to
    // arrive while the first is checked, and for the ticks to be counted. It is set after
    // startStation, whose sign-in needs no such time.
    QVERIFY(setLocalConfig("STATPASS", PasswordHash::make("tablica", PasswordHash::mostRounds)));
    const QByteArray request = QByteArray(R"({"xnetrpc":"1.0","id":"5","method":"cli.GetAdmin",)"
                                          R"("params":{"PASS":"tablica"}})");
    QTcpSocket first;
    QTcpSocket second;
    const quint16 port = quint16(programSetting(QStringLiteral("TABSER/PORT")).toUInt());
    for (QTcpSocket *socket : { &first, &second }) {
        socket->connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(socket->waitForConnected(EventWaitMs));
    }
    int ticks = 0;
    // -1 marks a connection without an answer so far. It also makes the reader below keep only the
    // first answer to the request.
    int ticksBeforeAnswer[2] = { -1, -1 };
    QAny answers[2];
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, &ticker, [&ticks] { ++ticks; });
    // The stream also carries the service's keep-alive pings: the answer is the message with
    // the request's id, however it is cut into pieces.
    Zuf::ReplyReader readers[2] = { Zuf::ReplyReader(0), Zuf::ReplyReader(0) };
    for (int i : { 0, 1 }) {
        QTcpSocket *socket = i == 0 ? &first : &second;
        connect(socket, &QTcpSocket::readyRead, socket, [&, socket, i] {
            const QByteArray bytes = socket->readAll();
            // One read may bring part of a message or several of them. take reports how many bytes
            // it used, and the loop offers the rest again; it must use at least one, or the loop
            // would not end.
            for (int at = 0; at < bytes.size();) {
                const int taken = readers[i].take(bytes.constData() + at, bytes.size() - at);
                QVERIFY(taken > 0);
                at += taken;
                if (!readers[i].hasMessage())
                    continue;
                const QAny message = readers[i].takeMessage();
                if (message.value("id").toString() != QLatin1String("5")
                    || ticksBeforeAnswer[i] >= 0)
                    continue;
                ticksBeforeAnswer[i] = ticks;
                answers[i] = message;
            }
        });
    }
    first.write(request);
    second.write(request);
    // The ticks can be counted only while the event loop of this thread runs, so they measure
    // whether it was kept free during the check.
    ticker.start(1);
    QTRY_VERIFY(ticksBeforeAnswer[0] >= 0 && ticksBeforeAnswer[1] >= 0);
    ticker.stop();
    // Which of the two requests gets checked is left open. This check and the next together ask
    // for one success and one Null among the two answers.
    QCOMPARE(answers[0].value("result").type() == QAny::Hash
                 || answers[1].value("result").type() == QAny::Hash,
             true);
    QVERIFY2(answers[0].value("result").type() == QAny::Null
                 || answers[1].value("result").type() == QAny::Null,
             qPrintable(answers[0].toJson() + answers[1].toJson()));
    // The try that is not checked is answered without a hash, so the later answer is the checked
    // one. Answers at ticks 2 and 40, for instance, give 40, which passes the limit of 5.
    const int ticksBeforeCheckedAnswer = qMax(ticksBeforeAnswer[0], ticksBeforeAnswer[1]);
    QVERIFY2(ticksBeforeCheckedAnswer >= 5, qPrintable(QString::number(ticksBeforeCheckedAnswer)));
}

// The count is kept per account: an inspector's own login, or the station administrator's,
// does not clear the wait of another account, and does not wait for it.
void TestCliService::anotherAccountsSuccessKeepsTheCount()
{
    QVERIFY(startStation(TestStation::Field, { { "LOGIN/RETRYWAITMS", 1000 } }, false));
    QVERIFY(setLocalConfig("STATPASS", PasswordHash::make("postaja1")));
    QVERIFY(setGlobalConfig("ADMIN", PasswordHash::make("Glavno!")));
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.inspector (FNAME, LNAME, PASS, "
                                            "ADMIN, STATUS) values ('Ana', 'Novak', ?, 0, 1)"),
                             { PasswordHash::make("ana-geslo", PasswordHash::Use::InTurn) }));
    const QAny globalRight = params(R"({"PASS":"Glavno!","GLOBAL":true})");

    // Starts the wait of the global administrator's account and of no other.
    QCOMPARE(tablet->call("GetAdmin", params(R"({"PASS":"ugib","GLOBAL":true})")).type(),
             QAny::Null);
    // Both other accounts log in at once. The calls down to the next try of the global password
    // have to fit into the 1000 ms set above, as that try must still meet the wait.
    QCOMPARE(tablet->call("GetLogin", params(R"({"PASS":"ana-geslo"})")).size(), 1);
    QCOMPARE(tablet->call("GetAdmin", params(R"({"PASS":"postaja1"})")).type(), QAny::Hash);
    // Still Null: neither success cleared the global account's wait. The line after it shows that
    // the wait does end.
    QCOMPARE(tablet->call("GetAdmin", globalRight).type(), QAny::Null);
    QTRY_VERIFY_WITH_TIMEOUT(tablet->call("GetAdmin", globalRight).type() == QAny::Hash, EventWaitMs);
}

void TestCliService::writeLog_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("written");
    // These four are the types a tablet may write. The number goes out as TIP, and the log row is
    // expected to hold the word for it.
    for (const LogType type : { LogEvent, LogWarning, LogError, LogResult })
        QTest::addRow("%s", qPrintable(logTypeWord(type))) << int(type) << true;
    // The program's own lines: the system's, the password and picture logs, and no type at all.
    for (const int type :
         { int(LogTest), int(LogSystem), int(LogSrvError), int(LogPict), int(LogPass), 12, 99, -1 })
        QTest::addRow("type %d", type) << type << false;
}

// A tablet writes the lines of its own events, of the type it names; the lines that only the
// program writes it cannot forge.
void TestCliService::writeLog()
{
    QFETCH(int, type);
    QFETCH(bool, written);
    QVERIFY(startStation(TestStation::Field));
    // WriteLog is never answered here, whether the line is written or dropped, so a timeout after
    // 300 ms is the expected result.
    QVERIFY(TabletPeer::isTimeout(tablet->call(
        "WriteLog", params(QStringLiteral(R"({"LOG":"Tablica: slika zadaj","TIP":%1})").arg(type)),
        300)));
    // Lines are written in the order they come: the next one written tells the first is done.
    QVERIFY(TabletPeer::isTimeout(
        tablet->call("WriteLog", params(R"({"LOG":"Tablica: konec","TIP":0})"), 300)));
    // The marker line has to be of a type that is written, otherwise this wait could not end. Once
    // it is there, a missing first line means refused and not late.
    QTRY_COMPARE_WITH_TIMEOUT(logTexts("Tablica: konec").size(), 1, EventWaitMs);
    const QAny rows = dbAccess()->query(QStringLiteral("select LTYPE from orxL.logs where LTEXT=?"),
                                        { "Tablica: slika zadaj" });
    QCOMPARE(rows.size(), written ? 1 : 0);
    if (written)
        QCOMPARE(rows.value(0).value("LTYPE").toString(), logTypeWord(type));
}

void TestCliService::echoMethods_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("emitted");
    // These methods answer with their own parameters and emit nothing; GetPodatkiCli answers the
    // same way but also emits reqIn once.
    for (const char *method :
         { "GetSifrantCli", "SetZapisnikCli", "GetZapisnikCli", "GetDodatnoCli", "GetLoginInfo" })
        QTest::newRow(method) << method << 0;
    QTest::newRow("GetPodatkiCli") << "GetPodatkiCli" << 1;
}

void TestCliService::echoMethods()
{
    QFETCH(QString, method);
    QFETCH(int, emitted);
    QVERIFY(startStation(TestStation::Field));
    // The spy has to be connected before the call, since it records only signals emitted after
    // that.
    QSignalSpy requests(service.get(), &CliService::reqIn);
    // A text, a list with mixed types and a null, and a fraction: the echo has to return each as
    // it was sent.
    const QAny request = params(R"({"REGNO":"LJ 1","LIST":[1,"a",null],"N":2.5})");
    QVERIFY(tablet->call(method, request) == request);
    QCOMPARE(requests.size(), emitted);
    if (emitted)
        QVERIFY(requests.first().first().value<QAny>() == request);
}

void TestCliService::testMethod()
{
    QVERIFY(startStation(TestStation::Field));
    // Parameters that are a list and not a hash are answered with an error.
    QVERIFY(tablet->call("getKrneki", params("[1,2]"))
            == params(R"({"error":{"code":10120,"message":"parameter error"}})"));
    // There is no xml folder yet, so XML is empty; the files made below fill it.
    QVERIFY(tablet->call("getKrneki", params(R"({"A":1})"))
            == params(R"({"A":1,"ODGOVOR":"Aloha","XML":""})"));

    QVERIFY(QDir(station->folder()).mkpath("xml"));
    for (int i = 0; i < 8; ++i) {
        QFile file(station->filePath(QString("xml/%1.xml").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each file has a line ending in CR and LF, then a zero byte, then more text. The answer
        // is expected to stop before the zero byte and to end its line with LF alone.
        file.write(QString("<Zapisnik št=\"%1\"/>\r\n").arg(i).toUtf8() + QByteArray(1, '\0')
                   + "rest");
    }
    const QString xml = tablet->call("getKrneki", params(R"({"A":1})")).value("XML").toString();
    // The digit class leaves open which of the eight files is answered.
    QVERIFY2(QRegularExpression(R"(^<Zapisnik št="[0-7]"/>\n$)").match(xml).hasMatch(),
             qPrintable(xml));
}

void TestCliService::cameraSettingsStaySecret()
{
    QVERIFY(startStation(TestStation::Field));
    // Settings that were never stored are answered as an empty hash, unlike settings that cannot
    // be read, which unreadCameraSettingsAreNoSettings expects to be an error.
    QCOMPARE(tablet->call("GetCamCfg").toJson(), QString("{}"));

    const QString settings = R"({"CAM":{"ON":true},"CAM1":{"CAMADR":"http://127.0.0.1/snap.jpg",)"
                             R"("USER":"kamera-uporabnik","PASSWORD":"kamera-skrivnost"}})";
    QVERIFY(setLocalConfig("CAMSETT", settings));
    // Debug output is switched on, so that a message normally filtered out is captured too if it
    // holds the password.
    QLoggingCategory::setFilterRules("*.debug=true");
    capturedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const QAny answer = tablet->call("GetCamCfg");
    // The old handler comes back before the checks, so that their own messages are printed and not
    // captured.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    // USER and PASSWORD stay in the answer as empty texts, and everything else is passed on
    // unchanged.
    QVERIFY2(answer == params(R"({"CAM":{"ON":true},"CAM1":{"CAMADR":"http://127.0.0.1/snap.jpg",)"
                              R"("USER":"","PASSWORD":""}})"),
             qPrintable(answer.toJson()));
    QVERIFY(!capturedMessages.join('\n').contains("kamera-skrivnost"));
    QCOMPARE(logTexts("%kamera-skrivnost%").size(), 0);
}

// Camera settings that could not be read are no empty ones: the tablet gets an error and, once
// they read again, the settings.
void TestCliService::unreadCameraSettingsAreNoSettings()
{
    QVERIFY(startStation(TestStation::Field));
    QVERIFY(setLocalConfig("CAMSETT", R"({"CAM":{"ON":true}})"));
    {
        // The file is away for as long as this object lives. The inner block ends its life before
        // the last call, which has to read the settings again.
        StationFileAway away("orxL");
        QVERIFY(away.isAway());
        const QAny answer = tablet->call("GetCamCfg");
        // A timeout is ruled out by itself, so that silence does not pass for an answered error.
        QVERIFY2(answer.contains("error") && !TabletPeer::isTimeout(answer),
                 qPrintable(answer.toJson()));
    }
    QVERIFY(tablet->call("GetCamCfg") == params(R"({"CAM":{"ON":true}})"));
}

void TestCliService::methodsOnlyAfterPasswordCheck_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("request");
    QTest::newRow("vehicles") << "GetVehicles" << "{}";
    QTest::newRow("pictures") << "GetVehicleImg" << R"({"VNUM":2})";
    QTest::newRow("camera settings") << "GetCamCfg" << "{}";
    QTest::newRow("echo") << "GetLoginInfo" << R"({"A":1})";
    // The test puts a JPEG in place of the %1; the other requests are sent as they stand.
    QTest::newRow("store picture") << "SetVehicleImg" << R"({"VNUM":2,"IND":1,"IMG":"%1"})";
    QTest::newRow("log row") << "WriteLog" << R"({"LOG":"Tablica: vsiljena vrstica","TIP":3})";
}

// Before a password check succeeded on the connection nothing is read, stored or logged.
void TestCliService::methodsOnlyAfterPasswordCheck()
{
    QFETCH(QString, method);
    QFETCH(QString, request);
    QVERIFY(startStation(TestStation::Field, {}, false));
    const QString stored = R"({"IMG1":"first"})";
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set REGNO='CE 1', STATUS=1, "
                                            "PICT=? where ID=2"),
                             { stored }));
    const QAny call
        = params(request.contains("%1") ? request.arg(jpegBase64(Qt::red)) : request);
    // A refusal has to be an answer with an error: a request left without a reply does not count.
    const auto refused = [&] {
        const QAny answer = tablet->call(method, call, 1000);
        return answer.contains("error") && !TabletPeer::isTimeout(answer);
    };
    QVERIFY(refused());
    // A failed check must not open the connection, so the same request is tried again after it.
    QVERIFY(tablet->call("GetAdmin", params(R"({"PASS":"wrong"})")).type() == QAny::Null);
    QVERIFY(refused());
    QCOMPARE(slotPict(2), stored);
    QCOMPARE(logTexts("Tablica: vsiljena%").size(), 0);

    // Once the wait after the wrong one is over.
    QTRY_VERIFY(tablet->signIn());
    const QAny answer = tablet->call(method, call, 1000);
    // What the methods that write did is read from the database. WriteLog gives no answer, and the
    // call above has waited its full second for one, which leaves the line time to be written.
    if (method == QLatin1String("SetVehicleImg"))
        QVERIFY(slotPict(2) != stored);
    else if (method == QLatin1String("WriteLog"))
        QCOMPARE(logTexts("Tablica: vsiljena%").size(), 1);
    else
        QVERIFY2(!answer.contains("error"), qPrintable(answer.toJson()));
    // Another connection checks its own password.
    TabletPeer other;
    // The first tablet is signed in by now, yet this connection is refused: the check counts for
    // the connection and not for the service.
    QVERIFY(other.connectTo(quint16(programSetting(QStringLiteral("TABSER/PORT")).toUInt())));
    const QAny otherAnswer = other.call("GetVehicles", QAny(), 1000);
    QVERIFY(otherAnswer.contains("error") && !TabletPeer::isTimeout(otherAnswer));
}

// A tablet that wraps its base64 in lines still stores its picture, decoded as everywhere else.
void TestCliService::wrappedBase64Stored()
{
    QVERIFY(startStation(TestStation::Field));
    QVERIFY(putVehicle(2, "CE 2-XY", ""));
    QString wrapped = jpegBase64(Qt::green);
    // A line break after every 76 characters: the first goes in at 76, and as each break lengthens
    // the text by one, the next positions are 153 and 230, steps of 77.
    for (int at = 76; at < wrapped.size(); at += 77)
        wrapped.insert(at, QLatin1Char('\n'));
    // Built value by value, since a raw line break inside a quoted text would not be valid JSON.
    QAny request(QAny::Hash);
    request.insert("VNUM", QAny(2));
    request.insert("IND", QAny(1));
    request.insert("IMG", QAny(wrapped));
    tablet->send("SetVehicleImg", request);
    // The text is stored with its line breaks, just as the tablet sent it.
    QCOMPARE(QAny::fromJson(slotPict(2)).value("IMG1").toString(), wrapped);
}

// Makes the application object, which the login window in tabletTriesNeverDelayTheWindow needs,
// and runs the tests. The include after it is there because a class with Q_OBJECT is defined in
// this source file.
QTEST_MAIN(TestCliService)
#include "tst_cliservice.moc"
