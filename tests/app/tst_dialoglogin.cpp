/*
 * Drives the login dialog as a user would, through its fields, keys and card codes, and checks who
 * ends up logged in, what is said and what is stored. A test makes a LoginFixture, which sets up a
 * fresh station with a short typing pause and few hash rounds and shows the dialog, then adds
 * inspectors or administrator passwords. typeLogin fills the fields, and pressEnter sends Enter
 * and waits, because the password is checked outside the window's thread and the answer comes
 * later. The tests of waiting, renewal and closing act between Enter and that answer.
 */
#include "db.h"
#include "dialoglogin.h"
#include "globals.h"
#include "mainwindow.h"
#include "otherworkstation.h"
#include "passwordfixtures.h"
#include "pictfixtures.h"
#include "security/passwordhash.h"
#include "teststation.h"
#include "util.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

// Stored as LOGIN/PASSPAUSE: the time without typing after which the dialog looks the password up
// without Enter.
const int ShortPauseMs = 50;
// The rounds of new hashes in these stations.
const int StationRounds = 3000;
// "geslo", hashed with 1000 rounds: weaker than the station's new hashes.
const char *const WeakHashOfGeslo
    = "pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$TIqRTIAV1+G0l6U9DbKrYYnsAmQgYVQhpg06jOdhBqA=";
// The wait before the next try after 1, 2, 3 wrong ones.
const int FirstWaitMs = 250;

// One row of orxL.inspector. A status of 1 is an inspector who may log in and 0 an inactive one;
// code is what the card sends, and admin set to 1 adds configuration rights.
struct Inspector
{
    const char *fname;
    const char *lname;
    const char *pass; // stored as its hash unless legacy
    bool legacy;
    const char *code;
    int admin;
    int status;
};

// Returns the ID of the new row, or -1 when the insert fails. An empty password stays empty
// instead of becoming the hash of an empty text, and a legacy one is stored just as it is written.
int addInspector(const Inspector &row)
{
    const QString pass = QString::fromUtf8(row.pass);
    const QString stored = row.legacy || pass.isEmpty() ? pass : PasswordHash::make(pass);
    const bool added = dbAccess()->exec(
        QStringLiteral("insert into orxL.inspector (FNAME, LNAME, PASS, CODE, ADMIN, STATUS) "
                       "values (?, ?, ?, ?, ?, ?)"),
        { QString::fromUtf8(row.fname), QString::fromUtf8(row.lname), stored,
          QString::fromUtf8(row.code), row.admin, row.status });
    if (!added)
        return -1;
    // The new row is taken to be the one with the highest ID, which holds as long as IDs grow and
    // nobody else adds an inspector in between.
    return int(dbAccess()
                   ->query(QStringLiteral("select max(ID) as ID from orxL.inspector"))
                   .value(0)
                   .value(QStringLiteral("ID"))
                   .toLongLong());
}

// Two inspectors whose passwords start alike, one inactive, one without a password.
void addStationInspectors()
{
    // The dialog puts the last name first, so this row logs in as "Novak Janez". Its password is
    // the beginning of the next one's, and the code in capital letters in the next row serves the
    // check of upper and lower case in cardLogin.
    addInspector({ "Janez", "Novak", "abc", false, "1234567890", 0, 1 });
    addInspector({ "Ana", "Kos", "abcdef", false, "ABCDEFGHIJ", 1, 1 });
    addInspector({ "Peter", "Zupan", "neaktiven", false, "9999999999", 0, 0 });
    addInspector({ "Brez", "Gesla", "", false, "", 0, 1 });
}

// Reads the column straight from the table and not through the dialog, so a test sees exactly what
// is stored.
QString storedPassword(int id)
{
    return dbAccess()
        ->query(QStringLiteral("select PASS from orxL.inspector where ID=?"), { id })
        .value(0)
        .value(QStringLiteral("PASS"))
        .toString();
}

// The parts of a stored hash are divided by $ and the rounds are section 1, so
// "pbkdf2-sha256$1000$..." gives 1000. A text without that section gives 0.
int roundsOf(const QString &stored)
{
    return stored.section(QLatin1Char('$'), 1, 1).toInt();
}

// The name must be the object name of a line edit in the dialog, as findChild gives null for a
// name it does not find.
QLineEdit *edit(DialogLogin &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}

// The single line in which the dialog answers: the inspector's name after a login, or why there
// was none.
QLabel *message(DialogLogin &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("labelMsg"));
}

// The user word is set in one go, but the password arrives key by key, as from a keyboard. The
// keys are added to whatever the password field still holds.
void typeLogin(DialogLogin &dialog, const QString &user, const QString &pass)
{
    edit(dialog, "lineEditUser")->setText(user);
    QTest::keyClicks(edit(dialog, "lineEditPass"), pass);
}

// Enter where no password is checked: it is refused at once.
void pressEnterUnchecked(DialogLogin &dialog)
{
    QTest::keyClick(edit(dialog, "lineEditPass"), Qt::Key_Return);
}

// Enter, then the answer as the user sees it: the dialog closed, a login or a message. The
// password is checked beside the window's thread.
void pressEnter(DialogLogin &dialog)
{
    // Three endings count as an answer, since an administrator's login closes the window at once
    // while an inspector's shows the name first. A message still visible from an earlier try would
    // end the wait too soon; typing hides it, so typeLogin has to come first. Whether an answer
    // came is not returned, so the caller checks the dialog itself.
    pressEnterUnchecked(dialog);
    QTest::qWaitFor([&dialog] {
        return !dialog.isVisible() || dialog.isLoggedIn() || message(dialog)->isVisible();
    }, EventWaitMs);
}

// A fresh station with the dialog open, its typing pause short.
struct LoginFixture
{
    explicit LoginFixture(TestStation::Edition edition) : station(edition)
    {
        // Without a ready station the dialog is not made and stays null, which is why the tests
        // check isReady() before they touch it.
        if (!station.isReady())
            return;
        // Both settings are written before the dialog is made, so it cannot start out with other
        // values.
        station.setSetting(QStringLiteral("LOGIN/PASSPAUSE"), ShortPauseMs);
        station.setSetting(QStringLiteral("PASSWORD/ROUNDS"), StationRounds);
        dialog = std::make_unique<DialogLogin>();
        dialog->resetLogin();
        dialog->show();
    }

    // The station is declared before the dialog, so the dialog is destroyed first, while the
    // station it works on still exists.
    TestStation station;
    std::unique_ptr<DialogLogin> dialog;
};

// The station's inspectors, the main one logged in, as when the inspectors panel asks for the
// second one.
bool mainInspectorLoggedIn(DialogLogin &dialog)
{
    // Gives false when any part of the login went wrong, so callers wrap it in QVERIFY. The window
    // may still be showing the name on return, because pressEnter ends as soon as the login is
    // accepted.
    addStationInspectors();
    typeLogin(dialog, QStringLiteral("P"), QStringLiteral("abc"));
    pressEnter(dialog);
    return dialog.userName() == QLatin1String("Novak Janez");
}

} // namespace

