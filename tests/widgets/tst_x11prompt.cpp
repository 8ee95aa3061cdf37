#include "db.h"
#include "dialoglogin.h"
#include "globals.h"
#include "loginfixtures.h"
#include "mainwindow.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "pregledi/formpregledi.h"
#include "pregledi/formveh.h"
#include "prgconfig/formconfig.h"
#include "print/dialogtblexport.h"
#include "programrun.h"
#include "statedialogfixtures.h"
#include "tabcam/dialogmsg.h"
#include "teststation.h"
#include "testsupport.h"
#include "vehfixtures.h"
#include "widgets/activewindowreturn.h"
#include "widgets/prompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

// Child windows on an X server without a window manager, as a station's display may be (the
// test's own Xvfb at 1280 x 800, Qt's xcb platform), driven by real keys from xdotool: once a
// child closes, the keys of the window it came over act without a click.
namespace {

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool pressKey(const QString &key)
{
    return xdotool({ QStringLiteral("key"), key });
}

// Presses the given keys in turn, each once a new child window has the focus; counts them.
class ChildKeys : public QObject
{
public:
    explicit ChildKeys(const QStringList &keys) : m_keys(keys)
    {
        connect(&m_poll, &QTimer::timeout, this, &ChildKeys::pressWhenActive);
        m_poll.start(20);
    }
    int pressed() const { return m_pressed; }

private:
    void pressWhenActive()
    {
        QWidget *child = QApplication::activeModalWidget();
        if (!child || child == m_last || !child->isActiveWindow() || m_pressed == m_keys.size())
            return;
        m_last = child;
        pressKey(m_keys.at(m_pressed++));
    }

    QStringList m_keys;
    QTimer m_poll;
    QPointer<QWidget> m_last;
    int m_pressed = 0;
};

// A window with the keys of the state dialog's buttons and the lane's keypad Enter.
class KeyWindow : public QWidget
{
public:
    KeyWindow()
    {
        for (const char *name : { "F2", "F3", "F4", "Enter" }) {
            auto *key = new QShortcut(QKeySequence(name), this);
            connect(key, &QShortcut::activated, this,
                    [this, name] { acted << QLatin1String(name); });
        }
    }
    QStringList acted;
};

// A dialog of the program's own that asks before it closes, as the state dialog does.
class AskingDialog : public QDialog
{
public:
    using QDialog::QDialog;
    void reject() override
    {
        if (Prompt::warning(this, QStringLiteral("Evalvacija"),
                            QStringLiteral("Spremembe niso shranjene. Jih shranim?"),
                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)
            != QMessageBox::Cancel)
            QDialog::reject();
    }
};

using ChildRun = std::function<void(QWidget *)>;

void runQuestion(QWidget *parent)
{
    Prompt::warning(parent, QStringLiteral("Pošlji v MRVL"),
                    QStringLiteral("MRVL je zapisnik tega pregleda že sprejel. Ga pošljem še "
                                   "enkrat?"),
                    QMessageBox::Yes | QMessageBox::No);
}

void runFileBox(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("Pot za Tiskanje pdf potrdila"), QDir::tempPath(),
                       QStringLiteral("*.pdf"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    Prompt::exec(dialog);
}

void runPrintDialog(QWidget *)
{
    QPrinter printer;
    QPrintDialog dialog(&printer, nullptr);
    Prompt::exec(dialog);
}

void runInputDialog(QWidget *parent)
{
    QInputDialog dialog(parent);
    dialog.setLabelText(QStringLiteral("Geslo"));
    Prompt::exec(dialog);
}

void runColourDialog(QWidget *parent)
{
    Prompt::getColor(Qt::black, parent);
}

void runAskingDialog(QWidget *parent)
{
    AskingDialog dialog(parent);
    dialog.resize(600, 400);
    Prompt::run(dialog);
}

bool showActive(QWidget *window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window, EventWaitMs))
        return false;
    // The first activation is the test's: without a window manager nothing gives it.
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, EventWaitMs);
}

// A point of the screen off the window.
QPoint pointerOffHub(const QWidget *hub)
{
    const QRect screen = hub->screen()->geometry();
    for (const QPoint &corner :
         { screen.topLeft(), screen.topRight(), screen.bottomLeft(), screen.bottomRight() }) {
        if (!hub->frameGeometry().contains(corner))
            return corner;
    }
    return screen.bottomRight();
}

} // namespace

Q_DECLARE_METATYPE(ChildRun)

class TestX11Prompt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keyActsAfterChildWindow_data();
    void keyActsAfterChildWindow();
    void keypadEnterActsAfterStateDialogsQuestion();
    void hubTakesEscapeAfterDatabaseUtility();
    void keyActsAfterShownWindow_data();
    void keyActsAfterShownWindow();
    void tableExportEditorTakesKeys();
};

