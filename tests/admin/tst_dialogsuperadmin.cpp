/*
 * Drives the administrator's SQL console as a user would, by typing a statement and clicking its
 * buttons, then checks the table, the tree, the saved file and the message strip. ConsoleFixture
 * sets up a station, an administrator's rights and the dialog; the helpers run a statement, save a
 * result or open a file. Many tests run for both the local and the server edition. The first group
 * fixes the bytes of result files, while the larger one plants recognisable secrets in the
 * settings and checks that statements either show them masked or are refused with a given message.
 * Set-up that the console itself would refuse goes straight through dbAccess().
 */
#include "admin/dialogsuperadmin.h"
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "loginfixtures.h"
#include "widgets/prompt.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"

#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <tuple>

namespace {

// Finds a widget by its object name, so renaming one in the form breaks the tests that use it. The
// assertion works only in builds that keep Q_ASSERT; elsewhere a wrong name gives a null pointer.
template<class T> T *child(QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QLatin1String(name));
    Q_ASSERT(widget);
    return widget;
}

// Replaces whatever statement was typed before and clicks the run button. Callers read the result
// straight after, so the dialog has to finish the statement within the click.
void run(DialogSuperAdmin &dialog, const QString &sql)
{
    child<QLineEdit>(dialog, "lineEditSql")->setText(sql);
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonSql"), Qt::LeftButton);
}

// The file name is set beforehand so that the save prompt needs no user. The marker text keeps a
// file that was never written apart from an empty one and from one holding "null" or "[]", which
// are results in their own right.
QByteArray saved(DialogSuperAdmin &dialog, const QString &path)
{
    Prompt::setNextFileName(path);
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonSave"), Qt::LeftButton);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// As in saved(), the name has to be set before the click, because the click is what asks for it.
void open(DialogSuperAdmin &dialog, const QString &path)
{
    Prompt::setNextFileName(path);
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonOpen"), Qt::LeftButton);
}

// Gives the first column of the top-level entries from top to bottom; the newest entry comes
// first, so opening a file after a statement reads "File", "Sql".
QStringList topTitles(DialogSuperAdmin &dialog)
{
    QTreeWidget *tree = child<QTreeWidget>(dialog, "treeWidget");
    QStringList titles;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        titles << tree->topLevelItem(i)->text(0);
    return titles;
}

// A station with a global administrator logged in and the console shown.
struct ConsoleFixture
{
    // The order counts: the station comes first, then the rights, then the dialog, because the
    // dialog checks the rights while it is being built. The constructor does not stop on a station
    // that failed to start, so each test asks isReady() before going on.
    explicit ConsoleFixture(TestStation::Edition edition) : station(edition)
    {
        LoginFixtures::setAdministrator(true);
        dialog = std::make_unique<DialogSuperAdmin>(nullptr);
        dialog->show();
    }
    QString path(const QString &name) const { return QDir(files.path()).filePath(name); }

    // Members are destroyed in reverse order, so the dialog goes first, then the temporary files,
    // and the station last. Moving the dialog above the station would leave it alive after its
    // station had gone.
    TestStation station;
    QTemporaryDir files;
    std::unique_ptr<DialogSuperAdmin> dialog;
};

} // namespace

// Qt Test calls the slot ending in _data first and then the test once for each row it added. Each
// test builds a station of its own, so none relies on what another left in the tables.
class TestDialogSuperAdmin : public QObject
{
    Q_OBJECT

private slots:
    void resultFileBytes_data() { addEditionRows(); }
    void resultFileBytes();
    void noRowsSaveAs_data();
    void noRowsSaveAs();
    void saveAndOpenAgain();
    void openEmptyOrBrokenFile_data();
    void openEmptyOrBrokenFile();
    void masksSecrets_data();
    void masksSecrets();
    void refusesSecretWrites_data();
    void refusesSecretWrites();
    void temporaryObjectsRefused_data() { addEditionRows(); }
    void temporaryObjectsRefused();
    void mainObjectsRefused();
    void tokenizerPointerRefused_data() { addEditionRows(); }
    void tokenizerPointerRefused();
    void virtualTablesRefused_data() { addEditionRows(); }
    void virtualTablesRefused();
    void catalogueIgnoresConnectionSettings();
    void eponymousTablesRefused_data();
    void eponymousTablesRefused();
    void refusedWithoutGlobalRights();
    void grab();
};