// Nearly all tests run their rows on more than one edition of the station, since the passwords are
// read from its databases. Each test has its own LoginFixture, so counts of wrong tries and stored
// hashes do not pass from one to the next.
class TestDialogLogin : public QObject
{
    Q_OBJECT

private slots:
    void typedPasswordLogsIn_data();
    void typedPasswordLogsIn();
    void enterLooksUpAtOnce_data();
    void enterLooksUpAtOnce();
    void unknownPasswordOnEnter_data() { addEditionRows(); }
    void unknownPasswordOnEnter();
    void emptyPasswordsNeverMatch_data() { addEditionRows(); }
    void emptyPasswordsNeverMatch();
    void plainStoredValueNeverLogsIn_data();
    void plainStoredValueNeverLogsIn();
    void failedTriesWaitLonger_data();
    void failedTriesWaitLonger();
    void goodLoginKeepsAnotherAccountsCount_data();
    void goodLoginKeepsAnotherAccountsCount();
    void waitIsSaidAndOutlivesARestart_data();
    void waitIsSaidAndOutlivesARestart();
    void foreignHashLogsNobodyIn_data();
    void foreignHashLogsNobodyIn();
    void administratorLogin_data();
    void administratorLogin();
    void renewalKeepsAPasswordSetMeanwhile_data();
    void renewalKeepsAPasswordSetMeanwhile();
    void cardLogin_data();
    void cardLogin();
    void rightsOfEachLogin_data();
    void rightsOfEachLogin();
    void pushAndPopRestoreTheLogin();
    void serverFieldWithoutServerName();
    void opensInFrontOfItsOpener();
    void noServerIsNoWrongPassword_data();
    void noServerIsNoWrongPassword();
    void unreadPasswordIsNoWrongTry_data();
    void unreadPasswordIsNoWrongTry();
    void hashingLeavesTheWindowServing_data() { addEditionRows(); }
    void hashingLeavesTheWindowServing();
    void closedLoginTakesNoLateAnswer_data();
    void closedLoginTakesNoLateAnswer();
    void heldEnterAfterLoginTriesNothing();
    void closedLoginTakesNoLateKey_data();
    void closedLoginTakesNoLateKey();
};

// A null userName means that nobody may log in. The test asks isNull(), so an empty text that is
// not null would be taken for a name.
void TestDialogLogin::typedPasswordLogsIn_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("userName");
    for (const EditionRow &row : StationEditions) {
        const QByteArray edition(row.name);
        QTest::newRow(edition + ": short password") << int(row.edition) << "abc"
                                                    << "Novak Janez";
        // The shorter password is a prefix of the typed one: the longer one's owner logs in.
        QTest::newRow(edition + ": longer password") << int(row.edition) << "abcdef"
                                                     << "Kos Ana";
        QTest::newRow(edition + ": inactive") << int(row.edition) << "neaktiven" << QString();
        QTest::newRow(edition + ": two characters") << int(row.edition) << "ab" << QString();
    }
}

void TestDialogLogin::typedPasswordLogsIn()
{
    QFETCH(int, edition);
    QFETCH(QString, typed);
    QFETCH(QString, userName);
    LoginFixture login { TestStation::Edition(edition) };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    addStationInspectors();

    auto *pause = login.dialog->findChild<QTimer *>(QStringLiteral("typingPause"));
    QVERIFY(pause);
    // Made before the first key, or a pause that ends early would go unseen and the wait below
    // would run out.
    QSignalSpy paused(pause, &QTimer::timeout);
    typeLogin(*login.dialog, QStringLiteral("P"), typed);
    QVERIFY(!login.dialog->isLoggedIn());
    // Two characters are too few to start a lookup: "ab" leaves the timer idle, "abc" starts it.
    QCOMPARE(pause->isActive(), typed.size() > 2);
    // Without Enter a text that matches nobody is no wrong password, as the user may still be
    // typing: no message comes up and the window stays open.
    if (userName.isNull()) {
        if (pause->isActive())
            QVERIFY(paused.wait(EventWaitMs));
        QVERIFY(!login.dialog->isLoggedIn());
        QVERIFY(login.dialog->isVisible());
        QVERIFY(message(*login.dialog)->isHidden());
        return;
    }
    QTRY_VERIFY(login.dialog->isLoggedIn());
    QCOMPARE(login.dialog->userName(), userName);
    // An inspector's name is shown in the message line first, and the window then closes by itself
    // without another key.
    QCOMPARE(message(*login.dialog)->text(), userName);
    QTRY_VERIFY(!login.dialog->isVisible());
}

// "P" and "p" both ask for an inspector, so the case of the user word does not matter, while "X"
// is no user word at all.
void TestDialogLogin::enterLooksUpAtOnce_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("userName");
    for (const EditionRow &row : StationEditions) {
        const QByteArray edition(row.name);
        QTest::newRow(edition + ": prefix") << int(row.edition) << "P"
                                            << "abc"
                                            << "Novak Janez";
        QTest::newRow(edition + ": longer") << int(row.edition) << "p"
                                            << "abcdef"
                                            << "Kos Ana";
        QTest::newRow(edition + ": other user word") << int(row.edition) << "X"
                                                     << "abc" << QString();
    }
}

void TestDialogLogin::enterLooksUpAtOnce()
{
    QFETCH(int, edition);
    QFETCH(QString, user);
    QFETCH(QString, typed);
    QFETCH(QString, userName);
    LoginFixture login { TestStation::Edition(edition) };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    addStationInspectors();

    typeLogin(*login.dialog, user, typed);
    // An unknown user word gets no answer of any kind, so pressEnter would wait here until
    // EventWaitMs had run out.
    if (userName.isNull())
        pressEnterUnchecked(*login.dialog);
    else
        pressEnter(*login.dialog);
    QCOMPARE(login.dialog->isLoggedIn(), !userName.isNull());
    if (userName.isNull()) {
        // Any other user word: nothing happens, not even a message.
        QVERIFY(message(*login.dialog)->isHidden());
        // The typed text stays in the field, unlike a password that was checked and refused, which
        // is cleared.
        QCOMPARE(edit(*login.dialog, "lineEditPass")->text(), typed);
        return;
    }
    QCOMPARE(login.dialog->userName(), userName);
    QTRY_VERIFY(!login.dialog->isVisible());
}

