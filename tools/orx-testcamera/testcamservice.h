/*
 * Declares the parts of a test camera as Qt Multimedia sees it: a service that owns one control
 * per task and hands them out by interface name. TestCamControl holds the camera state, which the
 * capture and renderer controls follow through its stateChanged signal. Each control that needs
 * the options keeps its own copy, so a change of the environment after the service is built has no
 * effect on it.
 */
#pragma once

#include <QCameraCaptureDestinationControl>
#include <QCameraControl>
#include <QCameraImageCaptureControl>
#include <QImageEncoderControl>
#include <QMediaService>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QVideoDeviceSelectorControl>
#include <QVideoRendererControl>

#include <QAbstractVideoSurface>

// What the environment asks of the test camera: ORX_TESTCAM_SIZE ("WxH", 640x480),
// ORX_TESTCAM_FAIL ("capture" or "start"), ORX_TESTCAM_DELAYMS (a capture's delay, 10),
// ORX_TESTCAM_NOBUFFER (capture to a file only).
struct TestCamOptions
{
    static TestCamOptions fromEnvironment();
    QSize size { 640, 480 };
    bool failCapture = false;
    bool failStart = false;
    int delayMs = 10;
    bool buffer = true;
};

// A generated picture of the size, different for each number.
QImage testCamFrame(const QSize &size, int number);

// The one holder of the camera state; setState() is the way to change it, and the other controls
// react to its signals.
class TestCamControl : public QCameraControl
{
    Q_OBJECT

public:
    explicit TestCamControl(const TestCamOptions &options, QObject *parent);
    QCamera::State state() const override { return m_state; }
    void setState(QCamera::State state) override;
    QCamera::Status status() const override;
    QCamera::CaptureModes captureMode() const override { return m_mode; }
    void setCaptureMode(QCamera::CaptureModes mode) override;
    bool isCaptureModeSupported(QCamera::CaptureModes mode) const override;
    // Accepts changes in any status, so a setting can be altered without stopping the camera.
    bool canChangeProperty(PropertyChangeType, QCamera::Status) const override { return true; }

private:
    TestCamOptions m_options;
    QCamera::State m_state = QCamera::UnloadedState;
    QCamera::CaptureModes m_mode = QCamera::CaptureViewfinder;
};

class TestCamDestination : public QCameraCaptureDestinationControl
{
    Q_OBJECT

public:
    explicit TestCamDestination(const TestCamOptions &options, QObject *parent);
    bool isCaptureDestinationSupported(QCameraImageCapture::CaptureDestinations d) const override;
    QCameraImageCapture::CaptureDestinations captureDestination() const override;
    void setCaptureDestination(QCameraImageCapture::CaptureDestinations d) override;

private:
    TestCamOptions m_options;
    // Starts as a file, the one destination that is supported even with ORX_TESTCAM_NOBUFFER set.
    QCameraImageCapture::CaptureDestinations m_destination = QCameraImageCapture::CaptureToFile;
};

// Turns a request into a delayed picture: capture() hands out the id and deliver() sends the
// signals for it.
class TestCamCapture : public QCameraImageCaptureControl
{
    Q_OBJECT

public:
    TestCamCapture(const TestCamOptions &options, TestCamControl *camera,
                   TestCamDestination *destination, QObject *parent);
    bool isReadyForCapture() const override;
    QCameraImageCapture::DriveMode driveMode() const override
    {
        return QCameraImageCapture::SingleImageCapture;
    }
    void setDriveMode(QCameraImageCapture::DriveMode) override { }
    int capture(const QString &fileName) override;
    // Nothing is withdrawn here: a capture under way still delivers its picture or its error.
    void cancelCapture() override { }
    // Read in deliver(), so a new size also applies to captures still waiting for their delay.
    void setResolution(const QSize &size) { m_resolution = size; }

private:
    void deliver(int id, const QString &fileName);

    TestCamOptions m_options;
    // Not owned: the camera and the destination are children of the service, like this control.
    TestCamControl *m_camera;
    TestCamDestination *m_destination;
    QSize m_resolution;
    // Raised before use, so the first id is 1; it also picks the generated picture.
    int m_lastId = 0;
};

// Keeps the settings as given, but of these the resolution alone reaches the capture.
class TestCamEncoder : public QImageEncoderControl
{
    Q_OBJECT

public:
    TestCamEncoder(const TestCamOptions &options, TestCamCapture *capture, QObject *parent);
    QStringList supportedImageCodecs() const override;
    QString imageCodecDescription(const QString &codec) const override;
    QList<QSize> supportedResolutions(const QImageEncoderSettings &,
                                      bool *continuous) const override;
    QImageEncoderSettings imageSettings() const override { return m_settings; }
    void setImageSettings(const QImageEncoderSettings &settings) override;

private:
    TestCamOptions m_options;
    TestCamCapture *m_capture;
    QImageEncoderSettings m_settings;
};

class TestCamSelector : public QVideoDeviceSelectorControl
{
    Q_OBJECT

public:
    explicit TestCamSelector(QObject *parent) : QVideoDeviceSelectorControl(parent) { }
    int deviceCount() const override { return 1; }
    QString deviceName(int) const override;
    QString deviceDescription(int) const override;
    int defaultDevice() const override { return 0; }
    int selectedDevice() const override { return 0; }
    void setSelectedDevice(int) override { }
};

// Shows a generated frame in the viewfinder every 200 ms while the camera is active.
class TestCamRenderer : public QVideoRendererControl
{
    Q_OBJECT

public:
    TestCamRenderer(const TestCamOptions &options, TestCamControl *camera, QObject *parent);
    QAbstractVideoSurface *surface() const override { return m_surface; }
    void setSurface(QAbstractVideoSurface *surface) override;

private:
    void present();

    TestCamOptions m_options;
    TestCamControl *m_camera;
    // A QPointer, since the surface is not owned here: it turns null when the surface is deleted,
    // and present() then does nothing.
    QPointer<QAbstractVideoSurface> m_surface;
    QTimer m_timer;
    int m_frame = 0;
};

class TestCamService : public QMediaService
{
    Q_OBJECT

public:
    explicit TestCamService(QObject *parent = nullptr);
    QMediaControl *requestControl(const char *name) override;
    // Nothing to free, as the controls are shared and live as long as the service.
    void releaseControl(QMediaControl *) override { }

private:
    TestCamOptions m_options;
    TestCamControl *m_camera;
    TestCamDestination *m_destination;
    TestCamCapture *m_capture;
    TestCamEncoder *m_encoder;
    TestCamSelector *m_selector;
    TestCamRenderer *m_renderer;
};
