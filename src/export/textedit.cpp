/*
 * Shows HTML in a window of its own where it can be edited, formatted, saved, previewed and
 * printed, and hands the resulting HTML back through endEdit when the window closes. The
 * constructor first builds menus and toolbars, then the text widget, and last wires the two
 * together, since the wiring needs both sides. Control then runs in two directions: a user's
 * choice in a toolbar is merged into the document, and the widget's signals about the cursor and
 * its format set the toolbar to match. Saving goes by the file name kept in the window and the
 * document's modified flag, which have to change together. Each way of printing ends in
 * printWholeWidth, which lays out a copy of the document.
 */
#include "textedit.h"

#include "eval/evalutil.h"
#include "widgets/activewindowreturn.h"
#include "widgets/prompt.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QTextCodec>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>

#include <memory>

namespace {

// Where the icons are taken from when the icon theme has none.
const QString editorRsrcPath = QStringLiteral(":/images/win");

QPixmap editorFilledPixmap(const QColor &color)
{
    QPixmap pix(16, 16);
    pix.fill(color);
    return pix;
}

// Lets the bold, italic and underline entries be drawn in the style they apply.
QFont editorActionFont(bool bold, bool italic, bool underline)
{
    QFont font;
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

} // namespace

// The setup methods must come first: the connections and the fontChanged, colorChanged and
// alignmentChanged calls below use the actions and combo boxes they create. They in turn must not
// touch textEdit, which does not exist yet while they run.
TextEdit::TextEdit(QWidget *parent, const QString &fileName, const QString &html)
    : QMainWindow(parent, Qt::Window)
{
    // Qt registers compiled resources by itself, except when they sit in a static library, where
    // the linker may drop the registration; this call forces it for the set named export.
    Q_INIT_RESOURCE(export);
    returnFocusWhenHidden(this);
    setToolButtonStyle(Qt::ToolButtonFollowStyle);
    setupFileActions();
    setupEditActions();
    setupTextActions();

    textEdit = new QTextEdit(this);
    textEdit->setMinimumSize(900, 400);
    // Lines break between words only: a table wider than the window keeps each column as wide
    // as its longest word and scrolls, where breaking anywhere squeezed it to a letter per line.
    textEdit->setWordWrapMode(QTextOption::WordWrap);
    connect(textEdit, &QTextEdit::currentCharFormatChanged, this,
            &TextEdit::currentCharFormatChanged);
    connect(textEdit, &QTextEdit::cursorPositionChanged, this, &TextEdit::cursorPositionChanged);
    setCentralWidget(textEdit);
    textEdit->setFocus();
    setCurrentFileName(QString());

    // The signals connected above report later changes, so the toolbar's starting state is set by
    // hand from the empty widget.
    fontChanged(textEdit->font());
    colorChanged(textEdit->textColor());
    alignmentChanged(textEdit->alignment());

    QTextDocument *document = textEdit->document();
    // The modified state drives the [*] mark that setCurrentFileName puts into the window title.
    connect(document, &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
    connect(document, &QTextDocument::undoAvailable, actionUndo, &QAction::setEnabled);
    connect(document, &QTextDocument::redoAvailable, actionRedo, &QAction::setEnabled);
    setWindowModified(document->isModified());
    actionUndo->setEnabled(document->isUndoAvailable());
    actionRedo->setEnabled(document->isRedoAvailable());

    connect(actionUndo, &QAction::triggered, textEdit, &QTextEdit::undo);
    connect(actionRedo, &QAction::triggered, textEdit, &QTextEdit::redo);
    // A new widget has no selection, so nothing can be cut or copied until copyAvailable says
    // otherwise.
    actionCut->setEnabled(false);
    actionCopy->setEnabled(false);
    connect(actionCut, &QAction::triggered, textEdit, &QTextEdit::cut);
    connect(actionCopy, &QAction::triggered, textEdit, &QTextEdit::copy);
    connect(actionPaste, &QAction::triggered, textEdit, &QTextEdit::paste);
    connect(textEdit, &QTextEdit::copyAvailable, actionCut, &QAction::setEnabled);
    connect(textEdit, &QTextEdit::copyAvailable, actionCopy, &QAction::setEnabled);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            &TextEdit::clipboardDataChanged);

    // No question is asked here: the document is still unmodified, so maybeSave returns true at
    // once.
    fileNew();
    textEdit->setHtml(html);
    // Comes after setHtml because it also clears the modified flag: the window opens with the
    // given text counted as unchanged.
    setCurrentFileName(fileName);
}

QString TextEdit::getHtml() const
{
    return textEdit->toHtml();
}

// The HTML is sent on each close, whether or not the text was changed, and without going through
// maybeSave. A receiver that cares about changes has to compare.
void TextEdit::closeEvent(QCloseEvent *e)
{
    emit endEdit(getHtml());
    e->accept();
}

// The icon theme is asked first by themeName, and iconFile below editorRsrcPath is the fallback. A
// null toolBar makes an entry for the menu alone. The window owns the action, so callers need not
// delete it.
QAction *TextEdit::addAction(QMenu *menu, QToolBar *toolBar, const QString &themeName,
                             const QString &iconFile, const QString &text)
{
    const QIcon icon = QIcon::fromTheme(themeName, QIcon(editorRsrcPath + iconFile));
    auto *action = new QAction(icon, text, this);
    menu->addAction(action);
    if (toolBar)
        toolBar->addAction(action);
    return action;
}

void TextEdit::setupFileActions()
{
    QToolBar *toolBar = addToolBar(tr("Datoteka"));
    QMenu *menu = menuBar()->addMenu(tr("&Datoteka"));

    auto *saveAs = new QAction(tr("Shrani &Kot..."), this);
    saveAs->setPriority(QAction::LowPriority);
    connect(saveAs, &QAction::triggered, this, &TextEdit::fileSaveAs);
    menu->addAction(saveAs);
    menu->addSeparator();

    QAction *print = addAction(menu, toolBar, QStringLiteral("document-print"),
                               QStringLiteral("/fileprint.png"), tr("&Tiskaj..."));
    // Low priority drops the label when the toolbar style puts text beside icons, which keeps the
    // bar short; the menu entry is unaffected.
    print->setPriority(QAction::LowPriority);
    print->setShortcut(QKeySequence::Print);
    connect(print, &QAction::triggered, this, &TextEdit::filePrint);

    QAction *preview = addAction(menu, nullptr, QStringLiteral("fileprint"),
                                 QStringLiteral("/fileprint.png"), tr("&Predogled tiskanja..."));
    connect(preview, &QAction::triggered, this, &TextEdit::filePrintPreview);

    QAction *pdf = addAction(menu, toolBar, QStringLiteral("exportpdf"),
                             QStringLiteral("/exportpdf.png"), tr("&Izvoz PDF..."));
    pdf->setPriority(QAction::LowPriority);
    pdf->setShortcut(Qt::CTRL + Qt::Key_D);
    connect(pdf, &QAction::triggered, this, &TextEdit::filePrintPdf);
    menu->addSeparator();
}

void TextEdit::setupEditActions()
{
    QToolBar *toolBar = addToolBar(tr("Urejanje"));
    QMenu *menu = menuBar()->addMenu(tr("&Urejanje"));

    actionUndo = addAction(menu, toolBar, QStringLiteral("edit-undo"),
                           QStringLiteral("/editundo.png"), tr("&Razveljavi"));
    actionUndo->setShortcut(QKeySequence::Undo);
    actionRedo = addAction(menu, toolBar, QStringLiteral("edit-redo"),
                           QStringLiteral("/editredo.png"), tr("&Uveljavi"));
    actionRedo->setPriority(QAction::LowPriority);
    actionRedo->setShortcut(QKeySequence::Redo);
    menu->addSeparator();
    actionCut = addAction(menu, toolBar, QStringLiteral("edit-cut"), QStringLiteral("/editcut.png"),
                          tr("&Izreži"));
    actionCut->setPriority(QAction::LowPriority);
    actionCut->setShortcut(QKeySequence::Cut);
    actionCopy = addAction(menu, toolBar, QStringLiteral("edit-copy"),
                           QStringLiteral("/editcopy.png"), tr("&Kopiraj"));
    actionCopy->setPriority(QAction::LowPriority);
    actionCopy->setShortcut(QKeySequence::Copy);
    actionPaste = addAction(menu, toolBar, QStringLiteral("edit-paste"),
                            QStringLiteral("/editpaste.png"), tr("&Prilepi"));
    actionPaste->setPriority(QAction::LowPriority);
    actionPaste->setShortcut(QKeySequence::Paste);
    // Sets the state for what the clipboard holds now; clipboardDataChanged takes over from the
    // next change. Without clipboard data there may be no object to ask, hence the check.
    if (const QMimeData *md = QApplication::clipboard()->mimeData())
        actionPaste->setEnabled(md->hasText());
}

void TextEdit::setupTextActions()
{
    QToolBar *toolBar = addToolBar(tr("Oblikovanje"));
    QMenu *menu = menuBar()->addMenu(tr("&Oblika"));

    actionTextBold = addAction(menu, toolBar, QStringLiteral("format-text-bold"),
                               QStringLiteral("/textbold.png"), tr("&Krepko"));
    actionTextBold->setShortcut(Qt::CTRL + Qt::Key_B);
    actionTextBold->setFont(editorActionFont(true, false, false));
    // The signal triggered comes from the user's click or shortcut and not from setChecked. That
    // is why fontChanged can set these buttons to match the cursor without changing the document
    // in return.
    connect(actionTextBold, &QAction::triggered, this, &TextEdit::textBold);
    actionTextItalic = addAction(menu, toolBar, QStringLiteral("format-text-italic"),
                                 QStringLiteral("/textitalic.png"), tr("&Ležeče"));
    actionTextItalic->setShortcut(Qt::CTRL + Qt::Key_I);
    actionTextItalic->setFont(editorActionFont(false, true, false));
    connect(actionTextItalic, &QAction::triggered, this, &TextEdit::textItalic);
    actionTextUnderline = addAction(menu, toolBar, QStringLiteral("format-text-underline"),
                                    QStringLiteral("/textunder.png"), tr("&Podčrtano"));
    actionTextUnderline->setShortcut(Qt::CTRL + Qt::Key_U);
    actionTextUnderline->setFont(editorActionFont(false, false, true));
    connect(actionTextUnderline, &QAction::triggered, this, &TextEdit::textUnderline);
    for (QAction *action : { actionTextBold, actionTextItalic, actionTextUnderline }) {
        action->setPriority(QAction::LowPriority);
        action->setCheckable(true);
    }
    menu->addSeparator();

    // A group is exclusive by default: checking one alignment unchecks the others, so
    // alignmentChanged needs to check just one.
    auto *group = new QActionGroup(this);
    connect(group, &QActionGroup::triggered, this, &TextEdit::textAlign);
    // The group as parent also makes the new action a member of it. The actions are not yet put
    // into the menu or toolbar, because their order is settled further down.
    const auto alignAction = [&](const QString &theme, const QString &file, const QString &text,
                                 const QKeySequence &shortcut) {
        auto *action
            = new QAction(QIcon::fromTheme(theme, QIcon(editorRsrcPath + file)), text, group);
        action->setShortcut(shortcut);
        action->setCheckable(true);
        action->setPriority(QAction::LowPriority);
        return action;
    };
    actionAlignLeft
        = alignAction(QStringLiteral("format-justify-left"), QStringLiteral("/textleft.png"),
                      tr("Poravnaj &levo"), Qt::CTRL + Qt::Key_L);
    actionAlignCenter
        = alignAction(QStringLiteral("format-justify-center"), QStringLiteral("/textcenter.png"),
                      tr("&Sredinsko"), Qt::CTRL + Qt::Key_E);
    actionAlignRight
        = alignAction(QStringLiteral("format-justify-right"), QStringLiteral("/textright.png"),
                      tr("Poravnaj &desno"), Qt::CTRL + Qt::Key_R);
    actionAlignJustify
        = alignAction(QStringLiteral("format-justify-fill"), QStringLiteral("/textjustify.png"),
                      tr("&Obojestransko"), Qt::CTRL + Qt::Key_J);
    // Left alignment always stands on the left.
    QList<QAction *> alignments { actionAlignLeft, actionAlignCenter, actionAlignRight,
                                  actionAlignJustify };
    // Just the order in the list changes. The member pointers keep their meaning, which textAlign
    // relies on when it compares against them.
    if (!QApplication::isLeftToRight())
        std::swap(alignments[0], alignments[2]);
    toolBar->addActions(alignments);
    menu->addActions(alignments);
    menu->addSeparator();

    // The black square lasts until the constructor calls colorChanged with the real text colour.
    actionTextColor = new QAction(editorFilledPixmap(Qt::black), tr("&Barva..."), this);
    connect(actionTextColor, &QAction::triggered, this, &TextEdit::textColor);
    toolBar->addAction(actionTextColor);
    menu->addAction(actionTextColor);

    tb = new QToolBar(this);
    tb->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    tb->setWindowTitle(tr("Oblikovanje"));
    // The break starts a new row, so the combo boxes stand below the other toolbars.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(tb);

    comboStyle = new QComboBox(tb);
    tb->addWidget(comboStyle);
    // The position of an entry is the styleIndex that textStyle switches on: 0 is plain text, 1
    // the filled bullet, 8 the upper-case Roman numbers. Adding or moving an entry means changing
    // that switch too.
    comboStyle->addItems({ tr("Navadno"), tr("Alineje (polni krog)"), tr("Alineje (krog)"),
                           tr("Alineje (kvadrat)"), tr("Številčenje (1, 2, 3)"),
                           tr("Številčenje (a, b, c)"), tr("Številčenje (A, B, C)"),
                           tr("Številčenje (i, ii, iii)"), tr("Številčenje (I, II, III)") });
    // activated is sent for a choice by the user, not for setCurrentIndex. The same holds for
    // textActivated on the two boxes below, so fontChanged can update them without formatting any
    // text.
    connect(comboStyle, QOverload<int>::of(&QComboBox::activated), this, &TextEdit::textStyle);

    comboFont = new QFontComboBox(tb);
    tb->addWidget(comboFont);
    connect(comboFont, &QComboBox::textActivated, this, &TextEdit::textFamily);

    comboSize = new QComboBox(tb);
    comboSize->setObjectName(QStringLiteral("comboSize"));
    tb->addWidget(comboSize);
    // Sizes missing from the list can be typed in, which is why textSize has to check its text.
    comboSize->setEditable(true);
    for (int size : QFontDatabase::standardSizes())
        comboSize->addItem(QString::number(size));
    // When the application's size is not among the entries, findText gives -1 and the box is left
    // with no entry chosen.
    comboSize->setCurrentIndex(
        comboSize->findText(QString::number(QApplication::font().pointSize())));
    connect(comboSize, &QComboBox::textActivated, this, &TextEdit::textSize);
}

// Returns false, with the present document untouched, when the file is missing or cannot be
// opened.
bool TextEdit::load(const QString &f)
{
    if (!QFile::exists(f))
        return false;
    QFile file(f);
    if (!file.open(QFile::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    // The first decoding follows the character set the HTML itself declares and serves to tell
    // rich from plain text. Plain text carries no such declaration, so its raw bytes are decoded
    // again in the system's local encoding.
    QTextCodec *codec = Qt::codecForHtml(data);
    const QString str = codec->toUnicode(data);
    if (Qt::mightBeRichText(str))
        textEdit->setHtml(str);
    else
        textEdit->setPlainText(QString::fromLocal8Bit(data));
    setCurrentFileName(f);
    return true;
}

// True means the caller may discard the document: it was unmodified, has been saved, or the user
// chose to discard it. Cancelling gives false, and so does a save that fails or whose file dialog
// is cancelled.
bool TextEdit::maybeSave()
{
    if (!textEdit->document()->isModified())
        return true;
    const QMessageBox::StandardButton answer
        = Prompt::warning(this, tr("Urejevalnik besedila"),
                          tr("Dokument je spremenjen.\nAli želite shraniti spremembe?"),
                          QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (answer == QMessageBox::Save)
        return fileSave();
    return answer == QMessageBox::Discard;
}

// Call this after the content has been replaced, as it declares the document unmodified. An empty
// name stays empty in fileName, so the next save asks for one; the untitled name appears in the
// title only.
void TextEdit::setCurrentFileName(const QString &name)
{
    fileName = name;
    textEdit->document()->setModified(false);
    const QString shownName
        = name.isEmpty() ? tr("neimenovano.txt") : QFileInfo(name).fileName();
    // Passing both texts to one arg call fills them in a single pass, so a file name that contains
    // %2 is not mistaken for a placeholder. For /tmp/seznam.odt the title reads "seznam.odt[*] -
    // Oblikovano besedilo", where Qt shows [*] as a mark or as nothing.
    setWindowTitle(tr("%1[*] - %2").arg(shownName, tr("Oblikovano besedilo")));
    setWindowModified(false);
}

void TextEdit::fileNew()
{
    if (!maybeSave())
        return;
    textEdit->clear();
    setCurrentFileName(QString());
}

void TextEdit::fileOpen()
{
    QFileDialog dialog(this, tr("Odpri datoteko..."), QString(),
                       tr("Datoteke HTML (*.htm *.html);;Vse datoteke (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!Prompt::exec(dialog) || dialog.selectedFiles().isEmpty())
        return;
    load(dialog.selectedFiles().first());
}

bool TextEdit::fileSave()
{
    // Names starting with :/ are Qt resources compiled into the program and cannot be written, so
    // they are treated like a missing name. fileSaveAs calls back here with the chosen name.
    if (fileName.isEmpty() || fileName.startsWith(QStringLiteral(":/")))
        return fileSaveAs();
    // No format is set, so the writer goes by the suffix: odt gives ODF, htm and html give HTML.
    // This is why fileSaveAs makes sure of a suffix.
    QTextDocumentWriter writer(fileName);
    const bool success = writer.write(textEdit->document());
    if (success)
        textEdit->document()->setModified(false);
    return success;
}

// The dialog itself completes a name without a suffix, so that it asks about the file of the full
// name before it is replaced; the platform's dialog would ask about the name as typed.
bool TextEdit::fileSaveAs()
{
    QFileDialog dialog(this, tr("Shrani kot..."), QString(),
                       tr("Datoteke ODF (*.odt);;Datoteke HTML (*.htm *.html);;Vse datoteke (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("odt"));
    // value(0) yields an empty string for an empty list, so first() below is reached only with a
    // name present.
    if (!Prompt::exec(dialog) || dialog.selectedFiles().value(0).isEmpty())
        return false;
    const QString chosen = dialog.selectedFiles().first();
    QString name = chosen;
    const QString lower = name.toLower();
    // Tested on a lower-case copy, so SEZNAM.HTML is kept as typed, while seznam.txt becomes
    // seznam.txt.odt.
    if (!lower.endsWith(QStringLiteral(".odt")) && !lower.endsWith(QStringLiteral(".htm"))
        && !lower.endsWith(QStringLiteral(".html")))
        name += QStringLiteral(".odt");
    // If the suffix was added here, the dialog asked about a different name, so an existing file
    // needs its own question. With the name unchanged the dialog has already asked, and a second
    // question would be a repeat.
    if (name != chosen && QFileInfo::exists(name)
        && !Prompt::confirmDrop(
            this, tr("Shrani kot..."),
            tr("%1 že obstaja.\nAli jo želite nadomestiti?").arg(QFileInfo(name).fileName())))
        return false;
    // fileSave writes to the stored name, so it has to be set first.
    setCurrentFileName(name);
    return fileSave();
}

void TextEdit::filePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Tiskanje dokumenta"));
    if (textEdit->textCursor().hasSelection())
        dialog.addEnabledOption(QAbstractPrintDialog::PrintSelection);
    if (Prompt::exec(dialog))
        printWholeWidth(&printer);
}

void TextEdit::filePrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    runPreview(&printer);
}

void TextEdit::filePrintPdf()
{
    // The preview's own print command asks for the PDF file.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    runPreview(&printer);
}

void TextEdit::runPreview(QPrinter *printer)
{
    // The dialog keeps the caller's printer pointer and requests the pages through paintRequested,
    // possibly several times as settings change. The printer must therefore outlive this call, as
    // the local ones in filePrintPreview and filePrintPdf do.
    QPrintPreviewDialog preview(printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &TextEdit::printPreview);
    Prompt::run(preview);
}

void TextEdit::printPreview(QPrinter *printer)
{
    printWholeWidth(printer);
}

// A wide table (the record list's columns) is laid out at the width it needs and scaled onto
// landscape pages, so that no column is squeezed to one letter per line.
void TextEdit::printWholeWidth(QPrinter *printer)
{
    // Has to precede pageRect below, whose width and height depend on the orientation.
    printer->setPageOrientation(QPageLayout::Landscape);
    // The page size and text width are set on a clone, so the layout seen in the editor does not
    // move.
    std::unique_ptr<QTextDocument> copy(textEdit->document()->clone());
    // Unbounded, the layout gives each column the width of its longest cell.
    copy->setTextWidth(-1);
    const QRectF page = printer->pageRect(QPrinter::Inch);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // The page width is converted to screen units to compare it with the layout. With a printable
    // area of 11 by 8 inches at 96 dpi the page is 1056 wide: a table needing 2112 gets 2112,
    // while text needing 500 gets 1056 and so is not enlarged.
    const qreal width = qMax(copy->idealWidth(), page.width() * dpi);
    // The height keeps the paper's proportions, 2112 * 8 / 11 = 1536 in that example. With a page
    // size set, print scales each document page onto the paper, here to half size, instead of
    // breaking the lines anew.
    copy->setPageSize(QSizeF(width, width * page.height() / page.width()));
    copy->print(printer);
}

// The button has already toggled when this runs, so isChecked is the state wanted. The format
// holds the weight alone, and merging it leaves font, size and colour as they were; the methods
// below work the same way.
void TextEdit::textBold()
{
    QTextCharFormat fmt;
    fmt.setFontWeight(actionTextBold->isChecked() ? QFont::Bold : QFont::Normal);
    mergeFormatOnWordOrSelection(fmt);
}

void TextEdit::textUnderline()
{
    QTextCharFormat fmt;
    fmt.setFontUnderline(actionTextUnderline->isChecked());
    mergeFormatOnWordOrSelection(fmt);
}

void TextEdit::textItalic()
{
    QTextCharFormat fmt;
    fmt.setFontItalic(actionTextItalic->isChecked());
    mergeFormatOnWordOrSelection(fmt);
}

void TextEdit::textFamily(const QString &f)
{
    QTextCharFormat fmt;
    fmt.setFontFamily(f);
    mergeFormatOnWordOrSelection(fmt);
}

void TextEdit::textSize(const QString &p)
{
    // Text that does not read as a font size gives no value, and the document stays as it is.
    const std::optional<double> pointSize = readNumber(p, Quantity::FontSize);
    if (!pointSize)
        return;
    QTextCharFormat fmt;
    fmt.setFontPointSize(*pointSize);
    mergeFormatOnWordOrSelection(fmt);
}

void TextEdit::textStyle(int styleIndex)
{
    QTextCursor cursor = textEdit->textCursor();
    if (styleIndex == 0) {
        QTextBlockFormat bfmt;
        // Object index -1 takes the paragraph out of its list.
        bfmt.setObjectIndex(-1);
        cursor.mergeBlockFormat(bfmt);
        return;
    }
    // Stands for index 1, which has no case of its own.
    QTextListFormat::Style style = QTextListFormat::ListDisc;
    switch (styleIndex) {
    case 2:
        style = QTextListFormat::ListCircle;
        break;
    case 3:
        style = QTextListFormat::ListSquare;
        break;
    case 4:
        style = QTextListFormat::ListDecimal;
        break;
    case 5:
        style = QTextListFormat::ListLowerAlpha;
        break;
    case 6:
        style = QTextListFormat::ListUpperAlpha;
        break;
    case 7:
        style = QTextListFormat::ListLowerRoman;
        break;
    case 8:
        style = QTextListFormat::ListUpperRoman;
        break;
    default:
        break;
    }
    // Groups the indent change and the new list into one step for undo.
    cursor.beginEditBlock();
    QTextBlockFormat blockFmt = cursor.blockFormat();
    QTextListFormat listFmt;
    if (cursor.currentList()) {
        // Inside a list its format is taken over, so the indent stays and just the marker changes.
        listFmt = cursor.currentList()->format();
    } else {
        // The indent moves from the paragraph to the list: a paragraph at indent 2 gives a list at
        // 3 and itself goes to 0. Left in place, it would be added to the list's own indent.
        listFmt.setIndent(blockFmt.indent() + 1);
        blockFmt.setIndent(0);
        cursor.setBlockFormat(blockFmt);
    }
    listFmt.setStyle(style);
    cursor.createList(listFmt);
    cursor.endEditBlock();
}

void TextEdit::textColor()
{
    const QColor col = Prompt::getColor(textEdit->textColor(), this);
    // An invalid colour is what a cancelled colour dialog returns.
    if (!col.isValid())
        return;
    QTextCharFormat fmt;
    fmt.setForeground(col);
    mergeFormatOnWordOrSelection(fmt);
    colorChanged(col);
}

void TextEdit::textAlign(QAction *a)
{
    if (a == actionAlignLeft)
        textEdit->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    else if (a == actionAlignCenter)
        textEdit->setAlignment(Qt::AlignHCenter);
    else if (a == actionAlignRight)
        textEdit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    else if (a == actionAlignJustify)
        textEdit->setAlignment(Qt::AlignJustify);
}

void TextEdit::currentCharFormatChanged(const QTextCharFormat &format)
{
    fontChanged(format.font());
    // Text without a colour of its own has an empty brush, whose colour is black, so the icon
    // turns black.
    colorChanged(format.foreground().color());
}

void TextEdit::cursorPositionChanged()
{
    // Alignment belongs to the paragraph and not to the character format, so moving between
    // paragraphs may change it with no currentCharFormatChanged signal.
    alignmentChanged(textEdit->alignment());
}

void TextEdit::clipboardDataChanged()
{
    if (const QMimeData *md = QApplication::clipboard()->mimeData())
        actionPaste->setEnabled(md->hasText());
}

void TextEdit::about()
{
    Prompt::information(this, tr("O urejevalniku"),
                        tr("Urejevalnik oblikovanega besedila za izvožene tabele: besedilo lahko "
                           "uredite, natisnete ali shranite kot ODF, HTML ali PDF."));
}

void TextEdit::mergeFormatOnWordOrSelection(const QTextCharFormat &format)
{
    QTextCursor cursor = textEdit->textCursor();
    // textCursor returns a copy, so selecting the word here formats it without showing a selection
    // to the user.
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    // Also sets the format for text typed next, which matters when the cursor stands where there
    // is no word.
    textEdit->mergeCurrentCharFormat(format);
}

void TextEdit::fontChanged(const QFont &f)
{
    // QFontInfo gives the family really used for display, which can differ from the requested one
    // if that is not installed.
    comboFont->setCurrentIndex(comboFont->findText(QFontInfo(f).family()));
    // A whole size prints without decimals, 12.0 as "12", and so matches the list. A size such as
    // 10.3 is not found, and the box then has no entry chosen.
    comboSize->setCurrentIndex(comboSize->findText(QString::number(f.pointSizeF())));
    actionTextBold->setChecked(f.bold());
    actionTextItalic->setChecked(f.italic());
    actionTextUnderline->setChecked(f.underline());
}

void TextEdit::colorChanged(const QColor &c)
{
    actionTextColor->setIcon(editorFilledPixmap(c));
}

void TextEdit::alignmentChanged(Qt::Alignment a)
{
    // Tested bit by bit because the value may carry further flags, such as the AlignAbsolute that
    // textAlign sets; a comparison for equality would miss those.
    if (a & Qt::AlignLeft)
        actionAlignLeft->setChecked(true);
    else if (a & Qt::AlignHCenter)
        actionAlignCenter->setChecked(true);
    else if (a & Qt::AlignRight)
        actionAlignRight->setChecked(true);
    else if (a & Qt::AlignJustify)
        actionAlignJustify->setChecked(true);
}
