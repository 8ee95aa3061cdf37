/*
 * Drives the parameter editing dialog through its real widgets and checks the outcome in the
 * database table orxG.params, not only on screen. A test builds a fresh station, fills the table
 * with four known rows, opens the dialog as administrator, loads a row by clicking it, acts on the
 * editors and buttons, then reads the row back with its own query. The message strip, the prompt
 * and the login role are reached through static calls, so tests set or reset them around their own
 * steps. Faults such as a cut server reply or a locked database file are armed just before the
 * action and lifted before the result is read.
 */
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "loginfixtures.h"
#include "prgconfig/dialogeditparams.h"
#include "widgets/prompt.h"
#include "stationfilelock.h"
#include "teststation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// The station's demo rows make way for the fixture's.
const char *const ParamRows[] = {
    "delete from orxG.params",
    "insert into orxG.params (ID, TYPE, MNEMONIC, NOTE, ACTIVE, IND, DATA) values "
    "(1, 'DOC', 'PHONE', 'Telefon', 1, 1, '{\"TYPE\":0}'), "
    "(2, 'TBRK', 'O''BRK', 'Zavore', 0, 2, ''), "
    "(3, 'DOCX', 'SEAL', 'Plomba', 1, 3, '{\"TYPE\":2}'), "
    "(4, 'doc', 'LOWER', 'Mala', 1, 4, '')",
};

// Reads one row straight from the database, past the dialog, and joins its cells with bars. Row 1
// as seeded gives DOC|PHONE|Telefon|1|1|{"TYPE":0}, so section 2 is NOTE, 3 is ACTIVE and 4 is
// IND. The tests count on that order when they pick out single cells.
QString paramRow(int id)
{
    // For an id that has no row the cells must come out empty: the new-row test expects an empty
    // NOTE section when row 5 was not stored.
    const QAny row = dbAccess()
                         ->query(QStringLiteral("select * from orxG.params where ID=?"), { id })
                         .value(0);
    QStringList cells;
    for (const char *key : { "TYPE", "MNEMONIC", "NOTE", "ACTIVE", "IND", "DATA" })
        cells << row.value(QLatin1String(key)).toString();
    return cells.join(QLatin1Char('|'));
}

// Finds a widget by its object name, the only handle the tests have on the dialog's editors and
// buttons. The result is null when no widget of that type bears the name, and callers use it
// unchecked, so a widget renamed in the dialog must be renamed here too.
template<class T>
T *child(QDialog &dialog, const char *name)
{
    return dialog.findChild<T *>(QLatin1String(name));
}

// Loads a row the way a user does, by clicking it, so that the dialog's own selection handling
// fills the editors. The row is searched by the ID text in column 0, because its position depends
// on the filter and the order of the table.
void loadRow(DialogEditParams &dialog, int id)
{
    auto *table = child<QTableWidget>(dialog, "tableWidget");
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() == QString::number(id)) {
            // Item views take mouse events on their viewport, and visualItemRect gives viewport
            // coordinates, so the click has to go there and not to the table itself.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              table->visualItemRect(table->item(row, 1)).center());
            return;
        }
    }
    // QFAIL marks the test as failed but returns only from this helper; the calling test runs on
    // to its next check.
    QFAIL("row not shown");
}

// Common starting point: a station with the seeded rows and a shown dialog with administrator
// rights. A constructor cannot report a failed setup to the test, so the result is kept in ready,
// which a test must verify before it touches the dialog.
struct Fixture
{
    explicit Fixture(TestStation::Edition edition = TestStation::Field) : station(edition)
    {
        ready = station.isReady();
        // The statements run in order, the delete before the insert. Once one fails, the && keeps
        // the rest from being executed and ready stays false.
        for (const char *sql : ParamRows)
            ready = ready && dbAccess()->exec(QLatin1String(sql));
        // Must come before the dialog is built, since the rights are already judged during
        // construction. It is set each time because stationAdministratorRefused sets the opposite
        // role.
        LoginFixtures::setAdministrator(true);
        dialog = std::make_unique<DialogEditParams>(nullptr);
        dialog->show();
    }

