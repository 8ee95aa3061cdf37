/*
 * A label that colours a text by its log type, with a lookup that finds the label of the modal
 * dialog in front.
 */
#include "answerline.h"

#include "db.h"

#include <QApplication>
#include <QFontMetrics>

namespace {

const int AnswerLines = 2;

} // namespace

AnswerLine::AnswerLine(QWidget *dialog) : QLabel(dialog)
{
    setObjectName(QStringLiteral("labelAnswer"));
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Measured once, with the font at construction: a line spacing of 17 pixels gives 34.
    setMinimumHeight(AnswerLines * QFontMetrics(font()).lineSpacing());
}

void AnswerLine::tell(const QString &text, int type)
{
    const bool failure = type == LogError || type == LogSrvError;
    setStyleSheet(failure ? QStringLiteral("color: rgb(200, 0, 0);")
                          : QStringLiteral("color: rgb(0, 0, 127);"));
    setText(text);
}

void AnswerLine::withdraw(const QString &text)
{
    // A newer answer that has replaced this text stays.
    if (this->text() == text)
        clear();
}

AnswerLine *AnswerLine::ofFrontDialog()
{
    QWidget *front = QApplication::activeModalWidget();
    if (!front)
        return nullptr;
    // Finds only a direct child of the dialog, not a label inside a nested container.
    return front->findChild<AnswerLine *>(QString(), Qt::FindDirectChildrenOnly);
}
