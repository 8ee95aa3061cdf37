#pragma once

#include <QString>

// Salted one-way password hashes, stored as one text:
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
// A stored text without that prefix is a plain text, which matches nothing.
namespace PasswordHash {

// How a stored password is checked: alone (ADMIN, STATPASS, VIDPASS), or in turn with every
// other inspector's while a typed password is looked up.
enum class Use { Alone, InTurn };

// OWASP's work factor for PBKDF2-HMAC-SHA256.
constexpr int aloneRounds = 600000;
// Keeps a login against 30 inspectors within 0.5 s (bench/login measures the highest).
constexpr int inTurnRounds = 50000;

// The work factor of new hashes for this use: the setting PASSWORD/ROUNDS (alone) or
// PASSWORD/INSPECTORROUNDS (in turn) when it is a positive number, else the default above.
int rounds(Use use);

// The stored form of a password with the work factor of its use, or with the given one; empty
// when no random salt could be had.
QString make(const QString &password, Use use = Use::Alone);
QString make(const QString &password, int rounds);

// Whether the typed password matches the stored hash. A stored text that is no hash, and an
// empty one, match nothing.
bool matches(const QString &typed, const QString &stored);

// Whether the stored text is a hash rather than a plain text.
bool isHash(const QString &stored);

// Whether a stored hash was made with fewer rounds than new hashes of this use get.
bool isWeakerThan(const QString &stored, Use use);

} // namespace PasswordHash
