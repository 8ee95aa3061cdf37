/*
 * Checks how DialogTblExport turns a QTableWidget, or a QAny list of rows, into tab-separated
 * clipboard text and into an HTML page. The tests call the conversion functions directly or click
 * the dialog's buttons, which they find by object name, and then read the clipboard or the
 * rich-text editor that opens. The clipboard belongs to the whole application, so the tests that
 * read it clear it first; text left by an earlier test could otherwise pass. Hidden columns, blank
 * cells, escaping, rows with differing keys and an interrupted build have tests of their own.
 */
#include "export/textedit.h"
#include "print/dialogtblexport.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

namespace {

// The parent owns the table and the table owns its items, so a test deletes only what it takes
// out. A row may be shorter than the headers: its missing cells then have no item at all, which is
// not the same as an item with empty text.
QTableWidget *makeTable(QWidget *parent, const QStringList &headers, const QList<QStringList> &rows)
{
    auto *table = new QTableWidget(rows.size(), headers.size(), parent);
    table->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(rows.at(r).at(c)));
    return table;
}

QAny json(const char *text)
{
    return QAny::fromJson(QString::fromUtf8(text));
}

} // namespace

class TestDialogTblExport : public QObject
{
    Q_OBJECT

private slots:
    void clipboardOfTable();
    void hiddenColumnOnClipboardOnly();
    void blankCells();
    void textShownAsTyped();
    void rowsWithOtherKeys();
    void qanyClipboardCopy();
    void emptyRows();
    void escapeEndsLongBuild();
    void printOpensRichText();
};

void TestDialogTblExport::clipboardOfTable()
{
    QWidget host;
    QTableWidget *table = makeTable(&host, { "A", "B" }, { { "1", "2" } });
    DialogTblExport dialog(&host, table, "Naslov", "Podnaslov");
    dialog.show();
    QApplication::clipboard()->clear();
    dialog.findChild<QPushButton *>("pushButtonClip")->click();
    // A tab follows each cell, the last one too, and a newline each line; one more newline ends
    // the text.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("A\tB\t\n1\t2\t\n\n"));
    // Copying closes the dialog, while printing leaves it open.
    QVERIFY(!dialog.isVisible());
    // A cell without an item and a column without a header item are lone tabs.
    table->setColumnCount(3);
    // takeItem hands the item over to the caller, hence the delete. With three columns both lines
    // must still carry three tabs.
    delete table->takeItem(0, 0);
    QCOMPARE(DialogTblExport::clipboardText(table), QStringLiteral("A\tB\t\t\n\t2\t\t\n\n"));
}

void TestDialogTblExport::hiddenColumnOnClipboardOnly()
{
    QWidget host;
    QTableWidget *table = makeTable(&host, { "A", "Skrito", "C" }, { { "1", "tajno", "3" } });
    table->setColumnHidden(1, true);
    DialogTblExport dialog(&host, table, "Naslov", "Od 01.03.2024");
    // Hiding a column affects the HTML only; the clipboard text still carries its cells.
    QVERIFY(DialogTblExport::clipboardText(table).contains("tajno"));
    const QString html = dialog.tableToHtml(table);
    QVERIFY(!html.contains("tajno"));
    QVERIFY(!html.contains("Skrito"));
    QVERIFY(html.contains("<thead><tr bgcolor=#f0f0f0><th>A</th><th>C</th></tr></thead>\n"));
    QVERIFY(html.contains("<tr><td bkcolor=0>1</td><td bkcolor=0>3</td></tr>\n"));
    QVERIFY(html.startsWith("<html>\n<head>\n<meta Content=\"Text/html; charset=Windows-1251\">\n"
                            "<title>Naslov</title>\n</head>\n"));
    // The title given to the constructor appears twice, in the page head and as the heading above
    // the table, with the subtitle in italics after it.
    QVERIFY(html.contains("<h1>Naslov</h1><h2><i>Od 01.03.2024</i></h2><br><thead>"));
    QVERIFY(html.endsWith("</table>\n</body>\n</html>\n"));
}

