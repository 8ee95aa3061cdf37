/*
 * Plays a camera for Qt Multimedia out of generated pictures, with its size, delay and failures
 * taken from the environment. The service reads the options once and builds controls that share
 * one camera state: a change of that state starts or stops the viewfinder timer and decides
 * whether a capture is ready. A capture gets its id at once and its picture later from a timer,
 * going to a file or a buffer as the destination control says. The encoder control feeds the
 * chosen resolution into the capture control.
 */
#include "testcamservice.h"

#include <QAbstractVideoSurface>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSurfaceFormat>

// A size that does not parse keeps the default: "800x600" is taken, while "800", "0x600" and
// "800x600x2" leave 640x480.
TestCamOptions TestCamOptions::fromEnvironment()
{
    TestCamOptions options;
    const QList<QByteArray> size = qgetenv("ORX_TESTCAM_SIZE").split('x');
    if (size.size() == 2 && size[0].toInt() > 0 && size[1].toInt() > 0)
        options.size = QSize(size[0].toInt(), size[1].toInt());
    const QByteArray fail = qgetenv("ORX_TESTCAM_FAIL");
    options.failCapture = fail == "capture";
    options.failStart = fail == "start";
    // A set variable that holds no number gives 0, not the default of 10.
    if (qEnvironmentVariableIsSet("ORX_TESTCAM_DELAYMS"))
        options.delayMs = qEnvironmentVariableIntValue("ORX_TESTCAM_DELAYMS");
    options.buffer = !qEnvironmentVariableIsSet("ORX_TESTCAM_NOBUFFER");
    return options;
}

// The bar is an eighth of the width and moves by half its own width per number: at 640 pixels it
// is 80 wide, number 1 puts it at 40, and number 16 comes to 640 and wraps to 0. The qMax() calls
// keep the bar visible and the modulus above zero on very narrow pictures.
QImage testCamFrame(const QSize &size, int number)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(60, 120, 60));
    QPainter painter(&image);
    const int bar = qMax(1, size.width() / 8);
    painter.fillRect((number * bar / 2) % qMax(1, size.width()), 0, bar, size.height(),
                     QColor(220, 220, 240));
    return image;
}

// ---- Camera ---------------------------------------------------------------------------------

TestCamControl::TestCamControl(const TestCamOptions &options, QObject *parent)
    : QCameraControl(parent), m_options(options)
{
}

void TestCamControl::setState(QCamera::State state)
{
    // Comes before the state is stored, so the camera stays as it was, and the viewfinder and the
    // capture never see it become active.
    if (state == QCamera::ActiveState && m_options.failStart) {
        emit error(QCamera::CameraError, QStringLiteral("Test camera does not start"));
        return;
    }
    if (state == m_state)
        return;
    // Stored before the signals go out, because the slot of TestCamCapture reads the state back
    // through isReadyForCapture().
    m_state = state;
    emit stateChanged(m_state);
    emit statusChanged(status());
}

QCamera::Status TestCamControl::status() const
{
    switch (m_state) {
    case QCamera::ActiveState:
        return QCamera::ActiveStatus;
    case QCamera::LoadedState:
        return QCamera::LoadedStatus;
    default:
        return QCamera::UnloadedStatus;
    }
}

void TestCamControl::setCaptureMode(QCamera::CaptureModes mode)
{
    if (m_mode == mode || !isCaptureModeSupported(mode))
        return;
    m_mode = mode;
    emit captureModeChanged(mode);
}

bool TestCamControl::isCaptureModeSupported(QCamera::CaptureModes mode) const
{
    return mode == QCamera::CaptureViewfinder || mode == QCamera::CaptureStillImage;
}

// ---- Capture --------------------------------------------------------------------------------

TestCamDestination::TestCamDestination(const TestCamOptions &options, QObject *parent)
    : QCameraCaptureDestinationControl(parent), m_options(options)
{
}

bool TestCamDestination::isCaptureDestinationSupported(
    QCameraImageCapture::CaptureDestinations d) const
{
    // Compared as a whole and not bit by bit, so file and buffer together are refused.
    return d == QCameraImageCapture::CaptureToFile
        || (m_options.buffer && d == QCameraImageCapture::CaptureToBuffer);
}

QCameraImageCapture::CaptureDestinations TestCamDestination::captureDestination() const
{
    return m_destination;
}

void TestCamDestination::setCaptureDestination(QCameraImageCapture::CaptureDestinations d)
{
    if (!isCaptureDestinationSupported(d) || d == m_destination)
        return;
    m_destination = d;
    emit captureDestinationChanged(d);
}

TestCamCapture::TestCamCapture(const TestCamOptions &options, TestCamControl *camera,
                               TestCamDestination *destination, QObject *parent)
    : QCameraImageCaptureControl(parent),
      m_options(options),
      m_camera(camera),
      m_destination(destination),
      m_resolution(options.size)
{
    connect(camera, &QCameraControl::stateChanged, this,
            [this] { emit readyForCaptureChanged(isReadyForCapture()); });
}

bool TestCamCapture::isReadyForCapture() const
{
    return m_camera->state() == QCamera::ActiveState;
}

int TestCamCapture::capture(const QString &fileName)
{
    // The id is returned before any signal about it, since delivery runs from the event loop. With
    // this as the context, a pending delivery is dropped when the control is destroyed.
    const int id = ++m_lastId;
    QTimer::singleShot(m_options.delayMs, Qt::PreciseTimer, this,
                       [this, id, fileName] { deliver(id, fileName); });
    return id;
}

