#pragma once

#include "qany.h"

#include <QDialog>

class FormEval;

namespace Ui {
class DialogTestStat;
}

// The state dialog of one vehicle in a lane slot: reads the slot's row afresh and shows where
// its inspection stands.
class DialogTestStat : public QDialog
{
    Q_OBJECT

public:
    DialogTestStat(QWidget *parent, int id, int status);
    ~DialogTestStat() override;

    int slotId() const { return m_id; }
    // The slot's record as read when the dialog opened; Null when it could not be read.
    QAny vehicle() const { return m_veh; }
    // The overall result of the evaluation, 2 to 5; 0 when the slot could not be read.
    int evaluatedStatus() const;

signals:
    void pAct();
    void pActBlock(bool block);

private:
    void readSlot();
    void evaluate();
    void showVehicle();

    Ui::DialogTestStat *ui;
    int m_id;
    int m_status;
    QAny m_veh;
    FormEval *m_eval;
};