    // Declared before the dialog on purpose: members are destroyed in reverse order, so the dialog
    // goes first, while the station it works on still exists.
    TestStation station;
    bool ready = false;
    std::unique_ptr<DialogEditParams> dialog;
};

} // namespace

// Qt Test runs the private slots as test functions, and a slot with the suffix _data supplies the
// rows for the one of the same name. Each row of data runs the whole function again, so it gets
// its own station and dialog.
class TestDialogEditParams : public QObject
{
    Q_OBJECT

private slots:
    void filterWhere_data();
    void filterWhere();
    void typeListFromTable();
    void toggle_data();
    void toggle();
    void typedWordNeverDropped_data();
    void typedWordNeverDropped();
    void rowCommandsNeedLoadedRow();
    void activeFilterTogglesThePickedRow();
    void saveKeepsStoredData();
    void closeAsksBeforeDroppingEdits_data();
    void closeAsksBeforeDroppingEdits();
    void escapeAsksBeforeDroppingANewRow_data();
    void escapeAsksBeforeDroppingANewRow();
    void fieldTypeNeedsDocType_data();
    void fieldTypeNeedsDocType();
    void escapeInFieldTypeWritesNothing();
    void selectInFieldTypeSaves();
    void clearFieldType();
    void stationAdministratorRefused();
    // The test fetches an int column named edition, so these shared rows must provide it.
    void unreadTableSaysSo_data() { addEditionRows(); }
    void unreadTableSaysSo();
    void saveAtEveryCut_data();
    void saveAtEveryCut();
};

// A table that could not be read is said so, not shown as an empty one.
void TestDialogEditParams::unreadTableSaysSo()
{
    // The dialog is opened while reading still works; only the later refTable call meets the
    // fault. The failed read must leave an empty table, a disabled save button and a message, and
    // the next read must recover without reopening the dialog.
    QFETCH(int, edition);
    Fixture fixture { TestStation::Edition(edition) };
    QVERIFY(fixture.ready);
    fixture.station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    DialogEditParams &dialog = *fixture.dialog;
    {
        // The block limits the life of the lock. When it ends the database file is released, which
        // the second refTable call below needs to get its four rows. In the other edition there is
        // no file to lock, so the server's reply to a query is cut instead.
        std::unique_ptr<StationFileLock> lock;
        if (edition == TestStation::Field)
            lock = std::make_unique<StationFileLock>(fixture.station.filePath("teren/ORXnet.s3db"));
        else
            QVERIFY(fixture.station.setServerFault("cutQueryReplyAfter", 0));
        dialog.refTable();
    }
    QVERIFY(sysMsgStrip()->holdsMessage(TestStation::readFailedSaid(
        TestStation::Edition(edition), QStringLiteral("tabela orxG.params ni prebrana."))));
    QCOMPARE(child<QTableWidget>(dialog, "tableWidget")->rowCount(), 0);
    QVERIFY(!child<QToolButton>(dialog, "toolButtonUPD")->isEnabled());
    dialog.refTable();
    QCOMPARE(child<QTableWidget>(dialog, "tableWidget")->rowCount(), 4);
}

void TestDialogEditParams::saveAtEveryCut_data()
{
    QTest::addColumn<int>("cutAfter");
    // -1 stands for no fault; the test passes the same value to switch the fault off again.
    QTest::newRow("no cut") << -1;
    // The row's load, the write, its read-back, the reload and the row's load again, with the
    // reconnections and the banner's log rows.
    for (int cut = 0; cut <= 12; ++cut)
        QTest::addRow("cut reply %d", cut) << cut;
}

