/*
 * Checks how PasswordHash makes stored texts and matches typed passwords against them. One test
 * makes a hash and takes it apart, a second feeds matches with fixed stored texts, among them
 * plain and damaged ones, and a third limits the CPU time of fifty checks. No test needs a
 * database or a station.
 */
#include "passwordhash.h"

#include <QStringList>
#include <QtTest>

#include <ctime>

namespace {

// The CPU time this thread has used: other jobs on a busy machine do not count against it.
qint64 threadCpuMs()
{
    timespec now {};
    // Seconds and nanoseconds are joined as milliseconds: 1 s and 250000000 ns give 1250. The cast
    // comes first so that the product is computed in 64 bits.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

class TestPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void madeHashMatchesOnlyItsPassword_data();
    void madeHashMatchesOnlyItsPassword();
    void storedTexts_data();
    void storedTexts();
    void fiftyChecksStayQuick();
};

void TestPasswordHash::madeHashMatchesOnlyItsPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QStringLiteral("geslo123");
    QTest::newRow("non-ASCII") << QStringLiteral("čšž€ geslo");
    // The password holds the character that separates the fields of the stored text.
    QTest::newRow("dollar sign") << QStringLiteral("a$b$c");
}

void TestPasswordHash::madeHashMatchesOnlyItsPassword()
{
    QFETCH(QString, password);
    const QString stored = PasswordHash::make(password);

    // Scheme, iteration count, salt and hash. Base64 has no dollar sign, so even "a$b$c" must
    // leave exactly four parts.
    const QStringList parts = stored.split(QLatin1Char('$'));
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts.at(0), QStringLiteral("pbkdf2-sha256"));
    QCOMPARE(parts.at(1).toInt(), PasswordHash::iterations);
    QVERIFY(!stored.contains(password));
    QVERIFY(PasswordHash::isHash(stored));

    QVERIFY(PasswordHash::matches(password, stored));
    QVERIFY(!PasswordHash::matches(password + QLatin1Char('x'), stored));
    QVERIFY(!PasswordHash::matches(password.toUpper(), stored));
    QVERIFY(!PasswordHash::matches(QString(), stored));
    // The stored text must not serve as its own password.
    QVERIFY(!PasswordHash::matches(stored, stored));

    // A fresh salt every time.
    QVERIFY(PasswordHash::make(password) != stored);
}

void TestPasswordHash::storedTexts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("matches");

    // Made elsewhere with another iteration count: the stored count is the one used.
    const QString known = QStringLiteral(
        "pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$TIqRTIAV1+G0l6U9DbKrYYnsAmQgYVQhpg06jOdhBqA=");
    QTest::newRow("known hash, right") << "geslo" << known << true;
    QTest::newRow("known hash, wrong") << "geslO" << known << false;

    // A stored text that is not in the hash format is compared directly, and case counts.
    QTest::newRow("legacy plain text, equal") << "staro"
                                              << "staro" << true;
    QTest::newRow("legacy plain text, different") << "star"
                                                  << "staro" << false;
    QTest::newRow("legacy plain text, other case") << "STARO"
                                                   << "staro" << false;
    // An empty stored text matches nothing, not even an empty entry, so equality alone is not
    // enough.
    QTest::newRow("empty stored, empty typed") << ""
                                               << "" << false;
    QTest::newRow("empty stored, typed") << "x"
                                         << "" << false;

    // A damaged hash is no plain text: typing it literally must not log anyone in.
    const QStringList damaged { QStringLiteral("pbkdf2-sha256$1000$MDEy"),
                                QStringLiteral("pbkdf2-sha256$0$MDEy$MDEy"),
                                QStringLiteral("pbkdf2-sha256$x$MDEy$MDEy"),
                                QStringLiteral("pbkdf2-sha256$1000$$MDEy"),
                                QStringLiteral("pbkdf2-sha256$1000$MDEy$!!!!") };
    // The texts have, in order, a field missing, a count of zero, a count that is no number, an
    // empty salt and a last field that is not base64.
    for (const QString &stored : damaged)
        QTest::newRow(qPrintable(QStringLiteral("damaged ") + stored)) << stored << stored << false;
}

void TestPasswordHash::storedTexts()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, matches);
    QCOMPARE(PasswordHash::matches(typed, stored), matches);
}

void TestPasswordHash::fiftyChecksStayQuick()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("The sanitizer's allocator, not the hash, sets the pace in this build.");
#endif
    // A typed password is checked against every active inspector.
    QStringList inspectors;
    // Making the hashes is costly too, so it is finished before the clock is read.
    for (int i = 0; i < 50; ++i)
        inspectors << PasswordHash::make(QStringLiteral("inspector%1").arg(i));

    const qint64 started = threadCpuMs();
    int matched = 0;
    // The loop does not stop at a match, so all 50 hashes are computed; only the last, number 49,
    // fits.
    for (const QString &stored : inspectors)
        matched += PasswordHash::matches(QStringLiteral("inspector49"), stored) ? 1 : 0;
    const qint64 elapsed = threadCpuMs() - started;

    QCOMPARE(matched, 1);
    // 300 ms for 50 checks allows 6 ms each, which bounds how far the iteration count can be
    // raised.
    QVERIFY2(elapsed < 300, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
}

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
