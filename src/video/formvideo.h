#pragma once

#include "qany.h"

#include <QWidget>

class FormCam;

namespace Ui {
class FormVideo;
}

// The two network camera panes of one kind of vehicle: 0 passenger cars (CAM1, CAM2), 1 trucks
// (CAM3, CAM4), 2 motorcycles (CAM5, CAM6), 3 plate recognition (CAM7, CAM8); any other kind
// as 0. A pane is made for each camera that is on. In configuration mode a pane's new frame is
// written back into CAMSETT.
class FormVideo : public QWidget
{
    Q_OBJECT

public:
    FormVideo(QWidget *parent, int kind, bool config);
    ~FormVideo() override;

    void setVehicle(QAny veh);
    void init(bool config);
    void readSettings();
    void writeSettings();

    FormCam *firstPane() const { return pane1; }
    FormCam *secondPane() const { return pane2; }
    // The camera entry of pane 1 or 2 for a kind ("CAM1" .. "CAM8").
    static QString entryKey(int kind, int pane);

signals:
    void newVeh(QAny veh);

public slots:
    void on_groupBoxShow_toggled(bool arg1);
    void on_radioButton1_toggled(bool checked);
    void on_radioButton2_toggled(bool checked);
    void onNewCamSett(QAny qc);
    void onNewCamSett2(QAny qc);

private:
    FormCam *makePane(int pane, bool config);
    void storeEntry(int pane, const QAny &entry);

    Ui::FormVideo *ui;
    FormCam *pane1 = nullptr;
    FormCam *pane2 = nullptr;
    int kind;
    QAny camSett;
    bool config = false;
};
