/*
 * Drives the code list editor through its own widgets and compares what it shows with what the
 * tables hold afterwards. The tests share no members: those that open a dialog first create a
 * TestStation and check that it is ready, then prepare rows and switch the administrator on, and
 * construct the dialog last, so that it loads prepared data. Prompts are answered in advance
 * through Prompt, and stored values are read back past the dialog with GetDbField or the config
 * getters. The two tests for new rows take their cases from StationEditions, so each case runs
 * once per edition.
 */
#include "db.h"
#include "globals.h"
#include "layoutcheck.h"
#include "loginfixtures.h"
#include "formsysmsg.h"
#include "prgconfig/dialogsifranti.h"
#include "widgets/prompt.h"
#include "teststation.h"
#include "util.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A radio button takes clicks on its indicator and text only.
void clickRadio(QDialog &dialog, const char *name)
{
    // The name must belong to a radio button of the dialog, because the pointer is used without a
    // check.
    auto *button = dialog.findChild<QRadioButton *>(QLatin1String(name));
    // Without a position QTest clicks the centre, which in a stretched button can lie beyond its
    // text. In a button 20 pixels high this hits (8, 10).
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// The type takes part in the search as well as the name. The result is null when nothing matches,
// which codeListSwitchRebuildsColumns uses to show that a field is gone.
template<class T>
T *child(QDialog &dialog, const char *name)
{
    return dialog.findChild<T *>(QLatin1String(name));
}

// Counts the loads of a table after the first.
class CountingSifranti : public DialogSifranti
{
public:
    CountingSifranti() : DialogSifranti(nullptr) { }
    int loads = 0;

protected:
    // Choosing a radio button in an exclusive group toggles two of them, the old one off and the
    // new one on. A dialog that loaded on both signals would leave 2 here instead of 1.
    void tableReopened() override { ++loads; }
};

} // namespace

class TestDialogSifranti : public QObject
{
    Q_OBJECT

private slots:
    void tableNames_data();
    void tableNames();
    void codeListSwitchRebuildsColumns();
    void storedSecretsMaskedAndKept();
    void globalAdministratorMaskedAndKept();
    void newSecretRowRefused_data();
    void newSecretRowRefused();
    void newCatalogueRowStoredOnlyFilled_data();
    void newCatalogueRowStoredOnlyFilled();
};

// The capital letter before the dash picks the schema and is cut off with the dash. A code without
// a known prefix goes to orxG unchanged, so "l-CONFIG" keeps its first two characters.
void TestDialogSifranti::tableNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("table");
    QTest::newRow("L-") << "L-CONFIG" << "orxL.CONFIG";
    QTest::newRow("R-") << "R-testres" << "orxR.testres";
    QTest::newRow("G-") << "G-A07BARVE" << "orxG.A07BARVE";
    QTest::newRow("none") << "CONFIG" << "orxG.CONFIG";
    QTest::newRow("lower case prefix") << "l-CONFIG" << "orxG.l-CONFIG";
}

void TestDialogSifranti::tableNames()
{
    QFETCH(QString, code);
    QFETCH(QString, table);
    QCOMPARE(DialogSifranti::tableName(code), table);
}

void TestDialogSifranti::codeListSwitchRebuildsColumns()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(true);
    CountingSifranti dialog;
    dialog.show();
    QCOMPARE(dialog.currentTable, QStringLiteral("orxG.CONFIG"));
    // The comparison covers the order of the columns too.
    QCOMPARE(dialog.columns, QStringList({ "KEY", "VALUE" }));
    clickRadio(dialog, "radioButtonA07Bar");
    QCOMPARE(dialog.currentTable, QStringLiteral("orxG.A07BARVE"));
    // One choice reads the new table once.
    QCOMPARE(dialog.loads, 1);
    QVERIFY(dialog.columns.contains(QStringLiteral("OPIS")));
    // Input fields are named "LE-" plus the column. findChild also finds hidden widgets and those
    // waiting for deleteLater, so the VALUE field of the old table must really have left the
    // dialog by now.
    QVERIFY(child<QLineEdit>(dialog, "LE-OPIS"));
    QVERIFY(!child<QLineEdit>(dialog, "LE-VALUE"));
    QVERIFY(child<QTableWidget>(dialog, "tableWidget")->rowCount() > 0);
    // Switching tables chooses no row.
    QVERIFY(dialog.currentKey.isEmpty());
}

