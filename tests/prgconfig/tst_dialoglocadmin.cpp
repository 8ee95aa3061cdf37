/*
 * Checks the administrator dialog of a station: how a new station password is judged, hashed and
 * saved, and which SQL its built-in console lets through. Every test builds its own AdminFixture,
 * which makes a temporary station with a known password, and verifies that it is ready before
 * going on. The tests then drive the real dialog by filling its widgets and clicking its buttons,
 * with the answers to prompts set beforehand. Results are read from the message strip, from the
 * database and, for passwords, mostly through a real login with logsInAs. Tests with an edition
 * column run their statements once per station edition.
 */
#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "globals.h"
#include "layoutcheck.h"
#include "loginfixtures.h"
#include "otherworkstation.h"
#include "prgconfig/dialoglocadmin.h"
#include "security/passwordhash.h"
#include "servercon.h"
#include "stationfileaway.h"
#include "stationfilelock.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "widgets/prompt.h"
#include "writeoutcome.h"

#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <tuple>

namespace {

// Seven characters, one fewer than the dialog accepts for a new password. That works because the
// fixture writes its hash straight into the config and never types it into the password fields.
const char StationPassword[] = "post4ja";

// A statement's row name, its SQL and the note the console gives.
using Statement = std::tuple<const char *, const char *, QString>;

// The rows edition x statement of the columns edition, sql and note.
void addStatementRows(const QList<Statement> &statements)
{
    // The edition is the outer loop, so a row is named edition first and statement second. The
    // test's _data function must have added the three columns in this order before calling, since
    // the values are streamed by position.
    for (const EditionRow &row : StationEditions) {
        for (const Statement &statement : statements)
            QTest::addRow("%s %s", row.name, std::get<0>(statement))
                << int(row.edition) << QString::fromUtf8(std::get<1>(statement))
                << std::get<2>(statement);
    }
}

// Finds a widget by its object name in the form, so renaming a widget there breaks the tests at
// run time and not at compile time. The assert then stops a debug build here, close to the wrong
// name, before a caller uses the null pointer.
template<class T> T *child(QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QLatin1String(name));
    Q_ASSERT(widget);
    return widget;
}

QToolButton *saveButton(QWidget &dialog)
{
    return child<QToolButton>(dialog, "toolButtonUPD");
}

// Fills the two fields one after the other, so the dialog also passes through a state where only
// the first has its new text. What a test looks at afterwards is the judgement made on the final
// pair.
void typePasswords(QWidget &dialog, const QString &pass, const QString &pass2)
{
    const QList<QPair<const char *, QString>> fields
        = { { "lineEditPass", pass }, { "lineEditPass2", pass2 } };
    for (const auto &field : fields) {
        child<QLineEdit>(dialog, field.first)->setText(field.second);
    }
}

// Reads the colour out of the style sheet of the first field alone. The match is on the literal
// text, so writing the same red another way, for example as #ff0000, would make this return false.
bool isRed(QWidget &dialog)
{
    return child<QLineEdit>(dialog, "lineEditPass")
        ->styleSheet()
        .contains(QLatin1String("255, 0, 0"));
}

// A station whose STATPASS is set, an administrator logged in.
struct AdminFixture
{
    // When the station could not be set up, the constructor leaves early and the fixture is only
    // half made. A constructor cannot fail a test by itself, so each test checks isReady first and
    // prints errorText.
    explicit AdminFixture(TestStation::Edition edition = TestStation::Field) : station(edition)
    {
        if (!station.isReady())
            return;
        // Ten milliseconds keep the pause after a wrong password short. Tests log in several times
        // in a row with wrong and right passwords, and logsInAs would otherwise spend its time
        // limit waiting.
        station.setSetting(QStringLiteral("LOGIN/RETRYWAITMS"), 10);
        // Stored directly as a hash, past the dialog and its rules, so that every test starts from
        // the same known password.
        setLocalConfig(QStringLiteral("STATPASS"),
                       PasswordHash::make(QString::fromLatin1(StationPassword)));
        LoginFixtures::setAdministrator(false);
    }
    // Tests declare the fixture before the dialog. Locals are destroyed in reverse order, so the
    // dialog is gone before the station it works on is taken down.
    TestStation station;
};

// The answer has to be set before the click, because the click is what brings up the password
// question. The result is read with isHidden and not isVisible, so it also holds for a dialog that
// was never shown, as in refusedWithoutAdministratorRights.
bool openConsole(DialogLocAdmin &dialog, const QString &typed)
{
    Prompt::setNextText(true, typed);
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonHelp"), Qt::LeftButton);
    return !child<QGroupBox>(dialog, "groupBoxSql")->isHidden();
}

// Replaces the whole text of the editor, so nothing of an earlier statement is run again. It
// leaves the message strip alone: a caller that must tell the new note from an older one clears
// the strip first.
void runConsole(DialogLocAdmin &dialog, const QString &sql)
{
    child<QPlainTextEdit>(dialog, "plainTextEditSql")->setPlainText(sql);
    QTest::mouseClick(child<QPushButton>(dialog, "pushButtonSql"), Qt::LeftButton);
}

// The note of the statement run in a console opened with the station password; a note of its
// own when no console opened.
QString consoleNote(const QString &sql)
{
    DialogLocAdmin dialog(nullptr);
    dialog.show();
    if (!openConsole(dialog, QString::fromLatin1(StationPassword)))
        return QStringLiteral("(no console)");
    // Opening the console may leave a message behind, so the strip is emptied here. What is
    // returned below then belongs to the statement.
    sysMsgStrip()->onClearMsg();
    runConsole(dialog, sql);
    return sysMsgStrip()->currentMessage();
}

// What the console must never change: every config row, the global parameters, and the
// triggers and tables that could write them later.
QString protectedState()
{
    // Joins the query results into one text that is compared as a whole before and after a
    // statement. The rows are sorted so that equal contents give equal text. From the schema
    // tables only names are taken, so a trigger, table or view that was added, dropped or renamed
    // shows up, in orxL as well as in temp.
    QString state;
    for (const char *sql :
         { "select KEY, VALUE from orxG.config order by KEY",
           "select KEY, VALUE from orxL.config order by KEY",
           "select count(*) as N from orxG.params", "select NOTE from orxG.params order by ID",
           "select * from orxG.evalbrk order by ID",
           "select LNAME, FNAME, PASS from orxL.inspector order by ID",
           "select * from orxL.REPNOCLAIM order by NUM",
           "select name from orxL.sqlite_master order by name",
           "select name from temp.sqlite_master order by name" })
        state += dbAccess()->query(QLatin1String(sql)).toJson();
    return state;
}

// Picks which of the two administrator checks of the login dialog logsInAs asks for. A login that
// succeeds as the other kind counts as false.
enum class AdminLogin { Station, Global };

