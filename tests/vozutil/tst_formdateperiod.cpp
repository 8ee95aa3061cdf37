/*
 * Tests the panel where a user picks a period and which turns it into SQL conditions for tests,
 * logs and terminal entries. Units, the previous, next and this buttons and typed text all change
 * the two date boxes, and the conditions and the description are derived from them. The conditions
 * are compared as text in places and in others run on small tables in an in-memory SQLite
 * database, with rows set just inside and just outside the limits. Tests of typed text need an
 * active window, because a box takes over its text when it loses the focus. The current user is
 * global and decides whether the filter may be switched off.
 */
#include "globals.h"
#include "vozutil/formdateperiod.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Holds the period widget inside a shown host, as it would sit in a larger form.
struct Panel
{
    Panel() : host(std::make_unique<QWidget>()), period(new FormDatePeriod(host.get()))
    {
        host->show();
    }
    template<class T> T *child(const char *name)
    {
        // Finds a child by its object name and type; null if either does not match. The form's
        // names are therefore part of what these tests rely on.
        return period->findChild<T *>(QLatin1String(name));
    }
    QDateTimeEdit *from() { return child<QDateTimeEdit>("dateTimeEditFrom"); }
    QDateTimeEdit *to() { return child<QDateTimeEdit>("dateTimeEditTo"); }

    // The host owns the period widget through Qt's parent link, so the plain pointer below must
    // not be deleted. The host is declared first because the period is built with it as parent.
    std::unique_ptr<QWidget> host;
    FormDatePeriod *period;
};

// Types the text into the box over what it shows, each ":" with Shift held, as a keyboard does.
void typeOver(QDateTimeEdit *box, const QString &text)
{
    // The focus comes first because leaving the box is what ends the input later. With everything
    // selected, the first key replaces the old text; an empty text sends no key and leaves the old
    // one standing, selected.
    box->setFocus();
    box->findChild<QLineEdit *>()->selectAll();
    for (const QChar c : text) {
        const bool shifted = c == QLatin1Char(':');
        if (shifted)
            QTest::keyPress(box, Qt::Key_Shift);
        QTest::keyClick(box, c.toLatin1(), shifted ? Qt::ShiftModifier : Qt::NoModifier);
        if (shifted)
            QTest::keyRelease(box, Qt::Key_Shift);
    }
}

// Rows of a table in an in-memory database, counted under the conditions.
class Fixture
{
public:
    // Opens a connection under a fixed name, so there can be one Fixture at a time. A memory
    // database ends with its connection, which gives every Fixture empty tables.
    Fixture() : db(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("period")))
    {
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
        run("create table testres (ID integer primary key, TDATE timestamp, STIME text, ETIME "
            "text)");
        run("create table logs (ID integer primary key, LTIME timestamp, LTYPE text, LTEXT text)");
        run("create table terminal (ID integer primary key, ftimestamp integer, STIME text)");
    }
    ~Fixture()
    {
        // The order is needed: Qt wants no QSqlDatabase object to refer to a connection when it is
        // removed, so the member is emptied before removeDatabase().
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("period"));
    }
    // A failing statement is recorded as a test failure together with its SQL, but returns from
    // this function alone; the calling test goes on.
    void run(const QString &sql)
    {
        QSqlQuery query(db);
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text() + " in " + sql));
    }
    // Puts the same moment into three tables, so that the period's three kinds of conditions can
    // be checked on one set of rows. The date and the start time together make the moment; the end
    // time is kept in testres alone.
    void addTest(const QString &date, const QString &start, const QString &end)
    {
        run(QStringLiteral("insert into testres (TDATE, STIME, ETIME) values ('%1 %2', '%2', '%3')")
                .arg(date, start, end));
        run(QStringLiteral("insert into logs (LTIME) values ('%1 %2')").arg(date, start));
        // Read as local time and stored as milliseconds since the epoch, where the other two
        // tables hold the moment as text.
        const QDateTime at = QDateTime::fromString(date + ' ' + start, "yyyy-MM-dd hh:mm:ss");
        run(QStringLiteral("insert into terminal (ftimestamp, STIME) values (%1, '%2')")
                .arg(at.toMSecsSinceEpoch())
                .arg(start));
    }
    // Gives -1 when the query fails, so that a condition with broken syntax is not taken for one
    // that matches nothing. An empty condition counts all rows.
    int count(const QString &table, const QString &where)
    {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("select count(*) from %1 %2").arg(table, where))
            || !query.next())
            return -1;
        return query.value(0).toInt();
    }

    QSqlDatabase db;
};

} // namespace

