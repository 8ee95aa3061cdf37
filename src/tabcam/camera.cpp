/*
 * Drives a camera attached to the workstation and passes its pictures to two FormTabCam slots. The
 * constructor builds only the window; onLogin() creates the slots, the device menu and the camera
 * once. A slot's needImage signal stores its number in pInd and starts a capture,
 * processCapturedImage() hands the picture to that slot, and imageSaved() or imageAvailable() ends
 * the capture. The flag busy covers the time in between: a close asked for then is only noted in
 * closing and carried out by captureDone().
 */
#include "camera.h"

#include "globals.h"
#include "logging.h"
#include "widgets/prompt.h"
#include "record/pictrecord.h"
#include "widgets/elidedlabel.h"
#include "tabcam/dialogmsg.h"
#include "tabcam/formtabcam.h"
#include "tabcam/imagesettings.h"
#include "ui_camera.h"
#include "util.h"
#include "video/camsettings.h"

#include <QActionGroup>
#include <QCameraInfo>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

namespace {

// Time from construction to the set-up. If onLogin() is called earlier, the timer's own call finds
// setUp true and does nothing.
const int SetUpDelayMs = 500;

// What the banner says for an error of the camera; the backend's own text is English.
QString cameraErrorText(QCamera::Error error)
{
    switch (error) {
    case QCamera::NoError:
        return QString();
    case QCamera::InvalidRequestError:
        return Camera::tr("Kamera ne more izvesti zahteve.");
    case QCamera::ServiceMissingError:
        return Camera::tr("Kamera ni na voljo: storitev za kamero manjka.");
    case QCamera::NotSupportedFeatureError:
        return Camera::tr("Kamera te možnosti ne podpira.");
    // Has no text of its own and takes the general one after the switch.
    case QCamera::CameraError:
        break;
    }
    return Camera::tr("Napaka kamere.");
}

QString captureErrorText(QCameraImageCapture::Error error)
{
    // Unlike cameraErrorText(), NoError gives the general text here, because the caller always
    // shows a prompt and needs something to say.
    switch (error) {
    case QCameraImageCapture::NotReadyError:
        return Camera::tr("Kamera še ni pripravljena za zajem slike.");
    case QCameraImageCapture::ResourceError:
        return Camera::tr("Kamera za zajem slike ni dosegljiva.");
    case QCameraImageCapture::OutOfSpaceError:
        return Camera::tr("Za sliko ni dovolj prostora na disku.");
    case QCameraImageCapture::NotSupportedFeatureError:
        return Camera::tr("Kamera ne podpira zajema slike.");
    case QCameraImageCapture::FormatError:
        return Camera::tr("Oblika slike ni podprta.");
    case QCameraImageCapture::NoError:
        break;
    }
    return Camera::tr("Napaka pri zajemu slike.");
}

} // namespace

Camera::Camera(QWidget *parent) : QMainWindow(parent), ui(new Ui::Camera)
{
    // Registers the resources before setupUi() builds the form; Qt requires this call when they
    // are linked in from a static library.
    Q_INIT_RESOURCE(video);
    Q_INIT_RESOURCE(dialogs);
    ui->setupUi(this);
    ui->toolButton->hide();
    connect(ui->actionStartCamera, &QAction::triggered, this, &Camera::startCamera);
    connect(ui->actionStopCamera, &QAction::triggered, this, &Camera::stopCamera);
    connect(ui->actionSettings, &QAction::triggered, this, &Camera::configureCaptureSettings);
    connect(ui->actionExit, &QAction::triggered, this, &QWidget::close);
    // With this as the context object, the call is dropped if the window is destroyed before the
    // time is up.
    QTimer::singleShot(SetUpDelayMs, this, &Camera::onLogin);
}

Camera::~Camera()
{
    // The capture object works on the camera, so it goes first. Both go before the viewfinder
    // widget, which the base class deletes with the other children.
    delete imageCapture;
    delete camera;
    delete ui;
}

// ---- Set-up ---------------------------------------------------------------------------------

