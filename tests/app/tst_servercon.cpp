#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "mainwindow.h"
#include "platform/processstart.h"
#include "servercon.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "zufsadminclientexception.h"

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

namespace {

const char ConfigInsert[] = "insert or replace into orxL.config (KEY,VALUE) values ('%1','%2')";

QAny logRows()
{
    return dbAccess()->query(QStringLiteral("select LTYPE, LTEXT from orxL.logs order by ID"));
}

// The station's server file read directly, past the server and its login.
int serverConfigRows(const TestStation &station, const QString &key)
{
    int count = -1;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("direct"));
        db.setDatabaseName(station.filePath(QStringLiteral("server/ORXnetLOC.s3db")));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("select count(*) from config where KEY=?"));
            query.addBindValue(key);
            if (query.exec() && query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    return count;
}

// The VALUE of each key in the station's server file, read past the server; "-" for no row.
QStringList serverConfigValues(const TestStation &station, const QStringList &keys)
{
    QStringList values;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("direct"));
        db.setDatabaseName(station.filePath(QStringLiteral("server/ORXnetLOC.s3db")));
        if (db.open()) {
            for (const QString &key : keys) {
                QSqlQuery query(db);
                query.prepare(QStringLiteral("select VALUE from config where KEY=?"));
                query.addBindValue(key);
                values << (query.exec() && query.next() ? query.value(0).toString()
                                                        : QStringLiteral("-"));
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    return values;
}

// The lines of the orx.db category written while it lives.
class DbLogLines
{
public:
    DbLogLines() : m_previous(qInstallMessageHandler(&DbLogLines::keep)) { s_lines.clear(); }
    ~DbLogLines() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void keep(QtMsgType, const QMessageLogContext &context, const QString &line)
    {
        if (qstrcmp(context.category, "orx.db") == 0)
            s_lines << line;
    }
    static QStringList s_lines;
    QtMessageHandler m_previous;
};
QStringList DbLogLines::s_lines;

QAny record(std::initializer_list<std::pair<const char *, QString>> fields)
{
    QAny result(QAny::Hash);
    for (const auto &field : fields)
        result.insert(QString::fromLatin1(field.first), QAny(field.second));
    return result;
}

} // namespace

class TestServerCon : public QObject
{
    Q_OBJECT

private slots:
    void refusedStatementsAreRetried_data();
    void refusedStatementsAreRetried();
    void updateAndInsertRetryRowsNameTheTable();
    void nothingToSendSendsNothing();
    void textsTravelInTheirCodePages();
    void droppedConnectionReconnectsAndReattaches();
    void cutCallIsLoggedNotBannered_data();
    void cutCallIsLoggedNotBannered();
    void refusedAttachIsNotKept();
    void unreachableServer();
    void queryReconnectsWithCurrentSettings();
    void refusedLogin();
    void refusedProtocolIsNoLogin();
    void nestedCallDuringRetryPause();
    void failedQueryOutlivesNestedQuery();
    void failingLogWritesNoMoreRows();
    void serverLossGoesToTheShellsHandler();
    void serverErrorRestart();
    void droppedTransactionSendsNothingMore_data();
    void droppedTransactionSendsNothingMore();
    void errorReplyIsAFailedQuery();
    void replyCountsMustMatchCells_data();
    void replyCountsMustMatchCells();
    void stoppedServerCostsOneTimeout_data();
    void stoppedServerCostsOneTimeout();
};

void TestServerCon::refusedStatementsAreRetried_data()
{
    QTest::addColumn<int>("refusals");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("row");

    QTest::newRow("accepted") << 0 << true << QString() << QString();
    QTest::newRow("refused twice") << 2 << true << "WARNING"
                                   << "TERM DBEXEC.poizkus 2 : INSERT orxL.config";
    QTest::newRow("refused three times") << 3 << true << "WARNING"
                                         << "TERM DBEXEC.poizkus 3 : INSERT orxL.config";
    QTest::newRow("refused four times") << 4 << false << "ERROR"
                                        << "TERM DBEXEC.Napaka : INSERT orxL.config";
}

