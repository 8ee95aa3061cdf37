/*
 * Judges the text typed into a whole-number box and shows the verdict. Each change of the text
 * repaints the box through markInput, and finishing the edit with a refused text also reports it
 * through FieldCheck. Both ask hasAcceptableInput, which Qt answers with validate, so the rule is
 * kept in one place.
 */
#include "typedspinbox.h"

#include "widgets/fieldcheck.h"

#include <QRegularExpression>

TypedSpinBox::TypedSpinBox(QWidget *parent) : TypedTextBox<QSpinBox>(parent)
{
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { markInput(); });
    connect(this, &QSpinBox::editingFinished, this, [this] {
        if (!hasAcceptableInput())
            FieldCheck::mark(this, refusedText());
    });
}

QString TypedSpinBox::refusedText() const
{
    return QString::fromUtf8("Vpišite celo število od %1 do %2").arg(minimum()).arg(maximum());
}

bool TypedSpinBox::markInput()
{
    const bool valid = hasAcceptableInput();
    setStyleSheet(valid ? QString() : QStringLiteral("QSpinBox { background-color: rgb(255, 0, 0); }"));
    setToolTip(valid ? QString() : refusedText());
    return valid;
}

QValidator::State TypedSpinBox::validate(QString &input, int &) const
{
    const QString text = input.trimmed();
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // toInt alone would also take "+5"; the pattern leaves an optional minus and digits. A refused
    // text is Intermediate, as Qt drops a key that makes it Invalid.
    const bool whole = QRegularExpression(QStringLiteral("\\A-?[0-9]+\\z")).match(text).hasMatch();
    return whole && ok && value >= minimum() && value <= maximum() ? QValidator::Acceptable
                                                                    : QValidator::Intermediate;
}
