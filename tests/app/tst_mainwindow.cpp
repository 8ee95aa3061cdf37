/*
 * Drives the main window through start-up, login, page switching, unsaved edits, saved geometry
 * and restart, and checks both what is shown and what is stored. Tests of a logged-in user first
 * prepare a TestStation with settings and inspectors and then call showForm, which builds the
 * pages and runs the login before it returns. For this reason logInWhenAsked has to come before
 * the step that opens the login. Results are read from widgets found by object name, from the
 * event log and from the vehicle slot. The window, the database access and the login are reached
 * through free functions that give the station's own objects.
 */
#include "db.h"
#include "dialoglogin.h"
#include "formprogact.h"
#include "formsysmsg.h"
#include "globals.h"
#include "loginfixtures.h"
#include "mainwindow.h"
#include "mrvl/formmrvl.h"
#include "platform/processstart.h"
#include "pregledi/formallveh.h"
#include "pregledi/formpregledi.h"
#include "prgconfig/dialogprgconfig.h"
#include "prgconfig/formconfig.h"
#include "record/docrecord.h"
#include "security/passwordhash.h"
#include "teststation.h"
#include "util.h"
#include "vehfixtures.h"
#include "vozutil/formdocuedit.h"
#include "vozutil/formstat.h"
#include "vozutil/formvozila.h"
#include "widgets/buttonkey.h"
#include "widgets/prompt.h"
#include "widgets/screenlayout.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A failing QVERIFY returns from this helper only: the test is marked as failed, but the caller
// goes on.
void addInspector(const QString &fname, const QString &lname, const QString &pass)
{
    QVERIFY(LoginFixtures::addInspector(fname, lname, pass));
}

using LoginFixtures::logInWhenAsked;

// Each row becomes type and text, such as "SYSTEM:Zagon programa". Ordering by ID lets the tests
// compare the sequence of events as well as their wording.
QStringList logTexts()
{
    QStringList texts;
    const QAny rows
        = dbAccess()->query(QStringLiteral("select LTYPE, LTEXT from orxL.logs order by ID"));
    for (int i = 0; i < rows.size(); ++i)
        texts << rows.value(i).value(QStringLiteral("LTYPE")).toString() + QLatin1Char(':')
                + rows.value(i).value(QStringLiteral("LTEXT")).toString();
    return texts;
}

// The odometer of the car in slot 1 as the slot holds it.
QString storedOdometer()
{
    const QAny rows
        = dbAccess()->answeredQuery(QStringLiteral("select DOC from orxR.vintest where ID=1"));
    // DOC is ini text, so it is parsed before the section and the key are looked up. The odometer
    // comes back as stored, with its separator: 123456 typed and saved reads 123.456.
    return iniTextToQAny(rows.value(0).value(QStringLiteral("DOC")).toString())
        .value(DocRecord::SectionDoc)
        .value(DocRecord::Odometer)
        .toString();
}

// Janez Novak logged in at the workstation with the car of slot 1 selected and "Vnos" open, its
// odometer typed and not saved; the entry form, or null.
FormDocuEdit *typeOdometerInEntry(MainWindow *window, const QString &typed)
{
    window->show();
    // Has to precede showForm, which does not return until the login has been answered.
    logInWhenAsked(QStringLiteral("geslo12"));
    window->showForm();
    FormPregledi *preg = window->formPregledi();
    preg->lane()->stopTimer();
    // One read of the lane is run by hand, so the car is there when index 0, which is slot 1, is
    // selected. Waiting for the timer would leave the moment of the read open.
    preg->lane()->onTimer();
    preg->lane()->onVehSelected(0);
    QTest::mouseClick(preg->workFormButton(FormPregledi::FormEdit), Qt::LeftButton);
    auto *entry = preg->workForm(FormPregledi::FormEdit)->findChild<FormDocuEdit *>();
    // A form can exist and still not be shown, so both are checked. Callers must test the result
    // for null before they use it.
    if (!entry || !entry->isVisible())
        return nullptr;
    auto *km = entry->findChild<QLineEdit *>(QStringLiteral("lineEditKm"));
    // Selecting the old value makes the typed digits replace it. Key clicks count as a user's
    // edit, while setText would not emit textEdited.
    km->selectAll();
    QTest::keyClicks(km, typed);
    return entry;
}