// The rows name the operation and the table; the password stays out of them.
void TestServerCon::refusedStatementsAreRetried()
{
    QFETCH(int, refusals);
    QFETCH(bool, stored);
    QFETCH(QString, word);
    QFETCH(QString, row);
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(dbAccess()->exec(QStringLiteral("select 1")));
    QVERIFY(station.setServerFault("refuseStatements", refusals));

    const QString secret = QStringLiteral("pbkdf2-sha256$4000$c2FsdA==$U0VDUkVU");
    QCOMPARE(setLocalConfig(QStringLiteral("VIDPASS"), secret), stored);
    QCOMPARE(serverConfigRows(station, QStringLiteral("VIDPASS")), stored ? 1 : 0);

    const QAny rows = logRows();
    QCOMPARE(rows.size(), row.isEmpty() ? 0 : 1);
    if (row.isEmpty())
        return;
    QCOMPARE(rows.value(0).value(QStringLiteral("LTYPE")).toString(), word);
    QCOMPARE(rows.value(0).value(QStringLiteral("LTEXT")).toString(), row);
}

void TestServerCon::updateAndInsertRetryRowsNameTheTable()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QAny lane = record({ { "ID", "2" }, { "REGNO", "LJ 'secret'" } });
    QVERIFY(dbAccess()->update(QStringLiteral("orxR.vintest"), QStringLiteral("ID"), lane));
    const QAny archived = record({ { "REGNO", "KR 'secret'" } });
    QVERIFY(dbAccess()->insert(QStringLiteral("orxR.testres"), archived));

    QVERIFY(station.setServerFault("refuseStatements", 1));
    QVERIFY(dbAccess()->update(QStringLiteral("orxR.vintest"), QStringLiteral("ID"), lane));
    QVERIFY(station.setServerFault("refuseStatements", 4));
    QVERIFY(!dbAccess()->insert(QStringLiteral("orxR.testres"), archived));

    const QAny rows = logRows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.value(0).value(QStringLiteral("LTEXT")).toString(),
             QStringLiteral("TERM DBUPDATE.poizkus 1 : orxR.vintest ") + lane.keys().join(','));
    QCOMPARE(rows.value(1).value(QStringLiteral("LTEXT")).toString(),
             QStringLiteral("TERM DBINSERT.Napaka : orxR.testres REGNO"));
    QCOMPARE(dbAccess()->query(QStringLiteral("select ID from orxR.testres")).size(), 1);
}

void TestServerCon::nothingToSendSendsNothing()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Every connection is made first: its attach statements would take the refusal.
    QVERIFY(dbAccess()->exec(QStringLiteral("select 1")));
    QVERIFY(dbAccess()->update(QStringLiteral("orxR.vintest"), QStringLiteral("ID"),
                               record({ { "ID", "1" }, { "REGNO", "X" } })));
    QVERIFY(dbAccess()->insert(QStringLiteral("orxR.testres"), record({ { "REGNO", "X" } })));
    QVERIFY(station.setServerFault("refuseStatements", 1));

    QVERIFY(!dbAccess()->update(QStringLiteral("orxR.vintest"), QStringLiteral("ID"),
                                record({ { "ID", "1" }, { "regno", "lower case" } })));
    QVERIFY(!dbAccess()->insert(QStringLiteral("orxR.testres"), record({ { "NOTACOLUMN", "x" } })));
    QVERIFY(!dbAccess()->exec(QString()));
    // The refusal is still waiting for the first statement actually sent.
    QVERIFY(setLocalConfig(QStringLiteral("A"), QStringLiteral("1")));
    QCOMPARE(logRows().size(), 1);
}

void TestServerCon::textsTravelInTheirCodePages()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString letters = QStringLiteral("Čuk Šuštar Žiga čšž");
    QVERIFY(
        dbAccess()->exec(QString::fromLatin1(ConfigInsert).arg(QStringLiteral("NAME"), letters)));
    QCOMPARE(getLocalConfig(QStringLiteral("NAME")), letters);
}

void TestServerCon::droppedConnectionReconnectsAndReattaches()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("A"), QStringLiteral("1")));
    QVERIFY(station.setServerFault("cutReplyAfter", 0));

    QVERIFY(!setLocalConfig(QStringLiteral("B"), QStringLiteral("2")));
    QVERIFY(setLocalConfig(QStringLiteral("C"), QStringLiteral("3")));
    QCOMPARE(getLocalConfig(QStringLiteral("C")), QStringLiteral("3"));
    QCOMPARE(dbAccess()->exec(QStringLiteral("select count(*) from orxH.sqlite_master")), true);

    QVERIFY(station.setServerFault("cutReplyAfter", 0));
    QCOMPARE(dbAccess()->query(QStringLiteral("select * from orxL.config")).type(), QAny::Null);
    QCOMPARE(getLocalConfig(QStringLiteral("C")), QStringLiteral("3"));
}

