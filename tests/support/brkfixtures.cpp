/*
 * Builds brake test results and vehicle rows as nested QAny hashes. The unnamed-namespace helpers
 * turn key and text pairs into one section and start a result with its type; the builders for each
 * kind of vehicle then add their sections. Variants call a base builder and change a few entries
 * of what it returns. The record functions put a finished brake result into a vehicle row under
 * Brk::Column. Nothing is kept between calls, so each call builds its value anew.
 */
#include "brkfixtures.h"

#include "sectionfixture.h"

#include "record/brkrecord.h"

namespace BrkFixtures {

namespace {

QAny section(FixturePairs values)
{
    return fixtureSection(values);
}

// Starts a result as an explicit hash holding just the header, so a builder that adds nothing for
// a section leaves its key absent.
QAny withType(const char *type)
{
    QAny brk(QAny::Hash);
    brk[Brk::Header] = section({ { Brk::TType, type } });
    return brk;
}

// All five arguments are plain text, so the compiler won't catch a swapped pair: the order is
// type, weight, left force, right force, difference. The difference goes into both Bdiff and
// MaxDiff. The wheel weights are fixed at 2900 and 2950 and do not add up to the weight passed in.
QAny axle(const char *type, const char *weight, const char *left, const char *right,
          const char *diff)
{
    using namespace Brk;
    return section({ { WdrLeft, "310" },
                     { WdrRight, "320" },
                     { BrfLeft, left },
                     { BrfRight, right },
                     { Press, "0.4" },
                     { Pm, "0" },
                     { Pz, "0" },
                     { CalcPress, "0" },
                     { Bdiff, diff },
                     { MaxDiff, diff },
                     { OvaLeft, "4" },
                     { OvaRight, "5" },
                     { WeightLeft, "2900" },
                     { WeightRight, "2950" },
                     { AxleWeight, weight },
                     { AxleEff, "48" },
                     { PedalForce, "450" },
                     { Toe, "1.1" },
                     { AxleType, type } });
}

} // namespace

QAny car()
{
    using namespace Brk;
    QAny brk = withType(Passenger);
    // The axle weights below add up to this total: 820 + 530 = 1350. Change them together.
    brk[PTot] = section({ { TotalWeight, "1350.0" }, { DecelSbr, "62" }, { DecelHbr, "21" } });
    brk[PFront] = section({ { WdrFrontLeft, "120" },
                            { WdrFrontRight, "130" },
                            { BrfFrontLeft, "3000" },
                            { BrfFrontRight, "3000" },
                            { BdifFront, "12" },
                            { MdifFront, "14" },
                            { OvaFrontLeft, "5" },
                            { OvaFrontRight, "6" },
                            { PedFront, "310" },
                            { FrontWeight, "820" },
                            { FrontDecel, "75" },
                            { ToeFront, "1.2" } });
    brk[PRear] = section({ { WdrRearLeft, "90" },
                           { WdrRearRight, "95" },
                           { BrfRearLeft, "2000" },
                           { BrfRearRight, "2000" },
                           { BdifRear, "25" },
                           { MdifRear, "27" },
                           { OvaRearLeft, "3" },
                           { OvaRearRight, "4" },
                           { PedRear, "320" },
                           { RearWeight, "530" },
                           { RearDecel, "77" },
                           { ToeRear, "0.8" } });
    brk[PHbr] = section({ { WdrHbrLeft, "90" },
                          { WdrHbrRight, "95" },
                          { BrfHbrLeft, "1200" },
                          { BrfHbrRight, "1100" },
                          { BdifHbr, "31" },
                          { MdifHbr, "33" } });
    return brk;
}

// Puts a decimal comma in two values, one in an axle section and one in the totals. The others
// stay as car() wrote them, such as "1350.0", so one record mixes both notations.
QAny carComma()
{
    QAny brk = car();
    brk[Brk::PFront][Brk::BrfFrontLeft] = QAny("3000,5");
    brk[Brk::PTot][Brk::DecelSbr] = QAny("61,8");
    return brk;
}

QAny truck()
{
    using namespace Brk;
    QAny brk = withType(Truck);
    brk[TTot] = section({ { TotWeightU, "11800" },
                          { TotEffU, "52" },
                          { TotEffL, "49" },
                          { TotEffHbrTw, "19" },
                          { TotEffHbrMw, "18" },
                          { TotWeightL, "11750" } });
    brk[axleSection(1)] = axle("1", "6200", "21000", "20500", "8");
    brk[axleSection(2)] = axle("2", "5600", "15000", "14000", "12");
    brk[axleSection(3)] = axle("1", "5400", "14000", "13500", "10");
    // The fourth axle has only a difference and a type, so a reader of this record meets an axle
    // without forces, weights or pressures.
    brk[axleSection(4)] = section({ { Bdiff, "45" }, { AxleType, "1" } });
    return brk;
}

QAny truckTwoRuns()
{
    using namespace Brk;
    QAny brk = withType(Truck);
    brk[TTot] = section({ { TotWeightU, "11800" },
                          { TotEffU, "52" },
                          { TotEffL, "49" },
                          { TotEffHbrTw, "19" },
                          { TotEffHbrMw, "18" },
                          { Results2, Run2Marker },
                          { TotWeightU2, "24000" },
                          { TotEffU2, "47" },
                          { TotEffL2, "46" },
                          { TotEffHbrTw2, "17" } });
    brk[axleSection(1)] = axle("1", "6200", "21000", "20500", "8");
    brk[axleSection(2)] = axle("1", "5600", "15000", "14000", "12");
    brk[axleSection(3)] = axle("2", "5400", "14000", "13500", "10");
    // The second run's axles sit at 11 to 13, ten above those of the first run. Their weights give
    // TotWeightU2: 8200 + 7600 + 8200 = 24000.
    brk[axleSection(11)] = axle("1", "8200", "31000", "30500", "18");
    brk[axleSection(12)] = axle("1", "7600", "25000", "24000", "22");
    brk[axleSection(13)] = axle("2", "8200", "24000", "23500", "35");
    return brk;
}

QAny truckLowPressure()
{
    using namespace Brk;
    QAny brk = truck();
    // Axles 1 and 3 get the same CalcPress but differ in Pz, 6.0 against 1.5. Axle 2 keeps the "0"
    // that axle() gives to both.
    brk[axleSection(1)][Pz] = QAny("6.0");
    brk[axleSection(1)][CalcPress] = QAny("6.5");
    brk[axleSection(3)][Pz] = QAny("1.5");
    brk[axleSection(3)][CalcPress] = QAny("6.5");
    // Drops the partial axle, leaving three with full sections.
    brk.remove(axleSection(4));
    return brk;
}

// Holds totals alone, with no axle or hand brake section.
QAny manual()
{
    using namespace Brk;
    QAny brk = withType(Manual);
    brk[PTot] = section({ { DecelSbr, "55" }, { DecelHbr, "20" }, { TotalWeight, "1400" } });
    return brk;
}

// Has the Passenger type like car(), but fills only the left-hand wheel values and has no PHbr
// section or DecelHbr. The axle weights add up to the total, 130 + 120 = 250.
QAny motorcycle()
{
    using namespace Brk;
    QAny brk = withType(Passenger);
    brk[PTot] = section({ { TotalWeight, "250" }, { DecelSbr, "58" } });
    brk[PFront] = section({ { WdrFrontLeft, "40" },
                            { BrfFrontLeft, "2943" },
                            { FrontWeight, "130" },
                            { FrontDecel, "60" } });
    brk[PRear] = section({ { WdrRearLeft, "35" },
                           { BrfRearLeft, "1962" },
                           { RearWeight, "120" },
                           { RearDecel, "41" } });
    return brk;
}

// Carries the figures of motorcycle() in numbered axle sections under the Truck type. Here MaxDiff
// holds the axle weight and OvaLeft the deceleration: 130 and 60 for the front, 120 and 41 for the
// rear. Keep both builders in step.
QAny motorcycleAxles()
{
    using namespace Brk;
    QAny brk = withType(Truck);
    // The total is "0" here; the 250 stands in the third axle section instead.
    brk[PTot] = section({ { TotalWeight, "0" } });
    brk[axleSection(1)] = section(
        { { MaxDiff, "130" }, { OvaLeft, "60" }, { BrfLeft, "2943" }, { WdrLeft, "40" } });
    brk[axleSection(2)] = section(
        { { MaxDiff, "120" }, { OvaLeft, "41" }, { BrfLeft, "1962" }, { WdrLeft, "35" } });
    // This section is no axle: OvaLeft holds the total weight and OvaRight the total deceleration,
    // the 250 and 58 of motorcycle().
    brk[axleSection(3)] = section({ { OvaLeft, "250" }, { OvaRight, "58" } });
    return brk;
}

// DOC keys of the document and register data, literal here: the test data of another layout.
QAny record(int id, const QString &category, const QAny &brk)
{
    QAny veh(QAny::Hash);
    veh["ID"] = QAny(id);
    veh["VER"] = QAny(1);
    veh["REGNO"] = QAny("LJ-FX-101");
    veh["STATUS"] = QAny(1);
    veh[Brk::StatusColumn] = QAny(2);
    veh["DOC"]["DOC"]["P_KATEGORIJA"] = QAny(category);
    veh["DOC"]["DOC"]["P_DATUM1REG"] = QAny("2015-03-01");
    // The same maximum mass is stored again under XMLPOD, so a caller that changes one must change
    // both.
    veh["DOC"]["DOC"]["P_MAXMASA"] = QAny("1500");
    veh["DOC"]["XMLPOD"]["MaxMasa"] = QAny("1500");
    veh["DOC"]["XMLPOD"]["MasaVozila"] = QAny("1200");
    // The flag is the text "false", not a boolean.
    veh["DOC"]["TSTCFG"]["MANBRK"] = QAny("false");
    veh[Brk::Column] = brk;
    return veh;
}

QAny carRecord()
{
    return record(1, "M1", car());
}

// Takes the brake result from the caller, so the truck variants share one row layout. Each row
// made here has ID 2, so two of them can't be told apart by ID.
QAny truckRecord(const QAny &brk)
{
    QAny veh = record(2, "N3", brk);
    veh["DOC"]["DOC"]["P_MAXMASA"] = QAny("26000");
    veh["DOC"]["XMLPOD"]["MaxMasa"] = QAny("26000");
    veh["DOC"]["XMLPOD"]["MasaVozila"] = QAny("11000");
    return veh;
}

QAny motorcycleRecord(const QAny &brk)
{
    QAny veh = record(3, "L3e", brk);
    veh["DOC"]["DOC"]["P_MAXMASA"] = QAny("250");
    veh["DOC"]["XMLPOD"]["MaxMasa"] = QAny("250");
    // The mass is present as "0" rather than left out, which replaces the 1200 set by record().
    veh["DOC"]["XMLPOD"]["MasaVozila"] = QAny("0");
    return veh;
}

} // namespace BrkFixtures
