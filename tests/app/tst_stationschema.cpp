/*
 * Checks the databases that StationSchema makes for a new station: their tables, columns and first
 * rows, the stored password hashes, and the cases it must refuse. A test makes a station in a
 * temporary folder, mostly through createStation(), then opens it with openEdition() and compares
 * what plain SQL reads back. The refusal tests look at the error text and at what lies in the
 * folder afterwards. The last test runs the command line tool as a process of its own and inspects
 * its output and files in the same way. Tests share one named database connection, so cleanup()
 * has to drop it before the next test opens its own.
 */
#include "security/passwordhash.h"
#include "stationschema.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Qt keeps connections by name for the whole process. With a name of its own the connection stays
// apart from the default one, and cleanup() can find it without a handle from the test.
const QString connectionName = QStringLiteral("tst_stationschema");
// Enough for the checks of the stations made here; the tool keeps the program's defaults.
constexpr int CheapRounds = 1000;

// The hash rounds written in a stored password, so that the tool's work factor can be checked
// without timing it.
int roundsOf(const QString &stored)
{
    // The rounds are the second of the fields parted by '$': "x$600000$y" gives 600000. Text
    // without such a field gives 0, which no check here expects.
    return stored.section(QLatin1Char('$'), 1, 1).toInt();
}

// The station's files opened the way each edition opens them: the field edition's main file
// with its three files attached, the server's four files attached to a connection of their own.
QSqlDatabase openEdition(const QString &folder, const QString &edition)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    const QDir dir(folder);
    // The alias and the file name at the same index belong together, so both lists have to be
    // changed in step.
    QStringList aliases { QStringLiteral("orxL"), QStringLiteral("orxG"), QStringLiteral("orxR") };
    QStringList files { QStringLiteral("ORXnetLOC.s3db"), QStringLiteral("ORXnet.s3db"),
                        QStringLiteral("ORXnetRES.s3db") };
    if (edition == QLatin1String("teren")) {
        db.setDatabaseName(dir.filePath(QStringLiteral("teren/orx3Terminal.db")));
    } else {
        // The server edition has no main file: an empty database in memory carries the connection,
        // and the fourth file, HomolDB.db, is attached as orxH. Prepending to both lists keeps
        // their indexes in step.
        db.setDatabaseName(QStringLiteral(":memory:"));
        aliases.prepend(QStringLiteral("orxH"));
        files.prepend(QStringLiteral("HomolDB.db"));
    }
    if (!db.open())
        return db;
    for (int i = 0; i < aliases.size(); ++i) {
        const QString file = dir.filePath(edition + QLatin1Char('/') + files.at(i));
        // The path is a bound value, so a quote in the folder's name cannot break the statement.
        QSqlQuery query(db);
        query.prepare(QStringLiteral("attach database ? as ") + aliases.at(i));
        query.addBindValue(file);
        // SQLite creates a missing file when it is attached, which would hide that the station
        // lacks it, so existence is checked first. After a failure the connection is closed and
        // the remaining attaches fail on it too; the caller sees this by isOpen().
        if (!QFile::exists(file) || !query.exec())
            db.close();
    }
    return db;
}

// The first column of all result rows, in the order SQLite gives them. A failed query leaves a
// warning with its SQL in the test output and gives an empty list, because next() finds no row on
// it.
QVariantList firstColumn(QSqlDatabase db, const QString &sql)
{
    QVariantList values;
    QSqlQuery query(db);
    if (!query.exec(sql))
        qWarning() << sql << query.lastError().text();
    while (query.next())
        values << query.value(0);
    return values;
}

// The tables of one attached file, sorted so that the lists of two schemas can be compared
// directly. SQLite makes sqlite_sequence itself for autoincrement keys, so it is left out as no
// part of the station's own definitions.
QStringList tableNames(QSqlDatabase db, const QString &alias)
{
    QStringList names;
    for (const QVariant &name :
         firstColumn(db,
                     QStringLiteral("select name from %1.sqlite_master where type='table' and "
                                    "name<>'sqlite_sequence' order by name")
                         .arg(alias)))
        names << name.toString();
    return names;
}

// The columns in the order they were declared. The alias is needed because several attached files
// may hold a table of the same name; a table that does not exist gives an empty list, not an
// error.
QStringList columnNames(QSqlDatabase db, const QString &alias, const QString &table)
{
    QStringList names;
    QSqlQuery query(db);
    query.exec(QStringLiteral("pragma %1.table_info(%2)").arg(alias, table));
    while (query.next())
        names << query.value(QStringLiteral("name")).toString();
    return names;
}

