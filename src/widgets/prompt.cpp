/*
 * Runs message boxes and the input, file, colour, font and print dialogs modally, or answers them
 * from values stored beforehand in static members. A setter stores an answer; the next matching
 * call takes it, clears it and returns without opening anything, so an answer must be set before
 * the code that asks runs. Without one, the real dialog opens while a local ActiveWindowReturn
 * lives around it. The message helpers build a box and pass it to exec, which shares run with the
 * dialog overloads. The answers are static, so one left unused waits for a later dialog.
 */
#include "prompt.h"

#include "activewindowreturn.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>

// NoButton means no answer is waiting. The other kinds need a flag of their own, because an empty
// name or a zero is itself an answer.
QMessageBox::StandardButton Prompt::s_nextAnswer = QMessageBox::NoButton;
QString Prompt::s_lastText;
bool Prompt::s_hasNextInput = false;
bool Prompt::s_nextInputAccepted = false;
double Prompt::s_nextInputValue = 0.0;
QString Prompt::s_nextInputText;
bool Prompt::s_hasNextFileName = false;
QString Prompt::s_nextFileName;
bool Prompt::s_hasNextColor = false;
QRgb Prompt::s_nextColor = 0;
bool Prompt::s_nextColorValid = false;
bool Prompt::s_hasNextPrintFile = false;
QString Prompt::s_nextPrintFile;

QMessageBox::StandardButton Prompt::exec(QMessageBox &box)
{
    s_lastText = box.text();
    if (s_nextAnswer != QMessageBox::NoButton) {
        const QMessageBox::StandardButton answer = s_nextAnswer;
        // Cleared before returning, so that a second box in the same action is shown unless it
        // gets its own answer.
        s_nextAnswer = QMessageBox::NoButton;
        return answer;
    }
    run(box);
    return box.standardButton(box.clickedButton());
}

int Prompt::run(QDialog &dialog)
{
    // Must be a named local: it lives until exec has returned, whereas a temporary would be gone
    // before the dialog opened.
    const ActiveWindowReturn focusBack(dialog.parentWidget());
    return dialog.exec();
}

QMessageBox::StandardButton Prompt::information(QWidget *parent, const QString &title,
                                                const QString &text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    return exec(box);
}

QMessageBox::StandardButton Prompt::critical(QWidget *parent, const QString &title,
                                             const QString &text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    return exec(box);
}

QMessageBox::StandardButton Prompt::warning(QWidget *parent, const QString &title,
                                            const QString &text,
                                            QMessageBox::StandardButtons buttons)
{
    QMessageBox box(QMessageBox::Warning, title, text, buttons, parent);
    return exec(box);
}

bool Prompt::confirmDrop(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Return on the untouched box thus answers No, and so does Escape, as No is the box's only
    // rejecting button.
    box.setDefaultButton(QMessageBox::No);
    return exec(box) == QMessageBox::Yes;
}

void Prompt::setNextAnswer(QMessageBox::StandardButton button)
{
    s_nextAnswer = button;
}

QString Prompt::lastText()
{
    return s_lastText;
}

bool Prompt::exec(QInputDialog &dialog)
{
    s_lastText = dialog.labelText();
    if (s_hasNextInput) {
        s_hasNextInput = false;
        // The dialog's mode picks the stored value, not the setter that was called: a text dialog
        // needs setNextText. The value is filled in even when the answer is a refusal.
        if (dialog.inputMode() == QInputDialog::TextInput)
            dialog.setTextValue(s_nextInputText);
        else
            dialog.setDoubleValue(s_nextInputValue);
        return s_nextInputAccepted;
    }
    return run(dialog) == QDialog::Accepted;
}

void Prompt::setNextInput(bool accepted, double value)
{
    s_hasNextInput = true;
    s_nextInputAccepted = accepted;
    s_nextInputValue = value;
}

void Prompt::setNextText(bool accepted, const QString &text)
{
    s_hasNextInput = true;
    s_nextInputAccepted = accepted;
    s_nextInputText = text;
}

bool Prompt::exec(QFileDialog &dialog)
{
    s_lastText = dialog.windowTitle();
    if (s_hasNextFileName) {
        s_hasNextFileName = false;
        if (s_nextFileName.isEmpty())
            return false;
        dialog.setDirectory(QFileInfo(s_nextFileName).absolutePath());
        dialog.selectFile(s_nextFileName);
        return true;
    }
    return run(dialog) == QDialog::Accepted;
}

QString Prompt::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                const QString &filter)
{
    // Here lastText gives the proposed path, not the caption.
    s_lastText = dir;
    // The same stored name serves exec(QFileDialog &); whichever of the two runs first uses it up.
    if (s_hasNextFileName) {
        s_hasNextFileName = false;
        return s_nextFileName;
    }
    const ActiveWindowReturn focusBack(parent);
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

void Prompt::setNextFileName(const QString &name)
{
    s_hasNextFileName = true;
    s_nextFileName = name;
}

QColor Prompt::getColor(const QColor &initial, QWidget *parent, const QString &title)
{
    if (s_hasNextColor) {
        s_hasNextColor = false;
        return s_nextColorValid ? QColor::fromRgb(s_nextColor) : QColor();
    }
    const ActiveWindowReturn focusBack(parent);
    return QColorDialog::getColor(initial, parent, title, QColorDialog::DontUseNativeDialog);
}

// Takes no stored answer and leaves lastText as it was, so a call opens the dialog each time.
QFont Prompt::getFont(bool *chosen, const QFont &initial, QWidget *parent, const QString &title)
{
    const ActiveWindowReturn focusBack(parent);
    return QFontDialog::getFont(chosen, initial, parent, title, QFontDialog::DontUseNativeDialog);
}

void Prompt::setNextColor(const QColor &colour)
{
    s_hasNextColor = true;
    // Validity is kept apart because rgb() of an invalid colour is plain black. Alpha is not kept:
    // a half-transparent red comes back opaque.
    s_nextColorValid = colour.isValid();
    s_nextColor = colour.rgb();
}

bool Prompt::exec(QPrintDialog &dialog)
{
    s_lastText = dialog.windowTitle();
    if (s_hasNextPrintFile) {
        s_hasNextPrintFile = false;
        if (s_nextPrintFile.isEmpty())
            return false;
        // Set explicitly, so that a name without the .pdf ending still gets a PDF.
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(s_nextPrintFile);
        return true;
    }
    return run(dialog) == QDialog::Accepted;
}

void Prompt::setNextPrintFile(const QString &pdfPath)
{
    s_hasNextPrintFile = true;
    s_nextPrintFile = pdfPath;
}
