/*
 * Checks typed passwords against the values stored in two config tables and the inspector table,
 * and moves stored values towards current hashes. Plain texts are hashed in bulk by
 * hashPlainTexts(), while a hash that is too weak is replaced during a successful login, when the
 * typed text is at hand. Config secrets are hashed for PasswordHash::Use::Alone and inspector
 * passwords for Use::InTurn, because a typed text is tried on one inspector after another. The
 * three checks for a new password answer true when the rows cannot be read, whereas a login then
 * matches nobody.
 */
#include "storedpassword.h"

#include "db.h"
#include "globals.h"
#include "passwordhash.h"
#include "util.h"

#include <QDebug>

#include <functional>

namespace StoredPassword {

namespace {

// The passwords of orxL.config and orxG.config, each checked alone.
struct ConfigSecret
{
    const char *table;
    const char *key;
};
// Walked both by hashPlainTexts() and by isAdministratorPassword(), so an entry added here is
// hashed at opening and refused as a new password too.
const ConfigSecret administratorSecrets[]
    = { { "orxG.config", "ADMIN" }, { "orxL.config", "STATPASS" } };
// Kept out of the list above: it is hashed like the others, but isAdministratorPassword() does not
// compare with it.
const ConfigSecret pictureSecret = { "orxL.config", "VIDPASS" };

// The rows of the key: a List, empty without one; Null when the query failed.
QAny readConfigSecret(const ConfigSecret &secret)
{
    // A table name cannot be a bound parameter, so it is put into the text; it comes from the
    // constants above and must stay that way. The key is bound as usual.
    return dbAccess()->answeredQuery(
        QStringLiteral("select VALUE from %1 where KEY=?").arg(QLatin1String(secret.table)),
        { QLatin1String(secret.key) });
}

QString storedValue(const QAny &rows)
{
    return rows.value(0).value(QStringLiteral("VALUE")).toString();
}

void storeInspectorHash(const QAny &row, const QString &typed)
{
    // The login has already matched when this runs, so a failure is only logged and the old hash
    // stays valid. The test for an empty hash comes first, so that a failed make() never
    // overwrites PASS with nothing.
    const QString hash = PasswordHash::make(typed, PasswordHash::Use::InTurn);
    const qint64 id = row.value(QStringLiteral("ID")).toLongLong();
    if (hash.isEmpty()
        || !dbAccess()->exec(QStringLiteral("update orxL.inspector set PASS=? where ID=?"),
                             { hash, id }))
        qWarning() << "StoredPassword::matchingInspectors() could not store the hash of inspector"
                   << id;
}

// A plain text stands for the hash that the next opening makes of it.
bool equalsStored(const QString &password, const QString &stored)
{
    // Without the test for an empty stored text, an empty password would equal the PASS of an
    // inspector who has none.
    if (!PasswordHash::isHash(stored))
        return !stored.isEmpty() && password == stored;
    return PasswordHash::matches(password, stored);
}

// The login looks a typed text up from its third character on.
constexpr int shortestLookedUpText = 3;

bool beginsWithStored(const QString &password, const QString &stored)
{
    // Both directions count: with "abc" stored, a new "abcdef" collides, and so does a new "abc"
    // with "abcdef" stored. An empty stored text must be left out, since every string starts with
    // it.
    if (!PasswordHash::isHash(stored))
        return !stored.isEmpty() && (password.startsWith(stored) || stored.startsWith(password));
    // A hash can only be tested against whole texts, so each beginning of the password is tried:
    // "abcde" gives "abc", "abcd" and "abcde". A password shorter than three characters is tried
    // once, at its full length. Each step costs a hash check, so ten characters mean up to eight
    // checks for one stored hash.
    for (int length = qMin(shortestLookedUpText, password.size()); length <= password.size();
         ++length) {
        if (PasswordHash::matches(password.left(length), stored))
            return true;
    }
    return false;
}

// Replaces the plain text by its hash where it is still stored (update ... where it equals the
// text), and notes it in the event log under what.
void replacePlainText(const QString &update, const QString &plain, const QVariantList &where,
                      PasswordHash::Use use, const QString &what)
{
    // The new hash is bound first and the values of where follow, so the update passed in must
    // have its SET placeholder before those of its WHERE.
    const QString hash = PasswordHash::make(plain, use);
    if (hash.isEmpty() || !dbAccess()->exec(update, QVariantList { hash } + where)) {
        qWarning() << "StoredPassword::hashPlainTexts() could not hash" << what;
        return;
    }
    dbAccess()->log(QStringLiteral("%1 je bilo shranjeno kot navadno besedilo; zdaj je "
                                   "shranjeno zgoščeno")
                        .arg(what),
                    LogWarning);
}

void hashPlainConfig(const ConfigSecret &secret)
{
    const QString table = QLatin1String(secret.table);
    const QString key = QLatin1String(secret.key);
    const QString stored = storedValue(readConfigSecret(secret));
    // Skipping what is already a hash lets this run at each opening; otherwise the hash itself
    // would be hashed and the password lost.
    if (stored.isEmpty() || PasswordHash::isHash(stored))
        return;
    // The old text is part of the condition, so a password changed between the read and this
    // update is not overwritten.
    replacePlainText(QStringLiteral("update %1 set VALUE=? where KEY=? and VALUE=?").arg(table),
                     stored, { key, stored }, PasswordHash::Use::Alone,
                     QStringLiteral("Geslo %1").arg(key));
}

void hashPlainInspectorPasswords()
{
    // There is no condition on STATUS, so the passwords of inactive inspectors are hashed too.
    const QAny rows
        = dbAccess()->query(QStringLiteral("select ID, PASS from orxL.inspector order by ID"));
    for (int i = 0; i < rows.size(); ++i) {
        const QString stored = rows.value(i).value(QStringLiteral("PASS")).toString();
        if (stored.isEmpty() || PasswordHash::isHash(stored))
            continue;
        const qint64 id = rows.value(i).value(QStringLiteral("ID")).toLongLong();
        replacePlainText(QStringLiteral("update orxL.inspector set PASS=? where ID=? and PASS=?"),
                         stored, { id, stored }, PasswordHash::Use::InTurn,
                         QStringLiteral("Geslo preglednika %1").arg(id));
    }
}

} // namespace

bool matchesConfig(const QString &typed, const QString &key, bool global)
{
    if (typed.isEmpty())
        return false;
    const QString stored = global ? getGlobalConfig(key) : getLocalConfig(key);
    if (!PasswordHash::matches(typed, stored))
        return false;
    // A sufficient hash ends the work here, so a usual login writes nothing.
    if (!PasswordHash::isWeakerThan(stored, PasswordHash::Use::Alone))
        return true;
    // A new hash can be made only from the plain text, and this is where it is known to be right.
    // If making or storing it fails, the old hash still works, so the result stays true.
    const QString hash = PasswordHash::make(typed, PasswordHash::Use::Alone);
    const bool replaced
        = !hash.isEmpty() && (global ? setGlobalConfig(key, hash) : setLocalConfig(key, hash));
    if (!replaced)
        qWarning() << "StoredPassword::matchesConfig() could not store the new hash of" << key;
    return true;
}

QAny matchingInspectors(const QString &typed)
{
    QAny found(QAny::List);
    if (typed.isEmpty())
        return found;
    const QAny rows = dbAccess()->query(QStringLiteral(
        "select ID, FNAME, LNAME, PASS, ADMIN from orxL.inspector where STATUS>0 order by ID"));
    // The loop does not stop at the first match: several inspectors may match, and the caller gets
    // them all.
    for (int i = 0; i < rows.size(); ++i) {
        const QAny row = rows.value(i);
        const QString stored = row.value(QStringLiteral("PASS")).toString();
        if (!PasswordHash::matches(typed, stored))
            continue;
        // The row is returned as it was read, so its PASS holds the old hash even after a stronger
        // one was stored.
        if (PasswordHash::isWeakerThan(stored, PasswordHash::Use::InTurn))
            storeInspectorHash(row, typed);
        found.append(row);
    }
    return found;
}

void hashPlainTexts()
{
    // Each step logs its own failure and returns normally, so one password that cannot be hashed
    // does not keep the rest from being tried.
    for (const ConfigSecret &secret : administratorSecrets)
        hashPlainConfig(secret);
    hashPlainConfig(pictureSecret);
    hashPlainInspectorPasswords();
}

namespace {

// Whether one of the inspectors' rows holds a PASS that matches; true when the rows could not be
// read, for what cannot be checked is refused.
bool anyPassMatches(const QAny &rows, const std::function<bool(const QString &stored)> &matches)
{
    if (rows.type() != QAny::List)
        return true;
    // Stops at the first match, which spares the remaining hash checks.
    for (int i = 0; i < rows.size(); ++i) {
        if (matches(rows.value(i).value(QStringLiteral("PASS")).toString()))
            return true;
    }
    return false;
}

} // namespace

bool collidesWithOtherInspector(const QString &password, qint64 exceptId)
{
    // The inspector's own row is left out, so the present password may be kept or extended.
    // Inactive inspectors are included.
    const QAny rows = dbAccess()->query(
        QStringLiteral("select ID, PASS from orxL.inspector where ID<>? order by ID"),
        { exceptId });
    return anyPassMatches(
        rows, [&password](const QString &stored) { return beginsWithStored(password, stored); });
}

bool isAdministratorPassword(const QString &password)
{
    for (const ConfigSecret &secret : administratorSecrets) {
        const QAny rows = readConfigSecret(secret);
        // What cannot be checked is refused.
        if (rows.type() != QAny::List || equalsStored(password, storedValue(rows)))
            return true;
    }
    return false;
}

bool isInspectorPassword(const QString &password)
{
    const QAny rows = dbAccess()->query(QStringLiteral("select PASS from orxL.inspector"));
    return anyPassMatches(
        rows, [&password](const QString &stored) { return equalsStored(password, stored); });
}

} // namespace StoredPassword
