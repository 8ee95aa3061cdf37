/*
 * Makes and checks salted PBKDF2 password hashes kept as one text of four parts. Matching and the
 * round comparisons read that text through parse() and go on only when isValid() accepts it, so
 * malformed text is turned away before a key is derived. Both make() and matches() call derive(),
 * the first with a fresh salt, the second with the stored one.
 */
#include "passwordhash.h"

#include "util.h"

#include <QByteArray>
#include <QDebug>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace PasswordHash {

namespace {

const QString scheme = QStringLiteral("pbkdf2-sha256");
constexpr int saltLength = 16;
constexpr int hashLength = 32;

bool isStoredRounds(int rounds)
{
    return rounds >= fewestRounds && rounds <= mostRounds;
}

struct StoredHash
{
    int rounds = 0;
    QByteArray salt;
    QByteArray hash;
    // The round limits also bound the time of a check, since derive() runs as many iterations as
    // the text asks for.
    bool isValid() const
    {
        return isStoredRounds(rounds) && salt.size() == saltLength && hash.size() == hashLength;
    }
};

QByteArray derive(const QString &password, const QByteArray &salt, int rounds, int length)
{
    const QByteArray secret = password.toUtf8();
    QByteArray key(length, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), secret.size(),
                                     reinterpret_cast<const unsigned char *>(salt.constData()),
                                     salt.size(), rounds, EVP_sha256(), length,
                                     reinterpret_cast<unsigned char *>(key.data()));
    return ok == 1 ? key : QByteArray();
}

QByteArray decodeBase64(const QString &text)
{
    // A stray character yields an empty array, which isValid() refuses by its length, instead of
    // being skipped.
    const auto result
        = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return result ? *result : QByteArray();
}

// The parts of a stored hash; invalid for anything else.
StoredHash parse(const QString &stored)
{
    if (!isHash(stored))
        return StoredHash();
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return StoredHash();
    bool numeric = false;
    StoredHash parsed;
    parsed.rounds = parts.at(1).toInt(&numeric);
    // A count too large for an int is refused here as well.
    if (!numeric)
        return StoredHash();
    parsed.salt = decodeBase64(parts.at(2));
    parsed.hash = decodeBase64(parts.at(3));
    return parsed;
}

} // namespace

int rounds(Use use)
{
    const bool alone = use == Use::Alone;
    bool numeric = false;
    const int configured = programSetting(alone ? QStringLiteral("PASSWORD/ROUNDS")
                                                : QStringLiteral("PASSWORD/INSPECTORROUNDS"))
                               .toInt(&numeric);
    // A setting of 500 is below fewestRounds, so a password checked alone gets 600000.
    if (numeric && isStoredRounds(configured))
        return configured;
    return alone ? aloneRounds : inTurnRounds;
}

QString make(const QString &password, Use use)
{
    return make(password, rounds(use));
}

QString make(const QString &password, int rounds)
{
    QByteArray salt(saltLength, Qt::Uninitialized);
    if (!isStoredRounds(rounds)
        || RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), salt.size()) != 1) {
        qWarning() << "PasswordHash::make(): no random salt";
        return QString();
    }
    const QByteArray hash = derive(password, salt, rounds, hashLength);
    if (hash.isEmpty())
        return QString();
    // Base64 has no '$', so parse() gets exactly four parts back.
    return QStringList { scheme, QString::number(rounds), QString::fromLatin1(salt.toBase64()),
                         QString::fromLatin1(hash.toBase64()) }
        .join(QLatin1Char('$'));
}

bool isHash(const QString &stored)
{
    return stored.startsWith(scheme + QLatin1Char('$'));
}

bool isWellFormed(const QString &stored)
{
    return parse(stored).isValid();
}

bool matches(const QString &typed, const QString &stored)
{
    const StoredHash expected = parse(stored);
    if (!expected.isValid())
        return false;
    // Uses the stored salt and rounds, not the current setting, so older hashes still match after
    // the setting changes.
    const QByteArray actual = derive(typed, expected.salt, expected.rounds, expected.hash.size());
    // A failed derivation has size 0 and stops at the length test; CRYPTO_memcmp needs equal
    // lengths and takes the same time wherever the bytes differ.
    return actual.size() == expected.hash.size()
        && CRYPTO_memcmp(actual.constData(), expected.hash.constData(), actual.size()) == 0;
}

bool hasAtMostRounds(const QString &stored, int rounds)
{
    const StoredHash parsed = parse(stored);
    return parsed.isValid() && parsed.rounds <= rounds;
}

bool isWeakerThan(const QString &stored, Use use)
{
    return isWeakerThan(stored, rounds(use));
}

bool isWeakerThan(const QString &stored, int rounds)
{
    // Malformed text gives false too, so false does not mean strong enough. Against 600000, a
    // stored 50000 is weaker and a stored 600000 is not.
    const StoredHash parsed = parse(stored);
    return parsed.isValid() && parsed.rounds < rounds;
}

} // namespace PasswordHash
