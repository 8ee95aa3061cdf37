#pragma once

#include <QString>

#include <memory>

struct sqlite3;

// A schema-only copy of the server connection's databases in memory, with the same schema names:
// the tables, views, triggers and indexes of each, as the server's sqlite_master gives them, and
// of the CONFIG tables their rows' keys (the values stand in as random blobs, so a write of a
// CONFIG table is judged on it only when it depends on the keys alone). Statements are judged on
// it before they are sent.
class SchemaCopy
{
public:
    // Null when the server did not answer or the copy could not be made.
    static std::unique_ptr<SchemaCopy> ofServer();
    ~SchemaCopy();
    SchemaCopy(const SchemaCopy &) = delete;
    SchemaCopy &operator=(const SchemaCopy &) = delete;

    sqlite3 *handle() const { return m_db; }

private:
    SchemaCopy() = default;
    bool open();
    bool addSchema(const QString &schema);

    sqlite3 *m_db = nullptr;
};
