/*
 * Builds the database files of a new station from SQL scripts held in the program's resources, and
 * reads the same scripts back as statements or as lists of tables and columns. The setters only
 * record passwords and hash rounds; create() then checks, hashes, makes the folders and fills one
 * connection after another, so they must be called before it. The list in databases() drives the
 * whole run: which files exist, which aliases they are attached under and hence which scripts fill
 * them. A failing step puts its reason in m_errorText through fail() and returns false up the
 * chain, and create() then deletes the files if the filling had begun. The static readers need no
 * station folder and work from the resources alone.
 */
#include "stationschema.h"

#include "security/passwordhash.h"
#include "security/sqlitesafety.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

const char *const demoLastName = "Demo";
const char *const demoFirstName = "Kontrolor";
const char *const secondDemoLastName = "Demo";
// Holds a letter outside Latin-1, so this name has to be read with fromUtf8; QLatin1String would
// turn the two bytes of č into two wrong characters.
const char *const secondDemoFirstName = "Pomočnik";
// Logging in by password starts from the third typed character.
constexpr int minimumDemoPasswordLength = 3;
// NIST SP 800-63B's floor for a new password.
constexpr int minimumAdminPasswordLength = 8;

} // namespace

StationSchema::StationSchema(const QString &folder)
    : m_folder(folder),
      m_aloneRounds(PasswordHash::aloneRounds),
      m_inTurnRounds(PasswordHash::inTurnRounds)
{
}

// The flag, not the text, decides whether an inspector is added: an empty password given here is
// refused by checkPasswords() as too short instead of being skipped. The other password setters
// work the same way.
void StationSchema::setDemoPassword(const QString &password)
{
    m_withDemoInspector = true;
    m_demoPassword = password;
}

// Counts only together with setDemoPassword(): without the first inspector this password is
// neither checked, hashed nor stored.
void StationSchema::setSecondDemoPassword(const QString &password)
{
    m_withSecondDemoInspector = true;
    m_secondDemoPassword = password;
}

void StationSchema::setGlobalAdminPassword(const QString &password)
{
    m_withGlobalAdmin = true;
    m_globalAdminPassword = password;
}

void StationSchema::setStationAdminPassword(const QString &password)
{
    m_withStationAdmin = true;
    m_stationAdminPassword = password;
}

// Takes effect at the next create(), which passes the numbers to PasswordHash::make() without
// checking their range.
void StationSchema::setHashRounds(int aloneRounds, int inTurnRounds)
{
    m_aloneRounds = aloneRounds;
    m_inTurnRounds = inTurnRounds;
}

QString StationSchema::errorText() const
{
    return m_errorText;
}

// Must join the names in the order addInspector() stores them, LNAME then FNAME, here "Demo
// Kontrolor". The two-argument arg() fills both places at once, so a percent sign in a name could
// not be taken for a placeholder.
QString StationSchema::demoInspectorName()
{
    return QStringLiteral("%1 %2").arg(QLatin1String(demoLastName), QLatin1String(demoFirstName));
}

QString StationSchema::secondDemoInspectorName()
{
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(secondDemoLastName),
                                       QString::fromUtf8(secondDemoFirstName));
}

// The single list of what a station consists of. The order of the attachments is also the order in
// which fill() runs their scripts, and each alias must equal the schema prefix used in the scripts
// and the base name of its script.
QList<StationSchema::Database> StationSchema::databases()
{
    const auto sharedFiles = [](const QString &folder) {
        return QList<Attachment> { { QStringLiteral("orxL"), folder + "ORXnetLOC.s3db" },
                                   { QStringLiteral("orxG"), folder + "ORXnet.s3db" },
                                   { QStringLiteral("orxR"), folder + "ORXnetRES.s3db" } };
    };
    const Database field { QStringLiteral("teren/orx3Terminal.db"), QStringLiteral("terminal"),
                           sharedFiles(QStringLiteral("teren/")) };
    // Has no main file of its own, so the connection opens in memory and serves only to hold the
    // four attached files; the empty script name makes fill() skip the main script.
    const Database server { QString(), QString(),
                            QList<Attachment> {
                                { QStringLiteral("orxH"), QStringLiteral("server/HomolDB.db") } }
                                + sharedFiles(QStringLiteral("server/")) };
    return { field, server };
}