// Runs once, after the window was built; later logins only set the menu bar.
void Camera::onLogin()
{
    if (setUp)
        return;
    setUp = true;
    // The slots start without settings; setFormCamera() below supplies them.
    formTabCam1 = new FormTabCam(this, QAny(QAny::Null));
    formTabCam2 = new FormTabCam(this, QAny(QAny::Null));
    for (FormTabCam *form : { formTabCam1, formTabCam2 }) {
        ui->verticalLayoutPict->addWidget(form);
        connect(form, &FormTabCam::needImage, this, &Camera::onNeedImage);
    }
    pInd = -1;
    auto *devices = new QActionGroup(this);
    devices->setExclusive(true);
    QByteArray first;
    for (const QCameraInfo &info : QCameraInfo::availableCameras()) {
        const QByteArray device = info.deviceName().toUtf8();
        qCDebug(lcVideo) << "deviceName: " << device;
        // The device name travels in the action's data, from where updateCameraDevice() reads it
        // back; the visible text is only a description.
        auto *action = new QAction(info.description(), devices);
        action->setCheckable(true);
        action->setData(device);
        if (first.isEmpty()) {
            first = device;
            action->setChecked(true);
        }
        ui->menuDevices->addAction(action);
    }
    connect(devices, &QActionGroup::triggered, this, &Camera::updateCameraDevice);
    const QByteArray saved = savedCameraDevice();
    // The device chosen last wins over the first one found. With neither, the name is empty and
    // setCamera() opens the system's default camera.
    setCamera(saved.isEmpty() ? first : saved);
    pictureDir = programFile(QStringLiteral("slikce"));
    QDir().mkpath(pictureDir);
    ui->menubar->hide();
    setFormCamera();
    dialogMsg = new DialogMsg(this);
    dialogMsg->hide();
    updateMenuBar();
    // setCamera() has started the camera; it is stopped again so that it does not run until
    // showCamera() or the start action asks for it.
    stopCamera();
}

void Camera::updateMenuBar()
{
    ui->menubar->setVisible(currentUser().admin);
}

// The slot numbers replace, in memory, the position index CAMSETT keeps under IND.
void Camera::setFormCamera()
{
    // Anything but a hash is replaced by an empty one, so that both slots still get a number and a
    // picture name.
    QAny settings = CamSettings::stored();
    if (settings.type() != QAny::Hash)
        settings = QAny(QAny::Hash);
    for (int slot = 1; slot <= 2; ++slot) {
        QAny entry = hashEntry(settings, CamSettings::entryKey(slot));
        // The slot sends this number back with needImage, and processCapturedImage() accepts only
        // 1 and 2; an index counted otherwise would lose the picture.
        entry.insert(QStringLiteral("IND"), QAny(slot));
        // A station without camera settings stores under the cameras' own names; a name set
        // empty stays empty, and the slot says so when it stores.
        if (!entry.contains(QStringLiteral("IMGNAME")))
            entry.insert(QStringLiteral("IMGNAME"), Pict::pictureName(slot));
        pictureSlot(slot)->setCamSett(entry);
    }
}

void Camera::setCamera(QByteArray cameraDevice)
{
    // Replaces the camera and its capture object as a pair, in the same order as the destructor;
    // on the first call both are null and nothing is deleted. Deleting them also drops their
    // connections, which is why all of them are made anew below.
    delete imageCapture;
    delete camera;
    camera = cameraDevice.isEmpty() ? new QCamera : new QCamera(cameraDevice);
    connect(camera, &QCamera::stateChanged, this, &Camera::updateCameraState);
    connect(camera, qOverload<QCamera::Error>(&QCamera::error), this, &Camera::displayCameraError);
    imageCapture = new QCameraImageCapture(camera);
    camera->setViewfinder(ui->viewfinder);
    // No signal reports the state a new camera begins with, so the actions are set by hand once.
    updateCameraState(camera->state());
    // Where the buffer is not supported the destination stays a file; takeImage() reads the
    // destination back to decide whether a file name is needed.
    if (imageCapture->isCaptureDestinationSupported(QCameraImageCapture::CaptureToBuffer))
        imageCapture->setCaptureDestination(QCameraImageCapture::CaptureToBuffer);
    connect(imageCapture, &QCameraImageCapture::imageCaptured, this, &Camera::processCapturedImage);
    // A capture into a file ends with imageSaved, one into the buffer with imageAvailable; both
    // lead to captureDone().
    connect(imageCapture, &QCameraImageCapture::imageSaved, this, &Camera::imageSaved);
    connect(imageCapture, &QCameraImageCapture::imageAvailable, this, &Camera::imageAvailable);
    connect(
        imageCapture,
        qOverload<int, QCameraImageCapture::Error, const QString &>(&QCameraImageCapture::error),
        this, &Camera::displayCaptureError);
    updateCaptureMode();
    camera->start();
}

