#include "sqlguard.h"

#include "db.h"
#include "globals.h"
#include "logging.h"
#include "security/schemacopy.h"
#include "security/secretrules.h"
#include "security/sqlitesafety.h"
#include "stationschema.h"
#include "util.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextCodec>

#include <functional>

#include <sqlite3.h>

namespace SqlGuard {

namespace {

QString text(const char *message)
{
    return QCoreApplication::translate("SqlGuard", message);
}

QString refusedText()
{
    return text("Ukaz ni uspel!");
}

// A statement that SQLite could not prepare: its own words say why (they name the statement's
// words and the schema's, no stored value).
QString unpreparedText(sqlite3 *db)
{
    return text("Ukaz ni uspel (%1)!").arg(QString::fromUtf8(sqlite3_errmsg(db)));
}

bool isKeyColumn(const QString &column)
{
    return column.compare(QLatin1String("KEY"), Qt::CaseInsensitive) == 0;
}

// A name as SQLite compares it, and more: trimmed and case-folded.
QString nameKey(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

QString lower(const char *name)
{
    return nameKey(QString::fromUtf8(name ? name : ""));
}

// A table of the station's schema, which the program needs as it made it.
bool isStationTable(const QString &schema, const QString &table)
{
    static const QSet<QString> tables = [] {
        QSet<QString> names;
        for (const StationSchema::Table &stationTable : StationSchema::tables())
            names << nameKey(stationTable.schema) + QLatin1Char('.') + nameKey(stationTable.name);
        return names;
    }();
    return tables.contains(nameKey(schema) + QLatin1Char('.') + nameKey(table));
}

// ---- The words of a statement ---------------------------------------------------------------

// The words of a statement: names (bare or quoted, without their quotes) and single marks;
// literals and comments are left out.
struct Word
{
    QString text;
    bool bare;
};

int endOfQuoted(const QString &sql, int from, QChar close)
{
    int at = from + 1;
    while (at < sql.size()) {
        if (sql.at(at) == close) {
            // A doubled quote stands for itself, but inside brackets.
            if (close != QLatin1Char(']') && at + 1 < sql.size() && sql.at(at + 1) == close) {
                at += 2;
                continue;
            }
            return at + 1;
        }
        ++at;
    }
    return at;
}

bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')
        || c.unicode() > 0x7f;
}

QList<Word> wordsOf(const QString &sql)
{
    QList<Word> words;
    int at = 0;
    while (at < sql.size()) {
        const QChar c = sql.at(at);
        const QStringRef rest = sql.midRef(at);
        if (c.isSpace()) {
            ++at;
        } else if (rest.startsWith(QLatin1String("--"))) {
            const int end = sql.indexOf(QLatin1Char('\n'), at);
            at = end < 0 ? sql.size() : end + 1;
        } else if (rest.startsWith(QLatin1String("/*"))) {
            const int end = sql.indexOf(QLatin1String("*/"), at + 2);
            at = end < 0 ? sql.size() : end + 2;
        } else if (c == QLatin1Char('\'')) {
            at = endOfQuoted(sql, at, c);
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const int end = endOfQuoted(sql, at, c == QLatin1Char('[') ? QLatin1Char(']') : c);
            words << Word { sql.mid(at + 1, end - at - 2), false };
            at = end;
        } else if (isNameCharacter(c)) {
            int end = at;
            while (end < sql.size() && isNameCharacter(sql.at(end)))
                ++end;
            words << Word { sql.mid(at, end - at), true };
            at = end;
        } else {
            words << Word { QString(c), true };
            ++at;
        }
    }
    return words;
}

bool isBare(const Word &word, const char *keyword)
{
    return word.bare && word.text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

// ---- The judging connection's databases -----------------------------------------------------

using Rows = QList<QList<QByteArray>>;

// The rows of one statement of our own; nothing when it fails.
Rows rowsOf(sqlite3 *db, const QString &sql)
{
    Rows rows;
    sqlite3_stmt *statement = nullptr;
    if (SqliteSafety::prepareOne(db, sql.toUtf8(), &statement) != SqliteSafety::Prepared::One)
        return rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QList<QByteArray> row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const char *bytes = static_cast<const char *>(sqlite3_column_blob(statement, c));
            row << QByteArray(bytes, sqlite3_column_bytes(statement, c));
        }
        rows << row;
    }
    sqlite3_finalize(statement);
    return rows;
}

bool run(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A table or an index as a program opens it by its schema's number and its root page.
struct Stored
{
    QString schema;
    QString table;
    // The columns in the order the program numbers them; for an index, its own.
    QStringList columns;
    bool index = false;
    // A table without row ids is stored in its key's order: its columns are not told apart.
    bool withoutRowid = false;
};

// The objects of every database of the connection, as "schema.name" in lower case; for judging
// a statement's program also the tables and indexes by root page and the tables of a secret.
struct Catalogue
{
    enum class Programs { Judged, NotJudged };

    // Tables and views that hold rows of their own, and the schema tables.
    QSet<QString> plain;
    // Virtual tables and the tables they keep their content in.
    QSet<QString> opaque;
    // The schemas that have a CONFIG table.
    QStringList configSchemas;
    // Every schema's name.
    QStringList schemas;
    // The tables that have a column that may hold a secret, and their names alone with those of
    // the views that name one of them or such a view.
    QSet<QString> secretTables;
    QSet<QString> secretTableNames;
    // The tables but the CONFIG tables that have a column with a secret's name (a password), with
    // the first such column as "table.column".
    QHash<QString, QString> passwordTables;

    explicit Catalogue(sqlite3 *db, Programs programs = Programs::Judged)
    {
        for (const QList<QByteArray> &database :
             rowsOf(db, QStringLiteral("pragma database_list"))) {
            schemas << QString::fromUtf8(database.value(1));
            addSchema(db, database.value(0).toInt(), schemas.last(), programs);
        }
        if (programs == Programs::Judged)
            addViewsOverSecrets(db);
    }

    bool isPlain(const char *schema, const char *table) const
    {
        return plain.contains(lower(schema) + QLatin1Char('.') + lower(table));
    }
    bool isOpaque(const char *schema, const char *table) const
    {
        return opaque.contains(lower(schema) + QLatin1Char('.') + lower(table));
    }
    // Whether the column may hold a secret: of a CONFIG table but its KEY, one with a secret's
    // name, or one of a virtual table.
    bool mayHoldSecret(const QString &schema, const QString &table, const QString &column) const
    {
        return isSecretName(column)
            || opaque.contains(nameKey(schema) + QLatin1Char('.') + nameKey(table))
            || (isConfigTable(table) && !column.isEmpty() && !isKeyColumn(column));
    }
    // The table or index at the root page of the numbered schema; null when none.
    const Stored *storedAt(int schema, int rootPage) const
    {
        const auto found = stored.constFind(qMakePair(schema, rootPage));
        return found == stored.cend() ? nullptr : &found.value();
    }
    // The first column of the table or index that may hold a secret, as
    // "schema.table.column"; empty when none.
    QString firstSecretColumn(const Stored &object) const
    {
        for (const QString &column : object.columns) {
            if (mayHoldSecret(object.schema, object.table, column))
                return object.schema + QLatin1Char('.') + object.table + QLatin1Char('.')
                    + column;
        }
        return QString();
    }
    bool hasSecretColumn(const Stored &object) const
    {
        return !firstSecretColumn(object).isEmpty();
    }

private:
    QHash<QPair<int, int>, Stored> stored;

    void addViewsOverSecrets(sqlite3 *db)
    {
        QList<QPair<QString, QList<Word>>> views;
        for (const QString &schema : qAsConst(schemas)) {
            const QString master = schema == QLatin1String("temp")
                ? QStringLiteral("sqlite_temp_master")
                : QStringLiteral("%1.sqlite_master").arg(sqlIdentifier(schema));
            for (const QList<QByteArray> &view : rowsOf(
                     db, QStringLiteral("select name, sql from %1 where type = 'view'").arg(master)))
                views << qMakePair(nameKey(QString::fromUtf8(view.value(0))),
                                   wordsOf(QString::fromUtf8(view.value(1))));
        }
        const auto namesSecret = [this](const QList<Word> &words) {
            return std::any_of(words.cbegin(), words.cend(), [this](const Word &word) {
                return secretTableNames.contains(nameKey(word.text));
            });
        };
        for (bool added = true; added;) {
            added = false;
            for (const auto &view : qAsConst(views)) {
                if (!secretTableNames.contains(view.first) && namesSecret(view.second)) {
                    secretTableNames << view.first;
                    added = true;
                }
            }
        }
    }

    void addSchema(sqlite3 *db, int number, const QString &schema, Programs programs)
    {
        const QString prefix = nameKey(schema) + QLatin1Char('.');
        for (const char *name : { "sqlite_master", "sqlite_schema", "sqlite_temp_master",
                                  "sqlite_temp_schema" })
            plain << prefix + QLatin1String(name);
        // The types as SQLite holds them, which no LIKE or other setting of the connection
        // changes.
        const Rows objects
            = rowsOf(db, QStringLiteral("pragma %1.table_list").arg(sqlIdentifier(schema)));
        QStringList virtualTables;
        QSet<QString> withoutRowid;
        for (const QList<QByteArray> &object : objects) {
            const QString name = nameKey(QString::fromUtf8(object.value(1)));
            if (object.value(2) == "virtual")
                virtualTables << name;
            if (object.value(4) == "1")
                withoutRowid << name;
        }
        if (programs == Programs::Judged)
            addStored(db, number, schema, withoutRowid);
        for (const QList<QByteArray> &object : objects) {
            const QString name = nameKey(QString::fromUtf8(object.value(1)));
            const QByteArray type = object.value(2);
            const bool table = type == "table";
            const bool underVirtual = type == "shadow"
                || std::any_of(virtualTables.cbegin(), virtualTables.cend(),
                               [&name](const QString &v) { return name.startsWith(v + '_'); });
            if (!table && type != "view" && type != "virtual" && type != "shadow")
                continue;
            (virtualTables.contains(name) || underVirtual ? opaque : plain) << prefix + name;
            if (table && isConfigTable(name) && !configSchemas.contains(schema))
                configSchemas << schema;
        }
        for (const Stored &object : qAsConst(stored)) {
            if (object.index || object.schema != schema)
                continue;
            if (hasSecretColumn(object)) {
                secretTables << prefix + nameKey(object.table);
                secretTableNames << nameKey(object.table);
            }
            const auto password
                = std::find_if(object.columns.cbegin(), object.columns.cend(), isSecretName);
            if (!isConfigTable(object.table) && password != object.columns.cend())
                passwordTables.insert(prefix + nameKey(object.table),
                                      object.table + QLatin1Char('.') + *password);
        }
    }

    // The schema's tables and indexes by root page, with their columns as the program numbers
    // them.
    void addStored(sqlite3 *db, int number, const QString &schema,
                   const QSet<QString> &withoutRowid)
    {
        const QString master = schema == QLatin1String("temp")
            ? QStringLiteral("sqlite_temp_master")
            : QStringLiteral("%1.sqlite_master").arg(sqlIdentifier(schema));
        const QString name = sqlString(schema);
        const Rows columns = rowsOf(
            db,
            QStringLiteral("select m.rootpage, m.name, c.name from %1 m, "
                           "pragma_table_xinfo(m.name, %2) c where m.type = 'table' and "
                           "m.rootpage > 0 order by m.rootpage, c.cid")
                .arg(master, name));
        for (const QList<QByteArray> &column : columns) {
            Stored &table = stored[qMakePair(number, column.value(0).toInt())];
            table.schema = schema;
            table.table = QString::fromUtf8(column.value(1));
            table.withoutRowid = withoutRowid.contains(nameKey(table.table));
            table.columns << QString::fromUtf8(column.value(2));
        }
        const Rows indexed = rowsOf(
            db,
            QStringLiteral("select m.rootpage, m.tbl_name, c.name from %1 m, "
                           "pragma_index_xinfo(m.name, %2) c where m.type = 'index' and "
                           "m.rootpage > 0 order by m.rootpage, c.seqno")
                .arg(master, name));
        for (const QList<QByteArray> &column : indexed) {
            Stored &index = stored[qMakePair(number, column.value(0).toInt())];
            index.schema = schema;
            index.table = QString::fromUtf8(column.value(1));
            index.index = true;
            index.columns << QString::fromUtf8(column.value(2));
        }
    }
};

// ---- What each tool allows ------------------------------------------------------------------

enum class Denial {
    None,
    GlobalOrTemporary,
    Temporary,
    LogWrite,
    AttachOrDetach,
    ConfigWrite,
    PasswordWrite,
    SecretRead,
    Other,
};

// The functions the consoles, the editors, the utility and the item queries may call.
const QSet<QString> &listedFunctions()
{
    static const QSet<QString> functions = {
        QStringLiteral("abs"),      QStringLiteral("avg"),        QStringLiteral("coalesce"),
        QStringLiteral("count"),    QStringLiteral("date"),       QStringLiteral("datetime"),
        QStringLiteral("glob"),     QStringLiteral("group_concat"), QStringLiteral("ifnull"),
        QStringLiteral("iif"),      QStringLiteral("instr"),      QStringLiteral("julianday"),
        QStringLiteral("length"),   QStringLiteral("like"),       QStringLiteral("lower"),
        QStringLiteral("ltrim"),    QStringLiteral("max"),        QStringLiteral("min"),
        QStringLiteral("nullif"),   QStringLiteral("replace"),    QStringLiteral("round"),
        QStringLiteral("rtrim"),    QStringLiteral("strftime"),   QStringLiteral("substr"),
        QStringLiteral("substring"), QStringLiteral("sum"),       QStringLiteral("time"),
        QStringLiteral("total"),    QStringLiteral("trim"),       QStringLiteral("typeof"),
        QStringLiteral("upper"),
    };
    return functions;
}

// The SQL console's functions: the listed ones and those that only make texts and numbers.
const QSet<QString> &consoleFunctions()
{
    static const QSet<QString> functions = listedFunctions()
        + QSet<QString> { QStringLiteral("char"),    QStringLiteral("unicode"),
                          QStringLiteral("hex"),     QStringLiteral("quote"),
                          QStringLiteral("printf"),  QStringLiteral("format"),
                          QStringLiteral("random"),  QStringLiteral("changes"),
                          QStringLiteral("row_number"), QStringLiteral("rank"),
                          QStringLiteral("dense_rank"), QStringLiteral("lag"),
                          QStringLiteral("lead") };
    return functions;
}

// The PRAGMAs that only read, with or without their argument.
const QSet<QString> &readingPragmas()
{
    static const QSet<QString> pragmas = {
        QStringLiteral("table_info"),       QStringLiteral("table_xinfo"),
        QStringLiteral("index_list"),       QStringLiteral("index_info"),
        QStringLiteral("index_xinfo"),      QStringLiteral("foreign_key_list"),
        QStringLiteral("database_list"),    QStringLiteral("collation_list"),
        QStringLiteral("integrity_check"),  QStringLiteral("quick_check"),
        QStringLiteral("foreign_key_check"),
    };
    return pragmas;
}

// What a tool allows of SQLite's authorizer actions, PRAGMAs and functions; no tool makes a
// virtual table or a trigger, sets a PRAGMA or attaches a file. The tables it may write are
// judged by the table (Authorizer::write).
struct Allowlist
{
    QSet<int> actions;
    QSet<QString> pragmas;
    QSet<QString> functions;
};

const Allowlist &allowlistOf(Tool tool)
{
    static const QSet<int> reads = { SQLITE_SELECT, SQLITE_READ, SQLITE_FUNCTION,
                                     SQLITE_RECURSIVE };
    static const QSet<int> rowWrites = { SQLITE_INSERT, SQLITE_UPDATE, SQLITE_DELETE };
    static const QSet<int> schemaWrites
        = { SQLITE_CREATE_TABLE, SQLITE_CREATE_VIEW, SQLITE_CREATE_INDEX, SQLITE_DROP_TABLE,
            SQLITE_DROP_VIEW,    SQLITE_DROP_INDEX,  SQLITE_DROP_TRIGGER, SQLITE_ALTER_TABLE,
            SQLITE_REINDEX,      SQLITE_ANALYZE };
    static const Allowlist console { reads + rowWrites + schemaWrites
                                         + QSet<int> { SQLITE_PRAGMA },
                                     readingPragmas(), listedFunctions() };
    static const Allowlist sqlConsole { console.actions, readingPragmas(), consoleFunctions() };
    static const Allowlist editor { reads + rowWrites, {}, listedFunctions() };
    static const Allowlist utility { reads + rowWrites + QSet<int> { SQLITE_CREATE_TABLE }, {},
                                     listedFunctions() };
    static const Allowlist itemQuery { reads, {}, listedFunctions() };
    switch (tool) {
    case StationConsole:
        return console;
    case AdminConsole:
        return sqlConsole;
    case TableEditor:
        return editor;
    case DatabaseUtility:
        return utility;
    case ItemQuery:
        break;
    }
    return itemQuery;
}

// A column of a schema's table, as "schema.table.column" in lower case.
QString columnKey(const char *schema, const char *table, const char *column)
{
    return lower(schema) + QLatin1Char('.') + lower(table) + QLatin1Char('.') + lower(column);
}

// The authorizer of one judgement: the first denial it gave, and what it saw read.
class Authorizer
{
public:
    Authorizer(Tool tool, const Catalogue &catalogue, bool onCopy = false)
        : m_tool(tool), m_allowed(allowlistOf(tool)), m_catalogue(catalogue), m_onCopy(onCopy)
    {
    }

    static int callback(void *self, int action, const char *a3, const char *a4, const char *schema,
                        const char *)
    {
        auto *authorizer = static_cast<Authorizer *>(self);
        const std::pair<Denial, QString> denial = authorizer->verdict(action, a3, a4, schema);
        if (denial.first == Denial::None)
            return SQLITE_OK;
        if (authorizer->denial == Denial::None) {
            authorizer->denial = denial.first;
            authorizer->detail = denial.second;
        }
        return SQLITE_DENY;
    }

    Denial denial = Denial::None;
    QString detail;
    // A column that may hold a secret was read: of a CONFIG table but its KEY, one with a
    // secret's name, or one of a virtual table.
    bool readsSecret = false;
    // How often each such column was read ("schema.table.column" in lower case), and the first
    // one as the user wrote it.
    QHash<QString, int> secretReads;
    QString firstSecretRead;
    int selects = 0;
    int functions = 0;
    // A CONFIG table's rows are written, and a column read that a schema-only copy does not hold
    // as stored (any but a CONFIG table's KEY).
    bool writesConfig = false;
    bool readsBeyondConfigKeys = false;
    bool createsView = false;
    // The tables rows are added to, by schema and name.
    QList<QPair<QString, QString>> insertedTables;

private:
    bool consoleOrQuery() const { return m_tool == StationConsole || m_tool == ItemQuery; }

    std::pair<Denial, QString> verdict(int action, const char *a3, const char *a4,
                                       const char *schema)
    {
        const QString first = QString::fromUtf8(a3 ? a3 : "");
        const QString second = QString::fromUtf8(a4 ? a4 : "");
        // What CREATE TABLE makes with the table: the index of a PRIMARY KEY or UNIQUE, the
        // counter of an AUTOINCREMENT key.
        if (action == SQLITE_CREATE_INDEX && first.startsWith(QLatin1String("sqlite_autoindex_"))
            && columnKey(schema, a4, "") == m_createdTable)
            return { Denial::None, {} };
        if (action == SQLITE_CREATE_TABLE && !m_createdTable.isEmpty()
            && nameKey(first) == QLatin1String("sqlite_sequence"))
            return { Denial::None, {} };
        if (action == SQLITE_CREATE_TABLE)
            m_createdTable = columnKey(schema, a3, "");
        if (!m_allowed.actions.contains(action))
            return refused(action, first);
        switch (action) {
        case SQLITE_SELECT:
            ++selects;
            return { Denial::None, {} };
        case SQLITE_READ:
            return read(first, second, a3, a4, schema);
        case SQLITE_FUNCTION:
            ++functions;
            if (!m_allowed.functions.contains(nameKey(second)))
                return { Denial::Other, second + QStringLiteral("()") };
            return { Denial::None, {} };
        case SQLITE_PRAGMA:
            if (!m_allowed.pragmas.contains(nameKey(first)))
                return { Denial::Other, QStringLiteral("PRAGMA ") + first };
            return { Denial::None, {} };
        case SQLITE_ALTER_TABLE:
            return keepingStationTable(changeOf(second, a3), "ALTER TABLE", second, a3);
        case SQLITE_CREATE_INDEX:
            return changeOf(second, schema);
        case SQLITE_DROP_INDEX:
            return write(second, schema);
        case SQLITE_CREATE_VIEW:
            createsView = true;
            return write(first, schema);
        case SQLITE_DROP_TRIGGER:
            return write(second, schema);
        case SQLITE_UPDATE:
            if (isSecretName(second) && !isConfigTable(first))
                return { Denial::PasswordWrite, first + QLatin1Char('.') + second };
            return rowWrite(first, schema);
        case SQLITE_INSERT:
            insertedTables << qMakePair(QString::fromUtf8(schema ? schema : ""), first);
            return rowWrite(first, schema);
        case SQLITE_DELETE:
            return rowWrite(first, schema);
        case SQLITE_DROP_TABLE:
            return keepingStationTable(write(first, schema), "DROP TABLE", first, schema);
        case SQLITE_CREATE_TABLE:
        case SQLITE_DROP_VIEW:
            return write(first, schema);
        default:
            return { Denial::None, {} };
        }
    }

    // Why an action outside the tool's list is refused.
    std::pair<Denial, QString> refused(int action, const QString &first) const
    {
        switch (action) {
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
            return { Denial::AttachOrDetach, {} };
        case SQLITE_CREATE_TEMP_INDEX:
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_CREATE_TEMP_TRIGGER:
        case SQLITE_CREATE_TEMP_VIEW:
        case SQLITE_DROP_TEMP_INDEX:
        case SQLITE_DROP_TEMP_TABLE:
        case SQLITE_DROP_TEMP_TRIGGER:
        case SQLITE_DROP_TEMP_VIEW:
            if (m_tool == StationConsole)
                return { Denial::GlobalOrTemporary, {} };
            if (m_tool == AdminConsole)
                return { Denial::Temporary, {} };
            return { Denial::Other, {} };
        case SQLITE_CREATE_TRIGGER:
            return { Denial::Other, QStringLiteral("CREATE TRIGGER") };
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_VTABLE:
            return { Denial::Other, QStringLiteral("VIRTUAL TABLE ") + first };
        case SQLITE_PRAGMA:
            return { Denial::Other, QStringLiteral("PRAGMA ") + first };
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
            return { Denial::Other, first };
        default:
            return { Denial::Other, {} };
        }
    }

    // No table of the station's schema is dropped or changed: the program needs each as it made
    // it.
    static std::pair<Denial, QString> keepingStationTable(const std::pair<Denial, QString> &verdict,
                                                          const char *change, const QString &table,
                                                          const char *schema)
    {
        if (verdict.first != Denial::None || !isStationTable(QString::fromUtf8(schema), table))
            return verdict;
        return {
            Denial::Other,
            QStringLiteral("%1 %2.%3").arg(QLatin1String(change), QString::fromUtf8(schema), table)
        };
    }

    // A change of the table's schema: none of a table that holds a secret.
    std::pair<Denial, QString> changeOf(const QString &table, const char *schema)
    {
        const QString shown = QString::fromUtf8(schema ? schema : "") + QLatin1Char('.') + table;
        if (m_catalogue.secretTables.contains(nameKey(shown)) || isConfigTable(table))
            return { Denial::ConfigWrite, shown };
        return write(table, schema);
    }

    // A write of the table's rows.
    std::pair<Denial, QString> rowWrite(const QString &table, const char *schema)
    {
        writesConfig = writesConfig || isConfigTable(table);
        return write(table, schema);
    }

    // A write of the table in the schema, or of the schema's own tables for it.
    std::pair<Denial, QString> write(const QString &table, const char *schema)
    {
        const std::pair<Denial, QString> main = inMain(schema);
        if (main.first != Denial::None)
            return main;
        const QString name = lower(schema);
        const bool temporary = name == QLatin1String("temp");
        if (m_tool == StationConsole && (name == QLatin1String("orxg") || temporary))
            return { Denial::GlobalOrTemporary, {} };
        // The judging copy and the run may be on different server sessions: a temporary object
        // of the run's session would be unknown to the judge.
        if (m_tool == AdminConsole && temporary)
            return { Denial::Temporary, {} };
        if (isProgramsOwnTable(table))
            return { Denial::LogWrite, QString::fromUtf8(schema) + QLatin1Char('.') + table };
        if (isConfigTable(table) && (m_tool == StationConsole || m_tool == AdminConsole))
            return { Denial::ConfigWrite, QString::fromUtf8(schema) + QLatin1Char('.') + table };
        return { Denial::None, {} };
    }

    std::pair<Denial, QString> read(const QString &table, const QString &column, const char *a3,
                                    const char *a4, const char *schema)
    {
        const std::pair<Denial, QString> main = inMain(schema);
        if (main.first != Denial::None)
            return main;
        const QString shown = QString::fromUtf8(schema ? schema : "") + QLatin1Char('.') + table;
        // What the catalogue does not hold (an eponymous virtual table: dbstat, sqlite_stmt, the
        // PRAGMA functions) no tool reads, but the table the statement makes, for its index.
        if (!m_catalogue.isPlain(schema, a3) && !m_catalogue.isOpaque(schema, a3)
            && columnKey(schema, a3, "") != m_createdTable)
            return { Denial::Other, shown };
        const bool secret = m_catalogue.mayHoldSecret(QString::fromUtf8(schema ? schema : ""),
                                                     table, column);
        readsSecret = readsSecret || secret;
        readsBeyondConfigKeys
            = readsBeyondConfigKeys || !isConfigTable(table) || !isKeyColumn(column);
        if (secret) {
            ++secretReads[columnKey(schema, a3, a4)];
            if (firstSecretRead.isEmpty())
                firstSecretRead = column.isEmpty() ? shown : shown + '.' + column;
        }
        if (!consoleOrQuery())
            return { Denial::None, {} };
        if (isConfigTable(table) || isSecretName(column))
            return { Denial::SecretRead, column.isEmpty() ? shown : shown + '.' + column };
        if (!m_catalogue.isPlain(schema, a3))
            return { Denial::Other, shown };
        return { Denial::None, {} };
    }

    // The judging copy's own main and the run's are different databases: the console may not
    // name what either holds.
    std::pair<Denial, QString> inMain(const char *schema) const
    {
        if (!m_onCopy || (m_tool != StationConsole && m_tool != AdminConsole)
            || lower(schema) != QLatin1String("main"))
            return { Denial::None, {} };
        return { Denial::Other, QStringLiteral("main") };
    }

    const Tool m_tool;
    const Allowlist &m_allowed;
    const Catalogue &m_catalogue;
    const bool m_onCopy;
    // The table the statement makes, as columnKey gives it without a column.
    QString m_createdTable;
};

QString denialText(Denial denial, const QString &detail)
{
    switch (denial) {
    case Denial::GlobalOrTemporary:
        return text("Ukaz bi pisal v globalne ali začasne tabele; ni izveden!");
    case Denial::Temporary:
        return text("Ukaz bi pisal v začasne tabele; ni izveden!");
    case Denial::LogWrite:
        return text("Dnevnike in števce vrstic (%1) piše le program; ukaz ni izveden!").arg(detail);
    case Denial::AttachOrDetach:
        return text("Ukaz ATTACH ali DETACH tu ni dovoljen!");
    case Denial::ConfigWrite:
        return text("Nastavitve, gesla in prijave (%1) se spreminjajo le v svojih oknih; ukaz ni "
                    "izveden!")
            .arg(detail);
    case Denial::PasswordWrite:
        return text("Gesla (%1) se nastavljajo le v oknu Pregledniki; ukaz ni izveden!")
            .arg(detail);
    case Denial::SecretRead:
        return text("Ukaz bere gesla ali nastavitve (%1); ni izveden!").arg(detail);
    case Denial::Other:
        return detail.isEmpty() ? text("Ukaz tu ni dovoljen!")
                                : text("Ukaz tu ni dovoljen (%1)!").arg(detail);
    case Denial::None:
        break;
    }
    return QString();
}

// ---- The statement ---------------------------------------------------------------------------

void bind(sqlite3_stmt *statement, const QVariantList &values, QList<QByteArray> &texts)
{
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        switch (value.isNull() ? QMetaType::UnknownType : QMetaType::Type(value.type())) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(statement, i + 1);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(statement, i + 1, value.toDouble());
            break;
        default:
            texts << value.toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, texts.last().constData(), texts.last().size(),
                              SQLITE_STATIC);
        }
    }
}