void TestDialogSifranti::storedSecretsMaskedAndKept()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const char *const secrets[] = { "STATPASS", "VIDPASS", "MAILSETT" };
    // Each value contains its own key, as in "secret-STATPASS". The common beginning serves the
    // searches for leaked text, and the different endings let the last loop notice values that
    // were swapped.
    for (const char *key : secrets)
        QVERIFY(dbAccess()->exec(QStringLiteral("insert or replace into orxL.config values (?, ?)"),
                                 { QLatin1String(key), QStringLiteral("secret-") + QLatin1String(key) }));
    LoginFixtures::setAdministrator(true);
    DialogSifranti dialog(nullptr);
    dialog.show();
    clickRadio(dialog, "radioButton_6");
    QCOMPARE(dialog.currentTable, QStringLiteral("orxL.CONFIG"));
    auto *table = child<QTableWidget>(dialog, "tableWidget");
    // The prefix check covers each row of the table. The rest is for keys that contain PASS, which
    // takes in STATPASS and VIDPASS, and for MAILSETT, which has to be named.
    for (int row = 0; row < table->rowCount(); ++row) {
        QVERIFY(!table->item(row, 1)->text().startsWith(QLatin1String("secret-")));
        if (!QString(table->item(row, 0)->text()).contains(QLatin1String("PASS"))
            && table->item(row, 0)->text() != QLatin1String("MAILSETT"))
            continue;
        // An item view receives mouse events on its viewport, and visualItemRect gives coordinates
        // of that same viewport.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualItemRect(table->item(row, 1)).center());
        QVERIFY(!child<QToolButton>(dialog, "toolButtonUPD")->isEnabled());
        QVERIFY(!child<QToolButton>(dialog, "toolButtonDEL")->isEnabled());
        QVERIFY(child<QLineEdit>(dialog, "LE-VALUE")->text().isEmpty());
        // A disabled button ignores clicks, so the slots are called directly: they must leave the
        // row alone by themselves, whatever the state of the buttons.
        dialog.on_toolButtonUPD_clicked();
        dialog.on_toolButtonDEL_clicked();
    }
    auto *tree = child<QTreeWidget>(dialog, "treeWidget");
    QCOMPARE(tree->topLevelItemCount(), 3);
    // Looks at every depth of the tree, in column 0, for the prefix anywhere in the text.
    QVERIFY(tree->findItems(QStringLiteral("secret-"), Qt::MatchContains | Qt::MatchRecursive, 0)
                .isEmpty());
    for (const char *key : secrets)
        QCOMPARE(getLocalConfig(QLatin1String(key)), QStringLiteral("secret-") + QLatin1String(key));
}

// The global administrator's password in orxG.CONFIG, the table the editor opens with, is shown
// masked and cannot be chosen for Save or Delete.
void TestDialogSifranti::globalAdministratorMaskedAndKept()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Has to be stored before the dialog is constructed. No radio button is clicked later in this
    // test, so nothing would load the table again.
    QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"), QStringLiteral("glavno-geslo")));
    LoginFixtures::setAdministrator(true);
    DialogSifranti dialog(nullptr);
    dialog.show();
    QCOMPARE(dialog.currentTable, QStringLiteral("orxG.CONFIG"));
    auto *table = child<QTableWidget>(dialog, "tableWidget");
    // findItems looks through the cells of both columns, so a single hit also rules out ADMIN as a
    // value elsewhere.
    const QList<QTableWidgetItem *> keys = table->findItems(QStringLiteral("ADMIN"), Qt::MatchExactly);
    QCOMPARE(keys.size(), 1);
    const int row = keys.first()->row();
    // The mask has eight characters and the password twelve, so the mask does not give the length
    // away.
    QCOMPARE(table->item(row, 1)->text(), QStringLiteral("********"));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualItemRect(table->item(row, 1)).center());
    QVERIFY(!child<QToolButton>(dialog, "toolButtonUPD")->isEnabled());
    QVERIFY(!child<QToolButton>(dialog, "toolButtonDEL")->isEnabled());
    QVERIFY(child<QLineEdit>(dialog, "LE-VALUE")->text().isEmpty());
    auto *tree = child<QTreeWidget>(dialog, "treeWidget");
    QVERIFY(tree->findItems(QStringLiteral("glavno"), Qt::MatchContains | Qt::MatchRecursive, 0)
                .isEmpty());
    QCOMPARE(getGlobalConfig(QStringLiteral("ADMIN")), QStringLiteral("glavno-geslo"));
}

void TestDialogSifranti::newSecretRowRefused_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("table");
    for (const EditionRow &row : StationEditions) {
        // The edition travels as int, since QFETCH needs the exact type of the column; the test
        // turns it back into TestStation::Edition.
        QTest::addRow("%s global administrator", row.name)
            << int(row.edition) << "radioButtonConfig" << "ADMIN" << "orxG.config";
        QTest::addRow("%s picture password", row.name)
            << int(row.edition) << "radioButton_6" << "VIDPASS" << "orxL.config";
    }
}

