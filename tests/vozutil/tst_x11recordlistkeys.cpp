#include "db.h"
#include "globals.h"
#include "loginfixtures.h"
#include "mainwindow.h"
#include "programrun.h"
#include "recordfixtures.h"
#include "teststation.h"
#include "testsupport.h"
#include "vozutil/formvozila.h"

#include <QProcess>
#include <QTableWidget>
#include <QtTest>

// The record list by keys as the X server delivers them (xdotool on the test's own Xvfb, no
// window manager, no window activated by the test).
class TestX11RecordListKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refreshIsTheFirstPress_data();
    void refreshIsTheFirstPress();
};

void TestX11RecordListKeys::initTestCase()
{
    ORX_REQUIRE_X11(ProgramRun::X11Windows::Test);
}

void TestX11RecordListKeys::refreshIsTheFirstPress_data()
{
    addEditionRows();
}

// F6 opens "Pregledana Vozila" with its refresh under the keys: Space lists today's inspection.
void TestX11RecordListKeys::refreshIsTheFirstPress()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("PRGCFG/VOZILA"), true);
    QVERIFY(RecordFixtures::storeOverDays(*dbAccess(), QStringLiteral("orxR.testres"),
                                          RecordFixtures::finishedCar(), 1, 1));
    QVERIFY(TestSupport::addScreenLogins());
    MainWindow *window = station.window();
    window->resize(1280, 775);
    QVERIFY(LoginFixtures::showLaneLoggedIn(window));
    QVERIFY(QTest::qWaitForWindowActive(window, EventWaitMs));

    auto *page = window->findChild<FormVozila *>();
    auto *list = page->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    for (const char *key : { "F6", "space" })
        QVERIFY(QProcess::execute(QStringLiteral("xdotool"),
                                  { QStringLiteral("key"), QLatin1String(key) })
                == 0);
    QTRY_VERIFY(page->isVisible());
    QTRY_COMPARE(list->rowCount(), 1);
}

QTEST_MAIN(TestX11RecordListKeys)
#include "tst_x11recordlistkeys.moc"