// Whether no tool writes the CONFIG row with this KEY: a secret's or one of the program's own.
bool isKeptKey(const QString &key)
{
    return isSecretName(key) || isProgramsOwnKey(key);
}

// The rows of every CONFIG table that no tool writes, by schema and row id: their KEY and VALUE.
QMap<QString, QList<QByteArray>> keptRows(sqlite3 *db, const Catalogue &catalogue)
{
    QMap<QString, QList<QByteArray>> secrets;
    for (const QString &schema : catalogue.configSchemas) {
        const Rows rows = rowsOf(db, QStringLiteral("select rowid, KEY, VALUE from %1.config")
                                         .arg(sqlIdentifier(schema)));
        for (const QList<QByteArray> &row : rows) {
            if (isKeptKey(QString::fromUtf8(row.value(1))))
                secrets.insert(schema + QLatin1Char('.') + QString::fromUtf8(row.value(0)), row);
        }
    }
    return secrets;
}

// The key of a row no tool writes that the statement adds, changes or removes; empty when it
// touches none. Run inside a savepoint that is rolled back: what SQLite would store is read back.
QString secretKeyWritten(sqlite3 *db, sqlite3_stmt *statement, const Catalogue &catalogue,
                         Authorizer &authorizer)
{
    if (catalogue.configSchemas.isEmpty() || !run(db, "savepoint orx_judgement"))
        return catalogue.configSchemas.isEmpty() ? QString() : QStringLiteral("CONFIG");
    const QMap<QString, QList<QByteArray>> before = keptRows(db, catalogue);
    // A statement prepared again on the way is judged again.
    sqlite3_set_authorizer(db, &Authorizer::callback, &authorizer);
    while (sqlite3_step(statement) == SQLITE_ROW) {
    }
    sqlite3_set_authorizer(db, nullptr, nullptr);
    const QMap<QString, QList<QByteArray>> after = keptRows(db, catalogue);
    run(db, "rollback to orx_judgement");
    run(db, "release orx_judgement");
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (after.value(it.key()) != it.value())
            return QString::fromUtf8(it.value().value(1));
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            return QString::fromUtf8(it.value().value(1));
    }
    return QString();
}