// A file that cannot be opened reads as empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QtTest runs the private slots as tests and pairs a test with its data by name, so a test that
// reuses the table of editions still needs a "_data" slot of its own that calls
// freshStationOpens_data().
class TestStationSchema : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshStationOpens_data();
    void freshStationOpens();
    void configKeyIsUnique_data();
    void configKeyIsUnique();
    void newRecordsHaveEmptyTexts();
    void recordTablesShareColumns();
    void namesFollowTheRules();
    void definitionsCopyIntoAnotherSchema();
    void demoInspector_data();
    void demoInspector();
    void shortDemoPasswordIsRefused();
    void picturePasswordOnlyOnDemoStation_data();
    void picturePasswordOnlyOnDemoStation();
    void secondDemoInspector_data() { freshStationOpens_data(); }
    void secondDemoInspector();
    void equalDemoPasswordsAreRefused();
    void globalAdministrator_data() { freshStationOpens_data(); }
    void globalAdministrator();
    void administratorPasswordsAreChecked_data();
    void administratorPasswordsAreChecked();
    void stationAdministrator_data() { freshStationOpens_data(); }
    void stationAdministrator();
    void existingStationIsRefused_data();
    void existingStationIsRefused();
    void splitStatements_data();
    void splitStatements();
    void tool_data();
    void tool();

private:
    // Makes a station in the test's folder; the empty string means success, otherwise it is the
    // error text. Comparing it with QString() therefore shows the reason in the test output when
    // creation fails.
    QString createStation(const QString &demoPassword = QString());

    // Replaced in init() for each test and data row, which is why it is a pointer and not a plain
    // member.
    QScopedPointer<QTemporaryDir> m_dir;
};

// Runs before every test and every data row, so no row sees files of the one before.
void TestStationSchema::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestStationSchema::cleanup()
{
    // The false asks for the connection without opening it again. The handle is a temporary that
    // is gone before the next line, as removeDatabase() wants no handle left in use; the handles
    // of the test itself have gone out of scope by now. A test that opened no connection gets an
    // invalid handle, on which close() does nothing.
    QSqlDatabase::database(connectionName, false).close();
    QSqlDatabase::removeDatabase(connectionName);
    // The folder goes last, after the connection has let go of the files in it.
    m_dir.reset();
}

QString TestStationSchema::createStation(const QString &demoPassword)
{
    StationSchema station(m_dir->path());
    // Both work factors are lowered, or the many stations made here would spend their time on
    // hashing.
    station.setHashRounds(CheapRounds, CheapRounds);
    if (!demoPassword.isEmpty())
        station.setDemoPassword(demoPassword);
    return station.create() ? QString() : station.errorText();
}

// The two editions by the name of their subfolder. openEdition() uses the value both to choose how
// to open the station and to build the paths, so the spelling has to match the folders.
void TestStationSchema::freshStationOpens_data()
{
    QTest::addColumn<QString>("edition");
    QTest::newRow("field") << "teren";
    QTest::newRow("server") << "server";
}

