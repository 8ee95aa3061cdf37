/*
 * Drives the inspector dialog through its list, fields and buttons and checks the inspector table
 * behind it, along with the banner, the event log and the login window. Rows go in through
 * addInspector(), are picked with clickRow(), which makes the dialog read them, and come back
 * through storedRow(), past the dialog. The login is used as a second witness: loginId() tells
 * whom a password really lets in. The user set by LoginFixtures or setCurrentUser() decides what
 * the dialog lists, so it is set before the dialog is constructed. Locks, cut replies and a second
 * workstation are placed between those steps.
 */
#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "globals.h"
#include "layoutcheck.h"
#include "loginfixtures.h"
#include "otherworkstation.h"
#include "pictfixtures.h"
#include "prgconfig/dialoginspector.h"
#include "security/loginbackoff.h"
#include "security/passwordhash.h"
#include "stationfilelock.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "widgets/prompt.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// One row to be inserted by addInspector(). ADMIN is not among the fields, as it is written as 0;
// a test that needs another value updates the row afterwards.
struct Inspector
{
    QString fname;
    QString lname;
    QString pass;
    // True stores pass exactly as given: a plain text, or a hash the test has made itself. False
    // stores the hash of pass.
    bool legacy;
    QString code;
    // Any number above 0 counts as active in these tests. 2 is used to show that a Save keeps the
    // stored number and does not turn it into 1.
    int status;
};

// Returns the ID of the new row, or -1 when the insert fails. The ID is read back as the highest
// in the table, which is right only while nobody else inserts at the same time.
qint64 addInspector(const Inspector &row)
{
    const QString stored = row.legacy ? row.pass : PasswordHash::make(row.pass);
    if (!dbAccess()->exec(QStringLiteral("insert into orxL.inspector (FNAME, LNAME, PASS, CODE, "
                                         "ADMIN, STATUS) values (?, ?, ?, ?, 0, ?)"),
                          { row.fname, row.lname, stored, row.code, row.status }))
        return -1;
    return dbAccess()
        ->query(QStringLiteral("select max(ID) as ID from orxL.inspector"))
        .value(0)
        .value(QStringLiteral("ID"))
        .toLongLong();
}

// Selects all columns, so two results compared as JSON show a change in whichever column it
// happened.
QAny storedRow(qint64 id)
{
    return dbAccess()
        ->query(QStringLiteral("select * from orxL.inspector where ID=?"), { id })
        .value(0);
}

QString storedPass(qint64 id)
{
    return storedRow(id).value(QStringLiteral("PASS")).toString();
}

// The assertion names a wrong widget name at once in a debug build. Without assertions the null
// pointer is passed on to the caller.
template<class T> T *child(QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QLatin1String(name));
    Q_ASSERT(widget);
    return widget;
}

QTableWidget *table(QWidget &dialog)
{
    return child<QTableWidget>(dialog, "tableWidget");
}

QToolButton *button(QWidget &dialog, const char *name)
{
    return child<QToolButton>(dialog, name);
}

// Column 0 of the list holds the ID as text. The row is looked up by it because the position in
// the list may change when the list is read again; -1 means that the inspector is not listed.
int rowOf(QWidget &dialog, qint64 id)
{
    QTableWidget *t = table(dialog);
    for (int row = 0; row < t->rowCount(); ++row) {
        if (t->item(row, 0)->text().toLongLong() == id)
            return row;
    }
    return -1;
}

// The row must exist: with the -1 of rowOf() there is no item to click.
void clickRow(QWidget &dialog, int row)
{
    QTableWidget *t = table(dialog);
    // The item's rectangle is in viewport coordinates, so the row must be scrolled into view
    // first, or the click would land outside the visible part.
    t->scrollToItem(t->item(row, 1));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier,
                      t->visualItemRect(t->item(row, 1)).center());
}

// Types real keys after clearing, so the field goes through the same validation and signals as
// with a user. On a disabled field clear() still empties it, but the keys do not arrive.
void typeInto(QWidget &dialog, const char *name, const QString &text)
{
    QLineEdit *line = child<QLineEdit>(dialog, name);
    line->clear();
    QTest::keyClicks(line, text);
}

// Between the two calls the fields differ, so the state of the Save button and of the note means
// something only after both are filled.
void typePasswords(QWidget &dialog, const QString &pass, const QString &pass2)
{
    typeInto(dialog, "lineEditPass", pass);
    typeInto(dialog, "lineEditPass2", pass2);
}

// The inspector that the real login takes for the typed password; -1 for none. A try while the
// wait after wrong ones lasts is made once it is over.
int loginId(const QString &password)
{
    DialogLogin login;
    login.resetLogin();
    login.show();
    // The same user text serves for every inspector here: which of them gets in is decided by the
    // password.
    login.findChild<QLineEdit *>(QStringLiteral("lineEditUser"))->setText(QStringLiteral("P"));
    QLineEdit *pass = login.findChild<QLineEdit *>(QStringLiteral("lineEditPass"));
    pass->setText(password);
    QTest::keyClick(pass, Qt::Key_Return);
    QLabel *message = login.findChild<QLabel *>(QStringLiteral("labelMsg"));
    // Two ends are waited for, a login or the sentence that the user is unknown. A wait that runs
    // out gives -1 as well, so a -1 does not tell a refusal from a login that took too long.
    QTest::qWaitFor([&] {
        return login.isLoggedIn() || message->text() == QLatin1String("Neznan uporabnik!");
    }, EventWaitMs);
    return login.isLoggedIn() ? login.userId() : -1;
}

// A station whose waits after wrong passwords are short.
void shortenWaits(TestStation &station)
{
    station.setSetting(QStringLiteral("LOGIN/RETRYWAITMS"), 10);
}

QString passNote(QWidget &dialog)
{
    return child<QLabel>(dialog, "labelPassNote")->text();
}

// Looks for the colour's numbers as they are written in the style sheet. The same red written in
// another form, such as a hexadecimal one, would not be found.
bool isRed(QWidget &dialog)
{
    return child<QLineEdit>(dialog, "lineEditPass")
        ->styleSheet()
        .contains(QLatin1String("255, 0, 0"));
}

// The names go into the row names through "%s", so they are plain C strings that live as long as
// the program.
QList<QPair<TestStation::Edition, const char *>> editionNames()
{
    return { { TestStation::Field, "field" }, { TestStation::Network, "network" } };
}

// Janez Novak (status 2, password "abc") selected in the dialog, and another workstation of the
// station.
struct NovakSelected
{
    // Leaves early when the station is not ready, and dialog is then null. A test has to check
    // station.isReady() before it uses the dialog.
    explicit NovakSelected(int edition) : station(TestStation::Edition(edition)), other(station)
    {
        if (!station.isReady())
            return;
        LoginFixtures::setAdministrator(false);
        novak = addInspector({ "Janez", "Novak", "abc", false, "", 2 });
        dialog = std::make_unique<DialogInspector>(nullptr);
        dialog->show();
        // The click makes the dialog read the row. Whatever the other workstation does after the
        // constructor is therefore a change since that read.
        clickRow(*dialog, rowOf(*dialog, novak));
    }

