/*
 * Offers the extra body types of orxG.A06DODNADGRADNJE; as no filter is added, the condition stays
 * empty and the whole list is loaded once.
 */
#include "dialogdodnadgradnja.h"

#include "codelists.h"

DialogDodNadgradnja::DialogDodNadgradnja(QWidget *parent)
    : DialogCodeList(parent, QStringLiteral("Nadgradnja dodatno"),
                     QStringLiteral("select distinct idmrvl,OPIS from orxG.A06DODNADGRADNJE"),
                     { QStringLiteral("IDMRVL"), QStringLiteral("OPIS") })
{
    hideFilter();
    onRefTable();
}

QString DialogDodNadgradnja::getDodNadgradnja(int idmrvl)
{
    return CodeLists::extraBodyText(idmrvl);
}
