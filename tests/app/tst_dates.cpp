#include "dates.h"
#include "testsupport.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QtTest>

// Stored dates in the display format, and the calendar of a date box.
class TestDates : public QObject
{
    Q_OBJECT

private slots:
    void storedDateShown_data();
    void storedDateShown();
    void setDateStaysShownInCalendar();
};

void TestDates::storedDateShown_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("date") << "2026-12-16" << "16.12.2026";
    QTest::newRow("time stamp") << "2026-12-16 08:05:33" << "16.12.2026 08:05";
    QTest::newRow("without seconds") << "2026-12-16 08:05" << "16.12.2026 08:05";
    QTest::newRow("with a T and a fraction") << "2026-12-16T08:05:33.250" << "16.12.2026 08:05";
    QTest::newRow("day that does not exist") << "2026-02-30" << "2026-02-30";
    QTest::newRow("hour that does not exist") << "2026-12-16 25:00" << "2026-12-16 25:00";
    QTest::newRow("no date") << "LJ 12-345" << "LJ 12-345";
    QTest::newRow("empty") << "" << "";
}

void TestDates::storedDateShown()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(displayStoredDate(stored), shown);
}

void TestDates::setDateStaysShownInCalendar()
{
    QDateEdit edit;
    setUpDateEdit(&edit, QDate(1900, 1, 1));
    edit.setDate(QDate(2016, 3, 15));
    QCOMPARE(edit.text(), QStringLiteral("15.03.2016"));
    edit.show();
    TestSupport::openCalendar(&edit);
    QTRY_VERIFY(edit.calendarWidget()->isVisible());
    QCOMPARE(edit.calendarWidget()->yearShown(), 2016);
    QCOMPARE(edit.calendarWidget()->monthShown(), 3);
}

QTEST_MAIN(TestDates)
#include "tst_dates.moc"