// Derived from databases(), so a file added there is at once covered by the check for an existing
// station, the making of folders and the removal after a failure. At present it gives eight names:
// the main file and three attachments under "teren/", and four attachments under "server/".
QStringList StationSchema::fileNames()
{
    QStringList names;
    for (const Database &database : databases()) {
        if (!database.mainFile.isEmpty())
            names << database.mainFile;
        for (const Attachment &attachment : database.attachments)
            names << attachment.fileName;
    }
    return names;
}

bool StationSchema::create()
{
    m_errorText.clear();
    // Must come first and return without removeFiles(): the files found belong to a station
    // already in use, and the clean-up would delete them by name.
    const QString existing = existingFile();
    if (!existing.isEmpty())
        return fail(QStringLiteral("A station already exists in %1 (%2 is there); it was left "
                                   "unchanged.")
                        .arg(QDir::toNativeSeparators(m_folder), existing));
    // Everything that can fail without a database is done before the first file is made, so a
    // refused password or a failed hash needs no clean-up. The order matters: the hashes are made
    // only from passwords that passed the check, and SQLite does not create missing folders.
    if (!checkPasswords() || !hashPasswords() || !makeFolders())
        return false;

    // The schema lives in a static library, whose resources are not registered by themselves.
    Q_INIT_RESOURCE(schema);
    // A failure in the second database also removes the finished files of the first, so a
    // half-made station cannot make the next create() refuse.
    for (const Database &database : databases()) {
        if (!createDatabase(database)) {
            removeFiles();
            return false;
        }
    }
    return true;
}

// Gives the first name found, relative to the station folder, for the error text; empty means that
// none of the files is there.
QString StationSchema::existingFile() const
{
    for (const QString &name : fileNames()) {
        if (QFileInfo::exists(path(name)))
            return name;
    }
    return QString();
}

// The login finds an inspector by the password alone, and checks the station administrator
// password before the global one: no two of them may be equal.
bool StationSchema::checkPasswords()
{
    // Lengths are QString sizes, so UTF-16 units and not bytes: "abc" just passes with 3.
    if (m_withDemoInspector && m_demoPassword.size() < minimumDemoPasswordLength)
        return fail(QStringLiteral("The demo password must have at least %1 characters.")
                        .arg(minimumDemoPasswordLength));
    if (m_withDemoInspector && m_withSecondDemoInspector
        && (m_secondDemoPassword.size() < minimumDemoPasswordLength
            || m_secondDemoPassword == m_demoPassword))
        return fail(QStringLiteral("The second demo password must have at least %1 characters "
                                   "and differ from the first.")
                        .arg(minimumDemoPasswordLength));
    if (m_withGlobalAdmin
        && (m_globalAdminPassword.size() < minimumAdminPasswordLength
            || isDemoInspectorPassword(m_globalAdminPassword)))
        return fail(QStringLiteral("The global administrator password must have at least %1 "
                                   "characters and differ from the demo inspectors' passwords.")
                        .arg(minimumAdminPasswordLength));
    // The two administrators' passwords are compared here alone, as the check above runs before
    // this one is known to be set. The comparison needs m_withGlobalAdmin, so that only a password
    // that will be stored counts.
    if (m_withStationAdmin
        && (m_stationAdminPassword.size() < minimumAdminPasswordLength
            || isDemoInspectorPassword(m_stationAdminPassword)
            || (m_withGlobalAdmin && m_stationAdminPassword == m_globalAdminPassword)))
        return fail(QStringLiteral("The station administrator password must have at least %1 "
                                   "characters and differ from the demo inspectors' and the "
                                   "global administrator's passwords.")
                        .arg(minimumAdminPasswordLength));
    return true;
}

