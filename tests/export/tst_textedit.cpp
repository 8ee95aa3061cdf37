/*
 * Drives the TextEdit window the way a user would and checks its texts, saving, printing,
 * on-screen layout, text size and what it emits on closing. Each test builds its own editor from a
 * small HTML table or paragraph, reaches the inner QTextEdit, actions and tool bars through
 * findChild, and compares the result on screen, in a temporary directory or in a signal. Questions
 * and file names are answered in advance through Prompt, whose setting is shared by the tests.
 * Calls that open a modal dialog block, so the code acting on that dialog is queued with a zero
 * timer before the call. The PDF tests need pdftoppm and pdftotext on the path.
 */
#include "export/textedit.h"
#include "layoutcheck.h"
#include "widgets/prompt.h"
#include "translations.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

namespace {

const char TableHtml[] = "<table border=1><tr><th>A</th></tr><tr><td>celica</td></tr></table>";

// Compares the whole text, mnemonic ampersand included: "&Tiskaj..." is found, "Tiskaj..." is not.
// The callers use the result without a null check, so the text they pass must match exactly.
QAction *action(TextEdit &editor, const QString &text)
{
    for (QAction *a : editor.findChildren<QAction *>()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// A file that cannot be opened gives an empty array, so the callers' startsWith and contains
// checks fail instead of needing a separate test for existence.
QByteArray fileHead(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.read(200) : QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase before the rest. A slot
// whose name ends in _data is not a test: it fills the rows for which the slot of the same name is
// then run, once per row.
class TestTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openedByTheExport();
    void textsAreSlovenian();
    void saveAsSuffix_data();
    void saveAsSuffix();
    void saveAsAsksBeforeReplacing_data();
    void saveAsAsksBeforeReplacing();
    void pdfThroughPreviewPrinter();
    void wideTablePrintsWholeWords();
    void wideTableShowsWholeWords_data();
    void wideTableShowsWholeWords();
    void closeHandsOnHtml();
    void sizeOnlyAboveZero();
};

// Runs once, and a failure here makes Qt Test skip the tests that follow.
void TestTextEdit::initTestCase()
{
    // The file dialog's own question reads as the program's.
    QVERIFY(installSlovenianTranslations(qApp));
}

void TestTextEdit::openedByTheExport()
{
    TextEdit editor(nullptr, QStringLiteral("Izvoz tabele"), QString::fromLatin1(TableHtml));
    editor.show();
    // windowTitle() returns the "[*]" placeholder as it was set; Qt turns it into an asterisk only
    // when drawing the title of a modified window.
    QCOMPARE(editor.windowTitle(), QStringLiteral("Izvoz tabele[*] - Oblikovano besedilo"));
    QVERIFY(!editor.isWindowModified());
    // Loading the table must not count as an edit, so there is nothing to undo or redo, and
    // cutting stays off as long as nothing is selected.
    QVERIFY(!action(editor, "&Razveljavi")->isEnabled());
    QVERIFY(!action(editor, "&Uveljavi")->isEnabled());
    QVERIFY(!action(editor, "&Izreži")->isEnabled());
    QVERIFY(editor.findChild<QTextEdit *>()->toPlainText().contains("celica"));
    QVERIFY(!action(editor, "&Tiskaj...")->icon().isNull());
    editor.grab().save(QStringLiteral("/tmp/tst_textedit.png"));
}

// The window's title, menus, actions, tool bars and list styles, and the question before a
// changed document is dropped.
void TestTextEdit::textsAreSlovenian()
{
    TextEdit editor(nullptr, QStringLiteral("Izvoz tabele"), QString::fromLatin1(TableHtml));
    QStringList texts = { editor.windowTitle() };
    for (QAction *a : editor.findChildren<QAction *>())
        texts << a->text();
    for (QToolBar *bar : editor.findChildren<QToolBar *>())
        texts << bar->windowTitle();
    // value(0) gives null for an empty list, where at(0) would assert, so a missing combo box
    // fails the check below it.
    auto *styles = editor.findChildren<QComboBox *>().value(0);
    QVERIFY(styles && styles->count() > 1);
    for (int i = 0; i < styles->count(); ++i)
        texts << styles->itemText(i);
    // The word boundaries keep Slovenian words that merely contain one of these from matching. The
    // pattern is case-sensitive.
    static const QRegularExpression english(
        QStringLiteral("\\b(File|Edit|Format|Actions|Undo|Redo|Cut|Copy|Paste|Bold|Italic|"
                       "Underline|Left|Center|Right|Justify|Color|Standard|List|Rich|About)\\b"));
    QStringList found;
    for (const QString &text : texts) {
        // The ampersand is taken out first, since inside a word it would split it: "F&ile" would
        // not match File. remove() changes the string in place, hence the copy.
        if (english.match(QString(text).remove(QLatin1Char('&'))).hasMatch())
            found << text;
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));

    // fileNew() asks only about a changed document, so a line is added first.
    editor.findChild<QTextEdit *>()->append(QStringLiteral("dodano"));
    Prompt::setNextAnswer(QMessageBox::Cancel);
    editor.fileNew();
    // Put back before the comparison, because a failing QCOMPARE returns from the function at once
    // and would leave Cancel set for later tests.
    Prompt::setNextAnswer(QMessageBox::NoButton);
    QCOMPARE(Prompt::lastText(),
             QString::fromUtf8("Dokument je spremenjen.\nAli želite shraniti spremembe?"));
}

void TestTextEdit::saveAsSuffix_data()
{
    // The column names must equal the variable names in QFETCH. "written" is the file name
    // expected on disk, and "odt" chooses which file format is looked for.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("odt");
    QTest::newRow("no suffix") << "tabela"
                               << "tabela.odt" << true;
    // An unknown suffix is kept and .odt is added after it, not put in its place.
    QTest::newRow(".txt") << "tabela.txt"
                          << "tabela.txt.odt" << true;
    // The suffix is recognised whatever its case, and the name is left as typed.
    QTest::newRow(".HTML kept") << "TABELA.HTML"
                                << "TABELA.HTML" << false;
    QTest::newRow(".htm") << "tabela.htm"
                          << "tabela.htm" << false;
}

void TestTextEdit::saveAsSuffix()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, odt);
    QTemporaryDir dir;
    TextEdit editor(nullptr, QStringLiteral("Izvoz tabele"), QString::fromLatin1(TableHtml));
    // Without a change the window would be unmodified from the start, and the check after saving
    // would prove nothing.
    editor.findChild<QTextEdit *>()->append(QStringLiteral("dodano"));
    QVERIFY(editor.isWindowModified());
    Prompt::setNextFileName(dir.filePath(typed));
    QVERIFY(editor.fileSaveAs());
    QCOMPARE(editor.documentName(), dir.filePath(written));
    QCOMPARE(editor.windowTitle(), written + QStringLiteral("[*] - Oblikovano besedilo"));
    QVERIFY(!editor.isWindowModified());
    const QByteArray head = fileHead(dir.filePath(written));
    if (odt) {
        // An ODT file is a ZIP archive, which begins with "PK". Its media type is stored
        // uncompressed as the first entry, so it can be read within the first 200 bytes.
        QVERIFY(head.startsWith("PK"));
        QVERIFY(head.contains("application/vnd.oasis.opendocument.text"));
    } else {
        QVERIFY2(head.contains("<!DOCTYPE HTML"), head.constData());
    }
    // Nothing may be left under the typed name as well: "tabela" must yield tabela.odt alone.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TestTextEdit::saveAsAsksBeforeReplacing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing");
    // "existing" is the completed name, not the typed one, so a question about "izvoz" itself
    // would fail the test.
    QTest::newRow("no suffix") << "izvoz"
                               << "izvoz.odt";
    QTest::newRow("other suffix") << "izvoz.txt"
                                  << "izvoz.txt.odt";
}

