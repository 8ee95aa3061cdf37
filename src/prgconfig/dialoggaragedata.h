#pragma once

#include <QDialog>

namespace Ui {
class DialogGarageData;
}

// The station's data, kept as the record GARAGE of orxL.config: name, town and address from
// the list of stations, the station code, and the e-mail, telephone and contact person typed here.
class DialogGarageData : public QDialog
{
    Q_OBJECT

public:
    explicit DialogGarageData(QWidget *parent);
    ~DialogGarageData() override;

public slots:
    void on_toolButtonUPD_clicked();

private:
    Ui::DialogGarageData *ui;
};
