#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "globals.h"
#include "layoutcheck.h"
#include "loginfixtures.h"
#include "passwordhash.h"
#include "prgconfig/dialoglocadmin.h"
#include "prompt.h"
#include "teststation.h"
#include "util.h"

#include <QDateTime>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

const char StationPassword[] = "post4ja";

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

void typePasswords(QWidget &dialog, const QString &pass, const QString &pass2)
{
    const QList<QPair<const char *, QString>> fields
        = { { "lineEditPass", pass }, { "lineEditPass2", pass2 } };
    for (const auto &field : fields) {
        child<QLineEdit>(dialog, field.first)->setText(field.second);
    }
}

bool isRed(QWidget &dialog)
{
    return child<QLineEdit>(dialog, "lineEditPass")
        ->styleSheet()
        .contains(QLatin1String("255, 0, 0"));
}

// A station whose STATPASS is set, an administrator logged in.
struct AdminFixture
{
    explicit AdminFixture(TestStation::Edition edition = TestStation::Field) : station(edition)
    {
        if (!station.isReady())
            return;
        setLocalConfig(QStringLiteral("STATPASS"),
                       PasswordHash::make(QString::fromLatin1(StationPassword)));
        LoginFixtures::setAdministrator(false);
    }
    TestStation station;
};

bool openConsole(DialogLocAdmin &dialog, const QString &typed)
{
    Prompt::setNextText(true, typed);
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonHelp"), Qt::LeftButton);
    return !child<QGroupBox>(dialog, "groupBoxSql")->isHidden();
}

void runConsole(DialogLocAdmin &dialog, const QString &sql)
{
    child<QPlainTextEdit>(dialog, "plainTextEditSql")->setPlainText(sql);
    QTest::mouseClick(child<QPushButton>(dialog, "pushButtonSql"), Qt::LeftButton);
}

// What the console must never change: every config row, the global parameters, and the
// triggers and tables that could write them later.
QString protectedState()
{
    QString state;
    for (const char *sql : { "select KEY, VALUE from orxG.config order by KEY",
                             "select KEY, VALUE from orxL.config order by KEY",
                             "select count(*) as N from orxG.params",
                             "select NOTE from orxG.params order by ID",
                             "select name from orxL.sqlite_master order by name",
                             "select name from temp.sqlite_master order by name" })
        state += dbAccess()->query(QLatin1String(sql)).toJson();
    return state;
}

enum class AdminLogin { Station, Global };

// The administrator login with this password gives the administrator asked for.
bool logsInAs(AdminLogin which, const QString &password)
{
    DialogLogin login;
    login.resetLogin();
    login.show();
    login.findChild<QLineEdit *>(QStringLiteral("lineEditUser"))->setText(QStringLiteral("qupiv"));
    QLineEdit *pass = login.findChild<QLineEdit *>(QStringLiteral("lineEditPass"));
    pass->setText(password);
    QTest::keyClick(pass, Qt::Key_Return);
    return login.isLoggedIn()
        && (which == AdminLogin::Global ? login.isGlobalAdmin() : login.isStationAdmin());
}

} // namespace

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
    void consoleNeedsStationPassword_data();
    void consoleNeedsStationPassword();
    void consoleRefusesDelete_data();
    void consoleRefusesDelete();
    void consoleRunsOtherStatements_data() { addEditionRows(); }
    void consoleRunsOtherStatements();
    void consoleCannotRaiseRights_data();
    void consoleCannotRaiseRights();
    void consoleWritesTheStationsOwnRows_data();
    void consoleWritesTheStationsOwnRows();
    void refusedWithoutAdministratorRights();
    void textsNotCut();
};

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
    QCOMPARE(dialog.height(), 160);
}

void TestDialogLocAdmin::passwordCheck_data()
{
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("pass2");
    QTest::addColumn<bool>("ok");
    QTest::newRow("two characters") << "ab"
                                    << "ab" << false;
    QTest::newRow("three equal") << "abc"
                                 << "abc" << true;
    QTest::newRow("letter case") << "abc"
                                 << "aBc" << false;
    QTest::newRow("one more in the second") << "abc"
                                            << "abcd" << false;
    QTest::newRow("one more in the first") << "abcd"
                                           << "abc" << false;
}

void TestDialogLocAdmin::passwordCheck()
{
    QFETCH(QString, pass);
    QFETCH(QString, pass2);
    QFETCH(bool, ok);
    AdminFixture fixture;
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    DialogLocAdmin dialog(nullptr);
    typePasswords(dialog, pass, pass2);
    QCOMPARE(saveButton(dialog)->isEnabled(), ok);
    QCOMPARE(isRed(dialog), !ok);
}

