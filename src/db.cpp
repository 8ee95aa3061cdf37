/*
 * Runs the program's SQL either on local SQLite files or through the server. DataBase opens the
 * terminal's file and attaches the station files to the same connection, so one statement or
 * transaction can reach across them by schema name. DbAccess owns a local and a server object and
 * sends its calls to one of them by useLocal, telling an observer about statements and counting
 * failed queries, because Null means different things on the two sides. Apart from these,
 * isStationFile decides by content and by file identity whether a path is one of the station's
 * databases.
 */
#include "db.h"

#include "dates.h"
#include "globals.h"
#include "servercon.h"
#include "security/sqlitesafety.h"
#include "stationschema.h"
#include "util.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

#include <sys/stat.h>

namespace {

const char TerminalFile[] = "teren/orx3Terminal.db";

// The file is relative to the program's folder; the alias is the schema name that statements put
// before a table, as in orxL.logs, so changing it breaks those statements.
struct AttachedFile
{
    const char *file;
    const char *alias;
};

const AttachedFile StationFiles[] = {
    { "teren/ORXnetLOC.s3db", "orxL" },
    { "teren/ORXnet.s3db", "orxG" },
    { "teren/ORXnetRES.s3db", "orxR" },
};

// The UNIQUE idx is what termLog relies on: its INSERT OR REPLACE overwrites the row that already
// holds the index, which keeps the table bounded.
const char CreateTerminalLog[] = "CREATE TABLE IF NOT EXISTS logs (idx INTEGER UNIQUE, user text, "
                                 "ftimestamp INTEGER, llevel INTEGER, lgroup INTEGER, "
                                 "fmessage TEXT, data TEXT)";

// SQLite's message may quote a value of the statement or of a row, a secret among them: a
// failure is logged by its code only, beside the statement's summary.
QString errorCode(const QSqlError &error)
{
    return QStringLiteral("SQLite error %1").arg(error.nativeErrorCode());
}

// A type outside these is still logged by logRowStatement, but with an empty word.
bool isDatabaseLogType(int type)
{
    return type == LogEvent || (type >= LogWarning && type <= LogSystem);
}

// Each object its own connection: a second one in the process (another workstation of a test,
// a tool beside the program) leaves the first one's open.
QString newConnectionName()
{
    // addDatabase with a name already in use replaces the earlier connection, so names must not
    // repeat. The counter is atomic and returns its old value, which makes the first name
    // "orx-local-1".
    static QAtomicInt opened;
    return QStringLiteral("orx-local-%1").arg(opened.fetchAndAddRelaxed(1) + 1);
}

} // namespace

// The position is the type's number, so the order must follow LogType. The closing nullptr marks
// the end and is left out of the count in logTypeWord.
const char *const LogTypeWords[]
    = { "EVENT",  "TEST",    "WARNING", "ERROR", "RESULT", "SYSTEM", "SRV.ERROR",
        "APPMSG", "APPEVAL", "LOGS",    "PICT",  "PASS",   "",       nullptr };

QString logTypeWord(int type)
{
    const int words = int(sizeof(LogTypeWords) / sizeof(LogTypeWords[0])) - 1;
    if (type < 0 || type >= words)
        return QString();
    return QString::fromLatin1(LogTypeWords[type]);
}

// The four texts go in with a single arg() call, which fills the places in one pass; with chained
// calls a "%4" inside a logged text would be taken for a place. The table name is inserted as it
// stands.
QString logRowInsert(const QString &table, const QString &word, const QString &text)
{
    const QString now = QDateTime::currentDateTime().toString(StoredDateTimeFormat);
    return QStringLiteral("INSERT INTO %1(LTIME,LTYPE,LTEXT) values (%2,%3,%4)")
        .arg(table, sqlString(now), sqlString(word), sqlString(text));
}

QString logRowStatement(const QString &text, LogType type)
{
    const QString word = isDatabaseLogType(type) ? logTypeWord(type) : QString();
    return logRowInsert(QStringLiteral("orxL.logs"), word, text);
}