// False when no demo inspector is to be made, and the second password is compared only if it was
// given along with the first, matching what addDemoInspector() stores.
bool StationSchema::isDemoInspectorPassword(const QString &password) const
{
    return m_withDemoInspector
        && (password == m_demoPassword
            || (m_withSecondDemoInspector && password == m_secondDemoPassword));
}

bool StationSchema::hashPasswords()
{
    // The demo password is hashed twice, because it is stored in two places with different costs.
    // As an inspector's password it gets the in-turn rounds, since a login that knows no name has
    // to try the inspectors one by one and the costs add up; as the picture password it is checked
    // alone and gets the other number.
    if (m_withDemoInspector
        && (!hash(m_demoPassword, m_inTurnRounds, m_demoPasswordHash, QStringLiteral("demo"))
            || !hash(m_demoPassword, m_aloneRounds, m_picturePasswordHash,
                     QStringLiteral("demo picture"))))
        return false;
    if (m_withDemoInspector && m_withSecondDemoInspector
        && !hash(m_secondDemoPassword, m_inTurnRounds, m_secondDemoPasswordHash,
                 QStringLiteral("second demo")))
        return false;
    if (m_withGlobalAdmin
        && !hash(m_globalAdminPassword, m_aloneRounds, m_globalAdminPasswordHash,
                 QStringLiteral("global administrator")))
        return false;
    return !m_withStationAdmin
        || hash(m_stationAdminPassword, m_aloneRounds, m_stationPasswordHash,
                QStringLiteral("station administrator"));
}

// An empty result from PasswordHash::make() counts as failure. It must not go any further, or an
// empty string would be stored as the hash.
bool StationSchema::hash(const QString &password, int rounds, QString &target, const QString &what)
{
    target = PasswordHash::make(password, rounds);
    return !target.isEmpty()
        || fail(QStringLiteral("The %1 password could not be hashed.").arg(what));
}

// Works from the files' own paths, so the station folder and its subfolders are made together.
// mkpath() also succeeds for a folder that already exists, so the repeated names do no harm.
bool StationSchema::makeFolders()
{
    for (const QString &name : fileNames()) {
        const QString folder = QFileInfo(path(name)).absolutePath();
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("Cannot create the folder %1.")
                            .arg(QDir::toNativeSeparators(folder)));
    }
    return true;
}

bool StationSchema::createDatabase(const Database &database)
{
    // A fresh name for each connection, because addDatabase() replaces an existing connection of
    // the same name, which would break another one still in use.
    const QString connectionName
        = QStringLiteral("stationschema-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        // The inner block makes the handle, and with it the last reference to the connection, go
        // away before removeDatabase(); Qt warns and leaves queries unusable when a connection is
        // removed while still referenced. The files are then closed too, which Windows requires
        // before removeFiles() can delete them.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(database.mainFile.isEmpty() ? QStringLiteral(":memory:")
                                                       : path(database.mainFile));
        if (!db.open())
            fail(
                QStringLiteral("Cannot open %1: %2").arg(database.mainFile, db.lastError().text()));
        else if (!SqliteSafety::harden(db))
            fail(QStringLiteral("Cannot set the defensive mode of %1").arg(database.mainFile));
        else
            ok = fill(db, database);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return ok;
}

