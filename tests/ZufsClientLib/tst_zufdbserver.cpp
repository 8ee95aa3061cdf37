#include "dbserverfixture.h"
#include "jsondbresult.h"
#include "qany.h"
#include "zufsadminclient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextCodec>
#include <QtTest>

#include <memory>

using namespace Zuf;

namespace {

const char *const AttachStatements[] = {
    "attach database 'HomolDB.db' as 'orxH'",
    "attach database 'ORXnetLOC.s3db' as 'orxL'",
    "attach database 'ORXnet.s3db' as 'orxG'",
    "attach database 'ORXnetRES.s3db' as 'orxR'",
};

std::string stationBytes(const QString &text)
{
    return QTextCodec::codecForName("Windows-1250")->fromUnicode(text).toStdString();
}

// The first cell of a query's first row as the server sent its bytes.
QByteArray firstCell(ZufsAdminClient &client, const QString &query)
{
    std::unique_ptr<DBResult> result(client.QueryClientDB(query.toUtf8().toStdString()));
    const char **cells = result->row(0);
    return cells && cells[0] ? QByteArray(cells[0]) : QByteArray();
}

} // namespace

class TestZufDbServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loginIsChecked();
    void slovenianTextRoundTrip();
    void queryResultShape();
    void cellBytesTravelWhole_data();
    void cellBytesTravelWhole();
    void twoClientsSeeEachOthersWrites();
    void attachTakesFilesOnlyFromTheDataFolder_data();
    void attachTakesFilesOnlyFromTheDataFolder();
    void oneStatementPerRequest_data();
    void oneStatementPerRequest();
    void connectionIsDefensive_data();
    void connectionIsDefensive();
    void unknownMethodGetsTheErrorReply();
    void refusedProtocol();
    void refuseTheNextStatements();
    void replyCutInTheMiddle();
    void delayedAnswers();
    void answerCheckTellsHangingFromBusy_data();
    void answerCheckTellsHangingFromBusy();
    void answerCheckWaitsForRealWork();
    void cleanShutdownWithClientsConnected();

private:
    // Connects and logs in as the network edition does, with the four files attached.
    std::unique_ptr<ZufsAdminClient> stationClient();
    bool setFault(ZufsAdminClient &client, const char *fault, int value);

    // A fresh server with its own data folder for every test.
    std::unique_ptr<DbServerFixture> m_fixture;
};

void TestZufDbServer::init()
{
    m_fixture = std::make_unique<DbServerFixture>();
}

void TestZufDbServer::cleanup()
{
    QVERIFY(m_fixture->stop());
    m_fixture.reset();
}

std::unique_ptr<ZufsAdminClient> TestZufDbServer::stationClient()
{
    auto client = std::make_unique<ZufsAdminClient>();
    // The login and the attachments wait beyond any load; a test sets its own time-outs after.
    client->setTimeouts(EventWaitMs, EventWaitMs);
    client->connect("127.0.0.1", m_fixture->port());
    if (!client->AdminLogin(DbServerFixture::login()))
        return nullptr;
    for (const char *statement : AttachStatements) {
        if (!client->ExecClientDB(statement))
            return nullptr;
    }
    return client;
}

bool TestZufDbServer::setFault(ZufsAdminClient &client, const char *fault, int value)
{
    client.callAndWait("TestSetFault", JsonValue::build("[si]", fault, value));
    bool done = false;
    return client.result().scan("b", &done) == 1 && done;
}

void TestZufDbServer::loginIsChecked()
{
    QVERIFY(m_fixture->start());
    ZufsAdminClient client;
    client.connect("127.0.0.1", m_fixture->port());
    QVERIFY(!client.AdminLogin("wrong"));
    QVERIFY(!client.ExecClientDB("attach database 'ORXnetLOC.s3db' as 'orxL'"));
    std::unique_ptr<DBResult> refused(client.QueryClientDB("select 1"));
    QVERIFY(refused->error() != 0);

    QVERIFY(client.AdminLogin(DbServerFixture::login()));
    QVERIFY(client.ExecClientDB("attach database 'ORXnetLOC.s3db' as 'orxL'"));
    QCOMPARE(firstCell(client, "select 1"), QByteArray("1"));
}

