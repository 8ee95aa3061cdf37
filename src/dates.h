#pragma once

#include <QString>
#include <QValidator>

class QDate;
class QDateTime;
class QDateTimeEdit;
class QKeyEvent;
class QTime;

// The station's dates in one place: how they are shown, printed and stored, and how a typed
// date is read. The box itself is TypedDateEdit (typeddateedit.h), its set-up and marking
// dateboxes.h.

// ---- Dates shown and printed ----------------------------------------------------------------
// Every date a station reads, on screen and on paper, is dd.MM.yyyy, with hh:mm where a time
// belongs; stored texts keep their own formats (below).

extern const QString DisplayDateFormat; // "dd.MM.yyyy"
extern const QString DisplayTimeFormat; // "hh:mm"
extern const QString DisplayDateTimeFormat; // "dd.MM.yyyy hh:mm"
// Empty for an invalid date.
QString displayDate(const QDate &date);
QString displayDateTime(const QDateTime &at);
// A stored date ("yyyy-MM-dd") or time stamp ("yyyy-MM-dd hh:mm" with or without seconds, or
// with a "T") in the display format; any other text unchanged.
QString displayStoredDate(const QString &text);

// ---- Dates stored ---------------------------------------------------------------------------
// A record's date, time of day and time stamp, compared as texts.

extern const QString StoredDateFormat; // "yyyy-MM-dd"
extern const QString StoredTimeFormat; // "hh:mm:ss"
extern const QString StoredDateTimeFormat; // "yyyy-MM-dd hh:mm:ss"

// A first registration in either form a record carries it, "yyyy-MM-dd" or "dd.MM.yyyy"; a
// text with neither separator reads as fallback.
QDate readFirstRegistration(const QString &text, const QDate &fallback);

// ---- Typed dates ----------------------------------------------------------------------------

// Reading a date box's text as one whole date in its display format, or its digits alone
// ("31.12.2026", "1.5.2020", "31122026"): a day that does not exist or lies outside the box's
// range reads as no date. A box that shows a time of day and was given a time for a day typed
// alone reads "12.05.2020" as that day at that time.
namespace TypedDate {
QDateTime read(const QDateTimeEdit *edit, const QString &text);
void setTimeOfDayAlone(QDateTimeEdit *edit, const QTime &time);
// Invalid while the box takes no day alone.
QTime timeOfDayAlone(const QDateTimeEdit *edit);
// Acceptable for the "not set" text or a date read in range, Intermediate for anything else,
// which the box keeps as typed.
QValidator::State judge(const QDateTimeEdit *edit, const QString &text);
// A key that types into the text rather than moving between the box's sections.
bool typesText(const QKeyEvent *event);
} // namespace TypedDate