void TestDialogTblExport::blankCells()
{
    QWidget host;
    QTableWidget *table = makeTable(&host, { "A", "B" }, { { "   ", " x  y " } });
    DialogTblExport dialog(&host, table, QString(), QString());
    // For a table, blanks are trimmed and runs of them collapsed: " x  y " becomes "x y", and
    // three blanks become one non-breaking space.
    QVERIFY(dialog.tableToHtml(table).contains(
        "<tr><td bkcolor=0>&nbsp;</td><td bkcolor=0>x y</td></tr>"));

    DialogTblExport rows(&host, QAny(QAny::List));
    // For QAny rows the three blanks stay as they are. A nested list and a null both give a
    // non-breaking space, and the number 2.5 its plain text.
    const QString html = rows.qanyToHtml(json(R"([{"A": "   ", "B": [1], "C": null, "D": 2.5}])"));
    QVERIFY2(html.contains("<tr><td bkcolor=0>   </td><td bkcolor=0>&nbsp;</td><td "
                           "bkcolor=0>&nbsp;</td><td bkcolor=0>2.5</td></tr>"),
             qPrintable(html));
    // Built without a title, the dialog falls back to "Title" in the page head and leaves the
    // heading out.
    QVERIFY(html.contains("<title>Title</title>"));
    QVERIFY(!html.contains("<h1>"));
}

// A "<" or "&" in a cell, a head or the title is text in the rich-text window, not markup; the
// subtitle is markup, its texts escaped by the filter that describes itself.
void TestDialogTblExport::textShownAsTyped()
{
    QWidget host;
    QTableWidget *table
        = makeTable(&host, { "A<B" }, { { "DZA 40 < 58 & <b>PZA</b>" }, { "<img src=x>" } });
    DialogTblExport dialog(&host, table, "Vozila <LJ>",
                           "<br>Od &amp; do<br>Reg.Oznaka: LJ&lt;1&gt;<br>");
    const QString html = dialog.tableToHtml(table);
    QVERIFY(html.contains("<td bkcolor=0>DZA 40 &lt; 58 &amp; &lt;b&gt;PZA&lt;/b&gt;</td>"));
    QVERIFY(html.contains("<th>A&lt;B</th>"));
    QVERIFY(!html.contains("<img"));
    dialog.show();
    dialog.findChild<QPushButton *>("pushButtonPrint")->click();
    // The editor opens as a child of the dialog, which is how it can be found here.
    auto *editor = dialog.findChild<TextEdit *>();
    QVERIFY(editor);
    // The plain text is what a reader sees once the HTML is parsed: escaped cells must come back
    // as typed, while the breaks in the subtitle have turned into newlines.
    const QString shown = editor->findChild<QTextEdit *>()->toPlainText();
    for (const char *text : { "DZA 40 < 58 & <b>PZA</b>", "<img src=x>", "A<B", "Vozila <LJ>",
                              "\nOd & do\nReg.Oznaka: LJ<1>\n" })
        QVERIFY2(shown.contains(QLatin1String(text)), text);
    QVERIFY(!shown.contains(QLatin1String("<br>")));
}

void TestDialogTblExport::rowsWithOtherKeys()
{
    DialogTblExport dialog(nullptr, QAny(QAny::List));
    const QAny rows = json(R"([{"b": "1", "a": "2"}, {"a": "3", "c": "9"}, null])");
    const QString html = dialog.qanyToHtml(rows);
    // The columns are the union of the keys of all rows: the first row brings a and b, the second
    // adds c. A row lacking a key gets a blank cell there, and the null row still gives a full
    // line of blanks.
    QVERIFY(html.contains("<th>a</th><th>b</th><th>c</th></tr>"));
    QVERIFY(html.contains(
        "<tr><td bkcolor=0>2</td><td bkcolor=0>1</td><td bkcolor=0>&nbsp;</td></tr>"));
    QVERIFY(html.contains(
        "<tr><td bkcolor=0>3</td><td bkcolor=0>&nbsp;</td><td bkcolor=0>9</td></tr>"));
    QVERIFY(html.contains(
        "<tr><td bkcolor=0>&nbsp;</td><td bkcolor=0>&nbsp;</td><td bkcolor=0>&nbsp;</td></tr>"));
    QCOMPARE(DialogTblExport::clipboardText(rows),
             QStringLiteral("a\tb\tc\t\n2\t1\t\t\n3\t\t9\t\n\t\t\t\n\n"));
}

