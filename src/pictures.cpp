#include "pictures.h"

#include "globals.h"
#include "logging.h"
#include "record/pictrecord.h"
#include "record/vehrecord.h"
#include "util.h"
#include "utilveh.h"
#include "writeoutcome.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QImageWriter>

namespace Pictures {

namespace {

const int MaxExecutions = 4;
const int RetryPauseMs = 100;
const int MaxSide = 8192;
const int DefaultMaxTextBytes = 8 * 1024 * 1024;

// An invalid or non-object PICT counts as an empty object; the member is set in place, so a
// member another writer stored a moment ago stays. Only while the vehicle is in inspection, and
// the version is raised, so that every workstation's poll sees the pictures change.
const char MergeStatement[]
    = "update orxR.vintest set PICT=json_set(case when json_valid(PICT)=0 then '{}' "
      "when json_type(PICT)='object' then PICT else '{}' end, ?, ?), VER=VER+1 "
      "where ID=? and REGNO=? and TDATE=? and STATUS=1";
const char ReadBackQuery[]
    = "select REGNO, TDATE, STATUS, case when json_valid(PICT) then "
      "coalesce(length(json_extract(PICT, ?)), -1) else -1 end as LEN from orxR.vintest where ID=?";

QString memberPath(const QString &name)
{
    return QStringLiteral("$.") + name;
}

qint64 recordId(const QAny &veh)
{
    return veh.value(QStringLiteral("ID")).toLongLong();
}

QString registration(const QAny &veh)
{
    return veh.value(QStringLiteral("REGNO")).toString();
}

QString entryTime(const QAny &veh)
{
    return veh.value(QStringLiteral("TDATE")).toString();
}

// Up to four executions, 100 ms apart with events processed; the failed ones before the last.
bool executeMerge(const QVariantList &values, int *repetitions)
{
    *repetitions = 0;
    for (int execution = 1;; ++execution) {
        if (dbAccess()->exec(QLatin1String(MergeStatement), values))
            return true;
        if (execution == MaxExecutions)
            return false;
        ++*repetitions;
        waitMs(RetryPauseMs);
    }
}

// Why a row does not take the vehicle's pictures.
enum class RowRefusal { None, OtherVehicle, Closed };

// What the vehicle's row holds under the name after a write: the text, something else, or
// unknown (the read failed); refusal is set when the row holds another vehicle now, or this one
// closed.
HeldAnswer heldPicture(const QAny &veh, const QString &name, const QString &text,
                       RowRefusal *refusal)
{
    const QAny rows = dbAccess()->answeredQuery(QLatin1String(ReadBackQuery),
                                                { memberPath(name), recordId(veh) });
    if (rows.type() != QAny::List)
        return HeldAnswer::Unread;
    if (rows.size() != 1)
        return HeldAnswer::NotHeld;
    const QAny row = rows.value(0);
    if (row.value(QStringLiteral("REGNO")).toString() != registration(veh)
        || row.value(QStringLiteral("TDATE")).toString() != entryTime(veh)) {
        *refusal = RowRefusal::OtherVehicle;
        return HeldAnswer::NotHeld;
    }
    if (row.value(QStringLiteral("STATUS")).toLongLong() != StatusInInspection) {
        *refusal = RowRefusal::Closed;
        return HeldAnswer::NotHeld;
    }
    return row.value(QStringLiteral("LEN")).toLongLong() == text.size() ? HeldAnswer::Held
                                                                        : HeldAnswer::NotHeld;
}

// Writes text under name into the vehicle's row; the read-back of REGNO and the member's
// length decides the outcome, also when the write's answer was lost. The write sets one
// member, so a second one never makes a second copy.
Result merge(const QAny &veh, const QString &name, const QString &text)
{
    Result result;
    const bool answered
        = executeMerge({ memberPath(name), text, recordId(veh), registration(veh), entryTime(veh) },
                       &result.repetitions);
    RowRefusal refusal = RowRefusal::None;
    // A local statement that failed stored nothing.
    const WriteOutcome outcome = settleWrite(
        answered, [&] { return heldPicture(veh, name, text, &refusal); },
        !answered && dbAccess()->useLocal);
    if (refusal == RowRefusal::OtherVehicle)
        result.outcome = Outcome::NotHeld;
    else if (refusal == RowRefusal::Closed)
        result.outcome = Outcome::Closed;
    else if (outcome == WriteOutcome::Stored)
        result.outcome = Outcome::Stored;
    else
        result.outcome = outcome == WriteOutcome::NotKnown ? Outcome::NotKnown : Outcome::Failed;
    return result;
}

void logResult(const QAny &veh, const Result &result, const char *success, const char *failure)
{
    const bool stored = result.outcome == Outcome::Stored;
    const QString line
        = QLatin1String(stored ? success : failure).arg(registration(veh)).arg(result.repetitions);
    qCDebug(lcVideo).noquote() << '"' + line + '"';
    dbAccess()->log(line, stored ? LogResult : LogError);
}

// A vehicle the statement can name: an ID of 1 or more and a registration; an empty one would
// match a free slot.
bool namesVehicle(const QAny &veh)
{
    return recordId(veh) >= 1 && !registration(veh).isEmpty();
}

} // namespace

QAny read(qint64 id, Source source)
{
    if (id < 1)
        return QAny(QAny::Invalid);
    const QString sql = source == Source::Archive
        ? QStringLiteral("select PICT from orxR.testres where ID=?")
        : QStringLiteral("select PICT from orxR.vintest where ID=?");
    const QAny rows = dbAccess()->answeredQuery(sql, { id });
    if (rows.type() != QAny::List)
        return QAny(QAny::Null);
    if (rows.size() != 1)
        return QAny(QAny::Invalid);
    const QAny pictures
        = QAny::fromJson(rows.value(0).value(QLatin1String(Pict::Column)).toString());
    return pictures.type() == QAny::Hash ? pictures : QAny(QAny::Invalid);
}

bool haveBoth(const QAny &pictures)
{
    const Pict::Presence found = Pict::presence(pictures);
    return found.first && found.second;
}

Result store(const QAny &veh, const QString &name, const QString &text)
{
    if (!namesVehicle(veh))
        return {};
    if (!isPictureName(name) || decode(text).isNull()) {
        qCWarning(lcVideo) << "Pictures::store() refused a picture for" << registration(veh)
                           << "under" << name.left(32);
        return { Outcome::Refused, 0 };
    }
    const Result result = merge(veh, name, text);
    logResult(veh, result, "slika shranjena: %1 R-%2", "Napaka shranjevanja slike: %1 R-%2");
    return result;
}

Result clear(const QAny &veh, int which)
{
    if (!namesVehicle(veh))
        return {};
    const QString digit = which == 0 ? QStringLiteral("1") : QStringLiteral("2");
    const QAny pictures = read(recordId(veh));
    // What could not be read cannot be emptied.
    if (pictures.type() == QAny::Null)
        return { Outcome::Failed, 0 };
    QString name;
    for (const QString &key : pictures.keys())
        if (key.contains(digit))
            name = key;
    if (name.isEmpty())
        return {};
    if (!isPictureName(name))
        return { Outcome::Refused, 0 };
    const Result result = merge(veh, name, QString(""));
    logResult(veh, result, "slika izbrisana: %1 R-%2", "Napaka brisanja slike: %1 R-%2");
    return result;
}

QString failureText(const Result &result, bool emptying)
{
    switch (result.outcome) {
    case Outcome::Stored:
    case Outcome::Skipped:
        return QString();
    case Outcome::NotHeld:
        return vehicleNotThereText();
    case Outcome::Closed:
        return inspectionClosedText();
    case Outcome::Refused:
        return QCoreApplication::translate("Pictures", "Slika ni veljavna in ni shranjena!");
    case Outcome::NotKnown:
        return writeOutcomeText(WriteOutcome::NotKnown,
                                QCoreApplication::translate("Pictures", "Slika"), QString());
    case Outcome::Failed:
        break;
    }
    return emptying ? QCoreApplication::translate("Pictures", "Slika ni izbrisana!")
                    : QCoreApplication::translate("Pictures", "Slika ni shranjena!");
}

void reportFailure(const Result &result, bool emptying)
{
    const QString text = failureText(result, emptying);
    if (!text.isEmpty())
        showOnBanner(text, LogError);
}

QImage decode(const QString &text)
{
    if (text.isEmpty() || text.size() > maxTextBytes())
        return QImage();
    return decodeJpeg(QByteArray::fromBase64(text.toLatin1()));
}

QImage decodeJpeg(QByteArray bytes)
{
    return decodeJpeg(std::move(bytes), ReadPlan());
}

QImage decodeJpeg(QByteArray bytes, const ReadPlan &plan)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.width() > MaxSide || size.height() > MaxSide)
        return QImage();
    if (plan)
        plan(reader, size);
    return reader.read();
}

QString encode(const QImage &image)
{
    if (image.isNull())
        return QString();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG"))
        return QString();
    return QString::fromLatin1(bytes.toBase64());
}

int maxTextBytes()
{
    return programSetting(QStringLiteral("PICT/MAXBYTES"), DefaultMaxTextBytes).toInt();
}

bool isPictureName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return false;
    return true;
}

} // namespace Pictures