void TestStationSchema::freshStationOpens()
{
    QFETCH(QString, edition);
    QCOMPARE(createStation(), QString());
    QSqlDatabase db = openEdition(m_dir->path(), edition);
    QVERIFY(db.isOpen());

    QSqlQuery lanes(db);
    QVERIFY(lanes.exec(
        QStringLiteral("select ID, VNUM, LINE, STATUS, VER, REGNO, REPNO, GC from orxR.vintest")));
    for (int id = 1; id <= 8; ++id) {
        QVERIFY(lanes.next());
        QCOMPARE(lanes.value(0).toInt(), id);
        QCOMPARE(lanes.value(1).toInt(), id - 1);
        QCOMPARE(lanes.value(2).toInt(), id > 4 ? 1 : 0);
        QCOMPARE(lanes.value(3).toInt(), 0);
        QCOMPARE(lanes.value(4).toInt(), 0);
        QCOMPARE(lanes.value(5).toString(), QString());
        // toString() turns a null into an empty string, so the comparison above would pass for
        // both; only isNull() tells that the column really holds an empty text.
        QVERIFY(!lanes.value(5).isNull());
        QVERIFY(!lanes.value(6).isNull());
        QVERIFY(!lanes.value(7).isNull());
    }
    // A ninth row would be an error too.
    QVERIFY(!lanes.next());

    QCOMPARE(firstColumn(db, QStringLiteral("select Version from orxG.version")),
             QVariantList { 1439 });
    QCOMPARE(firstColumn(db, QStringLiteral("select value from orxL.config where key='CURZAP'")),
             QVariantList { QStringLiteral("1") });
    // Without a demo password the station is made with no inspector at all.
    QCOMPARE(firstColumn(db, QStringLiteral("select count(*) from orxL.inspector")),
             QVariantList { 0 });
    // record() gives an empty record for a table that is not there, so this checks that the tables
    // exist under these aliases, whatever they hold.
    for (const QString &table :
         QStringList { "orxL.logs", "orxL.VIDLOGS", "orxR.testres", "orxR.tmpres", "orxR.ver",
                       "orxG.MRVLNAPAKE", "orxL.SLIST", "orxL.vlist" })
        QVERIFY2(!db.record(table).isEmpty(), qPrintable(table));
}

void TestStationSchema::configKeyIsUnique_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("table");
    // Two editions with two config tables each make four rows, because each edition has its own
    // copies of the files.
    for (const QString &edition : QStringList { "teren", "server" }) {
        for (const QString &table : QStringList { "orxL.config", "orxG.config" })
            QTest::newRow(qPrintable(edition + ' ' + table)) << edition << table;
    }
}

void TestStationSchema::configKeyIsUnique()
{
    QFETCH(QString, edition);
    QFETCH(QString, table);
    QCOMPARE(createStation(), QString());
    QSqlDatabase db = openEdition(m_dir->path(), edition);
    QVERIFY(db.isOpen());

    QSqlQuery query(db);
    // The doubled quote is SQL for one quote, so the key is K'1. Both place markers are filled by
    // a single arg() call below.
    const QString insert = QStringLiteral("insert into %1 (key, value) values ('K''1', '%2')");
    QVERIFY(query.exec(insert.arg(table, "a")));
    QVERIFY(!query.exec(insert.arg(table, "b")));
    // "insert or replace" removes the old row only where a unique key clashes. Here 'a' is stored,
    // 'b' is refused and 'c' takes the place of 'a', so the select below must give exactly one
    // value. Without the unique key the old row would stay beside the new one.
    QVERIFY(query.exec(
        QStringLiteral("insert or replace into %1 (key, value) values ('K''1', 'c')").arg(table)));
    QCOMPARE(firstColumn(db, QStringLiteral("select value from %1 where key='K''1'").arg(table)),
             QVariantList { QStringLiteral("c") });
}

void TestStationSchema::newRecordsHaveEmptyTexts()
{
    QCOMPARE(createStation(), QString());
    QSqlDatabase db = openEdition(m_dir->path(), QStringLiteral("server"));
    QVERIFY(db.isOpen());

    // The server writes every value as a quoted literal.
    QSqlQuery query(db);
    // Only two columns are given, so the others must come from the defaults in the table's
    // definition.
    QVERIFY(query.exec(
        QStringLiteral("insert into orxR.testres (REGNO, STATUS) values ('LJ 1', '3')")));
    QCOMPARE(query.lastInsertId().toInt(), 9); // never one of the lane slots' IDs
    // One null operand makes a whole SQL concatenation null, so a single expression covers five
    // text columns. STATUS was written as the text '3': an integer column stores it as a number,
    // and the comparison with '2' is then made by number and gives 1.
    QVERIFY(query.exec(QStringLiteral(
        "select REPNO||MAKE||DOC||PICT||REMARK, typeof(STATUS), STATUS>'2' from orxR.testres")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0), QVariant(QString()));
    QCOMPARE(query.value(1).toString(), QStringLiteral("integer"));
    QCOMPARE(query.value(2).toInt(), 1);
}

void TestStationSchema::recordTablesShareColumns()
{
    QCOMPARE(createStation(), QString());
    QSqlDatabase db = openEdition(m_dir->path(), QStringLiteral("server"));
    QVERIFY(db.isOpen());

    const QStringList lane = columnNames(db, QStringLiteral("orxR"), QStringLiteral("vintest"));
    // The count also guards the two comparisons below: columnNames() gives an empty list for a
    // missing table, and three empty lists would be equal.
    QCOMPARE(lane.size(), 48);
    // Lists are compared, so the order of the columns has to agree as well as their names.
    QCOMPARE(columnNames(db, QStringLiteral("orxR"), QStringLiteral("testres")), lane);
    QCOMPARE(columnNames(db, QStringLiteral("orxR"), QStringLiteral("tmpres")), lane);
}

