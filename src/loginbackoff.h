#pragma once

#include <QDeadlineTimer>
#include <QHash>
#include <QString>
#include <QStringList>

// Wrong password tries of one workstation, counted per account: after each, the next try of
// that account waits longer (from 250 ms, doubling, up to 8 s). A good login clears the count
// of its own account only.
class LoginBackoff
{
public:
    // How long a try of any of these accounts must still wait, in milliseconds.
    int remainingMs(const QStringList &accounts) const;
    // Counts a wrong try against each account and starts its wait; the most wrong tries in a
    // row among them.
    int noteFailure(const QStringList &accounts);
    void noteSuccess(const QString &account);

private:
    struct Account
    {
        int wrongTries = 0;
        QDeadlineTimer retryAfter = QDeadlineTimer(0);
    };

    QHash<QString, Account> m_accounts;
};