// The name typed is completed to the name written before the question whether to replace the
// file of that name: by the file dialog itself, or after it for a name with another suffix.
// "No" keeps the file.
void TestTextEdit::saveAsAsksBeforeReplacing()
{
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    QTemporaryDir dir;
    {
        // The inner scope closes the file, which puts "old" on disk before the editor looks for
        // it.
        QFile old(dir.filePath(existing));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    TextEdit editor(nullptr, QStringLiteral("Izvoz tabele"), QString::fromLatin1(TableHtml));
    editor.show();
    QString dialogQuestion;
    // fileSaveAs() blocks in the dialog's event loop, and this timer fires inside that loop. The
    // Return key below may in turn open a message box that blocks, so the answer to it is queued
    // before the key is sent. The dialog is held by a QPointer, captured by value, because it may
    // be gone, and this lambda finished, when the inner timer fires.
    QTimer::singleShot(0, &editor, [&] {
        QPointer<QFileDialog> dialog
            = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The file dialog's own question, answered No; then the dialog is cancelled.
        QTimer::singleShot(0, &editor, [&dialogQuestion, dialog] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                dialogQuestion = box->text();
                box->button(QMessageBox::No)->click();
            }
            // After No the file dialog stays open; rejecting it lets fileSaveAs() return.
            if (dialog)
                dialog->reject();
        });
        // "fileNameEdit" is the object name of the name field in Qt's own widget dialog; a native
        // dialog has no such child.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(dir.filePath(typed));
        QTest::keyClick(name, Qt::Key_Return);
    });
    // The program's own question, when it comes.
    Prompt::setNextAnswer(QMessageBox::No);
    const bool saved = editor.fileSaveAs();
    // An empty dialogQuestion means that the file dialog showed no box, so the question must have
    // come through Prompt. The wording has to be the same in both cases.
    const QString question = dialogQuestion.isEmpty() ? Prompt::lastText() : dialogQuestion;
    Prompt::setNextAnswer(QMessageBox::NoButton);
    QVERIFY(!saved);
    QCOMPARE(question, existing + QString::fromUtf8(" že obstaja.\nAli jo želite nadomestiti?"));
    QCOMPARE(fileHead(dir.filePath(existing)), QByteArray("old"));
}