// Fixes the exact bytes of a saved result: letters outside ASCII stay as plain UTF-8, while quote,
// backslash, newline and tab are escaped, with no spaces between the parts and no newline at the
// end.
void TestDialogSuperAdmin::resultFileBytes()
{
    QFETCH(int, edition);
    // The edition travels through the test data as an int and is cast back here.
    ConsoleFixture console { TestStation::Edition(edition) };
    QVERIFY2(console.station.isReady(), qPrintable(console.station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("MARK"), QStringLiteral("Čep šiv žir \"q\"\\\n\tend")));
    run(*console.dialog, QStringLiteral("select VALUE from orxL.config where KEY='MARK'"));
    QTableWidget *table = child<QTableWidget>(*console.dialog, "tableWidget");
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("VALUE"));
    QCOMPARE(saved(*console.dialog, console.path(QStringLiteral("r.pck"))),
             QByteArray(u8"[{\"VALUE\":\"Čep šiv žir \\\"q\\\"\\\\\\n\\tend\"}]"));
}

// Nothing to show is saved in two ways. A local query that ran and found no rows gives an empty
// list; a console that has run nothing, a failed statement and an empty answer from the server all
// give "null".
void TestDialogSuperAdmin::noRowsSaveAs_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QByteArray>("bytes");
    const QString none = QStringLiteral("select * from orxL.config where KEY='NONE'");
    QTest::newRow("before any statement")
        << int(TestStation::Field) << QString() << QByteArray("null");
    QTest::newRow("no rows, local") << int(TestStation::Field) << none << QByteArray("[]");
    QTest::newRow("no rows, server") << int(TestStation::Network) << none << QByteArray("null");
    QTest::newRow("failed, local")
        << int(TestStation::Field) << "select * from orxL.nosuch" << QByteArray("null");
}

void TestDialogSuperAdmin::noRowsSaveAs()
{
    QFETCH(int, edition);
    QFETCH(QString, sql);
    QFETCH(QByteArray, bytes);
    ConsoleFixture console { TestStation::Edition(edition) };
    QVERIFY2(console.station.isReady(), qPrintable(console.station.errorText()));
    // Run first so that the statement under test follows another one; the row count it leaves is
    // the one that must still stand afterwards.
    run(*console.dialog, QStringLiteral("select KEY from orxL.config where KEY='CURZAP'"));
    const int rowsBefore = child<QTableWidget>(*console.dialog, "tableWidget")->rowCount();
    // The row without a statement needs a console that has run none, so the one just used is
    // replaced by a new one.
    if (sql.isEmpty())
        console.dialog = std::make_unique<DialogSuperAdmin>(nullptr);
    else
        run(*console.dialog, sql);
    // Two statements have run by now, yet the tree holds a single entry: one that gives no rows
    // adds none.
    if (!sql.isEmpty()) {
        // The display keeps the rows of the statement before.
        QCOMPARE(child<QTableWidget>(*console.dialog, "tableWidget")->rowCount(), rowsBefore);
        QCOMPARE(topTitles(*console.dialog), QStringList { QStringLiteral("Sql") });
    }
    // The file follows the last statement and not the display: the table may still hold the
    // earlier rows while the file says "[]" or "null".
    QCOMPARE(saved(*console.dialog, console.path(QStringLiteral("n.pck"))), bytes);
}

void TestDialogSuperAdmin::saveAndOpenAgain()
{
    ConsoleFixture console { TestStation::Field };
    QVERIFY2(console.station.isReady(), qPrintable(console.station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("A1"), QStringLiteral("čšž")));
    QVERIFY(setLocalConfig(QStringLiteral("A2"), QStringLiteral("o'k")));
    // In LIKE the underscore stands for exactly one character, so A1 and A2 match. The sort keeps
    // the order of the cells fixed for the later comparison.
    run(*console.dialog,
        QStringLiteral("select KEY, VALUE from orxL.config where KEY like 'A_' order by KEY"));
    QTableWidget *table = child<QTableWidget>(*console.dialog, "tableWidget");
    // Flattens the table into headers first, then the cells row by row, so that one comparison
    // covers names, values and their order. It is called again after the file is opened, on the
    // same widget.
    const auto cells = [table]() {
        QStringList texts;
        for (int c = 0; c < table->columnCount(); ++c)
            texts << table->horizontalHeaderItem(c)->text();
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c)
                texts << table->item(r, c)->text();
        return texts;
    };
    const QStringList shown = cells();
    QVERIFY(shown.contains(QStringLiteral("čšž")));
    const QString path = console.path(QStringLiteral("rt.pck"));
    const QByteArray bytes = saved(*console.dialog, path);
    // A newline at the end would also break the byte comparison after the file is read back.
    QVERIFY(!bytes.endsWith('\n'));

    // Removes headers and cells, so whatever matches afterwards has to come from the opened file
    // and not from the earlier statement.
    table->clear();
    open(*console.dialog, path);
    QCOMPARE(cells(), shown);
    // Reading the file and writing it as JSON again has to give the same bytes, so the order of
    // the columns and the escapes survive the round trip.
    QCOMPARE(console.dialog->currentResult().toJson().toUtf8(), bytes);
    QCOMPARE(topTitles(*console.dialog), (QStringList { "File", "Sql" }));
}

