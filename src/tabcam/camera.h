#pragma once

#include "qany.h"

#include <QCamera>
#include <QCameraImageCapture>
#include <QImageEncoderSettings>
#include <QMainWindow>

class DialogMsg;
class FormTabCam;
class QAction;
class QVideoFrame;

namespace Ui {
class Camera;
}

// The workstation's window onto a camera attached to it: the viewfinder, the device menu and
// capture settings for an administrator, and two picture slots that stamp and store captures.
// Captures go to a memory buffer where the camera offers one, else into "slikce", and that
// file is deleted once it is saved: no photo stays on disk.
class Camera : public QMainWindow
{
    Q_OBJECT

public:
    explicit Camera(QWidget *parent = nullptr);
    ~Camera() override;

    void showCamera();
    void hideCamera();
    // The menus are for an administrator: called after each login.
    void updateMenuBar();

    FormTabCam *pictureSlot(int ind) const { return ind == 1 ? formTabCam1 : formTabCam2; }
    QCamera *currentCamera() const { return camera; }
    QString pictureFolder() const { return pictureDir; }

signals:
    void cameraMsg(QString m, int t);

public slots:
    void onSetVehicle(QAny v);
    void onLogin();
    void onLabel(QString s);
    void onRefSaveButton();
    void onNeedImage(int ind);
    void setCamera(QByteArray cameraDevice);
    void startCamera();
    void stopCamera();
    void takeImage();
    void displayCaptureError(int id, QCameraImageCapture::Error error, QString errorString);
    void configureCaptureSettings();
    void configureImageSettings();
    void displayCameraError();
    void updateCameraDevice(QAction *action);
    void updateCameraState(QCamera::State state);
    void updateCaptureMode();
    void processCapturedImage(int requestId, const QImage &img);
    void imageSaved(int id, QString fileName);
    void imageAvailable(int id, const QVideoFrame &frame);

protected:
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setFormCamera();
    // CAMERA/NAME of the settings file: the device chosen last, empty when none was.
    QByteArray savedCameraDevice() const;
    void writeSettingsCam(QByteArray cameraDevice);
    void captureDone();

    DialogMsg *dialogMsg = nullptr;
    Ui::Camera *ui;
    QCamera *camera = nullptr;
    QCameraImageCapture *imageCapture = nullptr;
    QString pictureDir;
    QImageEncoderSettings imageSettings;
    bool busy = false;
    bool closing = false;
    bool setUp = false;
    FormTabCam *formTabCam1 = nullptr;
    FormTabCam *formTabCam2 = nullptr;
    int pInd = -1;
    int captureNumber = 0;
};
