/*
 * Checks that a secret sealed on a station opens again there, and that it opens to nothing once
 * its text or the key has changed. A sealed text has parts separated by dollar signs, with nonce,
 * cipher text and tag behind the first one. The key lives in the settings file under SECRETS/KEY
 * and is made at the first sealing, so each test starts a station of its own before it calls seal
 * or open.
 */
#include "othersettingscopy.h"
#include "security/sealedsecret.h"
#include "teststation.h"
#include "unwritablesettings.h"
#include "util.h"

#include <QtTest>

// Sealing and opening under the workstation key of a fresh station.
class TestSealedSecret : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void tamperedOrForeignRefused_data();
    void tamperedOrForeignRefused();
    void plainTextReadAsIs();
    void sealedOnlyUnderAKeyOnDisk();
};

void TestSealedSecret::roundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << "Skrivno-Geslo-42";
    QTest::newRow("letters and dollars") << QString::fromUtf8("čšž$$€ \n\t");
    QTest::newRow("long") << QString(1000, QLatin1Char('x'));
}

void TestSealedSecret::roundTrip()
{
    QFETCH(QString, plain);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString sealed = SealedSecret::seal(plain);
    QVERIFY(SealedSecret::isSealed(sealed));
    // An empty text is contained in any string, so the check would fail for the empty row without
    // the first condition.
    QVERIFY(plain.isEmpty() || !sealed.contains(plain));
    // A fresh nonce each time.
    QVERIFY(SealedSecret::seal(plain) != sealed);
    // The flag starts at the opposite of what is expected, here and in the tests below, so an open
    // that never sets it fails the test.
    bool ok = false;
    QCOMPARE(SealedSecret::open(sealed, &ok), plain);
    QVERIFY(ok);
}

void TestSealedSecret::tamperedOrForeignRefused_data()
{
    QTest::addColumn<int>("part"); // the $-separated part changed; 0: the key
    QTest::newRow("another key") << 0;
    QTest::newRow("nonce") << 1;
    QTest::newRow("cipher text") << 2;
    QTest::newRow("tag") << 3;
}

void TestSealedSecret::tamperedOrForeignRefused()
{
    QFETCH(int, part);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    // Sealing comes first: the text has to exist under the station's own key before that key is
    // exchanged for another.
    QString sealed = SealedSecret::seal(QStringLiteral("Skrivno-Geslo-42"));
    if (part == 0) {
        station.setSetting(QStringLiteral("SECRETS/KEY"),
                           QString::fromLatin1(QByteArray(32, 'k').toBase64()));
    } else {
        QStringList parts = sealed.split(QLatin1Char('$'));
        // One bit of the decoded bytes is flipped and the part is encoded again. It stays valid
        // Base64 of the same length, so the change has to be noticed in the content, not in the
        // form.
        QByteArray bytes = QByteArray::fromBase64(parts[part].toLatin1());
        bytes[0] = char(bytes[0] ^ 1);
        parts[part] = QString::fromLatin1(bytes.toBase64());
        sealed = parts.join(QLatin1Char('$'));
    }
    bool ok = true;
    QCOMPARE(SealedSecret::open(sealed, &ok), QString());
    QVERIFY(!ok);
}

void TestSealedSecret::plainTextReadAsIs()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    bool ok = false;
    // A text that was never sealed comes back unchanged and counts as a success, so settings still
    // holding plain text remain readable.
    QCOMPARE(SealedSecret::open(QStringLiteral("staro geslo"), &ok), QStringLiteral("staro geslo"));
    QVERIFY(ok);
    QVERIFY(!SealedSecret::isSealed(QStringLiteral("staro geslo")));
}

// Nothing is sealed under a key the settings file did not take, which the next start would not
// find; once the file takes one, it holds it before the sealed text is given.
void TestSealedSecret::sealedOnlyUnderAKeyOnDisk()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    const QString file = settingsFileName();
    QVERIFY(!OtherSettingsCopy::value(file, QStringLiteral("SECRETS/KEY")));
    {
        UnwritableSettings unwritable(file);
        QVERIFY(unwritable.isReady());
        QCOMPARE(SealedSecret::seal(QStringLiteral("Skrivno-Geslo-42")), QString());
        // The second try would succeed if the first had left its unsaved key in memory.
        QCOMPARE(SealedSecret::seal(QStringLiteral("Skrivno-Geslo-42")), QString());
    }
    // The guard object went out of scope at the brace above, so the file can be written again; the
    // failed tries must have left no key in it.
    QVERIFY(!OtherSettingsCopy::value(file, QStringLiteral("SECRETS/KEY")));
    QVERIFY(SealedSecret::isSealed(SealedSecret::seal(QStringLiteral("Skrivno-Geslo-42"))));
    QVERIFY(OtherSettingsCopy::value(file, QStringLiteral("SECRETS/KEY")));
}

QTEST_MAIN(TestSealedSecret)
#include "tst_sealedsecret.moc"