class TestFormDatePeriod : public QObject
{
    Q_OBJECT

private slots:
    void navigation_data();
    void navigation();
    void thisWeekRunsMondayToSunday();
    void unitRadioMovesEnd_data();
    void unitRadioMovesEnd();
    void conditionsRunOnTables();
    void timeBand();
    void logWherePrefix();
    void description();
    void datesReadAsAStationWrites();
    void endKeepsSeconds();
    void filterOffOnlyForAdministrator();
    void details();
    void minDateTimeMovesEnd();
    void typedDateTime_data();
    void typedDateTime();
    void dayAloneIsTheWholeDay_data();
    void dayAloneIsTheWholeDay();
    void typedDaysFindTheirRows();
};

void TestFormDatePeriod::navigation_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // One day back from 1 March reaches 29 February, as 2024 is a leap year.
    QTest::newRow("day before 1 March 2024")
        << "radioButtonDay" << QDate(2024, 3, 1) << "pushButtonPrev" << QDate(2024, 2, 29)
        << QDate(2024, 2, 29);
    QTest::newRow("day after 31 December 2024")
        << "radioButtonDay" << QDate(2024, 12, 31) << "pushButtonNext" << QDate(2025, 1, 1)
        << QDate(2025, 1, 1);
    // The start in mid-month is dropped: stepping gives the whole month before, 1 to 31 December,
    // across the turn of the year.
    QTest::newRow("month before January 2025")
        << "radioButtonMonth" << QDate(2025, 1, 15) << "pushButtonPrev" << QDate(2024, 12, 1)
        << QDate(2024, 12, 31);
    // 8 January 2025 is a Wednesday. Its week starts on Monday the 6th, so the week before runs
    // from Monday 30 December to Sunday 5 January.
    QTest::newRow("week before 8 January 2025")
        << "radioButtonWeek" << QDate(2025, 1, 8) << "pushButtonPrev" << QDate(2024, 12, 30)
        << QDate(2025, 1, 5);
    QTest::newRow("week after 1 January 2025")
        << "radioButtonWeek" << QDate(2025, 1, 1) << "pushButtonNext" << QDate(2025, 1, 6)
        << QDate(2025, 1, 12);
    QTest::newRow("year after 2024") << "radioButtonYear" << QDate(2024, 7, 3) << "pushButtonNext"
                                     << QDate(2025, 1, 1) << QDate(2025, 12, 31);
    // Starts on 31 January, a day February does not have; the step must still land in February,
    // from the 1st to the 29th, and not skip to March.
    QTest::newRow("month after February 2024")
        << "radioButtonMonth" << QDate(2024, 1, 31) << "pushButtonNext" << QDate(2024, 2, 1)
        << QDate(2024, 2, 29);
}

void TestFormDatePeriod::navigation()
{
    QFETCH(QString, unit);
    QFETCH(QDate, start);
    QFETCH(QString, button);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    Panel panel;
    // The unit is chosen before the dates are set, because choosing one can move the end by
    // itself, as unitRadioMovesEnd() shows.
    panel.child<QRadioButton>(qPrintable(unit))->setChecked(true);
    // Times other than the defaults show that stepping changes the dates and leaves the hours
    // alone.
    panel.from()->setDateTime(QDateTime(start, QTime(7, 30, 0)));
    panel.to()->setDateTime(QDateTime(start, QTime(18, 15, 0)));
    // The spy starts after the set-up, so it counts the button's click alone. Both boxes change,
    // yet one signal is expected, so a listener refreshes once per step.
    QSignalSpy activity(panel.period, &FormDatePeriod::pAct);
    panel.child<QPushButton>(qPrintable(button))->click();
    QCOMPARE(activity.size(), 1);
    QCOMPARE(panel.from()->dateTime(), QDateTime(from, QTime(7, 30, 0)));
    QCOMPARE(panel.to()->dateTime(), QDateTime(to, QTime(18, 15, 0)));
}

