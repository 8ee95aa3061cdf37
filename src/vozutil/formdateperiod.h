#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QWidget>

namespace Ui {
class FormDatePeriod;
}

// The period filter: a start and an end date-time, turned into SQL conditions and a line of text
// for printouts. Only date and time texts the panel formats itself go into the conditions.
class FormDatePeriod : public QWidget
{
    Q_OBJECT

public:
    // The parent must be given: the filter box takes its font.
    explicit FormDatePeriod(QWidget *parent);
    ~FormDatePeriod() override;

    // Conditions on tdate (and the time band on STIME/ETIME), starting with "where"; empty while
    // the filter is off.
    QString getTestWhere();
    // The given conditions continued by the period on ltime ("where" when they are empty, else
    // "and"); unchanged while the filter is off.
    QString getLogWhere(QString conditions);
    // Conditions on ftimestamp (milliseconds since 1970), continuing the prefix word, which is
    // updated; ignores the filter switch.
    QString getFtsWhere(QString &prefix);
    // "Od <start> Do <end>", with times of day when asked.
    QString getDescription(bool withTime);

    // False, with the reason on the banner, while a date box of the period holds a refused text.
    bool datesAccepted();
    bool isFilterOn() const;
    bool isDateOn() const;
    QDate dateFrom() const;
    QDate dateTo() const;
    QDateTime dateTimeFrom() const;
    QDateTime dateTimeTo() const;
    void setMinDateTime(const QDateTime &min);
    void setThisMonth();
    void resetTime();
    void hidePeriod();
    // Hidden while the page holding the panel is this narrow or narrower, shown again when wider.
    void followHostWidth(int hostWidth);

signals:
    void pAct();

private slots:
    void on_pushButtonPrev_clicked();
    void on_pushButtonThis_clicked();
    void on_pushButtonNext_clicked();
    void on_radioButtonDay_toggled(bool checked);
    void on_radioButtonWeek_toggled(bool checked);
    void on_radioButtonMonth_toggled(bool checked);
    void on_radioButtonYear_toggled(bool checked);
    void on_checkBoxFrom_toggled(bool checked);
    void on_checkBoxTo_toggled(bool checked);
    void on_pushButtonTimeReset_clicked();
    void on_pushButtonTRF_clicked();
    void on_pushButtonTRT_clicked();
    void on_groupBoxFilter_toggled(bool arg1);
    void on_checkBoxPeriod_toggled(bool checked);
    void on_toolButtonDet_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    enum class Step { Previous, This, Next };
    // The ticked bounds: each condition given the prefix word and its value, the prefix moving
    // on to "and".
    QString bounds(const QString &fromCondition, const QString &fromValue,
                   const QString &toCondition, const QString &toValue, QString &prefix) const;
    void navigate(Step step);
    void setDates(const QDate &from, const QDate &to);
    void resetTimeFrom();
    void resetTimeTo();
    void enableNavigation(bool on);
    void fitDateEdits();
    bool timeBandOn() const;

    Ui::FormDatePeriod *ui;
};
