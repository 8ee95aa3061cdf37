/*
 * Checks how the outcome of a write is worked out from three facts: whether the call was answered
 * as done, what a read-back of the stored data found, and whether the write was refused before it
 * was sent. settle_data holds one row for each combination of interest, and settle runs once for
 * each row, counting the read-backs too. The last case checks the user's text for all three
 * outcomes. No window or database is involved.
 */
#include "writeoutcome.h"

#include <QtTest>

class TestWriteOutcome : public QObject
{
    Q_OBJECT

private slots:
    void settle_data();
    void settle();
    void notKnownNamesWhatAndNeverSaysStored();
};

// Test columns carry their values as metatypes, so both types are declared here, before addColumn
// and QFETCH use them.
Q_DECLARE_METATYPE(WriteOutcome)
Q_DECLARE_METATYPE(HeldAnswer)

void TestWriteOutcome::settle_data()
{
    QTest::addColumn<bool>("answeredOk");
    QTest::addColumn<bool>("withReadBack");
    QTest::addColumn<HeldAnswer>("held");
    QTest::addColumn<bool>("refusedUnsent");
    QTest::addColumn<WriteOutcome>("outcome");

    QTest::newRow("ok, held") << true << true << HeldAnswer::Held << false << WriteOutcome::Stored;
    // What the read-back finds outranks the answer: the call failed, yet the data is there, so the
    // write counts as stored.
    QTest::newRow("lost reply, held")
        << false << true << HeldAnswer::Held << false << WriteOutcome::Stored;
    QTest::newRow("lost reply, not held")
        << false << true << HeldAnswer::NotHeld << false << WriteOutcome::NotStored;
    // A read-back that was tried and failed leaves even a good answer open; with no read-back at
    // all the good answer is enough, as in "ok, no read-back".
    QTest::newRow("ok, read-back lost")
        << true << true << HeldAnswer::Unread << false << WriteOutcome::NotKnown;
    QTest::newRow("failed, read-back lost")
        << false << true << HeldAnswer::Unread << false << WriteOutcome::NotKnown;
    QTest::newRow("ok, no read-back")
        << true << false << HeldAnswer::Unread << false << WriteOutcome::Stored;
    QTest::newRow("failed, no read-back")
        << false << false << HeldAnswer::Unread << false << WriteOutcome::NotKnown;
    // Held is given on purpose: if the read-back were asked, the outcome would be Stored, not
    // NotStored.
    QTest::newRow("refused unsent")
        << false << true << HeldAnswer::Held << true << WriteOutcome::NotStored;
}

void TestWriteOutcome::settle()
{
    QFETCH(bool, answeredOk);
    QFETCH(bool, withReadBack);
    QFETCH(HeldAnswer, held);
    QFETCH(bool, refusedUnsent);
    QFETCH(WriteOutcome, outcome);

    int reads = 0;
    // Left empty, the function tells settleWrite that there is no read-back.
    std::function<HeldAnswer()> readBack;
    if (withReadBack)
        readBack = [&] {
            ++reads;
            return held;
        };
    QCOMPARE(settleWrite(answeredOk, readBack, refusedUnsent), outcome);
    // Exactly one read-back when there is one to call, and none for a refused write.
    QCOMPARE(reads, withReadBack && !refusedUnsent ? 1 : 0);
}

void TestWriteOutcome::notKnownNamesWhatAndNeverSaysStored()
{
    const QString notStored = QStringLiteral("Rezultat pregleda ni shranjen!");
    QCOMPARE(writeOutcomeText(WriteOutcome::NotStored, QStringLiteral("Rezultat pregleda"),
                              notStored),
             notStored);
    QVERIFY(writeOutcomeText(WriteOutcome::Stored, QStringLiteral("Rezultat pregleda"), notStored)
                .isEmpty());
    const QString unknown = writeOutcomeText(WriteOutcome::NotKnown,
                                             QStringLiteral("Rezultat pregleda"), notStored);
    QVERIFY(unknown.startsWith(QStringLiteral("Rezultat pregleda: ni znano")));
    QVERIFY(!unknown.contains(notStored));
}

QTEST_GUILESS_MAIN(TestWriteOutcome)
#include "tst_writeoutcome.moc"
