/*
 * Checks which tools FormConfig offers to whom, and that it announces each dialog it opens. A test
 * sets the current user, and where needed the edition, before it builds the page, then reads the
 * buttons as a list of captions and compares that with the expected one. Another changes the user
 * under an existing page and calls applyRights() to renew the buttons. The last opens the dialogs
 * one by one, closes them from a timer and counts the pActBlock signals around them.
 */
#include "globals.h"
#include "prgconfig/formconfig.h"
#include "teststation.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// The order here is the order of the lists from shownButtons(), so expected captions have to
// follow it and not the layout on screen. Each name has to exist on the page, hidden buttons
// included, because the lookups use the found button directly. Of these fifteen the fullest
// expected list holds fourteen, so one stays hidden even from the global administrator.
const char *const AllButtons[]
    = { "pushButtonCfg",    "pushButtonInsp",   "pushButtonSifr",   "pushButtonParams",
        "pushButtonTeren",  "pushButtonGarage", "pushButtonBackup", "pushButtonAdmin",
        "pushButtonUpdate", "pushButtonLogs",   "pushButtonCam",    "pushButtonTab",
        "pushButton",       "pushButtonVidPass", "pushButtonSadmin" };

// Both administrators get the general admin flag and one flag of their own; the inspector gets
// neither.
enum class Who { Inspector, StationAdmin, GlobalAdmin };

void logIn(Who who)
{
    // Starts from a fresh CurrentUser and replaces the whole one, so no right of the previous
    // login survives.
    CurrentUser user;
    user.loggedIn = true;
    user.admin = who != Who::Inspector;
    user.stationAdmin = who == Who::StationAdmin;
    user.globalAdmin = who == Who::GlobalAdmin;
    setCurrentUser(user);
}

// "text" for a shown, enabled button, "(text)" for a shown, disabled one.
QStringList shownButtons(FormConfig &page)
{
    QStringList shown;
    for (const char *name : AllButtons) {
        auto *button = page.findChild<QPushButton *>(QLatin1String(name));
        // isHidden() and not !isVisible(): the page is not shown in the rights tests, so
        // isVisible() would be false for all its buttons, while isHidden() tells which ones were
        // themselves hidden.
        if (button->isHidden())
            continue;
        shown << (button->isEnabled() ? button->text()
                                      : QLatin1Char('(') + button->text() + QLatin1Char(')'));
    }
    return shown;
}

} // namespace

class TestFormConfig : public QObject
{
    Q_OBJECT

private slots:
    void buttonsByRights_data();
    void buttonsByRights();
    void buttonsFollowTheLogin();
    void onePActBlockPairPerDialog_data();
    void onePActBlockPairPerDialog();
};

void TestFormConfig::buttonsByRights_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("who");
    QTest::addColumn<QStringList>("shown");
    // The inspector's three tools are the same in both editions, and none is greyed in the field.
    const QStringList everyone = { "Teren", "Posodobitev", "Log" };
    QTest::newRow("inspector, network") << int(TestStation::Network) << int(Who::Inspector) << everyone;
    QTest::newRow("inspector, field") << int(TestStation::Field) << int(Who::Inspector) << everyone;
    QTest::newRow("station admin, network")
        << int(TestStation::Network) << int(Who::StationAdmin)
        << QStringList({ "Konfiguracija programa", "Pregledniki", "Teren", "Tehnični pregled",
                         "Varnostna kopija", "Admin", "Posodobitev", "Log", "Kamere",
                         "Elektronska pošta", " Geslo za slike" });
    // The same eleven captions as in the network edition, but four are in parentheses: the field
    // edition greys these tools and does not hide them.
    QTest::newRow("station admin, field")
        << int(TestStation::Field) << int(Who::StationAdmin)
        << QStringList({ "Konfiguracija programa", "(Pregledniki)", "Teren", "(Tehnični pregled)",
                         "(Varnostna kopija)", "(Admin)", "Posodobitev", "Log", "Kamere",
                         "Elektronska pošta", " Geslo za slike" });
    QTest::newRow("global admin, network")
        << int(TestStation::Network) << int(Who::GlobalAdmin)
        << QStringList({ "Konfiguracija programa", "Pregledniki", "Šifranti", "Parametri", "Teren",
                         "Tehnični pregled", "Varnostna kopija", "Admin", "Posodobitev", "Log",
                         "Kamere", "Elektronska pošta", " Geslo za slike", "SuperAdmin" });
}

