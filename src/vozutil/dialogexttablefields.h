#pragma once

#include "qany.h"

#include <QDialog>

namespace Ui {
class DialogExtTableFields;
}

// The raw stored text of one text column (BRK, EXH, LIGHTS, SPEED, VIS, DOC or REMARK) of one
// stored inspection, read afresh when a column is chosen. Embedded as a widget.
class DialogExtTableFields : public QDialog
{
    Q_OBJECT

public:
    explicit DialogExtTableFields(QWidget *parent);
    ~DialogExtTableFields() override;

    // Keeps a copy of the record (only its ID is used) and shows its chosen column of
    // orxR.testres (finished) or orxR.tmpres.
    void setVehicle(QAny veh, bool finished);
    void clear();

public slots:
    void on_itemClicked();

private:
    QString chosenColumn() const;

    Ui::DialogExtTableFields *ui;
    QAny veh;
    bool finished;
};