    // The order of these members matters: other is built from station and so comes after it, and
    // dialog, being last, is destroyed first, while the station still exists.
    TestStation station;
    OtherWorkstation other;
    qint64 novak = -1;
    std::unique_ptr<DialogInspector> dialog;
};

// Kept as UTF-8 bytes and converted with QString::fromUtf8() where it is compared, because it has
// letters outside ASCII.
const char ChangedElsewhere[] = "Preglednik: zapis je medtem spremenila druga delovna postaja; nič "
                                "ni shranjeno. Prikazano je, kar hrani baza.";

} // namespace

// Every slot that ends in _data feeds the slot named before the ending. A run builds a TestStation
// of its own and adds the inspectors it needs, so counts such as two rows in the list are counts
// of what that run added.
class TestDialogInspector : public QObject
{
    Q_OBJECT

private slots:
    void newSaveDelete_data() { addEditionRows(); }
    void newSaveDelete();
    void stateAndAdministratorAsWords_data();
    void stateAndAdministratorAsWords();
    void passwordRule_data();
    void passwordRule();
    void noPasswordShownOrLogged();
    void onlyInspectorGetsNewPassword_data() { addEditionRows(); }
    void onlyInspectorGetsNewPassword();
    void newPasswordChecksWaitLikeLogins();
    void newPasswordChecksCountedPerAccount();
    void newPasswordCheckLeavesWindowServing();
    void slowHashNotCompared();
    void inspectorAdministratorSeesOwnRow();
    void refusedWithoutRights();
    void textsNotCut();
    void longNameKeptAndRefused();
    void closeAsksBeforeDroppingEdits_data();
    void closeAsksBeforeDroppingEdits();
    void unreadRowShowsNoValues_data() { addEditionRows(); }
    void unreadRowShowsNoValues();
    void saveAtEveryCut_data();
    void saveAtEveryCut();
    void saveOverWhatWasRead_data();
    void saveOverWhatWasRead();
    void newAtEveryCut_data();
    void newAtEveryCut();
    void newBesideAnotherWorkstationsNew_data();
    void newBesideAnotherWorkstationsNew();
    void deleteOverWhatWasRead_data();
    void deleteOverWhatWasRead();
};

// A row read that fails shows no fields as values and saves nothing; the next click reads again.
void TestDialogInspector::unreadRowShowsNoValues()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    LoginFixtures::setAdministrator(false);
    const qint64 novak = addInspector({ "Janez", "Novak", "abc", false, "1234567890", 2 });
    // The complete row as it was before the failed read, to be compared after the attempt to save.
    const QAny before = storedRow(novak);
    DialogInspector dialog(nullptr);
    dialog.show();
    // Found before the fault is placed. Looking up a row reads just the widget, but the position
    // is needed again for the second click.
    const int row = rowOf(dialog, novak);
    {
        std::unique_ptr<StationFileLock> lock;
        if (edition == TestStation::Field)
            lock = std::make_unique<StationFileLock>(station.filePath("teren/ORXnetLOC.s3db"));
        else
            QVERIFY(station.setServerFault("cutQueryReplyAfter", 0));
        // Without this check a lock that was not obtained would let the read succeed, and the
        // failures below would point to the dialog.
        QVERIFY(!lock || lock->isLocked());
        clickRow(dialog, row);
    }
    QVERIFY(sysMsgStrip()->holdsMessage(TestStation::readFailedSaid(
        TestStation::Edition(edition),
        QString::fromUtf8("preglednik ni naložen. Izberite ga znova."))));
    for (const char *name : { "lineEditFname", "lineEditLname", "lineEditPass", "lineEditPass2" }) {
        QCOMPARE(child<QLineEdit>(dialog, name)->text(), QString());
        QVERIFY(!child<QLineEdit>(dialog, name)->isEnabled());
    }
    QVERIFY(!child<QCheckBox>(dialog, "checkBoxAct")->isEnabled());
    QVERIFY(!button(dialog, "toolButtonUPD")->isEnabled());
    QVERIFY(!button(dialog, "toolButtonDEL")->isEnabled());
    // Two equal passwords of sufficient length are what otherwise makes a Save possible. Here they
    // must not, because the row behind the fields was never read.
    typePasswords(dialog, QStringLiteral("novo12"), QStringLiteral("novo12"));
    QVERIFY(!button(dialog, "toolButtonUPD")->isEnabled());
    QTest::mouseClick(button(dialog, "toolButtonUPD"), Qt::LeftButton);
    QCOMPARE(storedRow(novak).toJson(), before.toJson());

    // The same row is clicked a second time. The fault has passed and the lock is released, so the
    // values must now load and the controls come back, without another row having to be chosen
    // first.
    clickRow(dialog, row);
    QCOMPARE(child<QLineEdit>(dialog, "lineEditLname")->text(), QStringLiteral("Novak"));
    QVERIFY(child<QLineEdit>(dialog, "lineEditLname")->isEnabled());
    QVERIFY(button(dialog, "toolButtonUPD")->isEnabled());
}

void TestDialogInspector::saveAtEveryCut_data()
{
    QTest::addColumn<int>("cutAfter");
    QTest::newRow("no cut") << -1;
    // The row read, the read under the save, the write, the list and the row read again, with
    // the reconnections and the banner's log rows between them.
    for (int cut = 0; cut <= 14; ++cut)
        QTest::addRow("cut reply %d", cut) << cut;
}

// Whichever reply of a click and a save is cut, the row holds what was stored or what was
// typed over it, never blanks.
void TestDialogInspector::saveAtEveryCut()
{
    QFETCH(int, cutAfter);
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    LoginFixtures::setAdministrator(false);
    const qint64 novak = addInspector({ "Janez", "Novak", "abc", false, "1234567890", 2 });
    DialogInspector dialog(nullptr);
    dialog.show();
    const int row = rowOf(dialog, novak);
    // Armed before the click, so the count runs through the reading of the row and on into the
    // Save. A low number therefore hits the read, a higher one the write or what follows it.
    QVERIFY(station.setServerFault("cutReplyAfter", cutAfter));
    clickRow(dialog, row);
    // When the read was the one cut, the fields and Save are off: these two steps then do nothing
    // and the stored name stays.
    typeInto(dialog, "lineEditLname", QStringLiteral("Kranjc"));
    QTest::mouseClick(button(dialog, "toolButtonUPD"), Qt::LeftButton);
    // From here on the replies come through again, which the checks below rely on.
    QVERIFY(station.setServerFault("cutReplyAfter", -1));

    const QAny stored = storedRow(novak);
    QCOMPARE(stored.value(QStringLiteral("FNAME")).toString(), QStringLiteral("Janez"));
    const QString lname = stored.value(QStringLiteral("LNAME")).toString();
    // Both names are right, depending on whether the write was reached. An empty name would mean
    // that fields which had not been read were written.
    QVERIFY2(lname == QLatin1String("Novak") || lname == QLatin1String("Kranjc"),
             qPrintable(lname));
    // These columns were not edited. A Save made from unread fields would show here, as an
    // unticked box would give 0 and a ticked one 1 instead of the 2.
    QCOMPARE(stored.value(QStringLiteral("STATUS")).toLongLong(), qint64(2));
    QCOMPARE(stored.value(QStringLiteral("CODE")).toString(), QStringLiteral("1234567890"));
    QVERIFY(PasswordHash::matches(QStringLiteral("abc"), stored.value("PASS").toString()));
    // The table held this one inspector, so a second row would mean that a repeated write had
    // inserted instead of updated.
    QCOMPARE(dbAccess()->answeredQuery("select ID from orxL.inspector").size(), 1);
    if (cutAfter < 0)
        QCOMPARE(lname, QStringLiteral("Kranjc"));
    // The words say what the row holds: a stored save is not said refused.
    const QString refused = QString::fromUtf8("Preglednika ni bilo mogoče shraniti!");
    // Checked in one direction: a stored name forbids the sentence of refusal. Where the old name
    // stayed, nothing is asked of the banner, as the cut may have fallen before the Save.
    if (lname == QLatin1String("Kranjc"))
        QVERIFY(!TestSupport::bannerMessages().contains(refused));
}

