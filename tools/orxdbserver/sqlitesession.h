#pragma once

#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class QTextCodec;
class SqliteResult;

// One connection's own SQLite database. Its main database lives in memory; the station's files
// come in by "attach", and only plain file names of the data folder (the working folder) are
// let through.
class SqliteSession
{
public:
    SqliteSession();
    ~SqliteSession();

    SqliteSession(const SqliteSession &) = delete;
    SqliteSession &operator=(const SqliteSession &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    // Runs the text's one statement; false when SQLite refused it, when the text holds more
    // than one, or when it has parameters.
    bool exec(const QString &sql);
    // The rows of the text's one statement; the result's error is SQLite's code on failure,
    // SQLITE_MISUSE for a text of more than one statement and SQLITE_RANGE for parameters.
    std::unique_ptr<SqliteResult> query(const QString &sql);

    static bool isDataFolderFileName(const char *name);
    // The station's 8-bit code page: statements arrive in it, cells of results leave in it.
    static QTextCodec *stationCodec();

private:
    // The text's one statement; null with *code SQLITE_OK for a text of comments only.
    sqlite3_stmt *prepare(const QString &sql, int *code);
    static int authorize(void *, int action, const char *first, const char *, const char *,
                         const char *);

    sqlite3 *m_db;
};
