#include "passwordfixtures.h"
#include "security/passwordhash.h"
#include "util.h"

#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <limits>
#include <memory>

namespace {

// Enough for the checks of the form.
constexpr int CheapRounds = 1000;

// The CPU time this thread has used: other jobs on a busy machine do not count against it.
qint64 threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

class TestPasswordHash : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void madeHashMatchesOnlyItsPassword_data();
    void madeHashMatchesOnlyItsPassword();
    void storedTexts_data();
    void storedTexts();
    void onlyTheProgramsOwnForm_data();
    void onlyTheProgramsOwnForm();
    void foreignRoundsCostNoHashing();
    void oneByteHashMatchesNothing();
    void workFactors_data();
    void workFactors();
    void weakerHashes_data();
    void weakerHashes();
    void thirtyInspectorChecksStayQuick();

private:
    void setSetting(const QString &key, const QString &value);

    std::unique_ptr<QTemporaryDir> m_home;
};

// A program folder of its own, with no settings file until a test writes one.
void TestPasswordHash::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    qputenv("ORX3_HOME", QFile::encodeName(m_home->path()));
}

void TestPasswordHash::cleanup()
{
    qunsetenv("ORX3_HOME");
    m_home.reset();
}

void TestPasswordHash::setSetting(const QString &key, const QString &value)
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.setValue(key, value);
}

void TestPasswordHash::madeHashMatchesOnlyItsPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QStringLiteral("geslo123");
    QTest::newRow("non-ASCII") << QStringLiteral("čšž€ geslo");
    QTest::newRow("dollar sign") << QStringLiteral("a$b$c");
}

void TestPasswordHash::madeHashMatchesOnlyItsPassword()
{
    QFETCH(QString, password);
    const QString stored = PasswordHash::make(password, CheapRounds);

    const QStringList parts = stored.split(QLatin1Char('$'));
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts.at(0), QStringLiteral("pbkdf2-sha256"));
    QCOMPARE(parts.at(1).toInt(), CheapRounds);
    QVERIFY(!stored.contains(password));
    QVERIFY(PasswordHash::isHash(stored));

    QVERIFY(PasswordHash::matches(password, stored));
    QVERIFY(!PasswordHash::matches(password + QLatin1Char('x'), stored));
    QVERIFY(!PasswordHash::matches(password.toUpper(), stored));
    QVERIFY(!PasswordHash::matches(QString(), stored));
    QVERIFY(!PasswordHash::matches(stored, stored));

    // A fresh salt every time.
    QVERIFY(PasswordHash::make(password, CheapRounds) != stored);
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

    // A plain text written into the files is no password.
    QTest::newRow("plain text, equal") << "staro"
                                       << "staro" << false;
    QTest::newRow("plain text, different") << "star"
                                           << "staro" << false;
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

void TestPasswordHash::onlyTheProgramsOwnForm_data()
{
    using PasswordFixtures::foreignHash;
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("wellFormed");
    const QString pass = QStringLiteral("geslo");
    QTest::newRow("own form") << foreignHash(pass, 1000, 16, 32) << true;
    QTest::newRow("most rounds") << foreignHash(pass, PasswordHash::mostRounds, 16, 32) << true;
    QTest::newRow("too few rounds") << foreignHash(pass, 999, 16, 32) << false;
    QTest::newRow("too many rounds")
        << foreignHash(pass, PasswordHash::mostRounds + 1, 16, 32) << false;
    QTest::newRow("short salt") << foreignHash(pass, 1000, 8, 32) << false;
    QTest::newRow("long salt") << foreignHash(pass, 1000, 17, 32) << false;
    QTest::newRow("short hash") << foreignHash(pass, 1000, 16, 16) << false;
    QTest::newRow("long hash") << foreignHash(pass, 1000, 16, 64) << false;
}

// A hash written into the files in any other form does not log its password's owner in.
void TestPasswordHash::onlyTheProgramsOwnForm()
{
    QFETCH(QString, stored);
    QFETCH(bool, wellFormed);
    QCOMPARE(PasswordHash::isWellFormed(stored), wellFormed);
    QVERIFY(PasswordHash::isHash(stored));
    QCOMPARE(PasswordHash::matches(QStringLiteral("geslo"), stored), wellFormed);
    QVERIFY(!PasswordHash::isWeakerThan(stored, PasswordHash::Use::Alone) || wellFormed);
}

// A stored work factor far beyond the program's is refused before any hashing.
void TestPasswordHash::foreignRoundsCostNoHashing()
{
    const QString stored = QStringLiteral("pbkdf2-sha256$6000000$") + QString(22, QLatin1Char('A'))
        + QStringLiteral("==$") + QString(43, QLatin1Char('A')) + QLatin1Char('=');
    const qint64 started = threadCpuMs();
    QVERIFY(!PasswordHash::matches(QStringLiteral("geslo"), stored));
    QVERIFY2(threadCpuMs() - started < 50,
             qPrintable(QStringLiteral("%1 ms").arg(threadCpuMs() - started)));
}