void TestDialogLocAdmin::savedHashedAndExact_data()
{
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("other");
    QTest::newRow("blanks") << " a b "
                            << "a b";
    QTest::newRow("quote") << "o'Hara\""
                           << "o''Hara\"";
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
    QVERIFY(!saveButton(dialog)->isEnabled());
    const QString stored = getLocalConfig(QStringLiteral("STATPASS"));
    QVERIFY(PasswordHash::isHash(stored));
    QVERIFY(!stored.contains(pass));
    QVERIFY(logsInAs(AdminLogin::Station, pass));
    QVERIFY(!logsInAs(AdminLogin::Station, other));
    QVERIFY(!logsInAs(AdminLogin::Station, QString::fromLatin1(StationPassword)));
}

void TestDialogLocAdmin::refusedSaveStaysEnabled()
{
    AdminFixture fixture;
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    QVERIFY(dbAccess()->exec(QStringLiteral("create trigger orxL.noconfig before insert on config "
                                            "begin select raise(abort, 'read only'); end")));
    DialogLocAdmin dialog(nullptr);
    typePasswords(dialog, QStringLiteral("novo1"), QStringLiteral("novo1"));
    QTest::mouseClick(saveButton(dialog), Qt::LeftButton);
    QVERIFY(saveButton(dialog)->isEnabled());
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Gesla ni bilo mogoče shraniti!"));
    QVERIFY(logsInAs(AdminLogin::Station, QString::fromLatin1(StationPassword)));
}

void TestDialogLocAdmin::consoleNeedsStationPassword_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("opens");
    QTest::newRow("station password") << StationPassword << true;
    QTest::newRow("letter case") << "Post4ja" << false;
    QTest::newRow("blanks around") << " post4ja " << false;
    QTest::newRow("empty") << "" << false;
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
    QCOMPARE(sysMsgStrip()->holdsMessage(QString::fromUtf8("Napačno geslo administratorja postaje.")),
             !opens && !typed.isEmpty());
    // A cancelled question changes nothing.
    Prompt::setNextText(false, QString::fromLatin1(StationPassword));
    QTest::mouseClick(child<QToolButton>(dialog, "toolButtonHelp"), Qt::LeftButton);
    QCOMPARE(!child<QGroupBox>(dialog, "groupBoxSql")->isHidden(), opens);
}

void TestDialogLocAdmin::consoleRefusesDelete_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("capitals") << "DELETE FROM orxL.config";
    QTest::newRow("mixed") << "DeLeTe from orxL.config where key='MARK'";
    QTest::newRow("inside a value") << "update orxL.config set value='deleted' where key='MARK'";
}

void TestDialogLocAdmin::consoleRefusesDelete()
{
    QFETCH(QString, sql);
    AdminFixture fixture;
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("MARK"), QStringLiteral("kept")));
    DialogLocAdmin dialog(nullptr);
    dialog.show();
    QVERIFY(openConsole(dialog, QString::fromLatin1(StationPassword)));
    runConsole(dialog, sql);
    QCOMPARE(getLocalConfig(QStringLiteral("MARK")), QStringLiteral("kept"));
}

void TestDialogLocAdmin::consoleRunsOtherStatements()
{
    QFETCH(int, edition);
    AdminFixture fixture { TestStation::Edition(edition) };
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    DialogLocAdmin dialog(nullptr);
    dialog.show();
    QVERIFY(openConsole(dialog, QString::fromLatin1(StationPassword)));
    runConsole(dialog,
               QStringLiteral("insert into orxL.config (KEY, VALUE) values ('MARK', 'x''y')"));
    QCOMPARE(getLocalConfig(QStringLiteral("MARK")), QStringLiteral("x'y"));
    runConsole(dialog, QStringLiteral("update orxL.nosuchtable set a=1"));
    QTRY_COMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Ukaz ni uspel!"));
}

void TestDialogLocAdmin::consoleCannotRaiseRights_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("sql");
    const QList<QPair<const char *, const char *>> statements = {
        { "global administrator",
          "insert or replace into orxG.config (KEY,VALUE) values ('ADMIN','mine123')" },
        { "global administrator, lower case",
          "INSERT INTO \"ORXG\".[Config] (\"key\", value) VALUES ('admin', 'mine123')" },
        { "global table unqualified", "update params set NOTE='x'" },
        { "picture password", "update orxL.config set VALUE='mine123' where KEY='VIDPASS'" },
        { "camera login renamed", "update orxL.config set KEY='CAMSETT' where KEY='MARK'" },
        { "keys not named", "update orxL.config set VALUE='mine123'" },
        { "keys from a query", "insert or replace into orxL.config select 'STATPASS', 'mine123'" },
        { "second statement", "update orxL.config set VALUE='x' where KEY='MARK'; "
                              "insert into orxG.config (KEY,VALUE) values ('ADMIN','mine123')" },
        { "hidden in a comment", "/* insert into orxL.config (KEY) values ('MARK') */ "
                                 "replace into orxG.config values ('ADMIN','mine123')" },
        { "attach", "attach 'ORXnet.s3db' as g" },
        { "temporary trigger", "create temp trigger t after insert on orxL.logs begin "
                               "update params set NOTE='x'; end" },
        { "trigger writing config", "create trigger orxL.t after insert on orxL.logs begin "
                                    "update config set VALUE='mine123' where KEY='VIDPASS'; end" },
        { "a second trigger", "create trigger orxL.t after insert on orxL.logs begin "
                              "select case when 1 then 2 end; end; create temp trigger u after "
                              "insert on orxL.logs begin update params set NOTE='x'; end" },
        { "table renamed to config", "alter table orxL.slist rename to config" },
        { "schema table", "update orxL.sqlite_master set sql='' where name='config'" },
    };
    for (const EditionRow &row : StationEditions) {
        for (const auto &statement : statements)
            QTest::addRow("%s %s", row.name, statement.first)
                << int(row.edition) << QString::fromUtf8(statement.second);
    }
}