namespace {

// The same file whatever the path's spelling: a link, a hard link or another relative path.
bool isSameFile(const QString &path, const QString &other)
{
    // stat() follows links, and device and inode together identify a file. A path that can't be
    // read matches nothing, not even itself.
    struct stat first = {};
    struct stat second = {};
    return ::stat(QFile::encodeName(path).constData(), &first) == 0
        && ::stat(QFile::encodeName(other).constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The file's tables by name, each with its columns, names case-folded; empty when it has none or
// is no database.
QHash<QString, QSet<QString>> tablesOfFile(const QSqlDatabase &db)
{
    QHash<QString, QSet<QString>> tables;
    QSqlQuery names(db);
    if (!names.exec(QStringLiteral("select name from sqlite_master where type = 'table'")))
        return tables;
    while (names.next()) {
        const QString name = names.value(0).toString();
        // The reference stays valid through the inner loop because nothing is added to tables
        // until the next name.
        QSet<QString> &columns = tables[name.trimmed().toCaseFolded()];
        QSqlQuery info(db);
        // The name comes from the file being examined and may hold blanks or quotes, so it is
        // quoted as an identifier.
        info.exec(QStringLiteral("pragma table_info(%1)").arg(sqlIdentifier(name)));
        while (info.next())
            columns << info.value(1).toString().trimmed().toCaseFolded();
    }
    return tables;
}

// Whether the file holds every table of one of the station's databases, each with at least its
// columns, as the program makes them: a station database whatever the file is named or where it
// lies (the database server's, a copy of one).
bool holdsStationDatabase(const QString &path)
{
    // Pointers to the tables are kept past the loop, so tables() must return a container that
    // outlives this function. A schema gets its list with its first table, so no list is empty and
    // all_of below can't succeed on nothing.
    QHash<QString, QList<const StationSchema::Table *>> bySchema;
    for (const StationSchema::Table &table : StationSchema::tables()) {
        // SQLite makes its own tables as it needs them.
        if (!table.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            bySchema[table.schema] << &table;
    }
    const QString connectionName = newConnectionName();
    QHash<QString, QSet<QString>> tables;
    {
        // The block ends the life of db before removeDatabase, which requires that no handle to
        // the connection is left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
        // Read-only, so looking at a path neither creates a missing file nor changes an existing
        // one.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open() && SqliteSafety::harden(db))
            tables = tablesOfFile(db);
    }
    QSqlDatabase::removeDatabase(connectionName);
    // Further tables or columns in the file don't matter; a missing one does. A file that could
    // not be opened leaves tables empty and fails here.
    const auto holds = [&tables](const StationSchema::Table *table) {
        const auto found = tables.constFind(table->name.toCaseFolded());
        return found != tables.cend()
            && std::all_of(table->columns.cbegin(), table->columns.cend(),
                           [&found](const QString &column) {
                               return found->contains(column.toCaseFolded());
                           });
    };
    return std::any_of(bySchema.cbegin(), bySchema.cend(),
                       [&holds](const QList<const StationSchema::Table *> &schema) {
                           return std::all_of(schema.cbegin(), schema.cend(), holds);
                       });
}

} // namespace

// Content is checked first, which also finds copies under other names. The comparison by identity
// then catches a station file whose tables are incomplete or unreadable.
bool isStationFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (holdsStationDatabase(path))
        return true;
    QStringList files { programFile(TerminalFile) };
    for (const AttachedFile &station : StationFiles)
        files << programFile(station.file);
    // Adds the files the connection really has open, whose path is the third column of
    // database_list. A database without a file has an empty path there, which isSameFile never
    // matches.
    if (DataBase *local = localDb()) {
        QSqlQuery list(local->connection());
        if (list.exec(QStringLiteral("pragma database_list"))) {
            while (list.next())
                files << list.value(2).toString();
        }
    }
    return std::any_of(files.cbegin(), files.cend(),
                       [&path](const QString &file) { return isSameFile(path, file); });
}

QString serverDbPath()
{
    const QString path = programSetting(QStringLiteral("SERVER/DBPATH")).toString();
    return path.isEmpty() ? QStringLiteral("HomolDB.db") : path;
}

// ---- DataBase -------------------------------------------------------------------------------

DataBase::DataBase()
    : QObject(nullptr),
      db(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), newConnectionName())),
      logIdx(0),
      logIdxLimit(100000)
{
    db.setDatabaseName(QDir::toNativeSeparators(programFile(TerminalFile)));
    // harden() comes before the first statement on the connection. If either step fails, the
    // connection is closed and nothing is attached; the object still exists, and its later
    // statements fail and are logged.
    if (!db.open() || !SqliteSafety::harden(db)) {
        qWarning().noquote() << "DataBase::Database() can't open client.db" << db.databaseName()
                             << errorCode(db.lastError());
        db.close();
        return;
    }
    // The table must exist before readLogIdx asks for its newest row. Without a schema name, logs
    // means the table of the main file, not orxL.logs.
    exec(CreateTerminalLog);
    attachStationFiles();
    readLogIdx();
}