void TestZufDbServer::slovenianTextRoundTrip()
{
    QVERIFY(m_fixture->start());
    auto client = stationClient();
    QVERIFY(client);
    const QString text = QString::fromUtf8("čšž ČŠŽ");
    QVERIFY(client->ExecClientDB("create table orxL.kraji(NAZIV text)"));
    // Statements travel as Windows-1250, queries as UTF-8.
    QVERIFY(client->ExecClientDB(
        stationBytes(QString("insert into orxL.kraji values('%1')").arg(text))));
    const QString query = QString("select NAZIV from orxL.kraji where NAZIV='%1'").arg(text);
    QCOMPARE(firstCell(*client, query), QByteArray::fromStdString(stationBytes(text)));

    std::unique_ptr<DBResult> result(client->QueryClientDB(query.toUtf8().toStdString()));
    const QAny rows = result->toQAny();
    QCOMPARE(rows.value("data").value(0).toString(), text);
    QCOMPARE(rows.value("schema").value(0).toString(), QString("NAZIV"));

    // The file holds the text itself, as the field edition reads it.
    client.reset();
    {
        QSqlDatabase file = QSqlDatabase::addDatabase("QSQLITE", "kraji");
        file.setDatabaseName(m_fixture->dataPath() + "/ORXnetLOC.s3db");
        QVERIFY(file.open());
        QSqlQuery read("select NAZIV from kraji", file);
        QVERIFY(read.next());
        QCOMPARE(read.value(0).toString(), text);
    }
    QSqlDatabase::removeDatabase("kraji");
}

void TestZufDbServer::queryResultShape()
{
    QVERIFY(m_fixture->start());
    auto client = stationClient();
    QVERIFY(client);
    QVERIFY(client->ExecClientDB("create table orxR.t(ID integer, REGNO text, OPIS text)"));
    QVERIFY(client->ExecClientDB("insert into orxR.t values(1, 'LJ 1', null), (2, 'MB 2', '')"));
    std::unique_ptr<DBResult> result(client->QueryClientDB("select * from orxR.t order by ID"));
    QCOMPARE(result->error(), 0);
    QCOMPARE(result->rowCount(), 2);
    QCOMPARE(result->columnCount(), 3);
    QCOMPARE(QByteArray(result->columnName(1)), QByteArray("REGNO"));
    const char **second = result->row(1);
    QCOMPARE(QByteArray(second[0]), QByteArray("2"));
    QVERIFY(!result->row(0)[2]); // SQL NULL
    QVERIFY(result->row(1)[2]);
    QCOMPARE(QByteArray(result->row(1)[2]), QByteArray(""));

    std::unique_ptr<DBResult> failed(client->QueryClientDB("select * from orxR.missing"));
    QVERIFY(failed->error() != 0);
    QVERIFY(!client->ExecClientDB("insert into orxR.missing values(1)"));
}

void TestZufDbServer::cellBytesTravelWhole_data()
{
    QTest::addColumn<QByteArray>("cell");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("quote") << QByteArray("a\"b\"");
    QTest::newRow("backslash") << QByteArray("a\\b\\");
    QTest::newRow("slash") << QByteArray("a/b/");
    QTest::newRow("line ends") << QByteArray("a\nb\r\n");
    QTest::newRow("tab, form feed, backspace") << QByteArray("\t\f\b");
    QTest::newRow("other control bytes") << QByteArray("\x01x\x1f");
    QTest::newRow("delete") << QByteArray("\x7f");
    QTest::newRow("code page letters") << QByteArray::fromStdString(stationBytes(QString::fromUtf8("čšž")));
}

// Every byte of a cell comes back as it was, whatever the reply has to escape.
void TestZufDbServer::cellBytesTravelWhole()
{
    QFETCH(QByteArray, cell);
    QVERIFY(m_fixture->start());
    auto client = stationClient();
    QVERIFY(client);
    QVERIFY(client->ExecClientDB("create table orxR.t(ID integer, V text)"));
    const QByteArray utf8 = QTextCodec::codecForName("Windows-1250")->toUnicode(cell).toUtf8();
    QVERIFY(client->ExecClientDB(
        "insert into orxR.t values(1, cast(X'" + utf8.toHex().toStdString() + "' as text))"));
    QVERIFY(client->ExecClientDB("insert into orxR.t values(2, null)"));
    std::unique_ptr<DBResult> result(client->QueryClientDB("select V from orxR.t order by ID"));
    QCOMPARE(result->rowCount(), 2);
    QCOMPARE(QByteArray(result->row(0)[0]), cell);
    QVERIFY(!result->row(1)[0]);
}

