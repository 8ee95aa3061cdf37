/*
 * Tests the message banner at the main window: which message types reach the event log, the style
 * for each type, and how messages queue, repeat, collapse and leave. Messages go in through
 * onNewMsg or showOnBanner with a type and a time in milliseconds; the tests then let the event
 * loop run and watch the strip's label, often through shownTexts. Log rows are read back from
 * orxL.logs. The last test checks that long texts fit without moving the page above. Each test has
 * its own TestStation, which must be ready before the strip is used.
 */
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "layoutcheck.h"
#include "mainwindow.h"
#include "teststation.h"
#include "widgets/screenlayout.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

namespace {

QLabel *bannerLabel()
{
    // Looked up by object name, so the label in the form has to keep the name "label".
    return sysMsgStrip()->findChild<QLabel *>(QStringLiteral("label"));
}

// The texts the banner shows, in order, until it hides again.
QStringList shownTexts(int count)
{
    QStringList shown;
    FormSysMsg *banner = sysMsgStrip();
    // Ends when count texts are collected or when no new one comes within qWaitFor's default of 5
    // s. Asking for one text more than expected therefore proves that nothing else follows.
    while (shown.size() < count) {
        if (!QTest::qWaitFor([&]() {
                const QString text = bannerLabel()->text();
                // A change of text is how the next message is recognised, so two equal texts in a
                // row count as one.
                return !banner->isHidden() && !text.isEmpty()
                    && (shown.isEmpty() || text != shown.last());
            }))
            break;
        shown.append(bannerLabel()->text());
    }
    return shown;
}

} // namespace

class TestFormSysMsg : public QObject
{
    Q_OBJECT

private slots:
    void logsTypesUpToSystem_data();
    void logsTypesUpToSystem();
    void colourByType_data();
    void colourByType();
    void messageShowsForItsTimeThenHides();
    void queuedMessagesShowInTurn();
    void serverErrorsAreNumbered();
    void repeatedMessagesCollapse();
    void withdrawnMessagesLeave();
    void dataLayerMessagesReachTheMainBanner();
    void longMessageShowsWhole_data();
    void longMessageShowsWhole();
};

// The edition travels as an int and is cast back in the test. A null word stands for a type that
// must leave no row, as types 6 to 9 do.
void TestFormSysMsg::logsTypesUpToSystem_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("word");
    for (const EditionRow &row : StationEditions) {
        const QByteArray edition(row.name);
        QTest::newRow(edition + ": event") << int(row.edition) << 0 << "EVENT";
        QTest::newRow(edition + ": test") << int(row.edition) << 1 << "";
        QTest::newRow(edition + ": error") << int(row.edition) << 3 << "ERROR";
        QTest::newRow(edition + ": system") << int(row.edition) << 5 << "SYSTEM";
        QTest::newRow(edition + ": server error") << int(row.edition) << 6 << QString();
        QTest::newRow(edition + ": application") << int(row.edition) << 7 << QString();
        QTest::newRow(edition + ": evaluation") << int(row.edition) << 8 << QString();
        QTest::newRow(edition + ": unknown") << int(row.edition) << 9 << QString();
    }
}

// Types above 5 only colour the banner; no row is written for them.
void TestFormSysMsg::logsTypesUpToSystem()
{
    QFETCH(int, edition);
    QFETCH(int, type);
    QFETCH(QString, word);
    // The braces are needed: with parentheses this line would declare a function taking an Edition
    // instead of creating a station.
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));

    // The apostrophes must come back from the table unchanged. The row is read straight after this
    // call, so it has to be written without waiting for the banner to show.
    sysMsgStrip()->onNewMsg(QStringLiteral("Vozilo 'A' je v pregledu"), type, 50);
    const QAny rows = dbAccess()->query(QStringLiteral("select LTYPE, LTEXT from orxL.logs"));
    QCOMPARE(rows.size(), word.isNull() ? 0 : 1);
    if (word.isNull())
        return;
    QCOMPARE(rows.value(0).value(QStringLiteral("LTYPE")).toString(), word);
    QCOMPARE(rows.value(0).value(QStringLiteral("LTEXT")).toString(),
             QStringLiteral("Vozilo 'A' je v pregledu"));
}

// The whole style string is compared, so the order of its parts and the spacing count. Error has a
// font of its own, evaluation a smaller size, and an unknown type gets the font without a colour.
void TestFormSysMsg::colourByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("style");
    const QString font20 = QStringLiteral("font: 75 20pt 'MS Reference Sans Serif';");
    QTest::newRow("event") << 0 << "background-color: rgb(255, 85, 0);" + font20;
    QTest::newRow("test") << 1 << "background-color: rgb(85, 170, 255);" + font20;
    QTest::newRow("warning") << 2 << "background-color: rgb(255, 255, 0);" + font20;
    QTest::newRow("error") << 3 << "background-color: rgb(255, 0, 0);font: 75 24pt 'Verdana';";
    QTest::newRow("result") << 4 << "background-color: rgb(0, 255, 0);" + font20;
    QTest::newRow("system") << 5 << "background-color: rgb(255, 170, 127);" + font20;
    QTest::newRow("server error") << 6 << "background-color: rgb(255, 0, 127);" + font20;
    QTest::newRow("application") << 7
                                 << "color: rgb(255, 255, 255);background-color: rgb(0, 0, 255);"
            + font20;
    QTest::newRow("evaluation") << 8
                                << "color: rgb(255, 255, 255);background-color: rgb(228, 73, 29);"
                                   "font: 75 16pt 'MS Reference Sans Serif';";
    QTest::newRow("unknown") << 9 << font20;
}