// Calls back when the object gets an event of the type, before the object handles it.
class EventWatch : public QObject
{
public:
    EventWatch(QObject *watched, QEvent::Type type, std::function<void()> callback)
        : m_type(type), m_callback(std::move(callback))
    {
        // The watched object does not own the watch. Qt removes the filter by itself when the
        // watch is destroyed.
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            m_callback();
        // False passes the event on, so watching does not change how the object behaves.
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_callback;
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void accessorsReachTheProcessObjects();
    void userNameKeepsTheColumnWidth_data();
    void userNameKeepsTheColumnWidth();
    void serverNameSetting();
    void userNames();
    void programOptionDefaults();
    void startUpLogsInAndTitles_data();
    void startUpLogsInAndTitles();
    // The rows must supply an int column named edition, which the test fetches.
    void windowReadyWhenLoginCloses_data() { addEditionRows(); }
    void windowReadyWhenLoginCloses();
    void sidePanelRestylesOnlyTheScrollArea();
    void countdownLogoutRunsTheLogin();
    void entryEditsAskedBeforeLeft_data();
    void entryEditsAskedBeforeLeft();
    void entrySaveSaysWhatWasStored();
    void savedLineGoesWithNewEdits();
    void startUpHashesPlainTexts_data() { addEditionRows(); }
    void startUpHashesPlainTexts();
    void checkNotAdminRefusesAdministrators_data();
    void checkNotAdminRefusesAdministrators();
    void moduleButtonsTogglePages();
    void recordPagesOnF6AndF7_data();
    void recordPagesOnF6AndF7();
    void pagesFollowTheNextLogin();
    void windowStateKeptAcrossARestart();
    void maximizedWindowKeptAcrossARestart();
    void opensAtScreenSizeWithoutAFittingSavedSize_data();
    void opensAtScreenSizeWithoutAFittingSavedSize();
    // Qt Test runs the slots in the order of their declaration, so new tests belong above this
    // one.
    void restartStartsTheSameProgram();
};

void TestMainWindow::accessorsReachTheProcessObjects()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QCOMPARE(mainWindow(), station.window());
    QCOMPARE(dbAccess(), station.access());
    QCOMPARE(localDb(), station.access()->local.get());
    QCOMPARE(loginDialog(), station.window()->loginDialog());
    QCOMPARE(sysMsgStrip(), station.window()->sysMsgStrip());
    // There is no countdown yet: it exists only after showForm, as startUpLogsInAndTitles checks.
    QVERIFY(!formProgAct());
    QVERIFY(loginDialog()->parent() == nullptr);
    QVERIFY(sysMsgStrip()->isHidden());
}

void TestMainWindow::serverNameSetting()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/NAME"), QStringLiteral("db.postaja.si"));
    QCOMPARE(readServerName(), QStringLiteral("db.postaja.si"));
    QCOMPARE(serverName(), QStringLiteral("127.0.0.1"));
    setServerName(QStringLiteral("other"));
    QCOMPARE(serverName(), QStringLiteral("other"));
    // With the whole file gone the reading functions fall back to their defaults.
    QFile::remove(station.filePath(QStringLiteral("ORX3PadDesk.ini")));
    QCOMPARE(readServerName(), QStringLiteral("127.0.0.1"));
    QVERIFY(!readTerenOn());
}

void TestMainWindow::userNames()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    DialogLogin &login = *loginDialog();
    // Before any login the name is a single space, not an empty text, and the id is -1.
    QCOMPARE(login.userName(), QStringLiteral(" "));
    QCOMPARE(login.userId(), -1);
    QAny inspector(QAny::Hash);
    inspector.insert(QStringLiteral("LNAME"), QAny(QStringLiteral("Novak")));
    inspector.insert(QStringLiteral("FNAME"), QAny(QStringLiteral("Janez")));
    login.setInspector(inspector);
    // Changed after setInspector, to show that the dialog keeps its own values and does not follow
    // the caller's hash.
    inspector.insert(QStringLiteral("LNAME"), QAny(QStringLiteral("changed later")));
    QCOMPARE(login.userName(), QStringLiteral("Novak Janez"));
    QCOMPARE(login.fullName(), QStringLiteral("Novak Janez"));
    QCOMPARE(login.firstName(), QStringLiteral("Janez"));
    QCOMPARE(login.lastName(), QStringLiteral("Novak"));
    // The administrator replaces the inspector altogether: fullName falls back to the single space
    // it has without an inspector, while userName and lastName give the fixed word.
    login.setAdministrator();
    QCOMPARE(login.userName(), QStringLiteral("Administrator"));
    QCOMPARE(login.lastName(), QStringLiteral("Administrator"));
    QCOMPARE(login.fullName(), QStringLiteral(" "));
}

void TestMainWindow::programOptionDefaults()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QAny options = getPrgCfg();
    // The options checked below are 14 that default to true, 3 that default to false and 2
    // numbers, together 19. An option added to the program fails here until the count is raised,
    // and should get its default checked too.
    QCOMPARE(options.size(), 19);
    for (const char *key :
         { "MRVL", "VOZILA", "STAT", "PREGMRVL", "PREGEDIT", "PREGMER", "PREGTSV", "PREGEVAL",
           "TPCON", "TPCONBB", "TPCONRFID", "TPCONRF", "HIDEONEXIT", "HIDEMRVLONEXIT" })
        QCOMPARE(options.value(QLatin1String(key)), QAny(true));
    for (const char *key : { "FORMEXCLUSIVE", "AUTOLOGOUT", "TABSER" })
        QCOMPARE(options.value(QLatin1String(key)), QAny(false));
    QCOMPARE(options.value(QStringLiteral("TIMLOGOUT")), QAny(qint64(20)));
    QCOMPARE(options.value(QStringLiteral("TIMVEHREF")), QAny(qint64(2000)));

    station.setSetting(QStringLiteral("PRGCFG/AUTOLOGOUT"), true);
    station.setSetting(QStringLiteral("PRGCFG/MRVL"), QStringLiteral("false"));
    station.setSetting(QStringLiteral("PRGCFG/TIMVEHREF"), QStringLiteral("hitro"));
    // The options are read afresh by each call, so the settings written above show up only in this
    // new result.
    options = getPrgCfg();
    QCOMPARE(options.value(QStringLiteral("AUTOLOGOUT")), QAny(true));
    QCOMPARE(options.value(QStringLiteral("MRVL")), QAny(false));
    // A text that is no number gives 0, not the default of 2000. The text "false" above, in
    // contrast, is understood as a boolean.
    QCOMPARE(options.value(QStringLiteral("TIMVEHREF")), QAny(qint64(0)));
}

