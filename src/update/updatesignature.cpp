#include "updatesignature.h"

#include <QCoreApplication>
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
    return file.error() == QFileDevice::NoError;
}

} // namespace

UpdateSignature::UpdateSignature(const QString &publicKey)
    : m_publicKey(QByteArray::fromBase64(publicKey.trimmed().toLatin1()))
{
}

QString UpdateSignature::signatureFileName(const QString &fileName)
{
    return fileName + QStringLiteral(".sig");
}

bool UpdateSignature::verify(const QString &fileName)
{
    m_errorText.clear();
    const QString name = QFileInfo(fileName).fileName();
    const auto key = ed25519PublicKey(m_publicKey);
    if (!key)
        return fail(QCoreApplication::translate(
            "UpdateSignature", "Javni ključ za preverjanje posodobitev ni veljaven."));
    QByteArray signature;
    if (!readWholeFile(signatureFileName(fileName), &signature))
        return fail(QCoreApplication::translate("UpdateSignature", "Posodobitev %1 ni podpisana.")
                        .arg(name));
    QByteArray content;
    if (!readWholeFile(fileName, &content))
        return fail(
            QCoreApplication::translate("UpdateSignature", "Posodobitve %1 ni mogoče prebrati.")
                .arg(name));

    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    const bool verified = ctx
        && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestVerify(
               ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
               size_t(signature.size()),
               reinterpret_cast<const unsigned char *>(content.constData()), size_t(content.size()))
            == 1;
    if (!verified)
        return fail(
            QCoreApplication::translate("UpdateSignature", "Podpis posodobitve %1 ni veljaven.")
                .arg(name));
    return true;
}

bool UpdateSignature::fail(const QString &text)
{
    m_errorText = text;
    return false;
}