// Whichever reply of loading and saving a row is cut, the banner's word matches the row stored.
void TestDialogEditParams::saveAtEveryCut()
{
    QFETCH(int, cutAfter);
    Fixture fixture { TestStation::Network };
    QVERIFY(fixture.ready);
    fixture.station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    DialogEditParams &dialog = *fixture.dialog;
    // Clears what earlier steps left on the strip, so that the messages checked at the end can
    // come only from this load and save.
    sysMsgStrip()->onClearMsg();
    // Armed before the row is loaded, so the low numbers hit the loading and the higher ones the
    // write and what follows it.
    QVERIFY(fixture.station.setServerFault("cutReplyAfter", cutAfter));
    loadRow(dialog, 2);
    child<QLineEdit>(dialog, "LE-NOTE")->setText(QStringLiteral("Zavore nove"));
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonUPD"), Qt::LeftButton);
    // The fault must be off before paramRow runs, or the check's own query could be the one that
    // is cut.
    QVERIFY(fixture.station.setServerFault("cutReplyAfter", -1));
    const QString stored = paramRow(2);
    // Both texts end in a bar because row 2 has empty DATA. A cut may leave the old note or the
    // new one, but never a mix or a damaged row.
    const QString before = QStringLiteral("TBRK|O'BRK|Zavore|0|2|");
    const QString after = QStringLiteral("TBRK|O'BRK|Zavore nove|0|2|");
    QVERIFY2(stored == before || stored == after, qPrintable(stored));
    // Two different messages are told apart: one claims that the row was not stored, the other
    // admits that the outcome is unknown. The first is allowed only when the old row is still
    // there; the second fits either outcome.
    const bool saidNotStored
        = sysMsgStrip()->holdsMessage(QString::fromUtf8("Vrstice ni bilo mogoče shraniti!"));
    const bool saidNotKnown = sysMsgStrip()->holdsMessage(QString::fromUtf8(
        "Vrstica: ni znano, ali je shranjeno, ker odgovora baze ni bilo mogoče prebrati. "
        "Preverite, kaj hrani baza, preden poskusite znova."));
    if (saidNotStored)
        QCOMPARE(stored, before);
    if (stored == after)
        QVERIFY(!saidNotStored);
    if (cutAfter < 0)
        QCOMPARE(stored, after);
    // Without a cut there is no lost reply, so doubt about the outcome may not be voiced.
    QVERIFY(!saidNotKnown || cutAfter >= 0);
}

void TestDialogEditParams::filterWhere_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("mnemonic");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("ids");
    // With the filter off the filled fields must count for nothing: the condition is empty and all
    // four rows are shown.
    QTest::newRow("off") << false << "BRK" << "DOC" << true << QString()
                         << QStringList({ "1", "2", "3", "4" });
    QTest::newRow("on, nothing") << true << "" << "" << false << QString()
                                 << QStringList({ "1", "2", "3", "4" });
    // A quote in the typed text is doubled for SQL: O'B becomes '%O''B%' and finds O'BRK, row 2.
    QTest::newRow("quote") << true << "O'B" << "" << false
                           << " where MNEMONIC like '%O''B%'" << QStringList({ "2" });
    // The conditions are joined in a fixed order. PHONE, SEAL and LOWER contain an E and O'BRK
    // does not; row 4 is expected although its type is the lower-case doc, so the match on TYPE
    // ignores case.
    QTest::newRow("all three") << true << "E" << "DOC" << true
                               << " where MNEMONIC like '%E%' and TYPE like '%DOC%' and ACTIVE=1"
                               << QStringList({ "1", "3", "4" });
    // The user's own % and _ are passed on as wildcards. In S_A% the underscore stands for any one
    // character, so SEAL matches.
    QTest::newRow("wildcards kept") << true << "S_A%" << "" << false
                                    << " where MNEMONIC like '%S_A%%'" << QStringList({ "3" });
    QTest::newRow("active only") << true << "" << "" << true << " where ACTIVE=1"
                                 << QStringList({ "1", "3", "4" });
}

void TestDialogEditParams::filterWhere()
{
    QFETCH(bool, on);
    QFETCH(QString, mnemonic);
    QFETCH(QString, type);
    QFETCH(bool, active);
    QFETCH(QString, where);
    QFETCH(QStringList, ids);
    Fixture fixture;
    QVERIFY(fixture.ready);
    DialogEditParams &dialog = *fixture.dialog;
    // The fields are filled first and the group is switched on last, so the check also covers
    // values entered while the filter was off.
    child<QComboBox>(dialog, "comboBoxType")->setEditText(type);
    child<QLineEdit>(dialog, "lineEditFiltMne")->setText(mnemonic);
    child<QCheckBox>(dialog, "checkBoxActive")->setChecked(active);
    child<QGroupBox>(dialog, "groupBoxFilt")->setChecked(on);
    QCOMPARE(dialog.filterWhere(), where);
    auto *table = child<QTableWidget>(dialog, "tableWidget");
    QStringList shown;
    for (int row = 0; row < table->rowCount(); ++row)
        shown << table->item(row, 0)->text();
    // Sorted so that the order of the rows in the table does not matter. Sorting as text is enough
    // here because the ids have one digit.
    shown.sort();
    QCOMPARE(shown, ids);
}

