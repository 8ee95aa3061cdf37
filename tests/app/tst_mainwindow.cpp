#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "mainwindow.h"
#include "platform/processstart.h"
#include "teststation.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void accessorsReachTheProcessObjects();
    void serverNameSetting();
    void userNames();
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
    QVERIFY(loginDialog()->parent() == mainWindow());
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
    QFile::remove(station.filePath(QStringLiteral("ORX3PadDesk.ini")));
    QCOMPARE(readServerName(), QStringLiteral("127.0.0.1"));
}

void TestMainWindow::userNames()
{
    DialogLogin login;
    QCOMPARE(login.userName(), QStringLiteral(" "));
    QAny inspector(QAny::Hash);
    inspector.insert(QStringLiteral("LNAME"), QAny(QStringLiteral("Novak")));
    inspector.insert(QStringLiteral("FNAME"), QAny(QStringLiteral("Janez")));
    login.setInspector(inspector);
    inspector.insert(QStringLiteral("LNAME"), QAny(QStringLiteral("changed later")));
    QCOMPARE(login.userName(), QStringLiteral("Novak Janez"));
    QCOMPARE(login.fullName(), QStringLiteral("Novak Janez"));
    login.setAdministrator();
    QCOMPARE(login.userName(), QStringLiteral("Administrator"));
    QCOMPARE(login.fullName(), QStringLiteral(" "));
}

// Quitting ends every running event loop, so this test runs last.
void TestMainWindow::restartStartsTheSameProgram()
{
    QString program;
    QStringList arguments;
    Platform::setDetachedStarter([&](const QString &p, const QStringList &a) {
        program = p;
        arguments = a;
        return true;
    });
    QEventLoop loop;
    QTimer::singleShot(0, &restartApplication);
    QTimer::singleShot(5000, &loop, [&loop]() { loop.exit(1); });
    const int result = loop.exec();
    Platform::setDetachedStarter({});

    QCOMPARE(result, 0);
    QCOMPARE(program, QCoreApplication::applicationFilePath());
    // The same arguments, without the program's own path added to them.
    QCOMPARE(arguments, QCoreApplication::arguments().mid(1));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