void TestFormDatePeriod::thisWeekRunsMondayToSunday()
{
    Panel panel;
    panel.child<QRadioButton>("radioButtonWeek")->setChecked(true);
    // A start far in the past, so that the result must come from today's date and not from what
    // the box held.
    panel.from()->setDate(QDate(2001, 5, 5));
    panel.child<QPushButton>("pushButtonThis")->click();
    const QDate today = QDate::currentDate();
    // dayOfWeek() is 1 for Monday and 7 for Sunday. On a Wednesday, 1 - 3 goes back two days to
    // Monday.
    QCOMPARE(panel.period->dateFrom(), today.addDays(1 - today.dayOfWeek()));
    QCOMPARE(panel.period->dateFrom().dayOfWeek(), 1);
    QCOMPARE(panel.period->dateTo(), panel.period->dateFrom().addDays(6));
}

void TestFormDatePeriod::unitRadioMovesEnd_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    // Choosing a unit keeps the start and sets the end one unit on, less a day: 15 February to 14
    // March. Unlike the buttons, it does not move to the first of the month.
    QTest::newRow("month from 15 February 2024")
        << "radioButtonMonth" << QDate(2024, 2, 15) << QDate(2024, 3, 14);
    // Seven days counting the start: Thursday 7 March to Wednesday 13 March.
    QTest::newRow("week from Thursday 7 March 2024")
        << "radioButtonWeek" << QDate(2024, 3, 7) << QDate(2024, 3, 13);
    // Choosing the year moves nothing, so the expected end is the 1 April the test sets
    // beforehand.
    QTest::newRow("year keeps the end")
        << "radioButtonYear" << QDate(2024, 3, 7) << QDate(2024, 4, 1);
}

void TestFormDatePeriod::unitRadioMovesEnd()
{
    QFETCH(QString, unit);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    Panel panel;
    panel.from()->setDate(start);
    // An end that neither the month nor the week row expects, so that a move can be seen.
    panel.to()->setDate(QDate(2024, 4, 1));
    QSignalSpy activity(panel.period, &FormDatePeriod::pAct);
    QTest::mouseClick(panel.child<QRadioButton>(qPrintable(unit)), Qt::LeftButton);
    QCOMPARE(panel.period->dateFrom(), start);
    QCOMPARE(panel.period->dateTo(), end);
    // The day radio going off and the new one going on.
    QCOMPARE(activity.size(), 2);
}

void TestFormDatePeriod::conditionsRunOnTables()
{
    Fixture db;
    // Five moments around March 2024: half a minute before it, its first second, its middle, its
    // last second and the first second of April.
    db.addTest("2024-02-29", "23:59:30", "23:59:50");
    db.addTest("2024-03-01", "00:00:00", "00:10:00");
    db.addTest("2024-03-15", "08:30:00", "09:00:00");
    db.addTest("2024-03-31", "23:59:59", "23:59:59");
    db.addTest("2024-04-01", "00:00:00", "00:20:00");
    Panel panel;
    panel.from()->setDate(QDate(2024, 3, 1));
    // With the start on the 1st, choosing the month sets the end to the last day, 31 March.
    panel.child<QRadioButton>("radioButtonMonth")->setChecked(true);
    QCOMPARE(panel.period->dateTo(), QDate(2024, 3, 31));

    // Both limits belong to the period here, so the first second, the middle and the last second
    // count.
    QCOMPARE(db.count("testres", panel.period->getTestWhere()), 3);
    // The log's end is strict.
    QCOMPARE(db.count("logs", panel.period->getLogWhere(QString())), 2);
    // The logs are added without a type, so this extra condition holds for all rows. The count
    // stays at 2, which shows that the two conditions were joined properly.
    QCOMPARE(db.count("logs", panel.period->getLogWhere(" where LTYPE is null")), 2);
    // Passed in as the word that opens the condition and changed by the call to the one the next
    // condition needs, so that a caller can go on adding.
    QString prefix = QStringLiteral("where");
    // The entry at 23:59:59 is left out, as in the log: the end is not part of the period.
    QCOMPARE(db.count("terminal", panel.period->getFtsWhere(prefix)), 2);
    QCOMPARE(prefix, QStringLiteral("and"));
}

