#pragma once

#include "qany.h"

#include <QString>
#include <QtGlobal>

// The brake sub-record BRK of an inspection record: a Hash of sections whose values are texts
// written by the brake testers (N, kg, bar, %; decimal point). Readers take numbers with
// QAny::toDouble, so text that does not parse counts as 0. The layout is chosen by HEADER/TTYPE.
namespace Brk {

inline constexpr char Column[] = "BRK";
inline constexpr char StatusColumn[] = "BRKSTAT";

inline constexpr char Header[] = "HEADER";
inline constexpr char TType[] = "TTYPE";
// Weights the evaluation compares, written into HEADER, kg as text.
inline constexpr char AxleWeightSum[] = "AXWEIGHT";
inline constexpr char MeasuredWeight[] = "MWEIGHT";
inline constexpr char RegisterWeight[] = "MRVLWEIGHT"; // P_MASA of the document
inline constexpr char WeightDiff[] = "WEIGHTDIFF"; // |register - axle sum|
// Values of TTYPE, compared exactly.
inline constexpr char Passenger[] = "PASSENGER";
inline constexpr char Truck[] = "TRUCK";
inline constexpr char Manual[] = "MANUAL";

// ---- Car layout (PASSENGER; MANUAL keeps only the three PBRKTOT keys) ------------------------
inline constexpr char PTot[] = "PBRKTOT";
inline constexpr char PFront[] = "PBRKF";
inline constexpr char PRear[] = "PBRKR";
inline constexpr char PHbr[] = "PBRKH";

inline constexpr char TotalWeight[] = "_TOTALWEIGHT"; // kg
inline constexpr char DecelSbr[] = "_DECELSBR"; // service-brake efficiency, %
inline constexpr char DecelHbr[] = "_DECELHBR"; // parking-brake efficiency, %

inline constexpr char WdrFrontLeft[] = "_WDRFRONTLEFT";
inline constexpr char WdrFrontRight[] = "_WDRFRONTRIGHT";
inline constexpr char BrfFrontLeft[] = "_BRFFRONTLEFT";
inline constexpr char BrfFrontRight[] = "_BRFFRONTRIGHT";
inline constexpr char BdifFront[] = "_BDIFFRONT";
inline constexpr char MdifFront[] = "_MDIFFRONT";
inline constexpr char OvaFrontLeft[] = "_OVAFRONTLEFT";
inline constexpr char OvaFrontRight[] = "_OVAFRONTRIGHT";
inline constexpr char PedFront[] = "_PEDFRONT";
inline constexpr char FrontWeight[] = "_FRONTWEIGHT";
inline constexpr char FrontDecel[] = "_FRONTDECEL";
inline constexpr char ToeFront[] = "_TOEFRONT";

inline constexpr char WdrRearLeft[] = "_WDRREARLEFT";
inline constexpr char WdrRearRight[] = "_WDRREARRIGHT";
inline constexpr char BrfRearLeft[] = "_BRFREARLEFT";
inline constexpr char BrfRearRight[] = "_BRFREARRIGHT";
inline constexpr char BdifRear[] = "_BDIFREAR";
inline constexpr char MdifRear[] = "_MDIFREAR";
inline constexpr char OvaRearLeft[] = "_OVAREARLEFT";
inline constexpr char OvaRearRight[] = "_OVAREARRIGHT";
inline constexpr char PedRear[] = "_PEDREAR";
inline constexpr char RearWeight[] = "_REARWEIGHT";
inline constexpr char RearDecel[] = "_REARDECEL";
inline constexpr char ToeRear[] = "_TOEREAR";

inline constexpr char WdrHbrLeft[] = "_WDRHBRLEFT";
inline constexpr char WdrHbrRight[] = "_WDRHBRRIGHT";
inline constexpr char BrfHbrLeft[] = "_BRFHBRLEFT";
inline constexpr char BrfHbrRight[] = "_BRFHBRRIGHT";
inline constexpr char BdifHbr[] = "_BDIFHBR";
inline constexpr char MdifHbr[] = "_MDIFHBR";
// Filled only when a truck record is turned into the car layout for printing.
inline constexpr char PedHbr[] = "_PEDHBR";
inline constexpr char HbrWeight[] = "_HBRWEIGHT";
inline constexpr char HbrDecel[] = "_HBRDECEL";

// ---- Truck layout (TRUCK) --------------------------------------------------------------------
inline constexpr char TTot[] = "TBRKTOT";
inline constexpr char TotWeightU[] = "_TOTWEIGHTU"; // kg
inline constexpr char TotEffU[] = "_TOTEFFU"; // service brake, %
inline constexpr char TotEffL[] = "_TOTEFFL"; // service brake with air-pressure brakes, %
inline constexpr char TotEffHbrTw[] = "_TOTEFFHBRTRUTW"; // parking brake, %
inline constexpr char TotEffHbrMw[] = "_TOTEFFHBRTRUMW"; // second parking-brake figure, %
inline constexpr char TotWeightL[] = "_TOTWEIGHTL"; // second weight figure (register only), kg
inline constexpr char Results2[] = "_RESULTS2"; // "R2" with a second run in TBRK11..TBRK20
inline constexpr char Run2Marker[] = "R2";
inline constexpr char TotWeightU2[] = "_TOTWEIGHTU2";
inline constexpr char TotEffU2[] = "_TOTEFFU2";
inline constexpr char TotEffL2[] = "_TOTEFFL2";
inline constexpr char TotEffHbrTw2[] = "_TOTEFFHBRTRUTW2";

// Axle sections TBRK1..TBRK20: 1..10 the first run, 11..20 the second.
inline constexpr int AxleCount = 20;
inline constexpr int RunAxleCount = 10;
inline constexpr int SecondRunFirstAxle = 11;

inline constexpr char WdrLeft[] = "_WDRLEFT";
inline constexpr char WdrRight[] = "_WDRRIGHT";
inline constexpr char BrfLeft[] = "_BRFLEFT";
inline constexpr char BrfRight[] = "_BRFRIGHT";
inline constexpr char Press[] = "_PRESS"; // response pressure, bar
inline constexpr char Pm[] = "_PM"; // bar
inline constexpr char Pz[] = "_PZ"; // bar; above 0 on TBRK1: air-pressure brakes
inline constexpr char CalcPress[] = "_CALCPRESS"; // bar
inline constexpr char Bdiff[] = "_BDIFF";
inline constexpr char MaxDiff[] = "_MAXDIFF";
inline constexpr char OvaLeft[] = "_OVALEFT";
inline constexpr char OvaRight[] = "_OVARIGHT";
inline constexpr char WeightLeft[] = "_WEIGHTLEFT";
inline constexpr char WeightRight[] = "_WEIGHTRIGHT";
inline constexpr char AxleWeight[] = "_AXLEWEIGHT"; // its presence makes the section an axle
inline constexpr char AxleEff[] = "_AXLEEFF";
inline constexpr char PedalForce[] = "_PEDALFORCE";
inline constexpr char Toe[] = "_TOE";
inline constexpr char AxleType[] = "_AXLETYPE";

enum AxleKind { ServiceAxle = 1, ParkingAxle = 2 };

// ---- Sections added by the stand-alone evaluator ---------------------------------------------
inline constexpr char Eval[] = "EVAL";
inline constexpr char EvalLimits[] = "EVALZ";
inline constexpr char PressSection[] = "PRESS%1"; // AXTYP, CALCP, PRESS; written PROC, RES
inline constexpr char PressAxleType[] = "AXTYP";
inline constexpr char PressCalc[] = "CALCP";
inline constexpr char PressMeasured[] = "PRESS";
inline constexpr char PressPercent[] = "PROC";
inline constexpr char PressResult[] = "RES";

// ---- Rows of the views: label (translated in FormMeritve), unit and keys ---------------------
struct CarRow
{
    const char *label;
    const char *front;
    const char *rear;
    const char *hbr; // null where the parking brake has no such value
    const char *unit;
};
// The twelve rows of the car axle table: PBRKF, PBRKR and the first six PBRKH keys.
extern const CarRow carRows[12];

struct AxleRow
{
    const char *label;
    const char *key;
    const char *unit;
};
// The nineteen keys of an axle section TBRK%1 in the order of the truck view's rows.
extern const AxleRow truckAxleRows[19];

// ---- Readers (none of them creates keys in the record) ---------------------------------------
// HEADER/TTYPE of a BRK sub-record; empty when it has none.
QString type(const QAny &brk);
// "TBRK%1".
QString axleSection(int axle);
// The axle section holds _AXLEWEIGHT.
bool hasAxle(const QAny &brk, int axle);
// _AXLETYPE of an axle section; 0 when it is missing.
int axleType(const QAny &brk, int axle);
// TBRKTOT/_RESULTS2 is "R2": the truck had a second run (axles 11..20). The one test of it.
bool hasRun2(const QAny &brk);
// The first axle section whose axles of the kind are judged: the service brake of the second
// run when there is one, the parking brake always of the first, as its efficiency.
int firstJudgedAxle(const QAny &brk, AxleKind kind);
// A value of a section as a number, 0 when it is missing or does not parse.
float number(const QAny &brk, const QString &section, const QString &key);
// A value of a section as its text, empty when it is missing.
QString text(const QAny &brk, const QString &section, const QString &key);

} // namespace Brk
