/*
 * Turns a text into one sealed string and back, using a single AES-256-GCM key held in the
 * settings file. seal and open both fetch that key through stationKey, which makes and stores it
 * when none is usable, so even opening a value can write the settings file. seal joins its fields
 * with '$', and open splits them again and hands out text only after OpenSSL has checked the tag.
 * Failures come back as an empty text, in open together with *ok false.
 */
#include "sealedsecret.h"

#include "settingsfile.h"
#include "util.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

const char Prefix[] = "aes256gcm";
const char KeySetting[] = "SECRETS/KEY";
const int KeyBytes = 32;
// The nonce length OpenSSL assumes for GCM when none is set; neither seal nor open sets one.
const int NonceBytes = 12;
const int TagBytes = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        return QByteArray();
    return bytes;
}

// The length check turns a missing or damaged setting into an empty key, which stationKey takes as
// no key.
QByteArray keyOf(const QVariant &stored)
{
    const QByteArray key = QByteArray::fromBase64(stored.toByteArray());
    return key.size() == KeyBytes ? key : QByteArray();
}

// The workstation's key; made and written to the settings file the first time, and given only
// once the file holds it. One that another copy of the program wrote meanwhile is taken.
QByteArray stationKey()
{
    const QVariant read = programSetting(QLatin1String(KeySetting));
    QByteArray key = keyOf(read);
    if (!key.isEmpty())
        return key;
    key = randomBytes(KeyBytes);
    if (key.isEmpty())
        return key;
    const SettingChange change { QLatin1String(KeySetting), QString::fromLatin1(key.toBase64()),
                                 read };
    const OverReadResult written = writeSettings(settingsFileName(), { change });
    // The new key is dropped here, since texts sealed with it could not be opened with the key the
    // file now holds.
    if (written.changedElsewhere)
        return keyOf(programSetting(QLatin1String(KeySetting)));
    if (written.outcome != WriteOutcome::Stored) {
        qWarning("SealedSecret: the key could not be written to the settings file");
        return QByteArray();
    }
    return key;
}

unsigned char *bytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

} // namespace

namespace SealedSecret {

// The '$' is part of the test, so a plain text that is just "aes256gcm" does not count as sealed.
bool isSealed(const QString &stored)
{
    return stored.startsWith(QLatin1String(Prefix) + QLatin1Char('$'));
}

QString seal(const QString &plain)
{
    const QByteArray key = stationKey();
    const QByteArray nonce = randomBytes(NonceBytes);
    if (key.isEmpty() || nonce.isEmpty())
        return QString();
    const QByteArray text = plain.toUtf8();
    // GCM output is as long as its input; the 16 bytes are spare room, cut off below. A text of 5
    // bytes gets a buffer of 21 and ends as 5.
    QByteArray cipher(text.size() + 16, '\0');
    QByteArray tag(TagBytes, '\0');
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int written = 0;
    int finished = 0;
    // The order matters: the tag exists only after EncryptFinal has run.
    if (!context
        || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce))
            != 1
        || EVP_EncryptUpdate(context.get(), bytes(cipher), &written, bytes(text), text.size()) != 1
        || EVP_EncryptFinal_ex(context.get(), bytes(cipher) + written, &finished) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagBytes, bytes(tag)) != 1)
        return QString();
    cipher.truncate(written + finished);
    return QStringList { QLatin1String(Prefix), QString::fromLatin1(nonce.toBase64()),
                         QString::fromLatin1(cipher.toBase64()), QString::fromLatin1(tag.toBase64()) }
        .join(QLatin1Char('$'));
}

QString open(const QString &stored, bool *ok)
{
    *ok = true;
    if (!isSealed(stored))
        return stored;
    *ok = false;
    // Base64 has no '$', so a value made by seal splits into exactly four parts, even when an
    // empty text leaves the cipher part empty.
    const QStringList parts = stored.split(QLatin1Char('$'));
    const QByteArray key = stationKey();
    if (parts.size() != 4 || key.isEmpty())
        return QString();
    const QByteArray nonce = QByteArray::fromBase64(parts.at(1).toLatin1());
    const QByteArray cipher = QByteArray::fromBase64(parts.at(2).toLatin1());
    QByteArray tag = QByteArray::fromBase64(parts.at(3).toLatin1());
    // OpenSSL reads 12 and 16 bytes from these buffers whatever their real size, so shorter ones
    // must be turned away first.
    if (nonce.size() != NonceBytes || tag.size() != TagBytes)
        return QString();
    QByteArray text(cipher.size() + 16, '\0');
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int written = 0;
    int finished = 0;
    // The tag has to be set before DecryptFinal, which compares it and fails on another key or a
    // changed field; text already decrypted is then discarded.
    if (!context
        || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce))
            != 1
        || EVP_DecryptUpdate(context.get(), bytes(text), &written, bytes(cipher), cipher.size())
            != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagBytes, bytes(tag)) != 1
        || EVP_DecryptFinal_ex(context.get(), bytes(text) + written, &finished) != 1)
        return QString();
    text.truncate(written + finished);
    *ok = true;
    return QString::fromUtf8(text);
}

} // namespace SealedSecret
