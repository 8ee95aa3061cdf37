/*
 * Makes picture texts for lane rows, stores and reads them in the vintest table, and can make
 * picture writes fail on purpose. Fill the slot with putVehicle before calling failPictureWrites:
 * putVehicle sets PICT as well, so afterwards it would use up one of the planned failures and add
 * an attempt.
 */
#include "pictfixtures.h"

#include "db.h"
#include "globals.h"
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
    // The closing brace is left out, so a parser reaches the end inside the object.
    return QStringLiteral("{\"IMG1\": \"abc\"");
}

bool putVehicle(int id, const QString &regno, const QString &pict)
{
    // An update, so the slot's row must already be there. VER gets a known start, from which
    // slotVer shows a later change.
    return dbAccess()->exec(QStringLiteral("update orxR.vintest set REGNO=?, PICT=?, VER=5, "
                                           "STATUS=1, TDATE=? where ID=?"),
                            { regno, pict, QLatin1String(EntryTime), id });
}

QAny slotVehicle(int id, const QString &regno)
{
    QAny veh(QAny::Hash);
    veh.insert(QStringLiteral("ID"), QAny(id));
    veh.insert(QStringLiteral("REGNO"), regno);
    veh.insert(QStringLiteral("TDATE"), QString::fromLatin1(EntryTime));
    veh.insert(QStringLiteral("STATUS"), QAny(1));
    return veh;
}

QString slotPict(int id)
{
    return dbAccess()
        ->query(QStringLiteral("select PICT from orxR.vintest where ID=?"), { id })
        .value(0)
        .value(QStringLiteral("PICT"))
        .toString();
}

qint64 slotVer(int id)
{
    return dbAccess()
        ->query(QStringLiteral("select VER from orxR.vintest where ID=?"), { id })
        .value(0)
        .value(QStringLiteral("VER"))
        .toLongLong();
}

bool failPictureWrites(int failures)
{
    // The trigger notes the time, lowers N and fails while N is still 0 or more. With 2 failures N
    // goes from 2 to 1 and 0, both failing, then to -1, where the select finds no row and the
    // write goes through. raise(fail) stops the statement without undoing its earlier changes, so
    // the attempt and the lowered N are kept. Table names inside the trigger carry no schema, as
    // SQLite requires there.
    const char *const statements[] = {
        "create table orxR.failplan (N integer)",
        "create table orxR.attempts (T real)",
        "create trigger orxR.failpict before update of PICT on vintest begin "
        "insert into attempts values ((julianday('now') - 2440587.5) * 86400000.0); "
        "update failplan set N = N - 1; "
        "select raise(fail, 'injected') from failplan where N >= 0; end",
    };
    for (const char *statement : statements)
        if (!dbAccess()->exec(QLatin1String(statement)))
            return false;
    // The plan's row goes in last; without it the trigger finds no N and lets writes pass.
    return dbAccess()->exec(QStringLiteral("insert into orxR.failplan values (?)"), { failures });
}

QList<double> attemptTimes()
{
    const QAny rows = dbAccess()->query(QStringLiteral("select T from orxR.attempts order by rowid"));
    QList<double> times;
    for (int i = 0; i < rows.size(); ++i)
        times << rows.value(i).value(QStringLiteral("T")).toDouble();
    return times;
}

QStringList logTexts(const QString &like)
{
    QStringList texts;
    sqlToStringList(texts,
                    QStringLiteral("select LTEXT from orxL.logs where LTEXT like ? order by ID"),
                    { like });
    return texts;
}

} // namespace PictFixtures