void TestDialogLogin::unknownPasswordOnEnter()
{
    QFETCH(int, edition);
    LoginFixture login { TestStation::Edition(edition) };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    addStationInspectors();

    // The size is settled only once the window is on the screen; taken earlier, it could differ
    // from the later one for reasons that have nothing to do with the message.
    QVERIFY(QTest::qWaitForWindowExposed(login.dialog.get()));
    const QSize before = login.dialog->windowHandle()->size();
    // The password of an inactive inspector gets the same answer as one that belongs to nobody.
    typeLogin(*login.dialog, QStringLiteral("P"), QStringLiteral("neaktiven"));
    pressEnter(*login.dialog);
    QVERIFY(!login.dialog->isLoggedIn());
    QCOMPARE(message(*login.dialog)->text(), QStringLiteral("Neznan uporabnik!"));
    // The window has the line's place from the start: it neither grows nor clips the line.
    QCoreApplication::processEvents();
    QCOMPARE(login.dialog->windowHandle()->size(), before);
    QVERIFY(message(*login.dialog)->isVisible());
    QVERIFY(message(*login.dialog)->styleSheet().contains(QLatin1String("rgb(255, 0, 0)")));
    QCOMPARE(edit(*login.dialog, "lineEditPass")->text(), QString());
    // The line is whole inside the window, and stays until the next try is typed.
    QLabel *line = message(*login.dialog);
    QTRY_VERIFY(line->height() >= line->sizeHint().height());
    QVERIFY(login.dialog->rect().contains(line->geometry()));
    // qWaitFor gives false when its condition did not come true in time, so this passes only if
    // the line was not found hidden during the 2500 ms.
    QVERIFY(!QTest::qWaitFor([line] { return line->isHidden(); }, 2500));
    QTest::keyClicks(edit(*login.dialog, "lineEditPass"), QStringLiteral("n"));
    QVERIFY(line->isHidden());
    QVERIFY(login.dialog->isVisible());
}

// An empty PASS would equal an empty field if the two were simply compared. Both halves of that
// case are tried: nothing typed at all, and a typed text against the inspector whose stored
// password is empty.
void TestDialogLogin::emptyPasswordsNeverMatch()
{
    QFETCH(int, edition);
    LoginFixture login { TestStation::Edition(edition) };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    addStationInspectors();

    // Enter with nothing typed does nothing at all.
    pressEnterUnchecked(*login.dialog);
    QVERIFY(!login.dialog->isLoggedIn());
    QVERIFY(message(*login.dialog)->isHidden());
    // The inspector without a password is matched by no typed text.
    typeLogin(*login.dialog, QStringLiteral("P"), QStringLiteral("xyz"));
    pressEnter(*login.dialog);
    QVERIFY(!login.dialog->isLoggedIn());
    QCOMPARE(message(*login.dialog)->text(), QStringLiteral("Neznan uporabnik!"));
}

// An empty key marks the inspector's row, whose password is in the PASS column. The
// administrators' passwords are rows of a config table and are found by table and key.
void TestDialogLogin::plainStoredValueNeverLogsIn_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    for (const EditionRow &row : StationEditions) {
        const QByteArray edition(row.name);
        QTest::newRow(edition + ": inspector") << int(row.edition) << "P"
                                               << "inspector"
                                               << "";
        QTest::newRow(edition + ": station administrator") << int(row.edition) << "qupiv"
                                                           << "orxL.config"
                                                           << "STATPASS";
        QTest::newRow(edition + ": global administrator") << int(row.edition) << "qupiv"
                                                          << "orxG.config"
                                                          << "ADMIN";
    }
}

// A plain text written into the files is no password: only the station's opening hashes it.
void TestDialogLogin::plainStoredValueNeverLogsIn()
{
    QFETCH(int, edition);
    QFETCH(QString, user);
    QFETCH(QString, table);
    QFETCH(QString, key);
    LoginFixture login { TestStation::Edition(edition) };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    // The same text is stored and typed, so a plain comparison anywhere in the check would let
    // this login in.
    const QString plain = QStringLiteral("vpisano1");
    int id = -1;
    if (key.isEmpty())
        id = addInspector({ "Stari", "Zapis", "vpisano1", true, "", 0, 1 });
    else
        QVERIFY(dbAccess()->exec(
            QStringLiteral("insert or replace into %1 (KEY, VALUE) values (?, ?)").arg(table),
            { key, plain }));

    typeLogin(*login.dialog, user, plain);
    pressEnter(*login.dialog);
    QVERIFY(!login.dialog->isLoggedIn());
    QCOMPARE(message(*login.dialog)->text(), QStringLiteral("Neznan uporabnik!"));
    // Read back from the place it was written to. It has to be unchanged: a login that turned it
    // into a hash would make it a working password for the next try.
    const QString stored = key.isEmpty()        ? storedPassword(id)
        : table == QLatin1String("orxG.config") ? getGlobalConfig(key)
                                                : getLocalConfig(key);
    QCOMPARE(stored, plain);
}

// The two administrator rows use the same user word with different passwords, the station's own
// and the global one. The last column sets how far the wait grows before the right password is
// typed.
void TestDialogLogin::failedTriesWaitLonger_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("wrongTries");
    QTest::newRow("administrator, one wrong") << int(TestStation::Field) << "qupiv"
                                              << "postaja1" << 1;
    QTest::newRow("administrator, three wrong") << int(TestStation::Network) << "qupiv"
                                                << "globalno1" << 3;
    QTest::newRow("inspector, two wrong") << int(TestStation::Field) << "P"
                                          << "abcdef" << 2;
}

// Each wrong try makes the next one wait longer, and goes to the event log without the text.
void TestDialogLogin::failedTriesWaitLonger()
{
    QFETCH(int, edition);
    QFETCH(QString, user);
    QFETCH(QString, right);
    QFETCH(int, wrongTries);
    LoginFixture login { TestStation::Edition(edition) };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    addStationInspectors();
    QVERIFY(setLocalConfig(QStringLiteral("STATPASS"), PasswordHash::make("postaja1")));
    QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"), PasswordHash::make("globalno1")));

    // A refused password is cleared from the field: the wait starts then.
    QElapsedTimer sinceLastWrong;
    QLineEdit *field = edit(*login.dialog, "lineEditPass");
    // Restarted at each clearing of the field, so after the loop it holds the time since the last
    // refusal.
    const QMetaObject::Connection refused
        = connect(field, &QLineEdit::textChanged, field, [&sinceLastWrong](const QString &text) {
              if (text.isEmpty())
                  sinceLastWrong.start();
          });
    int wait = 0;
    for (int i = 1; i <= wrongTries; ++i) {
        typeLogin(*login.dialog, user, QStringLiteral("ugib-%1").arg(i));
        // Made after the typing, so the change it sees is the clearing of the field. That can come
        // before or after pressEnter returns, so both a change already counted and one still to
        // come are accepted.
        QSignalSpy cleared(field, &QLineEdit::textChanged);
        pressEnter(*login.dialog);
        QVERIFY(cleared.count() > 0 || cleared.wait(EventWaitMs));
        // The wait doubles with each wrong try: 250 ms after the first, 500 ms after the second
        // and 1000 ms after the third.
        wait = i == 1 ? FirstWaitMs : wait * 2;
    }
    // A later change of the field, while the right password is tried, must not restart the clock.
    disconnect(refused);
    QCOMPARE(PictFixtures::logTexts(QStringLiteral("Prijava zavrnjena%")).size(), wrongTries);
    QCOMPARE(PictFixtures::logTexts(QStringLiteral("Prijava zavrnjena%")).last(),
             QStringLiteral("Prijava zavrnjena (%1. zapored)").arg(wrongTries));
    // A wrong text is often a mistyped real password, so no part of it may be found in the log.
    QVERIFY(PictFixtures::logTexts(QStringLiteral("%ugib%")).isEmpty());

    // The right password while the wait lasts is checked once it is over.
    typeLogin(*login.dialog, user, right);
    pressEnter(*login.dialog);
    // pressEnter has returned at the message about the wait, so nobody is logged in yet. The
    // dialog makes the try by itself afterwards, with no second Enter.
    QVERIFY(!login.dialog->isLoggedIn());
    QTRY_VERIFY(login.dialog->isLoggedIn());
    // The 20 ms allow for inexact timers: after three wrong tries at least 980 ms must have
    // passed.
    QVERIFY2(sinceLastWrong.elapsed() >= wait - 20,
             qPrintable(QStringLiteral("%1 ms of %2").arg(sinceLastWrong.elapsed()).arg(wait)));
}