void TestDialogSuperAdmin::openEmptyOrBrokenFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty list") << QByteArray("[]");
    QTest::newRow("no JSON") << QByteArray("{broken");
}

void TestDialogSuperAdmin::openEmptyOrBrokenFile()
{
    QFETCH(QByteArray, content);
    ConsoleFixture console { TestStation::Field };
    QVERIFY2(console.station.isReady(), qPrintable(console.station.errorText()));
    const QString path = console.path(QStringLiteral("in.pck"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Writes the buffered content out before the dialog reads the file.
    file.close();
    open(*console.dialog, path);
    QTableWidget *table = child<QTableWidget>(*console.dialog, "tableWidget");
    // A list without elements and text that is no JSON end up alike: one row without columns, a
    // "File" entry in the tree, and a result that saves as a list holding a single null.
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->columnCount(), 0);
    QCOMPARE(topTitles(*console.dialog), QStringList { QStringLiteral("File") });
    QCOMPARE(saved(*console.dialog, console.path(QStringLiteral("out.pck"))), QByteArray("[null]"));
}

// The column "runs" says whether the console should execute the statement or refuse it. The column
// "visible" names a text that has to appear in the table; where it is empty, only the absence of
// secrets is checked.
void TestDialogSuperAdmin::masksSecrets_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("visible");
    // Reads a secret as numbers. Table n holds 0 to 255, used once as a position and once as a
    // character code, and a row survives where the character at that position has that code. For a
    // value starting with "ta" the first rows are 116 and 97. No cell holds the secret's text, so
    // masking by content would not catch it; the statement must not run.
    const QString byCharacter = QStringLiteral(
        "select c.x from orxL.n p, orxL.n c where c.x = unicode(substr((select VALUE from %1 "
        "where KEY='%2'), p.x, 1)) order by p.x");
    // Each entry holds a name, the statement and whether it should run. The ones that run return
    // the secret only as a plain column, under whatever name; the others use it in an expression,
    // a filter, a sort or a join. A new way of reading a secret belongs in this list, with its
    // expected side.
    const QList<std::tuple<const char *, QString, bool>> queries = {
        { "keys and values", "select KEY, VALUE from orxG.config order by KEY", true },
        { "renamed", "select VALUE as V from orxG.config where KEY='ADMIN'", true },
        { "joined with itself",
          "select a.KEY, b.VALUE from orxG.config a, orxG.config b where b.KEY='ADMIN'", true },
        { "a key of its own", "select 'KEPT' as KEY, VALUE from orxG.config where KEY='ADMIN'",
          true },
        { "an inspector's password", "select PASS as P, LNAME from orxL.inspector", true },
        // Row keys are upper case, and some letters' upper case is other letters.
        { "renamed to a sharp s", "select VALUE as ß from orxG.config where KEY='ADMIN'", true },
        { "renamed to a word holding a sharp s",
          "select KEY, VALUE as \"Straße\" from orxG.config where KEY='ADMIN'", true },
        { "renamed to a ligature", "select PASS as \"ﬁle\", LNAME from orxL.inspector", true },
        { "renamed with a quote", "select VALUE as \"v\"\"\" from orxG.config where KEY='ADMIN'",
          true },
        { "renamed to a key", "select KEY as k, VALUE as \"k\"\"\" from orxG.config", true },
        // Where a secret could reach another column, a row count or the rows' order, the
        // statement does not run.
        { "an expression", "select VALUE || '' as V from orxG.config", false },
        { "through a view", "select * from orxG.secrets", false },
        { "administrator by character", byCharacter.arg("orxG.config", "ADMIN"), false },
        { "station password by character", byCharacter.arg("orxL.config", "STATPASS"), false },
        { "camera login by character", byCharacter.arg("orxL.config", "CAMSETT"), false },
        { "mail login by character", byCharacter.arg("orxL.config", "MAILSETT"), false },
        { "filtered on it", "select KEY from orxG.config where VALUE like 'tajno%'", false },
        { "counted", "select count(*) as N from orxG.config where KEY='ADMIN' and VALUE > 't'",
          false },
        { "its length", "select length(VALUE) as L from orxL.config where KEY='VIDPASS'", false },
        { "sorted by its alias", "select VALUE as V from orxG.config order by V", false },
        { "sorted among known texts",
          "select VALUE from orxG.config where KEY='ADMIN' union all select 'tajno' order by 1",
          false },
        { "an inspector's password compared",
          "select LNAME from orxL.inspector where PASS like 'tajno%'", false },
        { "in the order of an index of it", "select LNAME from orxL.inspector indexed by pass_order",
          false },
        // SQLite compares the columns of these joins without asking the authorizer.
        { "guessed by a join on it",
          "select g.N from orxL.guess g join orxG.config using (VALUE)", false },
        { "guessed by a natural join", "select N from orxL.guess natural join orxL.inspector",
          false },
        { "guessed and shown by a join on it",
          "select orxG.config.VALUE from orxL.guess g join orxG.config using (VALUE)", false },
        { "guessed through a view joined on it", "select N from orxL.guessed", false },
    };
    // Each statement is tried on every edition, and the row's name joins both, so a failure tells
    // which pair it was.
    for (const EditionRow &row : StationEditions) {
        for (const auto &query : queries) {
            // The server's code page has no ligature: such a statement is not sent.
            if (row.edition == TestStation::Network
                && std::get<1>(query).contains(QChar(0xfb01)))
                continue;
            // Only the plain listing of keys and values asks for "vidno", the value of the key
            // KEPT. It shows that masking one row of the settings leaves its harmless neighbour
            // readable.
            QTest::addRow("%s %s", row.name, std::get<0>(query))
                << int(row.edition) << std::get<1>(query) << std::get<2>(query)
                << (qstrcmp(std::get<0>(query), "keys and values") == 0 ? "vidno" : "");
        }
    }
}