// A new row may not bring a password in: the banner says so and nothing is written.
void TestDialogSifranti::newSecretRowRefused()
{
    QFETCH(int, edition);
    QFETCH(QString, radio);
    QFETCH(QString, key);
    QFETCH(QString, table);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString count = QStringLiteral("select count(*) from %1 where KEY=%2").arg(table, sqlString(key));
    // Removes a row the station may have brought along, so that a count of 0 at the end means that
    // nothing was added. A table name cannot be bound as a parameter, hence arg for it.
    QVERIFY(dbAccess()->exec(QStringLiteral("delete from %1 where KEY=?").arg(table), { key }));
    LoginFixtures::setAdministrator(true);
    DialogSifranti dialog(nullptr);
    dialog.show();
    clickRadio(dialog, qPrintable(radio));
    // Empties the banner, so that the text read below comes from the click on "+".
    sysMsgStrip()->onClearMsg();
    // The key must be waiting before the click, which asks for it.
    Prompt::setNextText(true, key);
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonNew"), Qt::LeftButton);
    QVERIFY2(sysMsgStrip()->currentMessage().contains(key),
             qPrintable(sysMsgStrip()->currentMessage()));
    QCOMPARE(GetDbField(count), QStringLiteral("0"));
}

// A row is expected in the table only where text was typed and saving was chosen, by the button or
// by the answer on closing. An empty "then" matches no branch of the test and leaves the row as
// "+" made it.
void TestDialogSifranti::newCatalogueRowStoredOnlyFilled_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("stored");
    for (const EditionRow &row : StationEditions) {
        QTest::addRow("%s plus alone", row.name) << int(row.edition) << "" << "" << false;
        QTest::addRow("%s saved empty", row.name) << int(row.edition) << "" << "save" << false;
        QTest::addRow("%s saved filled", row.name)
            << int(row.edition) << "Nova postavka" << "save" << true;
        QTest::addRow("%s other row clicked", row.name)
            << int(row.edition) << "Nova postavka" << "click" << false;
        QTest::addRow("%s closed, answered Shrani", row.name)
            << int(row.edition) << "Nova postavka" << "escape" << true;
    }
}

// "+" gives a row to fill in: it is stored when it is saved with a value, and never empty.
void TestDialogSifranti::newCatalogueRowStoredOnlyFilled()
{
    QFETCH(int, edition);
    QFETCH(QString, typed);
    QFETCH(QString, then);
    QFETCH(bool, stored);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString count = QStringLiteral("select count(*) from orxG.A14POSTAVKE");
    // The number the dialog is expected to give the new row: with 41 as the highest ID it is "42".
    // Read before the click, while the table is unchanged.
    const QString nextId = QString::number(
        GetDbField(QStringLiteral("select max(ID) from orxG.A14POSTAVKE")).toLongLong() + 1);
    const QString before = GetDbField(count);
    LoginFixtures::setAdministrator(true);
    DialogSifranti dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    clickRadio(dialog, "radioButtonA14");
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonNew"), Qt::LeftButton);
    // The click alone writes nothing; the new row exists just in the form.
    QCOMPARE(GetDbField(count), before);
    QLineEdit *text = child<QLineEdit>(dialog, "LE-OPIS");
    QVERIFY(text->text().isEmpty());
    QVERIFY(child<QToolButton>(dialog, "toolButtonUPD")->isEnabled());
    QVERIFY(!child<QToolButton>(dialog, "toolButtonDEL")->isEnabled());
    // An empty string sends no keys, so the form stays untouched in those cases.
    QTest::keyClicks(text, typed);
    LayoutCheck::settle(&dialog);
    QVERIFY(LayoutCheck::saveScreen(&dialog, QStringLiteral("sifranti-new-row-%1").arg(edition)));
    if (then == QLatin1String("save")) {
        QTest::mouseClick(child<QToolButton>(dialog, "toolButtonUPD"), Qt::LeftButton);
    } else if (then == QLatin1String("click")) {
        auto *table = child<QTableWidget>(dialog, "tableWidget");
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualItemRect(table->item(0, 0)).center());
    } else if (then == QLatin1String("escape")) {
        // The answer is queued before Escape asks the question and taken back afterwards, so that
        // it cannot answer a later prompt.
        Prompt::setNextAnswer(QMessageBox::Save);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        Prompt::setNextAnswer(QMessageBox::NoButton);
        QVERIFY(!dialog.isVisible());
    }
    QCOMPARE(GetDbField(count).toLongLong(), before.toLongLong() + (stored ? 1 : 0));
    const QString opis = GetDbField(
        QStringLiteral("select OPIS from orxG.A14POSTAVKE where ID=%1").arg(nextId));
    // A null QString equals an empty one, so the unstored cases pass when the lookup finds no row
    // with this ID.
    QCOMPARE(opis, stored ? typed : QString());
    if (then == QLatin1String("save") && !stored)
        QVERIFY(sysMsgStrip()->holdsMessage(
            QString::fromUtf8("Nova vrstica je prazna; ni shranjena.")));
    // After saving, the editor stands on the stored row under its new ID.
    if (then == QLatin1String("save") && stored)
        QCOMPARE(dialog.currentKey, nextId);
}

QTEST_MAIN(TestDialogSifranti)
#include "tst_dialogsifranti.moc"
