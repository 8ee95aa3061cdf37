/*
 * Switches SQLite options on a connection, confirming that each took hold, and compiles a text
 * while proving that nothing follows its first statement. Calls with a Qt connection go through
 * handleOf, whose null for a closed or other driver's connection makes harden answer false. No
 * statement is run here: prepareOne hands a compiled one to its caller or finalizes it.
 */
#include "sqlitesafety.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace SqliteSafety {

namespace {

bool setFlag(sqlite3 *db, int option, int on)
{
    // SQLite reports the setting now in force through this; -1 equals neither 0 nor 1, so an
    // option it leaves unreported counts as refused.
    int now = -1;
    return sqlite3_db_config(db, option, on, &now) == SQLITE_OK && now == on;
}

// Whether only blanks, comments and ";" stand between from and end.
bool nothingMore(sqlite3 *db, const char *from, const char *end)
{
    // Text that does not compile ends this with false too, so prepareOne answers MoreThanOne for
    // it, not Failed.
    while (from < end) {
        sqlite3_stmt *next = nullptr;
        const char *after = nullptr;
        const int code = sqlite3_prepare_v2(db, from, int(end - from), &next, &after);
        sqlite3_finalize(next);
        // A NUL byte ends what SQLite reads without moving on.
        if (code != SQLITE_OK || next || !after || after <= from)
            return false;
        from = after;
    }
    return true;
}

} // namespace

bool harden(sqlite3 *db)
{
    return db && setFlag(db, SQLITE_DBCONFIG_DEFENSIVE, 1)
        && setFlag(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0)
        && setFlag(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0);
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.isOpen() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

Prepared prepareOne(sqlite3 *db, const QByteArray &utf8, sqlite3_stmt **statement)
{
    *statement = nullptr;
    const char *begin = utf8.constData();
    const char *end = begin + utf8.size();
    sqlite3_stmt *first = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db, begin, utf8.size() + 1, &first, &tail) != SQLITE_OK)
        return Prepared::Failed;
    if (!nothingMore(db, tail ? tail : end, end)) {
        sqlite3_finalize(first);
        return Prepared::MoreThanOne;
    }
    if (!first)
        return Prepared::None;
    *statement = first;
    return Prepared::One;
}

bool harden(const QSqlDatabase &db)
{
    return harden(handleOf(db));
}

} // namespace SqliteSafety