void TestMainWindow::userNameKeepsTheColumnWidth_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("lastName");
    QTest::newRow("short") << "Ana"
                           << "Bo";
    QTest::newRow("demo") << "Kontrolor"
                          << "Demo";
    QTest::newRow("long") << QString::fromUtf8("Aleksandra Marija")
                          << QString::fromUtf8("Kovačič-Zupančič Novak");
}

// The user's name on the logout button stays within the column the tool bars' other buttons
// make, whatever its length, so that no name narrows the pages; the tip holds it whole.
void TestMainWindow::userNameKeepsTheColumnWidth()
{
    QFETCH(QString, firstName);
    QFETCH(QString, lastName);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addInspector(firstName, lastName, QStringLiteral("geslo12"));
    MainWindow *window = mainWindow();
    window->resize(1280, 775);
    window->show();
    logInWhenAsked(QStringLiteral("geslo12"));
    window->showForm();
    QVERIFY(loginDialog()->isLoggedIn());
    auto *logout = window->findChild<QCommandLinkButton *>(QStringLiteral("pushButtonLogout"));
    QVERIFY(logout);
    const auto hintWidth = [](const QWidget *button) { return button->sizeHint().width(); };
    // Widest size hint among the buttons of both tool bars. The logout button is left out, as it
    // would otherwise set the limit it is measured against.
    int widest = 0;
    for (QToolBar *bar : { window->workstationToolBar(), window->moduleToolBar() }) {
        for (QCommandLinkButton *button : bar->findChildren<QCommandLinkButton *>()) {
            if (button != logout)
                widest = qMax(widest, hintWidth(button));
        }
    }
    // Zero would mean that no other button was found and that the comparison below has nothing to
    // compare with.
    QVERIFY(widest > 0);
    QVERIFY2(hintWidth(logout) <= widest,
             qPrintable(QStringLiteral("%1 > %2").arg(hintWidth(logout)).arg(widest)));
    const QString name = lastName + QLatin1Char(' ') + firstName;
    QCOMPARE(logout->toolTip(), name);
    // The button shows either the whole name or a shortened one that ends in the ellipsis
    // character. Which of the two depends on the font, so both are accepted.
    QVERIFY(logout->text() == name || logout->text().endsWith(QChar(0x2026)));
}

void TestMainWindow::startUpLogsInAndTitles_data()
{
    QTest::addColumn<int>("edition");
    // A QVariant, because a row may hold a number, a text that is no number, or nothing at all.
    QTest::addColumn<QVariant>("code");
    QTest::addColumn<bool>("autoLogout");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("status");
    QTest::newRow("field") << int(TestStation::Field) << QVariant(57) << true
                           << "ORX3net PadDesk Verzija 1.0.8 - 8.6.2021 57  - Terenska verzija"
                           << "Terenska verzija";
    QTest::newRow("network") << int(TestStation::Network) << QVariant(57) << false
                             << "ORX3net PadDesk Verzija 1.0.8 - 8.6.2021 57  - mrežna verzija"
                             << "";
    // An unread code is none: the title shows no number.
    QTest::newRow("no code") << int(TestStation::Network) << QVariant() << false
                             << "ORX3net PadDesk Verzija 1.0.8 - 8.6.2021  - mrežna verzija"
                             << "";
    // "5x" is not shown in part: the title leaves the number out, just as it does for a missing
    // code.
    QTest::newRow("code not a number")
        << int(TestStation::Field) << QVariant("5x") << true
        << "ORX3net PadDesk Verzija 1.0.8 - 8.6.2021  - Terenska verzija"
        << "Terenska verzija";
}

void TestMainWindow::startUpLogsInAndTitles()
{
    QFETCH(int, edition);
    QFETCH(QVariant, code);
    QFETCH(bool, autoLogout);
    QFETCH(QString, title);
    QFETCH(QString, status);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    setTerenOn(edition == TestStation::Field);
    // An invalid code stands for a key that is absent from the file, not for an empty one. The
    // temporary QSettings writes the removal when it is destroyed at the end of the statement.
    if (code.isValid())
        station.setSetting(QStringLiteral("STATION/CODE"), code);
    else
        QSettings(settingsFileName(), QSettings::IniFormat).remove(QStringLiteral("STATION/CODE"));
    station.setSetting(QStringLiteral("PRGCFG/AUTOLOGOUT"), autoLogout);
    addInspector(QStringLiteral("Janez"), QStringLiteral("Novak"), QStringLiteral("geslo12"));
    MainWindow *window = mainWindow();
    window->show();

    logInWhenAsked(QStringLiteral("geslo12"));
    window->showForm();
    // The flag holds for the whole process. It is put back before the checks, because a failing
    // check returns at once and would leave it set for the tests that follow.
    setTerenOn(false);

    QVERIFY(loginDialog()->isLoggedIn());
    QVERIFY(window->isEnabled());
    QCOMPARE(window->windowTitle(), title);
    // The field edition says so on the status line once the user is in.
    QCOMPARE(window->statusBar()->currentMessage(), status);
    // The whole list is compared, so an additional entry or a login noted before the program start
    // fails as well.
    QCOMPARE(logTexts(), QStringList({ "SYSTEM:Zagon programa", "SYSTEM:Prijava : Novak Janez" }));
    QCOMPARE(serverName(), QStringLiteral("127.0.0.1"));
    QVERIFY(formProgAct());
    QCOMPARE(formProgAct()->button()->isVisible(), autoLogout);
    QVERIFY(window->moduleToolBar()->isVisible());
    QCOMPARE(window->toolBarArea(window->workstationToolBar()), Qt::LeftToolBarArea);
    // A focus change is activity.
    if (autoLogout) {
        // The timer's handler is called by hand, so one tick passes without waiting: the default
        // of 20 becomes 19. The activity signal then puts the countdown back to 20.
        formProgAct()->onActTimer();
        QCOMPARE(formProgAct()->button()->text(), QStringLiteral("19"));
        emit window->pAct();
        QCOMPARE(formProgAct()->countdown(), 20);
    } else {
        // Without automatic logout a tick counts nothing, and the button keeps its dash.
        formProgAct()->onActTimer();
        QCOMPARE(formProgAct()->button()->text(), QStringLiteral("-"));
    }
}

