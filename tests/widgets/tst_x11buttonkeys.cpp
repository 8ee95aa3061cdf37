#include "db.h"
#include "dialoglogin.h"
#include "globals.h"
#include "loginfixtures.h"
#include "mainwindow.h"
#include "mrvl/formmrvl.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "pregledi/formpregledi.h"
#include "pregledi/formveh.h"
#include "programrun.h"
#include "statedialogfixtures.h"
#include "teststation.h"
#include "testsupport.h"
#include "vehfixtures.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcutEvent>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// The keys that buttons show, as an X server delivers them (xdotool on the test's own Xvfb, no
// window manager, no window activated by the test): the button has clicked when the key's
// event has been dispatched, not a timer later.
namespace {

bool pressKey(const QString &key)
{
    return QProcess::execute(QStringLiteral("xdotool"), { QStringLiteral("key"), key }) == 0;
}

// Notes, for the shortcut event of a key, whether the button had clicked when the event's
// dispatch returned: the event is dispatched here, and the application's own dispatch of it
// is left out.
class DispatchWatch : public QObject
{
public:
    DispatchWatch(QAbstractButton *button, const QKeySequence &key) : m_key(key)
    {
        connect(button, &QAbstractButton::clicked, this, [this] { ++m_clicks; });
        qApp->installEventFilter(this);
    }
    bool dispatched = false;
    bool clickedWithin = false;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut || m_inside
            || static_cast<QShortcutEvent *>(event)->key() != m_key)
            return false;
        m_inside = true;
        const int before = m_clicks;
        QCoreApplication::sendEvent(receiver, event);
        m_inside = false;
        clickedWithin = clickedWithin || m_clicks > before;
        dispatched = true;
        return true;
    }

private:
    QKeySequence m_key;
    int m_clicks = 0;
    bool m_inside = false;
};

// Closes the windows a button opens over the main window (the state dialog) and answers a login
// with the screen logins' password.
class ChildCloser : public QObject
{
public:
    ChildCloser()
    {
        connect(&m_poll, &QTimer::timeout, this, &ChildCloser::closeChild);
        m_poll.start(20);
    }

private:
    void closeChild()
    {
        QWidget *child = QApplication::activeModalWidget();
        if (auto *login = qobject_cast<DialogLogin *>(child)) {
            auto *pass = login->findChild<QLineEdit *>(QStringLiteral("lineEditPass"));
            if (!pass->text().isEmpty() || login->isLoggedIn())
                return;
            QTest::keyClicks(pass, QLatin1String(TestSupport::InspectorPassword));
            QTest::keyClick(pass, Qt::Key_Return);
        } else if (auto *dialog = qobject_cast<QDialog *>(child)) {
            dialog->reject();
        }
    }

    QTimer m_poll;
};

// The module button that shows the text.
QCommandLinkButton *moduleButton(MainWindow *window, const QString &text)
{
    for (QCommandLinkButton *button :
         window->moduleToolBar()->findChildren<QCommandLinkButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

class TestX11ButtonKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stateDialogKeyClicksAtOnce_data();
    void stateDialogKeyClicksAtOnce();
    void workstationKeyClicksAtOnce_data();
    void workstationKeyClicksAtOnce();
    void refusedEndLeavesVehicleOnLane();
};

void TestX11ButtonKeys::initTestCase()
{
    ORX_REQUIRE_X11(ProgramRun::X11Windows::Test);
}

void TestX11ButtonKeys::stateDialogKeyClicksAtOnce_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("status");
    QTest::newRow("F1 Konec Pregleda") << "F1" << int(Qt::Key_F1) << "pushButtonEnd" << 1;
    QTest::newRow("F2 Pošlji v MRVL") << "F2" << int(Qt::Key_F2) << "pushButtonMrvl" << 3;
    QTest::newRow("F3 Natisni") << "F3" << int(Qt::Key_F3) << "pushButtonPrint" << 3;
    QTest::newRow("F4 Shrani Vozilo") << "F4" << int(Qt::Key_F4) << "pushButtonSave" << 3;
}

// The state dialog as the lane opens it (modal, activated by Qt itself): F1 to F4.
void TestX11ButtonKeys::stateDialogKeyClicksAtOnce()
{
    QFETCH(QString, key);
    QFETCH(int, qtKey);
    QFETCH(QString, button);
    QFETCH(int, status);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    RegisterDouble page;
    PrinterDouble printer;
    setFormMrvl(&page);
    setReportPrinter(&printer);
    const auto restore = qScopeGuard([] {
        setFormMrvl(nullptr);
        setReportPrinter(nullptr);
    });
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), StateDialogFixtures::completeCar(4, status)));
    DialogTestStat dialog(nullptr, 4, status);
    dialog.onSledStatus(true, dialog.vehicle());
    auto *pushButton = dialog.findChild<QPushButton *>(button);
    QVERIFY(pushButton->isEnabled());
    const DispatchWatch watch(pushButton, QKeySequence(qtKey));
    dialog.open();
    QVERIFY(QTest::qWaitForWindowActive(&dialog, EventWaitMs));
    QVERIFY(pressKey(key));
    QTRY_VERIFY(watch.dispatched);
    QVERIFY(watch.clickedWithin);
}