// One round and a one-byte hash would let one password in 256 through.
void TestPasswordHash::oneByteHashMatchesNothing()
{
    const QString stored = QStringLiteral("pbkdf2-sha256$1$AA==$AA==");
    int matched = 0;
    for (int i = 0; i < 2048; ++i)
        matched += PasswordHash::matches(QStringLiteral("ugib%1").arg(i), stored) ? 1 : 0;
    QCOMPARE(matched, 0);
}

void TestPasswordHash::workFactors_data()
{
    QTest::addColumn<QString>("rounds");
    QTest::addColumn<QString>("inspectorRounds");
    QTest::addColumn<int>("alone");
    QTest::addColumn<int>("inTurn");
    // No settings: OWASP's 600,000 rounds for the passwords checked alone.
    QTest::newRow("defaults") << QString() << QString() << 600000 << PasswordHash::inTurnRounds;
    QTest::newRow("set") << "2000"
                         << "1500" << 2000 << 1500;
    QTest::newRow("not numbers") << "veliko"
                                 << "1e3" << 600000 << PasswordHash::inTurnRounds;
    QTest::newRow("zero and negative") << "0"
                                       << "-5" << 600000 << PasswordHash::inTurnRounds;
    QTest::newRow("outside the stored range") << "2000000"
                                              << "999" << 600000 << PasswordHash::inTurnRounds;
}

void TestPasswordHash::workFactors()
{
    QFETCH(QString, rounds);
    QFETCH(QString, inspectorRounds);
    QFETCH(int, alone);
    QFETCH(int, inTurn);
    if (!rounds.isNull())
        setSetting(QStringLiteral("PASSWORD/ROUNDS"), rounds);
    if (!inspectorRounds.isNull())
        setSetting(QStringLiteral("PASSWORD/INSPECTORROUNDS"), inspectorRounds);

    QCOMPARE(PasswordHash::rounds(PasswordHash::Use::Alone), alone);
    QCOMPARE(PasswordHash::rounds(PasswordHash::Use::InTurn), inTurn);
    const QString stored = PasswordHash::make(QStringLiteral("geslo"));
    QCOMPARE(stored.section(QLatin1Char('$'), 1, 1).toInt(), alone);
    QVERIFY(PasswordHash::matches(QStringLiteral("geslo"), stored));
    QCOMPARE(PasswordHash::make(QStringLiteral("geslo"), PasswordHash::Use::InTurn)
                 .section(QLatin1Char('$'), 1, 1)
                 .toInt(),
             inTurn);
}

void TestPasswordHash::weakerHashes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("weakerAlone");
    QTest::addColumn<bool>("weakerInTurn");
    QTest::newRow("fewer rounds") << PasswordHash::make(QStringLiteral("a"), 1000) << true << true;
    QTest::newRow("in-turn rounds")
        << PasswordHash::make(QStringLiteral("a"), 2000) << true << false;
    QTest::newRow("alone rounds") << PasswordHash::make(QStringLiteral("a"), 3000) << false
                                  << false;
    QTest::newRow("plain text") << "a" << false << false;
    QTest::newRow("damaged") << "pbkdf2-sha256$10$MDEy" << false << false;
}

// A stored hash is made again at the next good check only when the work factor grew.
void TestPasswordHash::weakerHashes()
{
    QFETCH(QString, stored);
    setSetting(QStringLiteral("PASSWORD/ROUNDS"), QStringLiteral("3000"));
    setSetting(QStringLiteral("PASSWORD/INSPECTORROUNDS"), QStringLiteral("2000"));
    QTEST(PasswordHash::isWeakerThan(stored, PasswordHash::Use::Alone), "weakerAlone");
    QTEST(PasswordHash::isWeakerThan(stored, PasswordHash::Use::InTurn), "weakerInTurn");
}

// The pause-login checks a typed password against every active inspector in turn. bench/login
// finds the work factor that keeps this within 0.5 s on an idle machine; here, on a machine as
// busy as a test run makes it, the check catches a work factor far beyond that.
void TestPasswordHash::thirtyInspectorChecksStayQuick()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("The sanitizer's allocator, not the hash, sets the pace in this build.");
#endif
    QStringList inspectors;
    for (int i = 0; i < 30; ++i)
        inspectors << PasswordHash::make(QStringLiteral("inspector%1").arg(i),
                                         PasswordHash::Use::InTurn);

    // The quickest of three passes: other jobs on a busy machine slow some down.
    qint64 quickest = std::numeric_limits<qint64>::max();
    for (int pass = 0; pass < 3; ++pass) {
        const qint64 started = threadCpuMs();
        int matched = 0;
        for (const QString &stored : inspectors)
            matched += PasswordHash::matches(QStringLiteral("inspector29"), stored) ? 1 : 0;
        quickest = qMin(quickest, threadCpuMs() - started);
        QCOMPARE(matched, 1);
    }
    QVERIFY2(quickest < 1500, qPrintable(QStringLiteral("%1 ms").arg(quickest)));
}

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
