/*
 * Runs the protocol's SQL texts on a private in-memory SQLite database. Both exec and query go
 * through prepare, which lets one statement without parameters pass, and then step it to its end
 * and finalize it. While a statement is being prepared, SQLite calls authorize, which decides
 * whether a database file may be attached. Result cells leave in the station's code page, column
 * names in UTF-8.
 */
#include "sqlitesession.h"

#include "sqliteresult.h"
#include "security/sqlitesafety.h"

#include <QTextCodec>
#include <QtDebug>

#include <algorithm>
#include <cstring>

#include <sqlite3.h>

namespace {

// A cell's UTF-8 text in the station's code page; ASCII, as most cells are, is the same in both.
void addStationCell(SqliteResult &result, const char *utf8, int length)
{
    if (std::all_of(utf8, utf8 + length, [](char c) { return uchar(c) < 0x80; })) {
        result.addCell(utf8, length);
        return;
    }
    // The length can change here: ž is two bytes in UTF-8 (C5 BE) and one in Windows-1250 (9E), so
    // the converted size is passed on.
    const QByteArray bytes
        = SqliteSession::stationCodec()->fromUnicode(QString::fromUtf8(utf8, length));
    result.addCell(bytes.constData(), bytes.size());
}

} // namespace

SqliteSession::SqliteSession() : m_db(nullptr)
{
    // A session is used by one thread at a time: SQLite's own locking of each call is not needed.
    if (sqlite3_open_v2(":memory:", &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        qWarning("SqliteSession::SqliteSession: %s", sqlite3_errmsg(m_db));
        // SQLite usually hands out a handle even when opening fails, and it must be closed. The
        // null m_db then marks the session as not open, which exec and query check first.
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    if (!SqliteSafety::harden(m_db)) {
        qWarning("SqliteSession::SqliteSession: defensive mode refused");
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    sqlite3_set_authorizer(m_db, &SqliteSession::authorize, nullptr);
}

SqliteSession::~SqliteSession()
{
    sqlite3_close(m_db);
}

QTextCodec *SqliteSession::stationCodec()
{
    static QTextCodec *codec = QTextCodec::codecForName("Windows-1250");
    return codec;
}

bool SqliteSession::isDataFolderFileName(const char *name)
{
    // A name such as station.db passes; sub/station.db, ../station.db and file:station.db do not.
    // Null and empty names are refused too.
    return name && *name && !std::strchr(name, '/') && !std::strchr(name, '\\')
        && !std::strstr(name, "..") && std::strncmp(name, "file:", 5) != 0;
}

// The name is null when the statement gives it as an expression instead of a plain string literal;
// that is refused as well, since the file cannot be known yet.
int SqliteSession::authorize(void *, int action, const char *first, const char *, const char *,
                             const char *)
{
    // "attach" and "vacuum into" name a file; it must be one of the data folder.
    if (action == SQLITE_ATTACH && !isDataFolderFileName(first)) {
        qWarning("SqliteSession::authorize: refused database file \"%s\"", first ? first : "");
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

// Exactly one statement, and no parameter: the protocol sends none.
sqlite3_stmt *SqliteSession::prepare(const QString &sql, int *code)
{
    sqlite3_stmt *statement = nullptr;
    switch (SqliteSafety::prepareOne(m_db, sql.toUtf8(), &statement)) {
    case SqliteSafety::Prepared::One:
        break;
    case SqliteSafety::Prepared::None:
        *code = SQLITE_OK;
        // Null with SQLITE_OK means there is nothing to run: exec then returns true and query
        // gives an empty result.
        return nullptr;
    case SqliteSafety::Prepared::MoreThanOne:
        qWarning("SqliteSession: refused a text of more than one statement");
        *code = SQLITE_MISUSE;
        return nullptr;
    case SqliteSafety::Prepared::Failed:
        *code = sqlite3_errcode(m_db);
        qWarning("SqliteSession: %s", sqlite3_errmsg(m_db));
        return nullptr;
    }
    if (sqlite3_bind_parameter_count(statement) > 0) {
        qWarning("SqliteSession: refused a statement with parameters");
        // The caller gets null and could not release the statement, so it is finalized here.
        sqlite3_finalize(statement);
        *code = SQLITE_RANGE;
        return nullptr;
    }
    *code = SQLITE_OK;
    return statement;
}

bool SqliteSession::exec(const QString &sql)
{
    if (!m_db)
        return false;
    int code = SQLITE_OK;
    sqlite3_stmt *statement = prepare(sql, &code);
    // Rows are stepped over and dropped, because a statement has finished its work only when
    // SQLite reports SQLITE_DONE.
    while (statement && (code = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    sqlite3_finalize(statement);
    // After the finalize the pointer serves only to tell whether a statement ran; without one,
    // code is still what prepare set.
    if (statement && code == SQLITE_DONE)
        code = SQLITE_OK;
    if (code != SQLITE_OK)
        qWarning("SqliteSession::exec: %s", sqlite3_errmsg(m_db));
    return code == SQLITE_OK;
}

std::unique_ptr<SqliteResult> SqliteSession::query(const QString &sql)
{
    if (!m_db)
        return std::make_unique<SqliteResult>(SQLITE_CANTOPEN);
    int code = SQLITE_OK;
    sqlite3_stmt *statement = prepare(sql, &code);
    // On every failure prepare returns null, so there is no statement to finalize on this path.
    if (code != SQLITE_OK)
        return std::make_unique<SqliteResult>(code);
    auto result = std::make_unique<SqliteResult>();
    const int columns = statement ? sqlite3_column_count(statement) : 0;
    QVector<QByteArray> names;
    for (int c = 0; c < columns; ++c)
        names.append(QByteArray(sqlite3_column_name(statement, c)));
    // The names are set before the first step, so a query that finds no rows still reports its
    // columns.
    result->setColumns(names);
    while (statement && (code = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            // The type is asked before the text, because reading the text may convert the value
            // and leave its type undefined.
            if (sqlite3_column_type(statement, c) == SQLITE_NULL) {
                result->addNull();
                continue;
            }
            // Numbers come out as text too, so the integer 5 is sent as "5". The byte count is
            // read after this call, as it must be that of the converted text.
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
            addStationCell(*result, text, sqlite3_column_bytes(statement, c));
        }
    }
    sqlite3_finalize(statement);
    // An error part way drops the rows already gathered: if the third step fails, the caller gets
    // the code and no rows.
    if (statement && code != SQLITE_DONE) {
        qWarning("SqliteSession::query: %s", sqlite3_errstr(code));
        return std::make_unique<SqliteResult>(code);
    }
    return result;
}
