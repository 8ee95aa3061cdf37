/*
 * Drives the table editor dialogs through their own widgets against a test station's database,
 * then checks what the tables hold and what the user is told. A test builds a Fixture, opens a
 * dialog on a table, clicks a grid cell to load a record, types into the field editors and presses
 * a tool button. The stored rows, read past the dialog as sorted text, are compared with the
 * expected ones, and the messages are read from the dialog's answer line or the system message
 * strip. Data rows repeat many of the tests per station edition, per screen or per point at which
 * a server reply is cut. Some tests also let another workstation write between the load of a
 * record and its Save or Delete.
 */
#include "admin/dialogenote.h"
#include "db.h"
#include "eval/evalutil.h"
#include "formsysmsg.h"
#include "globals.h"
#include "layoutcheck.h"
#include "loginfixtures.h"
#include "otherworkstation.h"
#include "prgconfig/dialogeditparams.h"
#include "prgconfig/dialogsifranti.h"
#include "teststation.h"
#include "util.h"
#include "widgets/prompt.h"
#include "writeoutcome.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// Five tables of our own beside the station's: keyed by ID, keyed by text with NOT NULL
// columns and an ID that is no key, one whose keys hold quotes, one with columns spelled in
// lower or mixed case and one with a whole-number column.
const char *const FixtureStatements[] = {
    "create table orxG.TE_ID (ID INTEGER PRIMARY KEY, NAME text, NOTE text)",
    "insert into orxG.TE_ID values (1, 'a', 'x'), (3, 'b', 'y')",
    "create table orxG.TE_TEXT (CODE text PRIMARY KEY NOT NULL, ID INTEGER, NAME text NOT NULL, "
    "COMMENT text, EXTRA text)",
    "insert into orxG.TE_TEXT values ('X', 8, 'n2', 'c2', 'e2'), ('Z', 9, 'n3', 'c3', 'e3')",
    "create table orxG.TE_QUOTE (KEYTEXT text PRIMARY KEY, VALUE text)",
    "insert into orxG.TE_QUOTE values ('O''Brien', 'v1'), ('plain', 'v2')",
    "create table orxG.TE_LOWER (code text PRIMARY KEY, vtext text, Note text)",
    "insert into orxG.TE_LOWER values ('k', 'keep me', 'old')",
    "create table orxG.TE_NUM (CODE text PRIMARY KEY, COUNT INTEGER, NOTE text)",
    "insert into orxG.TE_NUM values ('a', 1, 'x')",
};

// The table's rows as "col=value|..." texts in key order, for byte-wise comparison.
QStringList tableText(const QString &table, const QString &order)
{
    QStringList rows;
    // Table and order are identifiers, which SQL cannot bind as parameters, so they go into the
    // statement text. The order should be the key column, or the row positions the tests compare
    // would not be fixed.
    const QAny result = dbAccess()->query(QStringLiteral("select * from %1 order by %2").arg(table, order));
    for (int i = 0; i < result.size(); ++i) {
        const QAny row = result.value(i);
        QStringList cells;
        // Sorting the names makes the text independent of the column order: TE_TEXT declares CODE,
        // ID, NAME, COMMENT, EXTRA, but its rows read "CODE=X|COMMENT=c2|EXTRA=e2|ID=8|NAME=n2".
        QStringList keys = row.keys();
        keys.sort();
        // NULL and empty text both come out as "NAME=" with nothing behind it; a test that must
        // tell them apart has to ask the database for typeof.
        for (const QString &key : qAsConst(keys))
            cells << key + QLatin1Char('=') + row.value(key).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Field editors are found by object name, "LE-" and the column name. The result is null when the
// column has no editor, which some tests check for. Do not keep the pointer across a save or
// refTable, as both rebuild the editors.
QLineEdit *editor(QDialog &dialog, const QString &column)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("LE-") + column);
}

QTableWidget *grid(QDialog &dialog)
{
    return dialog.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
}

// Looks the key up in grid column 0, so it works for tables whose key is their first column. It
// returns -1 when no row has the key; the delete test uses that to show the row has left the grid.
int rowOf(QDialog &dialog, const QString &key)
{
    QTableWidget *t = grid(dialog);
    for (int row = 0; row < t->rowCount(); ++row) {
        if (t->item(row, 0)->text() == key)
            return row;
    }
    return -1;
}

// The click goes to the viewport because that is the widget that receives mouse events for the
// cells, and visualItemRect gives its coordinates. The cell must exist and be scrolled into view
// for the click to land on it.
void clickCell(QDialog &dialog, int row, int column)
{
    QTableWidget *t = grid(dialog);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {},
                      t->visualItemRect(t->item(row, column)).center());
}

// Works as a user's click would, so a disabled button does nothing. The name must be that of a
// QToolButton in the dialog, since the lookup gives null otherwise.
void click(QDialog &dialog, const char *button)
{
    QTest::mouseClick(dialog.findChild<QToolButton *>(QLatin1String(button)), Qt::LeftButton);
}

// The dialog a screen's title names, not shown yet.
std::unique_ptr<QDialog> makeScreen(const QString &screen)
{
    // The titles with a dialog of their own are tested first; whatever else is passed, "Šifranti"
    // included, gives the code lists. A misspelled title therefore does not fail here, but at the
    // window title check in screensShowLabels.
    if (screen == QLatin1String("Parametri"))
        return std::make_unique<DialogEditParams>(nullptr);
    if (screen == QLatin1String("Enote TP"))
        return std::make_unique<DialogEnote>(nullptr);
    return std::make_unique<DialogSifranti>(nullptr);
}

// The object names of the dialog's visible controls, the answer line's excepted.
QStringList controlNames(QDialog &dialog)
{
    QStringList names;
    for (const QWidget *child : dialog.findChildren<QWidget *>()) {
        // Buttons, line edits and item views count as controls. The answer line is a QLabel and so
        // falls outside these classes.
        const bool control = qobject_cast<const QAbstractButton *>(child)
            || qobject_cast<const QLineEdit *>(child)
            || qobject_cast<const QAbstractItemView *>(child);
        // isVisible is false for the children of a dialog that is not shown, so the dialog must be
        // shown before the call or the list comes out empty.
        if (control && child->isVisible() && !child->objectName().isEmpty())
            names << child->objectName();
    }
    return names;
}

