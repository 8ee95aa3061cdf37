#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>

// Slows password guessing: after a number of failed attempts in a row against one account a
// peer is locked out of that account for a while, and every further failure locks it out
// again. A success clears the peer's count of that account only.
class LoginThrottle
{
public:
    LoginThrottle(int allowedFailures, int lockoutMs);

    bool isLocked(const QString &peer, const QString &account) const;
    // True when this failure locked the peer out of the account.
    bool noteFailure(const QString &peer, const QString &account);
    void noteSuccess(const QString &peer, const QString &account);

private:
    struct PeerState
    {
        int failures = 0;
        QElapsedTimer lockedSince;
    };
    using Key = QPair<QString, QString>;

    const int allowedFailures;
    const int lockoutMs;
    QHash<Key, PeerState> peers;
};