void TestX11Prompt::initTestCase()
{
    ORX_REQUIRE_X11(ProgramRun::X11Windows::Test);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QCOMPARE(screen, QSize(1280, 800));
}

void TestX11Prompt::keyActsAfterChildWindow_data()
{
    QTest::addColumn<ChildRun>("child");
    QTest::addColumn<QStringList>("closingKeys");
    QTest::addColumn<QString>("key");
    QTest::newRow("file box, F2") << ChildRun(runFileBox) << QStringList { "Escape" } << "F2";
    QTest::newRow("question answered, F4")
        << ChildRun(runQuestion) << QStringList { "Escape" } << "F4";
    QTest::newRow("print dialog left with Escape, F3")
        << ChildRun(runPrintDialog) << QStringList { "Escape" } << "F3";
    QTest::newRow("input dialog, F2")
        << ChildRun(runInputDialog) << QStringList { "Escape" } << "F2";
    QTest::newRow("colour dialog, F2")
        << ChildRun(runColourDialog) << QStringList { "Escape" } << "F2";
    QTest::newRow("own dialog closed through its question, keypad Enter")
        << ChildRun(runAskingDialog) << QStringList { "Escape", "Return" } << "Enter";
}

void TestX11Prompt::keyActsAfterChildWindow()
{
    QFETCH(ChildRun, child);
    QFETCH(QStringList, closingKeys);
    QFETCH(QString, key);
    KeyWindow window;
    window.resize(1280, 775);
    QVERIFY(showActive(&window));
    {
        const ChildKeys keys(closingKeys);
        child(&window);
        QCOMPARE(keys.pressed(), closingKeys.size());
    }
    QVERIFY(pressKey(key == QLatin1String("Enter") ? QStringLiteral("KP_Enter") : key));
    QTRY_COMPARE(window.acted, QStringList { key });
}

// The state dialog closed through its save question ("Shrani"): the lane's keypad Enter opens it
// again.
void TestX11Prompt::keypadEnterActsAfterStateDialogsQuestion()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QVERIFY(TestSupport::addScreenLogins());
    QAny car = StateDialogFixtures::completeCar(3, 1);
    car["VIS"]["SLED"]["SLG1"] = QAny(QStringLiteral("1 Zavorni sistem"));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    MainWindow *window = station.window();
    window->setGeometry(QRect(QPoint(0, 0), QSize(1280, 775)));
    FormPregledi *preg = LoginFixtures::showLaneLoggedIn(window);
    QVERIFY(preg);
    preg->lane()->onTimer();
    QVERIFY(showActive(window));
    QTest::mouseClick(preg->lane()->tile(2)->findChild<QPushButton *>("pushButtonReg"),
                      Qt::LeftButton);

    // Each opening: the main inspector chosen, Escape, "Shrani" of the question.
    int opened = 0;
    QTimer edit;
    QPointer<QWidget> edited;
    connect(&edit, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<DialogTestStat *>(QApplication::activeModalWidget());
        if (!dialog || dialog == edited || !dialog->isActiveWindow())
            return;
        edited = dialog;
        ++opened;
        dialog->findChild<QToolButton *>(QStringLiteral("toolButtonSetInsp"))->click();
        pressKey(QStringLiteral("Escape"));
    });
    QTimer save;
    connect(&save, &QTimer::timeout, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isActiveWindow() && box->property("answered").isNull()) {
            box->setProperty("answered", true);
            QTest::mouseClick(box->button(QMessageBox::Save), Qt::LeftButton);
        }
    });
    edit.start(20);
    save.start(20);
    QVERIFY(pressKey(QStringLiteral("KP_Enter")));
    QTRY_COMPARE(opened, 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(pressKey(QStringLiteral("KP_Enter")));
    QTRY_COMPARE(opened, 2);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

// The hub as the configuration page opens it: once the database utility has closed by Escape,
// one Escape closes the hub.
void TestX11Prompt::hubTakesEscapeAfterDatabaseUtility()
{
    TestStation station(TestStation::Network);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(true);
    FormConfig page(nullptr);
    QVERIFY(showActive(&page));
    QPointer<QWidget> hub;
    bool utilityEscaped = false;
    bool utilityClosed = false;
    bool hubEscaped = false;
    bool closedByTest = false;
    QElapsedTimer sinceClosed;
    QTimer steps;
    connect(&steps, &QTimer::timeout, [&] {
        QWidget *window = QApplication::activeModalWidget();
        if (!hub && window && window->isActiveWindow()) {
            hub = window;
            // Clicked from the event loop: the utility's run must leave this timer free.
            QTimer::singleShot(0, hub->findChild<QPushButton *>(QStringLiteral("pushButtonDBUtil")),
                               &QPushButton::click);
        } else if (hub && window && window != hub && window->isActiveWindow() && !utilityEscaped) {
            utilityEscaped = true;
            // With no window focused, X hands a key to the window under the pointer: the
            // pointer stays off the hub, where the utility was.
            QVERIFY(xdotool({ QStringLiteral("mousemove"), QString::number(pointerOffHub(hub).x()),
                              QString::number(pointerOffHub(hub).y()) }));
            pressKey(QStringLiteral("Escape"));
        } else if (hub && window == hub && !utilityClosed) {
            utilityClosed = true;
            sinceClosed.start();
        } else if (window == hub && hub->isActiveWindow() && !hubEscaped) {
            hubEscaped = true;
            pressKey(QStringLiteral("Escape"));
        } else if (window == hub && sinceClosed.elapsed() > EventWaitMs / 4) {
            // Only to end the test when the hub did not take the focus back, or the key did not
            // reach it: the X server delivers a key late under load, but it delivers it.
            closedByTest = true;
            hub->close();
        }
    });
    steps.start(20);
    QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("pushButtonSadmin")),
                      Qt::LeftButton);
    QVERIFY(utilityClosed);
    QVERIFY2(!closedByTest,
             hubEscaped ? "the Escape did not reach the hub"
                        : "the hub did not take the focus back");
}

