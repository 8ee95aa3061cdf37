/*
 * Decides whether a downloaded update is accepted. verify() loads the key, the signature file and
 * the update itself, Manifest splits the signature file into its fields, and the update passes
 * when name, hash, signature and version fit. A refusal goes through fail(), which keeps the
 * reason. The verified bytes stay in m_content, so that a caller can use what was checked and not
 * a later state of the file.
 */
#include "updatesignature.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace {

struct PKeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

// The Ed25519 key of DER SubjectPublicKeyInfo bytes; null for anything else.
std::unique_ptr<EVP_PKEY, PKeyFree> ed25519PublicKey(const QByteArray &der)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(der.constData());
    // d2i_PUBKEY moves the pointer it is given, hence the local copy. It accepts other key types
    // as well, so an RSA key parses and is turned away by the type check.
    std::unique_ptr<EVP_PKEY, PKeyFree> key(d2i_PUBKEY(nullptr, &bytes, der.size()));
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

bool readWholeFile(const QString &fileName, QByteArray *content)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *content = file.readAll();
    // readAll() returns what it got before an error, so the error state tells a partial read from
    // a complete one.
    return file.error() == QFileDevice::NoError;
}

// The publisher's Ed25519 public key (DER SubjectPublicKeyInfo, base64).
const char BuiltInPublisherKey[] = "MCowBQYDK2VwAyEAVJJL+GxPxaNbAqoUdu5VszRjmU9oCLsDyJJtFPZLarM=";
QString testPublisherKey;

// What a signature file says; null fields when it is not in its form.
struct Manifest
{
    QByteArray signedPart;
    QString name;
    QVersionNumber version;
    QByteArray sha256;
    QByteArray signature;

    explicit Manifest(const QByteArray &bytes)
    {
        if (!bytes.endsWith('\n'))
            return;
        // The last line end is cut off first; split() would otherwise give a sixth, empty entry.
        const QList<QByteArray> lines = bytes.left(bytes.size() - 1).split('\n');
        if (lines.size() != 5 || lines.at(0) != "ORX3-UPDATE")
            return;
        const QByteArray versionText = field(lines.at(2), "version");
        int end = 0;
        const QVersionNumber number
            = QVersionNumber::fromString(QString::fromLatin1(versionText), &end);
        const auto decoded = QByteArray::fromBase64Encoding(
            field(lines.at(4), "signature"), QByteArray::AbortOnBase64DecodingErrors);
        // end is where the number stopped: "1.2.3-beta" stops at 5 of 10 characters and is
        // refused.
        if (number.isNull() || end != versionText.size() || !decoded)
            return;
        // The signed bytes run up to the last line: with 300 bytes and a last line of 98
        // characters plus its line end, they are the first 201.
        signedPart = bytes.left(bytes.size() - lines.at(4).size() - 1);
        name = QString::fromUtf8(field(lines.at(1), "name"));
        version = number;
        sha256 = field(lines.at(3), "sha256");
        signature = *decoded;
    }

private:
    static QByteArray field(const QByteArray &line, const char *label)
    {
        const QByteArray head = QByteArray(label) + ' ';
        return line.startsWith(head) ? line.mid(head.size()) : QByteArray();
    }
};

bool signatureHolds(EVP_PKEY *key, const QByteArray &signature, const QByteArray &message)
{
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // Ed25519 does its own hashing, so no digest is named and the message goes in with one call.
    // Results other than 1, negative ones included, count as a failed check.
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key) == 1
        && EVP_DigestVerify(
               ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
               size_t(signature.size()),
               reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()))
        == 1;
}

QString text(const char *message)
{
    return QCoreApplication::translate("UpdateSignature", message);
}

} // namespace

QString UpdateSignature::publisherKey()
{
    return testPublisherKey.isEmpty() ? QString::fromLatin1(BuiltInPublisherKey) : testPublisherKey;
}

void UpdateSignature::setTestPublisherKey(const QString &publicKey)
{
    testPublisherKey = publicKey;
}

// A bad key is not reported here; verify() finds it when the bytes do not parse.
UpdateSignature::UpdateSignature(const QString &publicKey)
    : m_publicKey(QByteArray::fromBase64(publicKey.trimmed().toLatin1()))
{
}

QString UpdateSignature::signatureFileName(const QString &fileName)
{
    return fileName + QStringLiteral(".sig");
}

bool UpdateSignature::verify(const QString &fileName, const QVersionNumber &oldest)
{
    m_errorText.clear();
    m_content.clear();
    const QString name = QFileInfo(fileName).fileName();
    const auto key = ed25519PublicKey(m_publicKey);
    if (!key)
        return fail(text("Javni ključ za preverjanje posodobitev ni veljaven."));
    QByteArray signatureFile;
    if (!readWholeFile(signatureFileName(fileName), &signatureFile))
        return fail(text("Posodobitev %1 ni podpisana.").arg(name));
    QByteArray content;
    if (!readWholeFile(fileName, &content))
        return fail(text("Posodobitve %1 ni mogoče prebrati.").arg(name));
    const Manifest manifest(signatureFile);
    const QByteArray sha256 = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
    // The hash is compared as lower-case hexadecimal text and the name without its folder, so a
    // renamed update fails.
    if (manifest.signedPart.isEmpty() || manifest.name != name || manifest.sha256 != sha256
        || !signatureHolds(key.get(), manifest.signature, manifest.signedPart))
        return fail(text("Podpis posodobitve %1 ni veljaven.").arg(name));
    // Versions compare by number, so 1.10 is newer than 1.9, and an equal version passes.
    if (manifest.version < oldest)
        return fail(text("Posodobitev %1 je starejša različica (%2) od nameščene (%3).")
                        .arg(name, manifest.version.toString(), oldest.toString()));
    m_content = content;
    return true;
}

bool UpdateSignature::fail(const QString &text)
{
    m_errorText = text;
    return false;
}
