#pragma once

#include "qany.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The stage statuses VISSTAT, BRKSTAT, EXHSTAT, LIGHTSSTAT and SPEEDSTAT. Stage 3 (defect) goes
// with the overall result 4 and stage 4 (deficiency) with the result 3.
enum StageStatus {
    StageNotEvaluated = 0,
    StageFuelNotChosen = 1,
    StageOk = 2,
    StageDefect = 3,
    StageDeficiency = 4,
    StageCritical = 5
};

// Predicates over one inspection record. Reads go through the creating access of QAny, so
// missing levels are left behind in the caller's record; the test-configuration functions and
// the guarded reads create nothing.

// The category code of DOC/DOC/P_KATEGORIJA: the text before " - " ("N1" of
// "N1 - Lahko tovorno vozilo"); the predicates below read only the code, never the label.
QString categoryCode(const QAny &veh);

// Category classes, on the category code.
bool IsVehHeavy(QAny veh);
bool IsVehM1(QAny veh);
bool IsVehN1(QAny veh);
bool IsVehM(QAny veh);
bool IsVehO(QAny veh);
bool IsVehNoO(QAny veh);
bool IsVehORS(QAny veh);
bool IsVehTrailerTractor(QAny veh);
bool IsVehNoL(QAny veh);
bool IsVehMotorcycle(QAny veh);
bool IsVehMotorcyleL1(QAny veh);
bool IsVehO1O2(QAny veh);
bool IsVehCatt(QString prefix, QAny veh);
// Whether a category takes the test of the given update type (4 exhaust, 5 headlamps).
bool isTestForCat(QAny veh, int tip);

// The fuel the exhaust is judged for: diesel by its smoke when DOC/DOC/P_GORIVO names a diesel
// ("D - ..."), else petrol by its gases when the emission control DOC/DOC/PN_GORIVOID is one of
// spark ignition (0, 1); no exhaust figure is judged otherwise.
enum class ExhaustFuel { Diesel, Petrol, NotChosen };
ExhaustFuel exhaustFuel(const QAny &veh);
// EXH/EXHAUST with only the analysers' figures judged for the vehicle's fuel (a diesel's smoke, a
// petrol engine's gases), as the paper prints them and the register gets them; the station's
// other keys stay. A copy: the record is not changed.
QAny exhaustOfTheFuel(const QAny &veh);

// Kind of brake test, on BRK/HEADER/TTYPE.
bool IsBrkPassenger(QAny veh);
bool IsBrkTruck(QAny veh);

// Results present.
bool hasKorAbsorpKoef(QAny veh);
bool hasVsebinaCO1(QAny veh);
bool hasBrkAxle(QAny veh);
bool hasBrkMeas(QAny veh);
bool hasBrkRun2(QAny veh);
// The brake difference of a section (key difference) as stored; empty unless both brake forces
// (keys left, right) are there, as a difference without its two forces is no measurement.
QString measuredBrakeDifference(const QAny &section, const char *difference, const char *left,
                                const char *right);
bool hasExhMeas(QAny veh);
bool hasLigMeas(QAny veh);
bool hasLigIncl(QAny veh);

// Test configuration, on DOC/TSTCFG.
bool isTstCfg(QString flag, QAny veh);
bool isManBrk(QAny veh);
bool isManLig(QAny veh);
bool isBrkTest(QAny veh);
bool isLigTest(QAny veh);
bool isExhTest(QAny veh);
bool hasBrkMeasNoTest(QAny veh);
bool hasExhMeasNoTest(QAny veh);
bool hasLigMeasNoTest(QAny veh);
// The tests switched off yet measured (their DOC/TSTCFG flags) switched on in the record, so
// that the evaluation judges them; false when there was none.
bool switchOnMeasuredTests(QAny veh);