void TestDialogInspector::saveOverWhatWasRead_data()
{
    QTest::addColumn<int>("edition");
    // A piece of SQL put into the other workstation's update. The lname and status columns are
    // what the database and the dialog must both show at the end.
    QTest::addColumn<QString>("otherSets");
    QTest::addColumn<QString>("lname");
    QTest::addColumn<qint64>("status");
    QTest::addColumn<bool>("refused");
    for (const auto &edition : editionNames()) {
        // The other's deactivation stays under this rename: each writes what it changed.
        QTest::addRow("%s, deactivated there, renamed here", edition.second)
            << int(edition.first) << "STATUS=0"
            << "Kranjc" << qint64(0) << false;
        // A name changed there is not written over: this Save is refused and shows it.
        QTest::addRow("%s, renamed there and here", edition.second)
            << int(edition.first) << "LNAME='Zupan'"
            << "Zupan" << qint64(2) << true;
    }
}

// Another workstation changes the inspector between this dialog's read and its Save.
void TestDialogInspector::saveOverWhatWasRead()
{
    QFETCH(int, edition);
    QFETCH(QString, otherSets);
    QFETCH(QString, lname);
    QFETCH(qint64, status);
    QFETCH(bool, refused);
    NovakSelected selected(edition);
    QVERIFY2(selected.station.isReady(), qPrintable(selected.station.errorText()));
    const qint64 novak = selected.novak;
    DialogInspector &dialog = *selected.dialog;
    OtherWorkstation &other = selected.other;
    // The row's ID is bound as a parameter, while the SET part is pasted in as text, since a
    // column name cannot be bound.
    QVERIFY(other.exec(QStringLiteral("update orxL.inspector set %1 where ID=?").arg(otherSets),
                       { novak }));
    TestSupport::bannerMessages();
    typeInto(dialog, "lineEditLname", QStringLiteral("Kranjc"));
    QTest::mouseClick(button(dialog, "toolButtonUPD"), Qt::LeftButton);
    const QAny stored = storedRow(novak);
    QCOMPARE(stored.value(QStringLiteral("LNAME")).toString(), lname);
    QCOMPARE(stored.value(QStringLiteral("STATUS")).toLongLong(), status);
    // The password fields were left empty, so neither a stored nor a refused Save may touch the
    // stored hash.
    QVERIFY(PasswordHash::matches(QStringLiteral("abc"), stored.value("PASS").toString()));
    const QString changed = QString::fromUtf8(ChangedElsewhere);
    // Works both ways: the sentence must be there when the Save is refused and must be missing
    // when the two changes were merged.
    QCOMPARE(TestSupport::bannerMessages().contains(changed), refused);
    // The dialog shows the row as stored.
    QCOMPARE(child<QLineEdit>(dialog, "lineEditLname")->text(), lname);
    // The box is ticked for a status above 0. After the merge it must show the other's
    // deactivation, although this dialog had loaded the row as active.
    QCOMPARE(child<QCheckBox>(dialog, "checkBoxAct")->isChecked(), status > 0);
}

void TestDialogInspector::newAtEveryCut_data()
{
    QTest::addColumn<int>("cutAfter");
    QTest::newRow("no cut") << -1;
    for (int cut = 0; cut <= 8; ++cut)
        QTest::addRow("cut reply %d", cut) << cut;
}

// Whichever reply of "Nov" is cut, a row added is not said refused, and "Nov" again after a
// refusal adds one row, never two.
void TestDialogInspector::newAtEveryCut()
{
    QFETCH(int, cutAfter);
    TestStation station { TestStation::Network };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    LoginFixtures::setAdministrator(false);
    DialogInspector dialog(nullptr);
    dialog.show();
    // Counts the rows that "Nov" creates, recognised by their last name. It asks the database at
    // each call, so the same lambda serves before and after the second click.
    const auto added = [] {
        return dbAccess()->answeredQuery("select ID from orxL.inspector where LNAME='N.N.'").size();
    };
    QVERIFY(station.setServerFault("cutReplyAfter", cutAfter));
    QTest::mouseClick(button(dialog, "toolButtonNew"), Qt::LeftButton);
    QVERIFY(station.setServerFault("cutReplyAfter", -1));
    const QString refused = QString::fromUtf8("Preglednika ni bilo mogoče dodati!");
    const bool saidRefused = TestSupport::bannerMessages().contains(refused);
    // Without a refusal both 0 and 1 are accepted, and the test ends there. What is excluded is a
    // second row from an insert that was sent again after its reply was lost.
    QVERIFY(added() <= 1);
    if (!saidRefused)
        return;
    // A refusal is a statement that nothing was added, so it is held to that before the button is
    // pressed again.
    QCOMPARE(added(), 0);
    QTest::mouseClick(button(dialog, "toolButtonNew"), Qt::LeftButton);
    QCOMPARE(added(), 1);
}

void TestDialogInspector::newBesideAnotherWorkstationsNew_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("oursRefused");
    for (const auto &edition : editionNames()) {
        QTest::addRow("%s, both added", edition.second) << int(edition.first) << false;
        QTest::addRow("%s, ours refused", edition.second) << int(edition.first) << true;
    }
}