// Holds the station for the length of one test. Declare it before the dialogs, as the tests do:
// locals are destroyed in reverse order, so the dialogs go while the station and its database are
// still there.
struct Fixture
{
    explicit Fixture(int edition) : station(TestStation::Edition(edition))
    {
        if (!station.isReady())
            return;
        // exec stands before "&& ready" so that a failed statement does not stop the later ones
        // from running, while ready stays false from the first failure on.
        for (const char *sql : FixtureStatements)
            ready = dbAccess()->exec(QLatin1String(sql)) && ready;
        // The right is needed for a screen to open; withoutRightNothingOpens takes it away again
        // after this constructor has run.
        LoginFixtures::setAdministrator(true);
    }

    // Gives a shown code list dialog with the given table in its grid. No record is loaded yet;
    // that takes a click on a cell.
    std::unique_ptr<DialogSifranti> open(const QString &table)
    {
        auto dialog = std::make_unique<DialogSifranti>(nullptr);
        dialog->show();
        // The table is set after show because a dialog can choose a table of its own when shown,
        // as DialogEnote does with orxG.TSLIST. refTable then builds the grid and the editors for
        // currentTable, so it must come after the assignment.
        dialog->currentTable = table;
        dialog->refTable();
        return dialog;
    }

    // Declared ahead of ready and built before the constructor body, which already runs its
    // statements through dbAccess. Tests also reach through it to change settings, cut server
    // replies or add another workstation.
    TestStation station;
    // Starts true and is cleared by a fixture statement that fails; tests check it before they
    // open a dialog.
    bool ready = true;
};

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot named like a test with
// "_data" added to get that test's rows. Every test builds its own Fixture, so none depends on the
// rows another has left behind.
class TestTableEditorDialog : public QObject
{
    Q_OBJECT

private slots:
    void gridPositions();
    // Supplies the "edition" value that newRowById fetches, so the test repeats for the editions
    // listed. The other one-line data slots do the same.
    void newRowById_data() { addEditionRows(); }
    void newRowById();
    void newRowNeverOverwrites_data() { addEditionRows(); }
    void newRowNeverOverwrites();
    void typedValueFitsItsColumn_data();
    void typedValueFitsItsColumn();
    void saveKeepsColumnsWithoutEditor_data() { addEditionRows(); }
    void saveKeepsColumnsWithoutEditor();
    void saveMatchesColumnsWithoutCase_data() { addEditionRows(); }
    void saveMatchesColumnsWithoutCase();
    void quotedKeyLoadsSavesDeletes_data() { addEditionRows(); }
    void quotedKeyLoadsSavesDeletes();
    void failedMaxIdAddsNothing();
    void treeKeepsTwentyNewest();
    void rowClickedAgainAddsNoCopy();
    void withoutRightNothingOpens();
    void stationUnitsHideImport();
    void screensShowLabels_data();
    void screensShowLabels();
    void answersShowInTheDialog_data();
    void answersShowInTheDialog();
    void saveKeepsOtherWorkstationsChange_data();
    void saveKeepsOtherWorkstationsChange();
    void cutWriteSaysWhatIsStored_data();
    void cutWriteSaysWhatIsStored();
    void deleteKeepsOtherWorkstationsChange_data();
    void deleteKeepsOtherWorkstationsChange();
};

// Checks where the labels and editors are placed. In TE_TEXT the ID is not the key, so it gets no
// editor and leaves no gap: the four other columns fill places 0 to 3, three to a line.
void TestTableEditorDialog::gridPositions()
{
    Fixture fixture(TestStation::Field);
    QVERIFY(fixture.ready);
    auto dialog = fixture.open(QStringLiteral("orxG.TE_TEXT"));
    // The dialog's column list keeps the table's own order and still holds ID, although ID has no
    // editor.
    QCOMPARE(dialog->columns, QStringList({ "CODE", "ID", "NAME", "COMMENT", "EXTRA" }));
    QVERIFY(!editor(*dialog, QStringLiteral("ID")));
    auto *layout = dialog->findChild<QGridLayout *>(QStringLiteral("gridLayoutPar"));
    const struct
    {
        const char *column;
        int row, col;
    } places[] = { { "CODE", 0, 0 }, { "NAME", 0, 1 }, { "COMMENT", 0, 2 }, { "EXTRA", 2, 0 } };
    // Place n has its label in grid column n % 3 and grid row 2 * (n / 3). EXTRA is n = 3, which
    // gives column 0 and row 2.
    for (const auto &place : places) {
        int row, col, rowSpan, colSpan;
        layout->getItemPosition(layout->indexOf(dialog->findChild<QLabel *>(
                                    QStringLiteral("L-") + QLatin1String(place.column))),
                                &row, &col, &rowSpan, &colSpan);
        // QPoint takes x first, hence column before row. Comparing both as one point makes a
        // failure print the whole position.
        QCOMPARE(QPoint(col, row), QPoint(place.col, place.row));
        layout->getItemPosition(layout->indexOf(editor(*dialog, QLatin1String(place.column))),
                                &row, &col, &rowSpan, &colSpan);
        // The editor stands directly below its label, so each line of fields takes two grid rows:
        // EXTRA has its label in row 2 and its editor in row 3.
        QCOMPARE(QPoint(col, row), QPoint(place.col, place.row + 1));
    }
    // Another table rebuilds the editors.
    dialog->currentTable = QStringLiteral("orxG.TE_QUOTE");
    // The lookups below follow without a pass through the event loop, so the editors of the former
    // table must already be out of reach by name when refTable returns.
    dialog->refTable();
    QVERIFY(!editor(*dialog, QStringLiteral("CODE")));
    QVERIFY(editor(*dialog, QStringLiteral("VALUE")));
}

