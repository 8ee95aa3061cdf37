/*
 * Decides whether a stored password may go with an address, by comparing that address with the one
 * it was stored for.
 */
#include "passwordplace.h"

#include <QUrl>

namespace PasswordPlace {

bool samePlace(const QString &stored, const QString &now)
{
    // Equal texts pass even when they are no URL or name no host.
    if (stored == now)
        return true;
    const QUrl a(stored, QUrl::StrictMode);
    const QUrl b(now, QUrl::StrictMode);
    // QUrl keeps scheme and host in lower case.
    return a.isValid() && b.isValid() && !a.host().isEmpty() && a.scheme() == b.scheme()
        && a.host() == b.host() && a.port() == b.port();
}

QString passwordFor(const QString &field, const QString &shownStored, const QString &storedAddress,
                    const QString &address)
{
    if (field != shownStored)
        return field;
    return samePlace(storedAddress, address) ? shownStored : QString();
}

} // namespace PasswordPlace
