#pragma once

#include "qany.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

// SQLite's own judgement of the statements that the administrators' tools and the document
// fields' item queries run on the station's databases: each is prepared by SQLite as exactly one
// statement, with the tool's authorizer set, on the connection that will run it (field edition)
// or on a schema-only copy of the server connection's databases (network edition).
//
// Each tool has the list of what it allows (authorizer actions, PRAGMAs, functions); everything
// else is refused. No tool makes a virtual table or a trigger, sets a PRAGMA, attaches a file,
// writes the program's own tables and rows (isProgramsOwnTable, isProgramsOwnKey), sets or
// empties a password (a column with a secret's name outside the CONFIG tables, which the
// inspectors editor alone writes), changes the schema of a table that holds a secret or drops or
// alters a table of the station's schema. The rows a conflict clause deletes (REPLACE, OR
// REPLACE, a table's ON CONFLICT REPLACE), which SQLite does not tell the authorizer of, are
// judged as the DELETE they are. The judge reads the schema by the types
// SQLite holds and compares names trimmed and case-folded, so that nothing a statement sets
// changes it. Every read of a secret column counts, those SQLite's program makes without asking
// the authorizer (the columns of a USING or NATURAL join, an index walked or built) included; a
// statement that reads a secret builds no automatic index. In the network edition neither console
// names an object of main, which the copy and the run hold apart.
//
//     const SqlGuard::Judgement judged = SqlGuard::judge(sql, values, SqlGuard::StationConsole);
//     if (!judged.refusal.isEmpty())
//         showOnBanner(judged.refusal, LogWarning);
namespace SqlGuard {

enum Tool {
    // The station administrator's console: rows, tables, views and indexes, PRAGMAs that only
    // read and a short list of functions; no statement with the word "delete" and none that
    // deletes by a conflict clause, no write of orxG,
    // no temporary object, no read of a CONFIG table or of a secret column, no virtual table.
    StationConsole,
    // The global administrator's SQL console: as the station's, with a few more functions, and
    // no write of a CONFIG table, no temporary object, no statement that writes and reads a
    // secret; a secret it reads shows only as a result column of its own, masked.
    AdminConsole,
    // The table editors' own statements (values bound): rows only; no secret key of a CONFIG
    // table written, as SQLite would store it; a CONFIG table is written by its keys alone; a
    // read as the database utility's.
    TableEditor,
    // The database utility's statements on the station's databases (its import's rows among
    // them) and its reads of the other file, its typed filter and order in the read that runs: as
    // the table editors, and new tables; a read is one SELECT whose
    // secrets show only as masked result columns of their own, neither filtering nor sorting its
    // rows.
    DatabaseUtility,
    // A document field's item query: reads only, of no CONFIG table and no secret column,
    // through whatever SQLite opens for it.
    ItemQuery,
};

// What SQLite made of a tool's statement.
struct Judgement
{
    // Why the tool may not run it; empty when it may.
    QString refusal;
    // The result columns' names as SQLite gives them, in their order.
    QStringList columnNames;
    // The positions of the result columns whose values may come from a secret.
    QSet<int> secretColumns;
    // The positions of the result columns that show a CONFIG table's values as stored, and the
    // stored values of the secret keys among them.
    QSet<int> configValueColumns;
    QSet<QString> secretValues;
    // The statement answers with rows (it has result columns).
    bool givesRows = false;

    // The rows (a List) with every value of the secret columns, every secret value of the
    // CONFIG columns, and what maskSecrets hides, masked; the columns are found by position
    // (QAny::rowKey), and a row whose keys are not the judged columns' is masked whole.
    QAny masked(const QAny &rows) const;
};

// The statement judged for the tool, with values for its ? placeholders.
Judgement judge(const QString &sql, const QVariantList &values, Tool tool);
// The statement judged for the tool on another connection of the program's (the database
// utility's other file, which may be a copy of the station's files), as the field edition judges
// on its own.
Judgement judgeOn(const QSqlDatabase &connection, const QString &sql, const QVariantList &values,
                  Tool tool);
// Runs a statement the judgement allowed, as exec or, with rows, as query (Null when it fails),
// with values for its ? placeholders; in the field edition with the tool's authorizer on the
// connection while it runs. Empty when it succeeded, else why not: what the authorizer denied
// while it ran, or "Ukaz ni uspel!".
QString run(const QString &sql, Tool tool, QAny *rows = nullptr, const QVariantList &values = {});
// Runs a statement that judgeOn allowed as exec on that connection, with values for its ?
// placeholders and the tool's authorizer on the connection while it runs; empty when it
// succeeded, else why not, as run says.
QString runOn(const QSqlDatabase &connection, const QString &sql, Tool tool,
              const QVariantList &values = {});
// The judgement's refusal alone.
QString refusal(const QString &sql, const QVariantList &values, Tool tool);

// The tables whose rows only the program itself writes, by name with or without its schema:
// the event log, the picture-access log, the counters that keep row ids from being used again,
// the planner's statistics, the table versions, the failed password tries and the report-number
// claims. No tool writes, makes or drops them.
bool isProgramsOwnTable(const QString &table);
// The same for the keys of the CONFIG rows that only the program writes: the report counter and
// the end of a field edition's block of report numbers.
bool isProgramsOwnKey(const QString &key);

// Why a row with this KEY may not be written into the table; empty when it may.
QString rowRefusal(const QString &table, const QString &key);
// The same for a record whose entries are written into the table's columns of the same name
// without regard to case: every entry that would be written into KEY is judged.
QString rowRefusal(const QString &table, const QAny &row);

} // namespace SqlGuard