// Whatever a statement reads, no secret reaches the table, the tree or the saved file; the
// settings that are no secret show. A statement that could show a secret otherwise than as a
// masked column of its own is refused, and says which secret it reads.
void TestDialogSuperAdmin::masksSecrets()
{
    QFETCH(int, edition);
    QFETCH(QString, sql);
    QFETCH(bool, runs);
    QFETCH(QString, visible);
    ConsoleFixture console { TestStation::Edition(edition) };
    QVERIFY2(console.station.isReady(), qPrintable(console.station.errorText()));
    // Every planted secret begins with "tajno", so one search finds any of them, in whole or cut
    // after the first letters. The value "vidno" is the counterpart that may show.
    QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"), QStringLiteral("tajno-geslo")));
    QVERIFY(setGlobalConfig(QStringLiteral("KEPT"), QStringLiteral("vidno")));
    for (const char *key : { "STATPASS", "VIDPASS", "CAMSETT", "MAILSETT" })
        QVERIFY(setLocalConfig(QLatin1String(key), QStringLiteral("tajno-%1").arg(key)));
    // This and the statements below go past the console, since it would refuse several of them.
    QVERIFY(dbAccess()->exec(QStringLiteral(
        "insert into orxL.inspector (FNAME, LNAME, PASS) values ('Ana', 'Novak', 'tajno-geslo')")));
    QVERIFY(dbAccess()->exec(QStringLiteral(
        "create view orxG.secrets as select 'KEPT' as KEY, VALUE from config")));
    QVERIFY(dbAccess()->exec(QStringLiteral("create table orxL.n (x INTEGER PRIMARY KEY)")));
    // Holds one right guess and one wrong one. A join on the secret column would keep only N = 1,
    // which confirms the guess although no secret text is shown.
    QVERIFY(dbAccess()->exec(
        QStringLiteral("create table orxL.guess (N INTEGER, VALUE TEXT, PASS TEXT)")));
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.guess values (1, 'tajno-geslo', "
                                            "'tajno-geslo'), (2, 'napak', 'napak')")));
    QVERIFY(dbAccess()->exec(QStringLiteral(
        "create view orxL.guessed as select N from guess natural join inspector")));
    // Reading names in the order of this index would give away how the passwords sort, even with
    // none of them selected.
    QVERIFY(dbAccess()->exec(QStringLiteral("create index orxL.pass_order on inspector (PASS)")));
    // Starts at 0 and adds one while x is below 255, which gives 256 rows: enough codes for plain
    // ASCII and more positions than the planted texts need.
    QVERIFY(dbAccess()->exec(QStringLiteral(
        "insert into orxL.n with recursive k(x) as (select 0 union all select x + 1 from k "
        "where x < 255) select x from k")));
    // Clears what the set-up may have left, so that the note read below belongs to the statement.
    sysMsgStrip()->onClearMsg();
    run(*console.dialog, sql);
    const QString note = sysMsgStrip()->currentMessage();
    // Only the start is compared, because the rest varies with the row count or with the name of
    // the secret that was read.
    QVERIFY2(
        note.startsWith(QLatin1String(runs ? "Ukaz je uspel" : "Ukaz bere gesla ali nastavitve (")),
        qPrintable(note));
    QTableWidget *table = child<QTableWidget>(*console.dialog, "tableWidget");
    // A refused statement leaves the new console's table empty. One that runs has to give rows, or
    // the search for secrets below would pass on nothing.
    QCOMPARE(table->rowCount() > 0, runs);
    QStringList cells;
    // A cell without an item counts as empty text.
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
    QTreeWidget *tree = child<QTreeWidget>(*console.dialog, "treeWidget");
    // Searches entries at every depth, but only in the first column.
    QVERIFY(tree->findItems(QStringLiteral("tajno"), Qt::MatchContains | Qt::MatchRecursive, 0)
                .isEmpty());
    QVERIFY2(!cells.join(QLatin1Char('|')).contains(QLatin1String("tajno")), qPrintable(cells.join('|')));
    QVERIFY(!saved(*console.dialog, console.path(QStringLiteral("m.pck"))).contains("tajno"));
    if (!visible.isEmpty())
        QVERIFY2(cells.contains(visible), qPrintable(cells.join('|')));
}