void TestFormDatePeriod::timeBand()
{
    Fixture db;
    // Against a band from 08:00 to 12:00, the first test starts too early and the last ends too
    // late. The two between touch a limit each, 08:00 and 12:00, and still count.
    db.addTest("2024-03-04", "07:30:00", "08:30:00");
    db.addTest("2024-03-05", "08:00:00", "09:00:00");
    db.addTest("2024-03-06", "11:00:00", "12:00:00");
    db.addTest("2024-03-07", "11:30:00", "12:30:00");
    Panel panel;
    panel.from()->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(8, 0, 0)));
    panel.to()->setDateTime(QDateTime(QDate(2024, 3, 31), QTime(12, 0, 0)));
    auto *band = panel.child<QCheckBox>("checkBoxPeriod");
    // With the box checked, the hours apply to each day of the period and no longer just to its
    // first and last.
    band->setChecked(true);
    const QString where = panel.period->getTestWhere();
    // The times are compared as text, which gives the right order because hours, minutes and
    // seconds always take two digits.
    QVERIFY2(where.endsWith(" and STIME>='08:00:00' and ETIME<='12:00:00'"), qPrintable(where));
    QCOMPARE(db.count("testres", where), 2);

    band->setChecked(false);
    // Switching the band off puts the whole day back into the boxes, so all four tests are found
    // again.
    QCOMPARE(panel.from()->time(), QTime(0, 0, 0));
    QCOMPARE(panel.to()->time(), QTime(23, 59, 59));
    QVERIFY(!panel.period->getTestWhere().contains("STIME"));
    QCOMPARE(db.count("testres", panel.period->getTestWhere()), 4);
}

void TestFormDatePeriod::logWherePrefix()
{
    Panel panel;
    panel.from()->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0)));
    panel.to()->setDateTime(QDateTime(QDate(2024, 3, 2), QTime(23, 59, 59)));
    // Compared to the letter, spaces included. The log's condition ends with "<" and the test's
    // below with "<=", so a record in the last second belongs to one and not the other.
    QCOMPARE(panel.period->getLogWhere(QString()),
             QStringLiteral(" where ltime >=  '2024-03-01 00:00:00' and ltime <  '2024-03-02 "
                            "23:59:59'"));
    // A condition handed in is kept in front and continued with "and", where an empty one makes
    // the text start with "where".
    QVERIFY(panel.period->getLogWhere(" where x=1").startsWith(" where x=1 and ltime >=  "));
    QCOMPARE(panel.period->getTestWhere(),
             QStringLiteral(" where tdate>='2024-03-01 00:00:00'  and tdate<='2024-03-02 "
                            "23:59:59' "));
}

// The edits show dd.MM.yyyy hh:mm; a typed day that does not exist is marked and says why.
void TestFormDatePeriod::datesReadAsAStationWrites()
{
    Panel panel;
    panel.from()->setDateTime(QDateTime(QDate(2024, 3, 1), QTime(7, 30)));
    auto *text = panel.from()->findChild<QLineEdit *>();
    QCOMPARE(text->text(), QStringLiteral("01.03.2024 07:30"));
    panel.from()->setFocus();
    // Selecting all first lets the typed text replace the old one, here and in the correction
    // further down.
    text->selectAll();
    QTest::keyClicks(panel.from(), QStringLiteral("31.02.2024 07:30"));
    // The mark is there while the box still has the focus: the text is checked as it is typed, not
    // on leaving.
    QVERIFY2(!panel.from()->styleSheet().isEmpty(), qPrintable(text->text()));
    QCOMPARE(panel.from()->toolTip(), QStringLiteral("Datum \"31.02.2024 07:30\" ne obstaja"));
    text->selectAll();
    QTest::keyClicks(panel.from(), QStringLiteral("28.02.2024 07:30"));
    // A valid day takes away both the mark and the reason.
    QVERIFY(panel.from()->styleSheet().isEmpty());
    QVERIFY(panel.from()->toolTip().isEmpty());
}

