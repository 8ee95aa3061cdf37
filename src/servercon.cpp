/*
 * Sends SQL to the database server and keeps the connections to it in order. ServerCon is one
 * session: it connects, logs in, attaches the databases and turns replies into rows. DataBaseSer
 * holds a ServerCon for each kind of call, but from begin to commit or rollback it sends
 * everything through a single one, as a transaction belongs to its connection. Statements go
 * through runStatement(), which connects, repeats refused ones and tells a refusal from a lost
 * answer; queries take a similar path without repeats. After a timeout or a failed connect, calls
 * fail at once until the probe or the end of the pause lets them through.
 */
#include "servercon.h"

#include "globals.h"
#include "logging.h"
#include "serverprobe.h"
#include "util.h"
#include "zufsadminclient.h"

#include <QRandomGenerator>
#include <QScopedValueRollback>
#include <QTextCodec>

#include <string>

namespace {

const int DefaultServerPort = 5010;
const int DefaultRetryPauseMs = 5000;
const int DefaultProbeIntervalMs = 1000;
const int DefaultAnswerCheckMs = 100;
const int DefaultAnswerCheckWaitMs = 200;
// The context must stay the class name DataBaseSer, since tr() in that class looks the translation
// up under it.
const char NoConnectionText[] = QT_TRANSLATE_NOOP("DataBaseSer", "Ni povezave s strežnikom!");
const char QueryExceptionText[] = "ServerCon exception: query!";
const char DefaultServerLogin[] = "orx3";
// Counts the first try too: a statement is sent at most four times, with three pauses between.
const int MaxAttempts = 4;
// A mask, not a limit: a random number and 127 (seven low bits) gives a pause of 0 to 127 ms, so
// the value must stay one less than a power of two.
const int MaxPauseMask = 127;

// The names given here are the prefixes that table names carry in statements, such as orxL.config.
// Each has four letters, and columns() relies on that length.
const char *const AttachStatements[] = {
    "attach database 'HomolDB.db' as 'orxH'",
    "attach database 'ORXnetLOC.s3db' as 'orxL'",
    "attach database 'ORXnet.s3db' as 'orxG'",
    "attach database 'ORXnetRES.s3db' as 'orxR'",
};

int serverPort()
{
    return programSetting(QStringLiteral("SERVER/PORT"), DefaultServerPort).toInt();
}

std::string toStdBytes(const QByteArray &bytes)
{
    // The size is passed along so that a zero byte within the text does not cut it short.
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// Statements travel in the station's code page, whatever the machine's own.
std::string windows1250Bytes(const QString &text)
{
    // Looked up once and kept for later calls. Characters that the code page lacks are replaced in
    // the conversion, so they do not reach the server as typed.
    static QTextCodec *const codec = QTextCodec::codecForName("Windows-1250");
    return toStdBytes(codec->fromUnicode(text));
}

std::string utf8Bytes(const QString &text)
{
    return toStdBytes(text.toUtf8());
}

// What a log row may tell of a record: the table and the record's keys, not its values.
QString recordSubject(const QString &table, const QAny &record)
{
    return table + QLatin1Char(' ') + record.keys().join(QLatin1Char(','));
}

} // namespace

// ---- ServerCon ------------------------------------------------------------------------------

ServerCon::ServerCon()
    : client(std::make_unique<Zuf::ZufsAdminClient>()),
      host(serverName()),
      port(serverPort()),
      login(programSetting(QStringLiteral("SERVER/LOGIN"), QString::fromLatin1(DefaultServerLogin))
                .toString())
{
    client->setTimeouts(programSetting(QStringLiteral("SERVER/CONNECTTIMEOUT"),
                                       Zuf::JsonTCPClient::DefaultConnectTimeoutMs)
                            .toInt(),
                        programSetting(QStringLiteral("SERVER/REPLYTIMEOUT"),
                                       Zuf::JsonTCPClient::DefaultReplyTimeoutMs)
                            .toInt());
    client->checkAnswersAfter(
        programSetting(QStringLiteral("SERVER/ANSWERCHECK"), DefaultAnswerCheckMs).toInt(),
        programSetting(QStringLiteral("SERVER/ANSWERCHECKWAIT"), DefaultAnswerCheckWaitMs)
            .toInt());
}

// Defined where ZufsAdminClient is a complete type, which unique_ptr needs to delete it.
ServerCon::~ServerCon() = default;

ServerCon::ConnectResult ServerCon::connectServer()
{
    // A valid socket is taken for a logged-in one, so every way out of this method that fails
    // after connecting must disconnect first.
    if (client->socket().isValid())
        return ConnectResult::Connected;
    try {
        client->connect(utf8Bytes(host), port);
        if (!client->AdminLogin(utf8Bytes(login))) {
            qWarning().noquote() << "ServerCon::connectServer() login refused by" << host;
            client->disconnect();
            return ConnectResult::LoginRefused;
        }
    } catch (const Zuf::ZufsAdminClientProtocolException &e) {
        qWarning().noquote() << "ServerCon::connectServer()" << host << port << e.what();
        // A protocol refusal leaves the socket open; it must not pass for a logged-in one.
        client->disconnect();
        return ConnectResult::ProtocolRefused;
    } catch (const Zuf::ZufsAdminClientException &e) {
        qWarning().noquote() << "ServerCon::connectServer()" << host << port << e.what();
        client->disconnect();
        return ConnectResult::Unreachable;
    }
    return ConnectResult::Connected;
}

ServerCon::ConnectResult ServerCon::connectDb()
{
    // A valid socket is taken here for a session with its databases attached. An object opened by
    // connectServer() alone passes this test too, but has attached nothing.
    if (client->socket().isValid())
        return ConnectResult::Connected;
    const ConnectResult result = connectServer();
    if (result != ConnectResult::Connected)
        return result;
    // A session without its databases would fail every statement: it is not kept.
    for (const char *attach : AttachStatements) {
        // An exception from an attach is not caught here: it goes up to DataBaseSer, which drops
        // the whole object, so a session with only some of its databases is not used again.
        if (!client->ExecClientDB(attach)) {
            qWarning() << "ServerCon::connectDb() refused:" << attach;
            client->disconnect();
            return ConnectResult::SessionRefused;
        }
    }
    return ConnectResult::Connected;
}

bool ServerCon::exec(const QString &sql)
{
    return client->ExecClientDB(windows1250Bytes(sql));
}

// The counts of a reply must match the cells it holds: anything else is a broken reply.
bool ServerCon::countsMatchCells(qint64 rowCount, qint64 columnCount, int cellCount)
{
    // A reply without rows or columns passes whatever its cells; query() then returns Null for it.
    if (rowCount <= 0 || columnCount <= 0)
        return true;
    // Both counts are held to the number of cells before they are multiplied, so the product
    // cannot overflow. A reply of 3 rows and 4 columns must hold 12 cells; with 11 it is broken.
    return rowCount <= cellCount && columnCount <= cellCount && rowCount * columnCount == cellCount;
}

// Gives a List of Hash rows, or Null both for a refused query and for one that found nothing; only
// the failed flag tells these apart. A lost connection comes out as an exception instead.
QAny ServerCon::query(const QString &sql, bool *failed)
{
    // Query texts go out in UTF-8, unlike the statements of exec(), which go in Windows-1250.
    const std::unique_ptr<Zuf::DBResult> result(client->QueryClientDB(utf8Bytes(sql)));
    const QAny answer = result->toQAny();
    const QAny error = answer.value(QStringLiteral("error"));
    // A reply without an error entry, or with a null one, is a success.
    const bool refused = error.type() != QAny::Null && error.type() != QAny::Invalid;
    if (failed)
        *failed = refused;
    if (refused) {
        qWarning().noquote() << "ServerCon::query() error" << error.toString() << "for"
                             << sqlStatementSummary(sql);
        return QAny(QAny::Null);
    }
    const qint64 columnCount = answer.value(QStringLiteral("ncols")).toLongLong();
    const qint64 rowCount = answer.value(QStringLiteral("nrows")).toLongLong();
    const QAny schema = answer.value(QStringLiteral("schema"));
    const QAny data = answer.value(QStringLiteral("data"));
    if (!countsMatchCells(rowCount, columnCount, data.size())) {
        qWarning().noquote() << "ServerCon::query() reply of" << rowCount << "x" << columnCount
                             << "with" << data.size() << "cells";
        // Thrown, not returned as Null, so that a broken reply cannot pass for an empty result.
        throw Zuf::ZufsAdminClientConnectionException();
    }

    QAny rows(QAny::Null);
    if (columnCount <= 0 || rowCount <= 0)
        return rows;
    QStringList names;
    // The names go through QAny::rowKey(), and callers must look cells up in that form, as
    // columns() does with NAME.
    for (int column = 0; column < columnCount; ++column)
        names << QAny::rowKey(schema.value(column).toString());
    rows.reset(QAny::List);
    // The reply's text cells go into the rows as they are: nothing else keeps them.
    for (int row = 0; row < rowCount; ++row) {
        QAny cells(QAny::Hash);
        // The cells come as one flat list, row after row: with 4 columns, row 2 starts at cell 8.
        // The product fits an int, as countsMatchCells() has held it to the number of cells.
        const int first = int(row * columnCount);
        for (int column = 0; column < columnCount; ++column) {
            const QAny cell = data.value(first + column);
            // A cell of another type is turned into text, so callers convert numbers back
            // themselves.
            cells.insert(names.at(column),
                         cell.type() == QAny::String ? cell : QAny(cell.toString()));
        }
        rows.append(cells);
    }
    return rows;
}

bool ServerCon::isConnected() const
{
    return client->socket().isValid();
}

QStringList ServerCon::columns(const QString &table)
{
    QStringList names;
    // The first five characters are the database prefix with its dot: orxL.config becomes config.
    // A table name given without a prefix would lose its own beginning.
    const QAny rows = query(QStringLiteral("PRAGMA table_info(%1);").arg(table.mid(5)));
    for (int row = 0; row < rows.size(); ++row)
        names << rows.value(row).value(QStringLiteral("NAME")).toString();
    return names;
}

// The key column is left out as on the local database: the row is found by it, not changed.
QString ServerCon::updateText(const QString &table, const QString &keyField, QAny record)
{
    // An empty text tells attemptWithRetries() that there is nothing to send, and the statement
    // ends as not done. The same comes of a record that shares no column with the table, or of a
    // table whose columns could not be read.
    if (record.type() != QAny::Hash)
        return QString();
    const QStringList tableColumns = columns(table);
    QStringList assignments;
    const QStringList keys = record.keys();
    for (const QString &key : keys) {
        if (key == keyField || !tableColumns.contains(key))
            continue;
        assignments << key + QLatin1Char('=') + sqlString(record.value(key).toString());
    }
    if (assignments.isEmpty())
        return QString();
    // With the key field ID, a record of ID and NAME sets NAME alone and finds its row by ID. The
    // record must hold the key field, since its value goes into the condition.
    return QStringLiteral("update %1 set %2 where %3=%4")
        .arg(table, assignments.join(QLatin1Char(',')), keyField,
             sqlString(record.value(keyField).toString()));
}

QString ServerCon::inserts(const QString &table, QAny record)
{
    if (record.type() != QAny::Hash)
        return QString();
    const QStringList tableColumns = columns(table);
    QStringList names;
    QStringList values;
    const QStringList keys = record.keys();
    for (const QString &key : keys) {
        // Keys the table does not know are passed over, so a record may carry more than is stored.
        // Case is ignored here, while updateText() compares exactly.
        if (!tableColumns.contains(key, Qt::CaseInsensitive))
            continue;
        names << key;
        values << sqlString(record.value(key).toString());
    }
    if (names.isEmpty()) {
        qCDebug(lcDb) << "empty";
        return QString();
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, names.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

// Counts from the next connect on; a session already open stays with its former host.
void ServerCon::setHost(const QString &host)
{
    this->host = host;
}

void ServerCon::setLogin(const QString &login)
{
    this->login = login;
}

// ---- DataBaseSer ----------------------------------------------------------------------------

DataBaseSer::DataBaseSer(QObject *parent)
    : QObject(parent), writingLog(false), queryFailed(false), probe(new ServerProbe(this))
{
    connect(probe, &ServerProbe::answered, this, &DataBaseSer::serverAnswered);
}

// Tells a Null that means no rows from one that means the query failed. It speaks of the latest
// query only, so it must be read before another one runs.
bool DataBaseSer::lastQueryFailed() const
{
    return queryFailed;
}

bool DataBaseSer::isServerAway() const
{
    if (!away)
        return false;
    // While the probe runs, the end of the pause alone changes nothing: the probe's answer ends
    // the state. If the probe is not running, calls are let through again once the pause is over,
    // though the away flag stays set until one succeeds.
    return probe->isTicking() || !retryAfter.hasExpired();
}

// Until the server answers again every call fails at once instead of waiting on it again.
void DataBaseSer::serverWentAway()
{
    const int pauseMs
        = programSetting(QStringLiteral("SERVER/RETRYPAUSE"), DefaultRetryPauseMs).toInt();
    retryAfter.setRemainingTime(pauseMs);
    // A pause of zero or less turns the failing at once off: each call then tries the server
    // itself, and no probe is started.
    if (pauseMs <= 0)
        return;
    away = true;
    probe->start(
        serverName(), serverPort(),
        programSetting(QStringLiteral("SERVER/PROBEINTERVAL"), DefaultProbeIntervalMs).toInt());
}

void DataBaseSer::serverAnswered()
{
    // Also called after each successful call, so in ordinary running it must end here without a
    // signal.
    if (!away)
        return;
    away = false;
    probe->stop();
    // A default QDeadlineTimer has already expired, so nothing of the pause remains.
    retryAfter = QDeadlineTimer();
    // The text must be the very one that reportConnectFailure() sent, as the message is withdrawn
    // by its text.
    emit sysMsgWithdrawn(tr(NoConnectionText));
}

ServerCon::ConnectResult DataBaseSer::connectUnlessAway(ServerCon &connection)
{
    // Asked before the connection is looked at, so even one with a valid socket is not used while
    // the server counts as away.
    if (isServerAway())
        return ServerCon::ConnectResult::Unreachable;
    const ServerCon::ConnectResult result = connection.connectDb();
    // Only an unreachable server starts the pause. After a refused login, protocol or attach the
    // server is there, and the next call may try again.
    if (result == ServerCon::ConnectResult::Unreachable)
        serverWentAway();
    return result;
}

void DataBaseSer::timedOut(Slot which, const std::shared_ptr<ServerCon> &connection,
                           const QString &subject)
{
    qWarning().noquote() << "DataBaseSer: no reply in time to" << subject;
    // The connection is given up because a late reply could be taken for the answer to the next
    // statement. The message comes last: its receivers may call the database again, and such calls
    // must already fail at once.
    lose(which, connection);
    serverWentAway();
    reportConnectFailure(ServerCon::ConnectResult::Unreachable);
}

DataBaseSer::~DataBaseSer() = default;

// The caller keeps its own reference: a nested call may discard the slot's object meanwhile.
std::shared_ptr<ServerCon> DataBaseSer::connectionFor(Slot which)
{
    std::shared_ptr<ServerCon> &held = connections[size_t(which)];
    if (!held)
        held = std::make_shared<ServerCon>();
    return held;
}

bool DataBaseSer::isInSlot(Slot which, const std::shared_ptr<ServerCon> &connection) const
{
    return connections[size_t(which)] == connection;
}

// The next call of the kind makes a new connection object, with the settings of that moment.
void DataBaseSer::discard(Slot which, const std::shared_ptr<ServerCon> &connection)
{
    // A nested call may have put a newer connection in the slot, which must stay. The discarded
    // object itself lives on until its last holder lets go.
    if (isInSlot(which, connection))
        connections[size_t(which)].reset();
}

bool DataBaseSer::exec(const QString &sql)
{
    const Statement statement { ExecSlot, "DBEXEC", sqlStatementSummary(sql),
                                "ServerCon exception: exec!" };
    return runStatement(statement, [&sql](ServerCon &) { return sql; }) == ExecAnswer::Done;
}

// False covers both a statement not done and one whose outcome is unknown; a caller that must tell
// them apart uses execAnswer().
bool DataBaseSer::exec(const QString &sql, const QVariantList &values)
{
    return execAnswer(sql, values) == ExecAnswer::Done;
}

ExecAnswer DataBaseSer::execAnswer(const QString &sql, const QVariantList &values)
{
    const QString text = sqlWithLiterals(sql, values);
    // A null text means that placeholders and values do not match in number. Nothing has been
    // sent, so the answer is surely NotDone.
    if (text.isNull()) {
        qWarning().noquote() << "DataBaseSer::exec() placeholders and values differ:"
                             << sqlStatementSummary(sql);
        return ExecAnswer::NotDone;
    }
    const Statement statement { ExecSlot, "DBEXEC", sqlStatementSummary(text),
                                "ServerCon exception: exec!" };
    return runStatement(statement, [&text](ServerCon &) { return text; });
}

bool DataBaseSer::update(const QString &table, const QString &keyField, QAny record)
{
    const Statement statement { UpdateSlot, "DBUPDATE", recordSubject(table, record),
                                "ServerCon exception: update!" };
    // The text is made only once the connection stands, because updateText() first asks the server
    // for the table's columns over it.
    return runStatement(statement,
                        [&](ServerCon &connection) {
                            return connection.updateText(table, keyField, record);
                        })
        == ExecAnswer::Done;
}

bool DataBaseSer::insert(const QString &table, QAny record)
{
    const Statement statement { InsertSlot, "DBINSERT", recordSubject(table, record),
                                "ServerCon exception: insert!" };
    return runStatement(statement,
                        [&](ServerCon &connection) { return connection.inserts(table, record); })
        == ExecAnswer::Done;
}

// A statement never sent, or refused at every try, stored nothing; one whose answer was lost may
// have been stored.
ExecAnswer DataBaseSer::runStatement(const Statement &kind, const StatementText &text)
{
    Statement statement = kind;
    // Within a transaction the caller's slot is replaced, so that later steps discard and check
    // the connection really used.
    statement.slot = slotFor(kind.slot);
    const std::shared_ptr<ServerCon> connection = connectionFor(statement.slot);
    try {
        // Must come before connecting: connectDb() would quietly open a new session in place of
        // the dropped one.
        if (!transactionHolds(connection))
            return ExecAnswer::NotDone;
        const ServerCon::ConnectResult connected = connectUnlessAway(*connection);
        if (connected != ServerCon::ConnectResult::Connected) {
            reportConnectFailure(connected);
            return ExecAnswer::NotDone;
        }
        const bool done = attemptWithRetries(statement, text, connection);
        if (done)
            serverAnswered();
        return done ? ExecAnswer::Done : ExecAnswer::NotDone;
    } catch (const Zuf::ZufsAdminClientTimeoutException &) {
        timedOut(statement.slot, connection,
                 QLatin1String(statement.operation) + QLatin1Char(' ') + statement.subject);
        return ExecAnswer::NotKnown;
    } catch (const Zuf::ZufsAdminClientException &e) {
        // The caller tells the user what was not done; the log keeps the detail.
        qCWarning(lcDb).noquote() << statement.exceptionText << statement.operation
                                  << statement.subject << e.what();
        lose(statement.slot, connection);
        return ExecAnswer::NotKnown;
    }
}

DataBaseSer::Slot DataBaseSer::slotFor(Slot kind) const
{
    // A dropped transaction still holds its slot. Its remaining statements are thus stopped by
    // transactionHolds() and do not slip out one by one over other connections, until commit() or
    // rollback() ends it.
    return transactionState == TransactionState::None ? kind : TransactionSlot;
}

// A new connection would run the rest of the transaction's statements outside it.
bool DataBaseSer::transactionHolds(const std::shared_ptr<ServerCon> &connection)
{
    if (transactionState == TransactionState::Open && !connection->isConnected())
        transactionState = TransactionState::Dropped;
    if (transactionState != TransactionState::Dropped)
        return true;
    qCWarning(lcDb) << "DataBaseSer: the transaction's connection dropped; nothing is sent";
    return false;
}

// A lost connection of an open transaction drops the transaction with it.
void DataBaseSer::lose(Slot which, const std::shared_ptr<ServerCon> &connection)
{
    if (which == TransactionSlot && transactionState == TransactionState::Open)
        transactionState = TransactionState::Dropped;
    discard(which, connection);
}

bool DataBaseSer::transaction()
{
    if (transactionState != TransactionState::None) {
        qCWarning(lcDb) << "DataBaseSer::transaction() a transaction is open";
        return false;
    }
    const Statement begin { TransactionSlot, "DBEXEC", QStringLiteral("begin"),
                            "ServerCon exception: exec!" };
    // The state is still None here, so begin may open a connection. If its answer is lost,
    // runStatement() gives the connection up, and a transaction that did start goes with it.
    if (runStatement(begin, [](ServerCon &) { return QStringLiteral("begin"); })
        != ExecAnswer::Done)
        return false;
    transactionState = TransactionState::Open;
    return true;
}

// A refused commit is rolled back: the transaction is over either way.
bool DataBaseSer::commit()
{
    if (!isInTransaction("commit"))
        return false;
    // A commit whose answer was lost also returns false, although the server may have carried it
    // out.
    if (sendEnd(QStringLiteral("commit"))) {
        transactionState = TransactionState::None;
        return true;
    }
    // Still Open means that the server refused the commit. After a lost connection the state is
    // Dropped and there is nothing left to roll back.
    if (transactionState == TransactionState::Open)
        rollback();
    transactionState = TransactionState::None;
    return false;
}

// A refused rollback drops the connection, so that the server discards the transaction.
bool DataBaseSer::rollback()
{
    if (!isInTransaction("rollback"))
        return false;
    const bool done = sendEnd(QStringLiteral("rollback"));
    // Read after the sending, which may itself lose the connection and change the state.
    const bool dropped = transactionState == TransactionState::Dropped;
    // A copy is passed because discard() resets the slot's own pointer, which its parameter would
    // otherwise refer to.
    if (!done && !dropped)
        discard(TransactionSlot, std::shared_ptr<ServerCon>(connections[size_t(TransactionSlot)]));
    transactionState = TransactionState::None;
    // A transaction lost with its connection counts as rolled back.
    return done || dropped;
}

bool DataBaseSer::isInTransaction(const char *end) const
{
    if (transactionState != TransactionState::None)
        return true;
    qCWarning(lcDb) << "DataBaseSer:" << end << "without a transaction";
    return false;
}

bool DataBaseSer::sendEnd(const QString &sql)
{
    const Statement end { TransactionSlot, "DBEXEC", sql, "ServerCon exception: exec!" };
    return runStatement(end, [&sql](ServerCon &) { return sql; }) == ExecAnswer::Done;
}

// Repeats only refusals. An exception leaves the loop at once, since the statement may already
// have been carried out and a repeat could do it twice.
bool DataBaseSer::attemptWithRetries(const Statement &statement, const StatementText &text,
                                     const std::shared_ptr<ServerCon> &connection)
{
    const QString errorRow = QStringLiteral("TERM %1.Napaka : %2")
                                 .arg(QLatin1String(statement.operation), statement.subject);
    int failed = 0;
    for (;;) {
        // Made anew for each try, so an update or insert reads the table's columns again every
        // time.
        const QString sql = text(*connection);
        if (sql.isEmpty()) {
            qWarning().noquote() << "DataBaseSer: nothing to send for" << statement.operation
                                 << statement.subject;
            return false;
        }
        if (connection->exec(sql))
            break;
        // Three refusals are each followed by a pause; at the fourth, failed is 3 and the
        // statement is given up with an error row.
        if (failed == MaxAttempts - 1) {
            log(errorRow, LogError);
            return false;
        }
        ++failed;
        waitMs(int(QRandomGenerator::global()->generate() & MaxPauseMask));
        // A nested call may have discarded this connection during the pause. The statement then
        // ends as not done and does not go on over an object that has left its slot.
        if (!isInSlot(statement.slot, connection)) {
            qWarning().noquote() << "DataBaseSer: connection discarded during a retry of"
                                 << statement.operation << statement.subject;
            log(errorRow, LogError);
            return false;
        }
    }
    // A statement that went through on the third try leaves a warning row with the count 2.
    if (failed > 0) {
        log(QStringLiteral("TERM %1.poizkus %2 : %3")
                .arg(QLatin1String(statement.operation))
                .arg(failed)
                .arg(statement.subject),
            LogWarning);
    }
    return true;
}

void DataBaseSer::reportConnectFailure(ServerCon::ConnectResult result)
{
    // A refused attach is a refused statement: the caller reports the statement's failure.
    if (result == ServerCon::ConnectResult::SessionRefused)
        return;
    // A protocol refusal is shown with the same text as an unreachable server.
    if (result == ServerCon::ConnectResult::LoginRefused)
        emit sysMsg(tr("Prijava na strežnik ni uspela!"), LogSrvError);
    else
        emit sysMsg(tr(NoConnectionText), LogSrvError);
}

// The flag is set last: a message raised on a failure may run the event loop, and with it
// another query (the lane's poll) that would leave its own answer in the flag.
QAny DataBaseSer::query(const QString &sql)
{
    const Slot slot = slotFor(QuerySlot);
    const std::shared_ptr<ServerCon> connection = connectionFor(slot);
    QAny rows(QAny::Null);
    bool answered = false;
    bool refused = false;
    try {
        if (transactionHolds(connection)) {
            const ServerCon::ConnectResult connected = connectUnlessAway(*connection);
            if (connected == ServerCon::ConnectResult::Connected) {
                rows = connection->query(sql, &refused);
                answered = true;
            } else {
                // In an open transaction this drops the transaction too, so its later statements
                // are not sent.
                lose(slot, connection);
                reportConnectFailure(connected);
            }
        }
    } catch (const Zuf::ZufsAdminClientTimeoutException &) {
        timedOut(slot, connection, sqlStatementSummary(sql));
    } catch (const Zuf::ZufsAdminClientException &e) {
        // As for a statement: the caller tells the user, the log keeps the detail.
        qCWarning(lcDb).noquote() << QueryExceptionText << sqlStatementSummary(sql) << e.what();
        lose(slot, connection);
    }
    // A refused query counts as failed even though the server answered; one that found no rows
    // does not. Both return Null.
    queryFailed = !answered || refused;
    if (answered)
        serverAnswered();
    return rows;
}

QAny DataBaseSer::query(const QString &sql, const QVariantList &values)
{
    const QString statement = sqlWithLiterals(sql, values);
    if (statement.isNull()) {
        qWarning().noquote() << "DataBaseSer::query() placeholders and values differ:"
                             << sqlStatementSummary(sql);
        // Set here because the other overload, which normally sets it, is not reached.
        queryFailed = true;
        return QAny(QAny::Null);
    }
    return query(statement);
}

// The guard ends the chains in which a failing row would log its own retries or failure, or
// raise a banner message that the banner logs again.
void DataBaseSer::log(const QString &text, LogType type)
{
    if (writingLog)
        return;
    const QScopedValueRollback<bool> guard(writingLog, true);
    // The result is ignored: a row that cannot be stored is lost without a message. Within a
    // transaction the row takes the transaction's connection, so a rollback removes it as well.
    exec(logRowStatement(text, type));
}

// ---- Other helpers --------------------------------------------------------------------------

QString withoutDoubleQuotes(const QString &text)
{
    QString result = text;
    return result.remove(QLatin1Char('"'));
}

namespace {
std::function<void()> theServerLostHandler;
}

// An empty function brings back the restart in serverErrorRestart().
void setServerLostHandler(std::function<void()> handler)
{
    theServerLostHandler = std::move(handler);
}

void serverErrorRestart()
{
    // A handler takes the place of the restart entirely; after it returns, the program runs on.
    if (theServerLostHandler) {
        theServerLostHandler();
        return;
    }
    qCWarning(lcDb) << "serverErrorRestart: the server connection is lost, restarting";
    restartApplication();
}