// Another workstation adds its inspector while "Nov" runs here: this dialog selects the row it
// added, never the other's, and a refusal of its own insert is said.
void TestDialogInspector::newBesideAnotherWorkstationsNew()
{
    QFETCH(int, edition);
    QFETCH(bool, oursRefused);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(false);
    addInspector({ "Janez", "Novak", "abc", false, "", 1 });
    DialogInspector dialog(nullptr);
    dialog.show();
    OtherWorkstation other(station);
    // The trigger aborts inserts whose first name is "N.N.", which is what "Nov" writes. The other
    // workstation adds "Ana", so its insert passes and just this dialog's is refused.
    if (oursRefused)
        QVERIFY(other.exec(QStringLiteral("create trigger orxL.nonew before insert on inspector "
                                          "when new.FNAME='N.N.' begin "
                                          "select raise(abort, 'refused'); end")));
    // Just before this dialog's insert, which names the table's columns.
    other.actBefore(*dbAccess(), QStringLiteral("orxL.inspector ("), 1, [](OtherWorkstation &o) {
        return o.exec(QStringLiteral("insert into orxL.inspector (FNAME, LNAME, "
                                     "ADMIN, STATUS) values ('Ana', 'Drugi', 0, "
                                     "1)"));
    });
    TestSupport::bannerMessages();
    QTest::mouseClick(button(dialog, "toolButtonNew"), Qt::LeftButton);
    // If the dialog's statement no longer contained the awaited text, the other workstation would
    // not have acted and the rest would prove nothing.
    QVERIFY(other.acted());
    const QAny others
        = dbAccess()->answeredQuery("select ID from orxL.inspector where LNAME='Drugi'");
    QCOMPARE(others.size(), 1);
    const qint64 othersId = others.value(0).value(QStringLiteral("ID")).toLongLong();
    const QAny ours = dbAccess()->answeredQuery("select ID from orxL.inspector where LNAME='N.N.'");
    QCOMPARE(ours.size(), oursRefused ? 0 : 1);
    QCOMPARE(TestSupport::bannerMessages().contains(
                 QString::fromUtf8("Preglednika ni bilo mogoče dodati!")),
             oursRefused);
    // The other's row is never taken for this one's.
    QVERIFY(child<QLineEdit>(dialog, "lineEditLname")->text() != QLatin1String("Drugi"));
    QTableWidget *t = table(dialog);
    // No current row is allowed, as after a refusal. The first half also guards the second, which
    // would ask for the item of row -1.
    QVERIFY(t->currentRow() < 0 || t->item(t->currentRow(), 0)->text().toLongLong() != othersId);
    if (oursRefused) {
        // After the refusal there is no loaded row that a Save could go to.
        QVERIFY(!button(dialog, "toolButtonUPD")->isEnabled());
        return;
    }
    // The selected row is compared by ID with the one found in the database, because the text
    // "N.N." alone would not tell two new rows apart.
    QCOMPARE(t->item(t->currentRow(), 0)->text().toLongLong(),
             ours.value(0).value(QStringLiteral("ID")).toLongLong());
    QCOMPARE(child<QLineEdit>(dialog, "lineEditLname")->text(), QStringLiteral("N.N."));
}

void TestDialogInspector::deleteOverWhatWasRead_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("otherDoes");
    QTest::addColumn<bool>("refused");
    for (const auto &edition : editionNames()) {
        QTest::addRow("%s, renamed there", edition.second)
            << int(edition.first) << "update orxL.inspector set LNAME='Zupan' where ID=?" << true;
        // Refused here, although a Save with the same change passes when it only renames: a
        // deletion would take the other's change along with the row, whereas the rename leaves it
        // alone.
        QTest::addRow("%s, deactivated there", edition.second)
            << int(edition.first) << "update orxL.inspector set STATUS=0 where ID=?" << true;
        // A row the other deleted is gone, as this Delete asked.
        QTest::addRow("%s, deleted there", edition.second)
            << int(edition.first) << "delete from orxL.inspector where ID=?" << false;
    }
}

// Another workstation changes the inspector between this dialog's read and its Delete: a row
// changed since is not deleted, the refusal is said, and the dialog shows the row as stored.
void TestDialogInspector::deleteOverWhatWasRead()
{
    QFETCH(int, edition);
    QFETCH(QString, otherDoes);
    QFETCH(bool, refused);
    NovakSelected selected(edition);
    QVERIFY2(selected.station.isReady(), qPrintable(selected.station.errorText()));
    QVERIFY(selected.other.exec(otherDoes, { selected.novak }));
    DialogInspector &dialog = *selected.dialog;
    // Read after the other's change and before the click, so it is the state that the Delete must
    // leave. For the row deleted there it is an empty result, and the later read must be empty as
    // well.
    const QAny expected = storedRow(selected.novak);
    TestSupport::bannerMessages();
    QTest::mouseClick(button(dialog, "toolButtonDEL"), Qt::LeftButton);
    QCOMPARE(storedRow(selected.novak).toJson(), expected.toJson());
    const QString changed = QString::fromUtf8(ChangedElsewhere);
    const QStringList said = TestSupport::bannerMessages();
    QCOMPARE(said.contains(changed), refused);
    if (!refused) {
        // An inspector already gone is no reason for a message: the banner stays empty and the row
        // disappears from the list.
        QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('|'))));
        QCOMPARE(rowOf(dialog, selected.novak), -1);
        return;
    }
    // A refused Delete must leave the inspector listed, and the fields must show the other's
    // values, not those read before.
    QVERIFY(rowOf(dialog, selected.novak) >= 0);
    QCOMPARE(child<QLineEdit>(dialog, "lineEditLname")->text(),
             expected.value(QStringLiteral("LNAME")).toString());
    QCOMPARE(child<QCheckBox>(dialog, "checkBoxAct")->isChecked(),
             expected.value(QStringLiteral("STATUS")).toLongLong() > 0);
}

// A name longer than its field takes is kept whole, refused at the field, and not stored.
void TestDialogInspector::longNameKeptAndRefused()
{
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(false);
    const qint64 novak = addInspector({ "Janez", "Novak", "abc", false, "", 1 });
    DialogInspector dialog(nullptr);
    dialog.show();
    clickRow(dialog, rowOf(dialog, novak));
    // 150 characters against a limit of 32, so the text can be kept whole only if the field itself
    // does not cut what is typed.
    const QString longName(150, QLatin1Char('a'));
    typeInto(dialog, "lineEditLname", longName);
    QTest::mouseClick(button(dialog, "toolButtonUPD"), Qt::LeftButton);
    QLineEdit *name = child<QLineEdit>(dialog, "lineEditLname");
    QCOMPARE(name->text(), longName);
    QCOMPARE(name->toolTip(), QString::fromUtf8("Največ 32 znakov"));
    QCOMPARE(storedRow(novak).value(QStringLiteral("LNAME")).toString(), QStringLiteral("Novak"));
    QVERIFY(sysMsgStrip()->holdsMessage(
        QString::fromUtf8("Preglednik ni shranjen: popravite označena polja.")));
}

void TestDialogInspector::closeAsksBeforeDroppingEdits_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("stored");
    // NoButton stands for no answer prepared, as no question is expected in this row. In the other
    // rows the answer decides whether the window closes and which name is stored.
    QTest::newRow("nothing edited") << false << int(QMessageBox::NoButton) << true << "Novak";
    QTest::newRow("cancel") << true << int(QMessageBox::Cancel) << false << "Novak";
    QTest::newRow("discard") << true << int(QMessageBox::Discard) << true << "Novak";
    QTest::newRow("save") << true << int(QMessageBox::Save) << true << "Kranjc";
}

