/*
 * Offers the countries of orxG.a16drzave sorted by name. KODA is the first key, so a click stores
 * the code while id stays -1; typing Slo lists the names like Slo%.
 */
#include "dialogdrzava.h"

#include <QLineEdit>

DialogDrzava::DialogDrzava(QWidget *parent)
    : DialogCodeList(parent, QStringLiteral("Drzava "),
                     QStringLiteral("select id,KODADVA as KODA,KODADVA|| ' - ' || IMESLO as DRZAVA "
                                    "from orxG.a16drzave "),
                     { QStringLiteral("KODA"), QStringLiteral("DRZAVA") },
                     QStringLiteral(" order by imeslo"), Choice::Code)
{
    setFilterTitle(QStringLiteral("Filter"));
    addTextFilter("lineEditFiltNam", QStringLiteral("IMESLO"), TextMatch::Prefix, 0)
        ->setMaximumWidth(200);
    onRefTable();
}
