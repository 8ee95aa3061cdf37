#include "pictfixtures.h"

#include "qany.h"
#include "util.h"

#include "record/pictrecord.h"

#include <QColor>
#include <QImage>

namespace PictFixtures {

namespace {

QString pictJson(std::initializer_list<std::pair<QString, QString>> pictures)
{
    QAny hash(QAny::Hash);
    for (const auto &picture : pictures)
        hash[picture.first] = QAny(picture.second);
    return hash.toJson();
}

} // namespace

QString jpegBase64(int width, int height, unsigned rgb)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(rgb));
    QString text;
    imageToBase64(image, text);
    return text;
}

QString twoPictures()
{
    return pictJson({ { Pict::pictureName(1), jpegBase64(64, 48, 0x3060c0) },
                      { Pict::pictureName(2), jpegBase64(64, 48, 0xc06030) } });
}

QString onePictureAndEmpty()
{
    return pictJson({ { Pict::pictureName(1), jpegBase64(64, 48, 0x3060c0) },
                      { Pict::pictureName(2), QString() } });
}

QString combinedKey()
{
    return pictJson({ { QStringLiteral("IMG12"), jpegBase64(64, 48, 0x30c060) } });
}

QString invalidJson()
{
    return QStringLiteral("{\"IMG1\": \"abc\"");
}

} // namespace PictFixtures
