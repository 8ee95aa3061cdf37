#include "elidedlabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

// The indent QLabel itself gives a text aligned to a side.
int ElidedLabel::textIndent() const
{
    int indent = this->indent();
    if (indent < 0 && frameWidth() > 0)
        indent = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
    const Qt::Alignment side = alignment() & (Qt::AlignLeft | Qt::AlignRight);
    return side && indent > 0 ? indent : 0;
}

QSize ElidedLabel::boundedHint(QSize hint, int chars) const
{
    if (wordWrap())
        return hint;
    const QFontMetrics metrics = fontMetrics();
    const int textWidth
        = qMin(metrics.horizontalAdvance(text()), chars * metrics.averageCharWidth());
    hint.setWidth(qMin(hint.width(), textWidth + width() - textRect().width()));
    return hint;
}

QSize ElidedLabel::sizeHint() const
{
    return boundedHint(QLabel::sizeHint(), MostAskedChars);
}

QSize ElidedLabel::minimumSizeHint() const
{
    return boundedHint(QLabel::minimumSizeHint(), LeastShownChars);
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    if (wordWrap()) {
        QLabel::paintEvent(event);
        return;
    }
    QFrame::paintEvent(event);
    QPainter painter(this);
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    style()->drawItemText(&painter, textRect(), int(align), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

QRect ElidedLabel::textRect() const
{
    QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
    if (align & Qt::AlignLeft)
        room.setLeft(room.left() + textIndent());
    else if (align & Qt::AlignRight)
        room.setRight(room.right() - textIndent());
    return room;
}

QString ElidedLabel::shownText() const
{
    const QFontMetrics metrics = fontMetrics();
    const int room = textRect().width();
    // The size hint measures the text in whole pixels; the eliding would cut a text that fits
    // them by its fraction of a pixel.
    if (metrics.horizontalAdvance(text()) <= room)
        return text();
    return metrics.elidedText(text(), Qt::ElideRight, room);
}

void showElided(ElidedLabel *label, const QString &text)
{
    // A vehicle's text is shown as typed, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setText(text);
    label->setToolTip(text);
}
