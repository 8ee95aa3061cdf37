/*
 * Tests the logout countdown of FormProgAct: the period it takes from the options, its colours
 * near the end, what restarts or halts it, and the logout signal at zero. The tests build a
 * CountdownFixture, start the count and then call the timer slot directly, so fifteen seconds pass
 * at once. Results are read from the button's text and style, from countdown() and from a spy on
 * logout. The isReady() check has to come first, because the fixture leaves countdown null on a
 * station that failed.
 */
#include "dialoglogin.h"
#include "formprogact.h"
#include "mainwindow.h"
#include "teststation.h"

#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A shown page with a tool bar, as the workstation holds the countdown.
struct CountdownFixture
{
    explicit CountdownFixture(const QVariant &timLogout = QVariant()) : station(TestStation::Field)
    {
        if (!station.isReady())
            return;
        // An invalid QVariant writes nothing, which gives the "not set" case. A given value is
        // stored before FormProgAct is created, so it is in place whenever the widget reads it.
        if (timLogout.isValid())
            station.setSetting(QStringLiteral("PRGCFG/TIMLOGOUT"), timLogout);
        auto *layout = new QVBoxLayout(&page);
        auto *toolBar = new QToolBar(&page);
        layout->addWidget(toolBar);
        countdown = new FormProgAct(&page, toolBar);
        layout->addWidget(countdown);
        page.show();
    }

    void tick(int times)
    {
        for (int i = 0; i < times; ++i)
            countdown->onActTimer();
    }

    QString text() const { return countdown->button()->text(); }
    QString style() const { return countdown->button()->styleSheet(); }

    // Declared first so that it is built before the page and destroyed after it. The countdown is
    // a child of the page and goes with it, while the station still exists.
    TestStation station;
    QWidget page;
    FormProgAct *countdown = nullptr;
};

// Any kind but "administrator" logs in as an inspector, with the ADMIN flag true for "inspector
// admin" alone.
void logIn(const QString &kind)
{
    QAny inspector(QAny::Hash);
    inspector.insert(QStringLiteral("ID"), QAny(7));
    inspector.insert(QStringLiteral("LNAME"), QAny(QStringLiteral("Novak")));
    inspector.insert(QStringLiteral("FNAME"), QAny(QStringLiteral("Janez")));
    inspector.insert(QStringLiteral("ADMIN"), QAny(kind == QLatin1String("inspector admin")));
    if (kind == QLatin1String("administrator"))
        loginDialog()->setAdministrator();
    else
        loginDialog()->setInspector(inspector);
}

} // namespace

class TestFormProgAct : public QObject
{
    Q_OBJECT

private slots:
    void periodFromTheOptions_data();
    void periodFromTheOptions();
    void countsDownAndLogsOut_data();
    void countsDownAndLogsOut();
    void blinksInTheLastTenSeconds();
    void everyBlinkingStartsWithRed();
    void pausedWhileAModalDialogRuns();
    void activityStartsThePeriodAgain();
    void stoppedCountdownShowsADash();
    void hiddenPageDoesNotCount();
    void timerTicksEverySecond();
};

void TestFormProgAct::periodFromTheOptions_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<int>("seconds");
    // Without a setting the period is 20 s. The limits 15 and 180 are themselves accepted; 14, 181
    // and text that is no number give 60, not the nearest limit.
    QTest::newRow("not set") << QVariant() << 20;
    QTest::newRow("0") << QVariant(0) << 60;
    QTest::newRow("14") << QVariant(14) << 60;
    QTest::newRow("15") << QVariant(15) << 15;
    QTest::newRow("180") << QVariant(180) << 180;
    QTest::newRow("181") << QVariant(181) << 60;
    QTest::newRow("no number") << QVariant(QStringLiteral("abc")) << 60;
}

void TestFormProgAct::periodFromTheOptions()
{
    QFETCH(QVariant, setting);
    QFETCH(int, seconds);
    CountdownFixture f(setting);
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    QCOMPARE(f.countdown->timeout(), seconds);
    f.countdown->start();
    f.countdown->onProgramAction();
    QCOMPARE(f.text(), QString::number(seconds));
}

void TestFormProgAct::countsDownAndLogsOut_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("loggedOut");
    QTest::newRow("inspector") << "inspector" << true;
    QTest::newRow("inspector admin") << "inspector admin" << true;
    QTest::newRow("administrator") << "administrator" << false;
}

// From 15, 1 + 13 ticks leave 1 and the next reaches 0, where logout is emitted. An inspector with
// the ADMIN flag is logged out like a plain one; the administrator is not.
void TestFormProgAct::countsDownAndLogsOut()
{
    QFETCH(QString, kind);
    QFETCH(bool, loggedOut);
    CountdownFixture f(15);
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    logIn(kind);
    QSignalSpy logouts(f.countdown, &FormProgAct::logout);
    f.countdown->start();

    f.tick(1);
    QCOMPARE(f.text(), QStringLiteral("14"));
    f.tick(13);
    QCOMPARE(f.text(), QStringLiteral("1"));
    QCOMPARE(logouts.count(), 0);
    f.tick(1);
    QCOMPARE(f.text(), QStringLiteral("0"));
    QCOMPARE(logouts.count(), loggedOut ? 1 : 0);
    // An administrator's count stays at 0.
    f.tick(2);
    QCOMPARE(f.text(), QStringLiteral("0"));
    // The signal repeats on each tick at 0 while nobody acts on it: one at the 15th tick and two
    // more make 3.
    QCOMPARE(logouts.count(), loggedOut ? 3 : 0);
}

