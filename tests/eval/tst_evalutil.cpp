#include "eval/evalutil.h"

#include <QtTest>

class TestEvalUtil : public QObject
{
    Q_OBJECT

private slots:
    void isVehPress_data();
    void isVehPress();
    void isVehPressChangesNothing();
};

void TestEvalUtil::isVehPress_data()
{
    QTest::addColumn<QString>("veh");
    QTest::addColumn<bool>("pressure");
    QTest::newRow("truck with pressure")
        << R"({"BRK": {"HEADER": {"TTYPE": "TRUCK"}, "TBRK1": {"_PZ": "6.5"}}})" << true;
    QTest::newRow("pressure as a number")
        << R"({"BRK": {"HEADER": {"TTYPE": "TRUCK"}, "TBRK1": {"_PZ": 2}}})" << true;
    QTest::newRow("pressure 0")
        << R"({"BRK": {"HEADER": {"TTYPE": "TRUCK"}, "TBRK1": {"_PZ": "0"}}})" << false;
    QTest::newRow("decimal comma")
        << R"({"BRK": {"HEADER": {"TTYPE": "TRUCK"}, "TBRK1": {"_PZ": "6,5"}}})" << false;
    QTest::newRow("no pressure") << R"({"BRK": {"HEADER": {"TTYPE": "TRUCK"}}})" << false;
    QTest::newRow("lower-case type")
        << R"({"BRK": {"HEADER": {"TTYPE": "truck"}, "TBRK1": {"_PZ": "6.5"}}})" << false;
    QTest::newRow("passenger car")
        << R"({"BRK": {"HEADER": {"TTYPE": "PASSENGER"}, "TBRK1": {"_PZ": "6.5"}}})" << false;
    QTest::newRow("no brakes") << R"({})" << false;
}

void TestEvalUtil::isVehPress()
{
    QFETCH(QString, veh);
    QFETCH(bool, pressure);
    const QAny record = QAny::fromJson(veh);
    QVERIFY(record.type() == QAny::Hash);
    QCOMPARE(IsVehPress(record), pressure);
}

void TestEvalUtil::isVehPressChangesNothing()
{
    const QAny record = QAny::fromJson(QStringLiteral(R"({"BRK": {"HEADER": {}}})"));
    const QString before = record.toJson();
    QVERIFY(!IsVehPress(record));
    QCOMPARE(record.toJson(), before);
}

QTEST_GUILESS_MAIN(TestEvalUtil)
#include "tst_evalutil.moc"