enum class CutCall { Exec, Update, Insert, Query, Begin };

void TestServerCon::cutCallIsLoggedNotBannered_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("logged");
    QTest::newRow("exec") << int(CutCall::Exec)
                          << "ServerCon exception: exec! DBEXEC INSERT orxL.config";
    QTest::newRow("update") << int(CutCall::Update)
                            << "ServerCon exception: update! DBUPDATE orxL.config";
    QTest::newRow("insert") << int(CutCall::Insert)
                            << "ServerCon exception: insert! DBINSERT orxL.config";
    QTest::newRow("query") << int(CutCall::Query)
                           << "ServerCon exception: query! SELECT orxL.config";
    QTest::newRow("begin") << int(CutCall::Begin) << "ServerCon exception: exec! DBEXEC begin";
}

// A cut reply is the caller's to tell the user: the server object raises nothing on the banner
// and leaves the detail, without the values, in the orx.db log.
void TestServerCon::cutCallIsLoggedNotBannered()
{
    QFETCH(int, call);
    QFETCH(QString, logged);
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("A"), QStringLiteral("1")));
    QVERIFY(dbAccess()->insert(QStringLiteral("orxL.config"), record({ { "KEY", "B" } })));
    QVERIFY(dbAccess()->update(QStringLiteral("orxL.config"), QStringLiteral("KEY"),
                               record({ { "KEY", "B" }, { "VALUE", "2" } })));
    QCOMPARE(getLocalConfig(QStringLiteral("A")), QStringLiteral("1"));
    // Every connection is open: the cut hits the call's own reply, not a connect.
    QVERIFY(dbAccess()->transaction());
    QVERIFY(dbAccess()->rollback());
    TestSupport::bannerMessages();
    QSignalSpy messages(dbAccess()->server.get(), &DataBaseSer::sysMsg);
    const QAny secret = record({ { "KEY", "S" }, { "VALUE", "secret" } });
    const DbLogLines log;
    QVERIFY(station.setServerFault("cutReplyAfter", 0));

    switch (CutCall(call)) {
    case CutCall::Exec:
        QVERIFY(!dbAccess()->exec(QString::fromLatin1(ConfigInsert).arg("S", "secret")));
        break;
    case CutCall::Update:
        QVERIFY(!dbAccess()->update(QStringLiteral("orxL.config"), QStringLiteral("KEY"), secret));
        break;
    case CutCall::Insert:
        QVERIFY(!dbAccess()->insert(QStringLiteral("orxL.config"), secret));
        break;
    case CutCall::Query:
        QCOMPARE(
            dbAccess()
                ->answeredQuery(QStringLiteral("select KEY from orxL.config where VALUE='secret'"))
                .type(),
            QAny::Null);
        break;
    case CutCall::Begin:
        QVERIFY(!dbAccess()->transaction());
        break;
    }

    QCOMPARE(messages.count(), 0);
    QCOMPARE(TestSupport::bannerMessages(), QStringList());
    const QStringList lines = log.lines().filter(QStringLiteral("ServerCon exception"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(logged), qPrintable(lines.first()));
    QVERIFY2(!lines.first().contains(QStringLiteral("secret")), qPrintable(lines.first()));
}

// A new connection whose databases were not all attached is dropped, not kept for later
// statements; the next statement attaches them on a connection of its own.
void TestServerCon::refusedAttachIsNotKept()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The first statement of the workstation's first write is the attach of orxH.
    QVERIFY(station.setServerFault("refuseStatements", 1));
    QVERIFY(!setLocalConfig(QStringLiteral("A"), QStringLiteral("1")));
    QVERIFY(setLocalConfig(QStringLiteral("B"), QStringLiteral("2")));
    QCOMPARE(getLocalConfig(QStringLiteral("B")), QStringLiteral("2"));
    QVERIFY(dbAccess()->exec(QStringLiteral("select count(*) from orxH.sqlite_master")));
}

