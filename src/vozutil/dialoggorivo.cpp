/*
 * Offers the fuels of orxG.A13GORIVO in the shared code list picker, and hands the lookup of one
 * fuel's text to CodeLists, without a dialog.
 */
#include "dialoggorivo.h"

#include "codelists.h"

DialogGorivo::DialogGorivo(QWidget *parent)
    : DialogCodeList(
        parent, QStringLiteral("Gorivo"),
        QStringLiteral("select distinct idmrvl,oznaka||' - '||opis as GORIVO from orxG.A13GORIVO"),
        { QStringLiteral("IDMRVL"), QStringLiteral("GORIVO") })
{
    addClearableTextFilter(QStringLiteral("Gorivo"), QStringLiteral("oznaka"));
    onRefTable();
}

QString DialogGorivo::getGorivo(int idmrvl)
{
    return CodeLists::fuelText(idmrvl);
}