void TestX11ButtonKeys::workstationKeyClicksAtOnce_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("registerPage"); // shown by a click on its module button first
    QTest::newRow("details button, keypad Enter")
        << "KP_Enter" << int(Qt::Key_Enter) << "pushButtonDetails" << false;
    QTest::newRow("register page, F4") << "F4" << int(Qt::Key_F4) << "toolButtonClr" << true;
    QTest::newRow("MRVL, F5") << "F5" << int(Qt::Key_F5) << "MRVL" << false;
    QTest::newRow("Vozila, F6") << "F6" << int(Qt::Key_F6) << "Vozila" << false;
    QTest::newRow("Statistika, F7") << "F7" << int(Qt::Key_F7) << "Statistika" << false;
    QTest::newRow("logout, F9") << "F9" << int(Qt::Key_F9) << "pushButtonLogout" << false;
}

// The main window after the login, with a car selected on the lane.
void TestX11ButtonKeys::workstationKeyClicksAtOnce()
{
    QFETCH(QString, key);
    QFETCH(int, qtKey);
    QFETCH(QString, button);
    QFETCH(bool, registerPage);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    for (const char *option : { "PRGCFG/MRVL", "PRGCFG/VOZILA", "PRGCFG/STAT", "PRGCFG/PREGEVAL" })
        station.setSetting(QLatin1String(option), true);
    QVERIFY(TestSupport::addScreenLogins());
    MainWindow *window = station.window();
    window->resize(1280, 775);
    FormPregledi *preg = LoginFixtures::showLaneLoggedIn(window);
    QVERIFY(preg);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(3)));
    preg->lane()->onTimer();
    QVERIFY(QTest::qWaitForWindowExposed(window, EventWaitMs));
    QTest::mouseClick(preg->lane()->tile(2)->findChild<QPushButton *>("pushButtonReg"),
                      Qt::LeftButton);
    if (registerPage)
        QTest::mouseClick(moduleButton(window, QStringLiteral("MRVL")), Qt::LeftButton);
    QAbstractButton *pressed = window->findChild<QAbstractButton *>(button);
    if (!pressed)
        pressed = moduleButton(window, button);
    QVERIFY(pressed);
    QVERIFY(pressed->isVisible());
    const DispatchWatch watch(pressed, QKeySequence(qtKey));
    const ChildCloser closer;
    QVERIFY(QTest::qWaitForWindowActive(window, EventWaitMs));
    QVERIFY(pressKey(key));
    QTRY_VERIFY(watch.dispatched);
    QVERIFY(watch.clickedWithin);
}

// F1 refused: the closing warnings left with Escape ("Prekliči"). The focus is back where the
// dialog put it at opening, and Return in the question of "Briši iz pregleda" answers "Ne": the
// vehicle stays on the lane.
void TestX11ButtonKeys::refusedEndLeavesVehicleOnLane()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    PrinterDouble printer;
    setReportPrinter(&printer);
    const auto restore = qScopeGuard([] { setReportPrinter(nullptr); });
    QAny car = StateDialogFixtures::completeCar(4, 1);
    car["DOC"]["DOC"]["PNI_PREVKM"] = QAny("");
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogTestStat dialog(nullptr, 4, 1);
    dialog.onSledStatus(true, dialog.vehicle());
    QWidget *openingFocus = dialog.focusWidget();
    QCOMPARE(openingFocus, dialog.findChild<QPushButton *>(QStringLiteral("pushButtonPrint")));
    QStringList shown;
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        QWidget *child = QApplication::activeModalWidget();
        if (!child || child == &dialog || !child->isActiveWindow()
            || child->property("answered").isValid())
            return;
        child->setProperty("answered", true);
        shown << QLatin1String(child->metaObject()->className());
        QVERIFY(pressKey(shown.size() == 1 ? QStringLiteral("Escape") : QStringLiteral("Return")));
    });
    answer.start(20);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowActive(&dialog, EventWaitMs));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonEnd")),
                      Qt::LeftButton);
    QCOMPARE(shown, QStringList { "DialogTestEndWar" });
    QCOMPARE(dialog.focusWidget(), openingFocus);

    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonDel")),
                      Qt::LeftButton);
    QCOMPARE(shown, QStringList({ "DialogTestEndWar", "QMessageBox" }));
    QVERIFY(dialog.isVisible());
    QCOMPARE(VehFixtures::readSlot(*dbAccess(), 4).value(QStringLiteral("REGNO")).toString(),
             QString::fromLatin1(VehFixtures::carRegno()));
}

QTEST_MAIN(TestX11ButtonKeys)
#include "tst_x11buttonkeys.moc"
