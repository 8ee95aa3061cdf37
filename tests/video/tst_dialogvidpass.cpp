#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "security/passwordhash.h"
#include "servercon.h"
#include "stationfileaway.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "video/dialogvidpass.h"
#include "video/dialogvidpassupd.h"
#include "widgets/prompt.h"
#include "writeoutcome.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

namespace {

const char Password[] = "Sl1ke'Voz";

QLineEdit *field(QDialog &dialog, const char *name = "lineEdit")
{
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}

QRadioButton *reasonButton(QDialog &dialog, int index)
{
    return dialog.findChildren<QRadioButton *>().value(index);
}

// A dialog shown as exec() would show it, once the delay of earlier wrong entries has passed.
bool showReady(QDialog &dialog)
{
    dialog.show();
    return QTest::qWaitFor([&] { return field(dialog)->isEnabled(); }, EventWaitMs);
}

QString storedVidPass()
{
    return getLocalConfig(QStringLiteral("VIDPASS"));
}

// The picture-access log's rows, "LTYPE LTEXT" each.
QStringList vidLogRows()
{
    QStringList rows;
    const QAny found
        = dbAccess()->query(QStringLiteral("select LTYPE, LTEXT from orxL.vidlogs order by ID"));
    for (int i = 0; i < found.size(); ++i)
        rows << found.value(i).value("LTYPE").toString() + QLatin1Char(' ')
                + found.value(i).value("LTEXT").toString();
    return rows;
}

void typeAndReturn(QDialog &dialog, const QString &text)
{
    QTest::keyClicks(field(dialog), text);
    QTest::keyClick(field(dialog), Qt::Key_Return);
}

} // namespace

class TestDialogVidPass : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void checkedOnReturnOnly();
    void editsAreNoTries();
    void reasonOfTheMoment();
    void returnRefuses();
    void unreadOnReturnIsNoWrongTry();
    void unsetRefuses_data();
    void unsetRefuses();
    void unreadPasswordIsNotUnset();
    void plainTextIsNoPassword();
    void newPasswordLength_data();
    void newPasswordLength();
    void confirmationMustMatch();
    void unsetPasswordCanBeSet();
    void changeNeedsCurrentPassword();
    void unreadPasswordIsNoUnsetOne();
    void changeSaysWhatIsStored_data();
    void changeSaysWhatIsStored();
    void growingDelay();

private:
    // The test's station made anew in the network edition, its picture password Password.
    bool networkStation();

    std::unique_ptr<TestStation> station;
};

void TestDialogVidPass::init()
{
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("VIDPASS"), PasswordHash::make(Password)));
    // Wrong tries of an earlier case count for this process too.
    QTRY_VERIFY_WITH_TIMEOUT(vidPassRetryDelayMs() == 0, EventWaitMs);
}

void TestDialogVidPass::cleanup()
{
    station.reset();
}

bool TestDialogVidPass::networkStation()
{
    station.reset();
    station = std::make_unique<TestStation>(TestStation::Network);
    return station->isReady()
        && setLocalConfig(QStringLiteral("VIDPASS"), PasswordHash::make(Password));
}

// The password is checked on Return, not on the keystroke that completes it.
void TestDialogVidPass::checkedOnReturnOnly()
{
    DialogVidPass dialog(nullptr);
    QVERIFY(showReady(dialog));
    QTest::keyClicks(field(dialog), QString::fromUtf8(Password));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.isVisible());
    QTest::keyClick(field(dialog), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.reason(), QStringLiteral("Interni nadzor"));
    QCOMPARE(vidLogRows(), QStringList());
}

// Many texts tried without Return are no tries: none is checked, none opens, nothing is logged.
void TestDialogVidPass::editsAreNoTries()
{
    DialogVidPass dialog(nullptr);
    QVERIFY(showReady(dialog));
    for (int i = 0; i < 50; ++i)
        field(dialog)->setText(QStringLiteral("ugib%1").arg(i));
    field(dialog)->setText(QString::fromUtf8(Password));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(vidPassRetryDelayMs(), 0);
}

void TestDialogVidPass::reasonOfTheMoment()
{
    DialogVidPass dialog(nullptr);
    QVERIFY(showReady(dialog));
    reasonButton(dialog, 3)->click();
    typeAndReturn(dialog, QString::fromUtf8(Password));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.reason(), QStringLiteral("Zahteva sodišča ali policije"));
}