void TestCamCapture::deliver(int id, const QString &fileName)
{
    // Readiness is tested now and not in capture(), so a camera stopped during the delay makes the
    // capture fail.
    if (m_options.failCapture || !isReadyForCapture()) {
        emit error(id, QCameraImageCapture::ResourceError,
                   QStringLiteral("Test camera capture failed"));
        return;
    }
    const QImage image = testCamFrame(m_resolution, id);
    emit imageExposed(id);
    emit imageCaptured(id, image);
    if (m_destination->captureDestination() & QCameraImageCapture::CaptureToBuffer)
        emit imageAvailable(id, QVideoFrame(image));
    if (m_destination->captureDestination() & QCameraImageCapture::CaptureToFile) {
        // Without a name the picture goes to the current directory, as orx-testcam-3.jpg for id 3.
        const QString path = fileName.isEmpty()
            ? QDir::current().filePath(QStringLiteral("orx-testcam-%1.jpg").arg(id))
            : fileName;
        if (image.save(path, "JPG"))
            emit imageSaved(id, path);
        else
            emit error(id, QCameraImageCapture::OutOfSpaceError,
                       QStringLiteral("Test camera could not write %1").arg(path));
    }
}

TestCamEncoder::TestCamEncoder(const TestCamOptions &options, TestCamCapture *capture,
                               QObject *parent)
    : QImageEncoderControl(parent), m_options(options), m_capture(capture)
{
    m_settings.setCodec(QStringLiteral("jpeg"));
}

QStringList TestCamEncoder::supportedImageCodecs() const
{
    return { QStringLiteral("jpeg") };
}

QString TestCamEncoder::imageCodecDescription(const QString &codec) const
{
    return codec == QLatin1String("jpeg") ? QStringLiteral("JPEG image") : QString();
}

QList<QSize> TestCamEncoder::supportedResolutions(const QImageEncoderSettings &,
                                                  bool *continuous) const
{
    if (continuous)
        *continuous = false;
    QList<QSize> sizes { QSize(640, 480), QSize(1280, 720) };
    // Avoids a duplicate: the default 640x480 gives two sizes, 800x600 a third.
    if (!sizes.contains(m_options.size))
        sizes << m_options.size;
    return sizes;
}

void TestCamEncoder::setImageSettings(const QImageEncoderSettings &settings)
{
    m_settings = settings;
    // Settings without a resolution hold an invalid size, and the capture then goes back to the
    // configured one.
    m_capture->setResolution(settings.resolution().isValid() ? settings.resolution()
                                                             : m_options.size);
}

QString TestCamSelector::deviceName(int) const
{
    return QStringLiteral("orx-testcam");
}

QString TestCamSelector::deviceDescription(int) const
{
    return QStringLiteral("ORX test camera");
}

// ---- Viewfinder -----------------------------------------------------------------------------

TestCamRenderer::TestCamRenderer(const TestCamOptions &options, TestCamControl *camera,
                                 QObject *parent)
    : QVideoRendererControl(parent), m_options(options), m_camera(camera)
{
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &TestCamRenderer::present);
    connect(camera, &QCameraControl::stateChanged, this, [this](QCamera::State state) {
        if (state == QCamera::ActiveState)
            m_timer.start();
        else
            m_timer.stop();
    });
}

void TestCamRenderer::setSurface(QAbstractVideoSurface *surface)
{
    // The old surface is stopped before it is let go. The new one is started by the next
    // present().
    if (m_surface && m_surface->isActive())
        m_surface->stop();
    m_surface = surface;
}

void TestCamRenderer::present()
{
    if (!m_surface)
        return;
    const QImage image = testCamFrame(m_options.size, ++m_frame);
    // A surface that refuses the format loses this frame and is asked again at the next tick.
    if (!m_surface->isActive()
        && !m_surface->start(QVideoSurfaceFormat(image.size(), QVideoFrame::Format_RGB32)))
        return;
    m_surface->present(QVideoFrame(image));
}

// ---- Service --------------------------------------------------------------------------------

TestCamService::TestCamService(QObject *parent)
    : QMediaService(parent), m_options(TestCamOptions::fromEnvironment())
{
    // Order matters: the capture needs the camera and the destination, and the encoder needs the
    // capture. The service is the parent and frees them all.
    m_camera = new TestCamControl(m_options, this);
    m_destination = new TestCamDestination(m_options, this);
    m_capture = new TestCamCapture(m_options, m_camera, m_destination, this);
    m_encoder = new TestCamEncoder(m_options, m_capture, this);
    m_selector = new TestCamSelector(this);
    m_renderer = new TestCamRenderer(m_options, m_camera, this);
}

QMediaControl *TestCamService::requestControl(const char *name)
{
    // Wrapped so that the names are compared by content and not by pointer. An unknown name falls
    // through to null.
    const QByteArray control(name);
    if (control == QCameraControl_iid)
        return m_camera;
    if (control == QCameraImageCaptureControl_iid)
        return m_capture;
    if (control == QCameraCaptureDestinationControl_iid)
        return m_destination;
    if (control == QImageEncoderControl_iid)
        return m_encoder;
    if (control == QVideoDeviceSelectorControl_iid)
        return m_selector;
    if (control == QVideoRendererControl_iid)
        return m_renderer;
    return nullptr;
}
