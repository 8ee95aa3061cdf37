#pragma once

#include <QByteArray>
#include <QString>
#include <QVersionNumber>

// Checks a downloaded updater against its signature file, the file beside it named after it with
// ".sig" appended, as tools/orx-sign-update writes it: five lines
//     ORX3-UPDATE
//     name <the updater's file name>
//     version <its version>
//     sha256 <the SHA-256 of its bytes, hexadecimal>
//     signature <base64 Ed25519 signature of the four lines above, each with its line end>
// so that a signature holds for one file name, one version and one content together.
class UpdateSignature
{
public:
    // The publisher's public key that updaters are verified against: the one compiled into the
    // program. No setting changes it; only a test program puts its own key in its place.
    static QString publisherKey();
    // An empty key brings back the compiled-in one.
    static void setTestPublisherKey(const QString &publicKey);

    // publicKey: the base64 text of an Ed25519 public key in DER SubjectPublicKeyInfo form (the
    // body of its PEM form, without the BEGIN and END lines).
    explicit UpdateSignature(const QString &publicKey = publisherKey());

    static QString signatureFileName(const QString &fileName);

    // Whether the file's signature verifies for the file's name and bytes and names a version
    // not older than oldest; else errorText() says why. The file is read once: content() holds
    // the bytes that were verified.
    bool verify(const QString &fileName, const QVersionNumber &oldest);
    QByteArray content() const { return m_content; }
    QString errorText() const { return m_errorText; }

private:
    bool fail(const QString &text);

    QByteArray m_publicKey;
    QByteArray m_content;
    QString m_errorText;
};
