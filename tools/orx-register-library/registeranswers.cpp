/*
 * Turns a register operation and its parameters into the text of a fixture file, and stores sent
 * records as numbered JSON files. answer() lets documentFor() choose the file by operation, with
 * the key value reduced to a plain file name part. A null text means "no such document" all the
 * way up: it starts the second search by VIN, then the fallback to notfound.xml, and finally tells
 * the caller that nothing was found. No state is kept between calls, so edited fixtures take
 * effect at the next one.
 */
#include "registeranswers.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace RegisterAnswers {

namespace {

// A key as part of a file name: letters and digits only, so no value names another path.
QString fileKey(const QString &value)
{
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9]"));
    // "LJ AB-123" becomes "LJAB123", so spellings that differ only in spaces or dashes share one
    // fixture.
    return QString(value).remove(other);
}

QString readDocument(const QString &folder, const QString &name)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString keyedDocument(const QString &folder, const QString &prefix, const QString &value)
{
    const QString key = fileKey(value);
    // A value without letters or digits counts as not found, rather than naming a file such as
    // "sifrant-.xml".
    return key.isEmpty() ? QString() : readDocument(folder, prefix + key + QLatin1String(".xml"));
}

QString documentFor(const QString &folder, const QString &operation,
                    const QMap<QString, QString> &params)
{
    if (operation == QLatin1String("GetLoginInfo"))
        return readDocument(folder, QStringLiteral("login.xml"));
    if (operation == QLatin1String("GetSifrantMrvl"))
        return keyedDocument(folder, QStringLiteral("sifrant-"), params.value("ids"));
    if (operation == QLatin1String("GetPodatkiMrvl")) {
        // The registration goes first. A blank one also gives null, so a query by VIN alone
        // reaches the second search.
        const QString byReg
            = keyedDocument(folder, QStringLiteral("podatki-"), params.value("reg"));
        return byReg.isNull()
            ? keyedDocument(folder, QStringLiteral("podatki-"), params.value("vin"))
            : byReg;
    }
    if (operation == QLatin1String("GetDodatnoMrvl"))
        return keyedDocument(folder, QStringLiteral("dodatno-"), params.value("id"));
    if (operation == QLatin1String("GetZapisnikMrvl"))
        return keyedDocument(folder, QStringLiteral("zapisnik-"), params.value("ids"));
    if (operation == QLatin1String("SetZapisnikMrvl"))
        return readDocument(folder, QStringLiteral("potrditev.xml"));
    // An unknown operation ends like a missing document, with notfound.xml.
    return QString();
}

} // namespace

QString defaultFolder()
{
    return QStringLiteral(ORX_REGISTER_DATA);
}

QString answer(const QString &folder, const QString &operation,
               const QMap<QString, QString> &params)
{
    const QString document = documentFor(folder, operation, params);
    return document.isNull() ? readDocument(folder, QStringLiteral("notfound.xml")) : document;
}

bool recordSent(const QString &folder, const QString &ids, const QString &xmlfs)
{
    QDir dir(folder);
    // Makes the folder with its parents, and succeeds when it already exists.
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    // The pattern "sent-*.json" also lets through names such as "sent-old.json", which this
    // expression leaves out of the numbering.
    static const QRegularExpression numbered(QStringLiteral("^sent-(\\d+)\\.json$"));
    int last = 0;
    const QStringList names = dir.entryList({ QStringLiteral("sent-*.json") }, QDir::Files);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = numbered.match(name);
        if (match.hasMatch())
            last = qMax(last, match.captured(1).toInt());
    }
    // One above the highest number found, so gaps stay open: with sent-0001.json and
    // sent-0007.json the next is sent-0008.json. Four digits are a minimum; 9999 is followed by
    // 10000.
    QFile file(dir.filePath(QStringLiteral("sent-%1.json").arg(last + 1, 4, 10, QLatin1Char('0'))));
    // NewOnly refuses an existing file, so if another process took the same number first, this
    // call fails and that record is kept.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QJsonObject record { { QStringLiteral("ids"), ids }, { QStringLiteral("xmlfs"), xmlfs } };
    const QByteArray bytes = QJsonDocument(record).toJson();
    return file.write(bytes) == bytes.size();
}

} // namespace RegisterAnswers
