/*
 * Turns each account's count of wrong tries into a deadline that remainingMs reads back; nothing
 * here blocks or refuses a try itself.
 */
#include "loginbackoff.h"

namespace {

constexpr int firstRetryDelayMs = 250;
constexpr int longestRetryDelayMs = 8000;

int retryDelayAfter(int wrongTries)
{
    int delay = firstRetryDelayMs;
    // Tries 1, 2 and 3 give 250, 500 and 1000 ms; the sixth reaches 8000, where the loop stops, so
    // a large count cannot overflow the delay.
    for (int i = 1; i < wrongTries && delay < longestRetryDelayMs; ++i)
        delay *= 2;
    return qMin(delay, longestRetryDelayMs);
}

} // namespace

int LoginBackoff::remainingMs(const QStringList &accounts) const
{
    qint64 remaining = 0;
    for (const QString &account : accounts) {
        const auto found = m_accounts.constFind(account);
        // An account without a wrong try has no entry and adds no wait.
        if (found != m_accounts.constEnd())
            remaining = qMax(remaining, found->retryAfter.remainingTime());
    }
    return int(remaining);
}

int LoginBackoff::noteFailure(const QStringList &accounts)
{
    int most = 0;
    for (const QString &account : accounts) {
        Account &state = m_accounts[account];
        ++state.wrongTries;
        state.retryAfter = QDeadlineTimer(retryDelayAfter(state.wrongTries), Qt::PreciseTimer);
        most = qMax(most, state.wrongTries);
    }
    return most;
}

void LoginBackoff::noteSuccess(const QString &account)
{
    m_accounts.remove(account);
}