void TestFormSysMsg::colourByType()
{
    QFETCH(int, type);
    QFETCH(QString, style);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));

    sysMsgStrip()->onNewMsg(QStringLiteral("sporočilo"), type, 60000);
    QTRY_VERIFY(!sysMsgStrip()->isHidden());
    QCOMPARE(sysMsgStrip()->currentStyle(), style);
}

void TestFormSysMsg::messageShowsForItsTimeThenHides()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(sysMsgStrip()->isHidden());

    // Started before the message is queued, so it covers the wait as well as the showing and
    // cannot read less than 1000 ms if the banner keeps its time.
    QElapsedTimer elapsed;
    elapsed.start();
    // Long enough to be seen shown even when a busy machine holds the test back a while.
    sysMsgStrip()->onNewMsg(QStringLiteral("kratko"), 2, 1000);
    // The call itself shows nothing yet: the banner appears once the event loop runs.
    QVERIFY(sysMsgStrip()->isHidden());
    QTRY_VERIFY(!sysMsgStrip()->isHidden());
    QCOMPARE(bannerLabel()->text(), QStringLiteral("kratko"));
    QTRY_VERIFY(sysMsgStrip()->isHidden());
    QVERIFY(elapsed.elapsed() >= 1000);
    QCOMPARE(bannerLabel()->text(), QString());
}

void TestFormSysMsg::queuedMessagesShowInTurn()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));

    // Long enough that the first is still shown when the test, slowed by a busy machine, gets
    // to queue the others.
    sysMsgStrip()->onNewMsg(QStringLiteral("prvo"), 7, 1000);
    QTRY_VERIFY(!sysMsgStrip()->isHidden());
    // Both wait while the first is shown; each then gets its own time.
    sysMsgStrip()->onNewMsg(QStringLiteral("drugo"), 2, 150);
    sysMsgStrip()->onNewMsg(QStringLiteral("tretje"), 3, 150);
    // A waiting message does not push out the one on show, not even the error (type 3).
    QCOMPARE(bannerLabel()->text(), QStringLiteral("prvo"));
    QCOMPARE(shownTexts(3), QStringList({ "prvo", "drugo", "tretje" }));
    QTRY_VERIFY(sysMsgStrip()->isHidden());
}

// Type 6 messages with the same text are numbered from the second on: "(ponovitev 1)". The type 7
// message in the middle stays plain and ends the series, so the fourth message is plain again and
// the fifth gets 1.
void TestFormSysMsg::serverErrorsAreNumbered()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));

    QStringList shown;
    for (int type : { 6, 6, 7, 6, 6 }) {
        sysMsgStrip()->onNewMsg(QStringLiteral("Ni povezave"), type, 50);
        shown << shownTexts(1);
        // The next message must wait until the banner has hidden; raised while the same text is
        // still shown, it would be collapsed instead of shown again.
        QTRY_VERIFY(sysMsgStrip()->isHidden());
    }
    QCOMPARE(shown,
             QStringList({ "Ni povezave", "Ni povezave (ponovitev 1)", "Ni povezave", "Ni povezave",
                           "Ni povezave (ponovitev 1)" }));
}

// A message raised again while it waits or is shown is shown once.
void TestFormSysMsg::repeatedMessagesCollapse()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    for (int i = 0; i < 50; ++i) {
        sysMsgStrip()->onNewMsg(QStringLiteral("Ni povezave"), 6, 100);
        sysMsgStrip()->onNewMsg(QStringLiteral("drugo"), 7, 100);
    }
    // Asks for three though two are expected. Without collapsing, "Ni povezave" would come again
    // after "drugo" as the third; with it, the wait runs out and two texts come back.
    const QStringList shown = shownTexts(3);
    QCOMPARE(shown.size(), 2);
    // Just the start is compared, since a repeated type 6 message may carry a number.
    QVERIFY2(shown.at(0).startsWith(QLatin1String("Ni povezave")), qPrintable(shown.at(0)));
    QCOMPARE(shown.at(1), QStringLiteral("drugo"));
    QTRY_VERIFY(sysMsgStrip()->isHidden());
}

