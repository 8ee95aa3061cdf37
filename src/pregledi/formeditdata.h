#pragma once

#include "qany.h"

#include <QWidget>

class FormDocuEdit;
class FormRemark;

namespace Ui {
class FormEditData;
}

// The workstation's data-entry panel: the vehicle entry form and the remarks panel, one shown
// at a time, both given every record; their changes go on to the lane.
class FormEditData : public QWidget
{
    Q_OBJECT

public:
    explicit FormEditData(QWidget *parent);
    ~FormEditData() override;

    // Shows the container with the document pane.
    void showEdit();
    // Asks about the entry form's unsaved edits; false keeps them and the panel.
    bool mayLeave();

signals:
    void updateVehicle(QAny, int);
    void pAct();

public slots:
    void onUpdateVehicle(QAny v, int t);
    void onPAct();
    void onShowVeh(QAny veh);
    void on_toolButtonOpo_clicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Ui::FormEditData *ui;
    FormRemark *remarks;
    FormDocuEdit *entry;
};
