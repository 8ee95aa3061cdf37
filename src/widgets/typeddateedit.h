#pragma once

#include "dates.h"
#include "widgets/typedtextbox.h"

#include <QDateEdit>
#include <QDateTimeEdit>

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
        // Qt's box drops the selection again while it holds its "not set" date.
        if (event == QKeySequence::SelectAll) {
            this->lineEdit()->selectAll();
            event->accept();
            return;
        }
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
