/*
 * Names the lane pictures and finds which of the two a picture Hash holds by looking for a digit
 * in each entry name.
 */
#include "pictrecord.h"

namespace Pict {

QString pictureName(int n)
{
    return QStringLiteral("IMG%1").arg(n);
}

bool isPictureKey(const QString &name, int n)
{
    return name.contains(QString::number(n));
}

Presence presence(const QAny &pictures)
{
    Presence found;
    const QStringList names = pictures.keys();
    for (const QString &name : names) {
        if (pictures.value(name).toString().isEmpty())
            continue;
        // One name can count for both: "IMG12" contains 1 and 2.
        found.first = found.first || isPictureKey(name, 1);
        found.second = found.second || isPictureKey(name, 2);
    }
    return found;
}

} // namespace Pict
