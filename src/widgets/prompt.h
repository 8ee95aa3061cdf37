#pragma once

#include <QMessageBox>
#include <QString>

class QColor;
class QFileDialog;
class QInputDialog;
class QPrintDialog;
class QWidget;

// Every standard message box of the program is run through here, so tests can answer it
// beforehand instead of a user.
class Prompt
{
public:
    // Runs the box modally and returns the button pressed; when a test has set an answer, returns
    // that answer at once without showing the box.
    static QMessageBox::StandardButton exec(QMessageBox &box);

    static QMessageBox::StandardButton information(QWidget *parent, const QString &title,
                                                   const QString &text);
    static QMessageBox::StandardButton critical(QWidget *parent, const QString &title,
                                                const QString &text);
    static QMessageBox::StandardButton warning(QWidget *parent, const QString &title,
                                               const QString &text,
                                               QMessageBox::StandardButtons buttons);

    // The answer of the next box; it is used once.
    static void setNextAnswer(QMessageBox::StandardButton button);
    // The text of the latest box answered or shown, for tests.
    static QString lastText();

    // Runs an input dialog modally and returns whether it was accepted; when a test has set an
    // answer, puts its number into the dialog and returns at once.
    static bool exec(QInputDialog &dialog);
    // The answer of the next input dialog; it is used once.
    static void setNextInput(bool accepted, double value);
    // The answer of the next text input dialog; it is used once.
    static void setNextText(bool accepted, const QString &text);

    // Runs a file dialog modally and returns whether it was accepted; when a test has set a file
    // name, selects it in the dialog and returns at once (an empty name cancels).
    static bool exec(QFileDialog &dialog);
    // The save-file dialog of Qt, or the test's file name; empty when cancelled.
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter);
    // The file name of the next file dialog; it is used once.
    static void setNextFileName(const QString &name);

    // The colour dialog; an invalid colour when it is cancelled.
    static QColor getColor(const QColor &initial, QWidget *parent);
    // The next getColor answers this colour (invalid: cancelled) without a dialog.
    static void setNextColor(const QColor &colour);
    // Runs a print dialog modally and returns whether it was accepted; when a test has set a PDF
    // file, the dialog's printer prints into it and it returns at once (an empty name cancels).
    static bool exec(QPrintDialog &dialog);
    // The PDF file of the next print dialog; it is used once.
    static void setNextPrintFile(const QString &pdfPath);

private:
    static QMessageBox::StandardButton s_nextAnswer;
    static QString s_lastText;
    static bool s_hasNextInput;
    static bool s_nextInputAccepted;
    static double s_nextInputValue;
    static QString s_nextInputText;
    static bool s_hasNextFileName;
    static QString s_nextFileName;
    static bool s_hasNextColor;
    static QRgb s_nextColor;
    static bool s_nextColorValid;
    static bool s_hasNextPrintFile;
    static QString s_nextPrintFile;
};
