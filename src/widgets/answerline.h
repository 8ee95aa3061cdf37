#pragma once

#include <QLabel>

// A dialog's own line for the answers to its presses: a dialog that covers the main window
// covers its banner too. The line keeps the room of two lines while it is empty, so that nothing
// moves when an answer comes or goes.
class AnswerLine : public QLabel
{
    Q_OBJECT

public:
    explicit AnswerLine(QWidget *dialog);

    // Shows the answer, a failure in red, anything else in blue.
    void tell(const QString &text, int type);
    // Takes the answer back while the line shows it.
    void withdraw(const QString &text);

    // The answer line of the modal dialog in front of the main window, if it has one.
    static AnswerLine *ofFrontDialog();
};
