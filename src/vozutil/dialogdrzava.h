#pragma once

#include "dialogcodelist.h"

// The country picker: the choice is the two-letter code; filtered by the start of the
// Slovenian name.
class DialogDrzava : public DialogCodeList
{
    Q_OBJECT

public:
    explicit DialogDrzava(QWidget *parent);
};
