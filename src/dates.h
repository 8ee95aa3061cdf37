#pragma once

#include <QString>
#include <QValidator>

#include <functional>

class QDate;
class QDateEdit;
class QDateTime;
class QDateTimeEdit;
class QKeyEvent;

// The station's dates in one place: how they are shown and printed, how a typed date is read,
// and how a date box is set up and marked. The box itself is TypedDateEdit (typeddateedit.h).

// ---- Dates shown and printed ----------------------------------------------------------------
// Every date a station reads, on screen and on paper, is dd.MM.yyyy, with hh:mm where a time
// belongs; stored texts keep their own formats ("yyyy-MM-dd hh:mm:ss").

extern const QString DisplayDateFormat;
extern const QString DisplayDateTimeFormat;
// Empty for an invalid date.
QString displayDate(const QDate &date);
QString displayDateTime(const QDateTime &at);
// A stored date ("yyyy-MM-dd") or time stamp ("yyyy-MM-dd hh:mm" with or without seconds, or
// with a "T") in the display format; any other text unchanged.
QString displayStoredDate(const QString &text);

// ---- Typed dates ----------------------------------------------------------------------------

// Reading a date box's text as one whole date in its display format, or its digits alone
// ("31.12.2026", "1.5.2020", "31122026"): a day that does not exist or lies outside the box's
// range reads as no date.
namespace TypedDate {
QDateTime read(const QDateTimeEdit *edit, const QString &text);
// Acceptable for the "not set" text or a date read in range, Intermediate for anything else,
// which the box keeps as typed.
QValidator::State judge(const QDateTimeEdit *edit, const QString &text);
// A key that types into the text rather than moving between the box's sections.
bool typesText(const QKeyEvent *event);
} // namespace TypedDate

// ---- Date boxes -----------------------------------------------------------------------------

// The dates a station's records can carry, for a box that has no narrower range of its own.
void setStationDateRange(QDateTimeEdit *edit);

// A date box shown as dd.MM.yyyy in the range from minimum to today, whose calendar opens at
// the month of today while the box holds its minimum (the "not set" date).
void setUpDateEdit(QDateEdit *edit, const QDate &minimum);

// What a date box whose text is refused says at the field: "Neveljaven datum "<typed>",
// dovoljeno od <minimum> do <maximum>", "Datum "<typed>" ne obstaja" for a day the calendar
// does not have, or "Vpišite datum, dovoljeno od ..." while it is empty.
QString refusedDateText(const QDateTimeEdit *edit);
// Marks the date box red with refusedDateText as its tip while its text is refused, clears the
// mark otherwise; returns whether the box holds an accepted date.
bool markDateInput(QDateTimeEdit *edit);
// Keeps the box's mark up to date as it is typed into or set, and calls changed after each
// change. A refused text is said at the box, and handed to refused with refusedDateText, once
// it is typed whole or the box is left.
void watchDateInput(QDateTimeEdit *edit, std::function<void()> changed = {},
                    std::function<void(const QString &)> refused = {});