// The good login between the second and the third guess is made once by an inspector and once by
// the other administrator, who shares the user word with the account being guessed.
void TestDialogLogin::goodLoginKeepsAnotherAccountsCount_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("right");
    QTest::newRow("inspector") << "P"
                               << "abc";
    QTest::newRow("station administrator") << "qupiv"
                                           << "postaja1";
}

// Wrong global administrator passwords are counted on after another account logged in. The
// third wrong try waits longer than the good login's message stays, so the window's close after
// that message comes while the try is under way.
void TestDialogLogin::goodLoginKeepsAnotherAccountsCount()
{
    QFETCH(QString, user);
    QFETCH(QString, right);
    LoginFixture login { TestStation::Field };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    // Set while the dialog already exists, so the test counts on the value being read when a try
    // is made. The next try then waits 1000 ms after the first wrong one and 2000 ms after the
    // second.
    login.station.setSetting(QStringLiteral("LOGIN/RETRYWAITMS"), 1000);
    addStationInspectors();
    QVERIFY(setLocalConfig(QStringLiteral("STATPASS"), PasswordHash::make("postaja1")));
    QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"), PasswordHash::make("globalno1")));
    // Types one more wrong password and waits until the log holds that many refusals. The row of
    // the third guess is written only after its wait of 2 s, which fits into the 5 s that
    // QTRY_COMPARE allows by default.
    const auto guess = [&login](int i) {
        login.dialog->resetLogin();
        typeLogin(*login.dialog, QStringLiteral("qupiv"), QStringLiteral("ugib-%1").arg(i));
        pressEnter(*login.dialog);
        QTRY_COMPARE(PictFixtures::logTexts(QStringLiteral("Prijava zavrnjena%")).size(), i);
    };
    guess(1);
    guess(2);

    login.dialog->resetLogin();
    typeLogin(*login.dialog, user, right);
    pressEnter(*login.dialog);
    QTRY_VERIFY(login.dialog->isLoggedIn());

    // Had the good login cleared this account's count too, the log would say 1 and not 3.
    guess(3);
    QCOMPARE(PictFixtures::logTexts(QStringLiteral("Prijava zavrnjena%")).last(),
             QStringLiteral("Prijava zavrnjena (3. zapored)"));
}

void TestDialogLogin::waitIsSaidAndOutlivesARestart_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("restart");
    for (const EditionRow &row : StationEditions) {
        const QByteArray edition(row.name);
        QTest::newRow(edition + ": same run") << int(row.edition) << false;
        QTest::newRow(edition + ": after a restart") << int(row.edition) << true;
    }
}

// After a wrong administrator password the next try waits, also in a new run of the program;
// meanwhile the message says that it waits and how long, then the try is made.
void TestDialogLogin::waitIsSaidAndOutlivesARestart()
{
    QFETCH(int, edition);
    QFETCH(bool, restart);
    LoginFixture login { TestStation::Edition(edition) };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    // Long enough to watch the seconds go down: the message may begin at 3, 2 or 1, depending on
    // the time the restart and the typing took.
    const int waitMs = 3000;
    login.station.setSetting(QStringLiteral("LOGIN/RETRYWAITMS"), waitMs);
    QVERIFY(setLocalConfig(QStringLiteral("STATPASS"), PasswordHash::make("postaja1")));
    typeLogin(*login.dialog, QStringLiteral("qupiv"), QStringLiteral("ugib"));
    // Started before the wrong try, so that the wait it starts cannot begin before it.
    QElapsedTimer sinceWrong;
    sinceWrong.start();
    pressEnter(*login.dialog);
    QCOMPARE(message(*login.dialog)->text(), QStringLiteral("Neznan uporabnik!"));
    if (restart) {
        // The dialog goes before the databases are reopened, because it works on them. What it
        // held in its own members is gone with it, so the new dialog has to learn of the wait from
        // elsewhere.
        login.dialog.reset();
        login.station.reopenDatabases();
        login.dialog = std::make_unique<DialogLogin>();
        login.dialog->resetLogin();
        login.dialog->show();
    }

    // This is the right password, and it is held back all the same while the wait lasts.
    typeLogin(*login.dialog, QStringLiteral("qupiv"), QStringLiteral("postaja1"));
    pressEnter(*login.dialog);
    QVERIFY(!login.dialog->isLoggedIn());
    // The seconds still to wait: what the restart and the typing left of the wait.
    const QRegularExpression waitSaid(
        QStringLiteral("^Po napačnem geslu počakajte še ([1-3]) s\\.$"));
    const QString said = message(*login.dialog)->text();
    QVERIFY2(waitSaid.match(said).hasMatch(), qPrintable(said));
    QVERIFY(message(*login.dialog)->isVisible());
    // No key is pressed in between, so the dialog has to count the seconds down by itself.
    QTRY_COMPARE(message(*login.dialog)->text(),
                 QStringLiteral("Po napačnem geslu počakajte še 1 s."));
    QTRY_VERIFY(login.dialog->isLoggedIn());
    // With the tolerance of 100 ms, at least 2900 ms must lie between the start of the wrong try
    // and the login.
    QVERIFY2(sinceWrong.elapsed() >= waitMs - 100,
             qPrintable(QString::number(sinceWrong.elapsed())));
    QVERIFY(login.dialog->isStationAdmin());
}

void TestDialogLogin::foreignHashLogsNobodyIn_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("key");
    // True for a hash with PasswordHash::mostRounds, false for one with too few rounds.
    QTest::addColumn<bool>("costly");
    for (const EditionRow &row : StationEditions) {
        const QByteArray edition(row.name);
        QTest::newRow(edition + ": inspector") << int(row.edition) << "P"
                                               << "" << false;
        QTest::newRow(edition + ": station administrator") << int(row.edition) << "qupiv"
                                                           << "STATPASS" << false;
        // Inspectors are checked in turn: a hash costlier than theirs would stall each try.
        QTest::newRow(edition + ": inspector, administrator's rounds")
            << int(row.edition) << "P"
            << "" << true;
    }
}

