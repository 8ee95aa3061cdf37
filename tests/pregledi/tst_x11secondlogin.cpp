#include "db.h"
#include "dialoglogin.h"
#include "globals.h"
#include "loginfixtures.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formsled.h"
#include "print/reportprinter.h"
#include "programrun.h"
#include "record/visrecord.h"
#include "statedialogfixtures.h"
#include "teststation.h"
#include "vehfixtures.h"
#include "visfixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// The second inspector's login as an X server delivers its keys: real key events from xdotool
// on the test's own Xvfb (tst_x11* runs there with Qt's xcb platform), the key that ends the
// password held until the server's repeats of it reach the state dialog.
namespace {

const char SecondPassword[] = "geslo-kranjc";

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// The presses of a key and of a marker key that reach the widgets of a window, each event once
// (the application hands a key on to the parents of its receiver, so it is known by its time).
// Whether the platform marks a press as repeated does not count.
class KeyWatch : public QObject
{
public:
    KeyWatch(QWidget *window, int key) : m_window(window), m_key(key)
    {
        qApp->installEventFilter(this);
    }
    QSet<ulong> presses;
    bool markerSeen = false;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        const auto *widget = qobject_cast<QWidget *>(receiver);
        if (event->type() != QEvent::KeyPress || !widget || widget->window() != m_window)
            return false;
        const auto *press = static_cast<QKeyEvent *>(event);
        if (press->key() == m_key)
            presses.insert(press->timestamp());
        markerSeen = markerSeen || press->key() == Qt::Key_Shift;
        return false;
    }

private:
    QWidget *m_window;
    int m_key;
};

// The window of the login, shown and active, with the password field focused, or nullptr.
DialogLogin *loginReadyForTyping()
{
    auto *login = qobject_cast<DialogLogin *>(QApplication::activeModalWidget());
    if (!login || !login->isActiveWindow())
        return nullptr;
    const auto *pass = login->findChild<QLineEdit *>(QStringLiteral("lineEditPass"));
    return login->focusWidget() == pass ? login : nullptr;
}

} // namespace

class TestX11SecondLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void heldKeyPressesNoStateButton_data();
    void heldKeyPressesNoStateButton();
    void tickReachedByTab();
};

void TestX11SecondLogin::initTestCase()
{
    ORX_REQUIRE_X11(ProgramRun::X11Windows::Test);
}

void TestX11SecondLogin::heldKeyPressesNoStateButton_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("byAdministrator"); // the record names the administrator
    // Held from the end of the password, else pressed once the login has closed on the pause.
    QTest::addColumn<bool>("held");
    for (const EditionRow &row : StationEditions) {
        const QByteArray edition(row.name);
        QTest::newRow(edition + ": Return")
            << int(row.edition) << "Return" << int(Qt::Key_Return) << false << true;
        QTest::newRow(edition + ": keypad Enter")
            << int(row.edition) << "KP_Enter" << int(Qt::Key_Enter) << false << true;
        QTest::newRow(edition + ": Return, administrator's car")
            << int(row.edition) << "Return" << int(Qt::Key_Return) << true << true;
        QTest::newRow(edition + ": Return after the login closed")
            << int(row.edition) << "Return" << int(Qt::Key_Return) << false << false;
    }
}