// The window is built while the login shows its result: when the login window goes, the pages
// and the workstation are there, under the login's result.
void TestMainWindow::windowReadyWhenLoginCloses()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addInspector(QStringLiteral("Janez"), QStringLiteral("Novak"), QStringLiteral("geslo12"));
    MainWindow *window = mainWindow();
    window->show();
    QStringList atClosing;
    // Notes three texts for each Hide event: the login's result if it is visible, the number of
    // tool bar actions, and whether the pages and the side panel are shown. A login window hidden
    // twice would leave six texts and fail the comparison.
    const auto noteWindow = [&atClosing, window] {
        const auto *result = loginDialog()->findChild<QLabel *>(QStringLiteral("labelMsg"));
        atClosing << (result->isVisible() ? result->text() : QString())
                  << QString::number(window->moduleToolBar()->actions().size())
                  << QVariant(window->formPregledi() && window->formPregledi()->isVisible()
                              && window->isPregPanelShown())
                         .toString();
    };
    // The note must be taken at the moment of hiding. After showForm returns, the window would be
    // complete even if it had been built too late.
    EventWatch watch(loginDialog(), QEvent::Hide, noteWindow);
    logInWhenAsked(QStringLiteral("geslo12"));
    window->showForm();
    // A spacer, "MRVL", "Vozila", "Statistika", "Konfiguracija", a spacer and the logout button.
    QCOMPARE(atClosing, QStringList({ "Novak Janez", "7", "true" }));
}

// Showing and hiding the side panel colours the page area and polishes none of the widgets in
// it again.
void TestMainWindow::sidePanelRestylesOnlyTheScrollArea()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addInspector(QStringLiteral("Janez"), QStringLiteral("Novak"), QStringLiteral("geslo12"));
    MainWindow *window = mainWindow();
    window->resize(1280, 775);
    window->show();
    logInWhenAsked(QStringLiteral("geslo12"));
    window->showForm();
    QVERIFY(window->isPregPanelShown());
    auto *area = window->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    // Takes the colour from a rendered picture of the area, at its middle. This checks what is
    // painted, whatever means the window uses to colour it.
    const auto areaColour = [area] {
        return area->grab().toImage().pixelColor(area->width() / 2, area->height() / 2);
    };
    QCOMPARE(areaColour(), QColor(64, 146, 255));
    // Declared before the watches, whose callbacks refer to it, so it outlives them.
    int restyled = 0;
    std::vector<std::unique_ptr<EventWatch>> watches;
    // The watches are set only now, so the polishing done while the pages were built is not
    // counted. findChildren leaves out the area itself, which may be restyled.
    for (QWidget *widget : area->findChildren<QWidget *>()) {
        for (QEvent::Type type : { QEvent::Polish, QEvent::StyleChange })
            watches.push_back(
                std::make_unique<EventWatch>(widget, type, [&restyled] { ++restyled; }));
    }
    QVERIFY(window->hidePregPanel());
    QCOMPARE(areaColour(), window->palette().color(QPalette::Window));
    window->showPregPanel();
    QCOMPARE(areaColour(), QColor(64, 146, 255));
    QCOMPARE(restyled, 0);
}

void TestMainWindow::countdownLogoutRunsTheLogin()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("PRGCFG/AUTOLOGOUT"), true);
    addInspector(QStringLiteral("Janez"), QStringLiteral("Novak"), QStringLiteral("geslo12"));
    // The two passwords have to differ, since logInWhenAsked is given nothing else to tell the
    // inspectors apart.
    addInspector(QStringLiteral("Ana"), QStringLiteral("Kos"), QStringLiteral("drugo12"));
    MainWindow *window = mainWindow();
    window->show();
    logInWhenAsked(QStringLiteral("geslo12"));
    window->showForm();

    // Prepared before the signal, because the login runs inside the emit: the next line already
    // expects the new user.
    logInWhenAsked(QStringLiteral("drugo12"));
    emit formProgAct()->logout();
    QCOMPARE(loginDialog()->userName(), QStringLiteral("Kos Ana"));
    // The window may be enabled a little later than the login ends, so this check waits while the
    // others do not.
    QTRY_VERIFY(window->isEnabled());
    QCOMPARE(formProgAct()->countdown(), 20);
    QVERIFY(formProgAct()->button()->isEnabled());
    QCOMPARE(logTexts().last(), QStringLiteral("SYSTEM:Prijava : Kos Ana"));
}