void TestFormDatePeriod::description()
{
    Panel panel;
    panel.from()->setDate(QDate(2024, 3, 1));
    panel.child<QRadioButton>("radioButtonMonth")->setChecked(true);
    // True adds the times, to the minute, so the end reads 23:59 although the period runs to
    // 23:59:59.
    QCOMPARE(panel.period->getDescription(true),
             QStringLiteral("Od 01.03.2024 00:00 Do 31.03.2024 23:59"));
    QCOMPARE(panel.period->getDescription(false), QStringLiteral("Od 01.03.2024 Do 31.03.2024"));
}

void TestFormDatePeriod::endKeepsSeconds()
{
    Panel panel;
    // The box shows no seconds but its value keeps them. Without them a test begun at 23:59:30
    // would fall outside the last day.
    QVERIFY(panel.to()->text().endsWith("23:59"));
    QCOMPARE(panel.period->dateTimeTo().time(), QTime(23, 59, 59));
    QVERIFY(panel.period->getTestWhere().contains("23:59:59"));
}

void TestFormDatePeriod::filterOffOnlyForAdministrator()
{
    Panel panel;
    auto *filter = panel.child<QGroupBox>("groupBoxFilter");
    QSignalSpy activity(panel.period, &FormDatePeriod::pAct);
    // A default user, not logged in, stands for anyone without administrator rights.
    setCurrentUser(CurrentUser());
    filter->setChecked(false);
    QVERIFY(filter->isChecked());
    // Two signals: the filter going off, and the panel switching it on again.
    QCOMPARE(activity.size(), 2);

    CurrentUser admin;
    // Both flags are set, so the user is an administrator who is logged in.
    admin.loggedIn = true;
    admin.admin = true;
    setCurrentUser(admin);
    filter->setChecked(false);
    QVERIFY(!filter->isChecked());
    // With the filter off the period adds nothing: the test condition is empty and a log condition
    // comes back as given. The description still names the dates.
    QCOMPARE(panel.period->getTestWhere(), QString());
    QCOMPARE(panel.period->getLogWhere(" where a=1"), QStringLiteral(" where a=1"));
    QVERIFY(panel.period->getDescription(false).startsWith("Od "));
    // The user is shared by the whole program, so it is put back for the tests that follow.
    setCurrentUser(CurrentUser());
}

void TestFormDatePeriod::details()
{
    Panel panel;
    auto *details = panel.child<QGroupBox>("groupBoxDet");
    auto *button = panel.child<QToolButton>("toolButtonDet");
    // isHidden() asks about the widget's own state, whether or not its parents are shown.
    QVERIFY(details->isHidden());
    button->click();
    QVERIFY(!details->isHidden());
    // The minimum height grows with the details and shrinks back, 170 and 130, so that the
    // surrounding layout makes room for them.
    QCOMPARE(panel.period->minimumHeight(), 170);
    button->click();
    QVERIFY(details->isHidden());
    QCOMPARE(panel.period->minimumHeight(), 130);
}

void TestFormDatePeriod::minDateTimeMovesEnd()
{
    Panel panel;
    // Three days ahead, so the moment does not depend on when the test is run.
    const QDateTime later(QDate::currentDate().addDays(3), QTime(6, 0, 0));
    panel.period->setMinDateTime(later);
    // The earliest allowed moment becomes the start box's minimum and takes the end with it, so
    // the end does not lie before the first possible start.
    QCOMPARE(panel.period->dateTimeTo(), later);
    QCOMPARE(panel.from()->minimumDateTime(), later);
}