bool StationSchema::fill(QSqlDatabase &db, const Database &database)
{
    // All files are attached before the transaction begins, so that it spans them all, and before
    // any script runs, because the statements name their tables by alias.
    for (const Attachment &attachment : database.attachments) {
        if (!attach(db, attachment))
            return false;
    }
    if (!db.transaction())
        return fail(QStringLiteral("Cannot begin a transaction: ") + db.lastError().text());

    // From here on each step runs only while ok is still true. The first failure therefore skips
    // all the rest, and its error text is not overwritten by a later one.
    bool ok = database.mainScript.isEmpty() || runScript(db, database.mainScript);
    for (const Attachment &attachment : database.attachments) {
        for (const QString &script : scriptNames(attachment.alias))
            ok = ok && runScript(db, script);
    }
    // The passwords come after the scripts, which create the tables that they go into.
    ok = ok && (!m_withDemoInspector || addDemoInspector(db));
    ok = ok
        && (!m_withGlobalAdmin
            || addConfigPassword(db, QStringLiteral("orxG.config"), QStringLiteral("ADMIN"),
                                 m_globalAdminPasswordHash, QStringLiteral("global administrator")));
    ok = ok
        && (!m_withStationAdmin
            || addConfigPassword(db, QStringLiteral("orxL.config"), QStringLiteral("STATPASS"),
                                 m_stationPasswordHash, QStringLiteral("station administrator")));
    if (ok && db.commit())
        return true;

    // Still true here only if the commit itself failed; the scripts and inserts have set their own
    // text. The text is taken before the rollback, which could replace the connection's last
    // error.
    if (ok)
        fail(QStringLiteral("Cannot commit: ") + db.lastError().text());
    db.rollback();
    return false;
}

bool StationSchema::attach(QSqlDatabase &db, const Attachment &attachment)
{
    QSqlQuery query(db);
    // A schema name cannot be bound as a parameter, so the alias is joined into the text; it comes
    // only from the fixed list in databases(). The file name is a value and is bound, so quotes in
    // the folder's path need no escaping.
    query.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + attachment.alias);
    query.addBindValue(path(attachment.fileName));
    if (query.exec())
        return true;
    return fail(
        QStringLiteral("Cannot attach %1: %2").arg(attachment.fileName, query.lastError().text()));
}

// Runs the statements one at a time, since Qt's SQLite driver refuses a text that holds several.
// It stops at the first error and quotes the first 80 characters of the statement; undoing the
// earlier ones is left to the rollback in fill().
bool StationSchema::runScript(QSqlDatabase &db, const QString &name)
{
    const std::optional<QString> script = scriptText(name);
    if (!script)
        return fail(
            QStringLiteral("The schema :/schema/%1.sql is missing from the program.").arg(name));

    const QStringList statements = splitStatements(*script);
    for (const QString &statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(statement))
            return fail(QStringLiteral("%1.sql: %2 in: %3")
                            .arg(name, query.lastError().text(), statement.left(80)));
    }
    return true;
}

QStringList StationSchema::scriptNames(const QString &alias)
{
    QStringList names { alias };
    // Sorted by name, so the seed scripts run in the same order everywhere. A file "orxG-a.sql"
    // gives "seed/orxG-a": chopped(4) drops the ".sql" that scriptText() adds again.
    const QStringList seeds
        = QDir(QStringLiteral(":/schema/seed"))
              .entryList({ alias + QStringLiteral("-*.sql") }, QDir::Files, QDir::Name);
    for (const QString &seed : seeds)
        names << QStringLiteral("seed/") + seed.chopped(4);
    return names;
}