// Passwords written into the files as plain text are hashed before the login, which compares
// hashes only; each is noted in the event log, without the text.
void TestMainWindow::startUpHashesPlainTexts()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Inserted by SQL and not through addInspector, so that the column surely holds the plain
    // text.
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.inspector (FNAME, LNAME, PASS, "
                                            "ADMIN, STATUS) values ('Janez', 'Novak', "
                                            "'geslo12', 0, 1)")));
    QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"), QStringLiteral("Glavno1!")));
    QVERIFY(setLocalConfig(QStringLiteral("VIDPASS"), QString()));
    // The row just inserted has the highest ID. The log names the inspector by this number, so the
    // expected text below is built with it.
    const qint64 id = dbAccess()
                          ->query(QStringLiteral("select max(ID) as ID from orxL.inspector"))
                          .value(0)
                          .value(QStringLiteral("ID"))
                          .toLongLong();
    setTerenOn(edition == TestStation::Field);
    MainWindow *window = mainWindow();
    window->show();

    logInWhenAsked(QStringLiteral("geslo12"));
    window->showForm();
    setTerenOn(false);

    QCOMPARE(loginDialog()->userName(), QStringLiteral("Novak Janez"));
    const QString inspectorHash = dbAccess()
                                      ->query(QStringLiteral("select PASS from orxL.inspector "
                                                             "where ID=?"),
                                              { id })
                                      .value(0)
                                      .value(QStringLiteral("PASS"))
                                      .toString();
    // The stored hash is checked with matches and not against a fixed text, so the test does not
    // depend on how the hash is written.
    QVERIFY(PasswordHash::matches(QStringLiteral("geslo12"), inspectorHash));
    QVERIFY(PasswordHash::matches(QStringLiteral("Glavno1!"),
                                  getGlobalConfig(QStringLiteral("ADMIN"))));
    // An unset password stays as it is and is not turned into the hash of an empty text.
    QCOMPARE(getLocalConfig(QStringLiteral("VIDPASS")), QString());
    const QStringList texts = logTexts();
    // The order matters: the program start comes first, then the administrator's password, then
    // the inspector's. Being ahead of the login entry shows that the hashing was done before
    // anyone logged in.
    QCOMPARE(texts.mid(0, 3),
             QStringList({ "SYSTEM:Zagon programa",
                           "WARNING:Geslo ADMIN je bilo shranjeno kot navadno besedilo; zdaj je "
                           "shranjeno zgoščeno",
                           QStringLiteral("WARNING:Geslo preglednika %1 je bilo shranjeno kot "
                                          "navadno besedilo; zdaj je shranjeno zgoščeno")
                               .arg(id) }));
    // Goes through the whole log, later entries included. The first letters of the administrator's
    // password are enough to catch it even if it were cut.
    for (const QString &text : texts)
        QVERIFY(!text.contains(QLatin1String("geslo12"))
                && !text.contains(QLatin1String("Glavno")));
}

void TestMainWindow::checkNotAdminRefusesAdministrators_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("inspector") << false << "Novak" << true;
    // The last name is not used in this row, since setAdministrator is called instead of
    // setInspector.
    QTest::newRow("administrator") << true << "" << false;
    // An inspector with this last name is refused as well, whatever the case of its letters.
    QTest::newRow("inspector named so") << false << "ADMINistrator" << false;
}

void TestMainWindow::checkNotAdminRefusesAdministrators()
{
    QFETCH(bool, administrator);
    QFETCH(QString, lastName);
    QFETCH(bool, allowed);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    QAny inspector(QAny::Hash);
    inspector.insert(QStringLiteral("LNAME"), QAny(lastName));
    inspector.insert(QStringLiteral("FNAME"), QAny(QStringLiteral("Janez")));
    if (administrator)
        loginDialog()->setAdministrator();
    else
        loginDialog()->setInspector(inspector);

    QCOMPARE(checkNotAdmin(), allowed);
    // A refusal is also explained on the message strip, while an allowed call must leave the strip
    // empty.
    QCOMPARE(sysMsgStrip()->currentMessage(),
             allowed ? QString() : QStringLiteral("Administrator je prijavljen!"));
}