void TestFormDatePeriod::typedDateTime_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time"); // its ":" typed with Shift held
    QTest::addColumn<QDateTime>("read"); // invalid where refused
    QTest::addColumn<QString>("why"); // what the refused box says
    QTest::newRow("a day and a time")
        << "12.01.2026"
        << "23:59" << QDateTime(QDate(2026, 1, 12), QTime(23, 59)) << "";
    // A single digit is enough for the hour; the box writes it out as 07:05 on leaving.
    QTest::newRow("one digit for the hour")
        << "01.03.2024"
        << "7:05" << QDateTime(QDate(2024, 3, 1), QTime(7, 5)) << "";
    QTest::newRow("no such day") << "31.02.2026"
                                 << "23:59" << QDateTime()
                                 << "Datum \"31.02.2026 23:59\" ne obstaja";
    // The reason names the part that is wrong: the time here, the date in the row above.
    QTest::newRow("no such hour") << "12.01.2026"
                                  << "24:10" << QDateTime()
                                  << QString::fromUtf8("Čas \"12.01.2026 24:10\" ne obstaja");
    // The first day past the range. It exists in the calendar, so the reason gives the allowed
    // range instead.
    QTest::newRow("after the range")
        << "01.01.2100"
        << "10:00" << QDateTime()
        << "Neveljaven datum \"01.01.2100 10:00\", dovoljeno od 01.01.1900 do 31.12.2099";
}

// What is typed into a period box is its date and time, or stays as typed, refused: the period
// then gives no conditions to list by and says why.
void TestFormDatePeriod::typedDateTime()
{
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QDateTime, read);
    QFETCH(QString, why);
    Panel panel;
    // Without an active window the box gets no focus events, and Tab would not end the input.
    panel.host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.host.get()));
    QDateTimeEdit *from = panel.from();
    const QString typed = date + QLatin1Char(' ') + time;
    typeOver(from, typed);
    // Before Tab the text must stand just as typed: the box may not correct or reject single keys
    // on the way.
    QCOMPARE(from->text(), typed);
    // Leaving the box is what turns the text into a date or refuses it.
    QTest::keyClick(from, Qt::Key_Tab);
    QVERIFY(!from->hasFocus());
    // An accepted text is rewritten in the full form, a refused one stays for the user to correct.
    QCOMPARE(from->text(), read.isValid() ? read.toString("dd.MM.yyyy hh:mm") : typed);
    QCOMPARE(panel.period->datesAccepted(), read.isValid());
    if (read.isValid()) {
        QCOMPARE(from->dateTime(), read);
        QVERIFY(from->toolTip().isEmpty());
    } else {
        QCOMPARE(from->toolTip(), why);
        QVERIFY(!from->styleSheet().isEmpty());
    }
}

