#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "pregledi/formveh.h"
#include "record/vehrecord.h"
#include "servercon.h"
#include "teststation.h"
#include "vehfixtures.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

const char NoConnection[] = "Ni povezave s strežnikom!";
const int ActionIntervalMs = 100;
const int Actions = 30;

// The longest time the event loop went without running a 10 ms timer.
class LoopWatch : public QObject
{
public:
    LoopWatch()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = qMax(m_longest, m_clock.restart());
        });
        m_clock.start();
        m_timer.start(10);
    }
    qint64 longest() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

bool outageShown()
{
    return sysMsgStrip()->holdsMessage(QString::fromUtf8(NoConnection));
}

} // namespace

// The database server hangs (SIGSTOP of the test's own server) while a user clicks through the
// lane: tiles, the state dialog and its End.
class TestLaneOutage : public QObject
{
    Q_OBJECT

private slots:
    void stoppedServerNeverFreezesWindow();
};

void TestLaneOutage::stoppedServerNeverFreezesWindow()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Shorter than the clicking, so that a call after the pause would show.
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 1000);
    // The probe counts as running while it ticked within two intervals: one far beyond any click
    // keeps a click that a loaded machine draws out from being taken for a stalled event loop.
    station.setSetting(QStringLiteral("SERVER/PROBEINTERVAL"), EventWaitMs / 4);
    // Far beyond any load: a click that waited for the reply time-out would stand out by far.
    const int replyTimeoutMs = EventWaitMs;
    station.setSetting(QStringLiteral("SERVER/REPLYTIMEOUT"), replyTimeoutMs);
    station.findHangingServerSoon();
    for (int slot = 1; slot <= 3; ++slot)
        QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(slot)));
    FormAllVeh lane;
    lane.show();
    QTRY_VERIFY(lane.tile(2)->findChild<QPushButton *>("pushButtonReg")->text().endsWith(
        QString::fromLatin1(VehFixtures::carRegno())));

    LoopWatch watch;
    QVERIFY(station.server().pause());
    // The first click finds the outage (the call in flight is given up by the answer check, not
    // after its reply time-out); the later ones find the server away, so that they fail at once
    // without asking it.
    qint64 discovery = 0;
    int done = 0;
    int laterActionsWhileAway = 0;
    QTimer clicks;
    connect(&clicks, &QTimer::timeout, this, [&] {
        QElapsedTimer action;
        action.start();
        const bool awayBefore = dbAccess()->server->isServerAway();
        const int slot = done % 3 + 1;
        QTest::mouseClick(lane.tile(slot - 1)->findChild<QPushButton *>("pushButtonReg"),
                          Qt::LeftButton);
        DialogTestStat dialog(nullptr, slot, StatusInInspection);
        dialog.endTest();
        if (done == 0)
            discovery = action.elapsed();
        else if (awayBefore && dbAccess()->server->isServerAway())
            ++laterActionsWhileAway;
        if (++done == Actions)
            clicks.stop();
    });
    clicks.start(ActionIntervalMs);
    QTRY_VERIFY(done == Actions);
    const qint64 longestGap = watch.longest();
    QCOMPARE(laterActionsWhileAway, Actions - 1);
    QCOMPARE(dbAccess()->query(QStringLiteral("select 1 as ONE")).type(), QAny::Null);
    QVERIFY(outageShown());

    QVERIFY(station.server().resume());
    QTRY_VERIFY(!outageShown() && !dbAccess()->server->isServerAway());
    qInfo("outage: found by the first click in %lld ms; longest event-loop gap %lld ms",
          discovery, longestGap);
    QVERIFY2(discovery < replyTimeoutMs / 2, qPrintable(QString::number(discovery)));
    QVERIFY2(longestGap < replyTimeoutMs / 2, qPrintable(QString::number(longestGap)));
    QCOMPARE(dbAccess()->query(QStringLiteral("select 1 as ONE")).size(), 1);
}

QTEST_MAIN(TestLaneOutage)
#include "tst_laneoutage.moc"
