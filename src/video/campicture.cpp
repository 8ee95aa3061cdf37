/*
 * Turns a camera's JPEG into the picture that is shown and written to disk. framedFromJpeg lets
 * the decoder cut and shrink where it can, and otherwise runs crop, scaleByPercent and limitWidth
 * in that order on the whole picture. framedSize predicts the size of that slower path, so both
 * ways end at the same dimensions. The remaining functions work on a finished picture and share no
 * state.
 */
#include "campicture.h"

#include "dates.h"
#include "logging.h"
#include "pictures.h"
#include "util.h"

#include <QFont>
#include <QImageReader>
#include <QPainter>
#include <QWidget>

namespace CamPicture {

QImage crop(const QImage &picture, const QRect &frame)
{
    if (frame.width() == 0 && frame.height() == 0)
        return picture;
    if (frame.width() <= 0 || frame.height() <= 0)
        return QImage();
    return picture.copy(frame);
}

QImage scaleByPercent(const QImage &picture, int percent)
{
    if (percent == 100 || picture.isNull())
        return picture;
    // The side comes from the width alone and bounds both dimensions: 1280 x 960 at 50 gives 640 x
    // 480, but an upright 600 x 800 is fitted into 300 x 300 and becomes 225 x 300.
    const int n = picture.width() * percent / 100;
    return picture.scaled(n, n, Qt::KeepAspectRatio, Qt::FastTransformation);
}

QImage limitWidth(const QImage &picture, int maxWidth)
{
    if (picture.width() <= maxWidth)
        return picture;
    return picture.scaled(maxWidth, maxWidth, Qt::KeepAspectRatio, Qt::FastTransformation);
}

namespace {

// Below 50 the JPEG reader scales as Qt::FastTransformation does, as the pane always has.
const int FastScaling = 49;

// The size QImage::scaled gives when the picture is fitted into side x side.
QSize fittedSize(const QSize &size, int side)
{
    QSize fitted = size.scaled(side, side, Qt::KeepAspectRatio);
    // A very flat picture keeps one row: 1000 x 1 fitted into 100 would otherwise have height 0.
    return QSize(qMax(fitted.width(), 1), qMax(fitted.height(), 1));
}

// The size scaleByPercent and then limitWidth give; empty where scaleByPercent gives no
// picture.
QSize framedSize(const QSize &cut, int percent)
{
    QSize size = cut;
    if (percent != 100) {
        const int side = cut.width() * percent / 100;
        // A cut 1 pixel wide at 50 percent gives 1 * 50 / 100 = 0; fittedSize would turn that into
        // 1 x 1, where scaleByPercent gives a null picture.
        if (side <= 0)
            return QSize();
        size = fittedSize(cut, side);
    }
    return size.width() > MaxWidth ? fittedSize(size, MaxWidth) : size;
}

} // namespace

QImage framedFromJpeg(const QByteArray &jpeg, const QRect &frame, int percent,
                      QSize *cameraSize)
{
    *cameraSize = QSize();
    QSize target;
    bool cutByDecoder = false;
    const QImage read = Pictures::decodeJpeg(jpeg, [&](QImageReader &reader, const QSize &size) {
        *cameraSize = size;
        const QRect whole(QPoint(0, 0), size);
        const QRect cut = frame.width() == 0 && frame.height() == 0 ? whole : frame;
        target = framedSize(cut.size(), percent);
        // A frame reaching outside the picture is cut from the whole one, its outside black.
        if (cut.isEmpty() || target.isEmpty() || !whole.contains(cut))
            return;
        reader.setClipRect(cut);
        cutByDecoder = true;
        // The decoder scales by halves on its own; other scales cost it more than they save.
        if (target.width() * 2 <= cut.width()) {
            reader.setScaledSize(target);
            reader.setQuality(FastScaling);
        }
    });
    // The callback may have set the size before decoding failed, so it is taken back here.
    if (read.isNull()) {
        *cameraSize = QSize();
        return QImage();
    }
    // A percentage of 0 also ends here: the result is null while cameraSize stays valid, which
    // tells it from unreadable bytes.
    if (!cutByDecoder)
        return limitWidth(scaleByPercent(crop(read, frame), percent));
    return read.size() == target ? read : limitWidth(scaleByPercent(read, percent));
}

QString stampText(const QString &regno, const QDateTime &when)
{
    // One arg call fills all three places at once, so a percent sign with a digit in the
    // registration is not taken for a place.
    return QStringLiteral("%1 %2 %3")
        .arg(regno, when.toString(DisplayTimeFormat), displayDate(when.date()));
}

void stamp(QImage &picture, const QString &text, const QColor &colour, int pointSize)
{
    if (picture.isNull())
        return;
    QPainter painter(&picture);
    painter.setPen(colour);
    QFont font(QStringLiteral("Verdana"), pointSize, QFont::Bold, false);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, picture.width(), 2 * pointSize), Qt::AlignRight | Qt::AlignTop,
                     text);
}

void writeCapture(const QImage &picture, const QString &name, int number, const QString &suffix)
{
    const QString file = QStringLiteral("camim/%1-%2-ID%3%4.jpg")
                             .arg(fileNamePart(name), QString::number(picture.width()),
                                  QString::number(number), suffix);
    // A failed write is only logged; the caller gets no sign of it.
    if (!picture.save(programFile(file)))
        qCDebug(lcVideo) << "picture file not written" << file;
}

namespace {

void setBackground(QWidget *widget, const QBrush &brush)
{
    QPalette palette;
    palette.setBrush(widget->backgroundRole(), brush);
    widget->setPalette(palette);
    // Without this a child widget does not paint the brush by itself.
    widget->setAutoFillBackground(true);
}

} // namespace

void showOn(QWidget *widget, const QImage &picture)
{
    setBackground(widget, QBrush(picture));
    // The brush repeats as a texture, so a widget larger than the picture would show it tiled.
    widget->setMinimumSize(picture.size());
    widget->setMaximumSize(picture.size());
}

void clearOn(QWidget *widget)
{
    // Only the brush goes; the size fixed by showOn stays.
    setBackground(widget, QBrush());
}

QImage jpegRoundTrip(const QImage &picture)
{
    return Pictures::decode(Pictures::encode(picture));
}

} // namespace CamPicture
