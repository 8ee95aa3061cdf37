#include "overreadwrite.h"

#include "db.h"
#include "globals.h"
#include "util.h"

#include <QMap>
#include <QStringList>

namespace {

// Values are compared as the editors show them: a NULL is an empty text.
bool sameValue(const QVariant &a, const QVariant &b)
{
    return a.toString() == b.toString();
}

QVariantMap changedEntries(const ReadRow &row, const QVariantMap &edited)
{
    QVariantMap changed;
    for (auto it = edited.cbegin(); it != edited.cend(); ++it) {
        if (!row.present || !sameValue(row.values.value(it.key()), it.value()))
            changed.insert(it.key(), it.value());
    }
    return changed;
}

struct Statement
{
    QString sql;
    QVariantList values;
};

// "K1=? and K2=?" with the key's values appended.
QString keyCondition(const ReadRow &row, QVariantList &values)
{
    QStringList terms;
    for (auto it = row.key.cbegin(); it != row.key.cend(); ++it) {
        terms << sqlIdentifier(it.key()) + QStringLiteral("=?");
        values << it.value();
    }
    return terms.join(QStringLiteral(" and "));
}

Statement updateOverRead(const ReadRow &row, const QVariantMap &changed)
{
    Statement statement;
    QStringList sets;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        sets << sqlIdentifier(it.key()) + QStringLiteral("=?");
        statement.values << it.value();
    }
    QString where = keyCondition(row, statement.values);
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        const QVariant read = row.values.value(it.key());
        // An empty text was read for NULL as well.
        if (read.toString().isEmpty()) {
            where += QStringLiteral(" and ifnull(%1,'')=''").arg(sqlIdentifier(it.key()));
            continue;
        }
        where += QStringLiteral(" and %1=?").arg(sqlIdentifier(it.key()));
        statement.values << read;
    }
    statement.sql = QStringLiteral("update %1 set %2 where %3")
                        .arg(row.table, sets.join(QLatin1Char(',')), where);
    return statement;
}

Statement insertWhileAbsent(const ReadRow &row, const QVariantMap &changed)
{
    Statement statement;
    QStringList names;
    QStringList marks;
    QVariantMap columns = row.key;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        columns.insert(it.key(), it.value());
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << sqlIdentifier(it.key());
        marks << QStringLiteral("?");
        statement.values << it.value();
    }
    const QString where = keyCondition(row, statement.values);
    statement.sql
        = QStringLiteral("insert into %1 (%2) select %3 where not exists "
                         "(select 1 from %1 where %4)")
              .arg(row.table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')), where);
    return statement;
}

// The row as it is now against the write and against what was read.
OverReadResult settled(const ReadRow &row, const QVariantMap &changed)
{
    QStringList names;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        names << sqlIdentifier(it.key());
    QVariantList values;
    const QString where = keyCondition(row, values);
    const QAny rows
        = dbAccess()->answeredQuery(QStringLiteral("select %1 from %2 where %3")
                                        .arg(names.join(QLatin1Char(',')), row.table, where),
                                    values);
    if (rows.type() != QAny::List)
        return { WriteOutcome::NotKnown, false };
    if (rows.size() == 0)
        return { WriteOutcome::NotStored, row.present };
    const QAny now = rows.value(0);
    bool held = true;
    bool asRead = row.present;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        const QVariant stored = now.value(QAny::rowKey(it.key())).toVariant();
        held = held && sameValue(stored, it.value());
        asRead = asRead && sameValue(stored, row.values.value(it.key()));
    }
    if (held)
        return { WriteOutcome::Stored, false };
    return { WriteOutcome::NotStored, !asRead };
}

} // namespace

OverReadResult writeOverRead(const ReadRow &row, const QVariantMap &edited, const WriteJudge &judge)
{
    const QVariantMap changed = changedEntries(row, edited);
    if (changed.isEmpty())
        return { WriteOutcome::Stored, false };
    const Statement statement
        = row.present ? updateOverRead(row, changed) : insertWhileAbsent(row, changed);
    if (judge && !judge(statement.sql, statement.values))
        return { WriteOutcome::NotStored, false };
    const bool answered = dbAccess()->exec(statement.sql, statement.values);
    // An update over a changed row answers ok too: only the row itself tells.
    OverReadResult result = settled(row, changed);
    // A lost read-back is tried once more: the connection is made anew for it.
    if (result.outcome == WriteOutcome::NotKnown)
        result = settled(row, changed);
    // A local statement that failed stored nothing.
    if (!answered && dbAccess()->useLocal && result.outcome == WriteOutcome::NotKnown)
        result.outcome = WriteOutcome::NotStored;
    return result;
}

QString overReadText(const OverReadResult &result, const QString &what, const QString &notStored)
{
    if (result.changedElsewhere)
        return QString::fromUtf8("%1: zapis je medtem spremenila druga delovna postaja; nič ni "
                                 "shranjeno. Prikazano je, kar hrani baza.")
            .arg(what);
    return writeOutcomeText(result.outcome, what, notStored);
}

namespace {

// The kinds of outcome a Save's writes are told by, in the order they are told.
enum class PartKind { Stored, ChangedElsewhere, NotStored, NotKnown };

PartKind partKind(const OverReadResult &result)
{
    if (result.changedElsewhere)
        return PartKind::ChangedElsewhere;
    switch (result.outcome) {
    case WriteOutcome::Stored:
        return PartKind::Stored;
    case WriteOutcome::NotStored:
        break;
    case WriteOutcome::NotKnown:
        return PartKind::NotKnown;
    }
    return PartKind::NotStored;
}

QString partKindText(PartKind kind)
{
    switch (kind) {
    case PartKind::Stored:
        return QString::fromUtf8("shranjeno je: %1");
    case PartKind::ChangedElsewhere:
        return QString::fromUtf8("zapis je medtem spremenila druga delovna postaja, ni "
                                 "shranjeno: %1");
    case PartKind::NotStored:
        break;
    case PartKind::NotKnown:
        return QString::fromUtf8("ni znano, ali je shranjeno, ker odgovora baze ni bilo mogoče "
                                 "prebrati: %1");
    }
    return QString::fromUtf8("ni bilo mogoče shraniti: %1");
}

} // namespace

QString overReadPartsText(const QList<NamedOverReadResult> &parts, const QString &what,
                          const QString &notStored)
{
    QMap<PartKind, QStringList> names;
    for (const NamedOverReadResult &part : parts)
        names[partKind(part.result)] << part.name;
    if (names.size() <= 1)
        return parts.isEmpty() ? QString() : overReadText(parts.first().result, what, notStored);
    QStringList told;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        told << partKindText(it.key()).arg(it.value().join(QStringLiteral(", ")));
    const bool readAgain
        = names.contains(PartKind::ChangedElsewhere) || names.contains(PartKind::NotKnown);
    return QStringLiteral("%1: %2.").arg(what, told.join(QStringLiteral("; ")))
        + (readAgain ? QString::fromUtf8(" Prikazano je, kar hrani baza.") : QString());
}