// In a table keyed by ID, New takes the largest ID plus one: the rows are 1 and 3, so the new
// number is 4 and the gap at 2 stays. The row is written only by Save.
void TestTableEditorDialog::newRowById()
{
    QFETCH(int, edition);
    Fixture fixture(edition);
    QVERIFY(fixture.ready);
    auto dialog = fixture.open(QStringLiteral("orxG.TE_ID"));
    const QStringList before = tableText(QStringLiteral("orxG.TE_ID"), QStringLiteral("ID"));
    click(*dialog, "toolButtonNew");
    // The row of nothing but its number waits to be filled in.
    QCOMPARE(tableText(QStringLiteral("orxG.TE_ID"), QStringLiteral("ID")), before);
    QCOMPARE(dialog->currentKey, QStringLiteral("4"));
    QTest::keyClicks(editor(*dialog, QStringLiteral("NAME")), QStringLiteral("c"));
    click(*dialog, "toolButtonUPD");
    const QStringList after = tableText(QStringLiteral("orxG.TE_ID"), QStringLiteral("ID"));
    // Ordering by ID puts the new row last, so the first two entries must equal the old table
    // unchanged.
    QCOMPARE(after.mid(0, 2), before);
    // value(2) gives an empty string when there is no third row, so a row that was not added fails
    // the comparison instead of reading past the list.
    QCOMPARE(after.value(2), QStringLiteral("ID=4|NAME=c|NOTE="));
    // The new row is the one loaded.
    QCOMPARE(dialog->currentKey, QStringLiteral("4"));
    // Grid rows count from 0, so 2 is the third row, the one with ID 4.
    QCOMPARE(grid(*dialog)->currentRow(), 2);
}

// In a table keyed by text, New asks for the key. The four answers tried are a key already there,
// a cancelled prompt, a blank key and a free key, and only the last may change the table.
void TestTableEditorDialog::newRowNeverOverwrites()
{
    QFETCH(int, edition);
    Fixture fixture(edition);
    QVERIFY(fixture.ready);
    auto dialog = fixture.open(QStringLiteral("orxG.TE_TEXT"));
    const QStringList before = tableText(QStringLiteral("orxG.TE_TEXT"), QStringLiteral("CODE"));

    // The answer must be laid ready before the click, because the prompt is answered within it.
    // The flag says whether the prompt was accepted, the text is what was entered.
    Prompt::setNextText(true, QStringLiteral("X"));
    click(*dialog, "toolButtonNew");
    QCOMPARE(tableText(QStringLiteral("orxG.TE_TEXT"), QStringLiteral("CODE")), before);
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Vrstica s ključem X že obstaja!"));

    // A cancelled key still writes the NOT NULL defaults, which the key constraint refuses.
    Prompt::setNextText(false, QString());
    click(*dialog, "toolButtonNew");
    QCOMPARE(tableText(QStringLiteral("orxG.TE_TEXT"), QStringLiteral("CODE")), before);

    // A key left empty is said, and nothing is added.
    Prompt::setNextText(true, QStringLiteral(" "));
    // A key of one space counts as empty, so the entered text cannot be judged by its length
    // alone.
    click(*dialog, "toolButtonNew");
    QCOMPARE(tableText(QStringLiteral("orxG.TE_TEXT"), QStringLiteral("CODE")), before);
    QVERIFY(sysMsgStrip()->holdsMessage(
        QString::fromUtf8("Ključ nove vrstice ni vpisan; vrstica ni dodana.")));

    // Unlike the row numbered by ID, a row with an entered key is stored by New itself, without a
    // Save.
    Prompt::setNextText(true, QStringLiteral("Y"));
    click(*dialog, "toolButtonNew");
    // NAME is NOT NULL and nothing was entered for it, so it gets the filler 999; the nullable
    // columns stay empty. Y sorts between X and Z, hence the place between the two old rows.
    QCOMPARE(tableText(QStringLiteral("orxG.TE_TEXT"), QStringLiteral("CODE")),
             QStringList({ before.value(0), "CODE=Y|COMMENT=|EXTRA=|ID=|NAME=999", before.value(1) }));
    QCOMPARE(dialog->currentKey, QStringLiteral("Y"));
}

// Each row names a station table, a column and a typed text. The refusal is both the expected
// wording and the switch between the outcomes, since an empty one means the value must be saved.
void TestTableEditorDialog::typedValueFitsItsColumn_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: saved
    // The wording is taken from refusedNumberText, so the editor must use the very text that
    // function gives for the quantity.
    const QString efficiency = refusedNumberText(Quantity::Efficiency);
    const QString whole = QStringLiteral("Vpišite celo število");
    QTest::newRow("brake limit letters") << "orxG.EVALBRK"
                                         << "SA20100728"
                                         << "abc" << efficiency;
    QTest::newRow("brake limit above its range") << "orxG.EVALBRK"
                                                 << "HA20100728"
                                                 << "151" << efficiency;
    // A decimal comma is accepted and must be stored as typed, "50,5" and not "50.5".
    QTest::newRow("brake limit with a comma") << "orxG.EVALBRK"
                                              << "SA20100728"
                                              << "50,5" << "";
    // An empty limit is a valid entry, not a malformed number.
    QTest::newRow("brake limit left empty") << "orxG.EVALBRK"
                                            << "SB19881001"
                                            << "" << "";
    // A general number parser would read "1e0" as 1, so this row shows that the editor's check is
    // stricter than a plain conversion.
    QTest::newRow("lambda with an exponent") << "orxG.EVALEXH"
                                             << "LAMBDAMIN"
                                             << "1e0" << refusedNumberText(Quantity::Lambda);
    QTest::newRow("smoke") << "orxG.EVALEXH"
                           << "DIESEL"
                           << "2.5" << "";
    QTest::newRow("Euro 6 smoke letters") << "orxG.EVALEURO6"
                                          << "OPACEURO6"
                                          << "abc" << refusedNumberText(Quantity::Smoke);
    QTest::newRow("Euro 6 smoke with a comma") << "orxG.EVALEURO6"
                                               << "OPACEURO6"
                                               << "0,7" << "";
    QTest::newRow("order letters") << "orxG.PARAMS"
                                   << "IND"
                                   << "abc" << whole;
    QTest::newRow("order number") << "orxG.PARAMS"
                                  << "IND"
                                  << "12" << "";
    // A text column has no number rule, so the letters refused for IND are saved here.
    QTest::newRow("text column") << "orxG.PARAMS"
                                 << "NOTE"
                                 << "abc" << "";
}

