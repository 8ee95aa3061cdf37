/*
 * Tests how stored dates are shown and read back, and how a date box treats a typed text it
 * refuses. The text tests are table driven: a slot ending in _data fills the rows, and the slot of
 * the same name runs once for each. The tests of refused text each build a fresh DateBoxFixture,
 * send it key events and then compare its text, date, tip or style sheet. They need a window that
 * can become active, since keyboard focus depends on it.
 */
#include "dates.h"
#include "testsupport.h"
#include "widgets/dateboxes.h"
#include "widgets/typeddateedit.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolTip>
#include <QtTest>

namespace {

// A first-registration box as the entry form sets it up: "-" while not set.
struct DateBoxFixture
{
    DateBoxFixture() : box(&window)
    {
        // The minimum date doubles as the value for not set: Qt shows the special value text
        // whenever the date equals the minimum, so 1 January 1900 reads as "-".
        setUpDateEdit(&box, QDate(1900, 1, 1));
        box.setSpecialValueText(QStringLiteral("-"));
        watchDateInput(&box);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the date box did not become active");
        box.setFocus();
    }
    // QAbstractSpinBox keeps its lineEdit() protected, so the inner editor is looked up as a
    // child.
    QLineEdit *text() { return box.findChild<QLineEdit *>(); }
    // The window must stay declared before the box: members are destroyed in reverse order, so the
    // box leaves its parent before the window would delete its children.
    QWidget window;
    TypedDateEdit box;
};

} // namespace

// Stored dates in the display format, and the calendar of a date box.
class TestDates : public QObject
{
    Q_OBJECT

private slots:
    void storedDateShown_data();
    void storedDateShown();
    void firstRegistrationRead_data();
    void firstRegistrationRead();
    void setDateStaysShownInCalendar();
    void selectAllTakesRefusedText_data();
    void selectAllTakesRefusedText();
    void emptiedBoxSaysWhatItWants();
    void refusedTextStaysWhileAway_data();
    void refusedTextStaysWhileAway();
};

// Seconds are cut off, not rounded, and a text that isn't a real date or time comes back
// unchanged: 30 February stays 2026-02-30.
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

void TestDates::firstRegistrationRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("read");
    // Must stay the same date as the one firstRegistrationRead() passes in, or the fallback rows
    // fail.
    const QDate fallback(1999, 1, 1);
    QTest::newRow("stored") << "2016-03-15" << QDate(2016, 3, 15);
    QTest::newRow("shown") << "15.03.2016" << QDate(2016, 3, 15);
    QTest::newRow("empty") << "" << fallback;
    QTest::newRow("digits alone") << "15032016" << fallback;
    // A text that has a separator is never the fallback.
    QTest::newRow("stored day that does not exist") << "2016-02-30" << QDate();
    QTest::newRow("shown day that does not exist") << "30.02.2016" << QDate();
    QTest::newRow("separators of the other form") << "2016.03.15" << QDate();
}

void TestDates::firstRegistrationRead()
{
    QFETCH(QString, text);
    QFETCH(QDate, read);
    QCOMPARE(readFirstRegistration(text, QDate(1999, 1, 1)), read);
}

// The calendar must open on the month of the date that was set, here March 2016, and not on
// today's.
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

void TestDates::selectAllTakesRefusedText_data()
{
    QTest::addColumn<bool>("notSet");
    QTest::newRow("box held a date") << false;
    QTest::newRow("box was not set") << true;
}

// Ctrl+A over a refused text selects it whole, so that the next date replaces it.
void TestDates::selectAllTakesRefusedText()
{
    QFETCH(bool, notSet);
    DateBoxFixture fixture;
    TypedDateEdit &box = fixture.box;
    // The minimum date puts the box in its not set state, so the typing starts from "-" instead of
    // a date.
    box.setDate(notSet ? box.minimumDate() : QDate(2016, 3, 15));
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&box, QStringLiteral("31.02.2021"));
    QCOMPARE(box.text(), QStringLiteral("31.02.2021"));
    QVERIFY(!box.hasAcceptableInput());
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(fixture.text()->selectedText(), QStringLiteral("31.02.2021"));
    // These keys replace the selection; had a part of the refused text stayed, the box could not
    // read 12.05.2020 alone.
    QTest::keyClicks(&box, QStringLiteral("12.05.2020"));
    QCOMPARE(box.text(), QStringLiteral("12.05.2020"));
    QCOMPARE(box.date(), QDate(2020, 5, 12));
    QVERIFY(box.styleSheet().isEmpty());
}

// The tip shown at a refused box follows its text: an emptied box asks for a date.
void TestDates::emptiedBoxSaysWhatItWants()
{
    DateBoxFixture fixture;
    TypedDateEdit &box = fixture.box;
    box.setDate(QDate(2016, 3, 15));
    fixture.text()->selectAll();
    QTest::keyClicks(&box, QStringLiteral("31.02.2021"));
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Datum \"31.02.2021\" ne obstaja"));
    fixture.text()->selectAll();
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.text(), QString());
    // The upper bound is today, so the expected tip is built at run time; fromUtf8 decodes the š.
    const QString wanted = QString::fromUtf8("Vpišite datum, dovoljeno od 01.01.1900 do %1")
                               .arg(displayDate(QDate::currentDate()));
    QCOMPARE(box.toolTip(), wanted);
    // The tip may have closed by now, but one that is still up must not be the old one about
    // 31.02.2021.
    QVERIFY(!QToolTip::isVisible() || QToolTip::text() == wanted);
}

void TestDates::refusedTextStaysWhileAway_data()
{
    QTest::addColumn<bool>("otherWindow");
    QTest::newRow("box hidden and shown again") << false;
    QTest::newRow("another window active") << true;
}

// A box left for another pane or window keeps the text typed, still refused.
void TestDates::refusedTextStaysWhileAway()
{
    QFETCH(bool, otherWindow);
    DateBoxFixture fixture;
    TypedDateEdit &box = fixture.box;
    box.setDate(QDate(2016, 3, 15));
    fixture.text()->selectAll();
    QTest::keyClicks(&box, QStringLiteral("31.02.2021"));
    if (otherWindow) {
        QWidget other;
        other.show();
        other.activateWindow();
        // The box loses the focus along with its window here; both waits make sure the change has
        // happened before the text is compared.
        QVERIFY(QTest::qWaitForWindowActive(&other));
        fixture.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
    } else {
        box.hide();
        box.show();
    }
    QCOMPARE(box.text(), QStringLiteral("31.02.2021"));
    QVERIFY(!box.styleSheet().isEmpty());
    QCOMPARE(box.toolTip(), QStringLiteral("Datum \"31.02.2021\" ne obstaja"));
}

QTEST_MAIN(TestDates)
#include "tst_dates.moc"
