/*
 * Looks up display texts by register id. The public functions differ in the statement they pass to
 * lookupText, which binds the id and takes TEXT from the first row. A failed read is told on the
 * banner, while an id without a row gives an empty text silently.
 */
#include "codelists.h"

#include "db.h"
#include "globals.h"
#include "writeoutcome.h"

namespace {

// The first row's TEXT of a lookup by register id.
QString lookupText(const QString &sql, int idmrvl)
{
    // answeredQuery gives Null for a failed read and a list, perhaps empty, otherwise, so the type
    // tells a failure from an unknown id.
    const QAny rows = dbAccess()->answeredQuery(sql, { idmrvl });
    if (rows.type() != QAny::List)
        showOnBanner(readFailedText(QStringLiteral("besedilo šifranta ni prikazano.")), LogError);
    return rows.value(0).value(QStringLiteral("TEXT")).toString();
}

} // namespace

namespace CodeLists {

QString categoryText(int idmrvl)
{
    // In SQLite || with a NULL operand gives NULL, so one missing column leaves no text; 'M', '1'
    // and 'Car' give "M1 - Car".
    return lookupText(QStringLiteral("select sifra1||sifra2||' - '||opis as TEXT from "
                                     "orxG.A04KATEGORIJE where idmrvl=?"),
                      idmrvl);
}

QString bodyText(int idmrvl)
{
    return lookupText(
        QStringLiteral("select oznaka||' - '||opis as TEXT from orxG.A05NADGRADNJE where idmrvl=?"),
        idmrvl);
}

QString extraBodyText(int idmrvl)
{
    return lookupText(
        QStringLiteral("select OPIS as TEXT from orxG.A06DODNADGRADNJE where idmrvl=?"), idmrvl);
}

QString colourText(int idmrvl)
{
    return lookupText(
        QStringLiteral("select oznaka||' - '||opis as TEXT from orxG.A07BARVE where idmrvl=?"),
        idmrvl);
}

QString fuelText(int idmrvl)
{
    return lookupText(
        QStringLiteral("select oznaka||' - '||opis as TEXT from orxG.A13GORIVO where idmrvl=?"),
        idmrvl);
}

QString countryText(int idmrvl)
{
    return lookupText(QStringLiteral("select KODADVA||' - '||IMESLO as TEXT from orxG.A16DRZAVE "
                                     "where idmrvl=?"),
                      idmrvl);
}

} // namespace CodeLists
