#include "schemacopy.h"

#include "db.h"
#include "globals.h"
#include "security/secretrules.h"
#include "security/sqlitesafety.h"
#include "util.h"

#include <sqlite3.h>

namespace {

// Runs one statement of our own or of the server's schema; values bound as texts.
bool run(sqlite3 *db, const QString &sql, const QStringList &texts = {})
{
    sqlite3_stmt *statement = nullptr;
    if (SqliteSafety::prepareOne(db, sql.toUtf8(), &statement) != SqliteSafety::Prepared::One)
        return false;
    QList<QByteArray> bytes;
    for (int i = 0; i < texts.size(); ++i) {
        bytes << texts.at(i).toUtf8();
        sqlite3_bind_text(statement, i + 1, bytes.last().constData(), bytes.last().size(),
                          SQLITE_STATIC);
    }
    const int code = sqlite3_step(statement);
    sqlite3_finalize(statement);
    return code == SQLITE_DONE || code == SQLITE_ROW;
}

// The stored statement with the schema named: SQLite stores each as "CREATE <kind> <name> ...",
// without a schema and without TEMP.
QString inSchema(const QString &sql, const QString &schema)
{
    for (const char *kind : { "CREATE TABLE ", "CREATE VIRTUAL TABLE ", "CREATE INDEX ",
                              "CREATE UNIQUE INDEX ", "CREATE VIEW ", "CREATE TRIGGER " }) {
        const QLatin1String head(kind);
        if (!sql.startsWith(head))
            continue;
        if (schema == QLatin1String("temp"))
            return QString(sql).insert(7, QLatin1String("TEMP "));
        return QString(sql).insert(head.size(), sqlIdentifier(schema) + QLatin1Char('.'));
    }
    return QString();
}

// The server's objects of a schema in the order they were made, the tables first or all but the
// tables; an object SQLite made itself (the tables under a virtual table) fails and is left out,
// and so does a temporary index, which goes with its table.
void createObjects(sqlite3 *db, const QAny &objects, const QString &schema, bool tables)
{
    for (int i = 0; i < objects.size(); ++i) {
        const QAny object = objects.value(i);
        if ((object.value(QStringLiteral("TYPE")).toString() == QLatin1String("table")) != tables)
            continue;
        const QString sql = inSchema(object.value(QStringLiteral("SQL")).toString(), schema);
        if (!sql.isEmpty())
            run(db, sql);
    }
}

QAny objectsOf(const QString &master)
{
    return dbAccess()->answeredQuery(
        QStringLiteral("select type as TYPE, name as NAME, sql as SQL from %1 "
                       "where sql is not null order by rowid")
            .arg(master));
}

bool hasConfigTable(const QAny &objects)
{
    for (int i = 0; i < objects.size(); ++i) {
        const QAny object = objects.value(i);
        if (object.value(QStringLiteral("TYPE")).toString() == QLatin1String("table")
            && isConfigTable(object.value(QStringLiteral("NAME")).toString()))
            return true;
    }
    return false;
}

// The keys of the schema's CONFIG rows under their own row ids.
bool copyConfigKeys(sqlite3 *db, const QString &schema)
{
    const QString table = sqlIdentifier(schema) + QStringLiteral(".config");
    const QAny rows
        = dbAccess()->answeredQuery(QStringLiteral("select rowid as R, KEY as K from %1").arg(table));
    if (rows.type() != QAny::List)
        return false;
    for (int i = 0; i < rows.size(); ++i) {
        const QAny row = rows.value(i);
        if (!run(db,
                 QStringLiteral("insert into %1 (rowid, KEY, VALUE) values (?, ?, randomblob(16))")
                     .arg(table),
                 { row.value(QStringLiteral("R")).toString(),
                   row.value(QStringLiteral("K")).toString() }))
            return false;
    }
    return true;
}

} // namespace

std::unique_ptr<SchemaCopy> SchemaCopy::ofServer()
{
    std::unique_ptr<SchemaCopy> copy(new SchemaCopy);
    const QAny schemas = dbAccess()->answeredQuery(QStringLiteral("pragma database_list"));
    if (schemas.type() != QAny::List || !copy->open())
        return nullptr;
    for (int i = 0; i < schemas.size(); ++i) {
        const QString schema = schemas.value(i).value(QStringLiteral("NAME")).toString();
        if (schema != QLatin1String("temp") && !copy->addSchema(schema))
            return nullptr;
    }
    // Last, as their triggers may be on any schema's tables.
    if (!copy->addSchema(QStringLiteral("temp")))
        return nullptr;
    return copy;
}

SchemaCopy::~SchemaCopy()
{
    sqlite3_close(m_db);
}

bool SchemaCopy::open()
{
    return sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        == SQLITE_OK
        && SqliteSafety::harden(m_db);
}

bool SchemaCopy::addSchema(const QString &schema)
{
    const bool temporary = schema == QLatin1String("temp");
    const QAny objects = objectsOf(temporary
                                       ? QStringLiteral("sqlite_temp_master")
                                       : QStringLiteral("%1.sqlite_master").arg(sqlIdentifier(schema)));
    if (objects.type() != QAny::List)
        return false;
    if (!temporary && schema != QLatin1String("main")
        && !run(m_db, QStringLiteral("attach ':memory:' as %1").arg(sqlIdentifier(schema))))
        return false;
    // The rows go in before any trigger is made.
    createObjects(m_db, objects, schema, true);
    if (!temporary && hasConfigTable(objects) && !copyConfigKeys(m_db, schema))
        return false;
    createObjects(m_db, objects, schema, false);
    return true;
}