// The result columns that may show a secret, by where SQLite says each comes from; a statement
// whose secrets could reach any other column is refused before.
void findSecretColumns(sqlite3_stmt *statement, const Catalogue &catalogue, Judgement &judgement)
{
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const char *table = sqlite3_column_table_name(statement, c);
        const QString origin = QString::fromUtf8(sqlite3_column_origin_name(statement, c));
        if (table && isConfigTable(QString::fromUtf8(table)) && !isKeyColumn(origin))
            judgement.configValueColumns << c;
        else if (table
                 && (isSecretName(origin)
                     || catalogue.isOpaque(sqlite3_column_database_name(statement, c), table)))
            judgement.secretColumns << c;
    }
}

// The values of the secret keys of every CONFIG table; the columns that show CONFIG values are
// all secret when they cannot be read.
void readSecretValues(const Catalogue &catalogue, Judgement &judgement)
{
    if (judgement.configValueColumns.isEmpty())
        return;
    for (const QString &schema : catalogue.configSchemas) {
        const QAny rows = dbAccess()->answeredQuery(
            QStringLiteral("select KEY, VALUE from %1.config").arg(sqlIdentifier(schema)));
        if (rows.type() != QAny::List) {
            judgement.secretColumns.unite(judgement.configValueColumns);
            judgement.configValueColumns.clear();
            return;
        }
        for (int i = 0; i < rows.size(); ++i) {
            const QAny row = rows.value(i);
            const QString value = row.value(QStringLiteral("VALUE")).toString();
            if (isSecretName(row.value(QStringLiteral("KEY")).toString()) && !value.isEmpty())
                judgement.secretValues << value;
        }
    }
}