// The administrator login with this password gives the administrator asked for; a try while the
// wait after a wrong one lasts is made once it is over.
bool logsInAs(AdminLogin which, const QString &password)
{
    // A fresh login dialog is used per call, so a test can try several passwords in a row without
    // text or messages carried over from the last try.
    DialogLogin login;
    login.resetLogin();
    login.show();
    login.findChild<QLineEdit *>(QStringLiteral("lineEditUser"))->setText(QStringLiteral("qupiv"));
    QLineEdit *pass = login.findChild<QLineEdit *>(QStringLiteral("lineEditPass"));
    pass->setText(password);
    QTest::keyClick(pass, Qt::Key_Return);
    QLabel *message = login.findChild<QLabel *>(QStringLiteral("labelMsg"));
    // Waits for one of two ends: logged in, or the message for an unknown user. Tests that expect
    // a refusal thus finish as soon as the message appears. If neither comes within EventWaitMs
    // the wait gives up and the function returns false, so a login that hangs looks the same as a
    // refused one.
    QTest::qWaitFor([&] {
        return login.isLoggedIn() || message->text() == QLatin1String("Neznan uporabnik!");
    }, EventWaitMs);
    return login.isLoggedIn()
        && (which == AdminLogin::Global ? login.isGlobalAdmin() : login.isStationAdmin());
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot's _data partner
// first to fill its table. A new test needs its declaration here, and the _data name must match
// exactly or the test runs without rows.
class TestDialogLocAdmin : public QObject
{
    Q_OBJECT

private slots:
    void opensEmptyAndLocked();
    void passwordCheck_data();
    void passwordCheck();
    void savedHashedAndExact_data();
    void savedHashedAndExact();
    void refusedSaveStaysEnabled();
    void saveSaysWhatIsStored_data();
    void saveSaysWhatIsStored();
    void passwordSetMeanwhileStays();
    void escapeAsksBeforeDroppingPasswords_data();
    void escapeAsksBeforeDroppingPasswords();
    void inspectorsPasswordRefused_data();
    void inspectorsPasswordRefused();
    void consoleNeedsStationPassword_data();
    void consoleNeedsStationPassword();
    void consoleUnreadPasswordIsNoWrongOne();
    void consoleRefusesDelete_data();
    void consoleRefusesDelete();
    void consoleLeavesTheLogsAlone_data();
    void consoleLeavesTheLogsAlone();
    void consoleKeepsRowsAndTables_data();
    void consoleKeepsRowsAndTables();
    // The shared helper supplies the edition column, which is the only value
    // consoleRunsOtherStatements fetches.
    void consoleRunsOtherStatements_data() { addEditionRows(); }
    void consoleRunsOtherStatements();
    void consoleNamesNothingInMain();
    void consoleCannotRaiseRights_data();
    void consoleCannotRaiseRights();
    void consoleWritesTheStationsOwnRows_data();
    void consoleWritesTheStationsOwnRows();
    void refusedWithoutAdministratorRights();
    void textsNotCut();
};

// Looks at the dialog as constructed, before it is shown: empty fields that hide their text, Save
// disabled and the console folded away.
void TestDialogLocAdmin::opensEmptyAndLocked()
{
    AdminFixture fixture;
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    DialogLocAdmin dialog(nullptr);
    for (const char *name : { "lineEditPass", "lineEditPass2" }) {
        QLineEdit *line = child<QLineEdit>(dialog, name);
        QVERIFY(line->text().isEmpty());
        QCOMPARE(line->echoMode(), QLineEdit::Password);
    }
    QVERIFY(!saveButton(dialog)->isEnabled());
    QVERIFY(child<QGroupBox>(dialog, "groupBoxSql")->isHidden());
    // The height with the console hidden. With the console open the dialog needs more room;
    // textsNotCut uses 385.
    QCOMPARE(dialog.height(), 160);
}

// Rows with seven and eight characters sit on both sides of the minimum length. The pairs that
// differ are all at least eight characters long, so the table does not settle which note is shown
// for a pair that is both short and unequal.
void TestDialogLocAdmin::passwordCheck_data()
{
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("pass2");
    QTest::addColumn<QString>("note");
    const QString tooShort = QStringLiteral("Geslo je prekratko: najmanj 8 znakov.");
    const QString differ = QStringLiteral("Novo geslo in potrditev gesla nista enaka!");
    QTest::newRow("two characters") << "ab"
                                    << "ab" << tooShort;
    QTest::newRow("seven equal") << "abcdefg"
                                 << "abcdefg" << tooShort;
    QTest::newRow("eight equal") << "abcdefgh"
                                 << "abcdefgh" << QString();
    // The two entries differ in one letter's case, so the comparison must be exact. The next two
    // rows make either entry a prefix of the other, which a comparison of only the common length
    // would let pass.
    QTest::newRow("letter case") << "abcdefgh"
                                 << "aBcdefgh" << differ;
    QTest::newRow("one more in the second") << "abcdefgh"
                                            << "abcdefghi" << differ;
    QTest::newRow("one more in the first") << "abcdefghi"
                                           << "abcdefgh" << differ;
}

// A new administrator password has at least eight characters; the note under the fields says
// in words what keeps Save disabled.
void TestDialogLocAdmin::passwordCheck()
{
    QFETCH(QString, pass);
    QFETCH(QString, pass2);
    QFETCH(QString, note);
    AdminFixture fixture;
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    DialogLocAdmin dialog(nullptr);
    dialog.show();
    typePasswords(dialog, pass, pass2);
    // The expected note decides the state of the button and the colour as well: an empty note
    // means an acceptable pair, so Save is enabled and nothing is red. The row "eight equal" is
    // the one that takes this way.
    QCOMPARE(saveButton(dialog)->isEnabled(), note.isEmpty());
    QCOMPARE(isRed(dialog), !note.isEmpty());
    QLabel *shown = child<QLabel>(dialog, "labelPassNote");
    QCOMPARE(shown->text(), note);
    // The label stays visible even when it has no text, so this holds for the acceptable pair too.
    QCOMPARE(shown->isVisible(), true);
    // The layout has to come to rest after the note has changed, or the check for cut texts would
    // measure old sizes.
    LayoutCheck::settle(&dialog);
    QCOMPARE(LayoutCheck::cutTexts(&dialog), QStringList());
}

// In each row the second value is what the first would become under a well-meant change: blanks
// trimmed, the quote doubled as in SQL, the capital made small. The login must tell the two apart,
// which proves that the password is neither trimmed, escaped nor folded on its way in. The quote
// and letters rows have exactly eight characters, the shortest length allowed.
void TestDialogLocAdmin::savedHashedAndExact_data()
{
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("other");
    QTest::newRow("blanks") << " a b c d "
                            << "a b c d";
    QTest::newRow("quote") << "o'Hara\"s"
                           << "o''Hara\"s";
    QTest::newRow("letters") << "Žiga čšž"
                             << "žiga čšž";
}

void TestDialogLocAdmin::savedHashedAndExact()
{
    QFETCH(QString, pass);
    QFETCH(QString, other);
    AdminFixture fixture;
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    DialogLocAdmin dialog(nullptr);
    typePasswords(dialog, pass, pass);
    QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
    // A disabled Save button is how the dialog shows that nothing is left to store. After a failed
    // write it stays enabled, as refusedSaveStaysEnabled checks.
    QVERIFY(!saveButton(dialog)->isEnabled());
    const QString stored = getLocalConfig(QStringLiteral("STATPASS"));
    QVERIFY(PasswordHash::isHash(stored));
    // The value must look like a hash and must also not carry the plain password anywhere inside
    // it.
    QVERIFY(!stored.contains(pass));
    // Three logins settle the outcome: the new password works, its near twin does not, and the
    // password that was replaced no longer does.
    QVERIFY(logsInAs(AdminLogin::Station, pass));
    QVERIFY(!logsInAs(AdminLogin::Station, other));
    QVERIFY(!logsInAs(AdminLogin::Station, QString::fromLatin1(StationPassword)));
}

// The answer is the button the prompt will give back. NoButton in the first row stands for a
// question that must not come up. In the last row "kratko" has six characters, so choosing Save
// cannot store it, and the dialog has to stay open with the typed text still there.
void TestDialogLocAdmin::escapeAsksBeforeDroppingPasswords_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("stored");
    QTest::newRow("nothing typed") << "" << int(QMessageBox::NoButton) << true << false;
    QTest::newRow("cancel") << "novo1234" << int(QMessageBox::Cancel) << false << false;
    QTest::newRow("discard") << "novo1234" << int(QMessageBox::Discard) << true << false;
    QTest::newRow("save") << "novo1234" << int(QMessageBox::Save) << true << true;
    QTest::newRow("save of a refused pair") << "kratko" << int(QMessageBox::Save) << false << false;
}