// Escape closes at once when nothing was typed; otherwise it asks to save, throw away or go on.
void TestDialogInspector::closeAsksBeforeDroppingEdits()
{
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QString, stored);
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(false);
    const qint64 novak = addInspector({ "Janez", "Novak", "abc", false, "", 1 });
    DialogInspector dialog(nullptr);
    dialog.show();
    // The key press goes to the dialog's window, so the test waits until it is really on the
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    clickRow(dialog, rowOf(dialog, novak));
    if (edited)
        typeInto(dialog, "lineEditLname", QStringLiteral("Kranjc"));
    Prompt::setNextAnswer(QMessageBox::StandardButton(answer));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.isVisible(), !closed);
    // The question must have been asked exactly when a name was typed. Merely selecting a row is
    // not an edit.
    QCOMPARE(Prompt::lastText() == QStringLiteral("Spremembe niso shranjene. Jih shranim?"),
             edited);
    QCOMPARE(storedRow(novak).value(QStringLiteral("LNAME")).toString(), stored);
    Prompt::setNextAnswer(QMessageBox::NoButton);
}

void TestDialogInspector::newSaveDelete()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    shortenWaits(station);
    LoginFixtures::setAdministrator(false);
    const qint64 novak = addInspector({ "Janez", "Novak", "abc", false, "1234567890", 2 });
    const qint64 kos = addInspector({ "Ana", "Kos", "kos123", false, "", 1 });

    DialogInspector dialog(nullptr);
    dialog.show();
    QCOMPARE(table(dialog)->rowCount(), 2);
    QCOMPARE(table(dialog)->horizontalHeaderItem(3)->text(), QStringLiteral("Stanje"));
    // Nothing has been selected yet, so there is no row to which a Save could belong.
    QVERIFY(!button(dialog, "toolButtonUPD")->isEnabled());

    // Save keeps the card code, a status other than 1 and the password left empty.
    clickRow(dialog, rowOf(dialog, novak));
    QVERIFY(child<QCheckBox>(dialog, "checkBoxAct")->isChecked());
    QVERIFY(button(dialog, "toolButtonUPD")->isEnabled());
    typeInto(dialog, "lineEditLname", QStringLiteral("O'Brien"));
    QTest::mouseClick(button(dialog, "toolButtonUPD"), Qt::LeftButton);
    QAny row = storedRow(novak);
    QCOMPARE(row.value(QStringLiteral("LNAME")).toString(), QStringLiteral("O'Brien"));
    QCOMPARE(row.value(QStringLiteral("CODE")).toString(), QStringLiteral("1234567890"));
    QCOMPARE(row.value(QStringLiteral("STATUS")).toLongLong(), qint64(2));
    QVERIFY(PasswordHash::matches(QStringLiteral("abc"), storedPass(novak)));
    // The list must show the new name as well, which needs a refresh after the Save. The
    // apostrophe in the name also shows that the text reaches the statement as a value and does
    // not end a string in it.
    QCOMPARE(table(dialog)->item(rowOf(dialog, novak), 2)->text(), QStringLiteral("O'Brien"));

    // New: "N.N." with no password, loaded at once; then given a password and made active.
    QTest::mouseClick(button(dialog, "toolButtonNew"), Qt::LeftButton);
    QCOMPARE(table(dialog)->rowCount(), 3);
    QCOMPARE(child<QLineEdit>(dialog, "lineEditFname")->text(), QStringLiteral("N.N."));
    // The new inspector is the third row of the list, index 2. Its ID is above the one added last,
    // so it is a new row and not an older one taken up again.
    const qint64 added = table(dialog)->item(2, 0)->text().toLongLong();
    QVERIFY(added > kos);
    typeInto(dialog, "lineEditLname", QStringLiteral("Zupan"));
    typePasswords(dialog, QStringLiteral("zup4n"), QStringLiteral("zup4n"));
    // click() reverses the box. The status of 1 checked below therefore also shows that a new
    // inspector starts out inactive.
    child<QCheckBox>(dialog, "checkBoxAct")->click();
    QTest::mouseClick(button(dialog, "toolButtonUPD"), Qt::LeftButton);
    QVERIFY(PasswordHash::isHash(storedPass(added)));
    QCOMPARE(storedRow(added).value(QStringLiteral("STATUS")).toLongLong(), qint64(1));
    QCOMPARE(storedRow(added).value(QStringLiteral("CODE")).toString(), QString());

    // Unticking writes 0; the inspector can no longer log in.
    clickRow(dialog, rowOf(dialog, kos));
    child<QCheckBox>(dialog, "checkBoxAct")->click();
    QTest::mouseClick(button(dialog, "toolButtonUPD"), Qt::LeftButton);
    // A box unticked by hand writes 0 whatever number was there before, unlike a box left alone,
    // which keeps a 2.
    QCOMPARE(storedRow(kos).value(QStringLiteral("STATUS")).toLongLong(), qint64(0));

    QCOMPARE(loginId(QStringLiteral("abc")), int(novak));
    QCOMPARE(loginId(QStringLiteral("zup4n")), int(added));
    // The password is the right one and its hash is still stored; the status of 0 alone keeps the
    // inspector out.
    QCOMPARE(loginId(QStringLiteral("kos123")), -1);

    clickRow(dialog, rowOf(dialog, novak));
    QTest::mouseClick(button(dialog, "toolButtonDEL"), Qt::LeftButton);
    QCOMPARE(table(dialog)->rowCount(), 2);
    QCOMPARE(rowOf(dialog, novak), -1);
    QCOMPARE(loginId(QStringLiteral("abc")), -1);
    // The deleted inspector was the selected one. With no selection left, a second Delete has
    // nothing to act on.
    QVERIFY(!button(dialog, "toolButtonDEL")->isEnabled());
}

void TestDialogInspector::stateAndAdministratorAsWords_data()
{
    // Both flags are QVariant and not int because the last row needs a NULL, which an invalid
    // QVariant gives when it is bound.
    QTest::addColumn<QVariant>("status");
    QTest::addColumn<QVariant>("admin");
    QTest::addColumn<QString>("shownStatus");
    QTest::addColumn<QString>("shownAdmin");
    QTest::newRow("active") << QVariant(1) << QVariant(0) << "Aktiven"
                            << "Ne";
    QTest::newRow("inactive administrator") << QVariant(0) << QVariant(1) << "Neaktiven"
                                            << "Da";
    // Words go by zero and not zero, so 2 reads like 1 in both columns.
    QTest::newRow("other numbers") << QVariant(2) << QVariant(2) << "Aktiven"
                                   << "Da";
    QTest::newRow("never set") << QVariant() << QVariant() << ""
                               << "";
}

// The list reads words for the flags; a click still loads the row by its ID.
void TestDialogInspector::stateAndAdministratorAsWords()
{
    QFETCH(QVariant, status);
    QFETCH(QVariant, admin);
    QFETCH(QString, shownStatus);
    QFETCH(QString, shownAdmin);
    TestStation station { TestStation::Field };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(false);
    const qint64 novak = addInspector({ "Janez", "Novak", "abc", false, "", 1 });
    // A second statement is needed since addInspector() writes ADMIN as 0 and takes the status as
    // an int, which cannot be NULL.
    QVERIFY(
        dbAccess()->exec(QStringLiteral("update orxL.inspector set STATUS=?, ADMIN=? where ID=?"),
                         { status, admin, novak }));
    DialogInspector dialog(nullptr);
    dialog.show();
    const int row = rowOf(dialog, novak);
    QVERIFY(row >= 0);
    QCOMPARE(table(dialog)->item(row, 3)->text(), shownStatus);
    QCOMPARE(table(dialog)->item(row, 4)->text(), shownAdmin);
    clickRow(dialog, row);
    QCOMPARE(child<QLineEdit>(dialog, "lineEditLname")->text(), QStringLiteral("Novak"));
    // A NULL becomes 0 through toInt(), so for the row that was never set the list shows an empty
    // text and the box is unticked.
    QCOMPARE(child<QCheckBox>(dialog, "checkBoxAdmin")->isChecked(), admin.toInt() != 0);
}