void TestStationSchema::namesFollowTheRules()
{
    QCOMPARE(createStation(), QString());
    QSqlDatabase db = openEdition(m_dir->path(), QStringLiteral("server"));
    QVERIFY(db.isOpen());

    QStringList seen;
    // The aliases are walked in the order in which openEdition() attaches them, and the names
    // found so far are kept across the files, so a clash between two files is found as well as one
    // within a file.
    for (const QString &alias : QStringList { "orxH", "orxL", "orxG", "orxR" }) {
        for (const QString &table : tableNames(db, alias)) {
            // Unqualified table_info() takes the first schema with the name.
            QVERIFY2(!seen.contains(table, Qt::CaseInsensitive) || table == QLatin1String("config"),
                     qPrintable(table));
            seen << table;
            // Records are matched against declared names case-sensitively.
            for (const QString &column : columnNames(db, alias, table)) {
                // Version is the one column that may have small letters; firstColumn() reads it by
                // that spelling in freshStationOpens().
                if (column != QLatin1String("Version"))
                    QVERIFY2(column == column.toUpper(), qPrintable(table + '.' + column));
            }
        }
    }
    // The table config is allowed twice above because its two definitions must be the same text:
    // whichever of them an unqualified lookup finds, the columns are right. The size check makes
    // sure that not two empty results were compared.
    const QString config = QStringLiteral("select sql from %1.sqlite_master where name='config'");
    QCOMPARE(firstColumn(db, config.arg("orxL")), firstColumn(db, config.arg("orxG")));
    QCOMPARE(firstColumn(db, config.arg("orxL")).size(), 1);
}

void TestStationSchema::definitionsCopyIntoAnotherSchema()
{
    // A backup re-runs the server's stored definitions of each file with the backup file's
    // schema put after "CREATE TABLE ".
    QCOMPARE(createStation(), QString());
    QSqlDatabase db = openEdition(m_dir->path(), QStringLiteral("server"));
    QVERIFY(db.isOpen());

    for (const QString &alias : QStringList { "orxL", "orxG", "orxR" }) {
        // Each file gets an empty database in memory as its backup. None is detached again, so the
        // connection ends with seven attached databases, four of the station and three backups,
        // within SQLite's default limit of ten.
        const QString backup = QStringLiteral("backup") + alias;
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("attach database ':memory:' as ") + backup));
        const QVariantList definitions
            = firstColumn(db,
                          QStringLiteral("select sql from %1.sqlite_master where type='table' and "
                                         "name<>'sqlite_sequence'")
                              .arg(alias));
        for (const QVariant &definition : definitions) {
            QString sql = definition.toString();
            // The words must stand exactly once and at the start, since the replacement below
            // changes every place where they occur. "CREATE TABLE logs" becomes "CREATE TABLE
            // backuporxL.logs"; a second occurrence, say in a default text, would be altered too.
            QCOMPARE(sql.count(QStringLiteral("CREATE TABLE ")), 1);
            QVERIFY(sql.startsWith(QStringLiteral("CREATE TABLE ")));
            sql.replace(QStringLiteral("CREATE TABLE "),
                        QStringLiteral("CREATE TABLE %1.").arg(backup));
            QVERIFY2(query.exec(sql), qPrintable(query.lastError().text() + ": " + sql));
        }
        // A statement that ran could still have put its table into another schema, so the tables
        // and their columns are read back from the backup itself.
        QCOMPARE(tableNames(db, backup), tableNames(db, alias));
        for (const QString &table : tableNames(db, alias))
            QCOMPARE(columnNames(db, backup, table), columnNames(db, alias, table));
    }
}

void TestStationSchema::demoInspector_data()
{
    freshStationOpens_data();
}