// A hash written into the files in another form than the program's (too few rounds, or more
// than an inspector's get) logs nobody in; the event log says that the password must be set
// again.
void TestDialogLogin::foreignHashLogsNobodyIn()
{
    QFETCH(int, edition);
    QFETCH(QString, user);
    QFETCH(QString, key);
    QFETCH(bool, costly);
    LoginFixture login { TestStation::Edition(edition) };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    // A run notes each stored text once: each row has its own.
    const QString foreign = costly
        ? PasswordHash::make(QStringLiteral("geslo"), PasswordHash::mostRounds)
        : PasswordFixtures::foreignHash(QStringLiteral("geslo"),
                                        10 + 2 * edition + int(key.isEmpty()));
    // The sum above gives each row with few rounds its own number: an edition value of 1, for
    // instance, makes 13 for the inspector and 12 for the station administrator. The text built
    // here is the beginning of the expected log entry.
    QString what;
    if (key.isEmpty()) {
        // The row is added without a password first, to learn the ID that the log entry names. The
        // hash then follows in an update.
        what = QStringLiteral("Geslo preglednika %1")
                   .arg(addInspector({ "Tuj", "Zapis", "", true, "", 0, 1 }));
        QVERIFY(dbAccess()->exec(
            QStringLiteral("update orxL.inspector set PASS=? where LNAME='Zapis'"), { foreign }));
    } else {
        what = QStringLiteral("Geslo ") + key;
        QVERIFY(setLocalConfig(key, foreign));
    }
    // The text typed is the one the hash was made from, so only the form of the hash can be the
    // reason for the refusal.
    typeLogin(*login.dialog, user, QStringLiteral("geslo"));
    pressEnter(*login.dialog);
    QVERIFY(!login.dialog->isLoggedIn());
    QCOMPARE(message(*login.dialog)->text(), QStringLiteral("Neznan uporabnik!"));
    // Comparing with a list of one entry also checks that the note is written just once.
    QCOMPARE(PictFixtures::logTexts(what + QStringLiteral(" ni shranjeno%")),
             QStringList(what
                         + QStringLiteral(" ni shranjeno v obliki programa in nikogar ne "
                                          "prijavi: nastavite ga znova")));
}

// The station column tells which of the two administrators the password belongs to, and with it
// whose rights are expected and whether the station's hash is renewed.
void TestDialogLogin::administratorLogin_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("station");
    for (const EditionRow &row : StationEditions) {
        const QByteArray edition(row.name);
        QTest::newRow(edition + ": station") << int(row.edition) << "geslo" << true << true;
        QTest::newRow(edition + ": global") << int(row.edition) << "globalno1" << true << false;
        QTest::newRow(edition + ": wrong") << int(row.edition) << "Geslo" << false << false;
    }
}

// The station password is stored with fewer rounds than new hashes get; a good login with it
// stores it again with the station's rounds.
void TestDialogLogin::administratorLogin()
{
    QFETCH(int, edition);
    QFETCH(QString, typed);
    QFETCH(bool, loggedIn);
    QFETCH(bool, station);
    LoginFixture login { TestStation::Edition(edition) };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("STATPASS"), QLatin1String(WeakHashOfGeslo)));
    QVERIFY(
        setGlobalConfig(QStringLiteral("ADMIN"), PasswordHash::make(QStringLiteral("globalno1"))));

    // The mixed letters show that the case of the user word does not matter, while the row with
    // "Geslo" shows that the case of the password does.
    typeLogin(*login.dialog, QStringLiteral("QuPiV"), typed);
    pressEnter(*login.dialog);
    QCOMPARE(login.dialog->isLoggedIn(), loggedIn);
    // An administrator's login closes the window at once, without showing a name first as an
    // inspector's does.
    QCOMPARE(login.dialog->isVisible(), !loggedIn);
    const QString stationHash = getLocalConfig(QStringLiteral("STATPASS"));
    // Renewal needs the password that belongs to the hash, so only the login with "geslo" raises
    // the rounds from 1000 to 3000. After the global administrator's login and after a refusal
    // they stay at 1000.
    QCOMPARE(roundsOf(stationHash), station ? StationRounds : 1000);
    QVERIFY(PasswordHash::matches(QStringLiteral("geslo"), stationHash));
    if (!loggedIn) {
        // The same answer as for a wrong inspector password.
        QVERIFY(message(*login.dialog)->isVisible());
        QCOMPARE(message(*login.dialog)->text(), QStringLiteral("Neznan uporabnik!"));
        QCOMPARE(edit(*login.dialog, "lineEditPass")->text(), QString());
        return;
    }
    QVERIFY(message(*login.dialog)->isHidden());
    QCOMPARE(login.dialog->isStationAdmin(), station);
    QCOMPARE(login.dialog->isGlobalAdmin(), !station);
    QCOMPARE(login.dialog->userName(), QStringLiteral("Administrator"));
    // An administrator has no row among the inspectors, so the ID is -1, the same as when nobody
    // is logged in.
    QCOMPARE(login.dialog->userId(), -1);
}

void TestDialogLogin::renewalKeepsAPasswordSetMeanwhile_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    for (const EditionRow &row : StationEditions) {
        const QByteArray edition(row.name);
        QTest::newRow(edition + ": inspector") << int(row.edition) << "P"
                                               << "orxL.inspector"
                                               << "";
        QTest::newRow(edition + ": station administrator") << int(row.edition) << "qupiv"
                                                           << "orxL.config"
                                                           << "STATPASS";
        QTest::newRow(edition + ": global administrator") << int(row.edition) << "qupiv"
                                                          << "orxG.config"
                                                          << "ADMIN";
    }
}