DataBase::~DataBase()
{
    // The name is taken while db still refers to the connection. Assigning an empty QSqlDatabase
    // then drops this object's handle, without which removeDatabase would find the connection in
    // use.
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

// The copy is a handle to the same connection, so statements run on it share its transaction and
// attached files. It must not be kept after this object is gone.
QSqlDatabase DataBase::connection() const
{
    return db;
}

// The files are resolved against the program's folder, like the main file.
void DataBase::attachStationFiles()
{
    // A file that can't be attached is logged by exec(), and the loop goes on with the others.
    for (const AttachedFile &station : StationFiles) {
        exec(QStringLiteral("attach database %1 as '%2'")
                 .arg(sqlString(programFile(station.file)), station.alias));
    }
}

// The bare idx beside max() comes from the newest row; an empty table yields NULL, read as 0.
void DataBase::readLogIdx()
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT idx,max(ftimestamp) FROM logs")) || !query.next())
        return;
    // The next index follows the newest row's: 41 gives 42, and 99999 reaches the limit and gives
    // 0. An empty table starts at 1, a failed read leaves the 0 of the constructor.
    logIdx = query.value(0).toLongLong() + 1;
    if (logIdx >= logIdxLimit)
        logIdx = 0;
}

// Shared end of both query() forms: Null stands for a failure, while a result without rows comes
// from fromSqlQuery.
QAny DataBase::rowsOf(QSqlQuery &query, bool ok)
{
    if (!ok) {
        qWarning().noquote() << "DataBase::query()" << sqlStatementSummary(query.lastQuery())
                             << errorCode(query.lastError());
        return QAny(QAny::Null);
    }
    const QAny rows = QAny::fromSqlQuery(query);
    // A step that fails after the first rows ends the rows as if they were all.
    if (query.lastError().isValid()) {
        qWarning().noquote() << "DataBase::query()" << sqlStatementSummary(query.lastQuery())
                             << errorCode(query.lastError());
        return QAny(QAny::Null);
    }
    return rows;
}

QAny DataBase::query(const QString &sql)
{
    QSqlQuery query(db);
    // Must be set before the statement runs. The rows are read once from first to last, so the
    // driver needn't cache them for moving back.
    query.setForwardOnly(true);
    const bool ok = query.exec(sql);
    return rowsOf(query, ok);
}

QAny DataBase::query(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const bool ok = prepareAndBind(query, sql, values) && query.exec();
    return rowsOf(query, ok);
}

bool DataBase::exec(const QString &sql)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    qWarning().noquote() << "DataBase::exec()" << sqlStatementSummary(sql)
                         << errorCode(query.lastError());
    return false;
}

bool DataBase::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db);
    if (prepareAndBind(query, sql, values) && query.exec())
        return true;
    qWarning().noquote() << "DataBase::exec()" << sqlStatementSummary(sql)
                         << errorCode(query.lastError());
    return false;
}

// Values are bound by position, so their order must be that of the question marks. A wrong number
// of them doesn't show here but when the statement is executed.
bool DataBase::prepareAndBind(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return true;
}

void DataBase::log(const QString &text, LogType type)
{
    // The outcome is not passed on: a log row that can't be written leaves only the warning from
    // exec().
    exec(logRowStatement(text, type));
}