// The change comes at 10, not at 11: four ticks from 15 still give the calm style, the next three
// (10, 9, 8) turn the text red and swap the border red, black, red.
void TestFormProgAct::blinksInTheLastTenSeconds()
{
    CountdownFixture f(15);
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    logIn(QStringLiteral("inspector"));
    f.countdown->start();

    f.tick(4);
    QCOMPARE(f.text(), QStringLiteral("11"));
    QVERIFY(f.style().contains(QLatin1String("blue")));
    QVERIFY(f.style().endsWith(QLatin1String("color: rgb(0, 140, 0);")));
    QStringList borders;
    for (int i = 0; i < 3; ++i) {
        f.tick(1);
        QVERIFY(f.style().endsWith(QLatin1String("color: rgb(150, 0, 0);")));
        borders << (f.style().contains(QLatin1String("red")) ? "red" : "black");
    }
    QCOMPARE(f.text(), QStringLiteral("8"));
    QCOMPARE(borders, QStringList({ "red", "black", "red" }));
}

// A blinking cut short after a red tick leaves the next one starting with red all the same.
void TestFormProgAct::everyBlinkingStartsWithRed()
{
    CountdownFixture f(15);
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    logIn(QStringLiteral("inspector"));
    f.countdown->start();

    for (int blinking = 0; blinking < 2; ++blinking) {
        f.tick(5);
        QCOMPARE(f.text(), QStringLiteral("10"));
        QVERIFY2(f.style().startsWith(QLatin1String("border: 8px outset red;")),
                 qPrintable(f.style()));
        // Back to 15 after a single red tick. If the alternation carried over, the second round
        // would reach 10 with a black border.
        f.countdown->onProgramAction();
    }
}

void TestFormProgAct::pausedWhileAModalDialogRuns()
{
    CountdownFixture f(15);
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    logIn(QStringLiteral("inspector"));
    QSignalSpy logouts(f.countdown, &FormProgAct::logout);
    f.countdown->start();
    f.tick(5);

    f.countdown->onProgramActionBlock(true);
    // Twice the period, so a count that ignored the block would have reached 0 and emitted logout.
    f.tick(30);
    QCOMPARE(f.countdown->countdown(), 10);
    QCOMPARE(logouts.count(), 0);
    f.countdown->onProgramActionBlock(false);
    // Lifting the block starts the full period again instead of going on from 10.
    QCOMPARE(f.countdown->countdown(), 15);
    QCOMPARE(f.text(), QStringLiteral("15"));
}

// Each round first runs down to 3, so that the return to 15 shows the effect of the action under
// test.
void TestFormProgAct::activityStartsThePeriodAgain()
{
    CountdownFixture f(15);
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    logIn(QStringLiteral("inspector"));
    f.countdown->start();

    f.tick(12);
    f.countdown->onProgramAction();
    QCOMPARE(f.countdown->countdown(), 15);
    f.tick(12);
    QTest::mouseClick(f.countdown->button(), Qt::LeftButton);
    QCOMPARE(f.countdown->countdown(), 15);
    f.tick(12);
    // Qt matches a window shortcut only in the active window, so F12 would go unnoticed without
    // this wait.
    f.page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.page));
    QTest::keyClick(&f.page, Qt::Key_F12);
    // A shortcut clicks its button a moment later.
    QTRY_COMPARE(f.countdown->countdown(), 15);

    // Paused (while the login runs) and resumed: the full period again.
    f.tick(12);
    f.countdown->pause();
    f.tick(3);
    QCOMPARE(f.countdown->countdown(), 3);
    f.countdown->resume();
    QCOMPARE(f.countdown->countdown(), 15);
}

void TestFormProgAct::stoppedCountdownShowsADash()
{
    CountdownFixture f(15);
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    logIn(QStringLiteral("inspector"));
    QSignalSpy logouts(f.countdown, &FormProgAct::logout);
    f.countdown->start();
    f.countdown->stop();

    // More ticks than the period has seconds, then activity: neither may revive a stopped count.
    f.tick(20);
    f.countdown->onProgramAction();
    QCOMPARE(f.text(), QStringLiteral("-"));
    QCOMPARE(logouts.count(), 0);
}

void TestFormProgAct::hiddenPageDoesNotCount()
{
    CountdownFixture f(15);
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    logIn(QStringLiteral("inspector"));
    f.countdown->start();
    // Hides the countdown itself, not its parent page. Ticks are dropped meanwhile, and after
    // show() the count goes on from 15, so five ticks give 10.
    f.countdown->hide();
    f.tick(5);
    QCOMPARE(f.countdown->countdown(), 15);
    f.countdown->show();
    f.tick(5);
    QCOMPARE(f.countdown->countdown(), 10);
}

void TestFormProgAct::timerTicksEverySecond()
{
    CountdownFixture f(15);
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    logIn(QStringLiteral("inspector"));
    f.countdown->start();
    // No tick() here: the step from 15 to 14 has to come from the timer that start() set going.
    QTRY_COMPARE_WITH_TIMEOUT(f.text(), QStringLiteral("14"), EventWaitMs);
}

QTEST_MAIN(TestFormProgAct)
#include "tst_formprogact.moc"
