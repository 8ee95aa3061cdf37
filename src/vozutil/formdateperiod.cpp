/*
 * Holds a start and an end date-time and turns them into SQL conditions for three kinds of query
 * and into a line of text. The previous, this and next buttons go through navigate(), which asks
 * spanAround() for a whole day, week, month or year and moves the two dates, leaving their times
 * of day alone. The two tick boxes decide which bounds count, and the time band can apply only
 * while both are ticked. pAct() tells the panel's user that one of its controls was used.
 */
#include "formdateperiod.h"
#include "ui_formdateperiod.h"

#include "dates.h"
#include "dialoglogin.h"
#include "globals.h"
#include "util.h"
#include "widgets/dateboxes.h"

#include <QEvent>
#include <QFontMetrics>

namespace {

const QTime periodDayStart(0, 0, 0);
// The day's last whole second, so a period on one date runs from 00:00:00 to 23:59:59.
const QTime periodDayEnd(23, 59, 59);

enum class NavigationUnit { Day, Week, Month, Year };

// Both dates belong to the span.
struct NavigationSpan
{
    QDate from;
    QDate to;
};

// The day, week (Monday to Sunday), month or year that holds the date.
NavigationSpan spanAround(NavigationUnit unit, const QDate &date)
{
    switch (unit) {
    case NavigationUnit::Day:
        return { date, date };
    case NavigationUnit::Week: {
        // dayOfWeek() counts Monday as 1 and Sunday as 7: a Wednesday (3) goes back two days, a
        // Sunday six.
        const QDate monday = date.addDays(1 - date.dayOfWeek());
        return { monday, monday.addDays(6) };
    }
    case NavigationUnit::Month: {
        const QDate first(date.year(), date.month(), 1);
        // The day before the next month's first gives the month's length without a table: 1
        // February 2024 goes to 1 March and back to 29 February.
        return { first, first.addMonths(1).addDays(-1) };
    }
    case NavigationUnit::Year:
        return { QDate(date.year(), 1, 1), QDate(date.year(), 12, 31) };
    }
    return { date, date };
}

// A spin box sizes itself by the first 18 characters of its range's texts; a date-time shown in
// full is longer, so the edit is widened by the rest of a wide one.
void fitWholeDateTime(QDateTimeEdit *edit)
{
    const QString wide = edit->locale().toString(QDateTime(QDate(2000, 12, 27), QTime(23, 59)),
                                                 edit->displayFormat());
    const QFontMetrics metrics(edit->font());
    // What the text needs beyond its first 18 characters; a text no longer than that gives 0 and
    // the width stays the size hint's.
    const int cut = metrics.horizontalAdvance(wide) - metrics.horizontalAdvance(wide.left(18));
    edit->setMinimumWidth(edit->sizeHint().width() + qMax(0, cut));
}

} // namespace

FormDatePeriod::FormDatePeriod(QWidget *parent) : QWidget(parent), ui(new Ui::FormDatePeriod)
{
    Q_INIT_RESOURCE(period);
    ui->setupUi(this);
    for (QDateTimeEdit *edit : { ui->dateTimeEditFrom, ui->dateTimeEditTo }) {
        edit->setDisplayFormat(DisplayDateTimeFormat);
        setStationDateRange(edit);
        watchDateInput(edit);
    }
    // A day typed without a time bounds the period by the whole day.
    TypedDate::setTimeOfDayAlone(ui->dateTimeEditFrom, periodDayStart);
    TypedDate::setTimeOfDayAlone(ui->dateTimeEditTo, periodDayEnd);
    const QDate today = QDate::currentDate();
    ui->dateTimeEditFrom->setDateTime(QDateTime(today, periodDayStart));
    ui->dateTimeEditTo->setDateTime(QDateTime(today, periodDayEnd));
    ui->checkBoxFrom->setChecked(true);
    ui->checkBoxTo->setChecked(true);
    enableNavigation(true);
    // The boxes are hidden but stay ticked, so for other users both bounds apply. A missing login
    // dialog counts as no super administrator.
    if (!loginDialog() || !loginDialog()->isSuperAdmin()) {
        ui->checkBoxFrom->hide();
        ui->checkBoxTo->hide();
    }
    ui->groupBoxFilter->setChecked(true);
    if (parent)
        ui->groupBoxFilter->setFont(parent->font());
    // Measured after the filter box has taken the parent's font, because the edits inside it
    // inherit that font and their width depends on it.
    fitDateEdits();
    ui->pushButtonTimeReset->hide();
    ui->groupBoxDet->hide();
}

