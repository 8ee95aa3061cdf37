/*
 * Derives a PBKDF2 key with HMAC-SHA256 by calling OpenSSL directly and writes rounds, salt and
 * key as one text joined by dollar signs, the salt and key in base64.
 */
#include "passwordfixtures.h"

#include <QByteArray>

#include <openssl/evp.h>

namespace PasswordFixtures {

QString foreignHash(const QString &password, int rounds, int saltLength, int hashLength)
{
    const QByteArray secret = password.toUtf8();
    // A fixed salt, so equal arguments give equal text.
    const QByteArray salt(saltLength, 's');
    QByteArray hash(hashLength, Qt::Uninitialized);
    PKCS5_PBKDF2_HMAC(secret.constData(), secret.size(),
                      reinterpret_cast<const unsigned char *>(salt.constData()), salt.size(),
                      rounds, EVP_sha256(), hash.size(),
                      reinterpret_cast<unsigned char *>(hash.data()));
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(rounds)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

} // namespace PasswordFixtures
