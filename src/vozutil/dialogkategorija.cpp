/*
 * Offers the vehicle categories of orxG.A04KATEGORIJE with one radio button per leading letter and
 * one for the entries with a description.
 */
#include "dialogkategorija.h"

#include "codelists.h"

#include <QRadioButton>

DialogKategorija::DialogKategorija(QWidget *parent)
    : DialogCodeList(parent, QStringLiteral("Kategorija "),
                     QStringLiteral("select distinct idmrvl,sifra1||sifra2||' - '||opis as "
                                    "KATEGORIJA from orxG.A04KATEGORIJE"),
                     { QStringLiteral("IDMRVL"), QStringLiteral("KATEGORIJA") })
{
    // Row and column place the button in the filter grid, independent of the order here. The
    // buttons share one parent and so exclude each other; M would list a code such as M1 through
    // like 'M%'.
    const struct
    {
        const char *name;
        const char *label;
        int row;
        int column;
        const char *condition;
    } filters[] = { { "radioButtonALL", "Vsi", 1, 4, " where opis <> ''" },
                    { "radioButtonM", "M", 0, 0, " where sifra1 like 'M%'" },
                    { "radioButtonN", "N", 0, 1, " where sifra1 like 'N%'" },
                    { "radioButtonL", "L", 0, 4, " where sifra1 like 'L%'" },
                    { "radioButtonO", "O", 0, 3, " where sifra1 like 'O%'" },
                    { "radioButtonT", "T", 0, 2, " where sifra1 like 'T%'" },
                    { "radioButtonC", "C", 1, 0, " where sifra1 like 'C%'" },
                    { "radioButtonR", "R", 1, 1, " where sifra1 like 'R%'" },
                    { "radioButtonS", "S", 1, 2, " where sifra1 like 'S%'" } };
    for (const auto &filter : filters)
        addRadioFilter(filter.name, QLatin1String(filter.label), filter.row, filter.column,
                       QLatin1String(filter.condition));
    // Found by the object name that addRadioFilter set, so the name must match the table. Checking
    // it already loads the list through toggled.
    findChild<QRadioButton *>(QStringLiteral("radioButtonM"))->setChecked(true);
    onRefTable();
}

QString DialogKategorija::getKategorija(int idmrvl)
{
    return CodeLists::categoryText(idmrvl);
}
