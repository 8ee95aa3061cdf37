#pragma once

#include <QString>

// Secrets the program must read back in the clear (the mail password): sealed with AES-256-GCM
// under a random key of this workstation, kept in the settings file (SECRETS/KEY, base64) and
// never in the database, so that a copy of the database alone does not reveal them.
namespace SealedSecret {

// "aes256gcm$<nonce base64>$<cipher text base64>$<tag base64>"; empty when it could not be made.
QString seal(const QString &plain);
// Whether the stored text is sealed; one without the prefix is a legacy plain text.
bool isSealed(const QString &stored);
// The plain text of a sealed value, a legacy plain text as it is; *ok false (and an empty text)
// when a sealed value does not open with this workstation's key.
QString open(const QString &stored, bool *ok);

} // namespace SealedSecret