FormDatePeriod::~FormDatePeriod()
{
    delete ui;
}

QString FormDatePeriod::bounds(const QString &fromCondition, const QString &fromValue,
                               const QString &toCondition, const QString &toValue,
                               QString &prefix) const
{
    QString where;
    // The prefix word changes as soon as one bound is written: starting from "where", two ticked
    // bounds give "where ... and ...", while a lone end bound still starts with "where".
    if (ui->checkBoxFrom->isChecked()) {
        where += fromCondition.arg(prefix, fromValue);
        prefix = QStringLiteral("and");
    }
    if (ui->checkBoxTo->isChecked()) {
        where += toCondition.arg(prefix, toValue);
        prefix = QStringLiteral("and");
    }
    return where;
}

QString FormDatePeriod::getTestWhere()
{
    if (!isFilterOn())
        return QString();
    QString prefix = QStringLiteral("where");
    QString where = bounds(
        QStringLiteral(" %1 tdate>='%2' "), dateTimeFrom().toString(StoredDateTimeFormat),
        QStringLiteral(" %1 tdate<='%2' "), dateTimeTo().toString(StoredDateTimeFormat), prefix);
    // The band limits the time of day on top of the dates: with 08:00 and 12:00 over a week, a
    // test has to start and end within those hours on its day. It needs both bounds ticked, so the
    // prefix is "and" by now.
    if (timeBandOn())
        where += QStringLiteral(" %1 STIME>='%2' and ETIME<='%3'")
                     .arg(prefix, dateTimeFrom().time().toString(StoredTimeFormat),
                          dateTimeTo().time().toString(StoredTimeFormat));
    return where;
}

QString FormDatePeriod::getLogWhere(QString conditions)
{
    if (!isFilterOn())
        return conditions;
    // The time band is not applied here. The end is exclusive, unlike in getTestWhere(), where a
    // row at the very end still counts.
    QString prefix = conditions.isEmpty() ? QStringLiteral("where") : QStringLiteral("and");
    return conditions
        + bounds(QStringLiteral(" %1 ltime >=  '%2'"),
                 dateTimeFrom().toString(StoredDateTimeFormat), QStringLiteral(" %1 ltime <  '%2'"),
                 dateTimeTo().toString(StoredDateTimeFormat), prefix);
}

QString FormDatePeriod::getFtsWhere(QString &prefix)
{
    QString where = bounds(QStringLiteral(" %1 ftimestamp >=  %2"),
                           QString::number(dateTimeFrom().toMSecsSinceEpoch()),
                           QStringLiteral(" %1 ftimestamp <  %2"),
                           QString::number(dateTimeTo().toMSecsSinceEpoch()), prefix);
    // The fixed "and" is right because timeBandOn() needs both bounds ticked, so a condition has
    // been written before it. The band here compares the start time alone with both limits.
    if (timeBandOn()) {
        where += QStringLiteral(" and STIME>='%1' and STIME<='%2'")
                     .arg(dateTimeFrom().time().toString(StoredTimeFormat),
                          dateTimeTo().time().toString(StoredTimeFormat));
        prefix = QStringLiteral("and");
    }
    return where;
}

QString FormDatePeriod::getDescription(bool withTime)
{
    // Chooses between date-time and date alone, so that both bounds are written the same way.
    const auto shown = [withTime](const QDateTime &at) {
        return withTime ? displayDateTime(at) : displayDate(at.date());
    };
    QString text;
    if (ui->checkBoxFrom->isChecked())
        text += QStringLiteral("Od ") + shown(dateTimeFrom());
    if (ui->checkBoxTo->isChecked())
        text += QStringLiteral(" Do ") + shown(dateTimeTo());
    return text;
}