void TestDialogEditParams::typeListFromTable()
{
    Fixture fixture;
    QVERIFY(fixture.ready);
    auto *types = child<QComboBox>(*fixture.dialog, "comboBoxType");
    // The seeded rows have four different types. DOC and doc count as two, so the list keeps upper
    // and lower case apart, unlike the filter's match.
    QCOMPARE(types->count(), 4);
    // The filter is off, so the first type filters nothing until it is switched on.
    QCOMPARE(child<QTableWidget>(*fixture.dialog, "tableWidget")->rowCount(), 4);
    child<QGroupBox>(*fixture.dialog, "groupBoxFilt")->setChecked(true);
    QVERIFY(fixture.dialog->filterWhere().contains(types->itemText(0)));
}

void TestDialogEditParams::toggle_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Only 1 is switched to 0; another number or an empty field becomes 1.
    QTest::newRow("1") << "1" << "0";
    QTest::newRow("0") << "0" << "1";
    QTest::newRow("2") << "2" << "1";
    QTest::newRow("empty") << "" << "1";
}

void TestDialogEditParams::toggle()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Fixture fixture;
    QVERIFY(fixture.ready);
    DialogEditParams &dialog = *fixture.dialog;
    loadRow(dialog, 2);
    // Row 2 is stored with ACTIVE 0, yet typing 1 must store 0: the command starts from the text
    // in the editor, not from the stored value.
    child<QLineEdit>(dialog, "LE-ACTIVE")->setText(typed);
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonAct"), Qt::LeftButton);
    QCOMPARE(paramRow(2), QStringLiteral("TBRK|O'BRK|Zavore|%1|2|").arg(stored));
    // The row must still be the loaded one after the toggle, so that a further command acts on the
    // same row.
    QCOMPARE(dialog.currentKey, QStringLiteral("2"));
}

void TestDialogEditParams::typedWordNeverDropped_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("refused");
    QTest::newRow("toggle") << "toolButtonAct" << true;
    QTest::newRow("save") << "toolButtonUPD" << true;
    QTest::newRow("clear field type") << "toolButtonDelFieldType" << false;
}

// A word typed into "Aktivno" is refused in words by a command that would store the row, and
// stays in its field after one that stores nothing; the row keeps what it holds.
void TestDialogEditParams::typedWordNeverDropped()
{
    QFETCH(QString, command);
    QFETCH(bool, refused);
    Fixture fixture;
    QVERIFY(fixture.ready);
    DialogEditParams &dialog = *fixture.dialog;
    // Read before anything is typed, so it can prove that the stored row was left alone.
    const QString before = paramRow(1);
    loadRow(dialog, 1);
    auto *active = child<QLineEdit>(dialog, "LE-ACTIVE");
    QCOMPARE(active->text(), QStringLiteral("1"));
    // Selecting first makes the typed word replace the 1. Key clicks are used instead of setText
    // so that the text passes through the field's own input handling.
    active->selectAll();
    QTest::keyClicks(active, QStringLiteral("abc"));
    QTest::mouseClick(dialog.findChild<QToolButton *>(command), Qt::LeftButton);
    // A reload makes the editors anew.
    QCOMPARE(child<QLineEdit>(dialog, "LE-ACTIVE")->text(), QStringLiteral("abc"));
    QCOMPARE(paramRow(1), before);
    const QString refusal
        = QString::fromUtf8("Vrstica ni shranjena: Aktivno \"abc\" – Vpišite celo število");
    // The refusal names the field, quotes the typed text and says what is expected. It must be in
    // the label as well as on the strip, and a command that refuses nothing leaves the label
    // empty.
    QCOMPARE(child<QLabel>(dialog, "labelAnswer")->text(), refused ? refusal : QString());
    QCOMPARE(sysMsgStrip()->holdsMessage(refusal), refused);
}

