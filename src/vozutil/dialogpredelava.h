#pragma once

#include "qany.h"

#include <QDialog>

class QRadioButton;

namespace Ui {
class DialogPredelava;
}

// The register's conversions, remark and permitted tyres of a vehicle, read-only: one radio
// button per part the register data hold, the chosen part's text below.
class DialogPredelava : public QDialog
{
    Q_OBJECT

public:
    DialogPredelava(QWidget *parent, QAny veh);
    ~DialogPredelava() override;

public slots:
    void onPredelava();

private:
    QRadioButton *addButton(const QString &text, int row, int column);

    Ui::DialogPredelava *ui;
    QAny pod;
    QRadioButton *radioButtonPredelava[6] = {};
    QRadioButton *radioButtonOpomba = nullptr;
    QRadioButton *radioButtonPnevm = nullptr;
};