void TestTextEdit::pdfThroughPreviewPrinter()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("tabela.pdf"));
    TextEdit editor(nullptr, QStringLiteral("Izvoz tabele"), QString::fromLatin1(TableHtml));
    editor.show();
    bool pdfFormat = false;
    // Queued before filePrintPdf(), which blocks while the preview is open. If no preview is
    // found, pdfFormat stays false and the test fails on it.
    QTimer::singleShot(0, [&] {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!preview)
            return;
        QPrinter *printer = preview->printer();
        // Read before the file name is set, since setOutputFileName() switches the printer to PDF
        // by itself when the name ends in .pdf.
        pdfFormat = printer->outputFormat() == QPrinter::PdfFormat;
        printer->setOutputFileName(pdf);
        editor.printPreview(printer);
        preview->reject();
    });
    editor.filePrintPdf();
    QVERIFY(pdfFormat);
    QVERIFY(fileHead(pdf).startsWith("%PDF"));
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("30"), pdf,
                   dir.filePath(QStringLiteral("page")) });
    QVERIFY(render.waitForFinished(EventWaitMs));
    QCOMPARE(render.exitCode(), 0);
    const QStringList pages = QDir(dir.path()).entryList({ QStringLiteral("page*.png") });
    QCOMPARE(pages.size(), 1);
    QImage page(dir.filePath(pages.first()));
    QVERIFY(!page.isNull());
    // Something was printed: the page is not blank.
    bool ink = false;
    // Both loops stop at the first pixel darker than mid-grey, on a scale of 0 to 255.
    for (int y = 0; y < page.height() && !ink; ++y)
        for (int x = 0; x < page.width() && !ink; ++x)
            ink = qGray(page.pixel(x, y)) < 128;
    QVERIFY(ink);
}

// The record list's table of some 35 columns is printed on landscape pages at the width it
// needs: its headers keep their words instead of one letter per line.
void TestTextEdit::wideTablePrintsWholeWords()
{
    QString html = QStringLiteral("<table border=1><tr>");
    for (int column = 1; column <= 35; ++column)
        html += QStringLiteral("<th>Registrska%1</th>").arg(column);
    html += QStringLiteral("</tr><tr>");
    for (int column = 1; column <= 35; ++column)
        html += QStringLiteral("<td>LJAB%1</td>").arg(column);
    html += QStringLiteral("</tr></table>");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("tabela.pdf"));
    TextEdit editor(nullptr, QStringLiteral("Izvoz tabele"), html);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    editor.printPreview(&printer);
    // The test never sets an orientation, so landscape can only come from printPreview().
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
    QVERIFY(text.waitForFinished(EventWaitMs));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The first and last headers and the last cell stand for the whole width. A header broken into
    // single letters would come out of pdftotext on separate lines and not be found.
    for (const char *word : { "Registrska1", "Registrska35", "LJAB35" })
        QVERIFY2(printed.contains(QLatin1String(word)), qPrintable(printed.left(300)));
}

