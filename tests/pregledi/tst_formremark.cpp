/*
 * Drives a FormRemark through its own widgets and checks which remark lines it shows, accepts and
 * hands over. A test builds a fresh Panel, loads a vehicle record with showVeh, edits through the
 * table, the text field or the buttons, then reads either the widgets or the record carried by the
 * updateVehicle signal. Tables count rows from 0 while the record's keys count from 1, so row 1 is
 * REM2. Saving works only once an edit has enabled the save button, so the tests edit before they
 * ask for the saved section.
 */
#include "formsysmsg.h"
#include "globals.h"
#include "pregledi/formremark.h"
#include "record/remarkrecord.h"
#include "remarkfixtures.h"
#include "teststation.h"
#include "util.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {

// Station and form for one test. Members are built in declaration order and destroyed in reverse,
// so the station exists before the form and outlives it. The widget pointers are children of the
// form and die with it.
struct Panel
{
    Panel() : station(TestStation::Field), form(std::make_unique<FormRemark>(nullptr))
    {
        form->resize(1280, 800);
        // Shown because isVisible() on a child is true only when its window is shown too.
        form->show();
        // The lookups go by object name and give null for an unknown one; the tests use the
        // pointers unchecked, so renaming a widget in the form means renaming it here.
        remarks = form->findChild<QTableWidget *>(QStringLiteral("tableWidgetRem"));
        changes = form->findChild<QTableWidget *>(QStringLiteral("tableWidgetTecChg"));
        text = form->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"));
        add = form->findChild<QPushButton *>(QStringLiteral("pushButtonAdd"));
        save = form->findChild<QPushButton *>(QStringLiteral("pushButtonSaveRem"));
    }
    void addText(const QString &line)
    {
        text->setPlainText(line);
        add->click();
    }
    // The REMARK section handed to the lane by a save.
    QAny saved(QAny *record = nullptr)
    {
        // The spy must exist before the click: the signal is expected during click() itself, with
        // no waiting afterwards.
        QSignalSpy spy(form.get(), &FormRemark::updateVehicle);
        save->click();
        // A disabled button ignores click(), so an empty result also means that saving was not
        // possible. It contains no key at all, so a check that a line is absent proves something
        // only beside one that another is present.
        if (spy.size() != 1 || spy.at(0).at(1).toInt() != 2)
            return QAny();
        if (record)
            *record = spy.at(0).at(0).value<QAny>();
        return spy.at(0)
            .at(0)
            .value<QAny>()
            .value(QStringLiteral("REMARK"))
            .value(QStringLiteral("REMARK"));
    }

    TestStation station;
    std::unique_ptr<FormRemark> form;
    QTableWidget *remarks = nullptr;
    QTableWidget *changes = nullptr;
    QPlainTextEdit *text = nullptr;
    QPushButton *add = nullptr;
    QPushButton *save = nullptr;
};

// A row without an item and a row with blank text both read as an empty string.
QString cell(QTableWidget *table, int row)
{
    const QTableWidgetItem *item = table->item(row, 0);
    return item ? item->text() : QString();
}

} // namespace

class TestFormRemark : public QObject
{
    Q_OBJECT

private slots:
    void linesWithGapRoundTrip();
    void deleteKeepsNumbers();
    void beyondStoredLinesDropped();
    void duplicateAddsNothing();
    void fullRowsGrowUpToStored();
    void saveIsAClone();
    void sameVehicleKeepsEdits();
    void notInInspection();
    void preparedRemarkAppended();
    void longRemarkKeepsWhatFits_data();
    void longRemarkKeepsWhatFits();
    void grabWithRecord();
};

void TestFormRemark::linesWithGapRoundTrip()
{
    Panel panel;
    QVERIFY(panel.station.isReady());
    panel.form->showVeh(RemarkFixtures::remarksWithGap());
    QCOMPARE(panel.remarks->rowCount(), 9);
    QCOMPARE(cell(panel.remarks, 1), QString());
    QVERIFY(!cell(panel.remarks, 2).isEmpty());
    QVERIFY(!panel.save->isEnabled());
    const QString first = cell(panel.remarks, 0);
    // Changing the text and restoring it leaves the content as loaded but enables saving, so the
    // section written back can be compared with the one read.
    panel.remarks->item(0, 0)->setText(QStringLiteral("x"));
    panel.remarks->item(0, 0)->setText(first);
    const QAny section = panel.saved();
    // REM1, REM3 and TECREM1 only: the blank rows must not produce keys.
    QCOMPARE(section.keys().size(), 3);
    QVERIFY(section.contains(QStringLiteral("REM1")));
    QVERIFY(section.contains(QStringLiteral("REM3")));
    QVERIFY(section.contains(QStringLiteral("TECREM1")));
}