bool FormDatePeriod::datesAccepted()
{
    if (!isFilterOn())
        return true;
    for (QDateTimeEdit *edit : { ui->dateTimeEditFrom, ui->dateTimeEditTo }) {
        // An edit switched off by its unticked box bounds nothing, so its text is not checked. The
        // first refused text ends the check, and the banner names one reason at a time.
        if (edit->isEnabled() && !markDateInput(edit)) {
            showOnBanner(refusedDateText(edit), LogAppMsg);
            return false;
        }
    }
    return true;
}

bool FormDatePeriod::isFilterOn() const
{
    return ui->groupBoxFilter->isChecked();
}

bool FormDatePeriod::isDateOn() const
{
    return ui->checkBoxFrom->isChecked() || ui->checkBoxTo->isChecked();
}

QDate FormDatePeriod::dateFrom() const
{
    return ui->dateTimeEditFrom->date();
}

QDate FormDatePeriod::dateTo() const
{
    return ui->dateTimeEditTo->date();
}

QDateTime FormDatePeriod::dateTimeFrom() const
{
    return ui->dateTimeEditFrom->dateTime();
}

QDateTime FormDatePeriod::dateTimeTo() const
{
    return ui->dateTimeEditTo->dateTime();
}

void FormDatePeriod::setMinDateTime(const QDateTime &min)
{
    ui->dateTimeEditFrom->setMinimumDateTime(min);
    ui->dateTimeEditTo->setMinimumDateTime(min);
    if (ui->dateTimeEditTo->dateTime() < min)
        ui->dateTimeEditTo->setDateTime(min);
}

void FormDatePeriod::setThisMonth()
{
    // navigate() reads the unit from the radio buttons, so the month has to be chosen before the
    // step.
    ui->radioButtonMonth->setChecked(true);
    on_pushButtonThis_clicked();
}

void FormDatePeriod::resetTime()
{
    // The edits change without their own signals, and pAct() is not emitted either; the reset
    // button's slot does the same with both.
    const QSignalBlocker blockFrom(ui->dateTimeEditFrom);
    const QSignalBlocker blockTo(ui->dateTimeEditTo);
    resetTimeFrom();
    resetTimeTo();
}

void FormDatePeriod::hidePeriod()
{
    ui->checkBoxPeriod->hide();
}

void FormDatePeriod::fitDateEdits()
{
    fitWholeDateTime(ui->dateTimeEditFrom);
    fitWholeDateTime(ui->dateTimeEditTo);
}

void FormDatePeriod::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A font set on the panel later makes the widths measured in the constructor wrong, so they
    // are measured again.
    if (event->type() == QEvent::FontChange)
        fitDateEdits();
}

void FormDatePeriod::followHostWidth(int hostWidth)
{
    const int narrowWidth = 400;
    if (hostWidth <= narrowWidth)
        hide();
    else if (isHidden())
        show();
}

void FormDatePeriod::on_pushButtonPrev_clicked()
{
    navigate(Step::Previous);
}

void FormDatePeriod::on_pushButtonThis_clicked()
{
    navigate(Step::This);
}

void FormDatePeriod::on_pushButtonNext_clicked()
{
    navigate(Step::Next);
}

void FormDatePeriod::navigate(Step step)
{
    emit pAct();
    NavigationUnit unit = NavigationUnit::Day;
    if (ui->radioButtonWeek->isChecked())
        unit = NavigationUnit::Week;
    else if (ui->radioButtonMonth->isChecked())
        unit = NavigationUnit::Month;
    else if (ui->radioButtonYear->isChecked())
        unit = NavigationUnit::Year;
    // Previous and next start from the start date; the end date plays no part. In month steps, 15
    // March 2024 gives the span of March, the day before it is 29 February, and the result is 1 to
    // 29 February.
    const QDate reference = step == Step::This ? QDate::currentDate() : dateFrom();
    NavigationSpan span = spanAround(unit, reference);
    if (step == Step::Previous)
        span = spanAround(unit, span.from.addDays(-1));
    else if (step == Step::Next)
        span = spanAround(unit, span.to.addDays(1));
    setDates(span.from, span.to);
}