void TestZufDbServer::twoClientsSeeEachOthersWrites()
{
    QVERIFY(m_fixture->start());
    auto first = stationClient();
    auto second = stationClient();
    QVERIFY(first && second);
    QVERIFY(first->ExecClientDB("create table orxR.vintest(ID integer, VER integer)"));
    QVERIFY(first->ExecClientDB("insert into orxR.vintest values(1, 0)"));
    QCOMPARE(firstCell(*second, "select VER from orxR.vintest where ID=1"), QByteArray("0"));
    QVERIFY(second->ExecClientDB("update orxR.vintest set VER=VER+1 where ID=1"));
    QCOMPARE(firstCell(*first, "select VER from orxR.vintest where ID=1"), QByteArray("1"));
}

void TestZufDbServer::attachTakesFilesOnlyFromTheDataFolder_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("attached");
    QTest::newRow("station file") << QByteArray("ORXnet.s3db") << true;
    QTest::newRow("parent folder") << QByteArray("../outside.db") << false;
    QTest::newRow("dots in the name") << QByteArray("a..b.db") << false;
    QTest::newRow("sub folder") << QByteArray("sub/inside.db") << false;
    QTest::newRow("absolute path") << QByteArray("/tmp/orxdbserver-outside.db") << false;
    QTest::newRow("backslash") << QByteArray("..\\outside.db") << false;
    QTest::newRow("uri") << QByteArray("file:outside.db") << false;
}

void TestZufDbServer::attachTakesFilesOnlyFromTheDataFolder()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, attached);
    QVERIFY(m_fixture->start());
    ZufsAdminClient client;
    client.connect("127.0.0.1", m_fixture->port());
    QVERIFY(client.AdminLogin(DbServerFixture::login()));
    QCOMPARE(client.ExecClientDB("attach database '" + file.toStdString() + "' as 'x'"), attached);
    QCOMPARE(client.ExecClientDB("vacuum into '" + file.toStdString() + "-copy'"), attached);
    QVERIFY(!QFile::exists(m_fixture->dataPath() + "/../outside.db"));
    QVERIFY(!QFile::exists("/tmp/orxdbserver-outside.db"));
}

void TestZufDbServer::oneStatementPerRequest_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("two statements") << QByteArray("insert into orxR.t values (2); "
                                                  "insert into orxR.t values (3)");
    QTest::newRow("a statement after a comment") << QByteArray("insert into orxR.t values (2); "
                                                               "-- x\ninsert into orxR.t values (3)");
    QTest::newRow("a parameter") << QByteArray("insert into orxR.t values (?)");
    QTest::newRow("a named parameter") << QByteArray("insert into orxR.t values (:v)");
    QTest::newRow("a parameter that takes a quote")
        << QByteArray("insert into orxR.t values ($a(')); insert into orxR.t values (3) --')");
}

// Exactly one statement runs per request, with no parameter the request did not give; nothing
// of a refused text is run, neither as a statement nor as a query.
void TestZufDbServer::oneStatementPerRequest()
{
    QFETCH(QByteArray, text);
    QVERIFY(m_fixture->start());
    auto client = stationClient();
    QVERIFY(client);
    QVERIFY(client->ExecClientDB("create table orxR.t(ID integer)"));
    QVERIFY(client->ExecClientDB("insert into orxR.t values (1)"));
    QVERIFY(!client->ExecClientDB(text.toStdString()));
    std::unique_ptr<DBResult> query(client->QueryClientDB(text.toStdString()));
    QVERIFY(query->error() != 0);
    QCOMPARE(firstCell(*client, "select group_concat(ID) from orxR.t"), QByteArray("1"));
    // A statement with blanks, a ";" and a comment after it is still one.
    QVERIFY(client->ExecClientDB("insert into orxR.t values (4);  -- the last\n"));
    QCOMPARE(firstCell(*client, "select group_concat(ID) from orxR.t"), QByteArray("1,4"));
}

