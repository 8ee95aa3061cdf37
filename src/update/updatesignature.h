#pragma once

#include <QString>

// Checks a downloaded updater against its detached signature: an Ed25519 signature of the
// file's bytes, in the file beside it named after it with ".sig" appended.
class UpdateSignature
{
public:
    // publicKey: the base64 text of the publisher's public key in DER SubjectPublicKeyInfo form
    // (the body of its PEM form, without the BEGIN and END lines).
    explicit UpdateSignature(const QString &publicKey);

    static QString signatureFileName(const QString &fileName);

    // Whether the file's signature verifies; else errorText() says why.
    bool verify(const QString &fileName);
    QString errorText() const { return m_errorText; }

private:
    bool fail(const QString &text);

    QByteArray m_publicKey;
    QString m_errorText;
};
