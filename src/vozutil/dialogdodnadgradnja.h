#pragma once

#include "dialogcodelist.h"

// The additional body type picker, without a filter.
class DialogDodNadgradnja : public DialogCodeList
{
    Q_OBJECT

public:
    explicit DialogDodNadgradnja(QWidget *parent);

    // The display text of the entry with this register id; empty when there is none.
    static QString getDodNadgradnja(int idmrvl);
};