// A value its column cannot hold is refused at its field, says why, and nothing is saved.
void TestTableEditorDialog::typedValueFitsItsColumn()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    Fixture fixture(TestStation::Field);
    QVERIFY(fixture.ready);
    auto dialog = fixture.open(table);
    QVERIFY(grid(*dialog)->rowCount() > 0);
    // Taken before the row is loaded, so a refused save can be compared with the whole table and
    // not just with the edited row.
    const QStringList before = tableText(table, QStringLiteral("ID"));
    clickCell(*dialog, 0, 0);
    QVERIFY(!dialog->currentKey.isEmpty());
    QLineEdit *edit = editor(*dialog, column);
    QVERIFY(edit);
    edit->setText(typed);
    click(*dialog, "toolButtonUPD");
    // A save rebuilds the editors.
    edit = editor(*dialog, column);
    // The typed text must still be in the field after either outcome: a refused value is left
    // there to be corrected, a saved one comes back from the reload.
    QCOMPARE(edit->text(), typed);
    // On a save the refusal is empty, so this also requires that no tooltip is set.
    QCOMPARE(edit->toolTip(), refusal);
    // The mark on the field goes with the refusal: a style sheet is set when the value was refused
    // and is absent when it was saved.
    QCOMPARE(edit->styleSheet().isEmpty(), refusal.isEmpty());
    // Reads the cell straight from the database by the key of the loaded row; the table and column
    // are names and go into the text, the key is bound.
    const QAny stored = dbAccess()->query(
        QStringLiteral("select %1 as V from %2 where ID=?").arg(column, table), { dialog->currentKey });
    if (refusal.isEmpty()) {
        QCOMPARE(stored.value(0).value(QStringLiteral("V")).toString(), typed);
    } else {
        QCOMPARE(tableText(table, QStringLiteral("ID")), before);
        // All three values go into one arg call, which fills the places in a single pass, so a
        // percent sign and digit inside a value is not taken for a place. The message uses the
        // column's label, not its name.
        QVERIFY2(sysMsgStrip()->holdsMessage(
                     QString::fromUtf8("Vrstica ni shranjena: %1 \"%2\" – %3")
                         .arg(columnLabel(column), typed, refusal)),
                 qPrintable(sysMsgStrip()->currentMessage()));
    }
}

// ID has no editor in this table, so Save has no text for it; the test requires that 8 survives
// and is not blanked. EXTRA, which has an editor but is not touched, must keep e2 as well.
void TestTableEditorDialog::saveKeepsColumnsWithoutEditor()
{
    QFETCH(int, edition);
    Fixture fixture(edition);
    QVERIFY(fixture.ready);
    auto dialog = fixture.open(QStringLiteral("orxG.TE_TEXT"));
    // The click is on NAME, not on the key column; the record loaded is that of the row, whichever
    // cell is hit.
    clickCell(*dialog, rowOf(*dialog, QStringLiteral("X")), 2);
    QCOMPARE(dialog->currentKey, QStringLiteral("X"));
    QCOMPARE(editor(*dialog, QStringLiteral("NAME"))->text(), QStringLiteral("n2"));
    editor(*dialog, QStringLiteral("NAME"))->setText(QStringLiteral("renamed"));
    editor(*dialog, QStringLiteral("COMMENT"))->clear();
    // An edited key does not rename the row.
    editor(*dialog, QStringLiteral("CODE"))->setText(QStringLiteral("Q"));
    click(*dialog, "toolButtonUPD");
    // CODE was edited to Q, yet the row is still X: Save finds the row by the key it was loaded
    // with and leaves the key column alone.
    QCOMPARE(tableText(QStringLiteral("orxG.TE_TEXT"), QStringLiteral("CODE")),
             QStringList({ "CODE=X|COMMENT=|EXTRA=e2|ID=8|NAME=renamed",
                           "CODE=Z|COMMENT=c3|EXTRA=e3|ID=9|NAME=n3" }));
    // A cleared field must be stored as empty text, not NULL. The row text shows both as
    // "COMMENT=", whereas typeof gives "text" for the one and "null" for the other.
    const QAny comment = dbAccess()->query(
        QStringLiteral("select typeof(COMMENT) as T from orxG.TE_TEXT where CODE='X'"));
    QCOMPARE(comment.value(0).value(QStringLiteral("T")).toString(), QStringLiteral("text"));
}

// Rows come keyed in upper case; the table spells its columns otherwise.
void TestTableEditorDialog::saveMatchesColumnsWithoutCase()
{
    QFETCH(int, edition);
    Fixture fixture(edition);
    QVERIFY(fixture.ready);
    auto dialog = fixture.open(QStringLiteral("orxG.TE_LOWER"));
    clickCell(*dialog, rowOf(*dialog, QStringLiteral("k")), 1);
    // The editor is named after the upper-case spelling, though the table declares the column as
    // vtext.
    QCOMPARE(editor(*dialog, QStringLiteral("VTEXT"))->text(), QStringLiteral("keep me"));
    editor(*dialog, QStringLiteral("NOTE"))->setText(QStringLiteral("new"));
    click(*dialog, "toolButtonUPD");
    // VTEXT was not edited and must keep its value. Had Save compared the names with case, vtext
    // would have found no partner and its text could have been lost.
    QCOMPARE(tableText(QStringLiteral("orxG.TE_LOWER"), QStringLiteral("code")),
             QStringList({ "CODE=k|NOTE=new|VTEXT=keep me" }));
}

