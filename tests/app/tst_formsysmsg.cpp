#include "db.h"
#include "formsysmsg.h"
#include "mainwindow.h"
#include "teststation.h"

#include <QtTest>

class TestFormSysMsg : public QObject
{
    Q_OBJECT

private slots:
    void logsTypesUpToSystem_data();
    void logsTypesUpToSystem();
    void messageShowsForItsTime();
};

void TestFormSysMsg::logsTypesUpToSystem_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("word");
    QTest::newRow("event") << 0 << "EVENT";
    QTest::newRow("test") << 1 << "";
    QTest::newRow("error") << 3 << "ERROR";
    QTest::newRow("system") << 5 << "SYSTEM";
    QTest::newRow("server error") << 6 << QString();
    QTest::newRow("application") << 7 << QString();
    QTest::newRow("evaluation") << 8 << QString();
}

// Types above 5 only colour the banner; no row is written for them.
void TestFormSysMsg::logsTypesUpToSystem()
{
    QFETCH(int, type);
    QFETCH(QString, word);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));

    sysMsgStrip()->onNewMsg(QStringLiteral("Vozilo 'A' je v pregledu"), type);
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Vozilo 'A' je v pregledu"));
    const QAny rows = dbAccess()->query(QStringLiteral("select LTYPE, LTEXT from orxL.logs"));
    QCOMPARE(rows.size(), word.isNull() ? 0 : 1);
    if (word.isNull())
        return;
    QCOMPARE(rows.value(0).value(QStringLiteral("LTYPE")).toString(), word);
    QCOMPARE(rows.value(0).value(QStringLiteral("LTEXT")).toString(),
             QStringLiteral("Vozilo 'A' je v pregledu"));
}

void TestFormSysMsg::messageShowsForItsTime()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    sysMsgStrip()->onNewMsg(QStringLiteral("kratko"), 7, 20);
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("kratko"));
    QTRY_COMPARE(sysMsgStrip()->currentMessage(), QString());
}

QTEST_MAIN(TestFormSysMsg)
#include "tst_formsysmsg.moc"