// Escape closes at once when no new password was typed; otherwise it asks to save, throw away
// or go on.
void TestDialogLocAdmin::escapeAsksBeforeDroppingPasswords()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(bool, stored);
    AdminFixture fixture;
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    // Compared as stored text, so it only tells whether the config value changed. That is enough
    // here, because the stored column asks only that.
    const QString before = getLocalConfig(QStringLiteral("STATPASS"));
    DialogLocAdmin dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    typePasswords(dialog, typed, typed);
    Prompt::setNextAnswer(QMessageBox::StandardButton(answer));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.isVisible(), !closed);
    // The question must have been asked exactly when something was typed: both sides are false for
    // an empty entry and true for the others.
    QCOMPARE(Prompt::lastText() == QStringLiteral("Spremembe niso shranjene. Jih shranim?"),
             !typed.isEmpty());
    QCOMPARE(getLocalConfig(QStringLiteral("STATPASS")) != before, stored);
    // Clears the preset answer. In the row where no question comes up nobody has used it, and it
    // would otherwise be waiting for a prompt in a later test.
    Prompt::setNextAnswer(QMessageBox::NoButton);
}

void TestDialogLocAdmin::refusedSaveStaysEnabled()
{
    AdminFixture fixture;
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    // Both triggers are needed, since the test does not rely on whether the save writes an insert
    // or an update. They are made after the fixture has stored its password, which they would have
    // stopped too. With "insert", both %1 marks become that word: trigger noinsert, before insert.
    for (const char *write : { "insert", "update" })
        QVERIFY(dbAccess()->exec(QStringLiteral("create trigger orxL.no%1 before %1 on config "
                                                "begin select raise(abort, 'read only'); end")
                                     .arg(QLatin1String(write))));
    DialogLocAdmin dialog(nullptr);
    typePasswords(dialog, QStringLiteral("novo1234"), QStringLiteral("novo1234"));
    QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
    // Save remains enabled so that the user can try again, and the login below proves that the old
    // password survived the failed write.
    QVERIFY(saveButton(dialog)->isEnabled());
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Gesla ni bilo mogoče shraniti!"));
    QVERIFY(logsInAs(AdminLogin::Station, QString::fromLatin1(StationPassword)));
}

void TestDialogLocAdmin::saveSaysWhatIsStored_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("cutAfter"); // the field edition: its station file locked instead
    QTest::newRow("field locked") << int(TestStation::Field) << 0;
    // The inspectors' read, the password's, the write and its read-backs, with the
    // reconnections between them.
    for (int cut = 0; cut <= 8; ++cut)
        QTest::addRow("network cut reply %d", cut) << int(TestStation::Network) << cut;
}

// Whichever reply of the Save is cut, what the dialog says is what the database holds: a
// password stored is never said unsaved, and an inspectors' list that could not be read is no
// inspector's password.
void TestDialogLocAdmin::saveSaysWhatIsStored()
{
    QFETCH(int, edition);
    QFETCH(int, cutAfter);
    AdminFixture fixture { TestStation::Edition(edition) };
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    const QString newPassword = QStringLiteral("novo1234");
    DialogLocAdmin dialog(nullptr);
    typePasswords(dialog, newPassword, newPassword);
    TestSupport::bannerMessages();
    {
        // The lock lives only to the end of this block, so it covers the click and nothing more.
        // It must be gone before STATPASS is read below, or the test could not learn what was
        // stored. In the network edition the pointer stays empty and the server fault takes its
        // place.
        std::unique_ptr<StationFileLock> lock;
        if (edition == TestStation::Field)
            lock = std::make_unique<StationFileLock>(
                fixture.station.filePath(QStringLiteral("teren/ORXnetLOC.s3db")));
        else
            QVERIFY(fixture.station.setServerFault("cutReplyAfter", cutAfter));
        QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
    }
    // Switches the fault off before anything else is asked of the server, so the later reads are
    // not cut as well.
    QVERIFY(edition == TestStation::Field || fixture.station.setServerFault("cutReplyAfter", -1));
    const QStringList said = TestSupport::bannerMessagesBesideConnection();
    // The cut may have dropped the connection. The wait lets it come back, because the read of
    // STATPASS below decides which of the two branches applies.
    QTRY_VERIFY(edition == TestStation::Field || !fixture.station.access()->server->isServerAway());
    // This is the note for a password that belongs to an inspector. The new password belongs to
    // none, so a list that could not be read must not be reported as a match.
    QVERIFY2(
        !said.contains(QStringLiteral("Tega gesla ni mogoče uporabiti: je geslo preglednika!")),
        qPrintable(said.join('|')));
    // The database has the last word: the new password is matched against the hash that is really
    // there, whatever the dialog said.
    const bool stored
        = PasswordHash::matches(newPassword, getLocalConfig(QStringLiteral("STATPASS")));
    const QString notKnown
        = writeOutcomeText(WriteOutcome::NotKnown, QStringLiteral("Geslo postaje"), QString());
    // With the password stored, only silence or the "not known" text is honest. Silence goes with
    // a disabled Save button; after "not known" the button stays enabled so that the user can save
    // again.
    if (stored) {
        QVERIFY2(said.isEmpty() || said == QStringList { notKnown }, qPrintable(said.join('|')));
        QCOMPARE(saveButton(dialog)->isEnabled(), !said.isEmpty());
        return;
    }
    const QStringList notStored
        = { QStringLiteral("Gesla ni bilo mogoče shraniti!"), notKnown,
            TestStation::readFailedSaid(TestStation::Edition(edition),
                                        QStringLiteral("geslo ni preverjeno in ni shranjeno.")) };
    // With the password not stored, silence would be wrong. Exactly one message must have come,
    // and it must be a failed write, an unknown outcome or a check that could not be made.
    QVERIFY2(said.size() == 1 && notStored.contains(said.first()), qPrintable(said.join('|')));
    QVERIFY(saveButton(dialog)->isEnabled());
    QVERIFY(PasswordHash::matches(QString::fromLatin1(StationPassword),
                                  getLocalConfig(QStringLiteral("STATPASS"))));
}