// ---- Shapes that the authorizer alone cannot tell ------------------------------------------

// The words of a CREATE VIEW's body, after its AS.
QList<Word> viewBody(const QString &sql)
{
    const QList<Word> words = wordsOf(sql);
    int at = 0;
    while (at < words.size() && !isBare(words.at(at), "view"))
        ++at;
    while (at < words.size() && !isBare(words.at(at), "as"))
        ++at;
    return words.mid(at + 1);
}

// The schema that a CREATE VIEW names inside its body ("schema.table"); empty when none. Such a
// view cannot be read from its file alone, where the schema names of this connection are unknown.
QString schemaInViewBody(const QString &sql, const QStringList &schemas)
{
    const QList<Word> words = viewBody(sql);
    for (int at = 0; at + 1 < words.size(); ++at) {
        const Word &word = words.at(at);
        if (words.at(at + 1).bare && words.at(at + 1).text == QLatin1String(".")
            && schemas.contains(word.text, Qt::CaseInsensitive))
            return word.text;
    }
    return QString();
}

// What the statement's program reads, whatever asked the authorizer: the secret columns read
// through a cursor that only reads (a write's own cursor reads its row to store it again), by
// columnKey and how often, the indexes of a secret column it walks and the tables it opens;
// and whether it sorts, groups or keeps rows aside (ORDER BY, GROUP BY, DISTINCT, IN lists,
// windows, an automatic index), so that its rows' order or number may follow from any column
// read.
struct ProgramReads
{
    QHash<QString, int> secretColumns;
    QString firstSecret;
    QString secretIndex;
    QSet<QString> tables;
    // The tables and indexes whose rows a conflict clause deletes (REPLACE, OR REPLACE, a table's
    // ON CONFLICT REPLACE), which SQLite does not tell the authorizer of.
    QList<const Stored *> conflictDeletes;
    bool sortsOrSetsAside = false;
    bool buildsTransientIndex = false;
    bool failed = false;