void TestStationSchema::demoInspector()
{
    QFETCH(QString, edition);
    // The quote in the password shows that it gets through hashing and storing unharmed.
    const QString password = QStringLiteral("demo'geslo");
    QCOMPARE(createStation(password), QString());
    QSqlDatabase db = openEdition(m_dir->path(), edition);
    QVERIFY(db.isOpen());

    QSqlQuery query(db);
    QVERIFY(
        query.exec(QStringLiteral("select LNAME||' '||FNAME, PASS, STATUS from orxL.inspector")));
    QVERIFY(query.next());
    // The name is joined with LNAME first, which is the form demoInspectorName() gives.
    QCOMPARE(query.value(0).toString(), StationSchema::demoInspectorName());
    const QString stored = query.value(1).toString();
    QVERIFY(PasswordHash::isHash(stored));
    QVERIFY(PasswordHash::matches(password, stored));
    QCOMPARE(query.value(2).toInt(), 1);
    QVERIFY(!query.next());

    // An inspector's password is no administrator's: the demo station has none of its own.
    QVERIFY(firstColumn(db, QStringLiteral("select VALUE from orxL.config where KEY='STATPASS'"))
                .isEmpty());
}

void TestStationSchema::shortDemoPasswordIsRefused()
{
    // Two characters are one too few. The folder must still be empty afterwards: the password is
    // checked before any subfolder or file is made.
    QVERIFY(createStation(QStringLiteral("ab")).contains(QStringLiteral("at least 3")));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestStationSchema::picturePasswordOnlyOnDemoStation_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("demoPassword");
    QTest::newRow("field demo") << "teren" << "demo'geslo";
    QTest::newRow("server demo") << "server" << "demo'geslo";
    QTest::newRow("field without demo") << "teren" << QString();
}

// A fresh station shares no built-in picture password; the demo station's is the demo password.
void TestStationSchema::picturePasswordOnlyOnDemoStation()
{
    QFETCH(QString, edition);
    QFETCH(QString, demoPassword);
    QCOMPARE(createStation(demoPassword), QString());
    QSqlDatabase db = openEdition(m_dir->path(), edition);
    QVERIFY(db.isOpen());
    QSqlQuery query(db);
    QVERIFY(query.exec(QStringLiteral("select VALUE from orxL.config where KEY='VIDPASS'")));
    if (demoPassword.isEmpty()) {
        // A missing row and an empty value both count as no picture password.
        QVERIFY(!query.next() || query.value(0).toString().isEmpty());
        return;
    }
    QVERIFY(query.next());
    QVERIFY(PasswordHash::isHash(query.value(0).toString()));
    QVERIFY(PasswordHash::matches(demoPassword, query.value(0).toString()));
}

// An empty value stands for a complete station made first; the others name a single file that is
// in the way, one for each edition.
void TestStationSchema::existingStationIsRefused_data()
{
    QTest::addColumn<QString>("existing");
    QTest::newRow("whole station") << QString();
    QTest::newRow("one server file") << "server/ORXnet.s3db";
    QTest::newRow("one field file") << "teren/orx3Terminal.db";
}

void TestStationSchema::existingStationIsRefused()
{
    QFETCH(QString, existing);
    const QDir dir(m_dir->path());
    // The file whose content must survive the refused attempt.
    QString kept = existing;
    if (existing.isEmpty()) {
        QCOMPARE(createStation(), QString());
        kept = QStringLiteral("server/ORXnetLOC.s3db");
    } else {
        // QFile does not make folders, so the edition's subfolder has to exist before the file is
        // opened.
        QVERIFY(dir.mkpath(QFileInfo(dir.filePath(existing)).path()));
        QFile file(dir.filePath(existing));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The text reaches the disk when the file object goes out of scope at the end of this
        // block, before the content is read for the comparison.
        file.write("not to be touched");
    }
    const QByteArray before = readFile(dir.filePath(kept));

    // This attempt has a demo password while the first had none, so its result would differ from
    // the station already there.
    const QString error = createStation(QStringLiteral("geslo"));
    QVERIFY2(error.contains(QStringLiteral("already exists")), qPrintable(error));
    QCOMPARE(readFile(dir.filePath(kept)), before);

    int present = 0;
    for (const QString &name : StationSchema::fileNames())
        present += QFile::exists(dir.filePath(name)) ? 1 : 0;
    // Either the complete station with its eight files, four for each edition, or just the file
    // put there by the test: one file in the way must stop the other seven from being made.
    QCOMPARE(present, existing.isEmpty() ? 8 : 1);
}