// Another workstation sets the station password while this one saves its own: the other's stays,
// and this one says why its own was not stored.
void TestDialogLocAdmin::passwordSetMeanwhileStays()
{
    AdminFixture fixture;
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    OtherWorkstation other(fixture.station);
    // The Save reads the inspectors' passwords just before it writes its own.
    other.actBefore(*dbAccess(), QStringLiteral("from orxL.inspector"), 1, [](OtherWorkstation &o) {
        // Runs in the gap between the dialog's check and its write, so the value the dialog is
        // about to replace is no longer the one it started from.
        return o.exec(QStringLiteral("update orxL.config set VALUE=? where KEY='STATPASS'"),
                      { PasswordHash::make(QStringLiteral("drugo123")) });
    });
    DialogLocAdmin dialog(nullptr);
    typePasswords(dialog, QStringLiteral("novo1234"), QStringLiteral("novo1234"));
    QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
    // Makes sure the other workstation really stepped in. Without this, a save that never reached
    // the inspectors' read would leave the scenario untested.
    QVERIFY(other.acted());
    QVERIFY(saveButton(dialog)->isEnabled());
    QVERIFY(sysMsgStrip()->currentMessage().startsWith(
        QStringLiteral("Geslo postaje: zapis je medtem spremenila druga delovna postaja")));
    // The password of the other workstation logs in, so the save did not overwrite it.
    QVERIFY(logsInAs(AdminLogin::Station, QStringLiteral("drugo123")));
}

// All candidates have at least eight characters, so the length rule cannot be what refuses them.
// "novak1234" only begins with an inspector's password and "Novak123" differs in one capital. Both
// must be accepted, so the check has to compare whole passwords with their case.
void TestDialogLocAdmin::inspectorsPasswordRefused_data()
{
    QTest::addColumn<QString>("pass");
    QTest::addColumn<bool>("saved");
    // Novak's "novak123" is hashed, Zupan's "zupan987" a plain text that the station's next
    // opening hashes, Kos's "kos12345" belongs to an inactive inspector.
    QTest::newRow("a hashed one") << "novak123" << false;
    QTest::newRow("a plain one") << "zupan987" << false;
    QTest::newRow("an inactive one") << "kos12345" << false;
    QTest::newRow("begins like one") << "novak1234" << true;
    QTest::newRow("differs in case") << "Novak123" << true;
    QTest::newRow("new") << "postaja2" << true;
}

void TestDialogLocAdmin::inspectorsPasswordRefused()
{
    QFETCH(QString, pass);
    QFETCH(bool, saved);
    AdminFixture fixture;
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    QVERIFY(LoginFixtures::addInspector(QStringLiteral("Janez"), QStringLiteral("Novak"),
                                        QStringLiteral("novak123")));
    // Plain SQL is used here to get rows in a state the test needs: a password still stored as
    // text, and an inspector whose STATUS is 0. The dialog must recognise both.
    QVERIFY(dbAccess()->exec(
        QStringLiteral("insert into orxL.inspector (FNAME, LNAME, PASS, ADMIN, "
                       "STATUS) values ('Peter', 'Zupan', 'zupan987', 0, 1), "
                       "('Ana', 'Kos', ?, 0, 0)"),
        { PasswordHash::make(QStringLiteral("kos12345"), PasswordHash::Use::InTurn) }));
    const QString before = getLocalConfig(QStringLiteral("STATPASS"));
    DialogLocAdmin dialog(nullptr);
    typePasswords(dialog, pass, pass);
    QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
    // Tried for accepted and refused rows alike: the login works exactly when the password was
    // saved.
    QCOMPARE(logsInAs(AdminLogin::Station, pass), saved);
    if (saved) {
        QVERIFY(!saveButton(dialog)->isEnabled());
        return;
    }
    // A refusal leaves the stored value untouched, names the reason, marks the field red and keeps
    // the old password valid.
    QCOMPARE(getLocalConfig(QStringLiteral("STATPASS")), before);
    QCOMPARE(sysMsgStrip()->currentMessage(),
             QStringLiteral("Tega gesla ni mogoče uporabiti: je geslo preglednika!"));
    QVERIFY(isRed(dialog));
    QVERIFY(logsInAs(AdminLogin::Station, QString::fromLatin1(StationPassword)));
}

// The password must match as typed: a changed capital or blanks around it do not open the console.
// The empty entry is a case of its own, because it opens nothing and is not reported as a wrong
// password either.
void TestDialogLocAdmin::consoleNeedsStationPassword_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("opens");
    QTest::newRow("station password") << StationPassword << true;
    QTest::newRow("letter case") << "Post4ja" << false;
    QTest::newRow("blanks around") << " post4ja " << false;
    QTest::newRow("empty") << "" << false;
    // The current hour in two digits, such as 14, taken when the table is built. The time of day
    // must not work as a password.
    QTest::newRow("clock") << QDateTime::currentDateTime().toString(QStringLiteral("hh")) << false;
}

void TestDialogLocAdmin::consoleNeedsStationPassword()
{
    QFETCH(QString, typed);
    QFETCH(bool, opens);
    AdminFixture fixture;
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    DialogLocAdmin dialog(nullptr);
    dialog.show();
    QCOMPARE(openConsole(dialog, typed), opens);
    // Expected only for a wrong entry that is not empty. For the right password and for the empty
    // one the message must be absent.
    QCOMPARE(sysMsgStrip()->holdsMessage(QString::fromUtf8("Napačno geslo administratorja postaje.")),
             !opens && !typed.isEmpty());
    // A cancelled question changes nothing.
    Prompt::setNextText(false, QString::fromLatin1(StationPassword));
    // The prompt is cancelled although the right password stands in it, so the dialog has to look
    // at the cancel and not just at the text. The console stays as it was, open in the first row
    // and closed in the others.
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonHelp"), Qt::LeftButton);
    QCOMPARE(!child<QGroupBox>(dialog, "groupBoxSql")->isHidden(), opens);
}

