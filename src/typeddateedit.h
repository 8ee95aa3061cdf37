#pragma once

#include "typedtextbox.h"

#include <QDateEdit>
#include <QDateTimeEdit>

#include <functional>

// Reading a date box's text as one whole date in its display format, or its digits alone
// ("31.12.2026", "1.5.2020", "31122026"): a day that does not exist or lies outside the box's
// range reads as no date.
namespace TypedDate {
QDateTime read(const QDateTimeEdit *edit, const QString &text);
// Acceptable for the "not set" text or a date read in range, Intermediate for anything else,
// which the box keeps as typed.
QValidator::State judge(const QDateTimeEdit *edit, const QString &text);
// A key that types into the text rather than moving between the box's sections.
bool typesText(const QKeyEvent *event);
} // namespace TypedDate

// A date box (QDateEdit, QDateTimeEdit) that takes the date typed as a whole text: what is typed
// stays as typed until it is a date in range, which then is the box's date. Qt's own box edits
// section by section, keeps the sections it can and puts another date in place of the rest
// without a word. The calendar, the arrows and every setter stay Qt's own.
template <class Edit>
class TypedDateBox : public TypedTextBox<Edit>
{
public:
    explicit TypedDateBox(QWidget *parent = nullptr) : TypedTextBox<Edit>(parent)
    {
        // Qt's box moves the cursor to whole sections and puts its date back when the cursor
        // leaves a section whose text is no date yet.
        QObject::disconnect(this->lineEdit(), SIGNAL(cursorPositionChanged(int, int)), this,
                            SLOT(_q_editorCursorPositionChanged(int, int)));
    }

protected:
    QValidator::State validate(QString &input, int &) const override
    {
        return TypedDate::judge(this, input);
    }

    QDateTime dateTimeFromText(const QString &text) const override
    {
        return TypedDate::read(this, text);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (!TypedDate::typesText(event)) {
            TypedTextBox<Edit>::keyPressEvent(event);
            return;
        }
        // The "not set" text gives way to what is typed.
        if (!this->specialValueText().isEmpty() && this->text() == this->specialValueText())
            this->lineEdit()->clear();
        QAbstractSpinBox::keyPressEvent(event);
    }

    // Tab goes on to the next field, not to the next section.
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

    void focusInEvent(QFocusEvent *event) override { QAbstractSpinBox::focusInEvent(event); }
};

using TypedDateEdit = TypedDateBox<QDateEdit>;
using TypedDateTimeEdit = TypedDateBox<QDateTimeEdit>;

// The dates a station's records can carry, for a box that has no narrower range of its own.
void setStationDateRange(QDateTimeEdit *edit);

// What a date box whose text is refused says at the field: "Neveljaven datum "<typed>",
// dovoljeno od <minimum> do <maximum>", or "Vpišite datum, dovoljeno od ..." while it is empty.
QString refusedDateText(const QDateTimeEdit *edit);
// Marks the date box red with refusedDateText as its tip while its text is refused, clears the
// mark otherwise; returns whether the box holds an accepted date.
bool markDateInput(QDateTimeEdit *edit);
// Keeps the box's mark up to date as it is typed into or set, and calls changed after each
// change. A refused text is said at the box, and handed to refused with refusedDateText, once
// it is typed whole or the box is left.
void watchDateInput(QDateTimeEdit *edit, std::function<void()> changed = {},
                    std::function<void(const QString &)> refused = {});
