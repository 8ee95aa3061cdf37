#pragma once

#include <QString>

// Salted one-way password hashes, stored as one text:
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
// A stored text without that prefix is a legacy plain-text password.
namespace PasswordHash {

// Chosen so that checking a password against 50 inspectors stays well under 300 ms.
constexpr int iterations = 4000;

// The stored form of a password; empty when no random salt could be had.
QString make(const QString &password);

// Whether the typed password matches the stored text. An empty stored text matches nothing;
// a legacy plain text matches when equal.
bool matches(const QString &typed, const QString &stored);

// Whether the stored text is a hash rather than a legacy plain text.
bool isHash(const QString &stored);

} // namespace PasswordHash