void TestServerCon::unreachableServer()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/PORT"), TestSupport::freeTcpPort());
    QSignalSpy messages(dbAccess()->server.get(), &DataBaseSer::sysMsg);

    QVERIFY(!dbAccess()->exec(QStringLiteral("insert into orxL.config (KEY) values ('A')")));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Ni povezave s strežnikom!"));
    QCOMPARE(messages.at(0).at(1).toInt(), int(LogSrvError));
    dbAccess()->log(QStringLiteral("x"), LogEvent);
    QCOMPARE(messages.count(), 2);
    QCOMPARE(dbAccess()->query(QStringLiteral("select 1")).type(), QAny::Null);
    QCOMPARE(messages.count(), 3);

    // The statement connection stays in its slot, with the port it was made with.
    station.setSetting(QStringLiteral("SERVER/PORT"), station.serverPort());
    QVERIFY(!dbAccess()->exec(QStringLiteral("insert into orxL.config (KEY) values ('A')")));
    QCOMPARE(dbAccess()->query(QStringLiteral("select KEY from orxL.config where KEY='A'")).type(),
             QAny::Null);
    QCOMPARE(serverConfigRows(station, QStringLiteral("A")), 0);
}

// A failed connect discards the query connection, so the next query takes the settings anew.
void TestServerCon::queryReconnectsWithCurrentSettings()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.config (KEY) values ('A')")));
    // No pause after the failed connect: the next query goes to the server at once.
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    station.setSetting(QStringLiteral("SERVER/PORT"), TestSupport::freeTcpPort());
    const QString sql = QStringLiteral("select KEY from orxL.config where KEY='A'");
    QCOMPARE(dbAccess()->query(sql).type(), QAny::Null);
    station.setSetting(QStringLiteral("SERVER/PORT"), station.serverPort());
    QCOMPARE(dbAccess()->query(sql).size(), 1);
}

void TestServerCon::refusedLogin()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/LOGIN"), QStringLiteral("not the login"));
    QSignalSpy messages(dbAccess()->server.get(), &DataBaseSer::sysMsg);

    QVERIFY(!setLocalConfig(QStringLiteral("A"), QStringLiteral("1")));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Prijava na strežnik ni uspela!"));
    QCOMPARE(messages.at(0).at(1).toInt(), int(LogSrvError));
    QCOMPARE(dbAccess()->query(QStringLiteral("select 1 as ONE")).type(), QAny::Null);
    QCOMPARE(messages.count(), 2);
    QCOMPARE(serverConfigRows(station, QStringLiteral("A")), 0);

    station.setSetting(QStringLiteral("SERVER/LOGIN"),
                       QString::fromLatin1(DbServerFixture::login()));
    QCOMPARE(dbAccess()->query(QStringLiteral("select 1 as ONE")).size(), 1);
    QVERIFY(logRows().size() == 0);
}

// A server that refuses the protocol leaves the socket open; that must not count as logged in.
void TestServerCon::refusedProtocolIsNoLogin()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(station.setServerFault("refuseProtocol", 1));
    QSignalSpy messages(dbAccess()->server.get(), &DataBaseSer::sysMsg);

    QVERIFY(!setLocalConfig(QStringLiteral("A"), QStringLiteral("1")));
    QVERIFY(!setLocalConfig(QStringLiteral("A"), QStringLiteral("1")));
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.at(1).at(0).toString(), QStringLiteral("Ni povezave s strežnikom!"));

    QVERIFY(station.setServerFault("refuseProtocol", 0));
    QVERIFY(setLocalConfig(QStringLiteral("A"), QStringLiteral("1")));
    QCOMPARE(getLocalConfig(QStringLiteral("A")), QStringLiteral("1"));
}