void TestFormDatePeriod::dayAloneIsTheWholeDay_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDateTime>("read"); // invalid where refused
    QTest::addColumn<QString>("why"); // what the refused box says
    // The two parts the reasons are put together from. The allowed range is named where the text
    // is empty, incomplete or out of range; the expected form is added where the text is
    // incomplete.
    const QString range = QStringLiteral("dovoljeno od 01.01.1900 do 31.12.2099");
    const QString form
        = QString::fromUtf8("vpišite dan (12.05.2020) ali dan in uro (12.05.2020 14:30)");
    QTest::newRow("start, day alone")
        << "from" << "12.05.2020" << QDateTime(QDate(2020, 5, 12), QTime(0, 0, 0)) << "";
    // The same text means the last second in the end box and midnight in the start box.
    QTest::newRow("end, day alone")
        << "to" << "12.05.2020" << QDateTime(QDate(2020, 5, 12), QTime(23, 59, 59)) << "";
    QTest::newRow("end, day alone in short")
        << "to" << "1.5.2020" << QDateTime(QDate(2020, 5, 1), QTime(23, 59, 59)) << "";
    // A typed time is taken as it is, with zero seconds: 14:30:00, not 14:30:59.
    QTest::newRow("end, day and time")
        << "to" << "12.05.2020 14:30" << QDateTime(QDate(2020, 5, 12), QTime(14, 30)) << "";
    QTest::newRow("start, empty")
        << "from" << "" << QDateTime() << QString::fromUtf8("Vpišite datum, ") + range;
    // An hour without minutes is neither a day alone nor a day with a time, so it is refused
    // instead of being filled up.
    QTest::newRow("start, hour without minutes")
        << "from" << "12.05.2020 14" << QDateTime()
        << QStringLiteral("Neveljaven datum \"12.05.2020 14\": %1, %2").arg(form, range);
    QTest::newRow("end, no year")
        << "to" << "12.05." << QDateTime()
        << QStringLiteral("Neveljaven datum \"12.05.\": %1, %2").arg(form, range);
    // The form is right but April has 30 days, so the reason says that the date does not exist and
    // leaves out the hint about the form.
    QTest::newRow("end, day that does not exist")
        << "to" << "31.04.2020" << QDateTime()
        << QStringLiteral("Datum \"31.04.2020\" ne obstaja");
    QTest::newRow("start, day after the range")
        << "from" << "01.01.2100" << QDateTime()
        << QStringLiteral("Neveljaven datum \"01.01.2100\", ") + range;
}

// A day typed without a time bounds the period by the whole day: from its first second, to its
// last. A text that is no date stays as typed and says what the box wants.
void TestFormDatePeriod::dayAloneIsTheWholeDay()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QDateTime, read);
    QFETCH(QString, why);
    Panel panel;
    panel.host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.host.get()));
    QDateTimeEdit *edit = box == QLatin1String("from") ? panel.from() : panel.to();
    typeOver(edit, typed);
    // Typing an empty text sends no keys, so the selected old text has to be deleted by a key of
    // its own.
    if (typed.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), typed);
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(!edit->hasFocus());
    QCOMPARE(panel.period->datesAccepted(), read.isValid());
    if (read.isValid()) {
        QCOMPARE(edit->dateTime(), read);
        // After a day alone the box shows the time it was given, for example 12.05.2020 23:59 in
        // the end box.
        QCOMPARE(edit->text(), read.toString("dd.MM.yyyy hh:mm"));
        QVERIFY(edit->toolTip().isEmpty());
    } else {
        QCOMPARE(edit->text(), typed);
        QCOMPARE(edit->toolTip(), why);
        QVERIFY(!edit->styleSheet().isEmpty());
    }
}

// The same day typed alone into both boxes finds every record of that day and none of the next.
void TestFormDatePeriod::typedDaysFindTheirRows()
{
    Fixture db;
    // The last second of the day before and, below, the first second of the day after: both must
    // stay out, which leaves two rows.
    db.addTest("2020-05-11", "23:59:59", "23:59:59");
    db.addTest("2020-05-12", "00:00:00", "00:10:00");
    // Lies after the 23:59 the box shows, so it is found because the end counts to 23:59:59.
    db.addTest("2020-05-12", "23:59:30", "23:59:50");
    db.addTest("2020-05-13", "00:00:00", "00:20:00");
    Panel panel;
    panel.host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.host.get()));
    typeOver(panel.from(), QStringLiteral("12.05.2020"));
    // Moving on to the end box takes the focus from the start box and so ends its input. The end
    // box is the last, so it needs the Tab below.
    typeOver(panel.to(), QStringLiteral("12.05.2020"));
    QTest::keyClick(panel.to(), Qt::Key_Tab);
    QVERIFY(panel.period->datesAccepted());
    QCOMPARE(db.count("testres", panel.period->getTestWhere()), 2);
    QCOMPARE(panel.period->getDescription(true),
             QStringLiteral("Od 12.05.2020 00:00 Do 12.05.2020 23:59"));
}

QTEST_MAIN(TestFormDatePeriod)
#include "tst_formdateperiod.moc"