void TestZufDbServer::connectionIsDefensive_data()
{
    QTest::addColumn<QByteArray>("statement");
    QTest::newRow("writable schema") << QByteArray("pragma writable_schema = 1");
    QTest::newRow("pointer of a tokenizer")
        << QByteArray("select fts3_tokenizer('evil', x'4141414141414141')");
    QTest::newRow("journal off") << QByteArray("pragma orxR.journal_mode = off");
}

// No statement can reach what corrupts a file or the server's memory.
void TestZufDbServer::connectionIsDefensive()
{
    QFETCH(QByteArray, statement);
    QVERIFY(m_fixture->start());
    auto client = stationClient();
    QVERIFY(client);
    client->ExecClientDB(statement.toStdString());
    QVERIFY(!client->ExecClientDB("update orxR.sqlite_master set sql = '' where 0"));
    QVERIFY(!client->ExecClientDB("create virtual table orxR.v using fts3(tokenize=evil)"));
    QCOMPARE(firstCell(*client, "select lower(journal_mode) from pragma_journal_mode('orxR')"),
             QByteArray("delete"));
    QCOMPARE(firstCell(*client, "select 1"), QByteArray("1"));
}

void TestZufDbServer::unknownMethodGetsTheErrorReply()
{
    QVERIFY(m_fixture->start());
    ZufsAdminClient client;
    client.connect("127.0.0.1", m_fixture->port());
    QVERIFY(client.callAndWait("GetVersion", JsonValue::build("[]")));
    QVERIFY(!client.result().isValid());
    QCOMPARE(client.error().toString(), std::string("unknown method"));
    // Without the option the test method is unknown too.
    QVERIFY(client.callAndWait("TestSetFault", JsonValue::build("[si]", "refuseProtocol", 1)));
    QCOMPARE(client.error().toString(), std::string("unknown method"));
    QVERIFY_EXCEPTION_THROWN(client.GetEkeyCSVFilePath(), ZufsAdminClientConnectionException);
    QVERIFY(client.socket().isValid());
}

void TestZufDbServer::refusedProtocol()
{
    QVERIFY(m_fixture->start({ "--refuse-protocol" }));
    ZufsAdminClient client;
    QVERIFY_EXCEPTION_THROWN(client.connect("127.0.0.1", m_fixture->port()),
                             ZufsAdminClientProtocolException);
    QVERIFY(client.socket().isValid());
}

void TestZufDbServer::refuseTheNextStatements()
{
    QVERIFY(m_fixture->start({ "--test-methods" }));
    auto client = stationClient();
    QVERIFY(client);
    QVERIFY(client->ExecClientDB("create table orxL.t(A)"));
    QVERIFY(setFault(*client, "refuseStatements", 2));
    QVERIFY(!client->ExecClientDB("insert into orxL.t values(1)"));
    QVERIFY(!client->ExecClientDB("insert into orxL.t values(2)"));
    QVERIFY(client->ExecClientDB("insert into orxL.t values(3)"));
    QCOMPARE(firstCell(*client, "select group_concat(A) from orxL.t"), QByteArray("3"));
}

void TestZufDbServer::replyCutInTheMiddle()
{
    QVERIFY(m_fixture->start({ "--test-methods" }));
    auto client = stationClient();
    QVERIFY(client);
    QVERIFY(setFault(*client, "cutReplyAfter", 0));
    QVERIFY_EXCEPTION_THROWN(client->ExecClientDB("select 1"), ZufsAdminClientConnectionException);
    QVERIFY(!client->socket().isValid());
    // The server goes on serving, and the same client object connects again.
    client->connect("127.0.0.1", m_fixture->port());
    QVERIFY(client->AdminLogin(DbServerFixture::login()));
}

void TestZufDbServer::delayedAnswers()
{
    QVERIFY(m_fixture->start({ "--delay", "200" }));
    ZufsAdminClient client;
    QElapsedTimer timer;
    timer.start();
    client.connect("127.0.0.1", m_fixture->port());
    QVERIFY(client.AdminLogin(DbServerFixture::login()));
    QVERIFY(timer.elapsed() >= 400);
}

