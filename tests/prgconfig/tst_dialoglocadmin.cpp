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

bool administratorLogsIn(const QString &password)
{
    DialogLogin login;
    login.resetLogin();
    login.show();
    login.findChild<QLineEdit *>(QStringLiteral("lineEditUser"))->setText(QStringLiteral("qupiv"));
    QLineEdit *pass = login.findChild<QLineEdit *>(QStringLiteral("lineEditPass"));
    pass->setText(password);
    QTest::keyClick(pass, Qt::Key_Return);
    return login.isLoggedIn() && login.isStationAdmin();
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
    QVERIFY(administratorLogsIn(pass));
    QVERIFY(!administratorLogsIn(other));
    QVERIFY(!administratorLogsIn(QString::fromLatin1(StationPassword)));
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
    QVERIFY(administratorLogsIn(QString::fromLatin1(StationPassword)));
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