void TestFormRemark::deleteKeepsNumbers()
{
    Panel panel;
    QAny veh = RemarkFixtures::remarksWithGap();
    // Fills the gap so that the deleted line has a neighbour on both sides; REM3 must then keep
    // its number instead of moving up to REM2.
    veh[QStringLiteral("REMARK")][QStringLiteral("REMARK")][QStringLiteral("REM2")]
        = QAny(QStringLiteral("sredina"));
    panel.form->showVeh(veh);
    panel.remarks->setCurrentCell(1, 0);
    panel.form->findChild<QToolButton *>(QStringLiteral("toolButtonDel"))->click();
    const QAny section = panel.saved();
    QVERIFY(section.contains(QStringLiteral("REM1")));
    QVERIFY(!section.contains(QStringLiteral("REM2")));
    QVERIFY(section.contains(QStringLiteral("REM3")));
}

void TestFormRemark::beyondStoredLinesDropped()
{
    Panel panel;
    panel.form->showVeh(RemarkFixtures::remarkBeyondStored());
    QCOMPARE(panel.remarks->rowCount(), 9);
    panel.addText(QStringLiteral("nova"));
    const QAny section = panel.saved();
    // The new text takes the first free row, index 2, hence REM3.
    QCOMPARE(section.value(QStringLiteral("REM3")).toString(), QStringLiteral("nova"));
    QVERIFY(section.value(QStringLiteral("REM2")).toString().startsWith(RemarkRecord::EvalPrefix));
    QVERIFY(!section.contains(QStringLiteral("REM33")));
}

void TestFormRemark::duplicateAddsNothing()
{
    Panel panel;
    panel.form->showVeh(RemarkFixtures::remarksWithGap());
    // Repeats the text of row 0. The gap in row 1 stays blank and saving stays disabled, as
    // nothing changed.
    panel.addText(cell(panel.remarks, 0));
    QCOMPARE(cell(panel.remarks, 1), QString());
    QVERIFY(!panel.save->isEnabled());
    // The list shown takes the text: here the technical changes.
    panel.form->findChild<QToolButton *>(QStringLiteral("toolButton"))->click();
    QVERIFY(panel.changes->isVisible() && !panel.remarks->isVisible());
    panel.addText(QStringLiteral("Predelava izpuha"));
    QCOMPARE(cell(panel.changes, 1), QStringLiteral("Predelava izpuha"));
}

// Input is never dropped silently: a tenth line gets a row, the 33rd a message.
void TestFormRemark::fullRowsGrowUpToStored()
{
    Panel panel;
    panel.form->showVeh(RemarkFixtures::nineRemarks());
    panel.addText(QStringLiteral("deseta"));
    QCOMPARE(panel.remarks->rowCount(), 10);
    QCOMPARE(cell(panel.remarks, 9), QStringLiteral("deseta"));
    for (int n = 11; n <= RemarkRecord::StoredLines; ++n)
        panel.addText(QStringLiteral("vrstica %1").arg(n));
    QCOMPARE(panel.remarks->rowCount(), RemarkRecord::StoredLines);
    panel.addText(QStringLiteral("odveč"));
    QCOMPARE(panel.remarks->rowCount(), RemarkRecord::StoredLines);
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Ni prostora za novo vrstico!"));
    const QAny section = panel.saved();
    QCOMPARE(section.value(QStringLiteral("REM32")).toString(), QStringLiteral("vrstica 32"));
}

void TestFormRemark::saveIsAClone()
{
    Panel panel;
    QAny veh = RemarkFixtures::remarksWithGap();
    panel.form->showVeh(veh);
    panel.addText(QStringLiteral("druga"));
    QAny record;
    panel.saved(&record);
    QVERIFY(!veh.value(QStringLiteral("REMARK"))
                 .value(QStringLiteral("REMARK"))
                 .contains(QStringLiteral("REM2")));
    // Writes into the emitted record; the one given to showVeh must not change with it.
    record[QStringLiteral("REGNO")] = QAny(QStringLiteral("spremenjeno"));
    QCOMPARE(veh.value(QStringLiteral("REGNO")).toString(), QStringLiteral("MB OP-321"));
    QVERIFY(!panel.save->isEnabled());
}

void TestFormRemark::sameVehicleKeepsEdits()
{
    Panel panel;
    panel.form->showVeh(RemarkFixtures::remarksWithGap());
    panel.addText(QStringLiteral("neshranjena"));
    // The same vehicle arrives again without REM2, yet the unsaved line stays in row 1. Only
    // another vehicle's record replaces it.
    panel.form->showVeh(RemarkFixtures::remarksWithGap());
    QCOMPARE(cell(panel.remarks, 1), QStringLiteral("neshranjena"));
    panel.form->showVeh(RemarkFixtures::nineRemarks());
    QCOMPARE(cell(panel.remarks, 1), QStringLiteral("Opomba 2"));
}

