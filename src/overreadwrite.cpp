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

QVariantMap readValuesOf(const ReadRow &row, const QVariantMap &changed)
{
    QVariantMap read;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        read.insert(it.key(), row.values.value(it.key()));
    return read;
}

// "... and C=?" for each value read, "ifnull(C,'')=''" for an empty one (read for NULL as well).
QString readCondition(const QVariantMap &read, QVariantList &values)
{
    QString where;
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        if (it.value().toString().isEmpty()) {
            where += QStringLiteral(" and ifnull(%1,'')=''").arg(sqlIdentifier(it.key()));
            continue;
        }
        where += QStringLiteral(" and %1=?").arg(sqlIdentifier(it.key()));
        values << it.value();
    }
    return where;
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
    where += readCondition(readValuesOf(row, changed), statement.values);
    statement.sql = QStringLiteral("update %1 set %2 where %3")
                        .arg(row.table, sets.join(QLatin1Char(',')), where);
    return statement;
}

// A plain insert: the key names one row, so that a row another workstation added under it
// meanwhile refuses it.
Statement insertNew(const ReadRow &row, const QVariantMap &changed)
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
    statement.sql = QStringLiteral("insert into %1 (%2) values (%3)")
                        .arg(row.table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    return statement;
}

Statement deleteAsRead(const ReadRow &row)
{
    Statement statement;
    QString where = keyCondition(row, statement.values);
    where += readCondition(row.values, statement.values);
    statement.sql = QStringLiteral("delete from %1 where %2").arg(row.table, where);
    return statement;
}

// The row's columns as stored now: Null when the read failed, an empty Hash without the row.
QAny rowNow(const ReadRow &row, const QStringList &columns)
{
    QStringList names;
    for (const QString &column : columns)
        names << sqlIdentifier(column);
    for (auto it = row.key.cbegin(); it != row.key.cend(); ++it)
        names << sqlIdentifier(it.key());
    QVariantList values;
    const QString where = keyCondition(row, values);
    const QAny rows
        = dbAccess()->answeredQuery(QStringLiteral("select %1 from %2 where %3")
                                        .arg(names.join(QLatin1Char(',')), row.table, where),
                                    values);
    if (rows.type() != QAny::List)
        return QAny(QAny::Null);
    return rows.size() > 0 ? rows.value(0) : QAny(QAny::Hash);
}

// A lost read-back is tried once more: the connection is made anew for it.
QAny rowNowReadAgain(const ReadRow &row, const QStringList &columns)
{
    const QAny now = rowNow(row, columns);
    return now.type() == QAny::Null ? rowNow(row, columns) : now;
}

bool holds(const QAny &now, const QVariantMap &values)
{
    if (now.size() == 0)
        return false;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!sameValue(now.value(QAny::rowKey(it.key())).toVariant(), it.value()))
            return false;
    }
    return true;
}

// The row holds what was read: still absent for a row read as absent.
bool holdsRead(const ReadRow &row, const QAny &now, const QVariantMap &read)
{
    return row.present ? holds(now, read) : now.type() == QAny::Hash && now.size() == 0;
}

// The outcome of a write by its answer and the row as it is now: a write that stored nothing is
// not stored whatever the row holds, one that may have been stored is what the row holds.
OverReadResult settled(ExecAnswer answer, const QAny &now, bool held, bool asRead)
{
    const bool read = now.type() != QAny::Null;
    const bool changedElsewhere = read && !held && !asRead;
    if (answer == ExecAnswer::NotDone)
        return { WriteOutcome::NotStored, changedElsewhere };
    if (!read)
        return { WriteOutcome::NotKnown, false };
    return { held ? WriteOutcome::Stored : WriteOutcome::NotStored, changedElsewhere };
}

} // namespace

OverReadResult writeOverRead(const ReadRow &row, const QVariantMap &edited, const WriteJudge &judge)
{
    const QVariantMap changed = changedEntries(row, edited);
    if (changed.isEmpty())
        return { WriteOutcome::Stored, false };
    const Statement statement
        = row.present ? updateOverRead(row, changed) : insertNew(row, changed);
    if (judge && !judge(statement.sql, statement.values))
        return { WriteOutcome::NotStored, false };
    const ExecAnswer answer = dbAccess()->execAnswer(statement.sql, statement.values);
    // A plain insert that answered ok made the row; an update over a changed row answers ok
    // too: only the row itself tells.
    if (answer == ExecAnswer::Done && !row.present)
        return { WriteOutcome::Stored, false };
    const QAny now = rowNowReadAgain(row, changed.keys());
    return settled(answer, now, holds(now, changed),
                   holdsRead(row, now, readValuesOf(row, changed)));
}

OverReadResult deleteOverRead(const ReadRow &row, const WriteJudge &judge)
{
    const Statement statement = deleteAsRead(row);
    if (judge && !judge(statement.sql, statement.values))
        return { WriteOutcome::NotStored, false };
    const ExecAnswer answer = dbAccess()->execAnswer(statement.sql, statement.values);
    const QAny now = rowNowReadAgain(row, row.values.keys());
    // A row gone is deleted, whoever deleted it.
    const bool gone = now.type() == QAny::Hash && now.size() == 0;
    if (gone)
        return { WriteOutcome::Stored, false };
    return settled(answer, now, false, holds(now, row.values));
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