// During a retry pause a timer runs a statement of the same kind whose connection breaks; the
// outer statement must end without touching the discarded connection.
void TestServerCon::nestedCallDuringRetryPause()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("A"), QStringLiteral("1")));
    QSignalSpy messages(dbAccess()->server.get(), &DataBaseSer::sysMsg);
    QVERIFY(station.setServerFault("refuseStatements", 3));

    bool nestedResult = true;
    QTimer::singleShot(0, this, [&]() {
        QVERIFY(station.setServerFault("cutReplyAfter", 0));
        nestedResult = setLocalConfig(QStringLiteral("NESTED"), QStringLiteral("2"));
        // The outer statement's error row goes through a new connection, unrefused.
        QVERIFY(station.setServerFault("refuseStatements", 0));
    });
    QVERIFY(!setLocalConfig(QStringLiteral("OUTER"), QStringLiteral("3")));

    QVERIFY(!nestedResult);
    QCOMPARE(messages.count(), 0);
    QVERIFY(station.setServerFault("refuseStatements", 0));
    QStringList texts;
    const QAny rows = logRows();
    for (int i = 0; i < rows.size(); ++i)
        texts << rows.value(i).value(QStringLiteral("LTEXT")).toString();
    QVERIFY2(texts.contains(QStringLiteral("TERM DBEXEC.Napaka : INSERT orxL.config")),
             qPrintable(texts.join('|')));
    QVERIFY(setLocalConfig(QStringLiteral("AFTER"), QStringLiteral("4")));
}

// The message about a reply that timed out may run the event loop, and the lane's poll with it:
// the query still counts as failed, not as one without rows.
void TestServerCon::failedQueryOutlivesNestedQuery()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/REPLYTIMEOUT"), 500);
    // No pause after the time-out: the nested query goes to the server again.
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    station.reopenDatabases();
    QVERIFY(setLocalConfig(QStringLiteral("A"), QStringLiteral("1")));
    // The reading connection is open: the time-out hits the query's own reply.
    QCOMPARE(getLocalConfig(QStringLiteral("A")), QStringLiteral("1"));
    QString nested;
    const QMetaObject::Connection poll = connect(dbAccess()->server.get(), &DataBaseSer::sysMsg,
                                                 this, [&station, &nested, &poll]() {
                                                     disconnect(poll);
                                                     QVERIFY(station.server().resume());
                                                     nested = getLocalConfig(QStringLiteral("A"));
                                                 });
    const int failedBefore = dbAccess()->failedQueries();
    QVERIFY(station.server().pause());

    QCOMPARE(dbAccess()->query(QStringLiteral("select * from orxL.config")).type(), QAny::Null);
    QCOMPARE(nested, QStringLiteral("1"));
    QVERIFY(dbAccess()->serverQueryFailed());
    QCOMPARE(dbAccess()->failedQueries(), failedBefore + 1);
}

// Every statement refused or every connection cut: log() ends, writing no row about its own row.
void TestServerCon::failingLogWritesNoMoreRows()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(dbAccess()->exec(QStringLiteral("select 1")));
    QSignalSpy messages(dbAccess()->server.get(), &DataBaseSer::sysMsg);

    QVERIFY(station.setServerFault("refuseStatements", 1000));
    dbAccess()->log(QStringLiteral("refused"), LogEvent);
    QCOMPARE(messages.count(), 0);

    QVERIFY(station.setServerFault("refuseStatements", 0));
    QVERIFY(station.setServerFault("cutReplyAfter", 0));
    dbAccess()->log(QStringLiteral("cut"), LogEvent);
    QCOMPARE(messages.count(), 0);
    // The server ran the row before it cut the reply; the banner wrote nothing about the cut.
    QAny rows = logRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.value(0).value(QStringLiteral("LTEXT")).toString(), QStringLiteral("cut"));
    dbAccess()->log(QStringLiteral("written"), LogEvent);
    rows = logRows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.value(1).value(QStringLiteral("LTEXT")).toString(), QStringLiteral("written"));
}

// The data layer asks nothing itself: the handler the shell set does.
void TestServerCon::serverLossGoesToTheShellsHandler()
{
    QString started;
    Platform::setDetachedStarter([&started](const QString &program, const QStringList &) {
        started = program;
        return true;
    });
    int handled = 0;
    setServerLostHandler([&handled]() { ++handled; });
    ::serverErrorRestart();
    setServerLostHandler({});
    Platform::setDetachedStarter({});
    QCOMPARE(handled, 1);
    QVERIFY(started.isEmpty());
}

