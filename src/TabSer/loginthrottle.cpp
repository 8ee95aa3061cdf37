/*
 * Counts failures for each pair of peer and account and times a lockout from the latest failure
 * that reached the limit.
 */
#include "TabSer/loginthrottle.h"

LoginThrottle::LoginThrottle(int allowedFailures, int lockoutMs)
    : allowedFailures(qMax(1, allowedFailures)), lockoutMs(qMax(0, lockoutMs))
{
}

bool LoginThrottle::isLocked(const QString &peer, const QString &account) const
{
    const auto found = peers.constFind(Key(peer, account));
    return found != peers.constEnd() && found->lockedSince.isValid()
        && !found->lockedSince.hasExpired(lockoutMs);
}

bool LoginThrottle::noteFailure(const QString &peer, const QString &account)
{
    PeerState &state = peers[Key(peer, account)];
    // With a limit of 3, failures 1 and 2 return here; the third and later ones start the lockout
    // anew.
    if (++state.failures < allowedFailures)
        return false;
    state.lockedSince.start();
    return true;
}

void LoginThrottle::noteSuccess(const QString &peer, const QString &account)
{
    peers.remove(Key(peer, account));
}