void TestMainWindow::moduleButtonsTogglePages()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    MainWindow *window = mainWindow();
    QWidget *first = new QWidget(window);
    QWidget *second = new QWidget(window);
    QCommandLinkButton *firstButton = window->addModuleButton(QStringLiteral("Vozila"), first);
    QCommandLinkButton *secondButton
        = window->addModuleButton(QStringLiteral("Statistika"), second);
    // The index counts the module buttons in the order they were added. Key 6 gives the button the
    // shortcut F6 and an icon, while key 9 on the second button gives no shortcut.
    window->setButtonKey(0, 6);
    window->setButtonKey(1, 9);
    QCOMPARE(ButtonKey::keyOf(firstButton), QKeySequence(Qt::Key_F6));
    QVERIFY(!firstButton->icon().availableSizes().isEmpty());
    QVERIFY(ButtonKey::keyOf(secondButton).isEmpty());
    // Hidden explicitly before the window is shown, because children that were not hidden would
    // appear together with it.
    first->hide();
    second->hide();
    window->show();
    window->refreshPregPanel();
    QVERIFY(window->isPregPanelShown());

    // Opening a page checks and colours its button and takes the side panel away.
    window->togglePage(first, 0);
    QVERIFY(first->isVisible());
    QVERIFY(firstButton->isChecked());
    QCOMPARE(firstButton->styleSheet(), QStringLiteral("background-color: #00aaff"));
    QVERIFY(!window->isPregPanelShown());

    // Only one page is open at a time: the first is hidden and its button goes back to unchecked
    // and uncoloured, without a separate call to close it.
    window->togglePage(second, 1);
    QVERIFY(!first->isVisible());
    QVERIFY(!firstButton->isChecked());
    QCOMPARE(firstButton->styleSheet(), QString());
    QVERIFY(second->isVisible());
    QVERIFY(secondButton->isChecked());

    // The same page a second time closes it, and with no page open the side panel returns.
    window->togglePage(second, 1);
    QVERIFY(!second->isVisible());
    QVERIFY(!secondButton->isChecked());
    QVERIFY(window->isPregPanelShown());
}

void TestMainWindow::recordPagesOnF6AndF7_data()
{
    QTest::addColumn<bool>("vozila");
    QTest::addColumn<bool>("stat");
    QTest::newRow("both") << true << true;
    QTest::newRow("none") << false << false;
}

void TestMainWindow::recordPagesOnF6AndF7()
{
    QFETCH(bool, vozila);
    QFETCH(bool, stat);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("PRGCFG/VOZILA"), vozila);
    station.setSetting(QStringLiteral("PRGCFG/STAT"), stat);
    // With this module switched off the two pages must still be on F6 and F7, so the keys may not
    // shift with the modules that are left.
    station.setSetting(QStringLiteral("PRGCFG/MRVL"), false);
    addInspector(QStringLiteral("Janez"), QStringLiteral("Novak"), QStringLiteral("geslo12"));
    MainWindow *window = mainWindow();
    window->show();
    logInWhenAsked(QStringLiteral("geslo12"));
    window->showForm();

    QCommandLinkButton *vozilaButton = nullptr;
    QCommandLinkButton *statButton = nullptr;
    for (auto *button : window->moduleToolBar()->findChildren<QCommandLinkButton *>()) {
        if (button->text() == QLatin1String("Vozila"))
            vozilaButton = button;
        if (button->text() == QLatin1String("Statistika"))
            statButton = button;
    }
    // Compared as booleans, so a button is required when its setting is on and forbidden when it
    // is off.
    QCOMPARE(vozilaButton != nullptr, vozila);
    QCOMPARE(statButton != nullptr, stat);
    // The rows switch both pages on or both off, so testing one is enough. A row with just one of
    // them on would have to be handled here, because both buttons are used below.
    if (!vozila)
        return;
    QCOMPARE(ButtonKey::keyOf(vozilaButton), QKeySequence(Qt::Key_F6));
    QCOMPARE(ButtonKey::keyOf(statButton), QKeySequence(Qt::Key_F7));
    auto *records = window->findChild<FormVozila *>();
    QVERIFY(records->isHidden());
    vozilaButton->click();
    QVERIFY(records->isVisible());
    statButton->click();
    QVERIFY(records->isHidden());
    QVERIFY(window->findChild<FormStat *>()->isVisible());
    // The picture button follows the rights of every login.
    auto *pictures = records->findChild<QToolButton *>(QStringLiteral("toolButtonVid"));
    // The records page is covered by the statistics page by now, so isVisible would be false in
    // any case. isHidden tells the button's own state, which is what the rights set.
    QVERIFY(pictures->isHidden());
    loginDialog()->setAdministrator();
    // Applies the rights of the user now set, on pages that already exist; they are not built
    // again for the new login.
    window->restrictPages();
    QVERIFY(!pictures->isHidden());
}

// The rights of the pages are set anew at a login: an administrator after an inspector gets the
// configuration buttons and the register page's connection choice.
void TestMainWindow::pagesFollowTheNextLogin()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("PRGCFG/MRVL"), true);
    addInspector(QStringLiteral("Janez"), QStringLiteral("Novak"), QStringLiteral("geslo12"));
    MainWindow *window = mainWindow();
    window->show();
    logInWhenAsked(QStringLiteral("geslo12"));
    window->showForm();
    auto *configuration = window->findChild<FormConfig *>();
    auto *registerPage = window->findChild<FormMrvl *>();
    // Both pages have to exist already for the inspector, as only their content depends on who is
    // logged in.
    QVERIFY(configuration && registerPage);
    auto *programButton = configuration->findChild<QPushButton *>(QStringLiteral("pushButtonCfg"));
    auto *connection = registerPage->findChild<QGroupBox *>(QStringLiteral("groupBoxMrvlCon"));
    // Neither page has been opened, so isHidden is asked and not isVisible, which would be false
    // for every widget on them.
    QVERIFY(programButton->isHidden());
    QVERIFY(connection->isHidden());
    loginDialog()->setAdministrator();
    window->restrictPages();
    QVERIFY(!programButton->isHidden());
    QVERIFY(!connection->isHidden());
}

