#pragma once

#include <QString>

// The display texts of the register code lists of orxG, looked up by register id (IDMRVL); empty
// when the list has no such entry. The pickers, the entry form and the print preparation share
// them.
namespace CodeLists {

QString categoryText(int idmrvl);
QString bodyText(int idmrvl);
QString extraBodyText(int idmrvl);
QString colourText(int idmrvl);
QString fuelText(int idmrvl);
QString countryText(int idmrvl);

} // namespace CodeLists