// The key O'Brien has to pass through three statements, the load, the update and the delete, and
// the value it's through the update. A quote pasted raw into the SQL text would end the literal
// early and break the statement.
void TestTableEditorDialog::quotedKeyLoadsSavesDeletes()
{
    QFETCH(int, edition);
    Fixture fixture(edition);
    QVERIFY(fixture.ready);
    auto dialog = fixture.open(QStringLiteral("orxG.TE_QUOTE"));
    clickCell(*dialog, rowOf(*dialog, QStringLiteral("O'Brien")), 1);
    QCOMPARE(editor(*dialog, QStringLiteral("VALUE"))->text(), QStringLiteral("v1"));
    editor(*dialog, QStringLiteral("VALUE"))->setText(QStringLiteral("it's"));
    click(*dialog, "toolButtonUPD");
    QCOMPARE(tableText(QStringLiteral("orxG.TE_QUOTE"), QStringLiteral("KEYTEXT")),
             QStringList({ "KEYTEXT=O'Brien|VALUE=it's", "KEYTEXT=plain|VALUE=v2" }));
    // The row is loaded again after the save under its unchanged key, so the Delete below needs no
    // new click.
    QCOMPARE(dialog->currentKey, QStringLiteral("O'Brien"));
    click(*dialog, "toolButtonDEL");
    QCOMPARE(tableText(QStringLiteral("orxG.TE_QUOTE"), QStringLiteral("KEYTEXT")),
             QStringList({ "KEYTEXT=plain|VALUE=v2" }));
    // After a delete no record is loaded and the button is disabled, so a second press has no row
    // to act on.
    QVERIFY(dialog->currentKey.isEmpty());
    QVERIFY(!dialog->findChild<QToolButton *>(QStringLiteral("toolButtonDEL"))->isEnabled());
}

// New needs the largest ID before it can number a row. When that read fails it must give up,
// because a guessed number could belong to an existing row.
void TestTableEditorDialog::failedMaxIdAddsNothing()
{
    Fixture fixture(TestStation::Network);
    QVERIFY(fixture.ready);
    fixture.station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    auto dialog = fixture.open(QStringLiteral("orxG.TE_ID"));
    // Read before the fault is set; a query of the test's own after that would use up the reply
    // meant to be cut.
    const QStringList before = tableText(QStringLiteral("orxG.TE_ID"), QStringLiteral("ID"));
    // The reply to the largest-ID query is cut.
    QVERIFY(fixture.station.setServerFault("cutReplyAfter", 0));
    click(*dialog, "toolButtonNew");
    // The connection's own message comes first.
    QTRY_COMPARE_WITH_TIMEOUT(
        sysMsgStrip()->currentMessage(),
        QStringLiteral("Največje številke ID ni mogoče prebrati; nova vrstica ni dodana."), EventWaitMs);
    QCOMPARE(tableText(QStringLiteral("orxG.TE_ID"), QStringLiteral("ID")), before);
}

// Adds the IDs 10 to 30, 21 rows, to the two of the fixture. Loading 21 different rows must leave
// 20 nodes in the record tree.
void TestTableEditorDialog::treeKeepsTwentyNewest()
{
    Fixture fixture(TestStation::Field);
    QVERIFY(fixture.ready);
    for (int id = 10; id < 31; ++id)
        QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxG.TE_ID values (?, 'n', 'x')"),
                                 { id }));
    auto dialog = fixture.open(QStringLiteral("orxG.TE_ID"));
    // The slot is called directly, since rows further down may lie outside the viewport, where a
    // mouse click would not reach them.
    for (int row = 0; row < 21; ++row)
        dialog->on_tableWidget_cellClicked(row, 0);
    auto *tree = dialog->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QCOMPARE(tree->topLevelItemCount(), 20);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("krneki"));
}

// The same row clicked again leaves one node of it, at the top; another row is a node of its own.
void TestTableEditorDialog::rowClickedAgainAddsNoCopy()
{
    Fixture fixture(TestStation::Field);
    QVERIFY(fixture.ready);
    auto dialog = fixture.open(QStringLiteral("orxG.TE_ID"));
    auto *tree = dialog->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    // Clicks columns 0, 1 and 0 of the same row, so a click on another cell of a loaded row must
    // not add a node either.
    for (int i = 0; i < 3; ++i)
        dialog->on_tableWidget_cellClicked(0, i % 2);
    QCOMPARE(tree->topLevelItemCount(), 1);
    // Row 1 comes between two clicks on row 0, so a check against only the latest node would give
    // three nodes here instead of two.
    dialog->on_tableWidget_cellClicked(1, 0);
    dialog->on_tableWidget_cellClicked(0, 0);
    QCOMPARE(tree->topLevelItemCount(), 2);
}

void TestTableEditorDialog::withoutRightNothingOpens()
{
    Fixture fixture(TestStation::Field);
    QVERIFY(fixture.ready);
    // Must follow the Fixture, whose constructor grants the right, and precede exec, which is
    // where the right is needed.
    LoginFixtures::setAdministrator(false);
    DialogSifranti codeLists(nullptr);
    DialogEnote units(nullptr);
    for (TableEditorDialog *dialog : { static_cast<TableEditorDialog *>(&codeLists),
                                       static_cast<TableEditorDialog *>(&units) }) {
        // exec has to return by itself. A dialog that did open would sit in its modal loop with
        // nobody to close it, and the test would hang.
        QCOMPARE(dialog->exec(), int(QDialog::Rejected));
        QVERIFY(dialog->columns.isEmpty());
        QCOMPARE(grid(*dialog)->rowCount(), 0);
    }
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Za to nimate pravic!"));
}

void TestTableEditorDialog::stationUnitsHideImport()
{
    Fixture fixture(TestStation::Field);
    QVERIFY(fixture.ready);
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxG.tslist (CODE, NAME) values (8, 'Druga')")));
    DialogEnote dialog(nullptr);
    dialog.show();
    QCOMPARE(dialog.currentTable, QStringLiteral("orxG.TSLIST"));
    // This check means something only after show, as every child of a hidden dialog reports that
    // it is not visible.
    QVERIFY(!dialog.findChild<QToolButton *>(QStringLiteral("toolButtonImport"))->isVisible());
    QVERIFY(grid(dialog)->rowCount() > 0);
    // The grid has rows, but none was clicked, so no record is loaded and Save must be disabled.
    QVERIFY(!dialog.findChild<QToolButton *>(QStringLiteral("toolButtonUPD"))->isEnabled());
}

