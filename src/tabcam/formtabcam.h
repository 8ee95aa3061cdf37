#pragma once

#include "qany.h"

#include <QImage>
#include <QWidget>

namespace Ui {
class FormTabCam;
}

// One picture slot of the local camera window: shows the picture stored for the vehicle under
// the slot's picture name, asks the window for a capture, stamps it and stores it at once.
// While the vehicle is in inspection a slot without a picture may save; one with a picture
// only after "Prepiši" is ticked.
class FormTabCam : public QWidget
{
    Q_OBJECT

public:
    FormTabCam(QWidget *parent, QAny camSett);
    ~FormTabCam() override;

    void setCamSett(QAny camSett);
    void refSaveButton();
    // A captured picture: scaled into 1000 x 1000, stamped, shown and stored. A null picture
    // stores nothing.
    void addOverlay(QImage img);

signals:
    void needImage(int ind);

public slots:
    void onVehSelected(QAny veh);
    void on_spinBox_valueChanged(int arg1);
    void on_checkBoxScale_clicked();
    void on_toolButtonSave_clicked();
    void on_checkBoxOverW_toggled(bool checked);

private:
    void setVehicle(QAny v);
    void setSaveEnabled(bool inInspection);
    void setOverwriteMode();
    void clearImage();
    void drawImage(const QString &simg);
    void showScaled(const QImage &image, const QSize &fallback);
    bool saveImage();
    void writeSettings();

    Ui::FormTabCam *ui;
    QString regNo;
    QString lColor;
    QAny veh;
    QAny qCam;
    bool havePict = false;
    QString imgStr;
    QString imgName;
    int tSize = 8;
    int pSize = 0;
    int ind = 0;
};