// The expected statements come without their semicolon, without comments and without blanks around
// them, and empty ones are dropped. Semicolons and comment marks inside quotes belong to the text.
void TestStationSchema::splitStatements_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("two") << "select 1;\n select 2;\n" << QStringList { "select 1", "select 2" };
    QTest::newRow("no final semicolon") << "select 1" << QStringList { "select 1" };
    QTest::newRow("empty statements") << " ; ;\n" << QStringList();
    QTest::newRow("semicolon in literal")
        << "insert into t values ('a;b'); select 2"
        << QStringList { "insert into t values ('a;b')", "select 2" };
    QTest::newRow("doubled quote")
        << "select 'it''s;'; select 2" << QStringList { "select 'it''s;'", "select 2" };
    // All three ways in which SQLite quotes a name besides the single quotes of a literal: double
    // quotes, square brackets and backticks.
    QTest::newRow("quoted names") << "select \"a;b\", [c;d], `e;f`; select 2"
                                  << QStringList { "select \"a;b\", [c;d], `e;f`", "select 2" };
    QTest::newRow("line comment") << "-- one; two\nselect 1; -- three;\n"
                                  << QStringList { "select 1" };
    QTest::newRow("comment at the end") << "select 1 -- x;" << QStringList { "select 1" };
    // The comment leaves a blank behind; without it "select" and "1" would run together into one
    // word.
    QTest::newRow("block comment") << "select/* a; b */1;" << QStringList { "select 1" };
    QTest::newRow("comment marks in literal")
        << "select '-- x; /* y'" << QStringList { "select '-- x; /* y'" };
}

void TestStationSchema::splitStatements()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(StationSchema::splitStatements(script), statements);
}

// Closing needs two inspectors: a fresh demo station has both, each with a password of their own.
void TestStationSchema::secondDemoInspector()
{
    QFETCH(QString, edition);
    StationSchema station(m_dir->path());
    station.setHashRounds(CheapRounds, CheapRounds);
    station.setDemoPassword(QStringLiteral("prvo-geslo"));
    station.setSecondDemoPassword(QStringLiteral("drugo-geslo"));
    QVERIFY2(station.create(), qPrintable(station.errorText()));
    QSqlDatabase db = openEdition(m_dir->path(), edition);
    QVERIFY(db.isOpen());
    QSqlQuery query(db);
    // Sorted by ID, so the first inspector made comes first and the indexes below are certain.
    QVERIFY(query.exec(
        QStringLiteral("select LNAME||' '||FNAME, PASS, STATUS from orxL.inspector order by ID")));
    QStringList names;
    QStringList hashes;
    while (query.next()) {
        names << query.value(0).toString();
        hashes << query.value(1).toString();
        QCOMPARE(query.value(2).toInt(), 1);
    }
    // Equal lists also prove that there are two hashes, so at(0) and at(1) are in range.
    QCOMPARE(names,
             QStringList(
                 { StationSchema::demoInspectorName(), StationSchema::secondDemoInspectorName() }));
    QVERIFY(PasswordHash::matches(QStringLiteral("prvo-geslo"), hashes.at(0)));
    QVERIFY(PasswordHash::matches(QStringLiteral("drugo-geslo"), hashes.at(1)));
    QVERIFY(!PasswordHash::matches(QStringLiteral("prvo-geslo"), hashes.at(1)));
}

