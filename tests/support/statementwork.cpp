/*
 * Runs one statement to its end on an in-memory connection that has the results file attached read
 * only, then reads SQLite's own counters for it. If opening, attaching or preparing fails, the
 * defaults come back: ran false and zero counts.
 */
#include "statementwork.h"

#include <sqlite3.h>

StatementWork statementWorkOnResults(const QString &resultsFile, const QString &sql)
{
    StatementWork work;
    sqlite3 *db = nullptr;
    // SQLITE_OPEN_URI makes the attach below read its "file:" name as a URI, so that mode=ro takes
    // effect.
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return work;
    }
    const QByteArray attach
        = QStringLiteral("attach database 'file:%1?mode=ro' as orxR").arg(resultsFile).toUtf8();
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, text.constData(), text.size(), &statement, nullptr)
            == SQLITE_OK) {
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) { }
        // The loop also ends on an error, which leaves ran false although the counters are still
        // read.
        work.ran = step == SQLITE_DONE;
        // The counters belong to the statement, so they are read before it is finalized.
        work.virtualMachineSteps = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_VM_STEP, 0);
        work.fullScanSteps = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
        work.sorts = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_SORT, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return work;
}