void TestDialogInspector::passwordRule_data()
{
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("pass2");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("refusal");
    // Left null on purpose. The test reads a null refusal as "must be stored", while the "" of
    // other rows is empty but not null and means that nothing is stored and no refusal is said.
    // Writing "" in place of this variable would turn the expectation round.
    const QString saved;
    // Whose password it is, is not told.
    const QString taken = QStringLiteral("Tega gesla ni mogoče uporabiti: izberite drugo!");
    const QString tooShort = QStringLiteral("Geslo je prekratko: najmanj 3 znakov.");
    const QString differ = QStringLiteral("Novo geslo in potrditev gesla nista enaka!");
    // Ana's own is "kos123"; Novak's "abc" is hashed, Zupan's "zupan9" a plain text that the
    // station's next opening hashes. The station administrator's is "postaja1", the global
    // one's "Glavno1!".
    QTest::newRow("empty is unchanged") << ""
                                        << ""
                                        << ""
                                        << "";
    QTest::newRow("too short") << "ab"
                               << "ab" << tooShort << "";
    QTest::newRow("differ") << "xyz"
                            << "xyw" << differ << "";
    QTest::newRow("differ in case") << "Xyz1"
                                    << "xyz1" << differ << "";
    QTest::newRow("new") << "x y'z"
                         << "x y'z"
                         << "" << saved;
    QTest::newRow("equal to another") << "abc"
                                      << "abc"
                                      << "" << taken;
    // A beginning counts as taken too: the first three characters of this text are another
    // inspector's whole password.
    QTest::newRow("begins with another") << "abcdef"
                                         << "abcdef"
                                         << "" << taken;
    QTest::newRow("begins with a plain one") << "zupan9x"
                                             << "zupan9x"
                                             << "" << taken;
    // The reverse case, a new password that is the beginning of a stored one. It is tried with the
    // inspector whose password is stored as plain text, where the beginning can be seen.
    QTest::newRow("a plain one begins with it") << "zupa"
                                                << "zupa"
                                                << "" << taken;
    // Two shared characters are not a collision: neither password is the beginning of the other.
    QTest::newRow("begins like another") << "abX"
                                         << "abX"
                                         << "" << saved;
    // The edited inspector's own password is left out of the comparison, otherwise nobody could
    // enter the same one again.
    QTest::newRow("own again") << "kos123"
                               << "kos123"
                               << "" << saved;
    QTest::newRow("station administrator's") << "postaja1"
                                             << "postaja1"
                                             << "" << taken;
    QTest::newRow("global administrator's") << "Glavno1!"
                                            << "Glavno1!"
                                            << "" << taken;
    // Administrators' passwords are compared whole. This is the station administrator's with one
    // character added and it is free, whereas the same addition to an inspector's password is
    // refused.
    QTest::newRow("begins like an administrator's") << "postaja12"
                                                    << "postaja12"
                                                    << "" << saved;
}

void TestDialogInspector::passwordRule()
{
    QFETCH(QString, pass);
    QFETCH(QString, pass2);
    QFETCH(QString, note);
    QFETCH(QString, refusal);
    // Must be isNull() and not isEmpty(): rows that end at the note, and the one with empty
    // fields, have an empty refusal and still must not store anything.
    const bool saved = refusal.isNull();
    const bool enabled = note.isEmpty();
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    shortenWaits(station);
    LoginFixtures::setAdministrator(false);
    // The two administrators' hashes live in different places, the station's in the local
    // configuration and the global one's in the global configuration. Both have to be there for
    // the rows that try them.
    QVERIFY(setLocalConfig(QStringLiteral("STATPASS"), PasswordHash::make("postaja1")));
    QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"), PasswordHash::make("Glavno1!")));
    const qint64 novak = addInspector({ "Janez", "Novak", "abc", false, "", 1 });
    const qint64 kos = addInspector({ "Ana", "Kos", "kos123", false, "", 1 });
    addInspector({ "Peter", "Zupan", "zupan9", true, "", 1 });
    const QString before = storedPass(kos);

    DialogInspector dialog(nullptr);
    dialog.show();
    clickRow(dialog, rowOf(dialog, kos));
    typePasswords(dialog, pass, pass2);
    QCOMPARE(button(dialog, "toolButtonUPD")->isEnabled(), enabled);
    QCOMPARE(isRed(dialog), !enabled);
    QCOMPARE(passNote(dialog), note);
    // A note under the fields means that Save is off, so there is no stored result and no refusal
    // to look at.
    if (!enabled)
        return;
    QTest::mouseClick(button(dialog, "toolButtonUPD"), Qt::LeftButton);
    const QString after = storedPass(kos);
    if (saved) {
        QVERIFY(PasswordHash::isHash(after));
        QVERIFY(PasswordHash::matches(pass, after));
        QCOMPARE(loginId(pass), int(kos));
    } else {
        QCOMPARE(after, before);
    }
    if (!refusal.isEmpty()) {
        QCOMPARE(sysMsgStrip()->currentMessage(), refusal);
        QVERIFY(isRed(dialog));
    }
    // Everyone still logs in with his own password, and only as himself; a plain text logs
    // nobody in.
    QCOMPARE(loginId(QStringLiteral("abc")), int(novak));
    QCOMPARE(loginId(QStringLiteral("zupan9")), -1);
    // The edited inspector gets in with the new password if it was stored and with the old one if
    // it was not, so both outcomes end with a working login.
    QCOMPARE(loginId(saved ? pass : QStringLiteral("kos123")), int(kos));
}

namespace {
// Kept outside the function below because a Qt message handler is a plain function pointer and
// cannot carry a list of its own.
QStringList capturedLines;
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    capturedLines << text;
}
} // namespace

