#pragma once

#include <QString>

// Where a stored password (camera, mail, update site) may go: only to the place it was stored
// with, the scheme, host and port of its address. An address that leads elsewhere drops it until
// one is typed for it.
namespace PasswordPlace {

// Whether the two addresses lead to the same place: the same text, or URLs of the same scheme
// and host, in any case, and the same port as written (none, or the same number). Another address
// that is no URL, or names no host, leads to no known place.
bool samePlace(const QString &stored, const QString &now);

// The password a dialog sends to, or stores for, the address now: the one in the password field
// when the user typed it (it is not the stored one shown); the stored one shown while the address
// leads where it was stored for; else none.
QString passwordFor(const QString &field, const QString &shownStored, const QString &storedAddress,
                    const QString &address);

} // namespace PasswordPlace