// Keys that are no column of the table are skipped, so a record may carry extra fields: ID and a
// made-up FOO give "(ID) VALUES (?)". This check also keeps unknown names out of the statement,
// where names stand unbound.
bool DataBase::insert(const QString &table, QAny record)
{
    if (record.type() != QAny::Hash)
        return false;
    const QSqlRecord columns = db.record(table);
    QStringList names;
    QStringList placeholders;
    QVariantList values;
    const QStringList keys = record.keys();
    for (const QString &key : keys) {
        if (columns.indexOf(key) < 0)
            continue;
        names << key;
        placeholders << QStringLiteral("?");
        values << record.value(key).toVariant();
    }
    // Also reached when the table can't be found, since its record then has no columns.
    if (names.isEmpty())
        return false;

    QSqlQuery query(db);
    const QString sql
        = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(table, names.join(QLatin1Char(',')), placeholders.join(QLatin1Char(',')));
    if (prepareAndBind(query, sql, values) && query.exec())
        return true;
    qWarning().noquote() << "DataBase::insert()" << errorCode(query.lastError());
    return false;
}

// The record must hold keyField, spelled exactly the same, because the where clause takes its
// value and the comparison that keeps it out of the assignments heeds case. Values are written as
// text literals, unlike the bound ones of insert(). True means that the statement ran, not that a
// row matched.
bool DataBase::update(const QString &table, const QString &keyField, QAny record)
{
    if (record.type() != QAny::Hash)
        return false;
    const QSqlRecord columns = db.record(table);
    QStringList assignments;
    const QStringList keys = record.keys();
    for (const QString &key : keys) {
        if (columns.indexOf(key) < 0 || key == keyField)
            continue;
        assignments << key + QLatin1Char('=') + sqlString(record.value(key).toString());
    }
    if (assignments.isEmpty())
        return false;
    return exec(QStringLiteral("update %1 set %2 where %3=%4")
                    .arg(table, assignments.join(QLatin1Char(',')), keyField,
                         sqlString(record.value(keyField).toString())));
}

// Covers the attached files too, as they share the connection. SQLite doesn't nest transactions,
// so a second begin before commit or rollback fails.
bool DataBase::transaction()
{
    if (db.transaction())
        return true;
    qWarning().noquote() << "DataBase::transaction()" << errorCode(db.lastError());
    return false;
}

// A refused commit is rolled back, as on the server: the transaction is over either way.
bool DataBase::commit()
{
    if (db.commit())
        return true;
    qWarning().noquote() << "DataBase::commit()" << errorCode(db.lastError());
    // After a refused commit SQLite can leave the transaction open, and the next transaction()
    // would then fail.
    rollback();
    return false;
}

bool DataBase::rollback()
{
    if (db.rollback())
        return true;
    qWarning().noquote() << "DataBase::rollback()" << errorCode(db.lastError());
    return false;
}

// The table works as a ring: once idx has come round, the row with the same index is replaced, so
// it holds at most logIdxLimit indexes. The bound values below follow the order of the column
// list.
bool DataBase::termLog(int llevel, int lgroup, qint64 ftimestamp, const QString &fmessage,
                       QAny data)
{
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("INSERT OR REPLACE INTO logs (idx, user,ftimestamp, llevel, "
                                      "lgroup, fmessage, data) VALUES(?,?,?,?,?,?,?)")))
        return false;
    QAny wrapped(QAny::Hash);
    wrapped.insert(QStringLiteral("data"), data);
    query.addBindValue(logIdx);
    query.addBindValue(currentUser().fullName);
    query.addBindValue(ftimestamp);
    query.addBindValue(llevel);
    query.addBindValue(lgroup);
    query.addBindValue(fmessage);
    // A value is stored as JSON under the key "data", Null as an empty text, so a reader must
    // allow for both.
    query.addBindValue(data.type() == QAny::Null ? QString() : wrapped.toJson());
    if (!query.exec())
        return false;
    // Moved on only after a stored row, so a failed one leaves no gap; after 99999 the next index
    // is 0.
    if (++logIdx >= logIdxLimit)
        logIdx = 0;
    return true;
}

bool DataBase::termLog(int llevel, int lgroup, const QString &fmessage)
{
    return termLog(llevel, lgroup, fmessage, QAny(QAny::Null));
}

bool DataBase::termLog(int llevel, int lgroup, const QString &fmessage, QAny data)
{
    // The time is in milliseconds since the epoch, the unit termLogSince compares with.
    return termLog(llevel, lgroup, QDateTime::currentMSecsSinceEpoch(), fmessage, data);
}