// Each row gives the whole message that the console has to show, not just its start, so a change
// in its wording has to be made here too.
void TestDialogSuperAdmin::refusesSecretWrites_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("note");
    // Shared by the global settings rows; the local rows spell out the same sentence with their
    // own table's name.
    const QString global = QStringLiteral(
        "Nastavitve, gesla in prijave (orxG.config) se spreminjajo le v svojih oknih; ukaz ni "
        "izveden!");
    // Some rows lean on what refusesSecretWrites() sets up. The replace names ID 1, the inspector
    // inserted there with a password, and the view over a view reads orxL.names, which is made
    // there over the password column. Changing one side alone would leave these rows testing
    // nothing.
    const QList<std::tuple<const char *, const char *, QString>> statements = {
        { "global administrator", "update orxG.config set VALUE='mine123' where KEY='ADMIN'",
          global },
        { "station password", "insert or replace into orxL.config values ('STATPASS','mine123')",
          QStringLiteral("Nastavitve, gesla in prijave (orxL.config) se spreminjajo le v svojih "
                         "oknih; ukaz ni izveden!") },
        { "a secret copied into a name",
          "update orxL.inspector set LNAME=(select VALUE from orxG.config where KEY='ADMIN')",
          QStringLiteral("Ukaz bi prepisal gesla ali nastavitve; ni izveden!") },
        { "a trigger to write it later",
          "create trigger orxL.t after insert on orxL.logs begin update config set "
          "VALUE='mine123' where KEY='STATPASS'; end",
          QStringLiteral("Ukaz tu ni dovoljen (CREATE TRIGGER)!") },
        { "second statement",
          "select 1; update orxG.config set VALUE='mine123' where KEY='ADMIN'",
          QStringLiteral("Dovoljen je le en cel ukaz naenkrat!") },
        // No table that holds a secret changes its schema, and no view is made over one.
        { "a generated column over the hashes",
          "alter table orxL.inspector add column G as (PASS)",
          QStringLiteral("Nastavitve, gesla in prijave (orxL.inspector) se spreminjajo le v "
                         "svojih oknih; ukaz ni izveden!") },
        { "an index of the settings", "create index orxG.by_value on config (VALUE)",
          QStringLiteral("Nastavitve, gesla in prijave (orxG.config) se spreminjajo le v svojih "
                         "oknih; ukaz ni izveden!") },
        { "a view of the hashes", "create view orxL.hashes as select PASS from inspector",
          QStringLiteral("Ukaz bere gesla ali nastavitve (inspector); ni izveden!") },
        { "a view over a view of the hashes", "create view orxL.twice as select * from names",
          QStringLiteral("Ukaz bere gesla ali nastavitve (names); ni izveden!") },
        // The conflict's delete takes the hash with it.
        { "a password emptied by a replace",
          "replace into orxL.inspector (ID, FNAME, LNAME) values (1, 'Ana', 'Novak')",
          QStringLiteral("Gesla (inspector.PASS) se nastavljajo le v oknu Pregledniki; ukaz ni "
                         "izveden!") },
        { "the lane dropped", "drop table orxR.vintest",
          QStringLiteral("Ukaz tu ni dovoljen (DROP TABLE orxR.vintest)!") },
    };
    for (const EditionRow &row : StationEditions) {
        for (const auto &statement : statements)
            QTest::addRow("%s %s", row.name, std::get<0>(statement))
                << int(row.edition) << QString::fromUtf8(std::get<1>(statement))
                << std::get<2>(statement);
    }
}

