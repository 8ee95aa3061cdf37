#pragma once

#include "qany.h"

#include <QWidget>

#include <memory>

class DaxDocu;

namespace Ui {
class FormDocu;
}

// The page of the station's own document fields for the vehicle selected on the lane. Save sends
// the lane's current record with only these fields changed in its DOC section, as an update of
// type 1 (DOC), and only while the slot still holds the vehicle shown.
class FormDocu : public QWidget
{
    Q_OBJECT

public:
    explicit FormDocu(QWidget *parent);
    ~FormDocu() override;

    // Fills the fields from the vehicle; they can be edited only while it is in inspection.
    void docGridData(QAny veh);

signals:
    void showOpombe();
    void pAct();
    void updateVehicle(QAny qa, int tip);

public slots:
    void onDocSave();
    void onShowVeh(QAny veh);

private slots:
    void on_toolButtonRem_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The lane's record of the slot, when it still holds the vehicle shown; Invalid when it
    // does not, Null when the slot could not be read.
    QAny currentLaneRecord() const;

    Ui::FormDocu *ui;
    std::unique_ptr<DaxDocu> docu;
    QAny vehShown;
    // A vehicle came while the page was hidden; the fields show it when the page is shown.
    bool fillPending;
};