QAny DataBase::termLogSince(qint64 ftimestamp)
{
    return query(
        QStringLiteral("SELECT * FROM logs WHERE ftimestamp > %1 ORDER BY idx").arg(ftimestamp));
}

QAny DataBase::queryCodec(const QString &sql, const QString &codecName)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        return QAny(QAny::Null);
    return QAny::fromSqlQuery(query, codecName);
}

// ---- DbAccess -------------------------------------------------------------------------------

DbAccess::DbAccess(bool useLocal)
    : local(std::make_unique<DataBase>()),
      server(std::make_unique<DataBaseSer>(nullptr)),
      useLocal(useLocal)
{
}

// Defined here because unique_ptr needs the complete types of DataBase and DataBaseSer to delete
// them.
DbAccess::~DbAccess() = default;

bool DbAccess::exec(const QString &sql)
{
    // Announced before it runs, so the observer hears of statements that fail as well.
    announce(sql);
    return useLocal ? local->exec(sql) : server->exec(sql);
}

bool DbAccess::exec(const QString &sql, const QVariantList &values)
{
    announce(sql);
    return useLocal ? local->exec(sql, values) : server->exec(sql, values);
}

ExecAnswer DbAccess::execAnswer(const QString &sql, const QVariantList &values)
{
    announce(sql);
    if (useLocal)
        return local->exec(sql, values) ? ExecAnswer::Done : ExecAnswer::NotDone;
    return server->execAnswer(sql, values);
}

QAny DbAccess::query(const QString &sql)
{
    announce(sql);
    return counted(useLocal ? local->query(sql) : server->query(sql));
}

QAny DbAccess::query(const QString &sql, const QVariantList &values)
{
    announce(sql);
    return counted(useLocal ? local->query(sql, values) : server->query(sql, values));
}

// Gives callers one meaning for both sides: Null for a failure, a list otherwise. The failure is
// seen by the counter having moved, not by the rows: a server query without rows returns Null,
// leaves the counter alone and becomes an empty list here.
QAny DbAccess::answeredQuery(const QString &sql, const QVariantList &values)
{
    const int failedBefore = failedQueryCount;
    const QAny rows = values.isEmpty() ? query(sql) : query(sql, values);
    if (failedQueryCount != failedBefore)
        return QAny(QAny::Null);
    return rows.type() == QAny::List ? rows : QAny(QAny::List);
}

// Locally Null is a failure; on the server Null is also no rows, unless the query failed.
void DbAccess::setStatementObserver(std::function<void(const QString &sql)> observer)
{
    // Replaces the observer set before; an empty function turns the announcements off.
    statementObserver = std::move(observer);
}

void DbAccess::announce(const QString &sql) const
{
    if (statementObserver)
        statementObserver(sql);
}

// lastQueryFailed() speaks of the latest server query, so it has to be asked right after it,
// before another one runs.
QAny DbAccess::counted(const QAny &rows)
{
    if (rows.type() == QAny::Null && (useLocal || server->lastQueryFailed()))
        ++failedQueryCount;
    return rows;
}

void DbAccess::log(const QString &text, LogType type)
{
    if (useLocal)
        local->log(text, type);
    else
        server->log(text, type);
}

bool DbAccess::insert(const QString &table, QAny record)
{
    // The statement is built further down, so the observer gets a short form that names the table
    // but neither columns nor values.
    announce(QStringLiteral("insert into %1").arg(table));
    return useLocal ? local->insert(table, record) : server->insert(table, record);
}

bool DbAccess::transaction()
{
    return useLocal ? local->transaction() : server->transaction();
}

bool DbAccess::commit()
{
    return useLocal ? local->commit() : server->commit();
}

bool DbAccess::rollback()
{
    return useLocal ? local->rollback() : server->rollback();
}

// False whenever the local files are in use; there a Null result already tells the failure.
bool DbAccess::serverQueryFailed() const
{
    return !useLocal && server->lastQueryFailed();
}

bool DbAccess::update(const QString &table, const QString &keyField, QAny record)
{
    return useLocal ? local->update(table, keyField, record)
                    : server->update(table, keyField, record);
}