// A station administrator cannot make himself global administrator, nor change a secret, through
// the console: a note says why, and nothing is written.
void TestDialogLocAdmin::consoleCannotRaiseRights()
{
    QFETCH(int, edition);
    QFETCH(QString, sql);
    AdminFixture fixture { TestStation::Edition(edition) };
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("MARK"), QStringLiteral("kept")));
    DialogLocAdmin dialog(nullptr);
    dialog.show();
    QVERIFY(openConsole(dialog, QString::fromLatin1(StationPassword)));
    const QString before = protectedState();
    sysMsgStrip()->onClearMsg();
    runConsole(dialog, sql);
    // Refused with a note of its own, not run and failed.
    const QString note = sysMsgStrip()->currentMessage();
    QVERIFY2(!note.isEmpty() && note != QLatin1String("Ukaz ni uspel!"), qPrintable(note));
    QCOMPARE(protectedState(), before);
    QVERIFY(!logsInAs(AdminLogin::Global, QStringLiteral("mine123")));
}

void TestDialogLocAdmin::consoleWritesTheStationsOwnRows_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");
    const char *const checkMark = "select VALUE from orxL.config where KEY='MARK'";
    for (const EditionRow &row : StationEditions) {
        const int e = int(row.edition);
        QTest::addRow("%s update a setting", row.name)
            << e << "update orxL.config set VALUE='novo' where KEY = 'MARK';" << checkMark
            << "novo";
        QTest::addRow("%s replace settings", row.name)
            << e
            << "insert or replace into config (KEY, VALUE) values ('MARK', 'a'), ('MARK2', 'b')"
            << "select group_concat(VALUE) from (select VALUE from orxL.config where KEY like "
               "'MARK%' order by KEY)"
            << "a,b";
        QTest::addRow("%s another station table", row.name)
            << e << "update orxL.inspector set FNAME='Janez' where ID=1"
            << "select FNAME from orxL.inspector where ID=1" << "Janez";
        QTest::addRow("%s records", row.name)
            << e << "insert into orxR.testres (REGNO) values ('LJ 1')"
            << "select REGNO from orxR.testres" << "LJ 1";
        QTest::addRow("%s a trigger of the station", row.name)
            << e
            << "create trigger orxL.t after insert on orxL.slist begin "
               "update slist set SLED = case when new.SLED = '' then '-' end "
               "where ID = new.ID; end;"
            << "select count(*) from orxL.sqlite_master where type = 'trigger'" << "1";
    }
}

// The console still writes what belongs to the station, the settings that are no secret among it.
void TestDialogLocAdmin::consoleWritesTheStationsOwnRows()
{
    QFETCH(int, edition);
    QFETCH(QString, sql);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    AdminFixture fixture { TestStation::Edition(edition) };
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    QVERIFY(setLocalConfig(QStringLiteral("MARK"), QStringLiteral("kept")));
    QVERIFY(dbAccess()->exec(
        QStringLiteral("insert into orxL.inspector (ID, FNAME, LNAME) values (1, 'Ana', 'Novak')")));
    DialogLocAdmin dialog(nullptr);
    dialog.show();
    QVERIFY(openConsole(dialog, QString::fromLatin1(StationPassword)));
    sysMsgStrip()->onClearMsg();
    runConsole(dialog, sql);
    QCOMPARE(GetDbField(check), expected);
    QCOMPARE(sysMsgStrip()->currentMessage(), QString());
}

void TestDialogLocAdmin::refusedWithoutAdministratorRights()
{
    AdminFixture fixture;
    QVERIFY2(fixture.station.isReady(), qPrintable(fixture.station.errorText()));
    CurrentUser inspector;
    inspector.loggedIn = true;
    inspector.inspectorAdmin = true;
    setCurrentUser(inspector);
    DialogLocAdmin dialog(nullptr);
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Za to nimate pravic!"));
    // Even typed correctly, the station password opens no console for him.
    QVERIFY(!openConsole(dialog, QString::fromLatin1(StationPassword)));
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
    dialog.resize(424, 385);
    LayoutCheck::settle(&dialog);
    QCOMPARE(LayoutCheck::cutTexts(&dialog), QStringList());
}

QTEST_MAIN(TestDialogLocAdmin)
#include "tst_dialoglocadmin.moc"