void TestDialogInspector::noPasswordShownOrLogged()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(false);
    // Stored as plain text, so the row that the dialog reads contains the readable password: a
    // line that logged the row would be caught.
    const qint64 kos = addInspector({ "Ana", "Kos", "kos123", true, "", 1 });
    // Switches on the program's own categories in full, so that lines which are normally silent
    // are searched too.
    QLoggingCategory::setFilterRules(QStringLiteral("orx.*=true"));
    capturedLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);

    DialogInspector dialog(nullptr);
    dialog.show();
    clickRow(dialog, rowOf(dialog, kos));
    // Just remembered here and checked after the handler is restored. A failing QVERIFY leaves the
    // function at once and would leave the capturing handler installed for the tests that follow.
    const bool editsEmpty = child<QLineEdit>(dialog, "lineEditPass")->text().isEmpty()
        && child<QLineEdit>(dialog, "lineEditPass2")->text().isEmpty();
    typePasswords(dialog, QStringLiteral("skrivno77"), QStringLiteral("skrivno77"));
    QTest::mouseClick(button(dialog, "toolButtonUPD"), Qt::LeftButton);

    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(editsEmpty);
    QVERIFY(PasswordHash::matches(QStringLiteral("skrivno77"), storedPass(kos)));
    // An empty list would pass the loop below without proving anything.
    QVERIFY(!capturedLines.isEmpty());
    // Takes the stored text from behind its third "$" to the end, so a logged line is caught even
    // if it holds that part without what stands before it.
    const QString hash = storedPass(kos).section(QLatin1Char('$'), 3);
    for (const QString &line : qAsConst(capturedLines)) {
        QVERIFY2(!line.contains(QLatin1String("skrivno77")), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("kos123")), qPrintable(line));
        QVERIFY2(!line.contains(hash), qPrintable(line));
    }
}

// With no other inspector the collision check reads no rows: the password is free.
void TestDialogInspector::onlyInspectorGetsNewPassword()
{
    QFETCH(int, edition);
    TestStation station { TestStation::Edition(edition) };
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    shortenWaits(station);
    LoginFixtures::setAdministrator(false);
    // Makes sure that the one inspector added next is the only one, whatever the table held
    // before.
    QVERIFY(dbAccess()->exec(QStringLiteral("delete from orxL.inspector")));
    const qint64 kos = addInspector({ "Ana", "Kos", "kos123", false, "", 1 });

    DialogInspector dialog(nullptr);
    dialog.show();
    clickRow(dialog, rowOf(dialog, kos));
    typePasswords(dialog, QStringLiteral("novo-geslo"), QStringLiteral("novo-geslo"));
    QTest::mouseClick(button(dialog, "toolButtonUPD"), Qt::LeftButton);
    QVERIFY(PasswordHash::matches(QStringLiteral("novo-geslo"), storedPass(kos)));
    QCOMPARE(loginId(QStringLiteral("novo-geslo")), int(kos));
}

// Trying administrator passwords as an inspector's new one is no quicker than the login: each
// check counts as a wrong try of the editing user's own count, a check while it waits is not
// made, and the event log notes each check without the text. The checks delay no login at the
// window.
void TestDialogInspector::newPasswordChecksWaitLikeLogins()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Long enough for the second Save to fall into the wait after the first, and short enough to
    // be waited out further down.
    station.setSetting(QStringLiteral("LOGIN/RETRYWAITMS"), 2000);
    LoginFixtures::setAdministrator(false);
    QVERIFY(setGlobalConfig(QStringLiteral("ADMIN"), PasswordHash::make("Glavno1!")));
    const qint64 kos = addInspector({ "Ana", "Kos", "kos123", false, "", 1 });
    DialogInspector dialog(nullptr);
    dialog.show();
    // Clicks the row again before typing, so each attempt starts from the inspector as stored,
    // with the password fields filled anew.
    const auto save = [&dialog, kos](const QString &pass) {
        clickRow(dialog, rowOf(dialog, kos));
        typePasswords(dialog, pass, pass);
        QTest::mouseClick(button(dialog, "toolButtonUPD"), Qt::LeftButton);
    };
    // The banner shows its messages in turn: the refusals are read from the event log.
    const QString waiting = QStringLiteral(
        "Geslo ni preverjeno: po zavrnjenem geslu počakajte še _ s in shranite znova.");
    const QString taken = QStringLiteral("Tega gesla ni mogoče uporabiti: izberite drugo!");

    // This password is free and is stored. The check behind it is counted all the same, and that
    // starts the wait which the next attempt runs into.
    save(QStringLiteral("ugib-1"));
    QVERIFY(PasswordHash::matches(QStringLiteral("ugib-1"), storedPass(kos)));
    save(QStringLiteral("Glavno1!"));
    // The counts that the login window goes by are still at zero, because the editor's checks are
    // kept under account names of their own.
    for (const char *account : { "ADMIN", "STATPASS", "inspectors" })
        QCOMPARE(LoginBackoff().remainingMs({ QLatin1String(account) }), 0);
    QTRY_COMPARE(PictFixtures::logTexts(waiting).size(), 1);
    // The password tried is in fact an administrator's, but the dialog must not say so: during the
    // wait the comparison is not made, so its result cannot be learnt.
    QVERIFY(PictFixtures::logTexts(taken).isEmpty());
    QVERIFY(PasswordHash::matches(QStringLiteral("ugib-1"), storedPass(kos)));
    {
        // The login window takes the very password the editor was just made to wait for, which
        // shows that the two waits are separate.
        DialogLogin window;
        window.resetLogin();
        window.show();
        window.findChild<QLineEdit *>(QStringLiteral("lineEditUser"))->setText("qupiv");
        QLineEdit *field = window.findChild<QLineEdit *>(QStringLiteral("lineEditPass"));
        field->setText(QStringLiteral("Glavno1!"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(window.isLoggedIn(), EventWaitMs);
    }
    // The login at the window put another user in place, so the editing administrator is set again
    // before the dialog is used further.
    LoginFixtures::setAdministrator(false);

    // The editor has one count for each of the three kinds of password it compares with. The next
    // Save is made once none of them is waiting any more.
    QStringList editor;
    for (const char *account : { "inspectors", "STATPASS", "ADMIN" })
        editor << LoginBackoff::editorAccount(QLatin1String(account));
    QTRY_COMPARE_WITH_TIMEOUT(LoginBackoff().remainingMs(editor), 0, EventWaitMs);
    save(QStringLiteral("Glavno1!"));
    QTRY_COMPARE(PictFixtures::logTexts(taken).size(), 1);
    QVERIFY(PasswordHash::matches(QStringLiteral("ugib-1"), storedPass(kos)));
    // Two entries for three attempts: the one made during the wait was not a check and is not
    // counted. The log therefore numbers the checks, not the presses of Save.
    QCOMPARE(PictFixtures::logTexts(QStringLiteral("Novo geslo preglednika%")),
             QStringList(
                 { QStringLiteral("Novo geslo preglednika %1 preverjeno (1. zapored)").arg(kos),
                   QStringLiteral("Novo geslo preglednika %1 preverjeno (2. zapored)").arg(kos) }));
    QVERIFY(PictFixtures::logTexts(QStringLiteral("%Glavno1!%")).isEmpty());
    QVERIFY(PictFixtures::logTexts(QStringLiteral("%ugib%")).isEmpty());
}

// The editor's checks are counted per account compared with, not per editing user: another
// administrator's check waits on the first one's.
void TestDialogInspector::newPasswordChecksCountedPerAccount()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // A whole minute, so that the second Save falls into the wait even on a slow machine.
    station.setSetting(QStringLiteral("LOGIN/RETRYWAITMS"), 60000);
    LoginFixtures::setAdministrator(false);
    const qint64 kos = addInspector({ "Ana", "Kos", "kos123", false, "", 1 });
    DialogInspector dialog(nullptr);
    dialog.show();
    const auto save = [&dialog, kos](const QString &pass) {
        clickRow(dialog, rowOf(dialog, kos));
        typePasswords(dialog, pass, pass);
        QTest::mouseClick(button(dialog, "toolButtonUPD"), Qt::LeftButton);
    };
    save(QStringLiteral("ugib-1"));
    QVERIFY(PasswordHash::matches(QStringLiteral("ugib-1"), storedPass(kos)));
    // Changes the editing user between the two attempts while the dialog stays open. The wait must
    // still apply, or changing the user would be a way to start counting anew.
    LoginFixtures::setAdministrator(true);
    save(QStringLiteral("ugib-2"));
    // Uses "%" and not "_" for the seconds, since with a wait of a minute they can have two
    // digits.
    QTRY_COMPARE(PictFixtures::logTexts(QStringLiteral(
                     "Geslo ni preverjeno: po zavrnjenem geslu počakajte še % s in shranite znova."))
                     .size(),
                 1);
    QVERIFY(PasswordHash::matches(QStringLiteral("ugib-1"), storedPass(kos)));
}