void TestTextEdit::wideTableShowsWholeWords_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("cell");
    QTest::newRow("record list, 35 short columns") << 35 << "LJAB12";
    QTest::newRow("35 columns of remarks") << 35 << "Opomba pregleda brez napak";
    QTest::newRow("5 columns of long texts")
        << 5 << "Mercedes-Benz Sprinter 316 CDI kombi z dolgo opombo o pregledu vozila";
}

// On screen, a table wider than the window keeps its words whole: no cell breaks a word into
// lines, and the window scrolls sideways to the last column.
void TestTextEdit::wideTableShowsWholeWords()
{
    QFETCH(int, columns);
    QFETCH(QString, cell);
    QString html = QStringLiteral("<table border=1><tr>");
    for (int column = 1; column <= columns; ++column)
        html += QStringLiteral("<th>Stolpec%1</th>").arg(column);
    html += QStringLiteral("</tr><tr>");
    // The column number is filled in by a second arg(), so a cell text must not contain a marker
    // such as %1, or the number would land there too.
    for (int column = 1; column <= columns; ++column)
        html += QStringLiteral("<td>%1 %2</td>").arg(cell).arg(column);
    html += QStringLiteral("</tr></table>");
    TextEdit editor(nullptr, QStringLiteral("Izvoz tabele"), html);
    editor.show();
    // The line counts and the scroll range depend on the real viewport width, which is settled
    // only once the window is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    auto *edit = editor.findChild<QTextEdit *>();
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        const int words = block.text().split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
        // Each cell is a text block of its own. Breaking between words gives at most one line per
        // word, so more lines than words means a word was split: "Stolpec7" must stay on one line,
        // "LJAB12 7" may take two. An empty block has no words but still one line, hence the qMax.
        QVERIFY2(block.layout()->lineCount() <= qMax(1, words),
                 qPrintable(QStringLiteral("\"%1\" in %2 lines")
                                .arg(block.text())
                                .arg(block.layout()->lineCount())));
    }
    QScrollBar *sideways = edit->horizontalScrollBar();
    // The viewport plus the farthest scroll position must reach the right edge: a document 1500
    // wide in a viewport of 600 needs a maximum of at least 900.
    QVERIFY(edit->document()->size().width() <= edit->viewport()->width() + sideways->maximum());
    // The cell length tells apart the two rows of 35 columns: textedit-35-6 and textedit-35-26.
    QVERIFY(LayoutCheck::saveScreen(
        &editor, QStringLiteral("textedit-%1-%2").arg(columns).arg(cell.size())));
}

void TestTextEdit::closeHandsOnHtml()
{
    TextEdit editor(nullptr, QStringLiteral("Izvoz tabele"), QString::fromLatin1(TableHtml));
    editor.show();
    editor.findChild<QTextEdit *>()->append(QStringLiteral("popravek"));
    QVERIFY(editor.isWindowModified());
    // The spy records only what is emitted after it is made, so it has to exist before close().
    QSignalSpy spy(&editor, &TextEdit::endEdit);
    QVERIFY(editor.close());
    QCOMPARE(spy.size(), 1);
    const QString html = spy.at(0).at(0).toString();
    // The signal must carry the same HTML as getHtml() gives, including the line just added.
    QCOMPARE(html, editor.getHtml());
    QVERIFY(html.contains("popravek"));
    QVERIFY(!editor.isVisible());
}

void TestTextEdit::sizeOnlyAboveZero()
{
    TextEdit editor(nullptr, QString(), QStringLiteral("<p>beseda</p>"));
    auto *text = editor.findChild<QTextEdit *>();
    // The size is applied to the selection, and the cursor's format is read back from it.
    text->selectAll();
    // The resolved font is asked here because fontPointSize() returns 0 as long as the format has
    // no size of its own.
    const qreal before = text->textCursor().charFormat().font().pointSizeF();
    for (const QString &size : { QStringLiteral("0"), QStringLiteral("-3"), QStringLiteral("x"),
                                 QStringLiteral("1e3"), QStringLiteral("inf") }) {
        editor.textSize(size);
        QCOMPARE(text->textCursor().charFormat().font().pointSizeF(), before);
    }
    editor.textSize(QStringLiteral("10.5"));
    QCOMPARE(text->textCursor().charFormat().fontPointSize(), 10.5);
    // A decimal comma counts the same as a point.
    editor.textSize(QStringLiteral("12,5"));
    QCOMPARE(text->textCursor().charFormat().fontPointSize(), 12.5);
}

// Creates the QApplication that initTestCase() passes on as qApp. The moc file is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTextEdit)
#include "tst_textedit.moc"
