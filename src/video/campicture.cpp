#include "campicture.h"

#include "logging.h"
#include "pictures.h"
#include "util.h"

#include <QFont>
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
    const int n = picture.width() * percent / 100;
    return picture.scaled(n, n, Qt::KeepAspectRatio, Qt::FastTransformation);
}

QImage limitWidth(const QImage &picture, int maxWidth)
{
    if (picture.width() <= maxWidth)
        return picture;
    return picture.scaled(maxWidth, maxWidth, Qt::KeepAspectRatio, Qt::FastTransformation);
}

QString stampText(const QString &regno, const QDateTime &when)
{
    return QStringLiteral("%1 %2 %3")
        .arg(regno, when.toString(QStringLiteral("hh:mm")), displayDate(when.date()));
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
                             .arg(name)
                             .arg(picture.width())
                             .arg(number)
                             .arg(suffix);
    if (!picture.save(programFile(file)))
        qCDebug(lcVideo) << "picture file not written" << file;
}

namespace {

void setBackground(QWidget *widget, const QBrush &brush)
{
    QPalette palette;
    palette.setBrush(widget->backgroundRole(), brush);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

void showOn(QWidget *widget, const QImage &picture)
{
    setBackground(widget, QBrush(picture));
    widget->setMinimumSize(picture.size());
    widget->setMaximumSize(picture.size());
}

void clearOn(QWidget *widget)
{
    setBackground(widget, QBrush());
}

QImage jpegRoundTrip(const QImage &picture)
{
    return Pictures::decode(Pictures::encode(picture));
}

} // namespace CamPicture
