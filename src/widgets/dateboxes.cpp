#include "dateboxes.h"

#include "dates.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QToolTip>

namespace {

const char RefusedDateStyle[] = "QDateTimeEdit { background-color: rgb(255, 0, 0); }";

// Turns the calendar to the month of today when it is shown for a date box holding its
// minimum, without changing the box's date.
class CalendarAtToday : public QObject
{
public:
    explicit CalendarAtToday(QDateEdit *edit) : QObject(edit), m_edit(edit) { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && m_edit->date() == m_edit->minimumDate()) {
            const QDate today = QDate::currentDate();
            static_cast<QCalendarWidget *>(watched)->setCurrentPage(today.year(), today.month());
        }
        return false;
    }

private:
    QDateEdit *m_edit;
};

QRegularExpressionMatch dayAndTimeParts(const QString &typed)
{
    static const QRegularExpression shape(
        QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2}))?$"));
    return shape.match(typed);
}

// A day (and a time) typed in the display format or as its digits alone.
bool shapedAsDate(const QString &typed)
{
    static const QRegularExpression digits(QStringLiteral("^(\\d{8}|\\d{12})$"));
    return dayAndTimeParts(typed).hasMatch() || digits.match(typed).hasMatch();
}

// A text shaped as a day (and a time) that the calendar or the clock does not have: what it
// lacks, else empty.
QString missingDayOrTime(const QString &typed)
{
    const QRegularExpressionMatch parts = dayAndTimeParts(typed);
    if (!parts.hasMatch())
        return QString();
    const auto number = [&parts](int n) { return parts.captured(n).toInt(); };
    if (!QDate(number(3), number(2), number(1)).isValid())
        return QStringLiteral("Datum \"%1\" ne obstaja").arg(typed);
    if (parts.lastCapturedIndex() == 5 && !QTime(number(4), number(5)).isValid())
        return QString::fromUtf8("Čas \"%1\" ne obstaja").arg(typed);
    return QString();
}

// How a box that shows a time of day wants its date typed.
QString expectedDayAndTime(const QDateTimeEdit *edit)
{
    if (TypedDate::timeOfDayAlone(edit).isValid())
        return QStringLiteral("vpišite dan (12.05.2020) ali dan in uro (12.05.2020 14:30)");
    return QStringLiteral("vpišite dan in uro (12.05.2020 14:30)");
}

void showBelow(QDateTimeEdit *edit, const QString &text)
{
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), text, edit);
}

} // namespace

void setStationDateRange(QDateTimeEdit *edit)
{
    edit->setDateTimeRange(QDateTime(QDate(1900, 1, 1), QTime(0, 0)),
                           QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)));
}

void setUpDateEdit(QDateEdit *edit, const QDate &minimum)
{
    edit->setDisplayFormat(DisplayDateFormat);
    edit->setDateRange(minimum, QDate::currentDate());
    edit->setCalendarPopup(true);
    QCalendarWidget *calendar = edit->calendarWidget();
    calendar->installEventFilter(new CalendarAtToday(edit));
    // Wide enough for the short day names ("sob.") at the application's font.
    const QFontMetrics metrics(calendar->font());
    int widest = 0;
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        widest = qMax(
            widest,
            metrics.horizontalAdvance(calendar->locale().dayName(day, QLocale::ShortFormat)));
    calendar->setMinimumWidth(8 * (widest + 16));
}

QString refusedDateText(const QDateTimeEdit *edit)
{
    const QString range = QStringLiteral("dovoljeno od %1 do %2")
                              .arg(displayDate(edit->minimumDate()),
                                   displayDate(edit->maximumDate()));
    const QString typed = edit->text().trimmed();
    if (typed.isEmpty())
        return QString::fromUtf8("Vpišite datum, %1").arg(range);
    const QString missing = missingDayOrTime(typed);
    if (!missing.isEmpty())
        return missing;
    const bool showsTime = edit->displayedSections() & QDateTimeEdit::TimeSections_Mask;
    if (showsTime && !shapedAsDate(typed))
        return QStringLiteral("Neveljaven datum \"%1\": %2, %3")
            .arg(typed, expectedDayAndTime(edit), range);
    return QStringLiteral("Neveljaven datum \"%1\", %2").arg(typed, range);
}

bool markDateInput(QDateTimeEdit *edit)
{
    const bool valid = edit->hasAcceptableInput();
    edit->setStyleSheet(valid ? QString() : QLatin1String(RefusedDateStyle));
    edit->setToolTip(valid ? QString() : refusedDateText(edit));
    return valid;
}

void watchDateInput(QDateTimeEdit *edit, std::function<void()> changed,
                    std::function<void(const QString &)> refused)
{
    QLineEdit *text = edit->findChild<QLineEdit *>();
    const auto follow = [edit, changed] {
        const QString tipBefore = edit->toolTip();
        markDateInput(edit);
        // A reason shown at the box follows its text.
        if (QToolTip::isVisible() && QToolTip::text() == tipBefore
            && edit->toolTip() != tipBefore) {
            if (edit->toolTip().isEmpty())
                QToolTip::hideText();
            else
                showBelow(edit, edit->toolTip());
        }
        if (changed)
            changed();
    };
    const auto sayRefused = [edit, refused] {
        if (markDateInput(edit))
            return;
        const QString why = refusedDateText(edit);
        // Below a box that was left the tip would lie over the next field's label; the box
        // stays marked and shows why under the pointer.
        if (edit->hasFocus())
            showBelow(edit, why);
        if (refused)
            refused(why);
    };
    QObject::connect(text, &QLineEdit::textChanged, edit, [=](const QString &typed) {
        follow();
        if (typed.size() >= edit->displayFormat().size())
            sayRefused();
    });
    // A date set or picked changes the text with the text's signals held back.
    QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, edit, follow);
    // After the focus change, which takes down a tip shown before it; Return keeps the focus.
    QObject::connect(edit, &QDateTimeEdit::editingFinished, edit,
                     [edit, sayRefused] { QTimer::singleShot(0, edit, sayRefused); });
}