void TestDialogEditParams::rowCommandsNeedLoadedRow()
{
    Fixture fixture;
    QVERIFY(fixture.ready);
    DialogEditParams &dialog = *fixture.dialog;
    const QString before = paramRow(1);
    QVERIFY(!child<QToolButton>(dialog, "toolButtonAct")->isEnabled());
    QVERIFY(!child<QToolButton>(dialog, "toolButtonDelFieldType")->isEnabled());
    // The slots are called directly because a click on a disabled button does nothing. This shows
    // that the commands hold back by themselves when no row is loaded.
    dialog.on_toolButtonAct_clicked();
    dialog.on_toolButtonDelFieldType_clicked();
    // The count would reveal a row added under an empty key; the next check would reveal a change
    // to row 1.
    QCOMPARE(dbAccess()->query(QStringLiteral("select count(*) as N from orxG.params")).value(0)
                 .value(QStringLiteral("N")).toLongLong(),
             4);
    QCOMPARE(paramRow(1), before);
    // A reload takes the loaded row away again.
    loadRow(dialog, 1);
    QVERIFY(child<QToolButton>(dialog, "toolButtonAct")->isEnabled());
    child<QCheckBox>(dialog, "checkBoxActive")->setChecked(true);
    QVERIFY(!child<QToolButton>(dialog, "toolButtonAct")->isEnabled());
}

// Under the "Active" filter a row switched off leaves the list; a second click switches off
// nothing the user did not pick.
void TestDialogEditParams::activeFilterTogglesThePickedRow()
{
    Fixture fixture;
    QVERIFY(fixture.ready);
    DialogEditParams &dialog = *fixture.dialog;
    child<QGroupBox>(dialog, "groupBoxFilt")->setChecked(true);
    child<QCheckBox>(dialog, "checkBoxActive")->setChecked(true);
    loadRow(dialog, 1);
    auto *toggle = child<QToolButton>(dialog, "toolButtonAct");
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(paramRow(1).section('|', 3, 3), QStringLiteral("0"));
    // Row 1 has left the list by now, and the rows still shown are 3 and 4. If the dialog took
    // whichever row moved into its place, one of them would lose its 1.
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(paramRow(3).section('|', 3, 3), QStringLiteral("1"));
    QCOMPARE(paramRow(4).section('|', 3, 3), QStringLiteral("1"));
    QVERIFY(dialog.currentKey.isEmpty());
}

void TestDialogEditParams::saveKeepsStoredData()
{
    Fixture fixture;
    QVERIFY(fixture.ready);
    DialogEditParams &dialog = *fixture.dialog;
    loadRow(dialog, 1);
    // Text put into the DATA editor by hand is not taken over by Save, while the changed note is.
    // The stored row therefore keeps {"TYPE":0} and not the 5 entered here.
    child<QLineEdit>(dialog, "LE-DATA")->setText(QStringLiteral("{\"TYPE\":5}"));
    child<QLineEdit>(dialog, "LE-NOTE")->setText(QStringLiteral("Telefon lastnika"));
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonUPD"), Qt::LeftButton);
    QCOMPARE(paramRow(1), QStringLiteral("DOC|PHONE|Telefon lastnika|1|1|{\"TYPE\":0}"));
}

void TestDialogEditParams::closeAsksBeforeDroppingEdits_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("nothing edited") << false << int(QMessageBox::NoButton) << true << "1";
    QTest::newRow("cancel") << true << int(QMessageBox::Cancel) << false << "1";
    QTest::newRow("discard") << true << int(QMessageBox::Discard) << true << "1";
    QTest::newRow("save") << true << int(QMessageBox::Save) << true << "7";
    // Same answer as the row above but a different outcome, because the test types x instead of 7
    // for this tag. The test compares the tag's text, so renaming it changes what is typed.
    QTest::newRow("save refused") << true << int(QMessageBox::Save) << false << "1";
}