// The hidden texts are raw column names that may not appear as a header or label; the shown ones
// are the words expected in their place. The shown list need not cover every column of the table.
void TestTableEditorDialog::screensShowLabels_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("tableButton"); // of the code lists; empty for the others
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("code lists, settings")
        << "Šifranti" << "radioButtonConfig" << QStringList { "KEY", "VALUE" }
        << QStringList { "Ključ", "Vrednost" };
    QTest::newRow("code lists, categories")
        << "Šifranti" << "radioButtonAo4Kat" << QStringList { "IDMRVL", "SIFRA1", "SIFRA2", "OPIS" }
        << QStringList { "Šifra 1", "Šifra 2", "Opis" };
    QTest::newRow("code lists, catalogue items")
        << "Šifranti" << "radioButtonA14" << QStringList { "PREDHODNIK_ID", "OZNAKA" }
        << QStringList { "Nadrejena postavka", "Oznaka" };
    QTest::newRow("code lists, catalogue reasons")
        << "Šifranti" << "radioButtonA15"
        << QStringList { "TEH_ZAP_POSTAVKA_ID", "POMANKLJIVOST", "KRITICNA_NAPAKA" }
        << QStringList { "Postavka", "Kritična napaka" };
    QTest::newRow("code lists, brake limits")
        << "Šifranti" << "radioButton_2"
        << QStringList { "KAT", "SA20100728", "HA20100728", "SB20100728", "HB20100728",
                         "SB19881001", "SB19890101", "SB19911001" }
        << QStringList { "Kategorije", "Delovna [%]", "Parkirna do 2011 [%]", "Delovna do 09.1988 [%]" };
    QTest::newRow("code lists, exhaust limits")
        << "Šifranti" << "radioButton_3"
        << QStringList { "COIDLE", "COHIGH", "LAMBDAMIN", "LAMBDAMAX", "DIESEL", "TURBODIESEL" }
        << QStringList { "CO prosti tek [%]", "Lambda maks.", "Motnost turbodizel [m-1]" };
    QTest::newRow("code lists, Euro 6 limits")
        << "Šifranti" << "radioButtonEuro6"
        << QStringList { "KAT", "REGFROM", "REGUNTIL", "OPACEURO6" }
        << QStringList { "Kategorije", "Prva reg. od", "Prva reg. pred", "Motnost Euro 6 [m-1]" };
    QTest::newRow("code lists, pick lists")
        << "Šifranti" << "radioButtonVlist" << QStringList { "VTEXT", "VTYP" }
        << QStringList { "Besedilo", "Vrsta" };
    QTest::newRow("code lists, station units")
        << "Šifranti" << "radioButton_4" << QStringList { "CODE", "NAME", "CITTY", "ADDRESS" }
        << QStringList { "Šifra", "Kraj", "Naslov" };
    // The table button is empty because this dialog shows its table as soon as it is opened.
    QTest::newRow("parameters") << "Parametri" << ""
                                << QStringList { "TYPE", "MNEMONIC", "NOTE", "ACTIVE", "IND", "DATA" }
                                << QStringList { "Vrsta", "Mnemonik", "Opomba", "Aktivno",
                                                 "Vrstni red", "Podatki" };
    QTest::newRow("station units") << "Enote TP" << ""
                                   << QStringList { "CODE", "NAME", "CITTY", "ADDRESS" }
                                   << QStringList { "Šifra", "Ime", "Kraj", "Naslov" };
}

// The column headers and the labels of the field editors read as words, not column names.
void TestTableEditorDialog::screensShowLabels()
{
    QFETCH(QString, screen);
    QFETCH(QString, tableButton);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, shown);
    Fixture fixture(TestStation::Field);
    QVERIFY(fixture.ready);
    std::unique_ptr<QDialog> dialog = makeScreen(screen);
    dialog->show();
    // Also proves that makeScreen built the dialog meant, as it falls back to the code lists for a
    // title it does not know.
    QCOMPARE(dialog->windowTitle(), screen);
    if (!tableButton.isEmpty()) {
        auto *button = dialog->findChild<QRadioButton *>(tableButton);
        QVERIFY2(button, qPrintable(tableButton));
        // A radio button reacts only on its indicator and text. In a wide layout the centre of the
        // widget can lie beyond them, so the click goes 8 pixels from the left edge at half
        // height.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        QVERIFY(button->isChecked());
    }
    QStringList texts;
    QTableWidget *table = grid(*dialog);
    QVERIFY(table->columnCount() > 0);
    for (int col = 0; col < table->columnCount(); ++col)
        texts << table->horizontalHeaderItem(col)->text();
    // Editor labels are known by the "L-" prefix of their object names; other labels of the
    // dialog, such as the answer line, are left out.
    const auto labels = dialog->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (label->objectName().startsWith(QLatin1String("L-")))
            texts << label->text();
    }
    // contains on a string list compares whole entries, so a longer label that merely includes a
    // column name does not fail.
    for (const QString &text : qAsConst(hidden))
        QVERIFY2(!texts.contains(text), qPrintable(texts.join(QLatin1Char('|'))));
    // Each word must be found at least twice, once as the column header and once as the label of
    // the field editor; a single hit means one of the two is missing or worded differently.
    for (const QString &text : qAsConst(shown))
        QVERIFY2(texts.count(text) >= 2, qPrintable(text + QLatin1String(": ") + texts.join(QLatin1Char('|'))));
}

void TestTableEditorDialog::answersShowInTheDialog_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("code lists") << "Šifranti";
    QTest::newRow("parameters") << "Parametri";
    QTest::newRow("station units") << "Enote TP";
}

