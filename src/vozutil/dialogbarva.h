#pragma once

#include "dialogcodelist.h"

// The colour picker, filtered by a text contained in the code.
class DialogBarva : public DialogCodeList
{
    Q_OBJECT

public:
    explicit DialogBarva(QWidget *parent);

    // The display text of the entry with this register id; empty when there is none.
    static QString getBarva(int idmrvl);
};