    QString secret() const { return secretIndex.isEmpty() ? firstSecret : secretIndex; }
    bool readsSecret() const { return failed || !secretColumns.isEmpty() || !secretIndex.isEmpty(); }
};

// A row delete of the program that a DELETE statement did not ask for (it counts its rows) and
// that is not an UPDATE moving its own row: the delete of a conflict clause.
bool deletesOnConflict(int flags)
{
    const int countsRows = 0x01; // OPFLAG_NCHANGE
    const int movesItsRow = 0x04; // OPFLAG_ISUPDATE
    return (flags & (countsRows | movesItsRow)) == 0;
}

ProgramReads programReads(sqlite3 *db, sqlite3_stmt *statement, const Catalogue &catalogue)
{
    ProgramReads reads;
    sqlite3_stmt *explained = nullptr;
    const QByteArray sql = QByteArray("explain ") + sqlite3_sql(statement);
    if (SqliteSafety::prepareOne(db, sql, &explained) != SqliteSafety::Prepared::One) {
        reads.failed = true;
        reads.sortsOrSetsAside = true;
        reads.firstSecret = QStringLiteral("?");
        return reads;
    }
    struct Cursor
    {
        const Stored *stored = nullptr;
        bool onlyReads = false;
    };
    QHash<int, Cursor> cursors;
    while (sqlite3_step(explained) == SQLITE_ROW) {
        const QByteArray opcode(reinterpret_cast<const char *>(sqlite3_column_text(explained, 1)));
        const int p1 = sqlite3_column_int(explained, 2);
        const int p2 = sqlite3_column_int(explained, 3);
        reads.buildsTransientIndex = reads.buildsTransientIndex || opcode == "OpenAutoindex";
        reads.sortsOrSetsAside = reads.sortsOrSetsAside || reads.buildsTransientIndex
            || opcode.startsWith("Sorter") || opcode == "OpenEphemeral";
        if (opcode == "OpenRead" || opcode == "ReopenIdx" || opcode == "OpenWrite") {
            // A new table's or index's root page is in a register.
            const bool rootInRegister = sqlite3_column_int(explained, 6) & 0x10; // OPFLAG_P2ISREG
            const Cursor cursor { rootInRegister
                                      ? nullptr
                                      : catalogue.storedAt(sqlite3_column_int(explained, 4), p2),
                                  opcode != "OpenWrite" };
            cursors.insert(p1, cursor);
            if (!cursor.stored)
                continue;
            const QString table = cursor.stored->schema + QLatin1Char('.') + cursor.stored->table;
            reads.tables << nameKey(table);
            if (cursor.onlyReads && cursor.stored->index && reads.secretIndex.isEmpty())
                reads.secretIndex = catalogue.firstSecretColumn(*cursor.stored);
        } else if (opcode == "OpenDup") {
            cursors.insert(p1, cursors.value(p2));
        } else if (opcode == "Delete" && deletesOnConflict(p2)) {
            // The schema table's rows (a DROP's) are not among the stored tables.
            const Cursor cursor = cursors.value(p1);
            if (cursor.stored && !cursor.onlyReads)
                reads.conflictDeletes << cursor.stored;
        } else if (opcode == "Column") {
            const Cursor cursor = cursors.value(p1);
            if (!cursor.stored || !cursor.onlyReads)
                continue;
            const Stored &stored = *cursor.stored;
            const bool whole = stored.withoutRowid && catalogue.hasSecretColumn(stored);
            const QString column = whole ? QString() : stored.columns.value(p2);
            if (!whole && !catalogue.mayHoldSecret(stored.schema, stored.table, column))
                continue;
            ++reads.secretColumns[columnKey(stored.schema.toUtf8().constData(),
                                            stored.table.toUtf8().constData(),
                                            column.toUtf8().constData())];
            if (reads.firstSecret.isEmpty())
                reads.firstSecret = stored.schema + QLatin1Char('.') + stored.table
                    + (column.isEmpty() ? QString() : QLatin1Char('.') + column);
        }
    }
    sqlite3_finalize(explained);
    return reads;
}

