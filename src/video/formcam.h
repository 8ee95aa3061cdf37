#pragma once

#include "qany.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QWidget>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace Ui {
class FormCam;
}

// One network camera pane: asks the camera for a snapshot, cuts out the frame, scales and
// stamps it, shows it, and on a click stores it as one of the vehicle's two pictures. In
// configuration mode it shows the whole picture with the frame drawn and lets the frame be
// moved, resized and sent back to the camera settings. One request is in flight at a time; a
// camera that fails is asked again after NETCAM/RETRYMS and is named once on the banner.
class FormCam : public QWidget
{
    Q_OBJECT

public:
    FormCam(QWidget *parent, QAny camSett);
    ~FormCam() override;

    void setVehicle(QAny veh);
    void showFrame();
    void clearWidgetImage(QWidget *w);
    void showStoredImage(QAny veh);
    // The size box follows "Konfig" as it is at construction.
    void on_checkBoxScale_clicked();

signals:
    void newCamSett(QAny qs);

public slots:
    void onVehSelected(QAny veh);
    void finishedSlot(QNetworkReply *nr);
    void on_toolButtonUpd_clicked();
    void on_toolButton_clicked();
    void on_toolButtonSave_clicked();
    void on_checkBoxFromDb_toggled(bool checked);
    void on_toolButtonUp_clicked();
    void on_toolButtonDown_clicked();
    void on_toolButtonRight_clicked();
    void on_toolButtonLeft_clicked();
    void on_spinBoxScale_valueChanged(int arg1);
    void on_toolButtonSave_2_clicked();

private:
    void requestPicture();
    void scheduleNext(int ms);
    QByteArray replyBody(QNetworkReply *nr) const;
    void noteFailure();
    void showPicture(QImage picture);
    bool framedPicture(const QByteArray &jpeg, QImage *picture);
    void drawFrame(QImage &picture, double scale);
    void paintWidget(const QImage &picture);
    void updateSaveButton();
    // The frame and its bounds in camera pixels, with an arrow's step.
    void moveFrame(int dx, int dy);
    int arrowStep() const;
    QSize frameBounds() const;

    Ui::FormCam *ui;
    QString address;
    QString user;
    QString password;
    QString regNo;
    QString lColor;
    QAny veh;
    QAny camSett;
    bool config = false;
    QString imgStr;
    QString camName;
    QString imgName;
    int tSize = 8;
    int pSize = 100;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    QNetworkAccessManager *nam;
    QTimer *cycleTimer;
    QPointer<QNetworkReply> inFlight;
    QSize cameraSize;
    bool haveVehicle = false;
    bool pictureForVehicle = false;
    bool stored = false;
    bool showingStored = false;
    bool outage = false;
};
