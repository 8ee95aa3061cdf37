#pragma once

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>

// A spin box or date box whose validate() keeps a text it does not take as Intermediate: that
// text stays as typed, also when the box is left, hidden or Enter is pressed, so that the field
// can say why it is refused. Qt's box would put its last value back over it without a word.
template <class Box>
class TypedTextBox : public Box
{
public:
    explicit TypedTextBox(QWidget *parent = nullptr) : Box(parent) { }

protected:
    void fixup(QString &) const override { }

    void keyPressEvent(QKeyEvent *event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && !this->hasAcceptableInput())
            event->ignore();
        else
            Box::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        if (this->hasAcceptableInput()) {
            Box::focusOutEvent(event);
            return;
        }
        QCoreApplication::sendEvent(this->lineEdit(), event);
        QWidget::focusOutEvent(event);
        emit this->editingFinished();
    }

    void hideEvent(QHideEvent *event) override
    {
        if (this->hasAcceptableInput())
            Box::hideEvent(event);
        else
            QWidget::hideEvent(event);
    }

    // Qt's box writes its value's text back when it is shown again.
    void showEvent(QShowEvent *event) override
    {
        if (this->hasAcceptableInput())
            Box::showEvent(event);
        else
            QWidget::showEvent(event);
    }
};
