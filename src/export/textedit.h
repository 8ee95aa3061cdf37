/*
 * Declares a rich-text window built on QMainWindow around a single QTextEdit. Its public slots run
 * in two directions: some take a choice of font, size, style or alignment, while
 * currentCharFormatChanged, cursorPositionChanged and clipboardDataChanged match change signals of
 * the editor and the clipboard. The action, combo box and editor pointers are the state kept
 * between calls.
 */
#pragma once

#include <QMainWindow>
#include <QString>

class QAction;
class QActionGroup;
class QComboBox;
class QFontComboBox;
class QPrinter;
class QTextCharFormat;
class QTextEdit;

// A rich-text window around one editor: the exported table is touched up here, printed,
// previewed, written to PDF or saved as OpenDocument text or HTML. Closing only hides it and
// hands the edited text on as HTML; it lives as long as its parent.
class TextEdit : public QMainWindow
{
    Q_OBJECT

public:
    // The parameter fileName hides the member of that name inside the constructor, so the member
    // is reached there through this-> or the initialiser list.
    TextEdit(QWidget *parent, const QString &fileName, const QString &html);

    QString getHtml() const;
    QString documentName() const { return fileName; }

signals:
    void endEdit(QString te);

public slots:
    void fileNew();
    void fileOpen();
    bool fileSave();
    bool fileSaveAs();
    void filePrint();
    void filePrintPreview();
    void filePrintPdf();
    void textBold();
    void textUnderline();
    void textItalic();
    void textFamily(const QString &f);
    void textSize(const QString &p);
    void textStyle(int styleIndex);
    void textColor();
    void textAlign(QAction *a);
    void currentCharFormatChanged(const QTextCharFormat &format);
    void cursorPositionChanged();
    void clipboardDataChanged();
    void about();
    // Has the signature of QPrintPreviewDialog::paintRequested, which hands over the printer to
    // draw on and can fire repeatedly for one dialog.
    void printPreview(QPrinter *printer);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void setupFileActions();
    void setupEditActions();
    void setupTextActions();
    // This name hides the addAction overloads of QWidget inside the class, so a call to one of
    // those needs the QWidget:: qualifier.
    QAction *addAction(QMenu *menu, QToolBar *toolBar, const QString &themeName,
                       const QString &iconFile, const QString &text);
    bool load(const QString &f);
    bool maybeSave();
    void setCurrentFileName(const QString &name);
    void runPreview(QPrinter *printer);
    void printWholeWidth(QPrinter *printer);
    void mergeFormatOnWordOrSelection(const QTextCharFormat &format);
    void fontChanged(const QFont &f);
    void colorChanged(const QColor &c);
    void alignmentChanged(Qt::Alignment a);

    // Null until assigned, like the widget pointers below, so a slot that can run during
    // construction must not use one before it is set.
    QAction *actionTextBold = nullptr;
    QAction *actionTextUnderline = nullptr;
    QAction *actionTextItalic = nullptr;
    QAction *actionTextColor = nullptr;
    QAction *actionAlignLeft = nullptr;
    QAction *actionAlignCenter = nullptr;
    QAction *actionAlignRight = nullptr;
    QAction *actionAlignJustify = nullptr;
    QAction *actionUndo = nullptr;
    QAction *actionRedo = nullptr;
    QAction *actionCut = nullptr;
    QAction *actionCopy = nullptr;
    QAction *actionPaste = nullptr;

    QComboBox *comboStyle = nullptr;
    QFontComboBox *comboFont = nullptr;
    QComboBox *comboSize = nullptr;

    QToolBar *tb = nullptr;
    QString fileName;
    QTextEdit *textEdit = nullptr;
};