// The dialog covers the banner: a refused save says why on the dialog's own answer line, and on
// the banner as well; a stored save clears it. Nothing in the dialog moves for it.
void TestTableEditorDialog::answersShowInTheDialog()
{
    QFETCH(QString, screen);
    Fixture fixture(TestStation::Field);
    QVERIFY(fixture.ready);
    std::unique_ptr<QDialog> dialog = makeScreen(screen);
    // static_cast checks nothing at run time, so makeScreen may only return dialogs derived from
    // TableEditorDialog.
    auto *editorDialog = static_cast<TableEditorDialog *>(dialog.get());
    dialog->show();
    // Every screen is pointed at the same small table, so one set of values serves all three. This
    // follows show, which may have chosen another table.
    editorDialog->currentTable = QStringLiteral("orxG.TE_NUM");
    editorDialog->refTable();
    LayoutCheck::settle(dialog.get());
    clickCell(*dialog, 0, 0);
    // The record tree comes with the first record loaded.
    LayoutCheck::settle(dialog.get());
    auto *answer = dialog->findChild<QLabel *>(QStringLiteral("labelAnswer"));
    QVERIFY(answer);
    QVERIFY(answer->text().isEmpty());
    // Names and places are taken only now, with the record tree on view, and the same names are
    // used for both later comparisons. Taken earlier, the tree's arrival would look like a shift
    // caused by the answer.
    const QStringList names = controlNames(*dialog);
    const QStringList places = LayoutCheck::placesOf(dialog.get(), names);

    editor(*dialog, "COUNT")->setText(QStringLiteral("abc"));
    click(*dialog, "toolButtonUPD");
    LayoutCheck::settle(dialog.get());
    const QString refusal
        = QString::fromUtf8("Vrstica ni shranjena: %1 \"abc\" – Vpišite celo število")
              .arg(columnLabel(QStringLiteral("COUNT")));
    QCOMPARE(answer->text(), refusal);
    QVERIFY(answer->isVisible());
    QVERIFY(sysMsgStrip()->holdsMessage(refusal));
    // The answer line now holds text, yet the controls must stand where they stood while it was
    // empty.
    QCOMPARE(LayoutCheck::placesOf(dialog.get(), names), places);
    QVERIFY(LayoutCheck::saveScreen(
        dialog.get(), QStringLiteral("table-editor-refused-%1").arg(QTest::currentDataTag())));

    // The refused save left the record loaded, so correcting the field and pressing Save again is
    // enough, with no new click on the row.
    editor(*dialog, "COUNT")->setText(QStringLiteral("5"));
    click(*dialog, "toolButtonUPD");
    LayoutCheck::settle(dialog.get());
    QCOMPARE(tableText(QStringLiteral("orxG.TE_NUM"), QStringLiteral("CODE")),
             QStringList { "CODE=a|COUNT=5|NOTE=x" });
    QCOMPARE(answer->text(), QString());
    QCOMPARE(LayoutCheck::placesOf(dialog.get(), names), places);
}

namespace {

// Reads one cell past the dialog, so it gives what is stored and not what the editor shows. It is
// empty when no row has the ID, which cutWriteSaysWhatIsStored takes as the sign that the row is
// deleted.
QString euro6Cell(const char *column, int id)
{
    return dbAccess()
        ->query(QStringLiteral("select %1 as V from orxG.evaleuro6 where ID=?")
                    .arg(QLatin1String(column)),
                { id })
        .value(0)
        .value(QStringLiteral("V"))
        .toString();
}

} // namespace

// Gives two rows per edition. They differ in whether the typed column is the one the other
// workstation has changed, which decides between a save and a refusal.
void TestTableEditorDialog::saveKeepsOtherWorkstationsChange_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("column"); // typed into here
    QTest::addColumn<QString>("typed");
    for (const EditionRow &row : StationEditions) {
        QTest::addRow("%s other column", row.name) << int(row.edition) << "REGUNTIL"
                                                   << "2014-01-31";
        QTest::addRow("%s same column", row.name) << int(row.edition) << "OPACEURO6"
                                                  << "0.6";
    }
}

// Another workstation stores a Euro 6 smoke limit of 0.5 between this editor's load of the row
// and its Save: a Save of another column writes that column only, and the limit stays; a Save of
// the limit itself writes nothing, says so and shows what is stored.
void TestTableEditorDialog::saveKeepsOtherWorkstationsChange()
{
    QFETCH(int, edition);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    Fixture fixture(edition);
    QVERIFY(fixture.ready);
    auto dialog = fixture.open(QStringLiteral("orxG.EVALEURO6"));
    clickCell(*dialog, rowOf(*dialog, QStringLiteral("1")), 0);
    QCOMPARE(editor(*dialog, QStringLiteral("OPACEURO6"))->text(), QStringLiteral("0.7"));
    // The other write comes after the load, so the dialog still holds 0.7 for a limit that is now
    // 0.5 in the table.
    OtherWorkstation other(fixture.station);
    QVERIFY(other.exec(QStringLiteral("update orxG.evaleuro6 set OPACEURO6='0.5' where ID=1")));
    editor(*dialog, column)->setText(typed);
    click(*dialog, "toolButtonUPD");
    // True for both data rows: the save of REGUNTIL must not write the stale 0.7 back, and the
    // typed 0.6 must not replace the 0.5.
    QCOMPARE(euro6Cell("OPACEURO6", 1), QStringLiteral("0.5"));
    auto *answer = dialog->findChild<QLabel *>(QStringLiteral("labelAnswer"));
    if (column == QLatin1String("REGUNTIL")) {
        QCOMPARE(euro6Cell("REGUNTIL", 1), typed);
        QCOMPARE(answer->text(), QString());
        return;
    }
    QCOMPARE(answer->text(),
             QString::fromUtf8("Vrstica: zapis je medtem spremenila druga delovna postaja; nič ni "
                               "shranjeno. Prikazano je, kar hrani baza."));
    // The refused save has reloaded the row, so the typed 0.6 is gone and the stored 0.5 is shown.
    QCOMPARE(editor(*dialog, QStringLiteral("OPACEURO6"))->text(), QStringLiteral("0.5"));
    // The second attempt passes because the editor now starts from the stored 0.5; nothing has
    // changed since that load, so 0.6 is written.
    editor(*dialog, QStringLiteral("OPACEURO6"))->setText(typed);
    click(*dialog, "toolButtonUPD");
    QCOMPARE(euro6Cell("OPACEURO6", 1), typed);
}