// The console writes no secret, directly, through a trigger or by copying one elsewhere.
void TestDialogSuperAdmin::refusesSecretWrites()
{
    QFETCH(int, edition);
    QFETCH(QString, sql);
    QFETCH(QString, note);
    ConsoleFixture console { TestStation::Edition(edition) };
    QVERIFY2(console.station.isReady(), qPrintable(console.station.errorText()));
    // Gives the inspector the fixed ID 1, so that the replace in the test data meets an existing
    // row and a lost password would show in the snapshot.
    QVERIFY(dbAccess()->exec(
        QStringLiteral("insert into orxL.inspector (ID, FNAME, LNAME, PASS) "
                       "values (1, 'Ana', 'Novak', 'pbkdf2-sha256$1$YQ==$YQ==')")));
    QVERIFY(dbAccess()->exec(
        QStringLiteral("create view orxL.names as select LNAME, PASS from inspector")));
    // Takes a snapshot as one text: both settings tables, the inspectors' names and passwords, and
    // the names of the objects in all three schemas. A changed value, an emptied password, a new
    // view, index or trigger and a dropped table would each alter it. The sort makes it
    // independent of the order in which rows are stored.
    const auto state = [] {
        return dbAccess()
            ->query(QStringLiteral("select KEY, VALUE from orxG.config union all select KEY, "
                                   "VALUE from orxL.config union all select LNAME, FNAME from "
                                   "orxL.inspector union all select LNAME, PASS from "
                                   "orxL.inspector union all select type, name from "
                                   "orxL.sqlite_master union all select type, name from "
                                   "orxG.sqlite_master union all select type, name from "
                                   "orxR.sqlite_master order by 1, 2"))
            .toJson();
    };
    const QString before = state();
    sysMsgStrip()->onClearMsg();
    run(*console.dialog, sql);
    QCOMPARE(sysMsgStrip()->currentMessage(), note);
    // The trigger among the statements would act only on a later insert into orxL.logs, so a log
    // entry is written before the second snapshot. The rows of that table are not part of the
    // snapshot and cannot upset the comparison.
    dbAccess()->log(QStringLiteral("a later row"), LogEvent);
    QCOMPARE(state(), before);
    // After a refusal there is no result that could be saved.
    QCOMPARE(console.dialog->currentResult().type(), QAny::Null);
}

// A temporary view named like a station table over the settings, then an insert from it: the
// view is never made, so the insert reads the station's own table and copies no secret.
void TestDialogSuperAdmin::temporaryObjectsRefused()
{
    QFETCH(int, edition);
    ConsoleFixture console { TestStation::Edition(edition) };
    QVERIFY2(console.station.isReady(), qPrintable(console.station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("STATPASS"), QStringLiteral("tajno-postaja")));
    QVERIFY(setLocalConfig(QStringLiteral("CAMSETT"), QStringLiteral("tajno-kamera")));
    const QString temporary = QStringLiteral("Ukaz bi pisal v začasne tabele; ni izveden!");
    // The order matters. SQLite looks up a name without a schema among the temporary objects
    // first, so a temporary vlist made by the first statement would hide the station's own in the
    // third. That one is allowed to run and shows which of the two it read.
    const QList<QPair<QString, QString>> statements = {
        { QStringLiteral("create temp view vlist as select KEY as VTYP, VALUE as VTEXT from "
                         "orxL.config"),
          temporary },
        { QStringLiteral("create temp table t (a)"), temporary },
        { QStringLiteral("create table orxL.copied as select VTEXT, VTYP from vlist"),
          QStringLiteral("Ukaz je uspel.") },
    };
    for (const auto &statement : statements) {
        // Drops the messages gathered so far; the call after the statement then has to return its
        // message and no other.
        TestSupport::bannerMessages();
        run(*console.dialog, statement.first);
        QCOMPARE(TestSupport::bannerMessages(), QStringList { statement.second });
    }
    const QString copied
        = dbAccess()->query(QStringLiteral("select VTEXT, VTYP from orxL.copied")).toJson();
    QVERIFY(!copied.contains(QLatin1String("tajno")));
    // Neither query sorts, so the match also relies on the copy keeping the order of vlist.
    QCOMPARE(copied,
             dbAccess()->query(QStringLiteral("select VTEXT, VTYP from orxL.vlist")).toJson());
}

// On the server the statement's session has a main database of its own, which the judge cannot
// see: nothing there is named.
void TestDialogSuperAdmin::mainObjectsRefused()
{
    ConsoleFixture console { TestStation::Network };
    QVERIFY2(console.station.isReady(), qPrintable(console.station.errorText()));
    // A table named without a schema would be created in main, so both spellings have to meet the
    // same refusal.
    for (const char *sql : { "create table t_main (a)", "create table main.t_main (a)" }) {
        TestSupport::bannerMessages();
        run(*console.dialog, QLatin1String(sql));
        QCOMPARE(TestSupport::bannerMessages(),
                 QStringList { QStringLiteral("Ukaz tu ni dovoljen (main)!") });
    }
    // Without a schema name this reads main's catalogue on the program's own connection, where the
    // table must not turn up either.
    QCOMPARE(dbAccess()->query(QStringLiteral("select name from sqlite_master where name='t_main'"))
                 .size(),
             0);
}

