#pragma once

#include "widgets/typedtextbox.h"

#include <QSpinBox>

// A whole-number box that keeps what is typed: a text that is no whole number in its range
// ("abc", "99999" in 20..90) stays as typed, marked red with what the box takes, instead of
// being dropped key by key or turned into another number. A number in range is its value.
class TypedSpinBox : public TypedTextBox<QSpinBox>
{
public:
    explicit TypedSpinBox(QWidget *parent = nullptr);

    // "Vpišite celo število od <minimum> do <maximum>"
    QString refusedText() const;
    // Marks the box red with refusedText as its tip while its text is refused, clears the mark
    // otherwise; returns whether the box holds a number it takes.
    bool markInput();

protected:
    QValidator::State validate(QString &input, int &pos) const override;
};
