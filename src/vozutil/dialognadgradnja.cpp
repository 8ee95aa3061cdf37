/*
 * Offers the body types of orxG.A05NADGRADNJE by the first letter of their code, opening on A;
 * bodyText of CodeLists looks up a single one.
 */
#include "dialognadgradnja.h"

#include "codelists.h"

#include <QRadioButton>

DialogNadgradnja::DialogNadgradnja(QWidget *parent)
    : DialogCodeList(
        parent, QStringLiteral("Nadgradnja"),
        QStringLiteral(
            "select distinct idmrvl,oznaka||' - '||opis as NADGRADNJA from orxG.A05NADGRADNJE"),
        { QStringLiteral("IDMRVL"), QStringLiteral("NADGRADNJA") })
{
    addRadioFilter("radioButtonALL", QStringLiteral("Vsi"), 0, 3,
                   QStringLiteral(" where opis <> '-1'"));
    addRadioFilter("radioButtonC", QStringLiteral("C"), 0, 2,
                   QStringLiteral(" where oznaka like 'C%'"));
    // addRadioFilter connects toggled before it returns, so checking the button here already runs
    // the list with the A condition.
    addRadioFilter("radioButtonA", QStringLiteral("A"), 0, 0,
                   QStringLiteral(" where oznaka like 'A%'"))
        ->setChecked(true);
    addRadioFilter("radioButtonS", QStringLiteral("S"), 0, 1,
                   QStringLiteral(" where oznaka like 'S%'"));
    onRefTable();
}

QString DialogNadgradnja::getNadgradnja(int idmrvl)
{
    return CodeLists::bodyText(idmrvl);
}
