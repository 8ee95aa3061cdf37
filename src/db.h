#pragma once

#include "qany.h"

#include <QObject>
#include <QSqlDatabase>
#include <QVariantList>

#include <functional>
#include <memory>

class DataBaseSer;

// The type of an event-log row; LTYPE stores its word.
enum LogType : int {
    LogEvent = 0,
    LogTest = 1,
    LogWarning = 2,
    LogError = 3,
    LogResult = 4,
    LogSystem = 5,
    LogSrvError = 6,
    LogAppMsg = 7,
    LogAppEval = 8,
    LogLogs = 9,
    LogPict = 10,
    LogPass = 11,
};

// What a statement's answer says of it: done; not done, so that it stored nothing (a local
// statement that failed, one the server refused, or one never sent); or not known, when it was
// sent and its answer was lost (a cut reply, a time-out).
enum class ExecAnswer { Done, NotDone, NotKnown };

// The words of the log types in code order, then one empty word and a null end mark.
extern const char *const LogTypeWords[];
// The word of a log type; empty for a code outside the table.
QString logTypeWord(int type);
// The insert of one event-log row into orxL.logs or orxL.vidlogs, stamped with the local time
// "yyyy-MM-dd hh:mm:ss"; every value an escaped literal.
QString logRowInsert(const QString &table, const QString &word, const QString &text);
// The statement of a database object's log row, the same in both editions; it stores the words
// of the codes 0 and 2 to 5 only.
QString logRowStatement(const QString &text, LogType type);

// The local SQLite database of the field edition: "teren/orx3Terminal.db" with the station's
// files attached as orxL, orxG and orxR, on a connection of its own.
class DataBase : public QObject
{
    Q_OBJECT

public:
    DataBase();
    ~DataBase() override;

    // The rows (typed values); an empty List for no rows, Null when the statement fails.
    QAny query(const QString &sql);
    QAny query(const QString &sql, const QVariantList &values);
    bool exec(const QString &sql);
    bool exec(const QString &sql, const QVariantList &values);
    void log(const QString &text, LogType type);
    // The record's fields that are columns of the table, bound by position.
    bool insert(const QString &table, QAny record);
    // The record's columns but the key, for the row whose key column equals the record's key.
    bool update(const QString &table, const QString &keyField, QAny record);

    bool transaction();
    // A refused commit is rolled back.
    bool commit();
    bool rollback();

    // Rows of the terminal log, a ring of logIdxLimit rows in the main file.
    bool termLog(int llevel, int lgroup, qint64 ftimestamp, const QString &fmessage, QAny data);
    bool termLog(int llevel, int lgroup, const QString &fmessage);
    bool termLog(int llevel, int lgroup, const QString &fmessage, QAny data);
    QAny termLogSince(qint64 ftimestamp);
    // Like query, every value a String decoded through the named codec.
    QAny queryCodec(const QString &sql, const QString &codecName);
    // The object's own connection, for the tools that judge statements on it.
    QSqlDatabase connection() const;

private:
    void attachStationFiles();
    void readLogIdx();
    bool prepareAndBind(QSqlQuery &query, const QString &sql, const QVariantList &values);
    QAny rowsOf(QSqlQuery &query, bool ok);

    QSqlDatabase db;
    qint64 logIdx;
    int logIdxLimit;
};

// The database selector: every statement goes to the local database in the field edition and to
// the server in the network edition. Both objects exist in both editions.
//
// Reading: answeredQuery tells the three answers apart, alike in both editions: a List of rows,
// an empty List for no rows, Null when the read failed (an SQL error, a busy or locked file, no
// server, a cut reply, a time-out). A failed read is unknown: never "none", never "passed".
// query gives Null for no rows as well on the server; use it only where a failed read changes
// nothing the user sees, is asked or is stored, and say so on the line above the call in a
// comment that starts "// plain query:" (a test looks for it).
//
// Writing in one piece: transaction(), then the statements, then commit() or rollback(), each
// reporting its outcome. Every statement in between (also queries and log rows) runs inside
// the transaction; once its server connection drops, each of them fails until commit or
// rollback ends it, and nothing is sent after the drop. commit() true: all is stored; false:
// the transaction is over, and after a drop the server may hold it or not, so read again what
// is stored before telling the user. rollback() true: nothing of it is stored.
class DbAccess
{
public:
    explicit DbAccess(bool useLocal);
    ~DbAccess();
    DbAccess(const DbAccess &) = delete;
    DbAccess &operator=(const DbAccess &) = delete;

    bool exec(const QString &sql);
    // Values for the ? placeholders: bound locally, written as escaped literals to the server.
    bool exec(const QString &sql, const QVariantList &values);
    // The same, telling a statement that stored nothing from one whose answer was lost.
    ExecAnswer execAnswer(const QString &sql, const QVariantList &values);
    QAny query(const QString &sql);
    QAny query(const QString &sql, const QVariantList &values);
    void log(const QString &text, LogType type);
    bool insert(const QString &table, QAny record);
    bool update(const QString &table, const QString &keyField, QAny record);
    // False when none could be begun, also while one is open.
    bool transaction();
    // Ends the transaction; false when it is not known to be stored (see above).
    bool commit();
    bool rollback();
    // In the network edition, the last query failed (no server, or an error answer).
    bool serverQueryFailed() const;
    // Queries that failed so far (no server answer, or a failed local statement): reads between
    // two equal counts were complete.
    int failedQueries() const { return failedQueryCount; }
    // The rows of a query that got an answer, a List (empty without rows); Null when the query
    // failed or no server answered it.
    QAny answeredQuery(const QString &sql, const QVariantList &values = {});
    // Called with the text of each exec and query before it runs ("insert into <table>" for an
    // insert of a record), so that a test can let another workstation act at that moment of an
    // action; empty: none.
    void setStatementObserver(std::function<void(const QString &sql)> observer);

    // Declared in this order so that the server object is deleted first.
    std::unique_ptr<DataBase> local;
    std::unique_ptr<DataBaseSer> server;
    const bool useLocal;

private:
    QAny counted(const QAny &rows);
    void announce(const QString &sql) const;
    int failedQueryCount = 0;
    std::function<void(const QString &sql)> statementObserver;
};

// The text of the SERVER/DBPATH setting, "HomolDB.db" when it is empty.
QString serverDbPath();
// Whether the file is one of the station's database files: the terminal file, the station's
// files and any file the local connection has open, by the file it is (a link or another
// spelling of the path included), not by its name; and any file that holds the tables of one of
// the station's databases (the database server's, a copy of one), by what it holds.
bool isStationFile(const QString &path);