void TestFormRemark::notInInspection()
{
    Panel panel;
    panel.form->showVeh(RemarkFixtures::remarksFinished());
    QVERIFY(!panel.remarks->isEnabled());
    QVERIFY(!panel.text->isEnabled());
    QVERIFY(!panel.form->findChild<QToolButton *>(QStringLiteral("toolButtonDel"))->isEnabled());
    // Setting text from code works on a disabled widget too, so this checks that the buttons stay
    // disabled even when the content changes.
    panel.text->setPlainText(QStringLiteral("x"));
    QVERIFY(!panel.add->isEnabled());
    panel.remarks->item(0, 0)->setText(QStringLiteral("x"));
    QVERIFY(!panel.save->isEnabled());
}

void TestFormRemark::preparedRemarkAppended()
{
    Panel panel;
    panel.form->showVeh(RemarkFixtures::remarksWithGap());
    panel.text->setPlainText(QStringLiteral("prva"));
    QVERIFY(dbAccess()->exec(QStringLiteral(
        "insert into orxL.vlist (VTEXT, VTYP) values ('Pripravljena opomba', 'REMARK')")));
    // Armed before the click, because the click opens a modal dialog and returns only once it
    // closes; the timer fires inside the dialog's event loop.
    QTimer::singleShot(10, [] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *table = dialog->findChild<QTableWidget *>();
        QVERIFY(table);
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                if (table->item(row, column)
                    && table->item(row, column)->text() == QLatin1String("Pripravljena opomba")) {
                    // Stands in for the user's click on the entry.
                    emit table->cellClicked(row, column);
                    return;
                }
            }
        }
        // Entry not found: closing the dialog lets the click return, and the comparison below
        // fails instead of the test hanging.
        dialog->reject();
    });
    panel.form->findChild<QPushButton *>(QStringLiteral("pushButtonList"))->click();
    QCOMPARE(panel.text->toPlainText(), QStringLiteral("prva\nPripravljena opomba"));
}

void TestFormRemark::longRemarkKeepsWhatFits_data()
{
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("kept");
    const QString typed = QStringLiteral("prva zadnja");
    const QString added = QStringLiteral("besedilo ").repeated(40);
    // 11 characters typed first plus 289 of the 360 added make 300.
    QTest::newRow("typed at the end") << false << (typed + added).left(300);
    // The paste gets the same 289 characters, between the 5 of "prva " and the 6 of "zadnja", so
    // the end of the old text survives.
    QTest::newRow("pasted in the middle")
        << true
        << QStringLiteral("prva ") + added.left(300 - typed.size()) + QStringLiteral("zadnja");
}

// The text typed or pasted beyond a remark line's 300 characters is dropped, the text around it
// stays, the field says so, and the line is added and saved as the field shows it.
void TestFormRemark::longRemarkKeepsWhatFits()
{
    QFETCH(bool, pasted);
    QFETCH(QString, kept);
    Panel panel;
    panel.form->showVeh(RemarkFixtures::remarksWithGap());
    panel.text->setFocus();
    QTest::keyClicks(panel.text, QStringLiteral("prva zadnja"));
    // Must match the text built in the data function, or the expected values no longer apply.
    const QString added = QStringLiteral("besedilo ").repeated(40);
    if (pasted) {
        QTextCursor cursor = panel.text->textCursor();
        // Position 5 is just before "zadnja".
        cursor.setPosition(5);
        panel.text->setTextCursor(cursor);
        QGuiApplication::clipboard()->setText(added);
        QTest::keyClick(panel.text, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(panel.text, added);
    }
    QCOMPARE(panel.text->toPlainText(), kept);
    const QString said = QString::fromUtf8("Besedilo je skrajšano na 300 znakov");
    // The first check reads the field's own tooltip, the next the one on screen.
    QCOMPARE(panel.text->toolTip(), said);
    QCOMPARE(QToolTip::text(), said);
    panel.add->click();
    // The gap in row 1 takes the line, hence REM2.
    QCOMPARE(panel.saved().value(QStringLiteral("REM2")).toString(), kept);
}

void TestFormRemark::grabWithRecord()
{
    Panel panel;
    panel.form->showVeh(RemarkFixtures::remarksWithGap());
    // Leaves a picture of the filled form in the build directory; only the writing is checked, not
    // the look.
    QVERIFY(
        panel.form->grab().save(QDir(ORX_BINARY_DIR).filePath(QStringLiteral("formremark.png"))));
}

QTEST_MAIN(TestFormRemark)
#include "tst_formremark.moc"
