/*
 * Drives the remark dialog through its own widgets, found by object name, and compares the table,
 * the remark it hands back and what the database holds. Each test first builds a TestStation and
 * stops if it is not ready; the dialog is built after it, because the dialog fills its list from
 * the station's database while being constructed. The station starts with four remarks, so an
 * added one lands in row 4. Remarks are picked and added by simulated mouse and keyboard input,
 * which takes the same path as a user's. Prompt answers are shared state, set before a key press
 * and cleared after it.
 */
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "teststation.h"
#include "vozutil/dialogopombe.h"
#include "widgets/prompt.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

namespace {

// The table stays owned by the dialog. The lookup goes by object name, so renaming the widget in
// the form makes this return null and the tests that use it crash.
QTableWidget *table(DialogOpombe &dialog)
{
    return dialog.findChild<QTableWidget *>(QStringLiteral("tableWidgetRemList"));
}

void clickCell(DialogOpombe &dialog, int row, int column)
{
    // Clicks the middle of a cell. The row must exist, since its item is used for the position.
    QTableWidget *t = table(dialog);
    // Scrolling comes before the rectangle is taken: a row outside the visible part has a
    // rectangle outside the viewport, and the click would miss it.
    t->scrollToItem(t->item(row, column));
    const QRect cell = t->visualItemRect(t->item(row, column));
    // The click goes to the viewport, as visualItemRect() gives viewport coordinates and the table
    // itself is offset by its headers.
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// Types the remark key by key, so that the field's own handling of input takes part, then presses
// the save button. keyClicks() sends Latin-1 characters, so the text must not hold letters outside
// that set, such as "č".
void addRemark(DialogOpombe &dialog, const QString &text)
{
    QLineEdit *line = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    line->clear();
    QTest::keyClicks(line, text);
    QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("toolButtonSave")),
                      Qt::LeftButton);
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot with a "_data" partner runs
// once for each row that partner adds, and fetches the row's columns by name.
class TestDialogOpombe : public QObject
{
    Q_OBJECT

private slots:
    void listAndNumbers();
    void pickEitherColumn_data();
    void pickEitherColumn();
    // The rows come from a shared helper, which has to supply the integer column "edition" that
    // addKeepsQuotes() fetches.
    void addKeepsQuotes_data() { addEditionRows(); }
    void addKeepsQuotes();
    void lostReplyIsSettled();
    void closedWithoutClickGivesNothing();
    void escapeAsksBeforeDroppingTyped_data();
    void escapeAsksBeforeDroppingTyped();
    void thousandthRemark();
    void longRemarkIsSavedAsShown();
    void grab();
};

void TestDialogOpombe::listAndNumbers()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    DialogOpombe dialog(nullptr);
    QTableWidget *t = table(dialog);
    QCOMPARE(t->rowCount(), 4);
    QCOMPARE(t->horizontalHeaderItem(0)->text(), QStringLiteral("Spisek Opomb"));
    QCOMPARE(t->horizontalHeaderItem(1)->text(), QString::fromUtf8("Število"));
    // Numbers count from one and are padded to three digits, so row 0 reads "001" and row 3 reads
    // "004".
    QCOMPARE(t->item(0, 1)->text(), QStringLiteral("001"));
    QCOMPARE(t->item(3, 1)->text(), QStringLiteral("004"));
    QVERIFY(t->item(0, 0)->font().bold());
    QCOMPARE(dialog.minimumSize(), QSize(800, 600));
}

void TestDialogOpombe::pickEitherColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::newRow("text") << 0;
    QTest::newRow("number") << 1;
}

void TestDialogOpombe::pickEitherColumn()
{
    QFETCH(int, column);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    DialogOpombe dialog(nullptr);
    dialog.show();
    // The expected text is taken from column 0 whichever column is clicked: a click on number
    // "002" must give the remark beside it, not the number.
    const QString expected = table(dialog)->item(1, 0)->text();
    clickCell(dialog, 1, column);
    // One click both chooses the remark and closes the dialog.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.getOpomba(), expected);
}

void TestDialogOpombe::addKeepsQuotes()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    DialogOpombe dialog(nullptr);
    dialog.show();
    // Quotes, a semicolon and a comment mark all mean something in SQL. The remark must come back
    // character for character, which fails if it is pasted into a statement.
    const QString text = QStringLiteral("Voznik's \"opomba\"; drop table x; --");
    addRemark(dialog, text);
    // The same remark added twice stays as two rows: 4 + 2 = 6, in rows 4 and 5, the last one
    // numbered "006".
    addRemark(dialog, text);
    QTableWidget *t = table(dialog);
    QCOMPARE(t->rowCount(), 6);
    QCOMPARE(t->item(4, 0)->text(), text);
    QCOMPARE(t->item(5, 0)->text(), text);
    QCOMPARE(t->item(5, 1)->text(), QStringLiteral("006"));
    // Adding is not choosing: the dialog stays open and has no remark to give.
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.getOpomba().isEmpty());
}