void Camera::updateCameraDevice(QAction *action)
{
    const QByteArray device = action->data().toByteArray();
    setCamera(device);
    // Only a choice from the menu is written; the device opened by onLogin() leaves the settings
    // file as it is.
    writeSettingsCam(device);
}

void Camera::writeSettingsCam(QByteArray cameraDevice)
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("CAMERA/NAME"), QString::fromUtf8(cameraDevice.constData()));
    qCDebug(lcVideo) << "Camera::writeSettingsCam()";
}

QByteArray Camera::savedCameraDevice() const
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    // A string converted to a byte array comes out as UTF-8, the encoding in which onLogin() took
    // the device names, so the saved name can be passed to setCamera() directly.
    return settings.value(QStringLiteral("CAMERA/NAME"), QString()).toByteArray();
}

// ---- Showing and the vehicle ----------------------------------------------------------------

// A close deferred by a capture is forgotten when the window is shown again.
// The viewfinder is 4:3 from the start, so that a picture taken moves nothing.
void Camera::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The multiplication must come first, since 600 / 800 alone is 0 in whole numbers. A width of
    // 640 gives a height of at most 480.
    ui->viewfinder->setMaximumHeight(ui->viewfinder->width() * 600 / 800);
}

void Camera::showCamera()
{
    // Undoes both things closeEvent() does when it defers a close. Without setEnabled(true) the
    // window would appear but take no input.
    closing = false;
    setEnabled(true);
    show();
    if (camera)
        camera->start();
}

void Camera::hideCamera()
{
    hide();
    stopCamera();
}

void Camera::startCamera()
{
    if (camera)
        camera->start();
}

void Camera::stopCamera()
{
    qCDebug(lcVideo) << "Camera::stopCamera()";
    if (camera)
        camera->stop();
}

void Camera::onSetVehicle(QAny v)
{
    // A long make is cut with its whole text in the tip; it never widens the work forms.
    showElided(ui->label,
               v.value(QStringLiteral("REGNO")).toString() + QStringLiteral(" - ")
                   + v.value(QStringLiteral("MAKE")).toString() + QLatin1Char(' ')
                   + v.value(QStringLiteral("MODEL")).toString());
    // The slots exist only from onLogin() on, hence the null checks here and in onRefSaveButton().
    if (formTabCam1)
        formTabCam1->onVehSelected(v.clone());
    if (formTabCam2)
        formTabCam2->onVehSelected(v.clone());
}

void Camera::onLabel(QString s)
{
    // There is no dialog before the set-up; a text arriving then is dropped.
    if (dialogMsg)
        dialogMsg->showMsg(s);
}

void Camera::onRefSaveButton()
{
    if (formTabCam1)
        formTabCam1->refSaveButton();
    if (formTabCam2)
        formTabCam2->refSaveButton();
}

// ---- Capturing ------------------------------------------------------------------------------

void Camera::onNeedImage(int ind)
{
    // Must be set before the capture starts: the picture arrives later by a signal that carries a
    // request number but not the slot.
    pInd = ind;
    takeImage();
}

void Camera::takeImage()
{
    if (!imageCapture)
        return;
    // Set only after the null check, because without a capture object no signal would come to
    // clear it and the window could not close.
    busy = true;
    const bool toBuffer
        = imageCapture->captureDestination() == QCameraImageCapture::CaptureToBuffer;
    // The buffer needs no name. For a file the counter is raised first, so the captures of a run
    // are named zajem-1.jpg, zajem-2.jpg and so on.
    imageCapture->capture(
        toBuffer ? QString()
                 : QDir(pictureDir).filePath(QStringLiteral("zajem-%1.jpg").arg(++captureNumber)));
}

