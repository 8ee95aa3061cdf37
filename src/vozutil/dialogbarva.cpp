#include "dialogbarva.h"

DialogBarva::DialogBarva(QWidget *parent)
    : DialogCodeList(
        parent, QStringLiteral("Barva"),
        QStringLiteral("select distinct idmrvl,oznaka||' - '||opis as BARVA from orxG.A07BARVE"),
        { QStringLiteral("IDMRVL"), QStringLiteral("BARVA") })
{
    addClearableTextFilter(QStringLiteral("Barva"), QStringLiteral("oznaka"));
    onRefTable();
}

QString DialogBarva::getBarva(int idmrvl)
{
    return lookupText(
        QStringLiteral("select oznaka||' - '||opis as BARVA from orxG.A07BARVE where idmrvl=?"),
        QStringLiteral("BARVA"), idmrvl);
}
