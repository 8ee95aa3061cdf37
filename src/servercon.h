#pragma once

#include "db.h"
#include "qany.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <functional>
#include <memory>

namespace Zuf {
class ZufsAdminClient;
}

// One connection to the database server: its own protocol client, login and attached files.
// Client exceptions pass to the caller.
class ServerCon
{
public:
    // SessionRefused: logged in, but the station's databases could not be attached.
    enum class ConnectResult {
        Connected,
        Unreachable,
        ProtocolRefused,
        LoginRefused,
        SessionRefused
    };

    // Host (serverName), port (SERVER/PORT, 5010), login (SERVER/LOGIN) and the time-outs in
    // milliseconds (SERVER/CONNECTTIMEOUT, 3000; SERVER/REPLYTIMEOUT, 6000) are taken now, and
    // the answer check: a reply awaited longer than SERVER/ANSWERCHECK (100) is a time-out
    // when the server leaves a protocol question on a second connection unanswered for
    // SERVER/ANSWERCHECKWAIT (200); either 0 turns the check off.
    ServerCon();
    ~ServerCon();
    ServerCon(const ServerCon &) = delete;
    ServerCon &operator=(const ServerCon &) = delete;

    // Connects, checks the protocol and logs in, unless the connection is open.
    ConnectResult connectServer();
    // As connectServer, then attaches the station's files on a new connection.
    ConnectResult connectDb();

    // A statement sent as Windows-1250; the server's answer.
    bool exec(const QString &sql);
    // A query sent as UTF-8; a List of Hash rows of String values, Null when there is no row.
    // A reply whose counts do not match its cells throws as a broken connection; a reply with
    // an error (the statement failed on the server) sets failed.
    QAny query(const QString &sql, bool *failed = nullptr);
    bool isConnected() const;
    // The update of the row whose key column equals the record's key; a null text when no key
    // of the record is a column of the table.
    QString updateText(const QString &table, const QString &keyField, QAny record);
    // The insert of the record's columns, its keys matched to them without regard to case; a null
    // text when none of its keys is a column.
    QString inserts(const QString &table, QAny record);

    void setHost(const QString &host);
    void setLogin(const QString &login);

private:
    static bool countsMatchCells(qint64 rowCount, qint64 columnCount, int cellCount);
    QStringList columns(const QString &table);

    std::unique_ptr<Zuf::ZufsAdminClient> client;
    QString host;
    int port;
    QString login;
};

class ServerProbe;

// The database of the network edition: the same operations as DataBase, on the database server.
// Each kind of operation keeps its own connection; refused statements are tried up to four times.
// Inside a transaction every operation goes to the transaction's own connection; once that
// drops, every operation fails at once until commit or rollback ends the transaction.
// After a failed connect or a reply time-out every call fails at once, so a server that stays
// away costs one time-out (for a hanging one, the answer check's): until a probe on the event
// loop (every SERVER/PROBEINTERVAL milliseconds, 1000) gets an answer, or, where no event loop
// runs the probe, for a pause (SERVER/RETRYPAUSE milliseconds, 5000; 0 turns failing at once
// off).
class DataBaseSer : public QObject
{
    Q_OBJECT

public:
    explicit DataBaseSer(QObject *parent = nullptr);
    ~DataBaseSer() override;

    bool exec(const QString &sql);
    // Values for the ? placeholders, written into the statement as escaped literals.
    bool exec(const QString &sql, const QVariantList &values);
    ExecAnswer execAnswer(const QString &sql, const QVariantList &values);
    bool update(const QString &table, const QString &keyField, QAny record);
    bool insert(const QString &table, QAny record);
    // The rows, every value a String; Null for no rows and for a failure.
    QAny query(const QString &sql);
    QAny query(const QString &sql, const QVariantList &values);
    // False when no transaction could be begun (also while one is open).
    bool transaction();
    // Ends the transaction. False when it is not known to be committed: refused (it is rolled
    // back), or its connection dropped (the server may hold it or not: read again).
    bool commit();
    // True when nothing of the transaction is stored: rolled back, or its connection dropped
    // before a commit, so that the server discarded it.
    bool rollback();
    // A row of orxL.logs; writes nothing while another log row of this object is being written.
    void log(const QString &text, LogType type);
    // The last connect failed or timed out and the pause after it is not over.
    bool isServerAway() const;
    // The last query failed: no answer from the server, or an error answer (Null then means a
    // failure, not no rows).
    bool lastQueryFailed() const;

signals:
    // No connection, or a refused login. A connection broken during a call is only logged
    // (orx.db): the caller says what was not done.
    void sysMsg(QString m, int t);
    // A message of sysMsg no longer holds: the server answers again.
    void sysMsgWithdrawn(QString m);

private:
    enum Slot { ExecSlot, UpdateSlot, InsertSlot, QuerySlot, TransactionSlot, SlotCount };
    enum class TransactionState { None, Open, Dropped };
    // What the log rows and the log category say of one statement; never its values.
    struct Statement
    {
        Slot slot;
        const char *operation; // DBEXEC, DBUPDATE, DBINSERT
        QString subject;
        const char *exceptionText;
    };
    using StatementText = std::function<QString(ServerCon &)>;

    ExecAnswer runStatement(const Statement &statement, const StatementText &text);
    bool isInTransaction(const char *end) const;
    bool sendEnd(const QString &sql);
    // The slot of an operation of the kind: the transaction's while one is open.
    Slot slotFor(Slot kind) const;
    // False, and the transaction dropped, when an open transaction's connection is gone.
    bool transactionHolds(const std::shared_ptr<ServerCon> &connection);
    void lose(Slot which, const std::shared_ptr<ServerCon> &connection);
    bool attemptWithRetries(const Statement &statement, const StatementText &text,
                            const std::shared_ptr<ServerCon> &connection);
    void reportConnectFailure(ServerCon::ConnectResult result);
    void serverWentAway();
    void serverAnswered();
    ServerCon::ConnectResult connectUnlessAway(ServerCon &connection);
    void timedOut(Slot which, const std::shared_ptr<ServerCon> &connection, const QString &subject);
    std::shared_ptr<ServerCon> connectionFor(Slot which);
    bool isInSlot(Slot which, const std::shared_ptr<ServerCon> &connection) const;
    void discard(Slot which, const std::shared_ptr<ServerCon> &connection);

    std::array<std::shared_ptr<ServerCon>, SlotCount> connections;
    bool writingLog;
    bool queryFailed;
    QDeadlineTimer retryAfter;
    bool away = false;
    TransactionState transactionState = TransactionState::None;
    ServerProbe *probe;
};

// Returns the text without its double quotes.
QString withoutDoubleQuotes(const QString &text);
// What the program does when the server connection is lost for good; the shell sets it to tell
// the user and restart. Without it the program restarts at once.
void setServerLostHandler(std::function<void()> handler);
void serverErrorRestart();
