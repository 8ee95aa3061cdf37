#include "campicture.h"

#include "pictures.h"

#include <QFont>
#include <QPainter>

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
        .arg(regno, when.toString(QStringLiteral("hh:mm")),
             when.toString(QStringLiteral("dd.MM.yy")));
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

QImage jpegRoundTrip(const QImage &picture)
{
    return Pictures::decode(Pictures::encode(picture));
}

} // namespace CamPicture