// The login finds an inspector by the password alone.
void TestStationSchema::equalDemoPasswordsAreRefused()
{
    StationSchema station(m_dir->path());
    station.setHashRounds(CheapRounds, CheapRounds);
    station.setDemoPassword(QStringLiteral("isto-geslo"));
    station.setSecondDemoPassword(QStringLiteral("isto-geslo"));
    QVERIFY(!station.create());
    QVERIFY(station.errorText().contains(QStringLiteral("differ")));
    QVERIFY(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The global administrator's password is stored hashed in orxG.config, apart from the station's.
void TestStationSchema::globalAdministrator()
{
    QFETCH(QString, edition);
    StationSchema station(m_dir->path());
    station.setHashRounds(CheapRounds, CheapRounds);
    station.setDemoPassword(QStringLiteral("demo-geslo"));
    station.setGlobalAdminPassword(QStringLiteral("glavni'geslo"));
    QVERIFY2(station.create(), qPrintable(station.errorText()));
    QSqlDatabase db = openEdition(m_dir->path(), edition);
    QVERIFY(db.isOpen());
    const QVariantList admin
        = firstColumn(db, QStringLiteral("select VALUE from orxG.config where KEY='ADMIN'"));
    QCOMPARE(admin.size(), 1);
    QVERIFY(PasswordHash::isHash(admin.first().toString()));
    QVERIFY(PasswordHash::matches(QStringLiteral("glavni'geslo"), admin.first().toString()));
    QVERIFY(!PasswordHash::matches(QStringLiteral("demo-geslo"), admin.first().toString()));
    // The key ADMIN must not appear in the station's own config as well.
    QVERIFY(firstColumn(db, QStringLiteral("select VALUE from orxL.config where KEY='ADMIN'"))
                .isEmpty());
}

// A null password means that it is not set at all. The error is a part of the expected message:
// the rows with "administrator" check which password is blamed, those with "at least 8" the limit,
// tried with seven characters. The repeated passwords are longer than eight, so only their being
// equal can get them refused.
void TestStationSchema::administratorPasswordsAreChecked_data()
{
    QTest::addColumn<QString>("global");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("error");
    QTest::newRow("short global") << "ab" << QString() << "global administrator";
    QTest::newRow("global of seven characters") << "glavno7" << QString() << "at least 8";
    QTest::newRow("global as the demo password")
        << "demo-geslo" << QString() << "global administrator";
    QTest::newRow("global as the second inspector's")
        << "drugo-geslo" << QString() << "global administrator";
    QTest::newRow("short station") << QString() << "ab"
                                   << "station administrator";
    QTest::newRow("station of seven characters") << QString() << "postaj7"
                                                 << "at least 8";
    QTest::newRow("station as the demo password") << QString() << "demo-geslo"
                                                  << "station administrator";
    QTest::newRow("station as the second inspector's") << QString() << "drugo-geslo"
                                                       << "station administrator";
    QTest::newRow("station as the global") << "glavno-geslo"
                                           << "glavno-geslo"
                                           << "station administrator";
}

// The login finds an inspector by the password alone and tries the station administrator's
// before the global one's: an administrator password must differ from all others.
void TestStationSchema::administratorPasswordsAreChecked()
{
    QFETCH(QString, global);
    QFETCH(QString, station);
    QFETCH(QString, error);
    StationSchema schema(m_dir->path());
    schema.setHashRounds(CheapRounds, CheapRounds);
    schema.setDemoPassword(QStringLiteral("demo-geslo"));
    schema.setSecondDemoPassword(QStringLiteral("drugo-geslo"));
    // isNull() and not isEmpty(), because a row leaves a password out by a null string.
    if (!global.isNull())
        schema.setGlobalAdminPassword(global);
    if (!station.isNull())
        schema.setStationAdminPassword(station);
    QVERIFY(!schema.create());
    QVERIFY2(schema.errorText().contains(error), qPrintable(schema.errorText()));
    // A refusal leaves the folder as empty as it was, even though the demo passwords were valid.
    QVERIFY(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void TestStationSchema::stationAdministrator()
{
    QFETCH(QString, edition);
    StationSchema station(m_dir->path());
    station.setHashRounds(CheapRounds, CheapRounds);
    station.setDemoPassword(QStringLiteral("demo-geslo"));
    station.setGlobalAdminPassword(QStringLiteral("glavno-geslo"));
    station.setStationAdminPassword(QStringLiteral("postaja'geslo"));
    QVERIFY2(station.create(), qPrintable(station.errorText()));
    QSqlDatabase db = openEdition(m_dir->path(), edition);
    QVERIFY(db.isOpen());
    const QVariantList statpass
        = firstColumn(db, QStringLiteral("select VALUE from orxL.config where KEY='STATPASS'"));
    QCOMPARE(statpass.size(), 1);
    QVERIFY(PasswordHash::matches(QStringLiteral("postaja'geslo"), statpass.first().toString()));
    QVERIFY(!PasswordHash::matches(QStringLiteral("demo-geslo"), statpass.first().toString()));
}

// The tool reads one password from each line, in the order first inspector, second inspector,
// global administrator, station administrator; lines left out at the end leave those passwords
// unset. The output is a part of the text expected on the standard output for exit code 0, and on
// the error output for 1.
void TestStationSchema::tool_data()
{
    QTest::addColumn<bool>("stationFirst");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::newRow("fresh") << false << QByteArray("tajno-geslo\n") << 0
                           << StationSchema::demoInspectorName();
    QTest::newRow("existing") << true << QByteArray("tajno-geslo\n") << 1 << "already exists";
    QTest::newRow("short password") << false << QByteArray("ab\n") << 1 << "at least 3";
    QTest::newRow("two inspectors") << false << QByteArray("tajno-geslo\ndrugo-geslo\n") << 0
                                    << StationSchema::secondDemoInspectorName();
    QTest::newRow("global administrator")
        << false << QByteArray("tajno-geslo\ndrugo-geslo\nglavno-tajno-geslo\n") << 0
        << "Global administrator password set";
    QTest::newRow("short global administrator")
        << false << QByteArray("tajno-geslo\ndrugo-geslo\nglavno7\n") << 1 << "at least 8";
    QTest::newRow("global administrator as the demo")
        << false << QByteArray("tajno-geslo\ndrugo-geslo\ntajno-geslo\n") << 1
        << "global administrator password must";
    QTest::newRow("global administrator as the second inspector")
        << false << QByteArray("tajno-geslo\ndrugo-geslo\ndrugo-geslo\n") << 1
        << "global administrator password must";
    QTest::newRow("station administrator")
        << false << QByteArray("tajno-geslo\ndrugo-geslo\nglavno-tajno-geslo\npostajno-geslo\n")
        << 0 << "Station administrator password set";
    QTest::newRow("station administrator as an inspector")
        << false << QByteArray("tajno-geslo\ndrugo-geslo\nglavno-tajno-geslo\ntajno-geslo\n") << 1
        << "station administrator password must";
}

void TestStationSchema::tool()
{
    QFETCH(bool, stationFirst);
    QFETCH(QByteArray, password);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    if (stationFirst)
        QCOMPARE(createStation(), QString());

    QProcess tool;
    tool.start(TestSupport::toolPath(QStringLiteral("orx-station-init")),
               QStringList { m_dir->path(), QStringLiteral("--demo-password-stdin") });
    tool.write(password);
    // Ends the tool's input once the password has been written, so it does not wait for further
    // lines.
    tool.closeWriteChannel();
    QVERIFY(tool.waitForFinished(EventWaitMs));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), exitCode);

    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2((exitCode == 0 ? out : err).contains(output), qPrintable(out + err));
    // Neither output may show the first password. The global administrator's "glavno-tajno-geslo"
    // contains the same text, so this check would catch that one too.
    QVERIFY(!(out + err).contains(QStringLiteral("tajno-geslo")));
    if (exitCode == 0) {
        for (const QString &name : StationSchema::fileNames()) {
            QVERIFY2(out.contains(name), qPrintable(out));
            const QString path = QDir(m_dir->path()).filePath(name);
            QVERIFY(QFile::exists(path));
            // Password hashes inside: for the owner's eyes only.
            QCOMPARE(QFile::permissions(path)
                         & (QFileDevice::ReadGroup | QFileDevice::ReadOther
                            | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                     QFileDevice::Permissions());
        }
        // The tool hashes with the program's work factors.
        QSqlDatabase db = openEdition(m_dir->path(), QStringLiteral("teren"));
        // The hashes kept in the two config tables, gathered by one query. How many there are
        // depends on the data row, but each successful row sets a demo password and so has at
        // least the picture password.
        const QVariantList alone
            = firstColumn(db,
                          QStringLiteral("select VALUE from orxL.config where KEY in ('STATPASS', "
                                         "'VIDPASS') union all select VALUE from orxG.config where "
                                         "KEY='ADMIN'"));
        // Without this the loop below would pass on an empty list, also when the station could not
        // be opened.
        QVERIFY(!alone.isEmpty());
        for (const QVariant &hash : alone)
            QCOMPARE(roundsOf(hash.toString()), 600000);
        // The inspectors' hashes have a work factor of their own, compared with the program's
        // constant and not with a number repeated here.
        for (const QVariant &hash :
             firstColumn(db, QStringLiteral("select PASS from orxL.inspector")))
            QCOMPARE(roundsOf(hash.toString()), PasswordHash::inTurnRounds);
    }
}

// Runs on a QCoreApplication, so the tests need no display. The class is declared in a .cpp file,
// which is why the moc output is included below.
QTEST_GUILESS_MAIN(TestStationSchema)
#include "tst_stationschema.moc"