std::optional<QString> StationSchema::scriptText(const QString &name)
{
    QFile file(QStringLiteral(":/schema/%1.sql").arg(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

// For "orxG.evaleuro6" the part before the dot selects the scripts and the full name goes into the
// pattern. The space or bracket required after the name keeps out longer names that begin alike.
// The wording must fit exactly: a script line with "CREATE TABLE IF NOT EXISTS" or "INSERT OR
// REPLACE INTO" is not found.
QStringList StationSchema::tableStatements(const QString &table)
{
    return scriptStatements(table.section(QLatin1Char('.'), 0, 0),
                            QRegularExpression(QStringLiteral("^(CREATE TABLE|INSERT INTO) %1[ (]")
                                                   .arg(QRegularExpression::escape(table)),
                                               QRegularExpression::CaseInsensitiveOption));
}

// SQLite wants the schema before the index name and the table without it, so "orxR.testres" is
// taken apart and looked for as "orxR.<index> ON testres". Only indexes written with exactly these
// words are found, so not a CREATE UNIQUE INDEX.
QStringList StationSchema::indexStatements(const QString &table)
{
    const QString schema = table.section(QLatin1Char('.'), 0, 0);
    return scriptStatements(
        schema,
        QRegularExpression(QStringLiteral("^CREATE INDEX IF NOT EXISTS %1\\.\\w+ ON %2[ (]")
                               .arg(QRegularExpression::escape(schema),
                                    QRegularExpression::escape(table.section(QLatin1Char('.'), 1))),
                           QRegularExpression::CaseInsensitiveOption));
}

QStringList StationSchema::scriptStatements(const QString &alias, const QRegularExpression &target)
{
    // Repeated here because the static readers can be called without create() having run;
    // registering the resources again does no harm.
    Q_INIT_RESOURCE(schema);
    QStringList statements;
    for (const QString &name : scriptNames(alias)) {
        const QStringList all = splitStatements(scriptText(name).value_or(QString()));
        for (const QString &statement : all) {
            // The patterns are anchored at the start, which works because splitStatements() drops
            // leading comments and trims each statement.
            if (target.match(statement).hasMatch())
                statements << statement;
        }
    }
    return statements;
}

// Read once, on the first call, and kept until the program ends, so the reference stays valid. An
// empty list from a failed reading is kept as well.
const QList<StationSchema::Table> &StationSchema::tables()
{
    static const QList<Table> tables = readTables();
    return tables;
}

// The schema's tables made in memory, each script's CREATE TABLE statements alone.
QList<StationSchema::Table> StationSchema::readTables()
{
    Q_INIT_RESOURCE(schema);
    // Pairs of schema and script. They differ only for the field edition's main file, whose tables
    // carry no alias of their own and so land in "main".
    const QList<QPair<QString, QString>> scripts = {
        { QStringLiteral("main"), QStringLiteral("terminal") },
        { QStringLiteral("orxH"), QStringLiteral("orxH") },
        { QStringLiteral("orxL"), QStringLiteral("orxL") },
        { QStringLiteral("orxG"), QStringLiteral("orxG") },
        { QStringLiteral("orxR"), QStringLiteral("orxR") },
    };
    const QString connectionName
        = QStringLiteral("stationschema-tables-") + QUuid::createUuid().toString();
    QList<Table> tables;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(QStringLiteral(":memory:"));
        bool ok = db.open() && SqliteSafety::harden(db);
        for (const auto &script : scripts) {
            QSqlQuery query(db);
            // Each ATTACH of ':memory:' opens a separate empty database, so tables of the same
            // name in two schemas do not clash. "main" exists with the connection and is not
            // attached.
            ok = ok
                && (script.first == QLatin1String("main")
                    || query.exec(QStringLiteral("ATTACH DATABASE ':memory:' AS ") + script.first));
            const QStringList statements
                = splitStatements(scriptText(script.second).value_or(QString()));
            for (const QString &statement : statements) {
                // Rows and indexes are left out, as only the names of tables and columns are
                // wanted; the seed scripts are not read at all.
                if (statement.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
                    ok = ok && query.exec(statement);
            }
            if (ok)
                tables << tablesOf(db, script.first);
        }
        if (!ok) {
            qWarning() << "StationSchema::tables() the schema could not be read"
                       << db.lastError().text();
            // Drops the schemas read before the failure, so that callers get either the full list
            // or none.
            tables.clear();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    return tables;
}

QList<StationSchema::Table> StationSchema::tablesOf(QSqlDatabase &db, const QString &schema)
{
    QList<Table> tables;
    QSqlQuery names(db);
    names.exec(
        QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' ORDER BY name")
            .arg(schema));
    while (names.next()) {
        Table table { schema, names.value(0).toString(), {} };
        QSqlQuery columns(db);
        columns.exec(QStringLiteral("PRAGMA %1.table_info(\"%2\")").arg(schema, table.name));
        // Column 1 of table_info is the column's name, and the rows come in the order of the
        // declaration.
        while (columns.next())
            table.columns << columns.value(1).toString();
        tables << table;
    }
    return tables;
}

bool StationSchema::addDemoInspector(QSqlDatabase &db)
{
    if (!addInspector(db, QString::fromLatin1(demoLastName), QString::fromLatin1(demoFirstName),
                      m_demoPasswordHash))
        return false;
    if (m_withSecondDemoInspector
        && !addInspector(db, QString::fromUtf8(secondDemoLastName),
                         QString::fromUtf8(secondDemoFirstName), m_secondDemoPasswordHash))
        return false;
    // The demo station's picture password is the demo password; a station made without one
    // has none until an administrator sets it.
    return addConfigPassword(db, QStringLiteral("orxL.config"), QStringLiteral("VIDPASS"),
                             m_picturePasswordHash, QStringLiteral("demo picture"));
}

bool StationSchema::addInspector(QSqlDatabase &db, const QString &lastName,
                                 const QString &firstName, const QString &passwordHash)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "INSERT INTO orxL.inspector (LNAME, FNAME, PASS, STATUS) VALUES (?, ?, ?, 1)"));
    query.addBindValue(lastName);
    query.addBindValue(firstName);
    query.addBindValue(passwordHash);
    if (query.exec())
        return true;
    return fail(QStringLiteral("Cannot add the demo inspector: ") + query.lastError().text());
}

bool StationSchema::addConfigPassword(QSqlDatabase &db, const QString &table, const QString &key,
                                      const QString &passwordHash, const QString &what)
{
    QSqlQuery query(db);
    // The table name cannot be bound and is one of the fixed names passed by fill() and
    // addDemoInspector(). With a unique KEY, OR REPLACE lets the password take the place of a row
    // that a seed script put there.
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (KEY, VALUE) VALUES (?, ?)").arg(table));
    query.addBindValue(key);
    query.addBindValue(passwordHash);
    if (query.exec())
        return true;
    return fail(QStringLiteral("Cannot set the %1 password: ").arg(what) + query.lastError().text());
}

// Returns false so that a caller can record the reason and leave in one statement. The text
// replaces any earlier one, so a failure should be reported once, where it happens.
bool StationSchema::fail(const QString &text)
{
    m_errorText = text;
    return false;
}

void StationSchema::removeFiles() const
{
    // Only reached after existingFile() found none of these, so every one left is ours.
    for (const QString &name : fileNames())
        QFile::remove(path(name));
}

QString StationSchema::path(const QString &fileName) const
{
    return QDir(m_folder).filePath(fileName);
}

// Walks the script once, character by character, and cuts at each semicolon outside quotes. From
// "A 'it''s;'; B" come "A 'it''s;'" and "B". Since such a semicolon always ends a statement, a
// script cannot hold a trigger, whose body has semicolons of its own.
QStringList StationSchema::splitStatements(const QString &script)
{
    QStringList statements;
    QString statement;
    const auto finishStatement = [&]() {
        // Text that is blank after trimming is dropped, so a doubled semicolon or a comment at the
        // end of a script gives no empty statement.
        const QString text = statement.trimmed();
        if (!text.isEmpty())
            statements << text;
        statement.clear();
    };

    QChar closingQuote; // set while inside a literal or a quoted name
    for (int i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (!closingQuote.isNull()) {
            // A doubled quote closes and at once reopens, so it needs no case of its own.
            statement += c;
            if (c == closingQuote)
                closingQuote = QChar();
            continue;
        }
        const QStringRef rest = script.midRef(i);
        if (rest.startsWith(QLatin1String("--"))) {
            const int end = script.indexOf(QLatin1Char('\n'), i);
            // Stops one short of the line's end, so that the loop's own step lands on the newline
            // and copies it; the words before and after the comment stay apart. Without a newline
            // the comment runs to the end and the loop finishes.
            i = end < 0 ? script.size() : end - 1;
            continue;
        }
        if (rest.startsWith(QLatin1String("/*"))) {
            const int end = script.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? script.size() : end + 1;
            statement += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char(';')) {
            finishStatement();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            closingQuote = c;
        else if (c == QLatin1Char('['))
            closingQuote = QLatin1Char(']');
        statement += c;
    }
    // Takes in a last statement that has no semicolon after it.
    finishStatement();
    return statements;
}
