/*
 * Gives Qt Multimedia its way into the test camera: a factory for the service and, next to it,
 * interfaces that describe the device without a service having to exist. Each of these interfaces
 * is also named in Q_INTERFACES, which qobject_cast needs to find it.
 */
#pragma once

#include <QMediaServiceProviderPlugin>

// The camera plugin: one device, "orx-testcam".
class TestCamPlugin : public QMediaServiceProviderPlugin,
                      public QMediaServiceSupportedDevicesInterface,
                      public QMediaServiceDefaultDeviceInterface,
                      public QMediaServiceCameraInfoInterface
{
    Q_OBJECT
    Q_INTERFACES(QMediaServiceSupportedDevicesInterface)
    Q_INTERFACES(QMediaServiceDefaultDeviceInterface)
    Q_INTERFACES(QMediaServiceCameraInfoInterface)
    Q_PLUGIN_METADATA(IID "org.qt-project.qt.mediaserviceproviderfactory/5.0" FILE
                          "orx-testcam.json")

public:
    // Gives null for a key other than the camera service's.
    QMediaService *create(const QString &key) override;
    void release(QMediaService *service) override;

    QByteArray defaultDevice(const QByteArray &service) const override;
    QList<QByteArray> devices(const QByteArray &service) const override;
    QString deviceDescription(const QByteArray &service, const QByteArray &device) override;
    QCamera::Position cameraPosition(const QByteArray &device) const override;
    int cameraOrientation(const QByteArray &device) const override;
};