void TestMainWindow::windowStateKeptAcrossARestart()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    {
        // A window of its own in an inner block: it is destroyed before the second one is made, as
        // at a real restart, so the state can only come from the settings.
        MainWindow window;
        window.show();
        // Within the offscreen screen of 800 x 600.
        window.resize(720, 500);
        window.move(40, 30);
        // Saving before the window is really on the screen could record a geometry that was not
        // yet applied.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.saveWindowState();
    }
    MainWindow window;
    // Restored before show, so that the window appears at once in its saved place.
    window.restoreWindowState();
    window.show();
    QCOMPARE(window.size(), QSize(720, 500));
    QCOMPARE(window.pos(), QPoint(40, 30));
    QVERIFY(!window.isMaximized());
}

void TestMainWindow::maximizedWindowKeptAcrossARestart()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    {
        MainWindow window;
        window.resize(700, 450);
        window.move(20, 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The first save records the normal size of 700 x 450.
        window.saveWindowState();
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
        // This save adds the maximized state and must not replace the normal size with the size of
        // the screen.
        window.saveWindowState();
    }
    MainWindow window;
    window.restoreWindowState();
    window.show();
    QTRY_VERIFY(window.isMaximized());
    // Leaving the maximized state has to lead back to 700 x 450, the size from before. Window
    // states may change with a delay, so the checks around it wait.
    window.showNormal();
    QTRY_COMPARE(window.size(), QSize(700, 450));
}

void TestMainWindow::opensAtScreenSizeWithoutAFittingSavedSize_data()
{
    QTest::addColumn<QSize>("grownBy");
    // A default QSize is invalid, which the test takes as the sign to write no setting.
    QTest::newRow("nothing saved") << QSize();
    // Added to the size of the screen: on 800 x 600 the saved size becomes 1000 x 700, which
    // cannot fit.
    QTest::newRow("saved on a larger screen") << QSize(200, 100);
}

// The designed size is smaller than a station's screen and its pages would need scroll bars:
// without a saved size that fits, the window opens as large as the screen.
void TestMainWindow::opensAtScreenSizeWithoutAFittingSavedSize()
{
    QFETCH(QSize, grownBy);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (grownBy.isValid()) {
        station.setSetting(QStringLiteral("mainwindow/pos"), screen.topLeft());
        station.setSetting(QStringLiteral("mainwindow/size"), screen.size() + grownBy);
    }
    MainWindow window;
    // A size different from the expected one, so the test cannot pass when restoreWindowState does
    // nothing.
    window.resize(500, 400);
    window.restoreWindowState();
    // The expected size goes through boundedToScreen too, so the test holds even where that
    // function gives less than the full screen.
    QCOMPARE(window.size(), boundedToScreen(screen.size()));
    QCOMPARE(window.pos(), screen.topLeft());
}

// Quitting ends every running event loop, so this test runs last.
void TestMainWindow::restartStartsTheSameProgram()
{
    QString program;
    QStringList arguments;
    // Takes the place of the real starter, so no second program is launched. It notes what would
    // be started and reports success.
    Platform::setDetachedStarter([&](const QString &p, const QStringList &a) {
        program = p;
        arguments = a;
        return true;
    });
    QEventLoop loop;
    // Tells the program that a main loop is running, because the test runs its own loop here.
    setMainLoopRunning(true);
    // With a delay of 0 the call is made from inside the loop, since there is nothing to quit
    // before exec has begun.
    QTimer::singleShot(0, &quitAndStartAgain);
    // Ends the loop with 1 after five seconds if nothing else does, so a restart that never quits
    // fails the check for 0 instead of hanging.
    QTimer::singleShot(5000, &loop, [&loop]() { loop.exit(1); });
    const int result = loop.exec();
    setMainLoopRunning(false);
    // The starter refers to local variables of this test, so it has to be removed before they go.
    Platform::setDetachedStarter({});

    QCOMPARE(result, 0);
    QCOMPARE(program, QCoreApplication::applicationFilePath());
    // The same arguments, without the program's own path added to them.
    QCOMPARE(arguments, QCoreApplication::arguments().mid(1));
}

enum LeaveWay { SwitchWorkForm, LogOut, CloseProgram };

void TestMainWindow::entryEditsAskedBeforeLeft_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("left");
    const struct
    {
        const char *name;
        LeaveWay way;
    } ways[]
        = { { "work form", SwitchWorkForm }, { "log-out", LogOut }, { "close", CloseProgram } };
    // Three ways with three answers each give nine rows, such as "log-out Zavrzi". Saving stores
    // and leaves, discarding leaves without storing, and cancelling does neither.
    for (const auto &way : ways) {
        const QByteArray name(way.name);
        QTest::newRow(name + " Shrani") << int(way.way) << int(QMessageBox::Save) << true << true;
        QTest::newRow(name + " Zavrzi")
            << int(way.way) << int(QMessageBox::Discard) << false << true;
        QTest::newRow(name + " Prekliči")
            << int(way.way) << int(QMessageBox::Cancel) << false << false;
    }
}

