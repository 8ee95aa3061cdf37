#pragma once

#include <QString>
#include <QVariantList>

// The rule for the statements that the administrators' tools run on the station's database: no
// tool writes a secret (a key that isSecretName counts as one) of either CONFIG table, and the
// station administrator's console writes nothing of the global schema orxG. Each secret has its
// own dialog.
//
//     const QString refusal = SqlGuard::refusal(sql, values, SqlGuard::StationAdmin);
//     if (!refusal.isEmpty())
//         showOnBanner(refusal, LogWarning);
namespace SqlGuard {

enum Writer {
    // The console of the station administrator: also no write of orxG (nor of the connection's
    // temporary tables, whose triggers could), and no ATTACH or DETACH.
    StationAdmin,
    // The global administrator's database utility and table editors.
    GlobalAdmin,
};

// Why the writer's tool may not run the statement (values for its ? placeholders); empty when it
// may. A statement that writes a CONFIG table must name its keys as literals (an INSERT with a
// KEY column and VALUES, an UPDATE or DELETE "where KEY=..."), or it is refused. Only one
// statement is taken at a time.
QString refusal(const QString &sql, const QVariantList &values, Writer writer);

// Why a row with this KEY may not be written into the table; empty when it may.
QString rowRefusal(const QString &table, const QString &key);

// Whether a query reads a CONFIG table, as SQLite plans it (views included); also true when it
// cannot be planned.
bool readsConfigTable(const QString &sql);

} // namespace SqlGuard
