#pragma once

#include <QByteArray>

struct sqlite3;
struct sqlite3_stmt;
class QSqlDatabase;

// What every SQLite connection of the program, its tools and the development server is set to
// right after it opens, and how a statement from outside is taken: exactly one.
namespace SqliteSafety {

// Defensive mode on (no SQL that can corrupt a file), no pointer-taking two-argument
// fts3_tokenizer, and no function or virtual table used by a schema beyond what SQLite calls
// innocuous. False when SQLite refused one of them; the connection should then not be used.
bool harden(sqlite3 *db);
// The same for an open connection of Qt's SQLite driver.
bool harden(const QSqlDatabase &db);
// The SQLite connection under an open connection of Qt's SQLite driver; null for any other.
sqlite3 *handleOf(const QSqlDatabase &db);

enum class Prepared {
    One,         // *statement holds it
    None,        // blanks and comments only
    MoreThanOne, // something follows the first statement
    Failed,      // SQLite's error is the connection's
};

// The text prepared as one statement, blanks, comments and ";" after it allowed; *statement is
// set only for One and is the caller's to finalize.
Prepared prepareOne(sqlite3 *db, const QByteArray &utf8, sqlite3_stmt **statement);

} // namespace SqliteSafety