// The main window's handler asks, then restarts.
void TestServerCon::serverErrorRestart()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    int restarts = 0;
    setRestartHandler([&restarts]() { ++restarts; });
    QString shown;
    QTimer::singleShot(0, this, [&shown]() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        shown = box->windowTitle() + '|' + box->text();
        box->accept();
    });
    ::serverErrorRestart();
    setRestartHandler({});
    QCOMPARE(shown,
             QStringLiteral("ORXPadDesk|Server Connection error!\n\nNeed to restart Application."));
    QCOMPARE(restarts, 1);
    QCOMPARE(withoutDoubleQuotes(QStringLiteral("\"a\" \"b\"")), QStringLiteral("a b"));
}

void TestServerCon::droppedTransactionSendsNothingMore_data()
{
    QTest::addColumn<int>("cutAfter");
    QTest::newRow("no cut") << -1;
    // The transaction's connection (handshake, login, four attaches), its begin, an exec, an
    // insert and an update (each after a column query) and the commit.
    for (int cut = 0; cut <= 12; ++cut)
        QTest::newRow(qPrintable(QStringLiteral("cut reply %1").arg(cut))) << cut;
}

// Whatever reply is cut, the statements after it fail without being sent, and the server holds
// all of the transaction or none of it: all only when every statement before the commit was
// answered.
void TestServerCon::droppedTransactionSendsNothingMore()
{
    QFETCH(int, cutAfter);
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // A cut connect leaves no pause: the last transaction below connects at once.
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    QVERIFY(setLocalConfig(QStringLiteral("C"), QStringLiteral("0")));
    QVERIFY(station.setServerFault("cutReplyAfter", cutAfter));

    QList<bool> answers;
    // A caller whose begin failed goes no further.
    const bool begun = dbAccess()->transaction();
    if (begun) {
        answers << dbAccess()->exec(QString::fromLatin1(ConfigInsert).arg("A", "1"));
        answers << dbAccess()->insert(QStringLiteral("orxL.config"),
                                      record({ { "KEY", "B" }, { "VALUE", "1" } }));
        answers << dbAccess()->update(QStringLiteral("orxL.config"), QStringLiteral("KEY"),
                                      record({ { "KEY", "C" }, { "VALUE", "1" } }));
    } else {
        answers << false;
    }
    const bool beforeCommit = !answers.contains(false);
    const bool committed = begun && dbAccess()->commit();
    QVERIFY(station.setServerFault("cutReplyAfter", -1));

    const int firstFailed = answers.indexOf(false);
    for (int i = firstFailed; firstFailed >= 0 && i < answers.size(); ++i)
        QVERIFY2(!answers.at(i), qPrintable(QStringLiteral("statement %1 after the drop").arg(i)));
    QVERIFY(!committed || beforeCommit);
    const QStringList all = { "1", "1", "1" };
    const QStringList none = { "-", "-", "0" };
    QCOMPARE(serverConfigValues(station, { "A", "B", "C" }), beforeCommit ? all : none);
    QCOMPARE(committed, cutAfter < 0);

    // The next transaction has a connection of its own again.
    QVERIFY(dbAccess()->transaction());
    QVERIFY(dbAccess()->exec(QString::fromLatin1(ConfigInsert).arg("D", "1")));
    QVERIFY(dbAccess()->commit());
    QCOMPARE(serverConfigValues(station, { "D" }), QStringList { "1" });
}

// An SQL error on the server is a failed query, not "no rows"; the connection stays.
void TestServerCon::errorReplyIsAFailedQuery()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QSignalSpy messages(dbAccess()->server.get(), &DataBaseSer::sysMsg);
    QCOMPARE(dbAccess()->query(QStringLiteral("select * from orxG.nosuchtable")).type(), QAny::Null);
    QVERIFY(dbAccess()->server->lastQueryFailed());
    QCOMPARE(dbAccess()->query(QStringLiteral("select * from orxL.config where KEY='none'")).type(),
             QAny::Null);
    QVERIFY(!dbAccess()->server->lastQueryFailed());
    QCOMPARE(messages.count(), 0);
}

