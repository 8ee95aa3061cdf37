/*
 * Checks typed passwords against the stored ones and keeps those stored as hashes of the wanted
 * strength. A login reads the rows, lets judge compare them without touching the database, then
 * hands the judgement to keepConfigMatch or keepInspectorMatches, which store renewed hashes;
 * positions in the judgement tie it to the rows read. hashPlainTexts turns plain texts into hashes
 * by updates that apply only to the value read. A new inspector password takes two steps:
 * readNewInspectorPasswordComparison reads and counts the try, then judgeNewInspectorPassword
 * compares.
 */
#include "storedpassword.h"

#include "db.h"
#include "globals.h"
#include "overreadwrite.h"
#include "security/loginbackoff.h"
#include "security/passwordhash.h"
#include "util.h"

#include <QDebug>
#include <QSet>

namespace StoredPassword {

namespace {

// The passwords of orxL.config and orxG.config, each checked alone.
struct ConfigSecret
{
    const char *table;
    const char *key;
};
const ConfigSecret administratorSecrets[]
    = { { "orxG.config", "ADMIN" }, { "orxL.config", "STATPASS" } };
// Kept out of administratorSecrets because that list is also what a new inspector password is
// compared with; this one is only hashed by hashPlainTexts.
const ConfigSecret pictureSecret = { "orxL.config", "VIDPASS" };

// The rows of the key: a List, empty without one; Null when the query failed.
QAny readConfigSecret(const QString &table, const QString &key)
{
    // A placeholder cannot stand for a table name, so the table is put into the text and only the
    // key is bound.
    return dbAccess()->answeredQuery(QStringLiteral("select VALUE from %1 where KEY=?").arg(table),
                                     { key });
}

QAny readConfigSecret(const ConfigSecret &secret)
{
    return readConfigSecret(QLatin1String(secret.table), QLatin1String(secret.key));
}

QString storedValue(const QAny &rows)
{
    // The text alone does not tell a failed read from a missing row or an empty password;
    // storedConfig and readNewInspectorPasswordComparison therefore look at the type of the rows
    // as well.
    return rows.value(0).value(QStringLiteral("VALUE")).toString();
}

// A hash in another form than the program's logs nobody in: the event log says, once a run for
// each stored value, that what it protects must be set again.
void noteForeignForm(const QString &stored, const QString &what,
                     int mostRounds = PasswordHash::mostRounds)
{
    static QSet<QString> noted;
    if (!PasswordHash::isHash(stored) || PasswordHash::hasAtMostRounds(stored, mostRounds))
        return;
    // The label is part of the key, so two inspectors with the same stored text are each logged,
    // and a value that changes to another foreign form is logged again.
    const QString key = what + QLatin1Char('\n') + stored;
    if (noted.contains(key))
        return;
    noted.insert(key);
    dbAccess()->log(QStringLiteral("%1 ni shranjeno v obliki programa in nikogar ne prijavi: "
                                   "nastavite ga znova")
                        .arg(what),
                    LogWarning);
}

QString inspectorWhat(const QAny &row)
{
    return QStringLiteral("Geslo preglednika %1").arg(row.value(QStringLiteral("ID")).toLongLong());
}

// A renewed hash is written only over the hash it was checked against: a password another
// workstation set meanwhile stays.
bool renewOverChecked(const QString &table, const QVariantMap &key, const QString &column,
                      const QString &checked, const QString &renewed)
{
    // The checked text travels as the value the column had when read, which is what the write is
    // held against. Any outcome but Stored counts as not renewed, and the callers only warn about
    // it.
    const ReadRow row { table, key, { { column, checked } } };
    return writeOverRead(row, { { column, renewed } }).outcome == WriteOutcome::Stored;
}

void storeInspectorHash(const QAny &row, const QString &hash)
{
    const qint64 id = row.value(QStringLiteral("ID")).toLongLong();
    if (!renewOverChecked(QStringLiteral("orxL.inspector"), { { QStringLiteral("ID"), id } },
                          QStringLiteral("PASS"), row.value(QStringLiteral("PASS")).toString(),
                          hash))
        qWarning() << "StoredPassword::keepInspectorMatches() did not store the new hash of "
                      "inspector"
                   << id;
}

// A plain text stands for the hash that the next opening makes of it.
bool equalsStored(const QString &password, const QString &stored)
{
    // An empty stored value equals nothing, not even an empty password.
    if (!PasswordHash::isHash(stored))
        return !stored.isEmpty() && password == stored;
    return PasswordHash::matches(password, stored);
}

// The login looks a typed text up from its third character on.
constexpr int shortestLookedUpText = 3;

// A hash of more rounds than the login checks logs nobody in, and is not hashed here either.
bool beginsWithStored(const QString &password, const QString &stored, int mostRounds)
{
    // A plain text can be compared both ways: with "abcd" stored, both "abcdef" and "ab" count as
    // taken. A hash cannot be cut shorter, so below only the beginnings of the new password are
    // tried against it.
    if (!PasswordHash::isHash(stored))
        return !stored.isEmpty() && (password.startsWith(stored) || stored.startsWith(password));
    if (!PasswordHash::hasAtMostRounds(stored, mostRounds))
        return false;
    // For "abcdef" the lengths 3, 4, 5 and 6 are hashed, up to four hashes for one stored value; a
    // password of two characters is tried once, whole. A beginning that matches matters because
    // the login would find the other inspector while the longer password is still being typed.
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
    const QString hash = PasswordHash::make(plain, use);
    // An empty hash means that none could be made; it must not reach the update, which would
    // overwrite the password with nothing. The new hash is bound first, so where has to list its
    // values in the order of the placeholders after it.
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
    noteForeignForm(stored, QStringLiteral("Geslo %1").arg(key));
    if (stored.isEmpty() || PasswordHash::isHash(stored))
        return;
    replacePlainText(QStringLiteral("update %1 set VALUE=? where KEY=? and VALUE=?").arg(table),
                     stored, { key, stored }, PasswordHash::Use::Alone,
                     QStringLiteral("Geslo %1").arg(key));
}

void hashPlainInspectorPasswords()
{
    // A failed read hashes nothing now; the next opening tries again.
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select ID, PASS from orxL.inspector order by ID"));
    for (int i = 0; i < rows.size(); ++i) {
        const QString stored = rows.value(i).value(QStringLiteral("PASS")).toString();
        noteForeignForm(stored, inspectorWhat(rows.value(i)));
        if (stored.isEmpty() || PasswordHash::isHash(stored))
            continue;
        const qint64 id = rows.value(i).value(QStringLiteral("ID")).toLongLong();
        // InTurn, where the CONFIG passwords use Alone, because one typed text is hashed against
        // each inspector's password in turn, so the cost of a hash is multiplied by their number.
        replacePlainText(QStringLiteral("update orxL.inspector set PASS=? where ID=? and PASS=?"),
                         stored, { id, stored }, PasswordHash::Use::InTurn,
                         QStringLiteral("Geslo preglednika %1").arg(id));
    }
}

} // namespace

// Goes through the whole list without stopping at a match, since several inspectors may share a
// password. matched and renewed grow together: if entries 1 and 2 match and only 2 is too weak,
// matched is 1, 2 and renewed is an empty text followed by the new hash. An empty entry in renewed
// means there is nothing to store.
Judgement judge(const QString &typed, const QStringList &hashes, int renewRounds, int mostRounds)
{
    Judgement judgement;
    if (typed.isEmpty())
        return judgement;
    for (int i = 0; i < hashes.size(); ++i) {
        // The rounds are looked at first, so a hash above the limit costs no hashing.
        if (!PasswordHash::hasAtMostRounds(hashes.at(i), mostRounds)
            || !PasswordHash::matches(typed, hashes.at(i)))
            continue;
        judgement.matched << i;
        judgement.renewed << (PasswordHash::isWeakerThan(hashes.at(i), renewRounds)
                                  ? PasswordHash::make(typed, renewRounds)
                                  : QString());
    }
    return judgement;
}

int inspectorRounds()
{
    // The larger of the two keeps the limit from falling below what the program itself makes: new
    // hashes use the first number, and those made with inTurnRounds stay valid when the first is
    // lower.
    return qMax(PasswordHash::rounds(PasswordHash::Use::InTurn), PasswordHash::inTurnRounds);
}

// No value means that the read failed; an empty text means that no password is stored. Callers
// need the difference to report an unreadable database instead of a wrong password.
std::optional<QString> storedConfig(const QString &key, bool global)
{
    const QAny rows = readConfigSecret(
        global ? QStringLiteral("orxG.config") : QStringLiteral("orxL.config"), key);
    if (rows.type() != QAny::List)
        return std::nullopt;
    const QString stored = storedValue(rows);
    noteForeignForm(stored, QStringLiteral("Geslo %1").arg(key));
    return stored;
}

// The judgement must come from the one text in checked, so it holds at most one match, at position
// 0. A renewal that cannot be stored leaves the answer true: the old hash did match, and stays in
// place for a later login to renew.
bool keepConfigMatch(const QString &key, bool global, const QString &checked,
                     const Judgement &judgement)
{
    if (judgement.matched.isEmpty())
        return false;
    const QString renewed = judgement.renewed.value(0);
    if (!renewed.isEmpty()
        && !renewOverChecked(global ? QStringLiteral("orxG.config") : QStringLiteral("orxL.config"),
                             { { QStringLiteral("KEY"), key } }, QStringLiteral("VALUE"), checked,
                             renewed))
        qWarning() << "StoredPassword::keepConfigMatch() did not store the new hash of" << key;
    return true;
}

std::optional<bool> matchesConfig(const QString &typed, const QString &key, bool global)
{
    // An empty text is answered before the database is read, so it gives false even when the read
    // would fail.
    if (typed.isEmpty())
        return false;
    const std::optional<QString> stored = storedConfig(key, global);
    if (!stored)
        return std::nullopt;
    return keepConfigMatch(
        key, global, *stored,
        judge(typed, { *stored }, PasswordHash::rounds(PasswordHash::Use::Alone)));
}

// A failed read passes through as it came, for the caller to tell by its type. The rounds limit
// given to the note is the one matchingInspectors judges with, so a hash that the login skips for
// its rounds is also logged.
QAny activeInspectors()
{
    const QAny rows = dbAccess()->answeredQuery(QStringLiteral(
        "select ID, FNAME, LNAME, PASS, ADMIN from orxL.inspector where STATUS>0 order by ID"));
    const int mostRounds = inspectorRounds();
    for (int i = 0; i < rows.size(); ++i)
        noteForeignForm(rows.value(i).value(QStringLiteral("PASS")).toString(),
                        inspectorWhat(rows.value(i)), mostRounds);
    return rows;
}

QStringList passesOf(const QAny &rows)
{
    // A row without a password still adds an empty entry. Skipping it would shift the positions,
    // and keepInspectorMatches would then return and renew the wrong inspectors.
    QStringList passes;
    for (int i = 0; i < rows.size(); ++i)
        passes << rows.value(i).value(QStringLiteral("PASS")).toString();
    return passes;
}

// Needs the same rows, in the same order, that passesOf turned into the judged list. A renewal
// that fails is only logged and the inspector is still returned; the returned row carries PASS as
// it was read, not the renewed hash.
QAny keepInspectorMatches(const QAny &rows, const Judgement &judgement)
{
    QAny found(QAny::List);
    for (int i = 0; i < judgement.matched.size(); ++i) {
        const QAny row = rows.value(judgement.matched.at(i));
        if (!judgement.renewed.value(i).isEmpty())
            storeInspectorHash(row, judgement.renewed.at(i));
        found.append(row);
    }
    return found;
}

QAny matchingInspectors(const QString &typed)
{
    if (typed.isEmpty())
        return QAny(QAny::List);
    const QAny rows = activeInspectors();
    // The failed read itself is returned, so that it differs from the empty List of a password
    // nobody has.
    if (rows.type() != QAny::List)
        return rows;
    return keepInspectorMatches(rows,
                                judge(typed, passesOf(rows),
                                      PasswordHash::rounds(PasswordHash::Use::InTurn),
                                      inspectorRounds()));
}

void hashPlainTexts()
{
    // Each password is handled by itself: one that cannot be read or hashed does not keep the rest
    // from being converted.
    for (const ConfigSecret &secret : administratorSecrets)
        hashPlainConfig(secret);
    hashPlainConfig(pictureSecret);
    hashPlainInspectorPasswords();
}

namespace {

// The editor's counts of the accounts its check compares with, whichever user edits.
QStringList comparedAccounts()
{
    return { LoginBackoff::editorAccount(QLatin1String(LoginBackoff::inspectorsAccount)),
             LoginBackoff::editorAccount(QLatin1String(LoginBackoff::stationAdminAccount)),
             LoginBackoff::editorAccount(QLatin1String(LoginBackoff::globalAdminAccount)) };
}

} // namespace

QString pairRefusal(const QString &password, const QString &repeat, int shortest)
{
    // The length comes first, so a pair that is both short and unequal is reported as too short. A
    // size equal to shortest is enough.
    if (password.size() < shortest)
        return QStringLiteral("Geslo je prekratko: najmanj %1 znakov.").arg(shortest);
    if (password != repeat)
        return QStringLiteral("Novo geslo in potrditev gesla nista enaka!");
    return QString();
}

std::optional<bool> isInspectorPassword(const QString &password)
{
    // Without a condition on STATUS, inspectors who cannot log in count too. Here only the whole
    // password counts, not its beginnings.
    const QAny rows = dbAccess()->answeredQuery(QStringLiteral("select PASS from orxL.inspector"));
    if (rows.type() != QAny::List)
        return std::nullopt;
    for (const QString &stored : passesOf(rows)) {
        if (equalsStored(password, stored))
            return true;
    }
    return false;
}

NewPasswordComparison readNewInspectorPasswordComparison(qint64 exceptId)
{
    NewPasswordComparison comparison;
    const QStringList accounts = comparedAccounts();
    const LoginBackoff backoff;
    // Asked before any password is read; while the accounts have to wait, neither a read nor
    // another counted try takes place.
    const LoginBackoff::Try attempt = backoff.begin(accounts);
    if (attempt.start == LoginBackoff::Start::Waiting) {
        comparison.refusal = NewPasswordCheck { NewPassword::Waiting, attempt.waitMs };
        return comparison;
    }
    if (attempt.start == LoginBackoff::Start::Unread) {
        comparison.refusal = NewPasswordCheck { NewPassword::Unread, 0 };
        return comparison;
    }
    // The edited inspector's own row is left out, so keeping the present password is not reported
    // as taken.
    const QAny others = dbAccess()->answeredQuery(
        QStringLiteral("select PASS from orxL.inspector where ID<>? order by ID"), { exceptId });
    QVector<QAny> administrators;
    for (const ConfigSecret &secret : administratorSecrets)
        administrators << readConfigSecret(secret);
    // Counted as a failed try before anything is compared, and even when a read above failed, so
    // asking again and again adds to the same counts that begin looks at.
    const int tries = backoff.noteFailure(accounts);
    dbAccess()->log(QStringLiteral("Novo geslo preglednika %1 preverjeno (%2. zapored)")
                        .arg(exceptId)
                        .arg(tries),
                    LogWarning);
    // One failed read refuses the whole comparison: with a list missing, a password that is in use
    // could come out as Free.
    bool unread = others.type() != QAny::List;
    for (const QAny &rows : qAsConst(administrators)) {
        unread = unread || rows.type() != QAny::List;
        comparison.administrators << storedValue(rows);
    }
    if (unread) {
        comparison.refusal = NewPasswordCheck { NewPassword::Unread, 0 };
        return comparison;
    }
    comparison.inspectors = passesOf(others);
    comparison.inspectorRounds = inspectorRounds();
    return comparison;
}

// Reads no database, and must be given only a comparison without a refusal: a refused one has no
// inspectors' passwords, so nothing among them could be found taken.
NewPasswordCheck judgeNewInspectorPassword(const QString &password,
                                           const NewPasswordComparison &comparison)
{
    bool taken = false;
    // Once taken is true the rest are no longer hashed. Inspectors are compared by beginnings, the
    // administrators' passwords below only as a whole.
    for (const QString &stored : comparison.inspectors)
        taken = taken || beginsWithStored(password, stored, comparison.inspectorRounds);
    for (const QString &stored : comparison.administrators)
        taken = taken || equalsStored(password, stored);
    return { taken ? NewPassword::Taken : NewPassword::Free, 0 };
}

} // namespace StoredPassword