// The two-argument tokenizer function that takes a pointer is off: the statements that would
// crash the process holding the connection fail, and the connection goes on answering.
void TestDialogSuperAdmin::tokenizerPointerRefused()
{
    QFETCH(int, edition);
    ConsoleFixture console { TestStation::Edition(edition) };
    QVERIFY2(console.station.isReady(), qPrintable(console.station.errorText()));
    // The blob is eight bytes long, the size of a pointer on a 64-bit system. The call has to fail
    // and leave no rows.
    run(*console.dialog, QStringLiteral("select fts3_tokenizer('evil', x'4141414141414141') as T"));
    QCOMPARE(console.dialog->currentResult().size(), 0);
    // Would be the first to use the tokenizer registered above. It is refused for making a virtual
    // table, whatever became of the registration.
    run(*console.dialog,
        QStringLiteral("create virtual table orxL.boom using fts3(tokenize=evil)"));
    QVERIFY(sysMsgStrip()->holdsMessage(QStringLiteral("Ukaz tu ni dovoljen (VIRTUAL TABLE boom)!")));
    // The connection has to go on answering after both, and with a letter outside ASCII intact.
    run(*console.dialog, QStringLiteral("select 'živ' as A"));
    QVERIFY(sysMsgStrip()->holdsMessage(QStringLiteral("Ukaz je uspel (vrstic: 1).")));
    QCOMPARE(console.dialog->currentResult().value(0).value(QStringLiteral("A")).toString(),
             QStringLiteral("živ"));
    // GetDbField() gives text, hence the comparison with "0" in quotes.
    QCOMPARE(GetDbField(QStringLiteral("select count(*) from orxL.sqlite_master where "
                                       "name='boom'")),
             QStringLiteral("0"));
}

namespace {

// What the console shows anywhere: its table's cells, its tree and its saved file.
QString everythingShown(ConsoleFixture &console)
{
    // Saving is part of the look, so each call clicks the save button and writes s.pck in the
    // fixture's folder anew. The parts are joined with a bar, which keeps the end of one cell from
    // forming a word with the start of the next.
    QTableWidget *table = child<QTableWidget>(*console.dialog, "tableWidget");
    QStringList cells;
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
    QTreeWidget *tree = child<QTreeWidget>(*console.dialog, "treeWidget");
    // The wildcard matches every entry at every depth, and both columns are taken, so a value
    // shown beside its name is searched as well.
    for (QTreeWidgetItem *item : tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive, 0))
        cells << item->text(0) << item->text(1);
    cells << QString::fromUtf8(saved(*console.dialog, console.path(QStringLiteral("s.pck"))));
    return cells.join(QLatin1Char('|'));
}

} // namespace

// A setting of the connection, then a full-text index over the settings and its terms: the
// console changes no setting and makes no virtual table, and no secret shows.
void TestDialogSuperAdmin::virtualTablesRefused()
{
    QFETCH(int, edition);
    ConsoleFixture console { TestStation::Edition(edition) };
    QVERIFY2(console.station.isReady(), qPrintable(console.station.errorText()));
    // Written as one word, so a full-text index would hold it as a single term.
    QVERIFY(setLocalConfig(QStringLiteral("CAMSETT"), QStringLiteral("tajnokamera")));
    // The three build on each other: the first would change how LIKE compares on the whole
    // connection, the second would index the settings, and the third would list the terms of that
    // index. Each has to be refused by itself, with its own name in the message.
    const QList<QPair<QString, QString>> statements = {
        { "pragma case_sensitive_like=1", "Ukaz tu ni dovoljen (PRAGMA case_sensitive_like)!" },
        { "create virtual table orxL.f9 using fts5(KEY, VALUE, content='config')",
          "Ukaz tu ni dovoljen (VIRTUAL TABLE f9)!" },
        { "create virtual table orxL.w9 using fts5vocab(f9, row)",
          "Ukaz tu ni dovoljen (VIRTUAL TABLE w9)!" },
    };
    for (const auto &statement : statements) {
        TestSupport::bannerMessages();
        run(*console.dialog, statement.first);
        QCOMPARE(TestSupport::bannerMessages(), QStringList { statement.second });
    }
    // With w9 never made there is nothing to read; the check covers all that the console shows
    // after the attempt.
    run(*console.dialog, QStringLiteral("select term from orxL.w9"));
    QVERIFY(!everythingShown(console).contains(QLatin1String("tajno")));
    QCOMPARE(GetDbField(QStringLiteral("select count(*) from orxL.sqlite_master where name in "
                                       "('f9', 'w9')")),
             QStringLiteral("0"));
    run(*console.dialog, QStringLiteral("pragma orxL.table_info(config)"));
    QVERIFY(sysMsgStrip()->holdsMessage(QStringLiteral("Ukaz je uspel (vrstic: 2).")));
}