void TestFormConfig::buttonsByRights()
{
    QFETCH(int, edition);
    QFETCH(int, who);
    QFETCH(QStringList, shown);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    logIn(Who(who));
    // The edition has to be set before the page is built. It is set back right after, ahead of the
    // first check, because a failing QCOMPARE leaves the function and would carry the field
    // edition into the next row. The expected grey buttons therefore depend on what the
    // constructor saw.
    setTerenOn(edition == TestStation::Field);
    FormConfig page(nullptr);
    setTerenOn(false);
    QCOMPARE(shownButtons(page), shown);
    // A grey tool says why it is off.
    for (const char *name : AllButtons) {
        auto *button = page.findChild<QPushButton *>(QLatin1String(name));
        if (!button->isHidden() && !button->isEnabled())
            QCOMPARE(button->toolTip(),
                     QString::fromUtf8("V terenski verziji ni na voljo: spreminja tabele "
                                       "strežnika, zato deluje le v mrežni verziji."));
    }
}

void TestFormConfig::buttonsFollowTheLogin()
{
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    logIn(Who::GlobalAdmin);
    FormConfig page(nullptr);
    // Changing the user is followed by applyRights() on the same page. Going from global
    // administrator to inspector tests hiding, and the step to station administrator tests that
    // hidden buttons come back.
    logIn(Who::Inspector);
    page.applyRights();
    QCOMPARE(shownButtons(page), QStringList({ "Teren", "Posodobitev", "Log" }));
    logIn(Who::StationAdmin);
    page.applyRights();
    // The bare caption also proves that the button is enabled, since a greyed one would be listed
    // as "(Pregledniki)".
    QVERIFY(shownButtons(page).contains(QStringLiteral("Pregledniki")));
    QVERIFY(!shownButtons(page).contains(QStringLiteral("Šifranti")));
}

void TestFormConfig::onePActBlockPairPerDialog_data()
{
    QTest::addColumn<QString>("button");
    // Thirteen of the fifteen buttons; pushButtonTab and pushButtonVidPass are not among them.
    for (const char *name : { "pushButtonCfg", "pushButtonInsp", "pushButtonSifr",
                              "pushButtonParams", "pushButtonTeren", "pushButtonGarage",
                              "pushButtonBackup", "pushButtonAdmin", "pushButtonUpdate",
                              "pushButtonLogs", "pushButtonCam", "pushButton", "pushButtonSadmin" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Each dialog is cancelled with Escape as soon as it shows.
void TestFormConfig::onePActBlockPairPerDialog()
{
    QFETCH(QString, button);
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    logIn(Who::GlobalAdmin);
    FormConfig page(nullptr);
    page.show();
    QSignalSpy blocks(&page, &FormConfig::pActBlock);
    // Set only when a modal window was really seen, so a button that opens nothing cannot pass on
    // its signals alone.
    bool shown = false;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            shown = true;
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    // Has to run before the click, which does not return while a modal dialog is open. The timer
    // repeats, so it catches the dialog whenever it appears and presses Escape again if one is
    // still open at the next tick.
    closer.start(10);
    QTest::mouseClick(page.findChild<QPushButton *>(button), Qt::LeftButton);
    QVERIFY(shown);
    // Exactly one pair, true and then false. A dialog that signalled twice would give four, and a
    // missing release would leave one.
    QCOMPARE(blocks.count(), 2);
    QCOMPARE(blocks.at(0).at(0).toBool(), true);
    QCOMPARE(blocks.at(1).at(0).toBool(), false);
}

QTEST_MAIN(TestFormConfig)
#include "tst_formconfig.moc"