// Escape closes at once when nothing was typed; otherwise it asks to save, throw away or go on,
// and a refused save keeps the dialog open.
void TestDialogEditParams::closeAsksBeforeDroppingEdits()
{
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QString, stored);
    Fixture fixture;
    QVERIFY(fixture.ready);
    DialogEditParams &dialog = *fixture.dialog;
    // The window has to be on screen before keys are sent and before its visibility can tell
    // whether Escape closed it.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    loadRow(dialog, 1);
    if (edited) {
        QLineEdit *order = child<QLineEdit>(dialog, "LE-IND");
        order->selectAll();
        QTest::keyClicks(order, QTest::currentDataTag() == QByteArray("save refused") ? "x" : "7");
    }
    // The answer must be set before Escape is sent, since the question is asked while that key is
    // being handled.
    Prompt::setNextAnswer(QMessageBox::StandardButton(answer));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.isVisible(), !closed);
    // The question must have been asked exactly when something was edited, so both sides are
    // compared as booleans.
    QCOMPARE(Prompt::lastText() == QStringLiteral("Spremembe niso shranjene. Jih shranim?"),
             edited);
    QCOMPARE(paramRow(1).section(QLatin1Char('|'), 4, 4), stored);
    // Takes the prepared answer back, so that a later test does not inherit it.
    Prompt::setNextAnswer(QMessageBox::NoButton);
}

void TestDialogEditParams::escapeAsksBeforeDroppingANewRow_data()
{
    QTest::addColumn<QString>("note"); // typed into the new row
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("stored"); // the new row as stored; empty when it is not
    QTest::newRow("nothing typed, cancel") << "" << int(QMessageBox::Cancel) << false << "";
    QTest::newRow("nothing typed, discard") << "" << int(QMessageBox::Discard) << true << "";
    // An empty new row cannot be saved, so choosing Save keeps the dialog open and writes nothing.
    QTest::newRow("nothing typed, save") << "" << int(QMessageBox::Save) << false << "";
    QTest::newRow("typed, discard") << "Plomba" << int(QMessageBox::Discard) << true << "";
    QTest::newRow("typed, save") << "Plomba" << int(QMessageBox::Save) << true << "Plomba";
}

// A row that "+" gave is not stored yet: Escape asks before it drops it, typed into or not.
void TestDialogEditParams::escapeAsksBeforeDroppingANewRow()
{
    QFETCH(QString, note);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QString, stored);
    Fixture fixture;
    QVERIFY(fixture.ready);
    DialogEditParams &dialog = *fixture.dialog;
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonNew"), Qt::LeftButton);
    // With ids 1 to 4 stored, the new row gets 5. The key exists only in the dialog until the row
    // is saved.
    QCOMPARE(dialog.currentKey, QStringLiteral("5"));
    if (!note.isEmpty())
        QTest::keyClicks(child<QLineEdit>(dialog, "LE-NOTE"), note);
    Prompt::setNextAnswer(QMessageBox::StandardButton(answer));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(Prompt::lastText(), QStringLiteral("Spremembe niso shranjene. Jih shranim?"));
    QCOMPARE(dialog.isVisible(), !closed);
    QCOMPARE(paramRow(5).section(QLatin1Char('|'), 2, 2), stored);
    if (!closed && answer == QMessageBox::Save)
        QVERIFY(sysMsgStrip()->holdsMessage(QStringLiteral("Nova vrstica je prazna; ni shranjena.")));
    Prompt::setNextAnswer(QMessageBox::NoButton);
}

void TestDialogEditParams::fieldTypeNeedsDocType_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("enabled");
    // DOCX is accepted as well as DOC, but doc is not: the type need not equal DOC, yet its case
    // matters.
    QTest::newRow("DOC") << 1 << true;
    QTest::newRow("TBRK") << 2 << false;
    QTest::newRow("DOCX") << 3 << true;
    QTest::newRow("doc") << 4 << false;
}

void TestDialogEditParams::fieldTypeNeedsDocType()
{
    QFETCH(int, id);
    QFETCH(bool, enabled);
    Fixture fixture;
    QVERIFY(fixture.ready);
    loadRow(*fixture.dialog, id);
    QCOMPARE(child<QToolButton>(*fixture.dialog, "toolButtonFieldType")->isEnabled(), enabled);
}

