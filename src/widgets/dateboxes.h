#pragma once

#include <QString>

#include <functional>

class QDate;
class QDateEdit;
class QDateTimeEdit;

// How a date box is set up and marked. The box itself is TypedDateEdit (typeddateedit.h), the
// date rules it follows are in dates.h.

// The dates a station's records can carry, for a box that has no narrower range of its own.
void setStationDateRange(QDateTimeEdit *edit);

// A date box shown as dd.MM.yyyy in the range from minimum to today, whose calendar opens at
// the month of today while the box holds its minimum (the "not set" date).
void setUpDateEdit(QDateEdit *edit, const QDate &minimum);

// What a date box whose text is refused says at the field: "Neveljaven datum "<typed>",
// dovoljeno od <minimum> do <maximum>" (a box that shows a time of day also says the form it
// wants, "vpišite dan (12.05.2020) ...", for a text that is no date), "Datum "<typed>" ne
// obstaja" for a day the calendar does not have, or "Vpišite datum, dovoljeno od ..." while it
// is empty.
QString refusedDateText(const QDateTimeEdit *edit);
// Marks the date box red with refusedDateText as its tip while its text is refused, clears the
// mark otherwise; returns whether the box holds an accepted date.
bool markDateInput(QDateTimeEdit *edit);
// Keeps the box's mark up to date as it is typed into or set, and calls changed after each
// change. A refused text is said at the box, and handed to refused with refusedDateText, once
// it is typed whole or the box is left.
void watchDateInput(QDateTimeEdit *edit, std::function<void()> changed = {},
                    std::function<void(const QString &)> refused = {});
