/*
 * Tells Qt Multimedia about a single test camera and makes its service on demand. The device
 * queries are filtered by the service type, so a question about anything but a camera gets an
 * empty answer, while position and orientation are fixed.
 */
#include "testcamplugin.h"

#include "testcamservice.h"

namespace {

const char DeviceId[] = "orx-testcam";

bool isCamera(const QByteArray &service)
{
    return service == Q_MEDIASERVICE_CAMERA;
}

} // namespace

QMediaService *TestCamPlugin::create(const QString &key)
{
    return key == QLatin1String(Q_MEDIASERVICE_CAMERA) ? new TestCamService : nullptr;
}

// Takes back a service made by create(); deleting null does nothing.
void TestCamPlugin::release(QMediaService *service)
{
    delete service;
}

QByteArray TestCamPlugin::defaultDevice(const QByteArray &service) const
{
    return isCamera(service) ? QByteArray(DeviceId) : QByteArray();
}

QList<QByteArray> TestCamPlugin::devices(const QByteArray &service) const
{
    return isCamera(service) ? QList<QByteArray> { DeviceId } : QList<QByteArray>();
}

QString TestCamPlugin::deviceDescription(const QByteArray &service, const QByteArray &device)
{
    return isCamera(service) && device == DeviceId ? QStringLiteral("ORX test camera") : QString();
}

QCamera::Position TestCamPlugin::cameraPosition(const QByteArray &) const
{
    return QCamera::FrontFace;
}

int TestCamPlugin::cameraOrientation(const QByteArray &) const
{
    return 0;
}