void Camera::processCapturedImage(int requestId, const QImage &img)
{
    Q_UNUSED(requestId)
    qCDebug(lcVideo) << "void Camera::processCapturedImage(int requestId, const QImage& img): "
                        "pInd: "
                     << pInd;
    // The test is needed because pictureSlot() returns the second slot for any number but 1. A
    // capture that no slot asked for finds -1 here and is dropped. The slot gets its own copy,
    // which it scales and stamps.
    if (pInd == 1 || pInd == 2)
        pictureSlot(pInd)->addOverlay(img.copy());
    pInd = -1;
}

// The file the capture was written to is ours, in the picture folder: it goes at once.
void Camera::imageSaved(int id, QString fileName)
{
    // Only a file lying directly in the picture folder is deleted; one saved elsewhere is left
    // alone. A failed deletion is logged, and the capture still counts as finished.
    Q_UNUSED(id)
    if (QFileInfo(fileName).absolutePath() == QFileInfo(pictureDir).absoluteFilePath()
        && !QFile::remove(fileName))
        qCWarning(lcVideo) << "Camera::imageSaved() capture file not removed";
    captureDone();
}

void Camera::imageAvailable(int id, const QVideoFrame &frame)
{
    Q_UNUSED(id)
    Q_UNUSED(frame)
    captureDone();
}

void Camera::captureDone()
{
    // Must be cleared before close(), or closeEvent() would defer the close once more.
    busy = false;
    if (closing)
        close();
}

void Camera::displayCaptureError(int id, QCameraImageCapture::Error error, QString errorString)
{
    Q_UNUSED(id)
    qCWarning(lcVideo) << "Camera::displayCaptureError()" << errorString;
    // The user gets the translated text; the backend's own goes to the log.
    Prompt::warning(this, tr("Napaka pri zajemu slike"), captureErrorText(error), QMessageBox::Ok);
    // A failed capture brings neither imageSaved nor imageAvailable, so the flag is cleared here;
    // otherwise closeEvent() would defer every later close.
    busy = false;
}

void Camera::displayCameraError()
{
    if (!camera)
        return;
    qCWarning(lcVideo) << "Camera::displayCameraError()" << camera->errorString();
    emit cameraMsg(cameraErrorText(camera->error()), 3);
}

void Camera::updateCameraState(QCamera::State state)
{
    switch (state) {
    case QCamera::ActiveState:
        ui->actionStartCamera->setEnabled(false);
        ui->actionStopCamera->setEnabled(true);
        ui->actionSettings->setEnabled(true);
        break;
    // A camera that is merely loaded counts as stopped: it can be started, and the capture
    // settings are open only while it is active.
    case QCamera::UnloadedState:
    case QCamera::LoadedState:
        ui->actionStartCamera->setEnabled(true);
        ui->actionStopCamera->setEnabled(false);
        ui->actionSettings->setEnabled(false);
        break;
    }
}

void Camera::updateCaptureMode()
{
    if (camera && camera->isCaptureModeSupported(QCamera::CaptureStillImage))
        camera->setCaptureMode(QCamera::CaptureStillImage);
}

void Camera::configureCaptureSettings()
{
    if (camera && camera->captureMode() == QCamera::CaptureStillImage)
        configureImageSettings();
}

void Camera::configureImageSettings()
{
    ImageSettings dialog(imageCapture);
    // The dialog opens with the values accepted last. Cancelling returns before the assignment, so
    // neither the member nor the capture object changes.
    dialog.presetImageSettings(imageSettings);
    if (Prompt::run(dialog) != QDialog::Accepted)
        return;
    imageSettings = dialog.chosenImageSettings();
    imageCapture->setEncodingSettings(imageSettings);
}

void Camera::closeEvent(QCloseEvent *e)
{
    // Closing waits for the running capture. The window is disabled meanwhile, so that the user
    // cannot start another, and captureDone() calls close() again.
    if (busy) {
        setEnabled(false);
        closing = true;
        e->ignore();
        return;
    }
    e->accept();
}
