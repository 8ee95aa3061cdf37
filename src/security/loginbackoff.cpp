#include "loginbackoff.h"

#include "db.h"
#include "globals.h"
#include "util.h"

#include <QDebug>
#include <QUuid>

namespace {

constexpr int defaultFirstRetryDelayMs = 250;
// The longest wait is the first one doubled five times.
constexpr int doublings = 5;

// Milliseconds since 1970 on the database's clock, alike for every workstation.
const QString nowMs = QStringLiteral("cast((julianday('now')-2440587.5)*86400000 as integer)");
// The wait that the next wrong try starts, from the count of wrong tries so far (TRIES).
const QString nextDelayMs = QStringLiteral("?*(1<<min(TRIES,%1))").arg(doublings);

int firstRetryDelayMs()
{
    bool numeric = false;
    const int configured = programSetting(QStringLiteral("LOGIN/RETRYWAITMS")).toInt(&numeric);
    return numeric && configured > 0 ? configured : defaultFirstRetryDelayMs;
}

int longestRetryDelayMs()
{
    return firstRetryDelayMs() << doublings;
}

// Stations made before the count was kept get its table at the first try.
bool ensureTable()
{
    static bool present = false;
    present = present
        || dbAccess()->exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS orxL.LOGINFAIL (ACCOUNT TEXT PRIMARY KEY NOT NULL, "
            "TRIES INTEGER DEFAULT 0, RETRYAT INTEGER DEFAULT 0, CLAIM TEXT DEFAULT '')"));
    return present;
}

QVariantList accountValues(const QStringList &accounts)
{
    QVariantList values;
    for (const QString &account : accounts)
        values << account;
    return values;
}

// The wait left for the accounts: 0 or more; -1 when the counts could not be read.
int waitLeft(const QStringList &accounts)
{
    if (accounts.isEmpty())
        return 0;
    if (!ensureTable())
        return -1;
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select max(RETRYAT)-%1 as WAIT from orxL.LOGINFAIL where ACCOUNT in (%2)")
            .arg(nowMs, QStringLiteral("?,").repeated(accounts.size()).chopped(1)),
        accountValues(accounts));
    if (rows.type() != QAny::List)
        return -1;
    return int(qBound(qint64(0), rows.value(0).value(QStringLiteral("WAIT")).toLongLong(),
                      qint64(longestRetryDelayMs())));
}

// Holds the account for the wait a wrong try would start, unless it is held already: the wait
// left when another try holds it, 0 when this one does, -1 when unknown.
int hold(const QString &account)
{
    const QString claim = QUuid::createUuid().toString();
    const int first = firstRetryDelayMs();
    if (!dbAccess()->exec(
            QStringLiteral("insert into orxL.LOGINFAIL (ACCOUNT, TRIES, RETRYAT, CLAIM) values "
                           "(?, 0, %1+?, ?) on conflict(ACCOUNT) do update set RETRYAT=%1+%2, "
                           "CLAIM=excluded.CLAIM where RETRYAT<=%1")
                .arg(nowMs, nextDelayMs),
            { account, first, claim, first }))
        return -1;
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select CLAIM, RETRYAT-%1 as WAIT from orxL.LOGINFAIL where ACCOUNT=?")
            .arg(nowMs),
        { account });
    if (rows.type() != QAny::List || rows.size() != 1)
        return -1;
    const QAny row = rows.value(0);
    if (row.value(QStringLiteral("CLAIM")).toString() == claim)
        return 0;
    return qMax(1, int(row.value(QStringLiteral("WAIT")).toLongLong()));
}

} // namespace

QString LoginBackoff::tabletAccount(const QString &account)
{
    return QStringLiteral("tablet:") + account;
}

QString LoginBackoff::editorAccount(const QString &account)
{
    return QStringLiteral("editor:") + account;
}

LoginBackoff::Try LoginBackoff::begin(const QStringList &accounts) const
{
    const int wait = waitLeft(accounts);
    if (wait != 0)
        return { wait < 0 ? Start::Unread : Start::Waiting, wait };
    for (const QString &account : accounts) {
        const int held = hold(account);
        if (held != 0)
            return { held < 0 ? Start::Unread : Start::Waiting, held };
    }
    return { Start::Begun, 0 };
}

int LoginBackoff::remainingMs(const QStringList &accounts) const
{
    const int wait = waitLeft(accounts);
    return wait < 0 ? longestRetryDelayMs() : wait;
}

int LoginBackoff::noteFailure(const QStringList &accounts) const
{
    if (accounts.isEmpty() || !ensureTable())
        return 0;
    const int first = firstRetryDelayMs();
    for (const QString &account : accounts) {
        if (!dbAccess()->exec(
                QStringLiteral("insert into orxL.LOGINFAIL (ACCOUNT, TRIES, RETRYAT) values "
                               "(?, 1, %1+?) on conflict(ACCOUNT) do update set TRIES=TRIES+1, "
                               "RETRYAT=%1+%2")
                    .arg(nowMs, nextDelayMs),
                { account, first, first }))
            qWarning() << "LoginBackoff::noteFailure() could not count a wrong try of" << account;
    }
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select max(TRIES) as TRIES from orxL.LOGINFAIL where ACCOUNT in (%1)")
            .arg(QStringLiteral("?,").repeated(accounts.size()).chopped(1)),
        accountValues(accounts));
    return int(rows.value(0).value(QStringLiteral("TRIES")).toLongLong());
}

void LoginBackoff::noteSuccess(const QString &account) const
{
    if (!dbAccess()->exec(QStringLiteral("delete from orxL.LOGINFAIL where ACCOUNT=?"),
                          { account }))
        qWarning() << "LoginBackoff::noteSuccess() could not clear the count of" << account;
}
