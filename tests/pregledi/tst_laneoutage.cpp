#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "pregledi/formmeritve.h"
#include "pregledi/formveh.h"
#include "record/vehrecord.h"
#include "servercon.h"
#include "stationfileaway.h"
#include "stationfilelock.h"
#include "teststation.h"
#include "vehfixtures.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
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
    void unreadLaneIsNotNone_data();
    void unreadLaneIsNotNone();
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

namespace {

enum LaneFault { ServerStopped, ServerRefusing, FileLocked, FileAway };

// A fault that keeps the lane from being read while it lasts.
class Outage
{
public:
    Outage(TestStation &station, LaneFault fault) : m_station(station), m_fault(fault) { }
    bool start()
    {
        switch (m_fault) {
        case ServerStopped:
            return m_station.server().pause();
        case ServerRefusing:
            // The connection is cut at the next reply, and the server refuses the program's
            // protocol on every connection after it.
            return m_station.setServerFault("refuseProtocol", 1)
                && m_station.setServerFault("cutReplyAfter", 0);
        case FileLocked:
            m_lock = std::make_unique<StationFileLock>(
                m_station.filePath(QStringLiteral("teren/ORXnetRES.s3db")));
            return m_lock->isLocked();
        case FileAway:
            m_away = std::make_unique<StationFileAway>(QStringLiteral("orxR"));
            return m_away->isAway();
        }
        return false;
    }
    bool end()
    {
        switch (m_fault) {
        case ServerStopped:
            return m_station.server().resume();
        case ServerRefusing:
            return m_station.setServerFault("refuseProtocol", 0);
        case FileLocked:
            m_lock.reset();
            return true;
        case FileAway:
            return m_away->back();
        }
        return false;
    }

private:
    TestStation &m_station;
    LaneFault m_fault;
    std::unique_ptr<StationFileLock> m_lock;
    std::unique_ptr<StationFileAway> m_away;
};

} // namespace

void TestLaneOutage::unreadLaneIsNotNone_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("fault");
    QTest::newRow("server stopped") << int(TestStation::Network) << int(ServerStopped);
    QTest::newRow("server refusing") << int(TestStation::Network) << int(ServerRefusing);
    QTest::newRow("lane file locked") << int(TestStation::Field) << int(FileLocked);
    QTest::newRow("lane file away") << int(TestStation::Field) << int(FileAway);
}

// While the lane cannot be read the tiles keep the rows of the last read, and the measurements
// of the selected vehicle do not say that a stage has none: the banner and the panel say that
// the lane is not read, until it is again.
void TestLaneOutage::unreadLaneIsNotNone()
{
    QFETCH(int, edition);
    QFETCH(int, fault);
    const auto shownEdition = TestStation::Edition(edition);
    TestStation station(shownEdition);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    if (shownEdition == TestStation::Network) {
        station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 1000);
        station.setSetting(QStringLiteral("SERVER/PROBEINTERVAL"), 200);
        station.findHangingServerSoon();
    }
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(1)));
    FormAllVeh lane;
    FormMeritve panel;
    connect(&lane, &FormAllVeh::showVeh, &panel, &FormMeritve::onShowVeh);
    connect(&lane, &FormAllVeh::laneReadChanged, &panel, &FormMeritve::onLaneRead);
    lane.show();
    panel.show();
    auto *plate = lane.tile(0)->findChild<QPushButton *>(QStringLiteral("pushButtonReg"));
    const QString regno = QString::fromLatin1(VehFixtures::carRegno());
    QTRY_VERIFY(plate->text().endsWith(regno));
    lane.onVehSelected(0);
    auto *noise = panel.findChild<QTableWidget *>(QStringLiteral("tableWidgetNoi"));
    QCOMPARE(noise->rowCount(), 0);
    auto *word = noise->viewport()->findChild<QLabel *>();
    QVERIFY(word);
    const QString none = QStringLiteral("Ni meritev.");
    QCOMPARE(word->text(), none);

    Outage outage(station, LaneFault(fault));
    QVERIFY(outage.start());
    const QString unread
        = TestStation::readFailedSaid(shownEdition, QStringLiteral("meritve s steze niso znane."));
    QTRY_COMPARE(word->text(), unread);
    const QString banner = TestStation::readFailedSaid(
        shownEdition, QString::fromUtf8("vozila na stezi niso osvežena."));
    QVERIFY(sysMsgStrip()->holdsMessage(banner));
    QVERIFY(!lane.isLaneRead());
    QVERIFY(plate->text().endsWith(regno));
    QCOMPARE(lane.selectedIndex(), 0);

    QVERIFY(outage.end());
    QTRY_COMPARE(word->text(), none);
    QVERIFY(lane.isLaneRead());
    QVERIFY(!sysMsgStrip()->holdsMessage(banner));
    QVERIFY(plate->text().endsWith(regno));
}

QTEST_MAIN(TestLaneOutage)
#include "tst_laneoutage.moc"