// A remark whose reply was lost but which the base holds is not said "not stored": the list
// shows it once and closing asks nothing.
void TestDialogOpombe::lostReplyIsSettled()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    DialogOpombe dialog(nullptr);
    dialog.show();
    const int before = table(dialog)->rowCount();
    // The strip is emptied first, so that a message left by earlier work cannot decide the check
    // for "not stored" below.
    sysMsgStrip()->onClearMsg();
    // The replies before are the count's and the write connection's own; the write's is cut.
    QVERIFY(station.setServerFault("cutReplyAfter", 7));
    addRemark(dialog, QStringLiteral("Izgubljen odgovor"));
    // Set back before the base is asked again, so that the replies the checks need are not counted
    // towards the cut.
    QVERIFY(station.setServerFault("cutReplyAfter", -1));
    QVERIFY(!sysMsgStrip()->holdsMessage(QStringLiteral("Opombe ni bilo mogoče shraniti!")));
    // Asks afresh at each call. An answered query gives a list, even when it finds nothing, which
    // is how the wait below tells "no answer yet" from a count.
    const auto copies = [] {
        return dbAccess()->answeredQuery(
            QStringLiteral("select count(*) as N from orxL.vlist where vtext='Izgubljen odgovor'"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(copies().type() == QAny::List, EventWaitMs);
    // Exactly one copy: zero would mean that the remark was lost with the reply, two that it was
    // written again.
    QCOMPARE(copies().value(0).value(QStringLiteral("N")).toLongLong(), 1);
    QCOMPARE(table(dialog)->rowCount(), before + 1);
    QCOMPARE(table(dialog)->item(before, 0)->text(), QStringLiteral("Izgubljen odgovor"));
    dialog.reject();
    QVERIFY(!dialog.isVisible());
}

void TestDialogOpombe::closedWithoutClickGivesNothing()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    DialogOpombe dialog(nullptr);
    dialog.show();
    addRemark(dialog, QStringLiteral("Nova opomba"));
    // Moving the current cell by code is not a click, so it must not count as a choice, and
    // neither must the remark just added.
    table(dialog)->setCurrentCell(2, 0);
    // exec() does not return until the dialog closes, so the key press is queued beforehand and
    // delivered by the dialog's own event loop.
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    dialog.exec();
    QVERIFY(dialog.getOpomba().isEmpty());
}

void TestDialogOpombe::escapeAsksBeforeDroppingTyped_data()
{
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("rows");
    // The prepared answer is Cancel although no question is expected: if one were asked, Cancel
    // would keep the dialog open and this row would fail.
    QTest::newRow("nothing typed") << false << int(QMessageBox::Cancel) << true << 4;
    QTest::newRow("cancel") << true << int(QMessageBox::Cancel) << false << 4;
    QTest::newRow("discard") << true << int(QMessageBox::Discard) << true << 4;
    // Save adds the typed remark before closing, hence 4 + 1 = 5 rows.
    QTest::newRow("save") << true << int(QMessageBox::Save) << true << 5;
}

// A typed remark not yet added to the list is not dropped by Escape without a question.
void TestDialogOpombe::escapeAsksBeforeDroppingTyped()
{
    QFETCH(bool, typed);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(int, rows);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    DialogOpombe dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (typed)
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit")),
                         QStringLiteral("Natipkana opomba"));
    // The answer must be in place before Escape, because the question comes up while the key press
    // is being handled.
    Prompt::setNextAnswer(QMessageBox::StandardButton(answer));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // In the row with nothing typed the answer is not used up. Clearing it keeps it from answering
    // a question in a later test.
    Prompt::setNextAnswer(QMessageBox::NoButton);
    QCOMPARE(dialog.isVisible(), !closed);
    QCOMPARE(table(dialog)->rowCount(), rows);
}

void TestDialogOpombe::thousandthRemark()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // The recursion yields 5 to 1000, that is 996 remarks, which with the four already there makes
    // 1000. They are inserted before the dialog is built, since that is when it reads the list.
    QVERIFY(dbAccess()->exec(QStringLiteral(
        "with recursive n(i) as (select 5 union all select i+1 from n where i<1000) "
        "insert into orxL.vlist (vtext,vtyp) select 'Opomba ' || i, 'REMARK' from n")));
    DialogOpombe dialog(nullptr);
    QTableWidget *t = table(dialog);
    QCOMPARE(t->rowCount(), 1000);
    QCOMPARE(t->item(4, 1)->text(), QStringLiteral("005"));
    // Three digits are the least width, not the most: the number 1000 is shown whole.
    QCOMPARE(t->item(999, 1)->text(), QStringLiteral("1000"));
}

// A prepared remark typed longer than a remark line keeps its first 300 characters, says so, and
// is listed as the field shows it.
void TestDialogOpombe::longRemarkIsSavedAsShown()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    DialogOpombe dialog(nullptr);
    dialog.show();
    // Seven characters fifty times make 350, so 50 are cut. The first 300 are 42 whole repeats and
    // "Opomba", so the kept text does not end in a space.
    const QString text = QStringLiteral("Opomba ").repeated(50);
    addRemark(dialog, text);
    QLineEdit *line = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    const QString said = QString::fromUtf8("Besedilo je skrajšano na 300 znakov");
    QCOMPARE(line->text(), text.left(300));
    QCOMPARE(line->toolTip(), said);
    // toolTip() is what the field would show on hovering, QToolTip::text() what is on screen now:
    // the notice must appear without the mouse being moved there.
    QCOMPARE(QToolTip::text(), said);
    QTableWidget *t = table(dialog);
    QCOMPARE(t->item(t->rowCount() - 1, 0)->text(), text.left(300));
}

// Leaves a picture in the build folder to be looked at. The test checks that it could be written,
// not what it shows.
void TestDialogOpombe::grab()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    DialogOpombe dialog(nullptr);
    dialog.show();
    QVERIFY(dialog.grab().save(QStringLiteral(ORX_BINARY_DIR "/dialogopombe.png")));
}

// The test class is declared in this source file, so its moc output has to be included here after
// the class.
QTEST_MAIN(TestDialogOpombe)
#include "tst_dialogopombe.moc"