// Whether the program reads a secret the authorizer was not told of, or more often.
bool readsSecretUntold(const ProgramReads &reads, const Authorizer &authorizer)
{
    for (auto it = reads.secretColumns.cbegin(); it != reads.secretColumns.cend(); ++it) {
        if (it.value() > authorizer.secretReads.value(it.key()))
            return true;
    }
    return false;
}

// A join on the columns of the same name (USING, NATURAL), which SQLite compares without asking
// the authorizer.
bool joinsOnSameNames(const QList<Word> &words)
{
    for (int at = 0; at < words.size(); ++at) {
        if (isBare(words.at(at), "natural")
            || (isBare(words.at(at), "using") && at + 1 < words.size()
                && isBare(words.at(at + 1), "(")))
            return true;
    }
    return false;
}

// The table holding a secret column that such a join of the statement may compare; empty when
// none.
QString secretTableJoined(const QString &sql, const ProgramReads &reads,
                          const Catalogue &catalogue)
{
    if (!joinsOnSameNames(wordsOf(sql)))
        return QString();
    for (const QString &table : reads.tables) {
        if (catalogue.secretTables.contains(table))
            return table;
    }
    return QString();
}

// The table holding a secret, or the view over one, that a CREATE VIEW's body names; empty when
// none. No view is made over a secret, however its reads would be judged.
QString secretNamedInView(const QString &sql, const Catalogue &catalogue)
{
    for (const Word &word : viewBody(sql)) {
        if (catalogue.secretTableNames.contains(nameKey(word.text)))
            return word.text;
    }
    return QString();
}

// Whether the secrets the statement reads reach the result only as result columns of their
// own, in one SELECT that neither sorts nor sets rows aside: then no other column, row or row
// order can come from them, and masking those columns hides them.
bool secretsOnlyAsColumns(sqlite3_stmt *statement, const ProgramReads &program,
                          const Authorizer &authorizer)
{
    if (authorizer.selects > 1)
        return false;
    QHash<QString, int> shown;
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const char *table = sqlite3_column_table_name(statement, c);
        if (table)
            ++shown[columnKey(sqlite3_column_database_name(statement, c), table,
                              sqlite3_column_origin_name(statement, c))];
    }
    for (auto it = authorizer.secretReads.cbegin(); it != authorizer.secretReads.cend(); ++it) {
        if (it.value() > shown.value(it.key()))
            return false;
    }
    return !program.sortsOrSetsAside;
}

// A write of a CONFIG table is judged on the copy exactly when it depends on nothing but the
// keys: no query inside, no function, no column but KEY read.
bool configWriteByKeysOnly(const Authorizer &authorizer)
{
    return !authorizer.writesConfig
        || (authorizer.selects == 0 && authorizer.functions == 0
            && !authorizer.readsBeyondConfigKeys);
}

// The password column (or the table, when its columns are not named) that the statement's
// INSERT into a table with a password may fill: every INSERT into such a table names its
// columns, none of them a password, or it is refused. Empty when none.
QString passwordInserted(const QString &sql, const Authorizer &authorizer,
                         const Catalogue &catalogue)
{
    const QList<Word> words = wordsOf(sql);
    const auto isMark = [&words](int at, const char *mark) {
        return at < words.size() && isBare(words.at(at), mark);
    };
    for (const auto &inserted : authorizer.insertedTables) {
        if (!catalogue.passwordTables.contains(nameKey(inserted.first) + QLatin1Char('.')
                                               + nameKey(inserted.second)))
            continue;
        bool named = false;
        for (int at = 0; at + 1 < words.size(); ++at) {
            if (!isBare(words.at(at), "into"))
                continue;
            int name = isMark(at + 2, ".") ? at + 3 : at + 1;
            if (name >= words.size() || nameKey(words.at(name).text) != nameKey(inserted.second))
                continue;
            int list = isMark(name + 1, "as") ? name + 3 : name + 1;
            if (!isMark(list, "("))
                continue;
            for (++list; list < words.size() && !isMark(list, ")"); ++list) {
                if (isSecretName(words.at(list).text))
                    return inserted.second + QLatin1Char('.') + words.at(list).text;
            }
            named = true;
        }
        if (!named)
            return inserted.second;
    }
    return QString();
}