void TestFormSysMsg::withdrawnMessagesLeave()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    sysMsgStrip()->onNewMsg(QStringLiteral("Ni povezave"), 6, 5000);
    QTRY_COMPARE(bannerLabel()->text(), QStringLiteral("Ni povezave"));
    sysMsgStrip()->onNewMsg(QStringLiteral("drugo"), 7, 100);
    // The same text under another type, queued behind "drugo". Withdrawal goes by text, so it must
    // drop this one as well as the one on show.
    sysMsgStrip()->onNewMsg(QStringLiteral("Ni povezave"), 3, 5000);
    sysMsgStrip()->onWithdrawMsg(QStringLiteral("Ni povezave"));
    // The first look comes before the event loop runs again, so the withdrawn text must be off the
    // display when onWithdrawMsg returns.
    QCOMPARE(shownTexts(2), QStringList({ "drugo" }));
    QTRY_VERIFY(sysMsgStrip()->isHidden());
}

// showOnBanner reaches only the banner the main window set, for the time given, and its event-log
// row is written once.
void TestFormSysMsg::dataLayerMessagesReachTheMainBanner()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    FormSysMsg *mainBanner = sysMsgStrip();
    // Exists beside the main banner without being set as the strip, so it must neither take the
    // first message nor add a second log row.
    FormSysMsg other;

    showOnBanner(QStringLiteral("Ni prostora"), LogError, 60000);
    QCOMPARE(shownTexts(1), QStringList { QStringLiteral("Ni prostora") });
    QVERIFY(!other.holdsMessage(QStringLiteral("Ni prostora")));
    const QAny rows = dbAccess()->query(QStringLiteral("select LTEXT from orxL.logs"));
    QCOMPARE(rows.size(), 1);

    setSysMsgStrip(&other);
    showOnBanner(QStringLiteral("drugi trak"), LogAppMsg);
    // Put back before the checks: a failed QVERIFY returns at once, which destroys other and would
    // leave the strip pointing at it.
    setSysMsgStrip(mainBanner);
    QVERIFY(other.holdsMessage(QStringLiteral("drugi trak")));
    QVERIFY(!mainBanner->holdsMessage(QStringLiteral("drugi trak")));
    QVERIFY(mainBanner->holdsMessage(QStringLiteral("Ni prostora")));
}

void TestFormSysMsg::longMessageShowsWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    // The path is one long piece without a space, which leaves word wrap little to break on.
    QTest::newRow("statistics file")
        << QString::fromUtf8("Statistika je zapisana v datoteko /home/postaja/ORX3PadDesk/statistika/"
                             "statistika_pregledov_2026-12-01_2026-12-31.csv")
        << int(LogAppMsg);
    QTest::newRow("error")
        << QString::fromUtf8("Datum 31.02.2026 ni veljaven: vpišite dan, ki ga mesec ima, v obliki "
                             "dd.MM.llll, ali pustite polje prazno.")
        << int(LogError);
    // A message of two lines of its own, as the print and the register answers give.
    QTest::newRow("two lines") << QString::fromUtf8("Zapisnik LJ AB-123 ni natisnjen.\nTiskalnik "
                                                    "HP LaserJet ni dosegljiv.")
                               << int(LogAppMsg);
}

// A message longer than a line of its font at the main window's width on a station screen shows
// whole in the banner's place, in a size read from a step away: the banner keeps its height and
// the page above it does not move.
void TestFormSysMsg::longMessageShowsWhole()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    MainWindow *window = station.window();
    window->resize(1280, 775);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    FormSysMsg *banner = sysMsgStrip();
    auto *page = window->findChild<QWidget *>(QStringLiteral("scrollArea"));
    QVERIFY(page);
    // Taken while the window is exposed and before the message is raised, as the reference for the
    // checks below.
    const QRect pagePlace = page->geometry();
    const int place = banner->height();
    banner->onNewMsg(text, type, 60000);
    QTRY_COMPARE(bannerLabel()->text(), text);
    QApplication::processEvents();
    QLabel *label = bannerLabel();
    // heightForWidth gives the height the wrapped text needs at the label's present width; a value
    // above the label's height means that lines are cut off.
    QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
             qPrintable(QStringLiteral("needs %1 px of %2")
                            .arg(label->heightForWidth(label->width()))
                            .arg(label->height())));
    QCOMPARE(banner->height(), place);
    QCOMPARE(page->geometry(), pagePlace);
    QVERIFY(LayoutCheck::saveScreen(banner, QStringLiteral("banner-") + QTest::currentDataTag()));
    // Without this limit, a font shrunk until the text fits would pass the check above. QFont
    // reports -1 for a size set in pixels, so the banner has to set its size in points.
    QVERIFY2(label->font().pointSize() >= BannerLeastPoints,
             qPrintable(QStringLiteral("%1 pt").arg(label->font().pointSize())));
    // The height must hold after clearing too, or the page would move when a message leaves.
    banner->onClearMsg();
    QApplication::processEvents();
    QCOMPARE(banner->height(), place);
}

QTEST_MAIN(TestFormSysMsg)
#include "tst_formsysmsg.moc"
