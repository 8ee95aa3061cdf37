/*
 * Drives the measurement panel's report button and checks what the export dialog makes of the
 * tables on screen. Each test builds a fresh Panel, which shows a car record in its constructor,
 * and some tests then show another vehicle in its place. exportWith opens the dialog and hands it
 * to a callback, which presses the clipboard or the print button. The result is read back from the
 * system clipboard or from the text editor inside the dialog and compared with cells and headings
 * of the panel's own tables.
 */
#include "brkfixtures.h"
#include "exhfixtures.h"
#include "teststation.h"

#include "export/textedit.h"
#include "pregledi/formmeritve.h"
#include "print/dialogtblexport.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

struct Panel
{
    Panel() : station(TestStation::Field), panel(std::make_unique<FormMeritve>())
    {
        panel->resize(1280, 800);
        panel->show();
        panel->onShowVeh(BrkFixtures::carRecord());
    }
    // Presses the report button and works the export dialog it opens.
    void exportWith(const std::function<void(DialogTblExport *)> &use)
    {
        // The timer has to be queued before the click. The dialog is modal, so the callback runs
        // from the dialog's own event loop while click() has not yet returned. If no export dialog
        // is active by then, the callback is skipped and the checks after exportWith find no
        // output.
        QTimer::singleShot(0, [=] {
            auto *dialog = qobject_cast<DialogTblExport *>(QApplication::activeModalWidget());
            if (dialog)
                use(dialog);
        });
        panel->findChild<QToolButton *>(QStringLiteral("toolButtonReport"))->click();
    }
    QString firstBrakeCell() const
    {
        // Row 0, column 1 of the brake table. A cell without an item gives an empty string, which
        // reportToClipboard rules out before it searches for the text.
        const QTableWidgetItem *item
            = panel->findChild<QTableWidget *>(QStringLiteral("tableWidgetBrk"))->item(0, 1);
        return item ? item->text() : QString();
    }

    // Declared before the panel, so the station is set up first and destroyed last.
    TestStation station;
    std::unique_ptr<FormMeritve> panel;
};

} // namespace

class TestFormMeritveExport : public QObject
{
    Q_OBJECT

private slots:
    void reportToClipboard();
    void reportToRichText();
    void reportWithoutBrakes();
    void reportOfAMotorcycle();
};

void TestFormMeritveExport::reportToClipboard()
{
    Panel panel;
    auto *report = panel.panel->findChild<QToolButton *>(QStringLiteral("toolButtonReport"));
    QVERIFY(report->isVisible());
    QVERIFY(!panel.firstBrakeCell().isEmpty());
    // Emptied first, so that text left by an earlier test cannot satisfy the checks below.
    QApplication::clipboard()->clear();
    panel.exportWith([](DialogTblExport *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("pushButtonClip"))->click();
    });
    const QString text = QApplication::clipboard()->text();
    QVERIFY2(text.startsWith(QStringLiteral("P1\t")), qPrintable(text));
    QVERIFY(text.contains(panel.firstBrakeCell()));
    // Cells end with a tab and rows with a newline, so the report closes with a tab, the end of
    // its last row and one blank line.
    QVERIFY(text.endsWith(QStringLiteral("\t\n\n")));
}

void TestFormMeritveExport::reportToRichText()
{
    Panel panel;
    QString shown;
    panel.exportWith([&](DialogTblExport *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("pushButtonPrint"))->click();
        if (auto *editor = dialog->findChild<TextEdit *>())
            shown = editor->findChild<QTextEdit *>()->toPlainText();
        // The editor's text is copied out before the dialog is closed. Closing it ends the modal
        // loop, and only then does exportWith return and the local string get compared.
        dialog->close();
    });
    QVERIFY(shown.contains(panel.firstBrakeCell()));
}

void TestFormMeritveExport::reportWithoutBrakes()
{
    Panel panel;
    QAny veh = BrkFixtures::record(1, QStringLiteral("M1 - osebni"), QAny());
    // Without the BRK entry the brake table has no columns, so the report must do without it and
    // still carry the exhaust values.
    veh.remove(QStringLiteral("BRK"));
    veh["EXH"] = ExhFixtures::petrolCatalyst();
    panel.panel->onShowVeh(veh);
    auto *exhaust = panel.panel->findChild<QTableWidget *>(QStringLiteral("tableWidgetExh"));
    QVERIFY(exhaust->rowCount() > 0);
    QCOMPARE(
        panel.panel->findChild<QTableWidget *>(QStringLiteral("tableWidgetBrk"))->columnCount(), 0);
    QApplication::clipboard()->clear();
    panel.exportWith([](DialogTblExport *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("pushButtonClip"))->click();
    });
    const QString text = QApplication::clipboard()->text();
    QVERIFY2(text.contains(exhaust->item(0, 1)->text()), qPrintable(text));
}

// The brake table is narrower than the totals under it: the report has the columns of both.
void TestFormMeritveExport::reportOfAMotorcycle()
{
    Panel panel;
    panel.panel->onShowVeh(BrkFixtures::motorcycleRecord(BrkFixtures::motorcycle()));
    auto *brakes = panel.panel->findChild<QTableWidget *>(QStringLiteral("tableWidgetBrk"));
    auto *totals = panel.panel->findChild<QTableWidget *>(QStringLiteral("tableWidgetBrkTot"));
    QVERIFY(brakes->columnCount() > 0);
    QVERIFY(brakes->columnCount() < totals->columnCount());
    QApplication::clipboard()->clear();
    panel.exportWith([](DialogTblExport *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("pushButtonClip"))->click();
    });
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    // Each cell is followed by a tab, so the number of tabs in a line equals its number of
    // columns. The first line must already be as wide as the wider totals table.
    QCOMPARE(lines.first().count(QLatin1Char('\t')), totals->columnCount());
    QStringList totalsHead;
    for (int col = 0; col < totals->columnCount(); ++col)
        totalsHead << totals->horizontalHeaderItem(col)->text();
    // The heading line of the totals as exported: headings A, B and C give A, tab, B, tab, C, tab.
    // It must appear as a whole line, so a heading cut off or padded with further columns fails.
    const QString head = totalsHead.join(QLatin1Char('\t')) + QLatin1Char('\t');
    QVERIFY2(lines.contains(head), qPrintable(lines.join(QLatin1Char('\n'))));
}

// The test class is declared in this source file, so its moc output has to be included below.
QTEST_MAIN(TestFormMeritveExport)
#include "tst_formmeritveexport.moc"
