// The network camera pane's pipeline on the camera's 1920 x 1080 JPEG frames (the frame cut
// out by the decoder and scaled, the stamp, the stored JPEG, the picture scaled into the
// pane) against a plain QImage::scaled of the same frame, and the process's memory
// after 100 and after all frames. Prints each target with its figure and "met" or "missed";
// exit code 0 when all are met.

#include "pictures.h"
#include "video/campicture.h"

#include <QBuffer>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

namespace {

const double FrameBudgetMs = 8;
const QSize PaneArea(864, 486);
const int CameraFrames = 8;
const qint64 MemoryGrowthKb = 2048;

QImage cameraFrame(int number)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 140));
    QPainter painter(&image);
    painter.fillRect((number * 48) % 1920, 0, 192, 1080, QColor(230, 200, 40));
    return image;
}

QByteArray cameraJpeg(int number)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    cameraFrame(number).save(&buffer, "JPG");
    return bytes;
}

// The pane's steps for one reply (src/video/formcam): frame and PSIZE, width limit, stamp,
// stored JPEG, the picture shown.
QImage pipeline(const QByteArray &camera)
{
    QSize cameraSize;
    QImage picture = CamPicture::framedFromJpeg(camera, QRect(100, 60, 1600, 900), 90, &cameraSize);
    CamPicture::stamp(picture, CamPicture::stampText(QStringLiteral("LJ 12-ABC")),
                      QColor(255, 0, 0), 15);
    if (Pictures::encode(picture).isEmpty())
        return QImage();
    return picture.scaled(PaneArea, Qt::KeepAspectRatio, Qt::FastTransformation);
}

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

const char *verdict(bool met)
{
    return met ? "met" : "missed";
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int framesAt = arguments.indexOf(QStringLiteral("--frames"));
    const int frames = framesAt > 0 ? arguments.value(framesAt + 1).toInt() : 10000;
    QTextStream out(stdout);

    QList<QByteArray> camera;
    for (int i = 0; i < CameraFrames; ++i)
        camera.append(cameraJpeg(i));
    const QImage sample = cameraFrame(0);
    QElapsedTimer timer;
    const int sampleRuns = 50;
    for (int i = 0; i < 5; ++i)
        pipeline(camera.at(i % CameraFrames));
    timer.start();
    for (int i = 0; i < sampleRuns; ++i)
        pipeline(camera.at(i % CameraFrames));
    const double pipelineMs = double(timer.nsecsElapsed()) / 1e6 / sampleRuns;
    timer.restart();
    for (int i = 0; i < sampleRuns; ++i)
        sample.scaled(1728, 972, Qt::KeepAspectRatio, Qt::FastTransformation);
    const double scaledMs = double(timer.nsecsElapsed()) / 1e6 / sampleRuns;

    qint64 after100 = 0;
    for (int i = 1; i <= frames; ++i) {
        pipeline(camera.at(i % CameraFrames));
        if (i == qMin(100, frames))
            after100 = residentKb();
    }
    const qint64 afterAll = residentKb();

    const bool fast = pipelineMs <= FrameBudgetMs;
    const bool steady = afterAll - after100 <= MemoryGrowthKb;
    out << QStringLiteral("pipeline per 1920-px frame: %1 ms (target <= %2 ms): %3\n")
               .arg(pipelineMs, 0, 'f', 2)
               .arg(FrameBudgetMs)
               .arg(QLatin1String(verdict(fast)));
    out << QStringLiteral("QImage::scaled of the same frame: %1 ms, pipeline / scaled = %2\n")
               .arg(scaledMs, 0, 'f', 2)
               .arg(scaledMs > 0 ? pipelineMs / scaledMs : 0.0, 0, 'f', 1);
    out << QStringLiteral("memory after %1 frames %2 kB, after 100 %3 kB, growth %4 kB (target "
                          "within %5 kB): %6\n")
               .arg(frames)
               .arg(afterAll)
               .arg(after100)
               .arg(afterAll - after100)
               .arg(MemoryGrowthKb)
               .arg(QLatin1String(verdict(steady)));
    out.flush();
    return fast && steady ? 0 : 1;
}
