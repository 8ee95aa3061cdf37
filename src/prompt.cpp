#include "prompt.h"

QMessageBox::StandardButton Prompt::s_nextAnswer = QMessageBox::NoButton;
QString Prompt::s_lastText;

QMessageBox::StandardButton Prompt::exec(QMessageBox &box)
{
    s_lastText = box.text();
    if (s_nextAnswer != QMessageBox::NoButton) {
        const QMessageBox::StandardButton answer = s_nextAnswer;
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
    s_nextAnswer = button;
}

QString Prompt::lastText()
{
    return s_lastText;
}