// Odometer typed in "Vnos" and not saved: switching the work form, logging out or closing the
// program asks first. Shrani stores it, Zavrzi drops it and shows the stored value, Prekliči
// keeps it in the open form and the user where he was.
void TestMainWindow::entryEditsAskedBeforeLeft()
{
    QFETCH(int, way);
    QFETCH(int, answer);
    QFETCH(bool, stored);
    QFETCH(bool, left);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addInspector(QStringLiteral("Janez"), QStringLiteral("Novak"), QStringLiteral("geslo12"));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(1)));
    // Kept for the rows that must not store anything: the slot then still has to hold this value.
    const QString before = storedOdometer();
    MainWindow *window = station.window();
    FormDocuEdit *entry = typeOdometerInEntry(window, QStringLiteral("123456"));
    QVERIFY(entry);
    const QToolButton *save = entry->findChild<QToolButton *>(QStringLiteral("toolButtonSave"));
    QVERIFY(save->isEnabled());
    FormPregledi *preg = window->formPregledi();
    // Given in advance, because the question comes up in the middle of the click or close below,
    // where the test cannot answer it.
    Prompt::setNextAnswer(QMessageBox::StandardButton(answer));
    switch (way) {
    case SwitchWorkForm:
        QTest::mouseClick(preg->workFormButton(FormPregledi::FormMeasurements), Qt::LeftButton);
        QCOMPARE(entry->isVisible(), !left);
        break;
    case LogOut:
        // A login follows only if the user really leaves. After Prekliči none is asked for, and a
        // prepared answer would be left waiting.
        if (left)
            logInWhenAsked(QStringLiteral("geslo12"));
        QTest::mouseClick(preg->logoutButton(), Qt::LeftButton);
        // The first login is counted too: two entries mean that the user was logged out and in
        // again, one that nothing happened.
        QCOMPARE(logTexts().count(QStringLiteral("SYSTEM:Prijava : Novak Janez")), left ? 2 : 1);
        break;
    case CloseProgram:
        // close() returns false when the window refuses its close event, which is how Prekliči
        // keeps the program open.
        QCOMPARE(window->close(), left);
        QCOMPARE(window->isVisible(), !left);
        break;
    }
    QCOMPARE(Prompt::lastText(), QStringLiteral("Spremembe niso shranjene. Jih shranim?"));
    QCOMPARE(storedOdometer(), stored ? QStringLiteral("123.456") : before);
    // After a save the lane's next read brings the stored record.
    const QLineEdit *km = entry->findChild<QLineEdit *>(QStringLiteral("lineEditKm"));
    // After Zavrzi the field returns to the value from before. After Shrani it shows the stored
    // 123.456, and after Prekliči the typed number is still there in the same form.
    QTRY_COMPARE(km->text(), left && !stored ? before : QStringLiteral("123.456"));
    // The save button stays enabled only after Prekliči, the one answer that leaves unsaved edits
    // behind.
    QCOMPARE(save->isEnabled(), !left);
}

// "Shrani" says on the banner what the slot holds now.
void TestMainWindow::entrySaveSaysWhatWasStored()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addInspector(QStringLiteral("Janez"), QStringLiteral("Novak"), QStringLiteral("geslo12"));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(1)));
    FormDocuEdit *entry = typeOdometerInEntry(station.window(), QStringLiteral("98765"));
    QVERIFY(entry);
    auto *save = entry->findChild<QToolButton *>(QStringLiteral("toolButtonSave"));
    QTest::mouseClick(save, Qt::LeftButton);
    // The slot is read from the database, so the message is compared only after the data is known
    // to be stored.
    QCOMPARE(storedOdometer(), QStringLiteral("98.765"));
    QCOMPARE(sysMsgStrip()->currentMessage(),
             QStringLiteral("Podatki vozila %1 so shranjeni.")
                 .arg(QLatin1String(VehFixtures::carRegno())));
    // Nothing is left to save, so the button goes back to disabled.
    QVERIFY(!save->isEnabled());
}

// The saved line stands while it is true: through the lane's next read of the stored record,
// not once the user edits the data again.
void TestMainWindow::savedLineGoesWithNewEdits()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    addInspector(QStringLiteral("Janez"), QStringLiteral("Novak"), QStringLiteral("geslo12"));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(1)));
    FormDocuEdit *entry = typeOdometerInEntry(station.window(), QStringLiteral("98765"));
    QVERIFY(entry);
    QTest::mouseClick(entry->findChild<QToolButton *>(QStringLiteral("toolButtonSave")),
                      Qt::LeftButton);
    const QString saved = QStringLiteral("Podatki vozila %1 so shranjeni.")
                              .arg(QLatin1String(VehFixtures::carRegno()));
    auto *km = entry->findChild<QLineEdit *>(QStringLiteral("lineEditKm"));
    // Waits for the field to show the number as it is stored, so that the line is checked after
    // the form has settled and not right after the click.
    QTRY_COMPARE(km->text(), QStringLiteral("98.765"));
    QVERIFY(sysMsgStrip()->holdsMessage(saved));
    km->setFocus();
    // A single deleted character is enough: it makes the data unsaved again, enables the save
    // button and takes the line away.
    QTest::keyClick(km, Qt::Key_Backspace);
    QVERIFY(entry->findChild<QToolButton *>(QStringLiteral("toolButtonSave"))->isEnabled());
    QVERIFY2(!sysMsgStrip()->holdsMessage(saved), qPrintable(sysMsgStrip()->currentMessage()));
}

// Creates the QApplication that the widgets need. The moc file is included after it because the
// class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