// Cuts after 0 to 13 replies, each for a save and for a delete, make 28 rows. If the dialog comes
// to ask more queries for a save or delete, the upper bound has to grow with them.
void TestTableEditorDialog::cutWriteSaysWhatIsStored_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<int>("cutAfter");
    // The judge's reads of the schema (the first nine), the write, its read-back and the reload.
    for (int cut = 0; cut <= 13; ++cut) {
        QTest::addRow("save, cut reply %d", cut) << false << cut;
        QTest::addRow("delete, cut reply %d", cut) << true << cut;
    }
}

// Whichever reply of a Save or a Delete is cut, the editor says what is stored: nothing more
// when the row is as asked, else that it is not stored (after the judge's reason when it could
// not judge) or not known; never a bare failed command.
void TestTableEditorDialog::cutWriteSaysWhatIsStored()
{
    QFETCH(bool, deleting);
    QFETCH(int, cutAfter);
    Fixture fixture(TestStation::Network);
    QVERIFY(fixture.ready);
    fixture.station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    auto dialog = fixture.open(QStringLiteral("orxG.EVALEURO6"));
    clickCell(*dialog, rowOf(*dialog, QStringLiteral("2")), 0);
    editor(*dialog, QStringLiteral("OPACEURO6"))->setText(QStringLiteral("0.65"));
    // Set after the load and the typing, so the count starts with the replies to the button press.
    QVERIFY(fixture.station.setServerFault("cutReplyAfter", cutAfter));
    click(*dialog, deleting ? "toolButtonDEL" : "toolButtonUPD");
    // Turned off before the check, since euro6Cell reads over the same server and could otherwise
    // lose its own reply.
    QVERIFY(fixture.station.setServerFault("cutReplyAfter", -1));
    const QString said = dialog->findChild<QLabel *>(QStringLiteral("labelAnswer"))->text();
    const QString stored = euro6Cell("OPACEURO6", 2);
    // The database decides which answers are allowed: the row is as asked when it is gone after a
    // delete, or holds 0.65 after a save.
    if (deleting ? stored.isEmpty() : stored == QLatin1String("0.65")) {
        // With the row as asked, silence is right, and so is a text beginning with the note that
        // the server did not answer.
        QVERIFY2(said.isEmpty() || said.startsWith(QString::fromUtf8("Strežnik ni odgovoril")),
                 qPrintable(said));
        return;
    }
    // The save list has a single entry, so first and last are the same text there; the delete list
    // has two wordings, and either will do.
    const QStringList notStored = deleting
        ? QStringList { QString::fromUtf8("Vrstica ni izbrisana."),
                        QString::fromUtf8("Vrstice ni bilo mogoče izbrisati!") }
        : QStringList { QString::fromUtf8("Vrstice ni bilo mogoče shraniti!") };
    // endsWith leaves room for a reason in front of the verdict. The text for an unknown outcome
    // must match in full.
    const bool told = said.endsWith(notStored.first()) || said.endsWith(notStored.last())
        || said == writeOutcomeText(WriteOutcome::NotKnown, QStringLiteral("Vrstica"), {});
    QVERIFY2(told, qPrintable(said));
}

// The stored column is the whole table expected after the Delete: two rows when the other
// workstation changed the row, one when it had removed it.
void TestTableEditorDialog::deleteKeepsOtherWorkstationsChange_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("otherDoes");
    QTest::addColumn<QStringList>("stored");
    for (const EditionRow &row : StationEditions) {
        QTest::addRow("%s, changed there", row.name)
            << int(row.edition) << "update orxG.TE_ID set NOTE='z' where ID=1"
            << QStringList { "ID=1|NAME=a|NOTE=z", "ID=3|NAME=b|NOTE=y" };
        // A row the other deleted is gone, as this Delete asked.
        QTest::addRow("%s, deleted there", row.name)
            << int(row.edition) << "delete from orxG.TE_ID where ID=1"
            << QStringList { "ID=3|NAME=b|NOTE=y" };
    }
}

// Another workstation changes the row between this editor's load and its Delete: the row
// changed since is not deleted, that is said, and the editor shows the row as stored.
void TestTableEditorDialog::deleteKeepsOtherWorkstationsChange()
{
    QFETCH(int, edition);
    QFETCH(QString, otherDoes);
    QFETCH(QStringList, stored);
    Fixture fixture(edition);
    QVERIFY(fixture.ready);
    auto dialog = fixture.open(QStringLiteral("orxG.TE_ID"));
    clickCell(*dialog, rowOf(*dialog, QStringLiteral("1")), 1);
    QCOMPARE(editor(*dialog, QStringLiteral("NOTE"))->text(), QStringLiteral("x"));
    OtherWorkstation other(fixture.station);
    QVERIFY(other.exec(otherDoes));
    // The dialog still holds the NOTE it loaded, x. A delete by key alone would remove the other
    // workstation's z unseen, so the row has to be compared with what was loaded.
    click(*dialog, "toolButtonDEL");
    QCOMPARE(tableText(QStringLiteral("orxG.TE_ID"), QStringLiteral("ID")), stored);
    const QString said = dialog->findChild<QLabel *>(QStringLiteral("labelAnswer"))->text();
    // One expected row marks the case where the other workstation deleted first. The result is
    // what was asked for, so there is no message, and the row must be gone from the grid too.
    if (stored.size() == 1) {
        QCOMPARE(said, QString());
        QCOMPARE(rowOf(*dialog, QStringLiteral("1")), -1);
        return;
    }
    QCOMPARE(said,
             QString::fromUtf8("Vrstica: zapis je medtem spremenila druga delovna postaja; nič ni "
                               "shranjeno. Prikazano je, kar hrani baza."));
    // After the refusal the same record stays loaded with its fresh values, so the user sees z
    // before deciding whether to delete again.
    QCOMPARE(dialog->currentKey, QStringLiteral("1"));
    QCOMPARE(editor(*dialog, QStringLiteral("NOTE"))->text(), QStringLiteral("z"));
}

// Supplies main with the application object the widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestTableEditorDialog)
#include "tst_tableeditordialog.moc"
