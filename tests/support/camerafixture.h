#pragma once

#include <QProcess>
#include <QStringList>

// Runs tools/orx-camera on a free loopback port with the given options and stops it; its log
// lines (one per request) are collected.
class CameraFixture
{
public:
    CameraFixture() = default;
    ~CameraFixture();
    CameraFixture(const CameraFixture &) = delete;
    CameraFixture &operator=(const CameraFixture &) = delete;

    // The password of the login, if any, goes through the environment, never the arguments.
    bool start(const QStringList &arguments = {}, const QString &password = QString());
    void stop();
    // "http://127.0.0.1:<port>/snap.jpg".
    QString url() const;
    // The request lines logged so far.
    QStringList requests();
    // Everything the camera wrote.
    QByteArray output() const { return m_output; }

private:
    void readOutput();

    QProcess m_process;
    quint16 m_port = 0;
    QByteArray m_output;
    QStringList m_requests;
    QByteArray m_pending;
};