// A wrong Return closes the dialog and goes to the picture-access log, without the typed text.
void TestDialogVidPass::returnRefuses()
{
    DialogVidPass dialog(nullptr);
    QVERIFY(showReady(dialog));
    reasonButton(dialog, 2)->click();
    typeAndReturn(dialog, QStringLiteral("napacno"));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.reason(), QStringLiteral("Interni nadzor"));
    QVERIFY(sysMsgStrip()->holdsMessage(
        QString::fromUtf8("Napačno geslo za slike vozil; slike niso odprte.")));
    QCOMPARE(vidLogRows().size(), 1);
    QVERIFY2(vidLogRows().first().startsWith(
                 QStringLiteral("PASS Napačno geslo za slike vozil (1. zapored)")),
             qPrintable(vidLogRows().first()));
    QVERIFY(!vidLogRows().first().contains(QLatin1String("napacno")));
}

// A password that could not be read on Return is no wrong one: the banner says why the pictures
// stay closed, and no wrong try is counted or makes the next one wait.
void TestDialogVidPass::unreadOnReturnIsNoWrongTry()
{
    DialogVidPass dialog(nullptr);
    QVERIFY(showReady(dialog));
    sysMsgStrip()->onClearMsg();
    {
        StationFileAway away(QStringLiteral("orxL"));
        QVERIFY(away.isAway());
        typeAndReturn(dialog, QString::fromUtf8(Password));
    }
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(sysMsgStrip()->holdsMessage(
        TestStation::readFailedSaid(TestStation::Field, "slike niso odprte.")));
    QVERIFY(!sysMsgStrip()->holdsMessage(
        QString::fromUtf8("Napačno geslo za slike vozil; slike niso odprte.")));
    QCOMPARE(vidLogRows(), QStringList());
    QCOMPARE(vidPassRetryDelayMs(), 0);
}

void TestDialogVidPass::unsetRefuses_data()
{
    QTest::addColumn<bool>("row");
    QTest::newRow("empty value") << true;
    QTest::newRow("no row") << false;
}

void TestDialogVidPass::unsetRefuses()
{
    QFETCH(bool, row);
    if (row)
        QVERIFY(setLocalConfig(QStringLiteral("VIDPASS"), QString()));
    else
        QVERIFY(station->access()->exec(QStringLiteral("delete from orxL.config where KEY=?"),
                                        { QStringLiteral("VIDPASS") }));
    QVERIFY(isVidPassSet() == false);
    QVERIFY(vidPassMatches(QString()) == false);
    QVERIFY(vidPassMatches(QStringLiteral(" ")) == false);
    DialogVidPass dialog(nullptr);
    Prompt::setNextAnswer(QMessageBox::Ok);
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(Prompt::lastText(), QStringLiteral("Geslo za slike ni nastavljeno!"));
}

// A password that could not be read is not "not set": the banner says what happened and no
// dialog asks; once it reads again, the dialog asks for it.
void TestDialogVidPass::unreadPasswordIsNotUnset()
{
    sysMsgStrip()->onClearMsg();
    {
        StationFileAway away(QStringLiteral("orxL"));
        QVERIFY(away.isAway());
        QVERIFY(!isVidPassSet().has_value());
        DialogVidPass dialog(nullptr);
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(sysMsgStrip()->holdsMessage(
            TestStation::readFailedSaid(TestStation::Field, "slike niso odprte.")));
    }
    QVERIFY(isVidPassSet() == true);
}

// A plain text written into the files is no password, not even the current one to change.
void TestDialogVidPass::plainTextIsNoPassword()
{
    QVERIFY(setLocalConfig(QStringLiteral("VIDPASS"), QStringLiteral("staro-geslo")));
    QVERIFY(vidPassMatches(QStringLiteral("staro-geslo")) == false);
    DialogVidPassUpd change(nullptr);
    change.show();
    auto *save = change.findChild<QToolButton *>(QStringLiteral("toolButtonSave"));
    QTest::keyClicks(field(change), QStringLiteral("staro-geslo"));
    field(change, "lineEditPass1")->setText(QStringLiteral("novo-geslo"));
    field(change, "lineEditPass2")->setText(QStringLiteral("novo-geslo"));
    Prompt::setNextAnswer(QMessageBox::Ok);
    save->click();
    QCOMPARE(Prompt::lastText(), QStringLiteral("Trenutno geslo ni pravilno!"));
    QVERIFY(change.isVisible());
    QCOMPARE(storedVidPass(), QStringLiteral("staro-geslo"));
}

void TestDialogVidPass::newPasswordLength_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("stored");
    QTest::newRow("7 characters") << "abc'efg" << false;
    QTest::newRow("8 characters") << "abc'efgh" << true;
}

