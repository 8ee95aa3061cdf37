/*
 * Checks two lookups from a stored code to the wording shown for it. verdictForStatus fills a pair
 * of texts and returns whether the status has a verdict at all, while aimText hands back a code it
 * does not know unchanged.
 */
#include "eval/evaltexts.h"

#include <QtTest>

class TestEvalTexts : public QObject
{
    Q_OBJECT

private slots:
    void verdict_data();
    void verdict();
    void aim_data();
    void aim();
};

void TestEvalTexts::verdict_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("hasVerdict");
    QTest::addColumn<QString>("contains");
    QTest::addColumn<QString>("second");
    // Statuses 2 to 5 carry a verdict. The rows for 0, 1 and 6 hold the edges on both sides, where
    // the function must return false.
    QTest::newRow("slot") << 0 << false << ""
                          << "";
    QTest::newRow("in inspection") << 1 << false << ""
                                   << "";
    QTest::newRow("no defects") << 2 << true << "JE TEHNIČNO BREZHIBNO"
                                << "";
    QTest::newRow("deficiencies") << 3 << true << "v 15 dneh – ponovni"
                                  << "";
    QTest::newRow("rejected") << 4 << true << "NI TEHNIČNO BREZHIBNO – vozilo MORA"
                              << "";
    // The one status with a second text. For the others the second half of the pair must be empty,
    // not left unset.
    QTest::newRow("critical") << 5 << true << "KRITIČNA NAPAKA"
                              << "in nato MORA PONOVNO NA TEHNIČNI PREGLED!";
    QTest::newRow("beyond") << 6 << false << ""
                            << "";
}

void TestEvalTexts::verdict()
{
    QFETCH(int, status);
    QFETCH(bool, hasVerdict);
    QFETCH(QString, contains);
    QFETCH(QString, second);
    QPair<QString, QString> verdict;
    QCOMPARE(verdictForStatus(status, &verdict), hasVerdict);
    // Without a verdict the test expects nothing of the pair, so it stops before reading it.
    if (!hasVerdict)
        return;
    QVERIFY2(verdict.first.contains(contains), qPrintable(verdict.first));
    QCOMPARE(verdict.second, second);
    // The wording uses an en dash between its parts, so a plain hyphen between blanks is a typing
    // slip.
    QVERIFY(!verdict.first.contains(QLatin1String(" - ")));
}

void TestEvalTexts::aim_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("correct") << "P"
                             << "Pravilno";
    QTest::newRow("high right") << "VD"
                                << "Visoko in desno";
    QTest::newRow("not measurable") << "AX"
                                    << "Ni mogoče izmeriti";
    // The lookup takes the code exactly: VD is known, but DV and vd come back as they were given.
    QTest::newRow("other order") << "DV"
                                 << "DV";
    QTest::newRow("lower case") << "vd"
                                << "vd";
}

void TestEvalTexts::aim()
{
    QFETCH(QString, code);
    QTEST(aimText(code), "text");
}

// No widgets are used, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestEvalTexts)
#include "tst_evaltexts.moc"
