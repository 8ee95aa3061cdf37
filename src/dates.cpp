/*
 * Formats dates for display and storage, and reads typed text back into dates. Stored texts are
 * recognised by a strict pattern and shown unchanged when they don't fit it. For a date box,
 * TypedDate::read handles the "not set" text first, then tries the box's display format, then a
 * day alone, and last checks the range; judge() builds on that result. The time used for a day
 * alone travels with the box as a property, so no separate state is kept.
 */
#include "dates.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QRegularExpression>

// ---- Dates shown and printed ----------------------------------------------------------------

const QString DisplayDateFormat = QStringLiteral("dd.MM.yyyy");
const QString DisplayTimeFormat = QStringLiteral("hh:mm");
const QString DisplayDateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm");

QString displayDate(const QDate &date)
{
    return date.isValid() ? date.toString(DisplayDateFormat) : QString();
}

QString displayDateTime(const QDateTime &at)
{
    return at.isValid() ? at.toString(DisplayDateTimeFormat) : QString();
}

// Seconds and fractions are dropped: "2024-05-01T08:15:30" becomes "01.05.2024 08:15". The pattern
// checks the shape alone, so "2024-02-30" or an hour of 25 passes it, fails the conversion and
// comes back as stored.
QString displayStoredDate(const QString &text)
{
    static const QRegularExpression stored(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2})(?:[ T](\d{2}:\d{2})(?::\d{2}(?:\.\d+)?)?)?$)"));
    const QRegularExpressionMatch match = stored.match(text);
    if (!match.hasMatch())
        return text;
    const QDate date = QDate::fromString(match.captured(1), StoredDateFormat);
    if (!date.isValid())
        return text;
    if (match.captured(2).isEmpty())
        return displayDate(date);
    const QTime time = QTime::fromString(match.captured(2), QStringLiteral("hh:mm"));
    return time.isValid() ? displayDateTime(QDateTime(date, time)) : text;
}

// ---- Dates stored ---------------------------------------------------------------------------

const QString StoredDateFormat = QStringLiteral("yyyy-MM-dd");
const QString StoredTimeFormat = QStringLiteral("hh:mm:ss");
const QString StoredDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The fallback is for a text with neither separator, an empty one included. A text that has a
// separator but is no date gives an invalid date instead, so callers must still check validity.
QDate readFirstRegistration(const QString &text, const QDate &fallback)
{
    if (text.contains(QLatin1Char('-')))
        return QDate::fromString(text, StoredDateFormat);
    if (text.contains(QLatin1Char('.')))
        return QDate::fromString(text, DisplayDateFormat);
    return fallback;
}

// ---- Typed dates ----------------------------------------------------------------------------

namespace {

// "dd.MM.yyyy hh:mm" read as "d.M.yyyy h:m": one digit or two for a day, month, hour or minute.
QString lenientFormat(QString format)
{
    for (const char *field : { "dd", "MM", "hh", "HH", "mm", "ss" })
        format.replace(QLatin1String(field), QLatin1String(field).left(1));
    return format;
}

// The display format without its separators: "ddMMyyyy", "ddMMyyyyhhmm".
QString digitFormat(QString format)
{
    format.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
    return format;
}

bool onlyDigits(const QString &text)
{
    return QRegularExpression(QStringLiteral("^[0-9]+$")).match(text).hasMatch();
}

const char TimeOfDayAloneProperty[] = "timeOfDayAlone";

QDateTime readInFormat(const QString &format, const QString &text)
{
    const QString digits = digitFormat(format);
    // Digits carry no separators, so their number must match the format exactly: with "ddMMyyyy",
    // "31122026" is read and "3112026" is refused instead of being split by guesswork.
    if (onlyDigits(text))
        return text.size() == digits.size() ? QDateTime::fromString(text, digits) : QDateTime();
    return QDateTime::fromString(text, lenientFormat(format));
}

bool showsTimeOfDay(const QDateTimeEdit *edit)
{
    return edit->displayedSections() & QDateTimeEdit::TimeSections_Mask;
}

// With 06:00 set for a day alone, "12.05.2020" fails "dd.MM.yyyy hh:mm", is read as a day and
// becomes 12.05.2020 06:00.
QDateTime readWhole(const QDateTimeEdit *edit, const QString &text)
{
    const QDateTime at = readInFormat(edit->displayFormat(), text);
    const QTime dayAlone = TypedDate::timeOfDayAlone(edit);
    if (at.isValid() || !showsTimeOfDay(edit) || !dayAlone.isValid())
        return at;
    const QDate day = readInFormat(DisplayDateFormat, text).date();
    return day.isValid() ? QDateTime(day, dayAlone) : QDateTime();
}

bool isNotSet(const QDateTimeEdit *edit, const QString &text)
{
    // Without the first test an empty text would equal an empty special text and be read as the
    // minimum date.
    return !edit->specialValueText().isEmpty() && text == edit->specialValueText();
}

} // namespace

namespace TypedDate {

QDateTime read(const QDateTimeEdit *edit, const QString &text)
{
    if (isNotSet(edit, text))
        return edit->minimumDateTime();
    QDateTime at = readWhole(edit, text.trimmed());
    if (!at.isValid())
        return QDateTime();
    // A box that shows no time of day keeps the time it holds.
    if (!showsTimeOfDay(edit))
        at.setTime(edit->time());
    // Compared after the time is settled, since the limits carry a time of day as well.
    if (at < edit->minimumDateTime() || at > edit->maximumDateTime())
        return QDateTime();
    return at;
}

void setTimeOfDayAlone(QDateTimeEdit *edit, const QTime &time)
{
    edit->setProperty(TimeOfDayAloneProperty, time);
}

QTime timeOfDayAlone(const QDateTimeEdit *edit)
{
    // A box without the property gives an invalid time, which readWhole takes as no day alone
    // accepted.
    return edit->property(TimeOfDayAloneProperty).toTime();
}

QValidator::State judge(const QDateTimeEdit *edit, const QString &text)
{
    return read(edit, text).isValid() ? QValidator::Acceptable : QValidator::Intermediate;
}

// Shift and the keypad are let through because they take part in typing; Ctrl, Alt or Meta makes
// the key a shortcut. Arrows, Tab and Enter give no single printable character.
bool typesText(const QKeyEvent *event)
{
    if (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return false;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    const QString text = event->text();
    return text.size() == 1 && text.at(0).isPrint();
}

} // namespace TypedDate
