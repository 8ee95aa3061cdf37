/*
 * Decides from table, column and key names which values are secret, and puts a fixed mask in their
 * place. isSecretColumn judges a single cell; holdsSecret and the masking both rely on it, so a
 * row reported as secret is also one that gets masked.
 */
#include "secretrules.h"

#include <QStringList>

// Passwords, and the settings that carry one inside (mail, update site, cameras).
bool isSecretName(const QString &name)
{
    static const QStringList secretKeys = { QStringLiteral("admin"), QStringLiteral("mailsett"),
                                            QStringLiteral("updinfo"), QStringLiteral("camsett") };
    // SQLite holds a key equal to a secret one under RTRIM or NOCASE.
    const QString folded = name.trimmed().toCaseFolded();
    // "pass" counts anywhere in the name, the listed keys only as a whole: " SMTP_Pass " and
    // "Admin" are secret, "admin2" is not.
    return folded.contains(QLatin1String("pass")) || secretKeys.contains(folded);
}

bool isConfigTable(const QString &table)
{
    // Without a dot lastIndexOf gives -1, so the whole name is kept. orxL."config" becomes
    // "config" in quotes, then config.
    QString name = table.mid(table.lastIndexOf(QLatin1Char('.')) + 1).trimmed();
    if (name.size() >= 2 && QStringLiteral("\"`[").contains(name.front()))
        name = name.mid(1, name.size() - 2);
    return name.trimmed().toCaseFolded() == QLatin1String("config");
}

namespace {

const char MaskedValue[] = "********";

bool isKeyColumn(const QString &column)
{
    return column.compare(QLatin1String("KEY"), Qt::CaseInsensitive) == 0;
}

// A CONFIG row read without its KEY could hold any secret.
bool isSecretConfigRow(const QAny &row)
{
    const QStringList columns = row.keys();
    for (const QString &column : columns) {
        if (isKeyColumn(column))
            return isSecretName(row.value(column).toString());
    }
    return true;
}

bool isSecretColumn(const QString &table, const QAny &row, const QString &column)
{
    // In a secret CONFIG row even an empty value counts, while elsewhere an empty column does not.
    // A CONFIG row with another KEY falls through to the column-name rule.
    if (isConfigTable(table) && isSecretConfigRow(row))
        return !isKeyColumn(column);
    return isSecretName(column) && !row.value(column).toString().isEmpty();
}

QAny maskedRow(const QString &table, const QAny &row)
{
    // A row without a secret, or a value that is no Hash, goes back as it came; only the others
    // are cloned.
    if (!holdsSecret(table, row))
        return row;
    QAny copy = row.clone();
    const QStringList columns = copy.keys();
    for (const QString &column : columns) {
        if (isSecretColumn(table, row, column))
            copy[column] = QAny(QString::fromLatin1(MaskedValue));
    }
    return copy;
}

} // namespace

bool holdsSecret(const QString &table, const QAny &row)
{
    if (row.type() != QAny::Hash)
        return false;
    const QStringList columns = row.keys();
    for (const QString &column : columns) {
        if (isSecretColumn(table, row, column))
            return true;
    }
    return false;
}

QString maskedSecretText()
{
    return QString::fromLatin1(MaskedValue);
}

QAny maskSecrets(const QString &table, const QAny &rows)
{
    // A single row takes the same path as a list's rows; a list keeps its length and order.
    if (rows.type() != QAny::List)
        return maskedRow(table, rows);
    QAny shown(QAny::List);
    for (int i = 0; i < rows.size(); ++i)
        shown.append(maskedRow(table, rows.value(i)));
    return shown;
}