// The stored hash has fewer rounds than new ones get, so a good login renews it. Another
// workstation sets a new password while the typed one is checked against the old hash: the
// renewal does not undo it.
void TestDialogLogin::renewalKeepsAPasswordSetMeanwhile()
{
    QFETCH(int, edition);
    QFETCH(QString, user);
    QFETCH(QString, table);
    QFETCH(QString, key);
    LoginFixture login { TestStation::Edition(edition) };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    // Inspectors' hashes have a rounds setting of their own. With 3000 here the stored hash of
    // 1000 rounds is due for renewal in the inspector rows too.
    login.station.setSetting(QStringLiteral("PASSWORD/INSPECTORROUNDS"), StationRounds);
    const QString oldPassword = QStringLiteral("staro-geslo");
    const QString newPassword = QStringLiteral("novo-geslo");
    const QString weakHash = PasswordHash::make(oldPassword, 1000);
    const bool inspector = key.isEmpty();
    // The ID is fixed at 7 so that the other workstation can name the same row in its update.
    if (inspector)
        QVERIFY(dbAccess()->exec(
            QStringLiteral("insert into orxL.inspector (ID, FNAME, LNAME, PASS, STATUS) "
                           "values (7, 'Janez', 'Novak', ?, 1)"),
            { weakHash }));
    else
        QVERIFY(dbAccess()->exec(
            QStringLiteral("insert or replace into %1 (KEY, VALUE) values (?, ?)").arg(table),
            { key, weakHash }));

    typeLogin(*login.dialog, user, oldPassword);
    pressEnterUnchecked(*login.dialog);
    // The typed password is being checked against the hash read: the other sets a new one.
    OtherWorkstation other(login.station);
    const QString newHash = PasswordHash::make(newPassword, 1000);
    QVERIFY(inspector ? other.exec(QStringLiteral("update orxL.inspector set PASS=? where ID=7"),
                                   { newHash })
                      : other.exec(QStringLiteral("update %1 set VALUE=? where KEY=?").arg(table),
                                   { newHash, key }));
    // This login still succeeds, because the typed password was checked against the hash read
    // before the change.
    QTRY_VERIFY(login.dialog->isLoggedIn());

    // Each try gets a dialog of its own that shares no members with the one above. It does not use
    // pressEnter, which would return at the message about a wait, before the try itself is made.
    const auto logsIn = [&user](const QString &typed) {
        DialogLogin dialog;
        dialog.resetLogin();
        dialog.show();
        typeLogin(dialog, user, typed);
        pressEnterUnchecked(dialog);
        // A wait after an administrator's login (a wrong try of the other administrator) ends
        // in the try itself.
        const bool answered = QTest::qWaitFor(
            [&dialog] {
                return dialog.isLoggedIn()
                    || message(dialog)->text() == QLatin1String("Neznan uporabnik!");
            },
            EventWaitMs);
        // 1 logged in, 0 refused, -1 no answer.
        return answered ? int(dialog.isLoggedIn()) : -1;
    };
    // The new password goes first, since a refused try would make the next one wait. Had the
    // renewal written back a hash of the old password, the two results would be the other way
    // round.
    QCOMPARE(logsIn(newPassword), 1);
    QCOMPARE(logsIn(oldPassword), 0);
}

void TestDialogLogin::cardLogin_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("userName");
    // The message expected after the card; a null text means that no message may appear.
    QTest::addColumn<QString>("shown");
    for (const EditionRow &row : StationEditions) {
        const QByteArray edition(row.name);
        QTest::newRow(edition + ": exact") << int(row.edition) << "1234567890"
                                           << "Novak Janez"
                                           << "Novak Janez";
        QTest::newRow(edition + ": part of a code")
            << int(row.edition) << "2345678901" << QString() << "Neveljavna koda!";
        QTest::newRow(edition + ": longer than a code")
            << int(row.edition) << "12345678901" << QString() << "Neveljavna koda!";
        QTest::newRow(edition + ": other case")
            << int(row.edition) << "abcdefghij" << QString() << "Neveljavna koda!";
        QTest::newRow(edition + ": inactive")
            << int(row.edition) << "9999999999" << QString() << "Neveljavna koda!";
        // Nine digits get no message at all, unlike a card of full length that belongs to nobody.
        QTest::newRow(edition + ": too short")
            << int(row.edition) << "123456789" << QString() << QString();
    }
}

void TestDialogLogin::cardLogin()
{
    QFETCH(int, edition);
    QFETCH(QString, card);
    QFETCH(QString, userName);
    QFETCH(QString, shown);
    LoginFixture login { TestStation::Edition(edition) };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    addStationInspectors();
    // This code of 14 digits begins with Novak's ten and contains both "2345678901" and
    // "12345678901". A search by beginning or by part would find it where only an exact match may
    // count.
    addInspector({ "Dolga", "Koda", "xyz123", false, "12345678901234", 0, 1 });

    // Called directly, as if a card had been read. The results are looked at right after it, so a
    // card login has to be decided within the call, without the waiting a password needs.
    login.dialog->onHaveRFIDans(card);
    QCOMPARE(login.dialog->isLoggedIn(), !userName.isNull());
    if (!userName.isNull())
        QCOMPARE(login.dialog->userName(), userName);
    QCOMPARE(message(*login.dialog)->isVisible(), !shown.isNull());
    if (!shown.isNull())
        QCOMPARE(message(*login.dialog)->text(), shown);
}

// isAdmin() is expected for the two administrators only. An inspector whose row has ADMIN set to 1
// is an inspector administrator: he has configuration rights but no administrator rights.
void TestDialogLogin::rightsOfEachLogin_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("globalAdmin");
    QTest::addColumn<bool>("stationAdmin");
    QTest::addColumn<bool>("inspectorAdmin");
    QTest::addColumn<bool>("adminRights");
    QTest::addColumn<bool>("configRights");
    QTest::addColumn<bool>("hasUserId");
    for (const EditionRow &row : StationEditions) {
        const QByteArray edition(row.name);
        QTest::newRow(edition + ": inspector")
            << int(row.edition) << "P"
            << "abc"
            << "Novak Janez"
            << "Janez" << false << false << false << false << false << false << true;
        QTest::newRow(edition + ": inspector administrator")
            << int(row.edition) << "P"
            << "abcdef"
            << "Kos Ana"
            << "Ana" << false << false << false << true << false << true << true;
        QTest::newRow(edition + ": station administrator")
            << int(row.edition) << "qupiv"
            << "postaja1"
            << "Administrator"
            << "Administrator" << true << false << true << false << true << true << false;
        QTest::newRow(edition + ": global administrator")
            << int(row.edition) << "qupiv"
            << "globalno1"
            << "Administrator"
            << "Administrator" << true << true << false << false << true << true << false;
    }
}

void TestDialogLogin::rightsOfEachLogin()
{
    QFETCH(int, edition);
    QFETCH(QString, user);
    QFETCH(QString, typed);
    LoginFixture login { TestStation::Edition(edition) };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    addStationInspectors();
    QVERIFY(setLocalConfig(QStringLiteral("STATPASS"), PasswordHash::make("postaja1")));
    QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"), PasswordHash::make("globalno1")));

    typeLogin(*login.dialog, user, typed);
    pressEnter(*login.dialog);
    const DialogLogin &d = *login.dialog;
    QVERIFY(d.isLoggedIn());
    // QTEST compares with the named column of the current row directly, so these columns need no
    // QFETCH.
    QTEST(d.userName(), "userName");
    QTEST(d.firstName(), "firstName");
    QTEST(d.isAdmin(), "admin");
    QTEST(d.isGlobalAdmin(), "globalAdmin");
    QTEST(d.isStationAdmin(), "stationAdmin");
    QTEST(d.isInspectorAdmin(), "inspectorAdmin");
    QTEST(d.hasAdminRights(), "adminRights");
    QTEST(d.hasConfigRights(), "configRights");
    QTEST(d.userId() > 0, "hasUserId");
    // None of the four kinds of login may count as super administrator, not even the global
    // administrator.
    QVERIFY(!d.isSuperAdmin());
}