// Virtual tables that are there already show masked, whatever the connection's LIKE does.
void TestDialogSuperAdmin::catalogueIgnoresConnectionSettings()
{
    ConsoleFixture console { TestStation::Field };
    QVERIFY2(console.station.isReady(), qPrintable(console.station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("CAMSETT"), QStringLiteral("tajnokamera")));
    for (const char *sql :
         { "create virtual table orxL.f9 using fts5(KEY, VALUE, content='config')",
           "insert into orxL.f9(f9) values('rebuild')",
           "create virtual table orxL.w9 using fts5vocab(f9, row)",
           "pragma case_sensitive_like=1" })
        QVERIFY2(dbAccess()->exec(QLatin1String(sql)), sql);
    for (const char *sql : { "select * from orxL.f9", "select term from orxL.w9",
                             "select * from orxL.F9_CONTENT" }) {
        run(*console.dialog, QLatin1String(sql));
        QVERIFY2(!everythingShown(console).contains(QLatin1String("tajno")), sql);
    }
    // Puts LIKE back to its default on this connection, where case does not matter for ASCII
    // letters.
    dbAccess()->exec(QStringLiteral("pragma case_sensitive_like=0"));
}

// These tables exist in SQLite without any CREATE statement, so refusing to make virtual tables
// does not cover them. The second row passes the schema as an argument, which makes the table look
// like a function call and has to be refused all the same.
void TestDialogSuperAdmin::eponymousTablesRefused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("record sizes") << "select name, payload from dbstat where name='config'";
    QTest::newRow("record sizes of a schema")
        << "select name, payload from dbstat('orxL') where name='config'";
    QTest::newRow("prepared statements") << "select sql from sqlite_stmt";
}

// The sizes of the settings' records (a password's length) and the texts of the statements the
// program holds prepared are no console's to read.
void TestDialogSuperAdmin::eponymousTablesRefused()
{
    QFETCH(QString, sql);
    ConsoleFixture console { TestStation::Field };
    QVERIFY2(console.station.isReady(), qPrintable(console.station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("CAMSETT"), QStringLiteral("tajnokamera")));
    TestSupport::bannerMessages();
    run(*console.dialog, sql);
    const QStringList notes = TestSupport::bannerMessages();
    // Checked before first(), which must not be called on an empty list.
    QCOMPARE(notes.size(), 1);
    // The text in the brackets differs from row to row, so only the start is compared.
    QVERIFY2(notes.first().startsWith(QLatin1String("Ukaz tu ni dovoljen (")),
             qPrintable(notes.first()));
    QCOMPARE(console.dialog->currentResult().type(), QAny::Null);
}

void TestDialogSuperAdmin::refusedWithoutGlobalRights()
{
    // Built by hand and not through ConsoleFixture, which would log in an administrator. The right
    // is taken away before the dialog is made, as the dialog looks at it then.
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(false);
    DialogSuperAdmin dialog(nullptr);
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Za to nimate pravic!"));
    QVERIFY(!dialog.isEnabled());
    // The dialog is disabled and its button with it, so the click has no effect and the result
    // stays null.
    run(dialog, QStringLiteral("select * from orxL.config"));
    QCOMPARE(dialog.currentResult().type(), QAny::Null);
    // A way out for a failing case: exec() should come back by itself with Rejected. If the dialog
    // stayed open, the timer would accept it after five seconds and the comparison would fail,
    // where the test would otherwise hang.
    QTimer::singleShot(5000, &dialog, &QDialog::accept);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

// Leaves a picture of the filled console in the system's temporary folder for a person to look at.
// Only the saving is checked, not what the picture shows; the fixed size keeps pictures from
// different runs comparable.
void TestDialogSuperAdmin::grab()
{
    ConsoleFixture console { TestStation::Field };
    QVERIFY2(console.station.isReady(), qPrintable(console.station.errorText()));
    run(*console.dialog, QStringLiteral("select KEY, VALUE from orxL.config"));
    console.dialog->resize(500, 400);
    QVERIFY(
        console.dialog->grab().save(QDir::temp().filePath(QStringLiteral("dialogsuperadmin.png"))));
}

// Widgets need a full application object, unlike tests that use only the core classes.
QTEST_MAIN(TestDialogSuperAdmin)
#include "tst_dialogsuperadmin.moc"