void TestZufDbServer::answerCheckTellsHangingFromBusy_data()
{
    QTest::addColumn<bool>("hanging");
    QTest::addColumn<int>("checkAfterMs");
    QTest::addColumn<int>("replyTimeoutMs");
    QTest::addColumn<int>("checkWithinMs");
    // The statement's answer comes later than an unanswered question would end the wait.
    QTest::newRow("busy with a long statement") << false << 100 << EventWaitMs << 2000;
    // The reply time-out is far beyond any load: only the answer check ends the wait in time.
    QTest::newRow("stopped") << true << 100 << EventWaitMs << 250;
    QTest::newRow("stopped, check off") << true << 0 << 900 << 250;
}

// A busy server answers the protocol question on a second connection, so its slow answer is
// waited for; a stopped one does not, and the wait ends long before the reply time-out. With the
// check off the reply time-out alone ends the wait.
void TestZufDbServer::answerCheckTellsHangingFromBusy()
{
    QFETCH(bool, hanging);
    QFETCH(int, checkAfterMs);
    QFETCH(int, replyTimeoutMs);
    QFETCH(int, checkWithinMs);
    const int statementDelayMs = 2500;
    QVERIFY(m_fixture->start({ "--test-methods" }));
    auto client = stationClient();
    QVERIFY(client);
    client->setTimeouts(JsonTCPClient::DefaultConnectTimeoutMs, replyTimeoutMs);
    client->checkAnswersAfter(checkAfterMs, checkWithinMs);
    if (hanging)
        QVERIFY(m_fixture->pause());
    else
        QVERIFY(setFault(*client, "statementDelayMs", statementDelayMs));

    QElapsedTimer timer;
    timer.start();
    if (hanging) {
        QVERIFY_EXCEPTION_THROWN(client->ExecClientDB("select 1"),
                                 ZufsAdminClientTimeoutException);
        const QByteArray elapsed = QByteArray::number(timer.elapsed());
        if (checkAfterMs > 0)
            QVERIFY2(timer.elapsed() < replyTimeoutMs / 2, elapsed.constData());
        else // the wait counts whole milliseconds left
            QVERIFY2(timer.elapsed() >= replyTimeoutMs - 10, elapsed.constData());
        QVERIFY(!client->socket().isValid());
    } else {
        QVERIFY(client->ExecClientDB("select 1"));
        QVERIFY(timer.elapsed() >= statementDelayMs);
    }
}

// A statement that keeps SQLite busy for seconds: the server answers the question on the second
// connection meanwhile, so the statement's answer is waited for. The check waits for that answer
// far beyond what a loaded machine, or the sanitizer build, needs, so that only a server that
// does not answer at all fails it.
void TestZufDbServer::answerCheckWaitsForRealWork()
{
    const int checkWithinMs = 2000;
    QVERIFY(m_fixture->start());
    auto client = stationClient();
    QVERIFY(client);
    // No reply time-out: only an unanswered question can end the wait, however long the
    // statement runs on a loaded machine.
    client->setTimeouts(JsonTCPClient::DefaultConnectTimeoutMs, -1);
    const int checkAfterMs = 100;
    client->checkAnswersAfter(checkAfterMs, checkWithinMs);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(firstCell(*client,
                       "with recursive c(x) as (select 1 union all select x+1 from c "
                       "where x<15000000) select count(*) from c"),
             QByteArray("15000000"));
    if (timer.elapsed() < checkAfterMs + checkWithinMs)
        QSKIP("the statement ended before an unanswered question could have ended it");
}

void TestZufDbServer::cleanShutdownWithClientsConnected()
{
    QVERIFY(m_fixture->start());
    auto client = stationClient();
    QVERIFY(client);
    QVERIFY(m_fixture->stop());
    QVERIFY_EXCEPTION_THROWN(client->ExecClientDB("select 1"), ZufsAdminClientConnectionException);
    QVERIFY(m_fixture->start()); // cleanup() stops it again
}

QTEST_GUILESS_MAIN(TestZufDbServer)
#include "tst_zufdbserver.moc"