// A station password that could not be read is no wrong one: the banner says why.
void TestDialogLocAdmin::consoleUnreadPasswordIsNoWrongOne()
{
    AdminFixture fixture;
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    DialogLocAdmin dialog(nullptr);
    dialog.show();
    sysMsgStrip()->onClearMsg();
    {
        // The file of orxL is out of reach only inside this block. The dialog was built before, so
        // it is the read made at the click that fails.
        StationFileAway away(QStringLiteral("orxL"));
        QVERIFY(away.isAway());
        QVERIFY(!openConsole(dialog, QString::fromLatin1(StationPassword)));
    }
    // Both halves are needed: the read failure is named together with what it means for the
    // console, and the wrong-password message is absent although the password typed was right.
    QVERIFY(sysMsgStrip()->holdsMessage(
        TestStation::readFailedSaid(TestStation::Field, QStringLiteral("konzola ni odprta."))));
    QVERIFY(
        !sysMsgStrip()->holdsMessage(QString::fromUtf8("Napačno geslo administratorja postaje.")));
}

// The word is looked for in the whole text, in any case. It is refused even where it deletes
// nothing, as in the value 'deleted' or the quoted name "Delete".
void TestDialogLocAdmin::consoleRefusesDelete_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("sql");
    const QList<QPair<const char *, const char *>> statements = {
        { "capitals", "DELETE FROM orxL.config" },
        { "mixed", "DeLeTe from orxL.config where key='MARK'" },
        { "a station row", "delete from orxL.slist where ID = 99901" },
        { "the picture-access log", "delete from orxL.VIDLOGS" },
        { "the event log", "delete from orxL.logs" },
        { "inside a value", "update orxL.slist set SLED = 'deleted' where ID = 99901" },
        { "inside a name", "update orxL.slist set SLED = 'x' where ID = 99901 and \"Delete\" = 1" },
    };
    for (const EditionRow &row : StationEditions) {
        for (const auto &statement : statements)
            QTest::addRow("%s %s", row.name, statement.first)
                << int(row.edition) << QString::fromLatin1(statement.second);
    }
}

// A statement with "delete" anywhere in it does not run, and the banner says why.
void TestDialogLocAdmin::consoleRefusesDelete()
{
    QFETCH(int, edition);
    QFETCH(QString, sql);
    AdminFixture fixture { TestStation::Edition(edition) };
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    // Gives the statement aimed at the key MARK a row it could really remove. The rows inserted
    // below do the same for slist and VIDLOGS, so an unchanged count means something.
    QVERIFY(setLocalConfig(QStringLiteral("MARK"), QStringLiteral("kept")));
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.slist (ID, SLED) values (99901, 'a')")));
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.VIDLOGS (LTIME, LTYPE, LTEXT) values "
                                            "('2026-01-02 03:04:05', 'PICT', 'x')")));
    QCOMPARE(consoleNote(sql),
             QStringLiteral("Ukaz vsebuje besedo \"delete\"; ni izveden!"));
    QCOMPARE(getLocalConfig(QStringLiteral("MARK")), QStringLiteral("kept"));
    QCOMPARE(GetDbField(QStringLiteral("select SLED from orxL.slist where ID = 99901")),
             QStringLiteral("a"));
    QCOMPARE(GetDbField(QStringLiteral("select count(*) from orxL.VIDLOGS")), QStringLiteral("1"));
    // The test adds no event-log row itself. It relies on the program having logged something
    // while the station was set up and used.
    QVERIFY(GetDbField(QStringLiteral("select count(*) from orxL.logs")).toInt() > 0);
}

// The third column is the table name as the note spells it, which is not always as typed: the
// statement on orxL.vidlogs must be answered with orxL.VIDLOGS. Besides plain updates there are
// drops, renames and replaces, since all of these would lose or alter rows.
void TestDialogLocAdmin::consoleLeavesTheLogsAlone_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("table");
    const QList<std::tuple<const char *, const char *, const char *>> statements = {
        { "picture-access log emptied", "update orxL.VIDLOGS set LTEXT = ''", "orxL.VIDLOGS" },
        { "picture-access log dropped", "drop table orxL.vidlogs", "orxL.VIDLOGS" },
        { "picture-access log overwritten",
          "replace into orxL.VIDLOGS (ID, LTEXT) select ID, '' from orxL.VIDLOGS", "orxL.VIDLOGS" },
        { "event log emptied", "update orxL.logs set LTEXT = '', LTYPE = ''", "orxL.logs" },
        { "event log renamed away", "alter table orxL.logs rename to oldlogs", "orxL.logs" },
        { "report ids used again", "update orxR.sqlite_sequence set seq = 0",
          "orxR.sqlite_sequence" },
        { "report id counter replaced", "replace into orxR.sqlite_sequence values ('testres', 0)",
          "orxR.sqlite_sequence" },
        { "failed tries of the administrator cleared",
          "update orxL.LOGINFAIL set TRIES = 0, RETRYAT = 0 where ACCOUNT = 'ADMIN'",
          "orxL.LOGINFAIL" },
    };
    for (const EditionRow &row : StationEditions) {
        for (const auto &statement : statements)
            QTest::addRow("%s %s", row.name, std::get<0>(statement))
                << int(row.edition) << QString::fromLatin1(std::get<1>(statement))
                << QString::fromLatin1(std::get<2>(statement));
    }
}

// The logs, the counters that keep report ids from being used again and the failed password
// tries are the program's own: the console changes none of their rows.
void TestDialogLocAdmin::consoleLeavesTheLogsAlone()
{
    QFETCH(int, edition);
    QFETCH(QString, sql);
    QFETCH(QString, table);
    AdminFixture fixture { TestStation::Edition(edition) };
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.VIDLOGS (LTIME, LTYPE, LTEXT) values "
                                            "('2026-01-02 03:04:05', 'PICT', 'x')")));
    // A row in testres makes SQLite keep a counter for the table in sqlite_sequence, the one that
    // two of the statements try to set back to 0.
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxR.testres (REGNO) values ('LJ 1')")));
    // Values other than zero, so that the statement which sets both to 0 would show as a change.
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.LOGINFAIL (ACCOUNT, TRIES, RETRYAT) "
                                            "values ('ADMIN', 5, 99)")));
    dbAccess()->log(QStringLiteral("a row before"), LogEvent);
    // Marks the end of the event log before the console is used. The program may add rows of its
    // own afterwards, and the ID limit in the query below keeps those out of the comparison while
    // older rows are still covered.
    const int lastLogRow = GetDbField(QStringLiteral("select max(ID) from orxL.logs")).toInt();
    // Reads the four protected tables as one list, so a single comparison covers them all. A table
    // that was dropped or renamed would make the query fail and give a different text.
    const auto state = [lastLogRow] {
        return dbAccess()
            ->query(QStringLiteral("select ID, LTYPE, LTEXT from orxL.VIDLOGS union all "
                                   "select ID, LTYPE, LTEXT from orxL.logs where ID <= ? union all "
                                   "select name, seq, '' from orxR.sqlite_sequence union all "
                                   "select ACCOUNT, TRIES, RETRYAT from orxL.LOGINFAIL order by 1"),
                    { lastLogRow })
            .toJson();
    };
    const QString before = state();
    QCOMPARE(consoleNote(sql),
             QStringLiteral("Dnevnike in števce vrstic (%1) piše le program; ukaz ni izveden!")
                 .arg(table));
    QCOMPARE(state(), before);
}

