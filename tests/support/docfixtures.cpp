/*
 * Builds sample vehicle records as nested hashes: register data for three vehicles, the records
 * made from register data or typed in by hand, and a complete lane record. The register data and
 * the lane record go through one helper that stores each value as text. The lane record takes in
 * the car's register data, so the ids and display texts given in both places have to agree.
 */
#include "docfixtures.h"

#include "util.h"
#include "record/docrecord.h"

namespace DocFixtures {

// laneCar uses several of these texts twice, in a column of the record and in its DOC section, so
// sharing the constant keeps both equal. The extern declarations in the header give the arrays
// external linkage; a const array would otherwise be local to this file.
const char CarCategoryText[] = "M1 - Osebni avtomobil";
const char VanCategoryText[] = "N1 - Lahko tovorno vozilo";
const char TractorCategoryText[] = "T - Traktor";
const char PetrolText[] = "P - Bencin";
const char DieselText[] = "D - Dizel";
const char BlueText[] = "6 - Modra";
const char HatchbackText[] = "AB - Kombilimuzina";
const char NoExtraBodyText[] = "Brez";

namespace {

// Numbers and flags become text as well, such as "1250" or "false". The literals are read as
// UTF-8, which values like "Celovška 1, Ljubljana" need.
QAny texts(std::initializer_list<std::pair<QString, const char *>> entries)
{
    QAny hash(QAny::Hash);
    for (const auto &entry : entries)
        hash.insert(entry.first, QAny(QString::fromUtf8(entry.second)));
    return hash;
}

} // namespace

using namespace DocRecord;

// The ids for category 11, fuel 2, colour 6, body 2 and extra body 1 are repeated in laneCar next
// to their display texts, so change them in both places. The CO limit has a decimal comma, and
// each tyre size ends with a semicolon, the last one too.
QAny carRegisterData()
{
    return texts({ { RegRegistration, "LJ AB-123" },
                   { RegMake, "VOLKSWAGEN" },
                   { RegModel, "GOLF" },
                   { RegVin, "WVWZZZ1KZ6W000001" },
                   { RegVehicleId, "7001234" },
                   { RegCategoryId, "11" },
                   { RegFuelId, "2" },
                   { RegColourId, "6" },
                   { RegBodyId, "2" },
                   { RegExtraBodyId, "1" },
                   { RegFirstRegDate, "2016-03-15" },
                   { RegMass, "1250" },
                   { RegMaxMass, "1800" },
                   { RegCo1, "0,2" },
                   { regConversion(1), "Vgradnja vlečne kljuke" },
                   { RegRemark, "Brez opomb" },
                   { RegTyres, "195/65 R15;205/55 R16;" } });
}

// Carries a smoke coefficient where the car has a CO value. Conversion, remark and tyres are
// absent keys here, not empty texts.
QAny vanRegisterData()
{
    return texts({ { RegRegistration, "MB VAN-77" },
                   { RegMake, "RENAULT" },
                   { RegModel, "TRAFIC" },
                   { RegVin, "VF1FL000000000002" },
                   { RegVehicleId, "7005678" },
                   { RegCategoryId, "21" },
                   { RegFuelId, "3" },
                   { RegColourId, "1" },
                   { RegBodyId, "8" },
                   { RegExtraBodyId, "1" },
                   { RegFirstRegDate, "2019-09-01" },
                   { RegMass, "1950" },
                   { RegMaxMass, "3000" },
                   { RegSmokeCoefficient, "0,35" } });
}

// Shows both forms of a missing value: the VIN is there but empty, while masses and body ids have
// no key at all.
QAny tractorRegisterData()
{
    return texts({ { RegRegistration, "KR T1-01" },
                   { RegMake, "TOMO VINKOVIC" },
                   { RegModel, "TV 523" },
                   { RegVin, "" },
                   { RegTractorId, "TV523-00042" },
                   { RegVehicleId, "7009999" },
                   { RegCategoryId, "51" },
                   { RegFuelId, "3" },
                   { RegColourId, "4" },
                   { RegFirstRegDate, "1988-05-20" } });
}

QAny registerRecord(const QAny &registerData)
{
    QAny veh(QAny::Hash);
    // The first index creates the Column level in the still empty hash. A clone is stored, so the
    // same registerData can serve several records.
    veh[Column][SectionRegister] = registerData.clone();
    // A number here, whereas laneCar holds the same RECTYPE as the text "2".
    veh.insert(QStringLiteral("RECTYPE"), QAny(2));
    veh.insert(QStringLiteral("XMLF"), QAny(QStringLiteral("<ZapisnikTP/>")));
    return veh;
}

// Has no Column entry, so code that looks for DOC sections finds none; the vehicle is described by
// the plain columns alone.
QAny typedInRecord()
{
    QAny veh(QAny::Hash);
    veh.insert(QStringLiteral("REGNO"), QAny(QStringLiteral("CE NOV-1")));
    veh.insert(QStringLiteral("MAKE"), QAny(QStringLiteral("ŠKODA")));
    veh.insert(QStringLiteral("MODEL"), QAny(QStringLiteral("OCTAVIA")));
    veh.insert(QStringLiteral("VIN"), QAny(QStringLiteral("TMBZZZ1Z0000000003")));
    veh.insert(QStringLiteral("STATUS"), QAny(1));
    veh.insert(QStringLiteral("RECTYPE"), QAny(3));
    return veh;
}

// The same vehicle is described in the columns, in the DOC section and in the register data,
// partly in different notations: the first registration is "2016-03-15" in PYEAR and in the
// register data but "15.03.2016" in the DOC section. A change to the vehicle has to be made in all
// three.
QAny laneCar()
{
    QAny veh = texts({ { QStringLiteral("ID"), "2" },
                       { QStringLiteral("VER"), "4" },
                       { QStringLiteral("REGNO"), "LJ AB-123" },
                       { QStringLiteral("REPNO"), "7001234" },
                       { QStringLiteral("STATUS"), "1" },
                       { QStringLiteral("RECTYPE"), "2" },
                       { QStringLiteral("MAKE"), "VOLKSWAGEN" },
                       { QStringLiteral("MODEL"), "GOLF" },
                       { QStringLiteral("VIN"), "WVWZZZ1KZ6W000001" },
                       { QStringLiteral("PYEAR"), "2016-03-15" },
                       { QStringLiteral("CATTEGORY"), CarCategoryText },
                       { QStringLiteral("COMB"), PetrolText },
                       { QStringLiteral("COLOR"), BlueText } });
    // List choices are stored as a pair of display text and id, such as CarCategoryText with "11".
    // Noise is present but empty.
    veh[Column][SectionDoc] = texts({ { FirstRegDate, "15.03.2016" },
                                      { Odometer, "123.456" },
                                      { Tread, "5.5" },
                                      { Noise, "" },
                                      { BrakeLinings, "DA" },
                                      { RegisterGases, "false" },
                                      { EmissionControl, "1" },
                                      { CodeTextsDone, "1" },
                                      { Category, CarCategoryText },
                                      { CategoryId, "11" },
                                      { Body, HatchbackText },
                                      { BodyId, "2" },
                                      { ExtraBody, NoExtraBodyText },
                                      { ExtraBodyId, "1" },
                                      { Fuel, PetrolText },
                                      { FuelId, "2" },
                                      { Colour, BlueText },
                                      { ColourId, "6" },
                                      { Country, "SI - Slovenija" },
                                      { CountryCode, "SI" },
                                      { Owner, "Novak Janez" } });
    // These are texts, so a reader has to compare the content: a check for a non-empty value would
    // take "false" as set.
    veh[Column][SectionTstCfg] = texts({ { NoBrakes, "false" },
                                         { ManualBrakes, "false" },
                                         { ManualLights, "false" },
                                         { NoExhaust, "false" },
                                         { NoLights, "false" } });
    veh[Column][SectionOwner] = texts({ { OwnerAddress, "Celovška 1, Ljubljana" } });
    veh[Column][SectionRegister] = carRegisterData();
    return veh;
}

QString laneCarDocText()
{
    // Only the value under Column is written; ID, REGNO and the other columns are not part of the
    // text.
    return qanyToIniText(laneCar().value(Column));
}

} // namespace DocFixtures
