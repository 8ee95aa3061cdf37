/*
 * Shows message boxes and input dialogs modally, or answers them from a queued reply without
 * showing them. Both exec overloads store the prompt's text first, so lastText covers shown and
 * skipped prompts alike. A queued reply serves a single prompt and has to be set before that
 * prompt is raised; boxes and input dialogs keep separate queues.
 */
#include "prompt.h"

#include <QInputDialog>

QMessageBox::StandardButton Prompt::s_nextAnswer = QMessageBox::NoButton;
QString Prompt::s_lastText;
// A separate flag is needed because any double, 0 included, is a possible input value.
bool Prompt::s_hasNextInput = false;
bool Prompt::s_nextInputAccepted = false;
double Prompt::s_nextInputValue = 0.0;

QMessageBox::StandardButton Prompt::exec(QMessageBox &box)
{
    s_lastText = box.text();
    if (s_nextAnswer != QMessageBox::NoButton) {
        const QMessageBox::StandardButton answer = s_nextAnswer;
        // Used up here; without the reset every later box would be answered unseen.
        s_nextAnswer = QMessageBox::NoButton;
        return answer;
    }
    box.exec();
    return box.standardButton(box.clickedButton());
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

void Prompt::setNextAnswer(QMessageBox::StandardButton button)
{
    // NoButton means nothing is queued, so passing it withdraws a pending answer.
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
        // The value is set even when the input counts as cancelled.
        dialog.setDoubleValue(s_nextInputValue);
        return s_nextInputAccepted;
    }
    return dialog.exec() == QDialog::Accepted;
}

void Prompt::setNextInput(bool accepted, double value)
{
    s_hasNextInput = true;
    s_nextInputAccepted = accepted;
    s_nextInputValue = value;
}