void TestDialogVidPass::newPasswordLength()
{
    QFETCH(QString, password);
    QFETCH(bool, stored);
    const QString before = storedVidPass();
    DialogVidPassUpd change(nullptr);
    change.show();
    field(change)->setText(QString::fromUtf8(Password));
    field(change, "lineEditPass1")->setText(password);
    field(change, "lineEditPass2")->setText(password);
    Prompt::setNextAnswer(QMessageBox::Ok);
    change.findChild<QToolButton *>(QStringLiteral("toolButtonSave"))->click();
    QCOMPARE(change.result() == QDialog::Accepted, stored);
    QVERIFY(vidPassMatches(password) == stored);
    if (!stored) {
        QCOMPARE(Prompt::lastText(),
                 QStringLiteral("Novo geslo je prekratko \n\n 8 znakov min. !"));
        QCOMPARE(storedVidPass(), before);
        return;
    }
    const QAny rows = station->access()->query(
        QStringLiteral("select LTYPE, LTEXT from orxL.vidlogs order by ID"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.value(0).value("LTYPE").toString(), QStringLiteral("PASS"));
    QVERIFY(
        rows.value(0).value("LTEXT").toString().startsWith("Geslo za slike vozil spremenjeno! - "));
    QVERIFY(!rows.toJson().contains(password));
}

void TestDialogVidPass::confirmationMustMatch()
{
    DialogVidPassUpd change(nullptr);
    change.show();
    field(change)->setText(QString::fromUtf8(Password));
    field(change, "lineEditPass1")->setText(QStringLiteral("Novo-geslo"));
    field(change, "lineEditPass2")->setText(QStringLiteral("novo-geslo"));
    Prompt::setNextAnswer(QMessageBox::Ok);
    change.findChild<QToolButton *>(QStringLiteral("toolButtonSave"))->click();
    QCOMPARE(change.result(), int(QDialog::Rejected));
    QCOMPARE(Prompt::lastText(), QStringLiteral("Novo geslo in potrditev gesla nista enaka!"));
    QVERIFY(vidPassMatches(QString::fromUtf8(Password)) == true);
}

void TestDialogVidPass::unsetPasswordCanBeSet()
{
    QVERIFY(setLocalConfig(QStringLiteral("VIDPASS"), QString()));
    DialogVidPassUpd change(nullptr);
    auto *save = change.findChild<QToolButton *>(QStringLiteral("toolButtonSave"));
    QVERIFY(save->isEnabled());
    field(change, "lineEditPass1")->setText(QStringLiteral("prvo-geslo"));
    field(change, "lineEditPass2")->setText(QStringLiteral("prvo-geslo"));
    save->click();
    QVERIFY(vidPassMatches(QStringLiteral("prvo-geslo")) == true);
}

// The current password is checked before a change: a wrong one changes nothing, is logged as a
// refused try without the typed text, and the field waits before the next try.
void TestDialogVidPass::changeNeedsCurrentPassword()
{
    DialogVidPassUpd change(nullptr);
    change.show();
    auto *save = change.findChild<QToolButton *>(QStringLiteral("toolButtonSave"));
    QTest::keyClicks(field(change), QStringLiteral("napacno-staro"));
    field(change, "lineEditPass1")->setText(QStringLiteral("novo-geslo"));
    field(change, "lineEditPass2")->setText(QStringLiteral("novo-geslo"));
    Prompt::setNextAnswer(QMessageBox::Ok);
    save->click();
    QCOMPARE(Prompt::lastText(), QStringLiteral("Trenutno geslo ni pravilno!"));
    QVERIFY(change.isVisible());
    QCOMPARE(change.result(), int(QDialog::Rejected));
    QVERIFY(vidPassMatches(QString::fromUtf8(Password)) == true);
    QVERIFY(vidPassMatches(QStringLiteral("novo-geslo")) == false);
    QVERIFY(field(change)->text().isEmpty());
    QVERIFY(!field(change)->isEnabled());
    QVERIFY(!save->isEnabled());
    QCOMPARE(vidLogRows().size(), 1);
    QVERIFY(vidLogRows().first().startsWith(QStringLiteral("PASS Napačno geslo za slike vozil")));
    QVERIFY(!vidLogRows().first().contains(QLatin1String("napacno-staro")));
    // After the wait the right one changes it.
    QTRY_VERIFY_WITH_TIMEOUT(field(change)->isEnabled(), EventWaitMs);
    field(change)->setText(QString::fromUtf8(Password));
    save->click();
    QCOMPARE(change.result(), int(QDialog::Accepted));
    QVERIFY(vidPassMatches(QStringLiteral("novo-geslo")) == true);
}

// A current password that could not be read is not taken for none: nothing is changed.
void TestDialogVidPass::unreadPasswordIsNoUnsetOne()
{
    QVERIFY2(networkStation(), qPrintable(station->errorText()));
    DialogVidPassUpd change(nullptr);
    change.show();
    QTest::keyClicks(field(change), QStringLiteral("napacno-staro"));
    field(change, "lineEditPass1")->setText(QStringLiteral("novo-geslo"));
    field(change, "lineEditPass2")->setText(QStringLiteral("novo-geslo"));
    QVERIFY(station->setServerFault("cutQueryReplyAfter", 0));
    Prompt::setNextAnswer(QMessageBox::Ok);
    change.findChild<QToolButton *>(QStringLiteral("toolButtonSave"))->click();
    QVERIFY(change.result() != int(QDialog::Accepted));
    QVERIFY(vidPassMatches(QStringLiteral("novo-geslo")) == false);
    QVERIFY(vidPassMatches(QString::fromUtf8(Password)) == true);
}

void TestDialogVidPass::changeSaysWhatIsStored_data()
{
    QTest::addColumn<int>("cutAfter");
    // The password's read, its check, the write and its read-backs, with the reconnections
    // between them.
    for (int cut = 0; cut <= 8; ++cut)
        QTest::addRow("cut reply %d", cut) << cut;
}

// Whichever reply of a change is cut, what the dialog says is what the database holds: a new
// password stored is never said unsaved, and a current one that could not be read is neither
// called wrong nor counted as a wrong try.
void TestDialogVidPass::changeSaysWhatIsStored()
{
    QFETCH(int, cutAfter);
    QVERIFY2(networkStation(), qPrintable(station->errorText()));
    DialogVidPassUpd change(nullptr);
    change.show();
    field(change)->setText(QString::fromUtf8(Password));
    field(change, "lineEditPass1")->setText(QStringLiteral("novo-geslo"));
    field(change, "lineEditPass2")->setText(QStringLiteral("novo-geslo"));
    TestSupport::bannerMessages();
    QVERIFY(station->setServerFault("cutReplyAfter", cutAfter));
    Prompt::setNextAnswer(QMessageBox::Ok);
    const QString promptedBefore = Prompt::lastText();
    change.findChild<QToolButton *>(QStringLiteral("toolButtonSave"))->click();
    const QStringList said = TestSupport::bannerMessagesBesideConnection();
    QVERIFY(station->setServerFault("cutReplyAfter", -1));
    QTRY_VERIFY(!station->access()->server->isServerAway());
    QCOMPARE(Prompt::lastText(), promptedBefore);
    for (const QString &row : vidLogRows())
        QVERIFY2(!row.contains(QStringLiteral("Napačno geslo")), qPrintable(row));
    const QString notKnown
        = writeOutcomeText(WriteOutcome::NotKnown, QStringLiteral("Geslo za slike"), QString());
    if (vidPassMatches(QStringLiteral("novo-geslo")) == true) {
        QVERIFY2(change.result() == QDialog::Accepted ? said.isEmpty()
                                                      : said == QStringList { notKnown },
                 qPrintable(said.join('|')));
        return;
    }
    QVERIFY(change.result() != QDialog::Accepted);
    const QStringList notStored { QStringLiteral("Geslo za slike ni shranjeno!"), notKnown,
                                  QStringLiteral("Gesla za slike ni mogoče prebrati!") };
    QVERIFY2(said.size() == 1 && notStored.contains(said.first()), qPrintable(said.join('|')));
    QVERIFY(vidPassMatches(QString::fromUtf8(Password)) == true);
}

void TestDialogVidPass::growingDelay()
{
    int previous = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        DialogVidPass dialog(nullptr);
        QVERIFY(showReady(dialog));
        typeAndReturn(dialog, QStringLiteral("x"));
        const int delay = vidPassRetryDelayMs();
        QVERIFY2(delay > previous, qPrintable(QString::number(delay)));
        previous = delay;
        DialogVidPass next(nullptr);
        next.show();
        QVERIFY(!field(next)->isEnabled());
    }
    QCOMPARE(vidLogRows().size(), 3);
    QVERIFY(vidLogRows().last().startsWith(QStringLiteral("PASS Napačno geslo za slike vozil (3. zapored)")));
    // The right one while the wait lasts is no try.
    QVERIFY(tryVidPass(QString::fromUtf8(Password)) == false);
    QCOMPARE(vidLogRows().size(), 3);
    // A right entry after the wait clears the count.
    DialogVidPass dialog(nullptr);
    QVERIFY(showReady(dialog));
    typeAndReturn(dialog, QString::fromUtf8(Password));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(vidPassRetryDelayMs(), 0);
    // The next wrong entry waits the first delay again, not a doubled one.
    DialogVidPass again(nullptr);
    QVERIFY(showReady(again));
    typeAndReturn(again, QStringLiteral("x"));
    const int first = vidPassRetryDelayMs();
    QVERIFY2(first > 0 && first <= 250, qPrintable(QString::number(first)));
}

QTEST_MAIN(TestDialogVidPass)
#include "tst_dialogvidpass.moc"
