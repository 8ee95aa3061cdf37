#pragma once

#include <QLabel>
#include <QSize>
#include <QString>

// A label that shows its text on one line, cut with "..." to the width it has. It asks for the
// width of its text up to that of a usual make or name and needs no more than a few characters,
// so that a short text shows whole and a long one never widens its window. Word-wrapped, it is
// a plain label.
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as the label paints it: whole when its room holds it, else cut with "…".
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static const int LeastShownChars = 8;
    static const int MostAskedChars = 16;

    // The label's size hint with its text's width bounded to this many average characters.
    QSize boundedHint(QSize hint, int chars) const;
    // Where the text stands: the contents within the margins and the indent.
    QRect textRect() const;
    int textIndent() const;
};

// The label shows a vehicle's or an inspection's text elided, the whole text in its tip.
void showElided(ElidedLabel *label, const QString &text);
