#include "storedpassword.h"

#include "db.h"
#include "globals.h"
#include "passwordhash.h"
#include "util.h"

#include <QDebug>

namespace StoredPassword {

namespace {

void storeInspectorHash(const QAny &row, const QString &typed)
{
    const QString hash = PasswordHash::make(typed);
    const qint64 id = row.value(QStringLiteral("ID")).toLongLong();
    if (hash.isEmpty()
        || !dbAccess()->exec(QStringLiteral("update orxL.inspector set PASS=? where ID=?"),
                             { hash, id }))
        qWarning() << "StoredPassword::matchingInspectors() could not store the hash of inspector"
                   << id;
}

// The login looks a typed text up from its third character on.
constexpr int shortestLookedUpText = 3;

bool beginsWithStored(const QString &password, const QString &stored)
{
    if (!PasswordHash::isHash(stored))
        return !stored.isEmpty() && (password.startsWith(stored) || stored.startsWith(password));
    for (int length = qMin(shortestLookedUpText, password.size()); length <= password.size();
         ++length) {
        if (PasswordHash::matches(password.left(length), stored))
            return true;
    }
    return false;
}

} // namespace

bool matchesConfig(const QString &typed, const QString &key, bool global)
{
    if (typed.isEmpty())
        return false;
    const QString stored = global ? getGlobalConfig(key) : getLocalConfig(key);
    if (!PasswordHash::matches(typed, stored))
        return false;
    if (PasswordHash::isHash(stored))
        return true;
    const QString hash = PasswordHash::make(typed);
    const bool replaced
        = !hash.isEmpty() && (global ? setGlobalConfig(key, hash) : setLocalConfig(key, hash));
    if (!replaced)
        qWarning() << "StoredPassword::matchesConfig() could not store the hash of" << key;
    return true;
}

QAny matchingInspectors(const QString &typed)
{
    QAny found(QAny::List);
    if (typed.isEmpty())
        return found;
    const QAny rows = dbAccess()->query(QStringLiteral(
        "select ID, FNAME, LNAME, PASS, ADMIN from orxL.inspector where STATUS>0 order by ID"));
    for (int i = 0; i < rows.size(); ++i) {
        const QAny row = rows.value(i);
        const QString stored = row.value(QStringLiteral("PASS")).toString();
        if (!PasswordHash::matches(typed, stored))
            continue;
        if (!PasswordHash::isHash(stored))
            storeInspectorHash(row, typed);
        found.append(row);
    }
    return found;
}

bool collidesWithOtherInspector(const QString &password, qint64 exceptId)
{
    const QAny rows = dbAccess()->query(
        QStringLiteral("select ID, PASS from orxL.inspector where ID<>? order by ID"),
        { exceptId });
    // What cannot be checked is refused.
    if (rows.type() != QAny::List)
        return true;
    for (int i = 0; i < rows.size(); ++i) {
        if (beginsWithStored(password, rows.value(i).value(QStringLiteral("PASS")).toString()))
            return true;
    }
    return false;
}

} // namespace StoredPassword
