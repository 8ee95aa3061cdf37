#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "loginfixtures.h"
#include "mainwindow.h"
#include "mrvl/formmrvl.h"
#include "mrvl/formmrvlpod.h"
#include "pregledi/formpregledi.h"
#include "programrun.h"
#include "registerfixtures.h"
#include "teststation.h"
#include "testsupport.h"
#include "vozutil/formdocuedit.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The register page from the plate to the lane by keys alone, as the X server delivers them
// (xdotool on the test's own Xvfb, no window manager, no window activated by the test).
namespace {

const char Plate[] = "LJAB123";

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool pressKey(const QString &key)
{
    return xdotool({ QStringLiteral("key"), key });
}

template<class Widget> Widget *child(QWidget *parent, const char *name)
{
    return parent->findChild<Widget *>(QLatin1String(name));
}

} // namespace

class TestX11RegisterRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void plateToLaneByKeys_data();
    void plateToLaneByKeys();
};

void TestX11RegisterRoad::initTestCase()
{
    ORX_REQUIRE_X11(ProgramRun::X11Windows::Test);
    QVERIFY(RegisterFixtures::loadStandInLibrary());
}

void TestX11RegisterRoad::plateToLaneByKeys_data()
{
    addEditionRows();
}

// F5 opens the register page ready for the plate: the plate typed at once, F1 fetches the
// vehicle, F2 its record and F3 puts it on the lane, each key acting once the register's wait
// window has closed over the page.
void TestX11RegisterRoad::plateToLaneByKeys()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("PRGCFG/MRVL"), true);
    std::unique_ptr<RegisterServiceProcess> service;
    if (edition == TestStation::Network) {
        service = std::make_unique<RegisterServiceProcess>();
        QVERIFY(service->start());
        QVERIFY(RegisterFixtures::useService(service->port));
    }
    QVERIFY(TestSupport::addScreenLogins());
    MainWindow *window = station.window();
    window->resize(1280, 775);
    QVERIFY(LoginFixtures::showLaneLoggedIn(window));
    QVERIFY(QTest::qWaitForWindowActive(window, EventWaitMs));

    QVERIFY(pressKey(QStringLiteral("F5")));
    auto *page = window->findChild<FormMrvl *>();
    QTRY_VERIFY(page->isVisible());
    QVERIFY(xdotool({ QStringLiteral("type"), QLatin1String(Plate) }));
    auto *plate = child<QLineEdit>(page->findChild<FormMrvlPod *>(), "lineEditReg");
    QTRY_COMPARE(plate->text(), QLatin1String(Plate));

    QVERIFY(pressKey(QStringLiteral("F1")));
    auto *record = child<QPushButton>(page, "pushButtonGetZapisnik");
    QTRY_VERIFY_WITH_TIMEOUT(record->isEnabled() && QApplication::activeWindow() == window,
                             EventWaitMs);
    QVERIFY(pressKey(QStringLiteral("F2")));
    auto *intoLane = child<QToolButton>(page->docuEdit, "toolButtonPreg");
    QTRY_VERIFY_WITH_TIMEOUT(intoLane->isEnabled() && QApplication::activeWindow() == window,
                             EventWaitMs);
    QVERIFY(pressKey(QStringLiteral("F3")));
    QTRY_VERIFY_WITH_TIMEOUT(sysMsgStrip()->currentMessage().startsWith(
                                 QStringLiteral("Vozilo %1 je v pregledu na mestu").arg(Plate)),
                             EventWaitMs);
}

QTEST_MAIN(TestX11RegisterRoad)
#include "tst_x11registerroad.moc"
