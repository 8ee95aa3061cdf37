#pragma once

#include <QString>

// Salted one-way password hashes, stored as one text:
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
// A stored text without that prefix is a plain text, which matches nothing. Only the program's
// own form is trusted: rounds within [fewestRounds, mostRounds], a 16-byte salt, a 32-byte hash;
// any other text with the prefix matches nothing either, and costs no hashing.
namespace PasswordHash {

// How a stored password is checked: alone (ADMIN, STATPASS, VIDPASS), or in turn with every
// other inspector's while a typed password is looked up.
enum class Use { Alone, InTurn };

// OWASP's work factor for PBKDF2-HMAC-SHA256.
constexpr int aloneRounds = 600000;
// Keeps a login against 30 inspectors within 0.5 s (bench/login measures the highest).
constexpr int inTurnRounds = 50000;
// The rounds a stored hash may have: SP 800-132's floor, and a ceiling that keeps one check well
// within a second.
constexpr int fewestRounds = 1000;
constexpr int mostRounds = 1000000;

// The work factor of new hashes for this use: the setting PASSWORD/ROUNDS (alone) or
// PASSWORD/INSPECTORROUNDS (in turn) when it is a number within the stored range, else the
// default above.
int rounds(Use use);

// The stored form of a password with the work factor of its use, or with the given one; empty
// when no random salt could be had or the rounds are outside the stored range.
QString make(const QString &password, Use use = Use::Alone);
QString make(const QString &password, int rounds);

// Whether the typed password matches the stored hash. A stored text that is no hash, and an
// empty one, match nothing.
bool matches(const QString &typed, const QString &stored);

// Whether the stored text is a hash rather than a plain text.
bool isHash(const QString &stored);

// Whether the stored text is a hash in the program's own form; a hash in any other form logs
// nobody in, and its password must be set again.
bool isWellFormed(const QString &stored);

// Whether the stored hash is in the program's own form with at most these rounds.
bool hasAtMostRounds(const QString &stored, int rounds);

// Whether a stored hash was made with fewer rounds than new hashes of this use get.
bool isWeakerThan(const QString &stored, Use use);
bool isWeakerThan(const QString &stored, int rounds);

} // namespace PasswordHash