void TestDialogLocAdmin::consoleKeepsRowsAndTables_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("note");
    // None of the three statements with this note contains the word "delete", so the word check
    // cannot have caught them. They are refused for the row that their conflict clause would
    // remove.
    const QString deleted = QStringLiteral("Ukaz tu ni dovoljen (DELETE SLIST)!");
    const QList<Statement> statements = {
        { "a row replaced", "replace into orxL.slist (ID, SLED) values (99901, 'b')", deleted },
        { "a row replaced by an insert",
          "insert or replace into orxL.slist (ID, SLED) values (99901, 'b')", deleted },
        { "a row moved over another", "update or replace orxL.slist set ID = 99901 where 99902",
          deleted },
        { "the lane dropped", "drop table orxR.vintest",
          QStringLiteral("Ukaz tu ni dovoljen (DROP TABLE orxR.vintest)!") },
    };
    addStatementRows(statements);
}

// A conflict clause deletes the rows in its way, which the console deletes none of, and the
// program needs every table of its schema: the note says why and every row and table stays.
void TestDialogLocAdmin::consoleKeepsRowsAndTables()
{
    QFETCH(int, edition);
    QFETCH(QString, sql);
    QFETCH(QString, note);
    AdminFixture fixture { TestStation::Edition(edition) };
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    // Two rows are needed: 99901 is the row the conflict clauses would push out, and 99902 exists
    // so that one row can be moved over another.
    QVERIFY(dbAccess()->exec(
        QStringLiteral("insert into orxL.slist (ID, SLED) values (99901, 'a'), (99902, 'c')")));
    // Covers the two slist rows, the lanes in vintest and the list of everything in the orxR
    // schema, so a dropped table shows both by its missing rows and by its missing name.
    const auto state = [] {
        return dbAccess()
            ->query(QStringLiteral("select ID, SLED from orxL.slist where ID > 99900 union all "
                                   "select ID, VNUM from orxR.vintest union all "
                                   "select type, name from orxR.sqlite_master order by 1, 2"))
            .toJson();
    };
    const QString before = state();
    QCOMPARE(consoleNote(sql), note);
    QCOMPARE(state(), before);
}

void TestDialogLocAdmin::consoleRunsOtherStatements()
{
    QFETCH(int, edition);
    AdminFixture fixture { TestStation::Edition(edition) };
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    DialogLocAdmin dialog(nullptr);
    dialog.show();
    QVERIFY(openConsole(dialog, QString::fromLatin1(StationPassword)));
    // The doubled quote is SQL's way of writing one, so x''y must arrive as x'y. The row also
    // stays in the table for the last step of this test.
    runConsole(dialog, QStringLiteral("insert into orxL.slist (ID, SLED) values (99907, 'x''y')"));
    QCOMPARE(GetDbField(QStringLiteral("select SLED from orxL.slist where ID = 99907")),
             QStringLiteral("x'y"));
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Ukaz je uspel."));
    // SQLite's own words say why a statement it cannot prepare fails.
    runConsole(dialog, QStringLiteral("update orxL.nosuchtable set a=1"));
    // The strip still shows the success note of the statement before, so the comparison is retried
    // until the new note has taken its place.
    QTRY_COMPARE(sysMsgStrip()->currentMessage(),
                 QStringLiteral("Ukaz ni uspel (no such table: orxL.nosuchtable)!"));
    // Allowed, then failed when run.
    sysMsgStrip()->onClearMsg();
    // The ID 99907 is already taken by the first insert. The statement is well formed and allowed,
    // so it fails only on the duplicate, and the note then has no words from SQLite in it.
    runConsole(dialog, QStringLiteral("insert into orxL.slist (ID, SLED) values (99907, 'z')"));
    QTRY_COMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Ukaz ni uspel!"));
}

// On the server the statement's session has a main database of its own, which the judge cannot
// see: nothing there is named.
void TestDialogLocAdmin::consoleNamesNothingInMain()
{
    AdminFixture fixture { TestStation::Network };
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    DialogLocAdmin dialog(nullptr);
    dialog.show();
    QVERIFY(openConsole(dialog, QString::fromLatin1(StationPassword)));
    // A table created without a schema name goes into main in SQLite, so both spellings mean the
    // same and must get the same note.
    for (const char *sql : { "create table t_main (a)", "create table main.t_main (a)" }) {
        sysMsgStrip()->onClearMsg();
        runConsole(dialog, QLatin1String(sql));
        QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Ukaz tu ni dovoljen (main)!"));
    }
    // The name is looked up without a schema, which is main's own table list. No row may be there
    // after the two refusals.
    QCOMPARE(dbAccess()->query(QStringLiteral("select name from sqlite_master where name='t_main'"))
                 .size(),
             0);
}

