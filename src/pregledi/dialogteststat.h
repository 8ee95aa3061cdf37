#pragma once

#include "qany.h"

#include <QDialog>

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

signals:
    void pAct();
    void pActBlock(bool block);

private:
    void readSlot();
    void showVehicle();

    Ui::DialogTestStat *ui;
    int m_id;
    int m_status;
    QAny m_veh;
};
