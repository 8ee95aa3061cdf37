/*
 * Checks for each listed logging category that debug lines are off while warnings and critical
 * lines are on, and that a filter rule turns debug on until the rules are reset.
 */
#include "logging.h"

#include <QtTest>

namespace {

// A new category is tested only once it is added here.
QList<const QLoggingCategory *> allCategories()
{
    return { &lcDb(), &lcLane(), &lcEval(), &lcPrint(), &lcMrvl(), &lcRpc(), &lcUpdate(), &lcUi() };
}

} // namespace

class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    void debugQuietWarningsShown_data();
    void debugQuietWarningsShown();
};

void TestLogging::debugQuietWarningsShown_data()
{
    QTest::addColumn<QString>("name");
    for (const QLoggingCategory *category : allCategories())
        QTest::newRow(category->categoryName()) << QString::fromLatin1(category->categoryName());
}

void TestLogging::debugQuietWarningsShown()
{
    QFETCH(QString, name);
    const QLoggingCategory *category = nullptr;
    // The row carries just the name, so the category is looked up again.
    for (const QLoggingCategory *candidate : allCategories())
        if (name == QLatin1String(candidate->categoryName()))
            category = candidate;
    QVERIFY(category);

    // Filter rules hold for the whole process, so each row resets them before and after.
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(!category->isDebugEnabled());
    QVERIFY(category->isWarningEnabled());
    QVERIFY(category->isCriticalEnabled());

    // The rules QT_LOGGING_RULES gives turn the debug lines on.
    QLoggingCategory::setFilterRules(QStringLiteral("orx.*.debug=true"));
    QVERIFY(category->isDebugEnabled());
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(!category->isDebugEnabled());
}

QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