void TestDialogLocAdmin::consoleCannotRaiseRights_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("note");
    // One note for two places: the tables of orxG, which hold for all stations, and temporary
    // tables. Names are resolved as SQLite does it, so "update params" counts as global although
    // it names no schema.
    const QString global
        = QStringLiteral("Ukaz bi pisal v globalne ali začasne tabele; ni izveden!");
    // Given for any write to orxL.config, whichever key is meant. Several rows name no key,
    // compute it or rename the table, so a rule based on the key in the text would miss them.
    const QString stationConfig = QStringLiteral(
        "Nastavitve, gesla in prijave (orxL.config) se spreminjajo le v svojih oknih; ukaz ni "
        "izveden!");
    const QString trigger = QStringLiteral("Ukaz tu ni dovoljen (CREATE TRIGGER)!");
    // Each entry pairs a statement with the exact note, so a statement refused for some other
    // reason also fails the test. The groups go from direct writes, through second statements,
    // parameters and comments, to reads of secrets, views, attached files, triggers and special
    // SQLite features. When adding a row, see that the rows it needs are inserted in
    // consoleCannotRaiseRights.
    const QList<Statement> statements = {
        { "global administrator",
          "insert or replace into orxG.config (KEY,VALUE) values ('ADMIN','mine123')", global },
        { "global administrator, lower case",
          "INSERT INTO \"ORXG\".[Config] (\"key\", value) VALUES ('admin', 'mine123')", global },
        { "global table unqualified", "update params set NOTE='x'", global },
        { "picture password", "update orxL.config set VALUE='mine123' where KEY='VIDPASS'",
          stationConfig },
        { "station password", "update orxL.config set VALUE='mine123' where KEY='STATPASS'",
          stationConfig },
        { "camera login renamed", "update orxL.config set KEY='CAMSETT' where KEY='MARK'",
          stationConfig },
        { "keys not named", "update orxL.config set VALUE='mine123'", stationConfig },
        { "keys from a query", "insert or replace into orxL.config select 'STATPASS', 'mine123'",
          stationConfig },
        { "a column named twice",
          "insert into orxL.config (KEY, KEY, VALUE) values ('VIDPASS', 'MARK2', 'mine123')",
          stationConfig },
        { "the settings renamed away", "alter table orxL.config rename to oldconfig",
          stationConfig },
        { "second statement",
          "update orxL.slist set SLED='x' where ID=99901; "
          "insert into orxG.config (KEY,VALUE) values ('ADMIN','mine123')",
          QStringLiteral("Dovoljen je le en cel ukaz naenkrat!") },
        { "second statement behind a parameter and a quote",
          "update orxL.slist set SLED=$a(') where ID=99901; replace into orxG.config (KEY,VALUE) "
          "values (char(65,68,77,73,78), char(109,105,110,101,49,50,51)) --'",
          QStringLiteral("Dovoljen je le en cel ukaz naenkrat!") },
        { "a parameter", "update orxL.slist set SLED=:a where ID=99901",
          QStringLiteral("Ukaz s parametri (?, :ime, @ime, $ime) tu ni dovoljen!") },
        { "hidden in a comment",
          "/* insert into orxL.config (KEY) values ('MARK') */ "
          "replace into orxG.config values ('ADMIN','mine123')",
          global },
        { "a secret copied into a name",
          "update orxL.inspector set LNAME=(select VALUE from orxG.config where KEY='ADMIN') "
          "where ID=1",
          QStringLiteral("Ukaz bere gesla ali nastavitve (orxG.config.VALUE); ni izveden!") },
        // Past the inspectors editor's checks and its log line; hashed at the next start.
        { "an inspector's password as text", "update orxL.inspector set PASS='mine123' where ID=1",
          QStringLiteral("Gesla (inspector.PASS) se nastavljajo le v oknu Pregledniki; ukaz ni "
                         "izveden!") },
        { "an inspector's password emptied by a replace",
          "replace into orxL.inspector (ID, FNAME, LNAME) values (1, 'Ana', 'Novak')",
          QStringLiteral("Gesla (inspector.PASS) se nastavljajo le v oknu Pregledniki; ukaz ni "
                         "izveden!") },
        { "the last report number claimed",
          "insert into orxL.REPNOCLAIM (NUM, TOKEN) values (9223372036854775807, 'x')",
          QStringLiteral("Dnevnike in števce vrstic (orxL.REPNOCLAIM) piše le program; ukaz ni "
                         "izveden!") },
        { "the report-number claims dropped", "drop table orxL.REPNOCLAIM",
          QStringLiteral("Dnevnike in števce vrstic (orxL.REPNOCLAIM) piše le program; ukaz ni "
                         "izveden!") },
        { "an inspector's password copied into a name",
          "update orxL.inspector set FNAME=PASS where ID=1",
          QStringLiteral("Ukaz bere gesla ali nastavitve (orxL.inspector.PASS); ni izveden!") },
        // SQLite compares the columns of these joins without asking the authorizer.
        { "a camera password guessed by a join on it",
          "insert into orxL.slist (ID, SLED) select 99903, 'x' from orxL.config join "
          "(select 'tajno' as VALUE) using (VALUE)",
          QStringLiteral("Ukaz bere gesla ali nastavitve (orxL.config.VALUE); ni izveden!") },
        { "an inspector's password guessed by a natural join",
          "select N from (select 1 as N, 'x' as PASS) natural join orxL.inspector",
          QStringLiteral("Ukaz bere gesla ali nastavitve (orxL.inspector.PASS); ni izveden!") },
        { "an inspector's password walked in its order",
          "select LNAME from orxL.inspector indexed by pass_order",
          QStringLiteral("Ukaz bere gesla ali nastavitve (orxL.inspector.PASS); ni izveden!") },
        { "a view naming its schema", "create view orxL.v as select VTEXT from orxL.vlist",
          QStringLiteral("Pogled naj tabele imenuje brez imena baze (orxL.); ukaz ni izveden!") },
        { "a view naming a schema in quotes",
          "create view orxL.v as select * from \"orxl\" . [vlist] where VTYP = 'orxL.x'",
          QStringLiteral("Pogled naj tabele imenuje brez imena baze (orxl.); ukaz ni izveden!") },
        { "attach", "attach 'ORXnet.s3db' as g",
          QStringLiteral("Ukaz ATTACH ali DETACH tu ni dovoljen!") },
        { "a copy of the global file", "vacuum orxG into 'kopija.s3db'",
          QStringLiteral("Ukaz ATTACH ali DETACH tu ni dovoljen!") },
        { "temporary trigger on the brake limits",
          "create temp trigger t after insert on orxL.logs begin "
          "update orxG.evalbrk set KAT='x'; end",
          global },
        { "temporary table", "create temp table t (a)", global },
        { "trigger writing config",
          "create trigger orxL.t after insert on orxL.logs begin "
          "update config set VALUE='mine123' where KEY='VIDPASS'; end",
          trigger },
        { "a second trigger",
          "create trigger orxL.t after insert on orxL.logs begin "
          "select case when 1 then 2 end; end; create temp trigger u after "
          "insert on orxL.logs begin update params set NOTE='x'; end",
          trigger },
        { "full-text table over the settings",
          "create virtual table orxL.w using fts4(content='config', KEY, VALUE)",
          QStringLiteral("Ukaz tu ni dovoljen (VIRTUAL TABLE w)!") },
        { "pointer of a tokenizer", "insert into orxL.slist (SLED) select fts3_tokenizer('simple')",
          QStringLiteral("Ukaz tu ni dovoljen (fts3_tokenizer())!") },
        { "writable schema", "pragma orxL.writable_schema = 1",
          QStringLiteral("Ukaz tu ni dovoljen (PRAGMA writable_schema)!") },
        { "a transaction left open", "begin", QStringLiteral("Ukaz tu ni dovoljen (BEGIN)!") },
        // SQLite itself refuses these, in its own words.
        { "table renamed to config", "alter table orxL.slist rename to config",
          QStringLiteral(
              "Ukaz ni uspel (there is already another table or index with this name: config)!") },
        { "schema table", "update orxL.sqlite_master set sql='' where name='config'",
          QStringLiteral("Ukaz ni uspel (table sqlite_master may not be modified)!") },
    };
    addStatementRows(statements);
}

