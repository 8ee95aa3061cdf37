#pragma once

#include "qany.h"

#include <QString>

// The DOC sub-record of an inspection record (column DOC): the document data and the test
// configuration the entry form fills, the owner data and the register's data of the vehicle.
// Stored as INI-like text, so every value reads back as text: read with toString, toBool or
// toLongLong, never by type. Section DOCG (inspectors) has its own layout.
namespace DocRecord {

// ---- Column and sections --------------------------------------------------------------------

inline const QString Column = QStringLiteral("DOC");
inline const QString SectionDoc = QStringLiteral("DOC");
inline const QString SectionTstCfg = QStringLiteral("TSTCFG");
inline const QString SectionOwner = QStringLiteral("DOCL");
inline const QString SectionRegister = QStringLiteral("XMLPOD");

// ---- Section DOC: document data -------------------------------------------------------------

inline const QString FirstRegDate = QStringLiteral("P_DATUM1REG"); // "dd.MM.yyyy"
inline const QString Euro6 = QStringLiteral("EURO6"); // flag
inline const QString Over1305 = QStringLiteral("TEZA1305"); // flag: heavier than 1305 kg
inline const QString Odometer = QStringLiteral("PNI_PREVKM"); // "." groups thousands
inline const QString Tread = QStringLiteral("VD_PROFIL"); // mm, "7.5"
inline const QString Noise = QStringLiteral("PNI_HRUP"); // dBA
inline const QString ReferenceNoise = QStringLiteral("VD_HRUP");
inline const QString BrakeLinings = QStringLiteral("PNI_ZAVOBLOGE"); // BrakeLiningsYes / No
inline const QString RegisterGases = QStringLiteral("BP_CBPLINIMRVL"); // flag
inline const QString EmissionControl = QStringLiteral("PN_GORIVOID"); // EmissionControlType
// "1" once the code-list texts below were taken over from the register ids.
inline const QString CodeTextsDone = QStringLiteral("BP_PREKATDONE");
inline const QString Category = QStringLiteral("P_KATEGORIJA"); // "M1 - ..."
inline const QString CategoryId = QStringLiteral("PI_IDKAT");
inline const QString Body = QStringLiteral("P_NADGRADNJA");
inline const QString BodyId = QStringLiteral("PI_IDNAD");
inline const QString ExtraBody = QStringLiteral("P_NADGRADOD");
inline const QString ExtraBodyId = QStringLiteral("PI_IDNADD");
inline const QString Fuel = QStringLiteral("P_GORIVO"); // "D - ..." for diesel
inline const QString FuelId = QStringLiteral("PI_VRSTAGORIVAID"); // "1": no exhaust test
inline const QString Colour = QStringLiteral("P_BARVA");
inline const QString ColourId = QStringLiteral("PN_BARVAID");
inline const QString Country = QStringLiteral("P_DRZREG"); // "SI - Slovenija"
inline const QString CountryCode = QStringLiteral("P_DRZREGID"); // "SI"
inline const QString FieldEdition = QStringLiteral("TEREN"); // 1: entered in the field edition
inline const QString Owner = QStringLiteral("P_OWNER");
inline const QString Mass = QStringLiteral("P_MASA"); // kg
inline const QString MaxMass = QStringLiteral("P_MAXMASA"); // kg
inline const QString HandBrakeEntry = QStringLiteral("BP_CBRocniVnos"); // flag: brakes typed in

inline const QString BrakeLiningsYes = QStringLiteral("DA");
inline const QString BrakeLiningsNo = QStringLiteral("NE");

// PN_GORIVOID, as decimal text.
enum EmissionControlType { NoCatalyst = 0, Catalyst = 1, Diesel = 2, TurboDiesel = 3 };

// The register fuel id of fuels without an exhaust test.
inline const QString NoExhaustFuelId = QStringLiteral("1");

// ---- Section TSTCFG: test configuration, all flags ------------------------------------------

inline const QString NoBrakes = QStringLiteral("NOBRK");
inline const QString ManualBrakes = QStringLiteral("MANBRK");
inline const QString ManualLights = QStringLiteral("MANLIG");
inline const QString NoExhaust = QStringLiteral("NOEXH");
inline const QString NoLights = QStringLiteral("NOLIG");

// ---- Section DOCL: owner data ---------------------------------------------------------------

inline const QString OwnerAddress = QStringLiteral("LPI_NASLOV");

// ---- Section XMLPOD: the register's element names -------------------------------------------

inline const QString RegRegistration = QStringLiteral("RegistrskaOznacba");
inline const QString RegMake = QStringLiteral("Znamka");
inline const QString RegModel = QStringLiteral("KomercialnaOznaka");
inline const QString RegVin = QStringLiteral("VIN");
inline const QString RegVehicleId = QStringLiteral("MRVLVoziloId");
inline const QString RegCategoryId = QStringLiteral("KategorijaId");
inline const QString RegTractorId = QStringLiteral("IdentKodaTrak"); // VIN of a tractor
inline const QString RegFuelId = QStringLiteral("VrstaGorivaId");
inline const QString RegColourId = QStringLiteral("BarvaId");
inline const QString RegBodyId = QStringLiteral("NadgradnjaId");
inline const QString RegExtraBodyId = QStringLiteral("NadgradnjaDodatnoId");
inline const QString RegFirstRegDate = QStringLiteral("DatumPrveRegistracije"); // "yyyy-MM-dd"
inline const QString RegMass = QStringLiteral("MasaVozila"); // kg
inline const QString RegMaxMass = QStringLiteral("MaxMasa"); // kg
inline const QString RegSmokeCoefficient = QStringLiteral("KorAbsorpKoef");
inline const QString RegCo1 = QStringLiteral("VsebinaCO1");
inline const QString RegCo2 = QStringLiteral("VsebinaCO2");
inline const QString RegLambda = QStringLiteral("VrednostLambda");
inline const QString RegRemark = QStringLiteral("Opomba");
inline const QString RegTyres = QStringLiteral("DovPnevmatikeInPlatisca"); // ";"-separated
inline const QString RegLink = QStringLiteral("Veza"); // report this one follows up
inline const QString RegReportNumber = QStringLiteral("ZapisnikStevilka");
// "Predelava1" .. "Predelava6": the registered conversions.
QString regConversion(int number);
const int RegConversions = 6;

// ---- Section MRVLSEND: the register's acceptance of the record -----------------------------

// Kept in DOC, so that it travels with the record through the archive, the put-back and the lane
// change, which all set RECTYPE anew.
inline const QString SectionRegisterSend = QStringLiteral("MRVLSEND");
inline const QString RegisterAcceptedAt = QStringLiteral("SPREJETO"); // "yyyy-MM-dd hh:mm:ss"

// ---- Readers (none creates a missing entry) -------------------------------------------------

QAny section(const QAny &veh, const QString &name);
// A key of section DOC as text; empty when absent.
QString docText(const QAny &veh, const QString &key);
// A TSTCFG flag; false when the record, the section or the flag is missing.
bool tstCfgFlag(const QAny &veh, const QString &key);
// A register element as text; empty when absent.
QString registerText(const QAny &veh, const QString &key);
bool hasRegisterKey(const QAny &veh, const QString &key);

} // namespace DocRecord
