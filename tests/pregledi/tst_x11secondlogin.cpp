#include "db.h"
#include "dialoglogin.h"
#include "globals.h"
#include "loginfixtures.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "pregledi/formsled.h"
#include "print/reportprinter.h"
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
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// The second inspector's login as an X server delivers its keys: real key events from xdotool
// on the test's own Xvfb (tst_x11* runs there with Qt's xcb platform), the Return held long
// enough for the server to repeat it.
namespace {

const char SecondPassword[] = "geslo-kranjc";

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Counts the repeated Return presses that reach a widget of the window, and sees the key's release
// there, which comes after every repeat.
class RepeatCounter : public QObject
{
public:
    explicit RepeatCounter(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }
    int count = 0;
    bool released = false;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(receiver);
        if (event->type() == QEvent::KeyPress && widget && widget->window() == m_window) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return && key->isAutoRepeat())
                ++count;
        }
        if (event->type() == QEvent::KeyRelease && widget && widget->window() == m_window
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return)
            released = true;
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

class TestX11SecondLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void heldReturnPressesNoStateButton_data() { addEditionRows(); }
    void heldReturnPressesNoStateButton();
};

void TestX11SecondLogin::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server with Qt's xcb platform (tests/support/xvfbrun.sh)");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool is needed (scripts/setup installs it)");
}

// The tick asks for the second inspector's login; the Return that ends the password is held a
// moment and repeats once the login has closed. It presses neither the focused F3 nor another
// button of the state dialog, which names the second inspector.
void TestX11SecondLogin::heldReturnPressesNoStateButton()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    FormAllVeh workstationLane;
    workstationLane.stopTimer();
    setFormAllVeh(&workstationLane);
    PrinterDouble printer;
    setReportPrinter(&printer);
    const auto restore = qScopeGuard([] {
        setFormAllVeh(nullptr);
        setReportPrinter(nullptr);
    });
    QVERIFY(LoginFixtures::addInspector(QStringLiteral("Marija"), QStringLiteral("Kranjc"),
                                        QLatin1String(SecondPassword)));
    VisFixtures::logIn(QString::fromUtf8(VisFixtures::MainInspector));
    // Two groups, nobody else's: the tick asks for a second login.
    QAny car = StateDialogFixtures::completeCar(3, 1);
    car["VIS"]["SLED"]["SLG1"] = QAny(QStringLiteral("1 Zavorni sistem"));
    car["VIS"]["SLED"]["SLG2"] = QAny(QStringLiteral("2 Krmilni sistem"));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));

    DialogTestStat dialog(nullptr, 3, 1);
    dialog.resize(1280, 800);
    dialog.show();
    // Without a window manager nothing activates a window shown.
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog, EventWaitMs));
    auto *print = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonPrint"));
    QVERIFY(print->isEnabled());
    print->setFocus();
    QStringList pressed;
    for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        connect(button, &QAbstractButton::clicked, &dialog,
                [&pressed, button] { pressed << button->objectName(); });
    RepeatCounter repeats(&dialog);
    const auto releaseReturn = qScopeGuard([] {
        xdotool({ QStringLiteral("keyup"), QStringLiteral("Return") });
    });
    bool typed = false;
    auto *poll = new QTimer(&dialog);
    connect(poll, &QTimer::timeout, [&typed, poll] {
        auto *login = qobject_cast<DialogLogin *>(QApplication::activeModalWidget());
        if (!login || !login->isActiveWindow())
            return;
        poll->stop();
        typed = xdotool({ QStringLiteral("type"), QLatin1String(SecondPassword) })
            && xdotool({ QStringLiteral("keydown"), QStringLiteral("Return") });
    });
    poll->start(10);
    auto *tick = dialog.findChild<QToolButton *>(QStringLiteral("toolButtonAll"));
    QTimer::singleShot(0, tick, &QToolButton::click);
    QTRY_VERIFY(typed);
    // The login closes while the key is held: its repeats come to the state dialog.
    QTRY_VERIFY(repeats.count >= 3);
    xdotool({ QStringLiteral("keyup"), QStringLiteral("Return") });
    QTRY_VERIFY(repeats.released);

    auto *second = dialog.findChild<FormSled *>()->findChild<QLineEdit *>("lineEditInsp2");
    QCOMPARE(second->text(), QString::fromUtf8(VisFixtures::SecondInspector));
    QCOMPARE(loginDialog()->userName(), QString::fromUtf8(VisFixtures::MainInspector));
    // The tick only.
    QVERIFY2(pressed == QStringList { QStringLiteral("toolButtonAll") },
             qPrintable(pressed.join(QLatin1Char(' '))));
    const QString answer = dialog.findChild<QLabel *>(QStringLiteral("labelMrvlAnswer"))->text();
    QVERIFY2(!answer.startsWith(QStringLiteral("Zapisnik ni natisnjen")), qPrintable(answer));
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(TestX11SecondLogin)
#include "tst_x11secondlogin.moc"