void TestX11Prompt::keyActsAfterShownWindow_data()
{
    QTest::addColumn<bool>("passingMessage");
    // A window shown rather than run (the table export's editor), left with Escape.
    QTest::newRow("tool window left with Escape") << false;
    // The camera's message, which hides itself.
    QTest::newRow("passing message") << true;
}

// A window shown over another and gone: the keys of the one it came over act without a click.
void TestX11Prompt::keyActsAfterShownWindow()
{
    QFETCH(bool, passingMessage);
    KeyWindow window;
    window.resize(1280, 775);
    QVERIFY(showActive(&window));
    if (passingMessage) {
        DialogMsg message(&window);
        message.showMsg(QStringLiteral("Slika je shranjena"));
        message.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&message, EventWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(message.isHidden(), EventWaitMs);
    } else {
        QDialog tool(&window);
        returnFocusWhenHidden(&tool);
        tool.resize(600, 400);
        QVERIFY(showActive(&tool));
        QVERIFY(pressKey(QStringLiteral("Escape")));
        QTRY_VERIFY(tool.isHidden());
    }
    QVERIFY(pressKey(QStringLiteral("F2")));
    QTRY_COMPARE(window.acted, QStringList { QStringLiteral("F2") });
}

// The table export's editor, opened from its chooser as a log table opens it: typing goes into
// the editor, and Escape closes the editor only, the chooser taking the keys again.
void TestX11Prompt::tableExportEditorTakesKeys()
{
    KeyWindow window;
    window.resize(1280, 775);
    QVERIFY(showActive(&window));
    auto *table = new QTableWidget(1, 1, &window);
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("LJ AB-123")));
    DialogTblExport chooser(&window, table, QStringLiteral("Tabela Logov"), QString());
    QPointer<QWidget> editor;
    QString typed;
    bool chooserActiveAfter = false;
    QTimer steps;
    connect(&steps, &QTimer::timeout, [&] {
        QWidget *active = QApplication::activeWindow();
        if (!editor && active == &chooser) {
            editor = active;
            chooser.findChild<QPushButton *>(QStringLiteral("pushButtonPrint"))->click();
        } else if (editor == &chooser && active && active != &chooser) {
            editor = active;
            QVERIFY(pressKey(QStringLiteral("x")));
        } else if (editor && editor != &chooser && typed.isEmpty()) {
            typed = editor->findChild<QTextEdit *>()->toPlainText();
            if (typed.contains(QLatin1Char('x')))
                QVERIFY(pressKey(QStringLiteral("Escape")));
            else
                typed.clear();
        } else if (!typed.isEmpty() && editor->isHidden() && active == &chooser) {
            chooserActiveAfter = true;
            chooser.close();
        }
    });
    steps.start(20);
    QTimer::singleShot(EventWaitMs, &chooser, &QDialog::close);
    Prompt::run(chooser);
    QVERIFY(editor && editor != &chooser);
    QCOMPARE(editor->windowTitle().section(QLatin1Char('['), 0, 0), QStringLiteral("Izvoz tabele"));
    QVERIFY2(typed.contains(QLatin1Char('x')), qPrintable(typed));
    QVERIFY(chooserActiveAfter);
}

QTEST_MAIN(TestX11Prompt)
#include "tst_x11prompt.moc"