void FormDatePeriod::setDates(const QDate &from, const QDate &to)
{
    ui->dateTimeEditFrom->setDate(from);
    ui->dateTimeEditTo->setDate(to);
}

// Choosing a unit moves the end and leaves the start. Switching units toggles two buttons, the old
// one off and the new one on, so pAct() is emitted twice.
void FormDatePeriod::on_radioButtonDay_toggled(bool checked)
{
    if (checked)
        ui->dateTimeEditTo->setDate(dateFrom());
    emit pAct();
}

void FormDatePeriod::on_radioButtonWeek_toggled(bool checked)
{
    if (checked)
        ui->dateTimeEditTo->setDate(dateFrom().addDays(6));
    emit pAct();
}

void FormDatePeriod::on_radioButtonMonth_toggled(bool checked)
{
    if (checked)
        ui->dateTimeEditTo->setDate(dateFrom().addDays(dateFrom().daysInMonth() - 1));
    emit pAct();
}

void FormDatePeriod::on_radioButtonYear_toggled(bool)
{
    emit pAct();
}

void FormDatePeriod::on_checkBoxFrom_toggled(bool checked)
{
    emit pAct();
    ui->dateTimeEditFrom->setEnabled(checked);
    // With one bound missing there is no period to size, so the unit buttons and the time band are
    // switched off until both are ticked.
    enableNavigation(ui->checkBoxFrom->isChecked() && ui->checkBoxTo->isChecked());
}

void FormDatePeriod::on_checkBoxTo_toggled(bool checked)
{
    emit pAct();
    ui->dateTimeEditTo->setEnabled(checked);
    enableNavigation(ui->checkBoxFrom->isChecked() && ui->checkBoxTo->isChecked());
}

void FormDatePeriod::on_pushButtonTimeReset_clicked()
{
    emit pAct();
    resetTimeFrom();
    resetTimeTo();
}

void FormDatePeriod::on_pushButtonTRF_clicked()
{
    emit pAct();
    resetTimeFrom();
}

void FormDatePeriod::on_pushButtonTRT_clicked()
{
    emit pAct();
    resetTimeTo();
}

void FormDatePeriod::on_groupBoxFilter_toggled(bool arg1)
{
    emit pAct();
    // Only an administrator may switch the period off.
    if (!arg1 && !currentUser().admin)
        ui->groupBoxFilter->setChecked(true);
}

void FormDatePeriod::on_checkBoxPeriod_toggled(bool checked)
{
    emit pAct();
    // Without the band the times go back to whole days; otherwise the hours set for it would still
    // cut the first and the last day.
    if (!checked) {
        resetTimeFrom();
        resetTimeTo();
    }
}

void FormDatePeriod::on_toolButtonDet_clicked()
{
    ui->groupBoxDet->setVisible(ui->groupBoxDet->isHidden());
    // isHidden() is read after the change, so it gives the new state: 170 with the details open,
    // 130 with them closed.
    setMinimumHeight(ui->groupBoxDet->isHidden() ? 130 : 170);
}

void FormDatePeriod::resetTimeFrom()
{
    ui->dateTimeEditFrom->setTime(periodDayStart);
}

void FormDatePeriod::resetTimeTo()
{
    ui->dateTimeEditTo->setTime(periodDayEnd);
}

void FormDatePeriod::enableNavigation(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *> { ui->radioButtonDay, ui->radioButtonWeek,
                                                         ui->radioButtonMonth, ui->radioButtonYear,
                                                         ui->checkBoxPeriod })
        w->setEnabled(on);
}

bool FormDatePeriod::timeBandOn() const
{
    // Unticking a bound disables the box without unticking it, so the tick alone is not enough.
    // Switching the filter box off disables its contents as well.
    return ui->checkBoxPeriod->isEnabled() && ui->checkBoxPeriod->isChecked();
}