void TestServerCon::replyCountsMustMatchCells_data()
{
    QTest::addColumn<QByteArray>("counts");
    QTest::addColumn<QByteArray>("cells");
    QTest::addColumn<int>("rows"); // -1: a failed query
    QTest::newRow("matching") << QByteArray("\"nrows\": 2, \"ncols\": 1")
                              << QByteArray("[\"a\", \"b\"]") << 2;
    QTest::newRow("no rows") << QByteArray("\"nrows\": 0, \"ncols\": 1") << QByteArray("[]") << 0;
    QTest::newRow("more rows than cells")
        << QByteArray("\"nrows\": 3, \"ncols\": 1") << QByteArray("[\"a\", \"b\"]") << -1;
    QTest::newRow("huge counts") << QByteArray("\"nrows\": 2000000000, \"ncols\": 2000000000")
                                 << QByteArray("[\"a\"]") << -1;
    QTest::newRow("product past 32 bits")
        << QByteArray("\"nrows\": 65536, \"ncols\": 65536") << QByteArray("[]") << -1;
    QTest::newRow("counts past 32 bits")
        << QByteArray("\"nrows\": 4294967297, \"ncols\": 1") << QByteArray("[\"a\"]") << -1;
}

void TestServerCon::replyCountsMustMatchCells()
{
    QFETCH(QByteArray, counts);
    QFETCH(QByteArray, cells);
    QFETCH(int, rows);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    ScriptedPeer peer;
    const int handshakeAndAttaches = 6;
    for (int i = 0; i < handshakeAndAttaches; ++i)
        peer.addStep(ScriptedPeer::result("true"));
    peer.addStep(
        ScriptedPeer::result("{" + counts + ", \"schema\": [\"A\"], \"data\": " + cells + "}"));
    station.setSetting(QStringLiteral("SERVER/PORT"), peer.port());
    station.setServerWaitsBeyondLoad();
    ServerCon connection;
    connection.setHost(QStringLiteral("127.0.0.1"));
    QCOMPARE(connection.connectDb(), ServerCon::ConnectResult::Connected);
    if (rows < 0) {
        QVERIFY_EXCEPTION_THROWN(connection.query(QStringLiteral("select A")),
                                 Zuf::ZufsAdminClientException);
        return;
    }
    QCOMPARE(connection.query(QStringLiteral("select A")).size(), rows);
}

void TestServerCon::stoppedServerCostsOneTimeout_data()
{
    QTest::addColumn<bool>("connectedBefore");
    QTest::newRow("open connection") << true;
    QTest::newRow("new connection") << false;
}

// A server that hangs (stopped, its connections open) costs one reply time-out, then every call
// fails at once until the pause is over; once it runs again the next call succeeds.
void TestServerCon::stoppedServerCostsOneTimeout()
{
    QFETCH(bool, connectedBefore);
    const int replyTimeoutMs = 500;
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/REPLYTIMEOUT"), replyTimeoutMs);
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 1000);
    station.reopenDatabases();
    const QString sql = QStringLiteral("select 1 as ONE");
    if (connectedBefore)
        QCOMPARE(dbAccess()->query(sql).size(), 1);
    QSignalSpy messages(dbAccess()->server.get(), &DataBaseSer::sysMsg);
    QVERIFY(station.server().pause());

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(dbAccess()->query(sql).type(), QAny::Null);
    // One reply time-out, not a wait without end (a bound far beyond any load).
    QVERIFY2(clock.elapsed() < EventWaitMs, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Ni povezave s strežnikom!"));
    // The banner numbers repeated server messages.
    QVERIFY2(
        sysMsgStrip()->currentMessage().startsWith(QStringLiteral("Ni povezave s strežnikom!")),
        qPrintable(sysMsgStrip()->currentMessage()));
    QVERIFY(dbAccess()->server->isServerAway());

    // Meanwhile the calls fail at once: the write is not sent to the stopped server, which would
    // carry it out once it runs again.
    QVERIFY(!setLocalConfig(QStringLiteral("A"), QStringLiteral("1")));
    QCOMPARE(dbAccess()->query(sql).type(), QAny::Null);
    QCOMPARE(messages.count(), 3);

    QVERIFY(station.server().resume());
    QTRY_VERIFY(!dbAccess()->server->isServerAway());
    QCOMPARE(dbAccess()->query(sql).size(), 1);
    QCOMPARE(dbAccess()->query(QStringLiteral("select VALUE from orxL.config where KEY='A'")).size(),
             0);
    QVERIFY(setLocalConfig(QStringLiteral("A"), QStringLiteral("1")));
}

QTEST_MAIN(TestServerCon)
#include "tst_servercon.moc"
