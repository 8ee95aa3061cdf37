/*
 * Turns the DATA text of document fields into definitions and runs the item queries of combo
 * boxes. A text that is no JSON object becomes an empty Hash and a refused query an empty List, so
 * callers can go on reading without a type check.
 */
#include "docfielddef.h"

#include "db.h"
#include "globals.h"
#include "record/docrecord.h"
#include "security/sqlguard.h"
#include "util.h"

#include <QFont>
#include <QWidget>

namespace DocFieldDef {

QAny fromText(const QString &text)
{
    const QAny def = QAny::fromJson(text);
    return def.type() == QAny::Hash ? def : QAny(QAny::Hash);
}

void applyFont(QWidget *widget, const QAny &def)
{
    if (!def.contains(KeyFont))
        return;
    QFont font;
    if (font.fromString(def.value(KeyFont).toString()))
        widget->setFont(font);
}

QAny fieldValues(QAny veh)
{
    return hashEntry(hashEntry(veh, DocRecord::Column), DocRecord::SectionDoc);
}

bool hasRefusedWord(const QString &sql)
{
    // The match is on substrings, so a column name such as LAST_UPDATE is refused as well.
    for (const char *word : { "DELETE", "UPDATE", "INSERT" }) {
        if (sql.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A query that reads a configuration table could show its password hashes and logins.
QAny runItemQuery(const QString &sql, const QString &fieldName)
{
    if (!SqlGuard::refusal(sql, {}, SqlGuard::ItemQuery).isEmpty()) {
        showOnBanner(QObject::tr("Poizvedba polja %1 ni dovoljena!").arg(fieldName), LogWarning);
        return QAny(QAny::List);
    }
    QAny rows;
    SqlGuard::run(sql, SqlGuard::ItemQuery, &rows);
    // A run that leaves no List in rows gives the same empty List as a refusal.
    return rows.type() == QAny::List ? rows : QAny(QAny::List);
}

} // namespace DocFieldDef
