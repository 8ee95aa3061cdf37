#pragma once

#include "dialogcodelist.h"

// The fuel picker, filtered by a text contained in the code.
class DialogGorivo : public DialogCodeList
{
    Q_OBJECT

public:
    explicit DialogGorivo(QWidget *parent);

    // The display text of the entry with this register id; empty when there is none.
    static QString getGorivo(int idmrvl);
};
