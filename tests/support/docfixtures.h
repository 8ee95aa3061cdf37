#pragma once

#include "qany.h"

#include <QString>

// Sample records of the DOC layout (vozutil/docrecord.h). The register ids match the demo code
// lists of a fresh station (seed/orxG-codelists.sql), whose display texts are given here too.
namespace DocFixtures {

// Display texts of the demo code lists for the ids the fixtures use.
extern const char CarCategoryText[]; // KategorijaId 11: "M1 - Osebni avtomobil"
extern const char VanCategoryText[]; // 21: "N1 - Lahko tovorno vozilo"
extern const char TractorCategoryText[]; // 51: "T - Traktor"
extern const char PetrolText[]; // VrstaGorivaId 2: "P - Bencin"
extern const char DieselText[]; // 3: "D - Dizel"
extern const char BlueText[]; // BarvaId 6: "6 - Modra"
extern const char HatchbackText[]; // NadgradnjaId 2: "AB - Kombilimuzina"
extern const char NoExtraBodyText[]; // NadgradnjaDodatnoId 1: "Brez"

// The register's data of a petrol car (M1, LJ AB-123), as the register page stores it in
// DOC/XMLPOD: every value text.
QAny carRegisterData();
// A diesel van (N1) with a register mass and a smoke absorption coefficient.
QAny vanRegisterData();
// A tractor (T) without VIN, identified by IdentKodaTrak.
QAny tractorRegisterData();

// A record as the register page hands it to the entry form before mapping: DOC/XMLPOD only,
// RECTYPE 2 and the raw answer in XMLF.
QAny registerRecord(const QAny &registerData);
// A vehicle typed in on the register page (RECTYPE 3): REGNO, MAKE, MODEL, VIN, STATUS 1.
QAny typedInRecord();

// A car in a lane slot as the lane reads it back (sub-records parsed, every value text): DOC
// with the sections DOC, TSTCFG, DOCL and XMLPOD, ID 2, STATUS 1.
QAny laneCar();
// The same car's DOC column as stored.
QString laneCarDocText();

} // namespace DocFixtures
