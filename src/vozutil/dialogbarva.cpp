/*
 * Offers the colours of orxG.A07BARVE in the shared code list picker, and hands the lookup of one
 * colour's text to CodeLists, without a dialog.
 */
#include "dialogbarva.h"

#include "codelists.h"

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
    return CodeLists::colourText(idmrvl);
}
