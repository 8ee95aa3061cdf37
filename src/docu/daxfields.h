#pragma once

// The field widgets of the document form: each is a Qt widget that carries its field's
// definition (a deep copy of the DocFieldDef it was built from) and adds nothing else. The form
// is read and written by finding them among the form's children by class.

#include "qany.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTextEdit>

class DaxLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DaxLineEdit(const QAny &definition, QWidget *parent = nullptr)
        : QLineEdit(parent), def(definition.clone())
    {
    }
    QAny def;
};

class DaxSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit DaxSpinBox(const QAny &definition, QWidget *parent = nullptr)
        : QSpinBox(parent), def(definition.clone())
    {
    }
    QAny def;
};

class DaxCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit DaxCheckBox(const QAny &definition, QWidget *parent = nullptr)
        : QCheckBox(parent), def(definition.clone())
    {
    }
    QAny def;
};

class DaxComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit DaxComboBox(const QAny &definition, QWidget *parent = nullptr)
        : QComboBox(parent), def(definition.clone())
    {
    }
    QAny def;
};

class DaxGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit DaxGroupBox(const QAny &definition, QWidget *parent = nullptr)
        : QGroupBox(parent), def(definition.clone())
    {
    }
    QAny def;
};

class DaxTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit DaxTextEdit(const QAny &definition, QWidget *parent = nullptr)
        : QTextEdit(parent), def(definition.clone())
    {
    }
    QAny def;
};