// Document flags, dates and numbers.
bool isEuro6(QAny veh);
// Register mass above 1330 kg, else the entry form's flag.
bool isWeight1305(QAny veh);
// First registration; today when the record has none, invalid when its text does not parse.
QDate getDatum1Reg(QAny veh);
// Diesel smoke: first registered from this day, the newer, lower limit applies.
QDate dieselSmokeRuleDate();
// The Euro 6 smoke rule of a vehicle class, its row of orxG.evaleuro6: a first registration
// from `from` up to (not including) `until` lies in the introduction window; the limit applies
// to a Euro 6 vehicle in the window and to every vehicle after it.
struct Euro6Rule
{
    enum Answer {
        NoWindow, // the class has no introduction window
        Found,
        Missing, // no row for the class, or one that does not read
        Unread // the read failed
    };
    Answer answer = NoWindow;
    QDate from;
    QDate until;
    double smokeLimit = 0;
};
// The rows of orxG.evaleuro6 in ID order; not a list when they could not be read.
QAny readEuro6Rules();
// The rule of the vehicle's class (heavy vehicles, M1, N1 over 1305 kg (isWeight1305), N1):
// among the rows given, or read now.
Euro6Rule euro6Rule(QAny veh, const QAny &rules);
Euro6Rule euro6Rule(QAny veh);
// The first registration lies in the Euro 6 introduction window of the vehicle's class. Also
// true when the class's window is unknown (its row missing or unread), so that the entry form
// asks about Euro 6 rather than drops the answer. By the rows given, or read now.
bool isEuro6Period(QAny veh);
bool isEuro6PeriodAmong(QAny veh, const QAny &rules);
bool hasDecSep(QString s);

// ---- Numbers from outside ----
// Every number typed by a user, read from a record or file, or received from a peer is read by
// readNumber: a decimal point or comma, a sign only where the quantity can be negative, no
// exponent, finite, and within the quantity's range (numberRange). A refused value gives
// nullopt; callers treat it as missing, never as 0.
enum class Quantity {
    Odometer, // km
    Mass, // kg or daN, vehicle and axle weights
    Force, // daN, brake and pedal forces
    ForceNewton, // N, brake forces as the testers give them
    Efficiency, // %, braking ratio
    Percent, // %, differences and other shares
    Pressure, // bar
    Smoke, // m^-1, smoke absorption coefficient
    Co, // % by volume
    Lambda,
    Speed, // km/h
    Noise, // dB(A)
    Tread, // mm
    Temperature, // degrees C
    Rpm, // 1/min
    Inclination, // %, headlamp aim
    FontSize, // pt, text editor
    RecordId, // record IDs typed into the administrator's tools
};
struct NumberRange
{
    double min;
    double max;
};
NumberRange numberRange(Quantity quantity);
std::optional<double> readNumber(const QString &text, Quantity quantity);
// A figure that may be left blank: 0 for a blank text (nothing measured), else readNumber.
std::optional<double> readFigure(const QString &text, Quantity quantity);
// What a field whose text readNumber refused says: "Neveljavna vrednost, dovoljeno od … do …".
QString refusedNumberText(Quantity quantity);
// The register's lambda window: "min-max", or one value that stands for value ± 0.03; nullopt
// when either bound does not read.
std::optional<std::pair<double, double>> readLambdaWindow(const QString &text);
// The odometer as stored ("123.456", dots grouping thousands) or typed: whole km, digits only.
std::optional<qint64> readOdometer(const QString &text);

// Brake limits and measured efficiencies.

// Legal limits {SBR, HBR, NOTE} from orxG.evalbrk; SBR and HBR empty when no row matches, Null
// when the read failed. Neither is a pass.
QAny getBrkLimits(QAny veh);
// Measured efficiencies {SBR, HBR, HBRNDM}; a motorcycle's passenger test has SBR only.
QAny getBrkEff(QAny veh);
// Writes AXWEIGHT, MWEIGHT, MRVLWEIGHT and WEIGHTDIFF into BRK/HEADER; false for no brake test.
bool calcBrkWeights(QAny veh);
// A truck brake test with air-pressure brakes: TTYPE "TRUCK" and TBRK1/_PZ above 0.
bool IsVehPress(QAny veh);
// Every service-brake axle of a pressure-brake truck reached 30 % of its calculated pressure.
bool isPressOk(QAny veh);