// The tick asks for the second inspector's login, also where the administrator who put the car
// on the lane is named in group 1 and as its main inspector, as no inspector; the key that ends
// the password is held until the login has closed and its repeats have come to the state
// dialog. They press neither the focused F3 nor another button of the state dialog, which names
// the second inspector, and the logged-in user stays the main inspector. So does a Return pressed
// just after the login closed itself on the typing pause: it was meant to end the login.
void TestX11SecondLogin::heldKeyPressesNoStateButton()
{
    QFETCH(int, edition);
    QFETCH(QString, keyName);
    QFETCH(int, key);
    QFETCH(bool, byAdministrator);
    QFETCH(bool, held);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const WorkstationLane workstationLane;
    PrinterDouble printer;
    setReportPrinter(&printer);
    const auto restore = qScopeGuard([] { setReportPrinter(nullptr); });
    QVERIFY(LoginFixtures::addInspector(QStringLiteral("Marija"), QStringLiteral("Kranjc"),
                                        QLatin1String(SecondPassword)));
    VisFixtures::logIn(QString::fromUtf8(VisFixtures::MainInspector));
    // Two groups, nobody else's: the tick asks for a second login.
    QAny car = StateDialogFixtures::completeCar(3, 1);
    car["VIS"]["SLED"]["SLG1"] = QAny(QStringLiteral("1 Zavorni sistem"));
    car["VIS"]["SLED"]["SLG2"] = QAny(QStringLiteral("2 Krmilni sistem"));
    if (byAdministrator) {
        const QString admin = QStringLiteral("Administrator");
        car["VIS"]["SLED"]["SLN1"] = QAny(admin);
        car["INSP"] = QAny(admin);
        setDocgValue(car, DocgRecord::MainInspector, admin);
    }
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));

    DialogTestStat dialog(nullptr, 3, 1);
    dialog.resize(1280, 800);
    dialog.show();
    // Without a window manager nothing activates a window shown, and once the login is gone
    // the keys go to the window under the pointer. The pointer has moved when xdotool ends.
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog, EventWaitMs));
    QVERIFY(
        xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"),
                  QString::number(dialog.winId()), QStringLiteral("640"), QStringLiteral("400") }));
    auto *print = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonPrint"));
    QVERIFY(print->isEnabled());
    print->setFocus();
    QStringList pressed;
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        connect(button, &QAbstractButton::clicked, &dialog,
                [&pressed, button] { pressed << button->objectName(); });
    KeyWatch watch(&dialog, key);
    const auto releaseKey = qScopeGuard([&keyName] {
        xdotool({ QStringLiteral("keyup"), keyName });
    });

    // The password is typed once the login can take it; the key is pressed and held.
    bool typed = false;
    auto *answer = new QTimer(&dialog);
    connect(answer, &QTimer::timeout, [&typed, &keyName, held, answer] {
        if (!loginReadyForTyping())
            return;
        answer->stop();
        typed = xdotool({ QStringLiteral("type"), QLatin1String(SecondPassword) })
            && (!held || xdotool({ QStringLiteral("keydown"), keyName }));
    });
    answer->start(10);
    auto *tick = dialog.findChild<QToolButton *>(QStringLiteral("toolButtonAll"));
    QTimer::singleShot(0, tick, &QToolButton::click);
    QTRY_VERIFY(typed);
    auto *second = dialog.findChild<FormSled *>()->findChild<QLineEdit *>("lineEditInsp2");
    QTRY_COMPARE(second->text(), QString::fromUtf8(VisFixtures::SecondInspector));
    // The press after the login is taken before the window: only the marker after it is seen.
    if (held)
        QTRY_VERIFY(watch.presses.size() >= 3);
    else
        QVERIFY(xdotool({ QStringLiteral("key"), keyName }));
    // The marker comes after the release and every repeat before it.
    QVERIFY(xdotool(
        { QStringLiteral("keyup"), keyName, QStringLiteral("key"), QStringLiteral("Shift_L") }));
    QTRY_VERIFY(watch.markerSeen);

    QCOMPARE(loginDialog()->userName(), QString::fromUtf8(VisFixtures::MainInspector));
    auto *panel = dialog.findChild<FormSled *>();
    QCOMPARE(panel->findChild<QLineEdit *>("lineEditInsp1")->text(),
             QString::fromUtf8(VisFixtures::MainInspector));
    auto *groups = panel->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    QVERIFY(groups->findItems(QStringLiteral("Administrator"), Qt::MatchExactly).isEmpty());
    QVERIFY2(pressed == QStringList { QStringLiteral("toolButtonAll") },
             qPrintable(pressed.join(QLatin1Char(' '))));
    const QString said = dialog.findChild<QLabel *>(QStringLiteral("labelMrvlAnswer"))->text();
    QVERIFY2(!said.startsWith(QStringLiteral("Zapisnik ni natisnjen")), qPrintable(said));
    QVERIFY(dialog.isVisible());
}

// From the state dialog's opening focus Tab goes to the inspectors' groups and past them in one
// stop, on to the tick button, whose Space asks for the second login.
void TestX11SecondLogin::tickReachedByTab()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const WorkstationLane workstationLane;
    PrinterDouble printer;
    setReportPrinter(&printer);
    const auto restore = qScopeGuard([] { setReportPrinter(nullptr); });
    VisFixtures::logIn(QString::fromUtf8(VisFixtures::MainInspector));
    QAny car = StateDialogFixtures::completeCar(3, 1);
    car["VIS"]["SLED"]["SLG1"] = QAny(QStringLiteral("1 Zavorni sistem"));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogTestStat dialog(nullptr, 3, 1);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowActive(&dialog, EventWaitMs));
    QTRY_COMPARE(dialog.focusWidget()->objectName(), QStringLiteral("pushButtonPrint"));
    for (const char *stop : { "tableWidget", "checkBoxRetest", "toolButtonAll" }) {
        QWidget *before = QApplication::focusWidget();
        QVERIFY(xdotool({ QStringLiteral("key"), QStringLiteral("Tab") }));
        QTRY_VERIFY(QApplication::focusWidget() != before);
        QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(stop));
    }
    // The login runs its own loop: it is seen and closed from a timer.
    bool asked = false;
    QTimer closeLogin;
    connect(&closeLogin, &QTimer::timeout, [&asked] {
        if (auto *login = qobject_cast<DialogLogin *>(QApplication::activeModalWidget())) {
            asked = true;
            login->reject();
        }
    });
    closeLogin.start(20);
    QVERIFY(xdotool({ QStringLiteral("key"), QStringLiteral("space") }));
    QTRY_VERIFY(asked);
}

QTEST_MAIN(TestX11SecondLogin)
#include "tst_x11secondlogin.moc"