// The check of a new password hashes its beginnings against every inspector's: the window
// serves meanwhile, with its controls off and the note saying so, and the password is stored
// once the check is over.
void TestDialogInspector::newPasswordCheckLeavesWindowServing()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(false);
    for (int i = 0; i < 8; ++i) {
        const QString pass
            = PasswordHash::make(QStringLiteral("geslo-%1").arg(i), PasswordHash::Use::InTurn);
        // The text is already a hash, so it is added with legacy set to true; otherwise it would
        // be hashed a second time.
        QVERIFY(addInspector({ "Ana", QStringLiteral("Kos%1").arg(i), pass, true, "", 1 }) > 0);
    }
    const qint64 kos = addInspector({ "Ana", "Kos", "kos123", false, "", 1 });
    DialogInspector dialog(nullptr);
    dialog.show();
    clickRow(dialog, rowOf(dialog, kos));
    // Twenty characters give many beginnings to hash, and with nine inspectors in the table the
    // check lasts long enough to be observed.
    const QString password = QStringLiteral("dvajsetznakovdolgo20");
    typePasswords(dialog, password, password);
    // A timer of the window's thread that fires while Save is pressed finds the check under way.
    bool served = false;
    QString noteWhileServed;
    // A timer of 0 ms fires as soon as this thread handles events again. It can run during the
    // click only if the dialog lets events through while the check is working.
    QTimer::singleShot(0, &dialog, [&] {
        served = true;
        noteWhileServed = passNote(dialog);
        // A failure in here returns from the lambda alone; the test goes on but is recorded as
        // failed.
        QVERIFY(!dialog.isEnabled());
    });
    QTest::mouseClick(button(dialog, "toolButtonUPD"), Qt::LeftButton);
    // Tells a timer that has not run yet from one that has: a dialog that blocked the thread would
    // come back from the click with served still false.
    QVERIFY2(served, "the window did not serve during the check");
    QCOMPARE(noteWhileServed, QString::fromUtf8("Geslo se preverja …"));
    QVERIFY(dialog.isEnabled());
    QVERIFY(PasswordHash::matches(password, storedPass(kos)));
    QCOMPARE(passNote(dialog), QString());
}

// A stored hash of more rounds than the login checks logs nobody in: the editor does not hash
// the new password's beginnings at its rounds, and the password is free.
void TestDialogInspector::slowHashNotCompared()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(false);
    // Takes the largest number of rounds the hash allows. The new password typed below is the same
    // text, so it would be refused as taken if this hash were compared.
    const QString slow = PasswordHash::make(QStringLiteral("pocasno-1"), PasswordHash::mostRounds);
    QVERIFY(!slow.isEmpty());
    addInspector({ "Janez", "Novak", slow, true, "", 1 });
    const qint64 kos = addInspector({ "Ana", "Kos", "kos123", false, "", 1 });
    DialogInspector dialog(nullptr);
    dialog.show();
    clickRow(dialog, rowOf(dialog, kos));
    typePasswords(dialog, QStringLiteral("pocasno-1"), QStringLiteral("pocasno-1"));
    QTest::mouseClick(button(dialog, "toolButtonUPD"), Qt::LeftButton);
    // Retried for a while, as the password may be stored some time after the click has returned.
    QTRY_VERIFY(PasswordHash::matches(QStringLiteral("pocasno-1"), storedPass(kos)));
}

void TestDialogInspector::inspectorAdministratorSeesOwnRow()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(false);
    addInspector({ "Janez", "Novak", "abc", false, "", 1 });
    const qint64 kos = addInspector({ "Ana", "Kos", "kos123", false, "", 1 });
    // Administrator of inspectors only, and logged in as one of the two inspectors added. The ID
    // is what limits the list to that one row.
    CurrentUser user;
    user.loggedIn = true;
    user.id = int(kos);
    user.inspectorAdmin = true;
    setCurrentUser(user);

    DialogInspector dialog(nullptr);
    dialog.show();
    QCOMPARE(table(dialog)->rowCount(), 1);
    // Pressed to show that it has no effect for such a user: the list keeps its single row, and
    // that row stays loaded.
    QTest::mouseClick(button(dialog, "toolButtonNew"), Qt::LeftButton);
    QCOMPARE(table(dialog)->rowCount(), 1);
    QCOMPARE(table(dialog)->item(0, 0)->text().toLongLong(), kos);
    QCOMPARE(child<QLineEdit>(dialog, "lineEditLname")->text(), QStringLiteral("Kos"));
}

void TestDialogInspector::refusedWithoutRights()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(false);
    addInspector({ "Janez", "Novak", "abc", false, "", 1 });
    // Logged in but with neither administrator flag set, so the list stays empty and the refusal
    // is on the banner as soon as the dialog is constructed.
    CurrentUser user;
    user.loggedIn = true;
    user.id = 1;
    setCurrentUser(user);

    DialogInspector dialog(nullptr);
    QCOMPARE(table(dialog)->rowCount(), 0);
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Za to nimate pravic!"));
    // A way out for the test: exec() should come back at once as rejected. If the dialog stayed
    // open, this would close it after five seconds as accepted and the comparison would fail
    // instead of hanging.
    QTimer::singleShot(5000, &dialog, &QDialog::accept);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

void TestDialogInspector::textsNotCut()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(false);
    addInspector({ "Janez", "Novak", "abc", false, "", 1 });
    // The status of 0 brings the longer word for an inactive inspector into the list, so both
    // words are measured.
    addInspector({ "Ana", "Kos", "kos123", false, "", 0 });
    DialogInspector dialog(nullptr);
    dialog.show();
    // Loads an inspector so that the fields are measured with text in them and with their controls
    // on.
    clickRow(dialog, 0);
    // Has to come before the measuring, which needs the final sizes of the widgets.
    LayoutCheck::settle(&dialog);
    QCOMPARE(LayoutCheck::cutTexts(&dialog), QStringList());
}

QTEST_MAIN(TestDialogInspector)
#include "tst_dialoginspector.moc"