void TestDialogLogin::pushAndPopRestoreTheLogin()
{
    LoginFixture login { TestStation::Field };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    addStationInspectors();
    QVERIFY(setLocalConfig(QStringLiteral("STATPASS"), PasswordHash::make("postaja1")));
    typeLogin(*login.dialog, QStringLiteral("P"), QStringLiteral("abcdef"));
    pressEnter(*login.dialog);
    const int inspectorId = login.dialog->userId();

    // pushLogin sets the present login aside so that another person can log in for a while.
    // popLogin brings it back with its name, ID and rights, and nothing of the administrator in
    // between may remain.
    login.dialog->pushLogin();
    login.dialog->resetLogin();
    // After a reset the name is a single space and not an empty text.
    QCOMPARE(login.dialog->userName(), QStringLiteral(" "));
    QCOMPARE(login.dialog->userId(), -1);
    typeLogin(*login.dialog, QStringLiteral("qupiv"), QStringLiteral("postaja1"));
    pressEnter(*login.dialog);
    QVERIFY(login.dialog->hasAdminRights());
    login.dialog->popLogin();

    QCOMPARE(login.dialog->userName(), QStringLiteral("Kos Ana"));
    QCOMPARE(login.dialog->userId(), inspectorId);
    QVERIFY(!login.dialog->hasAdminRights());
    QVERIFY(!login.dialog->isAdmin());
    QVERIFY(login.dialog->hasConfigRights());
}

void TestDialogLogin::serverFieldWithoutServerName()
{
    LoginFixture login { TestStation::Field };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    addStationInspectors();
    DialogLogin &dialog = *login.dialog;
    // Without a server name the dialog shows the group box with the server field, and Enter logs
    // nobody in until that field is filled.
    dialog.setServer(QString());
    // execLogin does not return before the dialog is done, so the typing is queued first and runs
    // inside the dialog's own event loop.
    QTimer::singleShot(0, &dialog, [&dialog]() {
        QVERIFY(!dialog.findChild<QGroupBox *>(QStringLiteral("groupBox"))->isHidden());
        typeLogin(dialog, QStringLiteral("P"), QStringLiteral("abc"));
        pressEnterUnchecked(dialog);
        QVERIFY(!dialog.isLoggedIn());
        // The password is still in its field from the first try, so filling in the server and
        // pressing Enter again is enough.
        edit(dialog, "lineEditSrv")->setText(QStringLiteral("db.postaja.si"));
        pressEnter(dialog);
    });
    dialog.execLogin();
    QVERIFY(dialog.isLoggedIn());
    QCOMPARE(dialog.serverText(), QStringLiteral("db.postaja.si"));
    // Read from the settings file itself and not from the dialog, as the entered name has to be
    // there at the next start.
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("SERVER/NAME")).toString(),
             QStringLiteral("db.postaja.si"));
}

// A login asked for from another window (the state dialog's second inspector) stands in front
// of that window: it is the window's transient, raised and active.
void TestDialogLogin::opensInFrontOfItsOpener()
{
    LoginFixture login { TestStation::Field };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    DialogLogin &dialog = *login.dialog;
    // The fixture has already shown the dialog, so it is hidden first and execLogin has to open it
    // again in front of the other window.
    dialog.hide();
    QDialog opener;
    opener.setWindowTitle(QStringLiteral("Stanje vozila"));
    opener.show();
    QApplication::setActiveWindow(&opener);
    QVERIFY(QTest::qWaitForWindowActive(&opener));
    // Both values are taken while the dialog is open and compared once execLogin has returned.
    QWindow *inFrontOf = nullptr;
    bool active = false;
    QTimer::singleShot(0, &dialog, [&] {
        inFrontOf = dialog.windowHandle() ? dialog.windowHandle()->transientParent() : nullptr;
        active = QTest::qWaitForWindowActive(&dialog);
        // Ends execLogin without a login, which this test does not need.
        dialog.reject();
    });
    dialog.execLogin();
    QCOMPARE(inFrontOf, opener.windowHandle());
    QVERIFY(active);
}

void TestDialogLogin::noServerIsNoWrongPassword_data()
{
    QTest::addColumn<bool>("pressEnter");
    QTest::newRow("Enter") << true;
    QTest::newRow("typing pause") << false;
}

void TestDialogLogin::noServerIsNoWrongPassword()
{
    // This variable hides the function of the same name, so the call below has to be written with
    // ::.
    QFETCH(bool, pressEnter);
    LoginFixture login { TestStation::Network };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    addStationInspectors();
    // The server is stopped after the inspectors are stored, so it is the lookup of the password
    // that finds it gone.
    QVERIFY(login.station.server().stop());

    typeLogin(*login.dialog, QStringLiteral("P"), QStringLiteral("abcdef"));
    if (pressEnter)
        ::pressEnter(*login.dialog);
    // This message comes after the typing pause as well, where a password that matches nobody
    // stays without any message.
    QTRY_VERIFY(message(*login.dialog)->isVisible());
    QCOMPARE(message(*login.dialog)->text(), QStringLiteral("Ni povezave s strežnikom!"));
    QVERIFY(!login.dialog->isLoggedIn());
}

void TestDialogLogin::unreadPasswordIsNoWrongTry_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("table");
    // The name under which wrong tries are counted in orxL.LOGINFAIL. The inspectors have one
    // count together, since they all log in with the same user word and a wrong password does not
    // tell whose it was meant to be.
    QTest::addColumn<QString>("account");
    for (const EditionRow &row : StationEditions) {
        const QByteArray edition(row.name);
        QTest::newRow(edition + ": inspector")
            << int(row.edition) << "P" << "orxL.inspector" << "inspectors";
        QTest::newRow(edition + ": global administrator")
            << int(row.edition) << "qupiv" << "orxG.config" << "ADMIN";
    }
}

// A stored password that cannot be read during a login is no wrong try: nothing is counted or
// logged as refused, and the message says the login was not checked.
void TestDialogLogin::unreadPasswordIsNoWrongTry()
{
    QFETCH(int, edition);
    QFETCH(QString, user);
    QFETCH(QString, table);
    QFETCH(QString, account);
    LoginFixture login { TestStation::Edition(edition) };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    addStationInspectors();
    QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"), PasswordHash::make("globalno1")));
    // Renaming the table makes the read itself fail. An emptied table would be read without
    // trouble, and the password would then simply be unknown.
    QVERIFY(dbAccess()->exec(QStringLiteral("alter table %1 rename to away").arg(table)));

    // The right password is typed in each row, so the login can fail only because the stored one
    // was not read.
    typeLogin(*login.dialog, user, user == QLatin1String("P") ? QStringLiteral("abcdef")
                                                              : QStringLiteral("globalno1"));
    pressEnter(*login.dialog);
    QTRY_VERIFY(message(*login.dialog)->isVisible());
    QVERIFY(message(*login.dialog)->text() != QLatin1String("Neznan uporabnik!"));
    QVERIFY(!login.dialog->isLoggedIn());
    QVERIFY(PictFixtures::logTexts(QStringLiteral("Prijava zavrnjena%")).isEmpty());
    const QAny tries = dbAccess()->answeredQuery(
        QStringLiteral("select TRIES from orxL.LOGINFAIL where ACCOUNT=? and TRIES>0"), { account });
    // The type is checked first, because a size of 0 alone would not show that the query was
    // answered.
    QCOMPARE(tries.type(), QAny::List);
    QCOMPARE(tries.size(), 0);
}

