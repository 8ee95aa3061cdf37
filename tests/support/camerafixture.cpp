/*
 * Starts the camera tool as a child process on a port the system picks, learns that port from its
 * ready line and collects its request log. Output is read when start, stop or requests runs; all
 * three go through one reader, which keeps the full text and cuts the request lines out of it.
 */
#include "camerafixture.h"

#include "testsupport.h"

#include <QRegularExpression>

CameraFixture::~CameraFixture()
{
    stop();
}

bool CameraFixture::start(const QStringList &arguments, const QString &password)
{
    m_output.clear();
    m_pending.clear();
    m_requests.clear();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without this, a password set in the test's own environment would reach the camera even when
    // none was asked for.
    environment.remove(QStringLiteral("ORX_CAMERA_PASSWORD"));
    if (!password.isEmpty())
        environment.insert(QStringLiteral("ORX_CAMERA_PASSWORD"), password);
    m_process.setProcessEnvironment(environment);
    m_process.start(TestSupport::toolPath(QStringLiteral("orx-camera")),
                    QStringList { QStringLiteral("--port"), QStringLiteral("0") } + arguments);
    if (!m_process.waitForStarted(5000))
        return false;
    const QRegularExpression ready(QStringLiteral("ready on 127\\.0\\.0\\.1:(\\d+)"));
    while (m_process.waitForReadyRead(5000)) {
        readOutput();
        const auto match = ready.match(QString::fromUtf8(m_output));
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            return true;
        }
    }
    return false;
}

void CameraFixture::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished(3000);
    readOutput();
}

QString CameraFixture::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/snap.jpg").arg(m_port);
}

QStringList CameraFixture::requests()
{
    readOutput();
    return m_requests;
}

void CameraFixture::readOutput()
{
    const QByteArray bytes = m_process.readAll();
    m_output += bytes;
    m_pending += bytes;
    // Output arrives in arbitrary pieces, so only text up to the last newline is split: of "a GET
    // /x\nb GE" the first line is recorded and "b GE" waits for its remainder.
    const int end = m_pending.lastIndexOf('\n');
    if (end < 0)
        return;
    for (const QByteArray &line : m_pending.left(end).split('\n'))
        if (line.contains(" GET "))
            m_requests << QString::fromUtf8(line.trimmed());
    m_pending.remove(0, end + 1);
}
