#pragma once

#include <QMessageBox>
#include <QString>

class QColor;
class QDialog;
class QFileDialog;
class QFont;
class QInputDialog;
class QPrintDialog;
class QWidget;

// Every child window of the program is run through here: the standard dialogs of Qt, so that
// tests can answer them beforehand instead of a user, and the program's own dialogs. When one
// closes, the window it came over takes the focus back (see ActiveWindowReturn).
class Prompt
{
public:
    // Runs one of the program's own dialogs modally and returns its result.
    static int run(QDialog &dialog);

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

    // A question whose "Da" deletes, drops or overwrites something: "Ne" is its default, and
    // whether "Da" was chosen.
    static bool confirmDrop(QWidget *parent, const QString &title, const QString &text);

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

    // Qt's own colour dialog, in the program's look; an invalid colour when it is cancelled.
    static QColor getColor(const QColor &initial, QWidget *parent,
                           const QString &title = QString());
    // Qt's own font dialog, in the program's look; *chosen is false when it is cancelled.
    static QFont getFont(bool *chosen, const QFont &initial, QWidget *parent, const QString &title);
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