void TestDialogTblExport::qanyClipboardCopy()
{
    QAny rows = json(R"([{"P2": "B", "P1": "A"}, {"P1": "1", "P2": "2"}])");
    DialogTblExport dialog(nullptr, rows);
    // The dialog works on its own copy.
    rows[0]["P1"] = QAny(QStringLiteral("changed"));
    dialog.show();
    QApplication::clipboard()->clear();
    dialog.findChild<QPushButton *>("pushButtonClip")->click();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("P1\tP2\t\nA\tB\t\n1\t2\t\n\n"));
    QVERIFY(!dialog.isVisible());
}

void TestDialogTblExport::emptyRows()
{
    DialogTblExport dialog(nullptr, QAny(QAny::List));
    // Without rows there are no keys to make columns from, so the result is an empty string. A
    // table widget without rows still has its headers and gives a page with the header row.
    QCOMPARE(dialog.qanyToHtml(QAny(QAny::List)), QString());
    QTableWidget table(0, 1);
    table.setHorizontalHeaderLabels({ "A" });
    const QString html = dialog.tableToHtml(&table);
    QVERIFY(html.contains("<th>A</th></tr></thead>\n</table>"));
}

void TestDialogTblExport::escapeEndsLongBuild()
{
    QWidget host;
    QList<QStringList> cells;
    for (int r = 0; r < 2000; ++r)
        cells << QStringList { QString::number(r), "x" };
    QTableWidget *table = makeTable(&host, { "N", "X" }, cells);
    DialogTblExport dialog(&host, table, "T", "S");
    dialog.show();
    // Delivered by the first processing of events, after the 52nd row.
    QCoreApplication::postEvent(&dialog,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    const QString html = dialog.tableToHtml(table);
    // The header row has a colour attribute and does not match the bare tag, so the 52 are body
    // rows, numbered 0 to 51.
    QCOMPARE(html.count("<tr>"), 52);
    QVERIFY(html.contains("<td bkcolor=0>51</td>"));
    // A build cut short still gets its closing tags, so the part already made remains a complete
    // page. Escape also closes the dialog.
    QVERIFY(html.endsWith("</tr>\n</table>\n</body>\n</html>\n"));
    QVERIFY(!dialog.isVisible());
}

void TestDialogTblExport::printOpensRichText()
{
    QWidget host;
    QTableWidget *table = makeTable(&host, { "A" }, { { "celica" } });
    DialogTblExport dialog(&host, table, "T", "S");
    dialog.show();
    dialog.findChild<QPushButton *>("pushButtonPrint")->click();
    auto *editor = dialog.findChild<TextEdit *>();
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QVERIFY(dialog.isVisible());
    // windowTitle returns Qt's "[*]" placeholder as written; on screen it becomes a star only
    // while the window is marked as modified.
    QCOMPARE(editor->windowTitle(), QStringLiteral("Izvoz tabele[*] - Oblikovano besedilo"));
    QVERIFY(!editor->isWindowModified());
    QVERIFY(editor->findChild<QTextEdit *>()->toPlainText().contains("celica"));
    // The results of the two saves are not checked, so a directory that cannot be written does not
    // fail the test.
    editor->grab().save("/tmp/tst_dialogtblexport_textedit.png");
    dialog.grab().save("/tmp/tst_dialogtblexport.png");
}

QTEST_MAIN(TestDialogTblExport)
#include "tst_dialogtblexport.moc"