// The stored hashes are checked beside the window's thread: its timers go on while the costliest
// hash the program keeps is made. Were it made on the window's thread, no tick would come while
// the check runs.
void TestDialogLogin::hashingLeavesTheWindowServing()
{
    QFETCH(int, edition);
    LoginFixture login { TestStation::Edition(edition) };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("STATPASS"),
                           PasswordHash::make("postaja1", PasswordHash::mostRounds)));
    QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"),
                            PasswordHash::make("globalno1", PasswordHash::mostRounds)));
    typeLogin(*login.dialog, QStringLiteral("qupiv"), QStringLiteral("globalno1"));
    // Counted only while a check is running, so ticks before or after it cannot make the test
    // pass.
    int ticksWhileChecking = 0;
    QTimer ticks;
    connect(&ticks, &QTimer::timeout, &ticks, [&] {
        if (login.dialog->isChecking())
            ++ticksWhileChecking;
    });
    ticks.start(1);
    pressEnterUnchecked(*login.dialog);
    // The check has to be under way as soon as the key press returns, or the ticks counted below
    // would say nothing about it.
    QVERIFY(login.dialog->isChecking());
    QTRY_VERIFY(login.dialog->isLoggedIn());
    ticks.stop();
    QVERIFY(login.dialog->isGlobalAdmin());
    QVERIFY2(ticksWhileChecking >= 3, qPrintable(QString::number(ticksWhileChecking)));
}

void TestDialogLogin::closedLoginTakesNoLateAnswer_data()
{
    QTest::addColumn<bool>("enter");
    QTest::newRow("Escape while the password is checked") << true;
    QTest::newRow("Escape before the typing pause") << false;
}

// The second inspector's login as the inspectors panel runs it, left with Escape while its
// password is still to be looked up: nothing looked up afterwards logs anybody in, and the main
// inspector stays logged in.
void TestDialogLogin::closedLoginTakesNoLateAnswer()
{
    QFETCH(bool, enter);
    LoginFixture login { TestStation::Field };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    DialogLogin &dialog = *login.dialog;
    QVERIFY(mainInspectorLoggedIn(dialog));
    const auto *typingPause = dialog.findChild<QTimer *>(QStringLiteral("typingPause"));

    // The second login runs in the same dialog object, so the main inspector's login is set aside
    // and taken back after execLogin.
    dialog.pushLogin();
    bool pendingWhenLeft = false;
    QTimer::singleShot(0, &dialog, [&] {
        typeLogin(dialog, QStringLiteral("P"), QStringLiteral("abcdef"));
        if (enter)
            pressEnterUnchecked(dialog);
        // Noted just before Escape. Were nothing pending at that moment, the test could pass
        // without ever meeting a late answer.
        pendingWhenLeft = dialog.isChecking() || typingPause->isActive();
        QTest::keyClick(edit(dialog, "lineEditPass"), Qt::Key_Escape);
    });
    dialog.execLogin();
    // The main login is restored before the pending check has ended, so an answer that still
    // counted would replace it and show in the names below.
    dialog.popLogin();
    QVERIFY(pendingWhenLeft);
    // A pause that ends starts a check at once; the check ends with its answer.
    QTRY_VERIFY(!typingPause->isActive() && !dialog.isChecking());

    QCOMPARE(dialog.userName(), QStringLiteral("Novak Janez"));
    // Both the dialog and currentUser() are checked, as a late login could change either of them.
    QCOMPARE(currentUser().userName, QStringLiteral("Novak Janez"));
}

// A held Enter repeats into the login once it has accepted the password and shows the name:
// the repeats check nothing again, and the window closes as after one press.
void TestDialogLogin::heldEnterAfterLoginTriesNothing()
{
    LoginFixture login { TestStation::Field };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    addStationInspectors();
    DialogLogin &dialog = *login.dialog;
    typeLogin(dialog, QStringLiteral("P"), QStringLiteral("abcdef"));
    pressEnter(dialog);
    // pressEnter returns as soon as the login is accepted, while the name is still on the screen.
    // That is the time in which a held key goes on repeating.
    QVERIFY(dialog.isLoggedIn());
    QVERIFY(dialog.isVisible());
    int checksWhileHeld = 0;
    QTimer repeats;
    connect(&repeats, &QTimer::timeout, &dialog, [&] {
        if (!dialog.isVisible())
            return;
        // The last argument marks the event as an automatic repeat. It is sent to the field
        // directly, since QTest::keyClick makes a new press and release each time.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(edit(dialog, "lineEditPass"), &repeat);
        // A check begins while the key is being handled, so asking right after sendEvent is enough
        // to catch one.
        checksWhileHeld += dialog.isChecking() ? 1 : 0;
    });
    repeats.start(20);
    QTRY_VERIFY(!dialog.isVisible());
    repeats.stop();
    QCOMPARE(checksWhileHeld, 0);
    QCOMPARE(dialog.userName(), QStringLiteral("Kos Ana"));
}

// The key is tried with and without the repeat mark, so a dialog that ignored only marked repeats
// would fail the second row.
void TestDialogLogin::closedLoginTakesNoLateKey_data()
{
    QTest::addColumn<bool>("autoRepeat");
    QTest::newRow("repeat marked") << true;
    QTest::newRow("repeat not marked") << false;
}

// The second inspector's login has accepted the password and closed; an Enter still held when
// it closed comes to its hidden password field, which keeps the password typed. It logs nobody
// in: the main inspector stays logged in.
void TestDialogLogin::closedLoginTakesNoLateKey()
{
    QFETCH(bool, autoRepeat);
    LoginFixture login { TestStation::Field };
    QVERIFY2(login.station.isReady(), qPrintable(login.station.errorText()));
    DialogLogin &dialog = *login.dialog;
    QVERIFY(mainInspectorLoggedIn(dialog));

    dialog.pushLogin();
    QTimer::singleShot(0, &dialog, [&] {
        typeLogin(dialog, QStringLiteral("P"), QStringLiteral("abcdef"));
        pressEnterUnchecked(dialog);
    });
    dialog.execLogin();
    QCOMPARE(dialog.userName(), QStringLiteral("Kos Ana"));
    dialog.popLogin();
    // The window has to be closed by now, or the key sent below would be an ordinary Enter and no
    // late one.
    QVERIFY(!dialog.isVisible());

    QKeyEvent late(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), autoRepeat);
    // sendEvent delivers the key although the field is hidden, and returns once it has been
    // handled.
    QApplication::sendEvent(edit(dialog, "lineEditPass"), &late);
    // Should the key have started a check after all, its end is awaited, so that a login from it
    // shows in the names below.
    QTRY_VERIFY(!dialog.isChecking());
    QCOMPARE(dialog.userName(), QStringLiteral("Novak Janez"));
    QCOMPARE(currentUser().userName, QStringLiteral("Novak Janez"));
}

// The moc output comes last because the Q_OBJECT class it belongs to is declared above and has no
// header.
QTEST_MAIN(TestDialogLogin)
#include "tst_dialoglogin.moc"
