// The pane's pipeline (crop, scale, stamp, JPEG round trip) on 1920 x 1080 frames against a
// plain QImage::scaled of the same frame, and the process's memory after 100 and after all
// frames. Prints each target with its figure and "met" or "missed"; exit code 0 when all met.

#include "video/campicture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

namespace {

const int FrameBudgetMs = 50;
const qint64 MemoryGrowthKb = 2048;

QImage cameraFrame(int number)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 140));
    QPainter painter(&image);
    painter.fillRect((number * 48) % 1920, 0, 192, 1080, QColor(230, 200, 40));
    return image;
}

// The pane's steps for one reply: frame, PSIZE, width limit, stamp, stored JPEG and back.
QImage pipeline(const QImage &camera)
{
    QImage picture = CamPicture::crop(camera, QRect(100, 60, 1600, 900));
    picture = CamPicture::limitWidth(CamPicture::scaleByPercent(picture, 90));
    CamPicture::stamp(picture, CamPicture::stampText(QStringLiteral("LJ 12-ABC")),
                      QColor(255, 0, 0), 15);
    return CamPicture::jpegRoundTrip(picture);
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

    const QImage sample = cameraFrame(0);
    QElapsedTimer timer;
    const int sampleRuns = 50;
    timer.start();
    for (int i = 0; i < sampleRuns; ++i)
        pipeline(sample);
    const double pipelineMs = double(timer.nsecsElapsed()) / 1e6 / sampleRuns;
    timer.restart();
    for (int i = 0; i < sampleRuns; ++i)
        sample.scaled(1728, 972, Qt::KeepAspectRatio, Qt::FastTransformation);
    const double scaledMs = double(timer.nsecsElapsed()) / 1e6 / sampleRuns;

    qint64 after100 = 0;
    for (int i = 1; i <= frames; ++i) {
        pipeline(cameraFrame(i));
        if (i == qMin(100, frames))
            after100 = residentKb();
    }
    const qint64 afterAll = residentKb();

    const bool fast = pipelineMs < FrameBudgetMs;
    const bool steady = afterAll - after100 <= MemoryGrowthKb;
    out << QStringLiteral("pipeline per 1920-px frame: %1 ms (target under %2 ms): %3\n")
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
