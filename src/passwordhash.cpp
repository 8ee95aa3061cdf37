/*
 * Makes and checks salted PBKDF2-HMAC-SHA256 password hashes. The stored text carries its own
 * round count and salt, so a check repeats the derivation from that text and compares the results,
 * and hashes made with another round count still verify.
 */
#include "passwordhash.h"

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
// One SHA-256 block; a longer output would need a further full run of the rounds per 32 bytes.
constexpr int hashLength = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int rounds, int length)
{
    // The encoding is part of the hash: another one would stop stored passwords with non-ASCII
    // letters from matching.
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
    // Strict decoding, so a damaged field comes back empty and matches() refuses it.
    const auto result
        = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return result ? *result : QByteArray();
}

} // namespace

QString make(const QString &password)
{
    QByteArray salt(saltLength, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), salt.size()) != 1) {
        qWarning() << "PasswordHash::make(): no random salt";
        return QString();
    }
    const QByteArray hash = derive(password, salt, iterations, hashLength);
    if (hash.isEmpty())
        return QString();
    return QStringList { scheme, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
                         QString::fromLatin1(hash.toBase64()) }
        .join(QLatin1Char('$'));
}

bool isHash(const QString &stored)
{
    return stored.startsWith(scheme + QLatin1Char('$'));
}

bool matches(const QString &typed, const QString &stored)
{
    if (stored.isEmpty())
        return false;
    if (!isHash(stored))
        return typed == stored;

    // Base64 has no '$', so a well-formed text splits into exactly four parts.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return false;
    bool numeric = false;
    const int rounds = parts.at(1).toInt(&numeric);
    const QByteArray salt = decodeBase64(parts.at(2));
    const QByteArray expected = decodeBase64(parts.at(3));
    if (!numeric || rounds < 1 || salt.isEmpty() || expected.isEmpty())
        return false;

    // The stored hash sets the length to derive. A failed derivation is empty and fails the size
    // test, which must come first because CRYPTO_memcmp reads the same count from both buffers;
    // its time does not depend on where they differ.
    const QByteArray actual = derive(typed, salt, rounds, expected.size());
    return actual.size() == expected.size()
        && CRYPTO_memcmp(actual.constData(), expected.constData(), actual.size()) == 0;
}

} // namespace PasswordHash
