#pragma once

#include "dialogcodelist.h"

// The vehicle category picker; opens on the M categories.
class DialogKategorija : public DialogCodeList
{
    Q_OBJECT

public:
    explicit DialogKategorija(QWidget *parent);

    // The display text of the entry with this register id; empty when there is none.
    static QString getKategorija(int idmrvl);
};
