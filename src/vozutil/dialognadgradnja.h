#pragma once

#include "dialogcodelist.h"

// The body type picker; opens on the A bodies.
class DialogNadgradnja : public DialogCodeList
{
    Q_OBJECT

public:
    explicit DialogNadgradnja(QWidget *parent);

    // The display text of the entry with this register id; empty when there is none.
    static QString getNadgradnja(int idmrvl);
};
