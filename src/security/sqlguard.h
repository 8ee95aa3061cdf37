#pragma once

#include "qany.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

// SQLite's own judgement of the statements that the administrators' tools and the document
// fields' item queries run on the station's databases: each is prepared by SQLite as exactly one
// statement, with the tool's authorizer set, on the connection that will run it (field edition)
// or on a schema-only copy of the server connection's databases (network edition).
//
// Every read of a secret column counts, those SQLite's program makes without asking the
// authorizer (the columns of a USING or NATURAL join, an index walked) included; in the network
// edition neither console names an object of main, which the copy and the run hold apart.
//
//     const SqlGuard::Judgement judged = SqlGuard::judge(sql, values, SqlGuard::StationConsole);
//     if (!judged.refusal.isEmpty())
//         showOnBanner(judged.refusal, LogWarning);
namespace SqlGuard {

enum Tool {
    // The station administrator's console: no statement with the word "delete", no write of
    // orxG, of the logs or of the row id counters, no temporary object, no trigger, ATTACH or
    // DETACH, no PRAGMA but those that only read, no virtual table, no read of a CONFIG table or
    // of a secret column, no function outside a short list.
    StationConsole,
    // The global administrator's SQL console: no write of a CONFIG table, no trigger, no
    // temporary object, no statement that writes and reads a secret; a secret it reads shows
    // only as a result column of its own, masked.
    AdminConsole,
    // The table editors' own statements (values bound): no secret key of a CONFIG table
    // written, as SQLite would store it; a CONFIG table is written by its keys alone.
    TableEditor,
    // The database utility's statements on the station's databases, its typed filter and order
    // in the read that runs: as the table editors, and a read is one SELECT whose secrets show
    // only as masked result columns of their own, neither filtering nor sorting its rows.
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
// Runs a statement the judgement allowed, as exec or, with rows, as query (Null when it fails);
// in the field edition with the tool's authorizer on the connection while it runs. Empty when
// it succeeded, else why not: what the authorizer denied while it ran, or "Ukaz ni uspel!".
QString run(const QString &sql, Tool tool, QAny *rows = nullptr);
// The judgement's refusal alone.
QString refusal(const QString &sql, const QVariantList &values, Tool tool);

// Why a row with this KEY may not be written into the table; empty when it may.
QString rowRefusal(const QString &table, const QString &key);
// The same for a record whose entries are written into the table's columns of the same name
// without regard to case: every entry that would be written into KEY is judged.
QString rowRefusal(const QString &table, const QAny &row);

} // namespace SqlGuard
