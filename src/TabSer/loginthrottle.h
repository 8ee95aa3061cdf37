#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>

// Slows password guessing: after a number of failed attempts in a row a peer is locked out for
// a while, and every further failure locks it out again. A success clears the peer's count.
class LoginThrottle
{
public:
    LoginThrottle(int allowedFailures, int lockoutMs);

    bool isLocked(const QString &peer) const;
    // True when this failure locked the peer out.
    bool noteFailure(const QString &peer);
    void noteSuccess(const QString &peer);

private:
    struct PeerState
    {
        int failures = 0;
        QElapsedTimer lockedSince;
    };

    const int allowedFailures;
    const int lockoutMs;
    QHash<QString, PeerState> peers;
};