// Why the rows a conflict clause deletes may not go: each delete is judged as the DELETE it is,
// which the station console makes none of, and a table with a password loses none, as the row in
// its place would set or empty it.
QString conflictDeleteRefusal(const ProgramReads &program, Tool tool, const Catalogue &catalogue,
                              Authorizer &authorizer)
{
    for (const Stored *deleted : program.conflictDeletes) {
        const auto password = catalogue.passwordTables.constFind(
            nameKey(deleted->schema) + QLatin1Char('.') + nameKey(deleted->table));
        if (password != catalogue.passwordTables.cend())
            return denialText(Denial::PasswordWrite, password.value());
        if (tool == StationConsole)
            return denialText(Denial::Other, QStringLiteral("DELETE ") + deleted->table);
        const QByteArray table = deleted->table.toUtf8();
        const QByteArray schema = deleted->schema.toUtf8();
        Authorizer::callback(&authorizer, SQLITE_DELETE, table.constData(), nullptr,
                             schema.constData(), nullptr);
        if (authorizer.denial != Denial::None)
            return denialText(authorizer.denial, authorizer.detail);
    }
    return QString();
}

// Why the prepared statement, which the authorizer let through, may not run; empty when it may.
QString refusalOfPrepared(sqlite3 *db, sqlite3_stmt *statement, Tool tool,
                          const Catalogue &catalogue, Authorizer &authorizer)
{
    const bool reads = sqlite3_stmt_readonly(statement);
    const bool writingTool = tool == TableEditor || tool == DatabaseUtility;
    if (tool == ItemQuery && !reads)
        return denialText(Denial::Other, {});
    const QString password
        = passwordInserted(QString::fromUtf8(sqlite3_sql(statement)), authorizer, catalogue);
    if (!password.isEmpty())
        return denialText(Denial::PasswordWrite, password);
    const ProgramReads program = programReads(db, statement, catalogue);
    const QString deleted = conflictDeleteRefusal(program, tool, catalogue, authorizer);
    if (!deleted.isEmpty())
        return deleted;
    const QString joined
        = secretTableJoined(QString::fromUtf8(sqlite3_sql(statement)), program, catalogue);
    if (!joined.isEmpty())
        return denialText(Denial::SecretRead, program.readsSecret() ? program.secret() : joined);
    const bool readsSecret = program.readsSecret() || authorizer.readsSecret;
    const QString secret = program.readsSecret() ? program.secret() : authorizer.firstSecretRead;
    const bool readsNoSecret = tool == StationConsole || tool == ItemQuery;
    if (readsSecret && (readsNoSecret || program.buildsTransientIndex))
        return denialText(Denial::SecretRead, secret);
    if (!reads && (authorizer.readsSecret || program.readsSecret()))
        return text("Ukaz bi prepisal gesla ali nastavitve; ni izveden!");
    if (tool == AdminConsole && !program.secretIndex.isEmpty())
        return denialText(Denial::SecretRead, program.secretIndex);
    if (authorizer.createsView) {
        const QString sql = QString::fromUtf8(sqlite3_sql(statement));
        const QString schema = schemaInViewBody(sql, catalogue.schemas);
        if (!schema.isEmpty())
            return text("Pogled naj tabele imenuje brez imena baze (%1.); ukaz ni izveden!")
                .arg(schema);
        const QString secret = secretNamedInView(sql, catalogue);
        if (!secret.isEmpty())
            return denialText(Denial::SecretRead, secret);
    }
    if (tool == DatabaseUtility && reads && authorizer.selects > 1)
        return text("Filter je lahko le pogoj, brez poizvedb v njem!");
    if (!reads && writingTool && !configWriteByKeysOnly(authorizer))
        return text("Nastavitve se tu pišejo le po ključu (KEY), brez poizvedb in funkcij; ukaz "
                    "ni izveden!");
    if (!reads && writingTool) {
        const QString key = secretKeyWritten(db, statement, catalogue, authorizer);
        return key.isEmpty() ? QString() : rowRefusal(QStringLiteral("config"), key);
    }
    const bool showsMasked = tool != StationConsole && tool != ItemQuery;
    if (showsMasked && reads && readsSecretUntold(program, authorizer))
        return denialText(Denial::SecretRead, program.secret());
    if (showsMasked && reads && !authorizer.secretReads.isEmpty()
        && !secretsOnlyAsColumns(statement, program, authorizer))
        return denialText(Denial::SecretRead, authorizer.firstSecretRead);
    return QString();
}

// Judges the prepared statement once the authorizer let it through.
Judgement judgePrepared(sqlite3 *db, sqlite3_stmt *statement, const QVariantList &values,
                        Tool tool, const Catalogue &catalogue, Authorizer &authorizer)
{
    Judgement judgement;
    if (sqlite3_bind_parameter_count(statement) != values.size()) {
        judgement.refusal = text("Ukaz s parametri (?, :ime, @ime, $ime) tu ni dovoljen!");
        return judgement;
    }
    QList<QByteArray> texts;
    bind(statement, values, texts);
    judgement.givesRows = sqlite3_column_count(statement) > 0;
    for (int c = 0; c < sqlite3_column_count(statement); ++c)
        judgement.columnNames << QString::fromUtf8(sqlite3_column_name(statement, c));
    judgement.refusal = refusalOfPrepared(db, statement, tool, catalogue, authorizer);
    if (tool == AdminConsole && judgement.refusal.isEmpty()) {
        findSecretColumns(statement, catalogue, judgement);
        readSecretValues(catalogue, judgement);
    }
    return judgement;
}

// What SQLite authorizes only while the statement runs (VACUUM INTO's file, a virtual table's
// own statements), on a copy that is thrown away afterwards.
QString runOnCopy(sqlite3 *copy, sqlite3_stmt *statement, Authorizer &authorizer)
{
    sqlite3_reset(statement);
    sqlite3_set_authorizer(copy, &Authorizer::callback, &authorizer);
    while (sqlite3_step(statement) == SQLITE_ROW) {
    }
    sqlite3_set_authorizer(copy, nullptr, nullptr);
    return denialText(authorizer.denial, authorizer.detail);
}

Judgement judgeOn(sqlite3 *db, const QString &sql, const QVariantList &values, Tool tool,
                  bool isCopy)
{
    const Catalogue catalogue(db);
    Authorizer authorizer(tool, catalogue, isCopy);
    sqlite3_set_authorizer(db, &Authorizer::callback, &authorizer);
    sqlite3_stmt *statement = nullptr;
    const SqliteSafety::Prepared prepared = SqliteSafety::prepareOne(db, sql.toUtf8(), &statement);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    Judgement judgement;
    if (prepared == SqliteSafety::Prepared::One) {
        judgement = judgePrepared(db, statement, values, tool, catalogue, authorizer);
        if (judgement.refusal.isEmpty() && isCopy)
            judgement.refusal = runOnCopy(db, statement, authorizer);
    } else if (prepared == SqliteSafety::Prepared::MoreThanOne)
        judgement.refusal = text("Dovoljen je le en cel ukaz naenkrat!");
    else if (prepared == SqliteSafety::Prepared::None)
        judgement.refusal = refusedText();
    else if (authorizer.denial != Denial::None)
        judgement.refusal = denialText(authorizer.denial, authorizer.detail);
    else
        judgement.refusal = unpreparedText(db);
    sqlite3_finalize(statement);
    return judgement;
}