void TestDialogEditParams::escapeInFieldTypeWritesNothing()
{
    Fixture fixture;
    QVERIFY(fixture.ready);
    DialogEditParams &dialog = *fixture.dialog;
    loadRow(dialog, 1);
    // Leaves an unsaved change in the editors. If cancelling the field type dialog wrote the row
    // after all, this note would show up in it.
    child<QLineEdit>(dialog, "LE-NOTE")->setText(QStringLiteral("edited"));
    const QString before = paramRow(1);
    bool escaped = false;
    // The timer has to be set before the click, because the click opens a modal dialog and does
    // not return until that closes. The timer fires inside the modal's event loop and presses
    // Escape there.
    QTimer::singleShot(0, [&escaped] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            QTest::keyClick(modal, Qt::Key_Escape);
            escaped = true;
        }
    });
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonFieldType"), Qt::LeftButton);
    // Proves that the modal dialog really opened; otherwise an unchanged row would say nothing.
    QVERIFY(escaped);
    QCOMPARE(paramRow(1), before);
}

// Select stores the definition the dialog built into the row at once.
void TestDialogEditParams::selectInFieldTypeSaves()
{
    Fixture fixture;
    QVERIFY(fixture.ready);
    DialogEditParams &dialog = *fixture.dialog;
    loadRow(dialog, 1);
    bool selected = false;
    QTimer::singleShot(0, [&selected] {
        QWidget *modal = QApplication::activeModalWidget();
        // Leaves selected false, so the check after the click fails instead of a null window being
        // used.
        if (!modal)
            return;
        modal->findChild<QSpinBox *>(QStringLiteral("spinBoxLELenght"))->setValue(30);
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("pushButtonSelect")),
                          Qt::LeftButton);
        selected = true;
    });
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonFieldType"), Qt::LeftButton);
    QVERIFY(selected);
    const QStringList cells = paramRow(1).split(QLatin1Char('|'));
    // Only DATA may differ, so the first five cells are compared as seeded and the sixth is read
    // apart.
    QCOMPARE(cells.mid(0, 5).join(QLatin1Char('|')), QStringLiteral("DOC|PHONE|Telefon|1|1"));
    // Compared as parsed values, so the order of the keys and the spacing in the stored JSON do
    // not matter.
    const QAny stored = QAny::fromJson(cells.value(5));
    QCOMPARE(stored.value("TYPE").toLongLong(), 0);
    QCOMPARE(stored.value("LEN").toLongLong(), 30);
}

void TestDialogEditParams::clearFieldType()
{
    Fixture fixture;
    QVERIFY(fixture.ready);
    DialogEditParams &dialog = *fixture.dialog;
    loadRow(dialog, 3);
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonDelFieldType"), Qt::LeftButton);
    // Nothing is written until Save.
    QCOMPARE(paramRow(3), QStringLiteral("DOCX|SEAL|Plomba|1|3|{\"TYPE\":2}"));
    auto *table = child<QTableWidget>(dialog, "tableWidget");
    // DATA is the last column. The cell is already empty on screen while the database still holds
    // the old definition.
    QCOMPARE(table->item(table->currentRow(), table->columnCount() - 1)->text(), QString());
    // Save does write a cleared definition, in contrast to text typed into the DATA editor, which
    // it ignores.
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonUPD"), Qt::LeftButton);
    QCOMPARE(paramRow(3), QStringLiteral("DOCX|SEAL|Plomba|1|3|"));
}

// The parameters are the global administrator's: the station administrator's dialog reads
// nothing and closes as soon as it is shown.
void TestDialogEditParams::stationAdministratorRefused()
{
    // Built without Fixture, which would grant the administrator's rights and show the dialog
    // before the test could look.
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(false);
    DialogEditParams dialog(nullptr);
    // The refusal is already on the strip after construction, before exec is called.
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Za to nimate pravic!"));
    // Nobody answers the dialog here, so exec returns only because the dialog rejects itself;
    // otherwise the test would hang.
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(dialog.columns.isEmpty());
    QCOMPARE(child<QTableWidget>(dialog, "tableWidget")->rowCount(), 0);
    QCOMPARE(child<QComboBox>(dialog, "comboBoxType")->count(), 0);
}

// Supplies main with an application object for the widgets. The moc include below it is needed
// because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(TestDialogEditParams)
#include "tst_dialogeditparams.moc"
