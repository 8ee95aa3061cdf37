/*
 * Checks Qt's Slovenian button texts, the date box of the entry form and the restoring of a
 * window's size and place. The translations are installed once on the shared application object
 * before the other slots run, so the button texts and the calendar's month name depend on that
 * step. The size check takes its rows from the primary screen's available area, so the limits
 * follow the screen the test runs on.
 */
#include "docfixtures.h"
#include "screenlayout.h"
#include "teststation.h"
#include "testsupport.h"
#include "translations.h"
#include "vozutil/formdocuedit.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

// Qt's own texts in Slovenian, the entry form's date box and the screen checks of restored sizes.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void standardButtonsAreSlovenian();
    void entryDateOpensAtToday();
    void savedSizeRestoredOnlyWhenItFits_data();
    void savedSizeRestoredOnlyWhenItFits();
};

void TestTranslations::initTestCase()
{
    QVERIFY(installSlovenianTranslations(qApp));
}

void TestTranslations::standardButtonsAreSlovenian()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Vprašanje"), QStringLiteral("?"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8("Prekliči"));
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("V redu"));
    QCOMPARE(QLocale().language(), QLocale::Slovenian);
}

// The entry form's date of first registration shows "not set" for a record without one; its
// calendar then opens at today's month, in Slovenian.
void TestTranslations::entryDateOpensAtToday()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    FormDocuEdit form(nullptr, false);
    form.show();
    QAny car = DocFixtures::laneCar();
    // An empty PYEAR turns the ready-made car into a record without a date.
    car.insert(QStringLiteral("PYEAR"), QAny(QString()));
    form.showVeh(car);
    auto *edit = form.findChild<QDateEdit *>(QStringLiteral("dateEditReg"));
    QVERIFY(edit && edit->isEnabled());
    QCOMPARE(edit->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    QCOMPARE(edit->maximumDate(), QDate::currentDate());
    // The minimum date stands for "not set": the box shows "-" in its place.
    QCOMPARE(edit->date(), edit->minimumDate());
    QCOMPARE(edit->text(), QStringLiteral("-"));
    TestSupport::openCalendar(edit);
    QCalendarWidget *calendar = edit->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    QCOMPARE(calendar->yearShown(), QDate::currentDate().year());
    QCOMPARE(calendar->monthShown(), QDate::currentDate().month());
    QCOMPARE(calendar->locale().monthName(12), QStringLiteral("december"));
    // Opening the calendar only turns its page to today. If it also set the date, merely looking
    // would give the record one.
    QCOMPARE(edit->date(), edit->minimumDate());
}

void TestTranslations::savedSizeRestoredOnlyWhenItFits_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("restored");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("fits") << screen.topLeft() + QPoint(10, 10) << screen.size() / 2 << true;
    // One pixel too wide but only half as high, so the width alone decides.
    QTest::newRow("wider than the screen")
        << screen.topLeft() << QSize(screen.width() + 1, screen.height() / 2) << false;
    // On a screen 1000 high this window starts at 500 and ends at 1500.
    QTest::newRow("runs off the bottom")
        << screen.topLeft() + QPoint(0, screen.height() / 2) << screen.size() << false;
    QTest::newRow("off every screen") << QPoint(-5000, -5000) << QSize(100, 100) << false;
}

void TestTranslations::savedSizeRestoredOnlyWhenItFits()
{
    QFETCH(QPoint, pos);
    QFETCH(QSize, size);
    QFETCH(bool, restored);
    QWidget window;
    // This size must survive when the saved one is refused.
    window.resize(200, 150);
    restoreOnScreen(&window, pos, size);
    QCOMPARE(window.size(), restored ? size : QSize(200, 150));
    QCOMPARE(fitsScreen(pos, size), restored);
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