// The statement as the server will read it, its values written in as literals; null when the
// server would read it otherwise (a character outside its code page).
QString serverText(const QString &sql, const QVariantList &values)
{
    const QString literal = values.isEmpty() ? sql : sqlWithLiterals(sql, values);
    static QTextCodec *const codec = QTextCodec::codecForName("Windows-1250");
    if (literal.isNull() || codec->toUnicode(codec->fromUnicode(literal)) != literal)
        return QString();
    return literal;
}

// Runs a statement judged before on the connection under the tool's authorizer alone.
QString runUnderAuthorizer(sqlite3 *db, Tool tool, const std::function<bool()> &execute)
{
    if (!db)
        return refusedText();
    const Catalogue catalogue(db, Catalogue::Programs::NotJudged);
    Authorizer authorizer(tool, catalogue);
    sqlite3_set_authorizer(db, &Authorizer::callback, &authorizer);
    const bool ok = execute();
    sqlite3_set_authorizer(db, nullptr, nullptr);
    if (authorizer.denial != Denial::None)
        return denialText(authorizer.denial, authorizer.detail);
    return ok ? QString() : refusedText();
}

Judgement refusedWith(const QString &refusal)
{
    Judgement judgement;
    judgement.refusal = refusal;
    return judgement;
}

} // namespace

QAny Judgement::masked(const QAny &rows) const
{
    const QAny shown = maskSecrets(QString(), rows);
    if ((secretColumns.isEmpty() && configValueColumns.isEmpty()) || shown.type() != QAny::List)
        return shown;
    // Columns whose keys meet in a row are masked together.
    QSet<QString> keys;
    QSet<QString> secretKeys;
    QSet<QString> configKeys;
    for (int c = 0; c < columnNames.size(); ++c) {
        const QString key = QAny::rowKey(columnNames.at(c));
        keys << key;
        if (secretColumns.contains(c))
            secretKeys << key;
        if (configValueColumns.contains(c))
            configKeys << key;
    }
    QAny result(QAny::List);
    for (int i = 0; i < shown.size(); ++i) {
        QAny row = shown.value(i).clone();
        const QStringList columns = row.keys();
        const bool asJudged = row.type() == QAny::Hash
            && QSet<QString>(columns.cbegin(), columns.cend()) == keys;
        if (row.type() != QAny::Hash)
            row = QAny(maskedSecretText());
        for (const QString &column : columns) {
            if (!asJudged || secretKeys.contains(column)
                || (configKeys.contains(column)
                    && secretValues.contains(row.value(column).toString())))
                row[column] = QAny(maskedSecretText());
        }
        result.append(row);
    }
    return result;
}

Judgement judge(const QString &sql, const QVariantList &values, Tool tool)
{
    // The station console's own rule, beside SQLite's judgement.
    if (tool == StationConsole && sql.contains(QLatin1String("delete"), Qt::CaseInsensitive))
        return refusedWith(text("Ukaz vsebuje besedo \"delete\"; ni izveden!"));
    if (dbAccess()->useLocal) {
        sqlite3 *live = SqliteSafety::handleOf(localDb()->connection());
        if (!live)
            return refusedWith(refusedText());
        return judgeOn(live, sql, values, tool, false);
    }
    const QString literal = serverText(sql, values);
    if (literal.isNull())
        return refusedWith(refusedText());
    const std::unique_ptr<SchemaCopy> copy = SchemaCopy::ofServer();
    if (!copy)
        return refusedWith(refusedText());
    return judgeOn(copy->handle(), literal, {}, tool, true);
}

Judgement judgeOn(const QSqlDatabase &connection, const QString &sql, const QVariantList &values,
                  Tool tool)
{
    sqlite3 *handle = SqliteSafety::handleOf(connection);
    if (!handle)
        return refusedWith(refusedText());
    return judgeOn(handle, sql, values, tool, false);
}

QString run(const QString &sql, Tool tool, QAny *rows, const QVariantList &values)
{
    const auto execute = [&sql, rows, &values] {
        if (!rows)
            return values.isEmpty() ? dbAccess()->exec(sql) : dbAccess()->exec(sql, values);
        const int failedBefore = dbAccess()->failedQueries();
        // plain query: the count of failed queries tells a failed read from no rows.
        *rows = values.isEmpty() ? dbAccess()->query(sql) : dbAccess()->query(sql, values);
        return dbAccess()->failedQueries() == failedBefore;
    };
    if (!dbAccess()->useLocal)
        return execute() ? QString() : refusedText();
    return runUnderAuthorizer(SqliteSafety::handleOf(localDb()->connection()), tool, execute);
}

QString runOn(const QSqlDatabase &connection, const QString &sql, Tool tool,
              const QVariantList &values)
{
    return runUnderAuthorizer(SqliteSafety::handleOf(connection), tool, [&] {
        QSqlQuery statement(connection);
        bool ok = statement.prepare(sql);
        for (const QVariant &value : values)
            statement.addBindValue(value);
        ok = ok && statement.exec();
        if (!ok)
            qCWarning(lcDb).noquote() << "SqlGuard::runOn()" << sqlStatementSummary(sql)
                                      << "SQLite error" << statement.lastError().nativeErrorCode();
        return ok;
    });
}

QString refusal(const QString &sql, const QVariantList &values, Tool tool)
{
    return judge(sql, values, tool).refusal;
}

bool isProgramsOwnTable(const QString &table)
{
    static const QSet<QString> tables = { QStringLiteral("logs"),
                                          QStringLiteral("vidlogs"),
                                          QStringLiteral("sqlite_sequence"),
                                          QStringLiteral("sqlite_stat1"),
                                          QStringLiteral("sqlite_stat4"),
                                          QStringLiteral("tableversion"),
                                          QStringLiteral("loginfail"),
                                          QStringLiteral("repnoclaim") };
    return tables.contains(nameKey(table.mid(table.lastIndexOf(QLatin1Char('.')) + 1)));
}

bool isProgramsOwnKey(const QString &key)
{
    static const QSet<QString> keys = { QStringLiteral("curzap"), QStringLiteral("curzapend") };
    return keys.contains(nameKey(key));
}

QString rowRefusal(const QString &table, const QString &key)
{
    if (!isConfigTable(table))
        return QString();
    if (isProgramsOwnKey(key))
        return denialText(Denial::LogWrite, key);
    if (!isSecretName(key))
        return QString();
    return text("Gesla in prijave (%1) se spreminjajo le v svojih oknih; ukaz ni izveden!")
        .arg(key);
}

QString rowRefusal(const QString &table, const QAny &row)
{
    const QStringList columns = row.keys();
    for (const QString &column : columns) {
        if (!isKeyColumn(column))
            continue;
        const QString refusal = rowRefusal(table, row.value(column).toString());
        if (!refusal.isEmpty())
            return refusal;
    }
    return QString();
}

} // namespace SqlGuard