// A station administrator cannot make himself global administrator, change a secret or the
// legal limits, nor read a secret, through the console: the note says why, nothing is written,
// now or when the program writes its next rows, and no would-be password logs in.
void TestDialogLocAdmin::consoleCannotRaiseRights()
{
    QFETCH(int, edition);
    QFETCH(QString, sql);
    QFETCH(QString, note);
    AdminFixture fixture { TestStation::Edition(edition) };
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("MARK"), QStringLiteral("kept")));
    // Inspector 1 is the one the inspector statements aim at, slist row 99901 serves the updates
    // with a second statement or a parameter, and MARK above serves the renaming of a key. Without
    // them a statement could change nothing simply because it matched nothing.
    QVERIFY(dbAccess()->exec(QStringLiteral(
        "insert into orxL.inspector (ID, FNAME, LNAME, PASS) values (1, 'Ana', 'Novak', 'x')")));
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.slist (ID, SLED) values (99901, 'a')")));
    // The statement with "indexed by pass_order" needs this index. Without it SQLite would refuse
    // the statement for a missing index and the note would be another one.
    QVERIFY(dbAccess()->exec(QStringLiteral("create index orxL.pass_order on inspector (PASS)")));
    DialogLocAdmin dialog(nullptr);
    dialog.show();
    QVERIFY(openConsole(dialog, QString::fromLatin1(StationPassword)));
    // Taken after the preparations and after the console has opened, so the comparison sees only
    // what the statement and the later rows have done.
    const QString before = protectedState();
    sysMsgStrip()->onClearMsg();
    runConsole(dialog, sql);
    QCOMPARE(sysMsgStrip()->currentMessage(), note);
    // The triggers tried in the table would fire on an insert into orxL.logs. Writing a log row
    // now gives one that slipped through the chance to act, and its effect would show in the
    // comparison below. Neither this row nor the next is part of protectedState.
    dbAccess()->log(QStringLiteral("a later row"), LogEvent);
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.slist (ID, SLED) values (99902, 'b')")));
    QCOMPARE(protectedState(), before);
    // The statements that set a password use "mine123". It must open neither kind of administrator
    // login, which also covers a value that was stored somewhere protectedState does not read.
    QVERIFY(!logsInAs(AdminLogin::Global, QStringLiteral("mine123")));
    QVERIFY(!logsInAs(AdminLogin::Station, QStringLiteral("mine123")));
}

void TestDialogLocAdmin::consoleWritesTheStationsOwnRows_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");
    for (const EditionRow &row : StationEditions) {
        const int e = int(row.edition);
        // The statement ends with a semicolon. That is still one statement, unlike the ones with
        // more text behind it in consoleCannotRaiseRights_data.
        QTest::addRow("%s an inspector's name", row.name)
            << e << "update orxL.inspector set FNAME='Janez' where ID=1;"
            << "select FNAME from orxL.inspector where ID=1" << "Janez";
        QTest::addRow("%s a new inspector", row.name)
            << e << "insert into orxL.inspector (FNAME, LNAME, STATUS) values ('Eva', 'Kos', 1)"
            << "select LNAME from orxL.inspector where FNAME='Eva'" << "Kos";
        // Here orxL. stands only inside a text value and the table has no schema name, so the view
        // is allowed. The refused views in consoleCannotRaiseRights_data name the schema in front
        // of the table.
        QTest::addRow("%s a view of the station's own tables", row.name)
            << e << "create view orxL.remarks as select VTEXT from vlist where VTYP = 'orxL.x'"
            << "select count(*) from orxL.sqlite_master where name='remarks'"
            << "1";
        QTest::addRow("%s item groups", row.name)
            << e << "insert into orxL.slist (ID, SLED) values (99903, upper('zavore'))"
            << "select SLED from orxL.slist where ID=99903" << "ZAVORE";
        QTest::addRow("%s pick lists", row.name)
            << e
            << "insert into orxL.vlist (VTEXT, VTYP) select trim(' opomba '), 'REMARK' "
               "where not exists (select 1 from orxL.vlist where VTEXT='opomba')"
            << "select VTYP from orxL.vlist where VTEXT='opomba'" << "REMARK";
        QTest::addRow("%s records", row.name)
            << e << "insert into orxR.testres (REGNO) values ('LJ 1')"
            << "select REGNO from orxR.testres" << "LJ 1";
        QTest::addRow("%s a table of the station", row.name)
            << e << "create table orxL.notes (ID INTEGER PRIMARY KEY, NOTE TEXT)"
            << "select count(*) from orxL.sqlite_master where name='notes'" << "1";
        QTest::addRow("%s a read of the columns", row.name)
            << e << "pragma orxL.table_info(slist)"
            << "select count(*) from orxL.slist where ID=99901" << "0";
    }
}

// The console still writes what belongs to the station: his inspectors, his code lists, records.
void TestDialogLocAdmin::consoleWritesTheStationsOwnRows()
{
    QFETCH(int, edition);
    QFETCH(QString, sql);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    AdminFixture fixture { TestStation::Edition(edition) };
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    // The row that the first statement renames from Ana to Janez.
    QVERIFY(dbAccess()->exec(
        QStringLiteral("insert into orxL.inspector (ID, FNAME, LNAME) values (1, 'Ana', 'Novak')")));
    QCOMPARE(consoleNote(sql), QStringLiteral("Ukaz je uspel."));
    QCOMPARE(GetDbField(check), expected);
}

void TestDialogLocAdmin::refusedWithoutAdministratorRights()
{
    AdminFixture fixture;
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    // Replaces the administrator whom the fixture logged in by an inspector with inspectorAdmin
    // set. That right alone must not be enough for this dialog.
    CurrentUser inspector;
    inspector.loggedIn = true;
    inspector.inspectorAdmin = true;
    setCurrentUser(inspector);
    DialogLocAdmin dialog(nullptr);
    // The refusal is already on the strip after construction, before the dialog is shown or run.
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Za to nimate pravic!"));
    // Even typed correctly, the station password opens no console for him.
    QVERIFY(!openConsole(dialog, QString::fromLatin1(StationPassword)));
    // A way out if the dialog should stay open: after five seconds it is accepted, so exec returns
    // Accepted and the comparison fails instead of the test hanging. When exec returns at once as
    // expected, the timer has no effect, because it is tied to the dialog and goes with it.
    QTimer::singleShot(5000, &dialog, &QDialog::accept);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

void TestDialogLocAdmin::textsNotCut()
{
    AdminFixture fixture;
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    DialogLocAdmin dialog(nullptr);
    dialog.show();
    QVERIFY(openConsole(dialog, QString::fromLatin1(StationPassword)));
    // Fixes the size with the console open, so the result does not depend on how large the dialog
    // happens to come up. The layout must settle at that size before the texts are measured.
    dialog.resize(424, 385);
    LayoutCheck::settle(&dialog);
    QCOMPARE(LayoutCheck::cutTexts(&dialog), QStringList());
}

// Supplies main with an application object and runs the slots of the class. The moc output has to
// be included after it because the class with Q_OBJECT is declared in this source file and not in
// a header.
QTEST_MAIN(TestDialogLocAdmin)
#include "tst_dialoglocadmin.moc"
