#include "admin/dialogsuperadmin.h"
#include "db.h"
#include "dialoglogin.h"
#include "globals.h"
#include "loginfixtures.h"
#include "mainwindow.h"
#include "pregledi/dialogtestendwar.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "pregledi/formpregledi.h"
#include "pregledi/formveh.h"
#include "prgconfig/formconfig.h"
#include "programrun.h"
#include "teststation.h"
#include "testsupport.h"
#include "vehfixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The keys as an X server delivers them: real key events from xdotool on the test's own Xvfb
// (tst_x11* runs there with Qt's xcb platform), sent to the window that has the focus.
namespace {

bool pressKey(QWidget *window, const char *key)
{
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, EventWaitMs))
        return false;
    return QProcess::execute(QStringLiteral("xdotool"),
                             { QStringLiteral("key"), QLatin1String(key) })
        == 0;
}

} // namespace

class TestX11Keys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keypadEnterOpensStateDialog_data();
    void keypadEnterOpensStateDialog();
    void keypadEnterConfirmsClosingWarnings();
    void oneEscapeClosesAdministratorHub();
    void enterInSqlConsoleRunsNothing_data();
    void enterInSqlConsoleRunsNothing();
};

void TestX11Keys::initTestCase()
{
    ORX_REQUIRE_X11(ProgramRun::X11Windows::Test);
}

void TestX11Keys::keypadEnterOpensStateDialog_data()
{
    QTest::addColumn<bool>("measurementsOpen");
    QTest::newRow("tile clicked") << false;
    QTest::newRow("measurements open") << true;
}

// "Pritisni desni ENTER za evaluacijo rezultatov": the keypad Enter opens the chosen car's
// state dialog, with the side panel shown and with a work form in its place.
void TestX11Keys::keypadEnterOpensStateDialog()
{
    QFETCH(bool, measurementsOpen);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(TestSupport::addScreenLogins());
    MainWindow *window = station.window();
    window->resize(1280, 800);
    FormPregledi *preg = LoginFixtures::showLaneLoggedIn(window);
    QVERIFY(preg);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(3)));
    preg->lane()->onTimer();
    QVERIFY(QTest::qWaitForWindowExposed(window, EventWaitMs));
    QTest::mouseClick(preg->lane()->tile(2)->findChild<QPushButton *>("pushButtonReg"),
                      Qt::LeftButton);
    if (measurementsOpen)
        QTest::mouseClick(preg->workFormButton(FormPregledi::FormMeasurements), Qt::LeftButton);

    int opened = 0;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&opened] {
        if (auto *dialog = qobject_cast<DialogTestStat *>(QApplication::activeModalWidget())) {
            opened = dialog->slotId();
            dialog->reject();
        }
    });
    poll.start(10);
    QVERIFY(pressKey(window, "KP_Enter"));
    QTRY_COMPARE(opened, 3);
}

// The keypad Enter is "Potrdi" of the closing warnings: the inspector goes on closing.
void TestX11Keys::keypadEnterConfirmsClosingWarnings()
{
    DialogTestEndWar dialog(nullptr, VehFixtures::carInSlot(3));
    QVERIFY(dialog.warnings);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, EventWaitMs));
    QVERIFY(pressKey(&dialog, "KP_Enter"));
    QTRY_VERIFY(!dialog.isVisible());
    QVERIFY(!dialog.warnings);
}

// The hub as the configuration page opens it: one Escape closes it.
void TestX11Keys::oneEscapeClosesAdministratorHub()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(true);
    FormConfig page(nullptr);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, EventWaitMs));
    int escapes = 0;
    QTimer::singleShot(0, [&] {
        QWidget *hub = QApplication::activeModalWidget();
        QVERIFY(hub && QTest::qWaitForWindowExposed(hub, EventWaitMs));
        QVERIFY(pressKey(hub, "Escape"));
        ++escapes;
        // Further presses only to end the test when the first one was not enough: a window
        // still open long after the key, which a loaded X server delivers late but delivers.
        QTimer *more = new QTimer(&page);
        QElapsedTimer sincePress;
        sincePress.start();
        connect(more, &QTimer::timeout, [&, more, sincePress]() mutable {
            QWidget *still = QApplication::activeModalWidget();
            if (!still || escapes > 3) {
                more->stop();
                if (still)
                    still->close();
                return;
            }
            if (sincePress.elapsed() < EventWaitMs / 4)
                return;
            pressKey(still, "Escape");
            ++escapes;
            sincePress.restart();
        });
        more->start(300);
    });
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("pushButtonSadmin")),
                      Qt::LeftButton);
    QCOMPARE(escapes, 1);
}

void TestX11Keys::enterInSqlConsoleRunsNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("Enter") << QStringLiteral("Return");
    QTest::newRow("keypad Enter") << QStringLiteral("KP_Enter");
}

// Only the run button runs the console's statement; Enter in its line neither runs it nor
// closes the console.
void TestX11Keys::enterInSqlConsoleRunsNothing()
{
    QFETCH(QString, key);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(true);
    DialogSuperAdmin console(nullptr);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console, EventWaitMs));
    auto *line = console.findChild<QLineEdit *>(QStringLiteral("lineEditSql"));
    line->setText(QStringLiteral("select 1 as ONE"));
    line->setFocus();
    QVERIFY(pressKey(&console, qPrintable(key)));
    // The key after it comes in once the Enter was handled.
    QVERIFY(pressKey(&console, "x"));
    QTRY_COMPARE(line->text(), QStringLiteral("select 1 as ONEx"));
    line->setText(QStringLiteral("select 1 as ONE"));
    auto *table = console.findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    QVERIFY(console.isVisible());
    QCOMPARE(table->rowCount(), 0);

    QTest::mouseClick(console.findChild<QToolButton *>(QStringLiteral("toolButtonSql")),
                      Qt::LeftButton);
    QCOMPARE(table->rowCount(), 1);
}

QTEST_MAIN(TestX11Keys)
#include "tst_x11keys.moc"
