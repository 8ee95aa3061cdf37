/*
 * Answers questions about a vehicle record for its evaluation: the category, which tests are
 * wanted or measured, the limits that apply and the numbers typed in. Category predicates go
 * through category(), test switches through tstCfgFlag() and numbers mostly through readNumber(),
 * which enforces the range of their quantity. QAny parameters share the caller's record, so a
 * creating access or a write here, as in switchOnMeasuredTests and calcBrkWeights, reaches it. The
 * database is read only for the Euro 6 rules and the brake limits, where a failed read is kept
 * apart from an answer without a usable row.
 */
#include "evalutil.h"

#include "dates.h"
#include "db.h"
#include "globals.h"
#include "logging.h"
#include "record/brkrecord.h"
#include "record/exhrecord.h"
#include "record/lightsrecord.h"
#include "record/docrecord.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace {

// Indexing with [] creates missing levels, so merely asking for the section can add it to the
// record. Code that must leave the record as it is reads with value() instead.
QAny &docSection(QAny &veh)
{
    return veh[DocRecord::Column][DocRecord::SectionDoc];
}

QAny &registerSection(QAny &veh)
{
    return veh[DocRecord::Column][DocRecord::SectionRegister];
}

QAny &lightsSection(QAny &veh)
{
    return veh[QLatin1String(Lights::Column)][QLatin1String(Lights::Section)];
}

// The creating access leaves DOC/DOC behind, as every predicate here does.
QString category(QAny &veh)
{
    docSection(veh);
    return categoryCode(veh);
}

bool startsWithAny(const QString &text, const QStringList &prefixes)
{
    for (const QString &prefix : prefixes) {
        if (text.startsWith(prefix))
            return true;
    }
    return false;
}

bool containsAny(const QString &text, const QStringList &parts)
{
    for (const QString &part : parts) {
        if (text.contains(part))
            return true;
    }
    return false;
}

QString brkType(QAny &veh)
{
    return veh[QLatin1String(Brk::Column)][QLatin1String(Brk::Header)][QLatin1String(Brk::TType)]
        .toString();
}

// The TSTCFG flag when every level is there; creates nothing.
bool tstCfgFlag(const QAny &veh, const QString &flag, bool *present)
{
    const QAny doc = veh.value(DocRecord::Column);
    const QAny cfg = doc.value(DocRecord::SectionTstCfg);
    *present = veh.contains(DocRecord::Column) && doc.contains(DocRecord::SectionTstCfg)
        && cfg.contains(flag);
    return *present && cfg.value(flag).toBool();
}

// A test is wanted unless its NO... flag says otherwise.
bool isTestWanted(const QAny &veh, const QString &noFlag)
{
    bool present = false;
    const bool off = tstCfgFlag(veh, noFlag, &present);
    // A record without TSTCFG, or without this flag in it, has the test wanted.
    return !present || !off;
}

// A DOC/DOC flag read only when it is there.
bool guardedDocFlag(QAny &veh, const QString &key)
{
    QAny &doc = docSection(veh);
    return doc.contains(key) && doc[key].toBool();
}

bool inWindow(const QDate &d, const QDate &from, const QDate &until)
{
    // The window is half-open: one from 1 September to 1 October holds 30 September but not 1
    // October.
    return d.isValid() && from <= d && d < until;
}

// An invalid date orders before every valid date.
bool isBefore(const QDate &d, const QDate &boundary)
{
    return !d.isValid() || d < boundary;
}

// The class key of orxG.evaleuro6 (KAT); empty for a class without an introduction window.
QString euro6Class(QAny &veh)
{
    if (IsVehHeavy(veh))
        return QStringLiteral("M2M3N2N3");
    if (IsVehM1(veh))
        return QStringLiteral("M1");
    if (IsVehN1(veh))
        return isWeight1305(veh) ? QStringLiteral("N1 1305") : QStringLiteral("N1");
    return QString();
}

QString axleKey(int axle)
{
    return Brk::axleSection(axle);
}

// A weight of the record in kg; a text that does not read counts as none.
float weightOf(const QAny &value)
{
    return float(readNumber(value.toString(), Quantity::Mass).value_or(0));
}

QString weightText(float weight)
{
    return QString::number(weight, 'f', 1);
}

} // namespace

// Cuts the label off the category, so "N2 - label" gives "N2". The cut needs a hyphen with a space
// on each side; a hyphen inside the code itself stays.
QString categoryCode(const QAny &veh)
{
    const QString text = veh.value(DocRecord::Column)
                             .value(DocRecord::SectionDoc)
                             .value(DocRecord::Category)
                             .toString()
                             .trimmed();
    const int labelStart = text.indexOf(QLatin1String(" - "));
    return labelStart < 0 ? text : text.left(labelStart).trimmed();
}

// A fuel text starting with D decides for diesel whatever the emission control says. Any other
// fuel counts as petrol only when the emission control is NoCatalyst or Catalyst, and otherwise
// the fuel is NotChosen.
ExhaustFuel exhaustFuel(const QAny &veh)
{
    const QAny doc = veh.value(DocRecord::Column).value(DocRecord::SectionDoc);
    if (doc.value(DocRecord::Fuel).toString().startsWith(QLatin1Char('D')))
        return ExhaustFuel::Diesel;
    const qint64 emissionControl = doc.value(DocRecord::EmissionControl).toLongLong();
    return emissionControl == DocRecord::NoCatalyst || emissionControl == DocRecord::Catalyst
        ? ExhaustFuel::Petrol
        : ExhaustFuel::NotChosen;
}

// Returns the exhaust results without the keys that belong only to the other fuel. The set to
// remove starts with the keys of both fuels and loses those of the vehicle's own; with NotChosen
// it loses none, so every key of both tables goes. Keys in neither table stay.
QAny exhaustOfTheFuel(const QAny &veh)
{
    QSet<QString> diesel;
    for (const Exh::Row &row : Exh::dieselRows)
        diesel << QLatin1String(row.key);
    QSet<QString> petrol;
    for (const Exh::Row &row : Exh::petrolRows)
        petrol << QLatin1String(row.key);
    // A key of both fuels (the oil temperature) counts for either.
    QSet<QString> otherFuel = diesel + petrol;
    const ExhaustFuel fuel = exhaustFuel(veh);
    if (fuel == ExhaustFuel::Diesel)
        otherFuel -= diesel;
    else if (fuel == ExhaustFuel::Petrol)
        otherFuel -= petrol;
    // The removal works on a clone, so the measurements in the record itself are kept.
    QAny exhaust = veh.value(Exh::Column).value(Exh::Exhaust).clone();
    if (exhaust.type() != QAny::Hash)
        return QAny(QAny::Hash);
    for (const QString &key : qAsConst(otherFuel))
        exhaust.remove(key);
    return exhaust;
}

bool IsVehHeavy(QAny veh)
{
    return startsWithAny(category(veh), { "N2", "N3", "M2", "M3" });
}

bool IsVehM1(QAny veh)
{
    return category(veh).startsWith(QLatin1String("M1"));
}

bool IsVehN1(QAny veh)
{
    return category(veh).startsWith(QLatin1String("N1"));
}

bool IsVehM(QAny veh)
{
    return category(veh).startsWith(QLatin1Char('M'));
}

bool IsVehO(QAny veh)
{
    return category(veh).startsWith(QLatin1Char('O'));
}

// A record without a category passes, since an empty text does not start with O.
bool IsVehNoO(QAny veh)
{
    return !IsVehO(veh);
}

bool IsVehORS(QAny veh)
{
    return startsWithAny(category(veh), { "O", "R", "S" });
}

bool IsVehTrailerTractor(QAny veh)
{
    return startsWithAny(category(veh), { "O", "R", "T" });
}

bool IsVehNoL(QAny veh)
{
    return !category(veh).contains(QLatin1Char('L'));
}

// Looks for the code anywhere in the category and knows only L1, L3 and L4, so L2 or L5 does not
// count as a motorcycle here.
bool IsVehMotorcycle(QAny veh)
{
    return containsAny(category(veh), { "L3", "L4", "L1" });
}

bool IsVehMotorcyleL1(QAny veh)
{
    const QString cat = category(veh);
    qCDebug(lcEval) << "IsVehMotorcyleL1(QAny veh) :" << cat;
    return cat.contains(QLatin1String("L1"));
}

bool IsVehO1O2(QAny veh)
{
    return containsAny(category(veh), { "O1", "O2" });
}

bool IsVehCatt(QString prefix, QAny veh)
{
    const QString cat = category(veh);
    qCDebug(lcEval) << "IsVehCatt(QString, QAny veh) :" << cat;
    return cat.startsWith(prefix);
}

// Only kinds 4 and 5 depend on the category: 4 is left out for O, L and T, and 5 for O. An empty
// category passes both.
bool isTestForCat(QAny veh, int tip)
{
    if (tip == 4)
        return !startsWithAny(category(veh), { "O", "L", "T" });
    if (tip == 5)
        return !IsVehO(veh);
    return true;
}

bool IsBrkPassenger(QAny veh)
{
    return brkType(veh) == QLatin1String(Brk::Passenger);
}

bool IsBrkTruck(QAny veh)
{
    return brkType(veh) == QLatin1String(Brk::Truck);
}

// Only the presence of the key counts, so an empty or zero coefficient still answers true.
bool hasKorAbsorpKoef(QAny veh)
{
    return registerSection(veh).contains(DocRecord::RegSmokeCoefficient);
}

bool hasVsebinaCO1(QAny veh)
{
    return registerSection(veh).contains(DocRecord::RegCo1);
}

// Either layout will do: PFront comes from a passenger-type measurement and axle section 1 from a
// truck-type one.
bool hasBrkAxle(QAny veh)
{
    QAny &brk = veh[QLatin1String(Brk::Column)];
    return brk.contains(QLatin1String(Brk::PFront)) || brk.contains(Brk::axleSection(1));
}

bool hasBrkMeas(QAny veh)
{
    QAny &brk = veh[QLatin1String(Brk::Column)];
    return brk.contains(QLatin1String(Brk::PTot)) || brk.contains(QLatin1String(Brk::TTot));
}

bool hasBrkRun2(QAny veh)
{
    return Brk::hasRun2(veh.value(QLatin1String(Brk::Column)));
}

// Gives the stored difference only when both forces have a text. With a left force of 2.1 and an
// empty right one the result is empty, even if a difference is stored.
QString measuredBrakeDifference(const QAny &section, const char *difference, const char *left,
                                const char *right)
{
    const bool forces = !section.value(QLatin1String(left)).toString().trimmed().isEmpty()
        && !section.value(QLatin1String(right)).toString().trimmed().isEmpty();
    return forces ? section.value(QLatin1String(difference)).toString() : QString();
}

bool hasExhMeas(QAny veh)
{
    QAny &exhaust = veh[QLatin1String(Exh::Column)][QLatin1String(Exh::Exhaust)];
    return exhaust.contains(QLatin1String(Exh::Opac))
        || exhaust.contains(QLatin1String(Exh::CoIdle));
}

bool hasLigMeas(QAny veh)
{
    return lightsSection(veh).contains(QLatin1String(Lights::DippLeft));
}

bool hasLigIncl(QAny veh)
{
    QAny &lights = lightsSection(veh);
    for (const QString key :
         { QLatin1String(Lights::InclLeft), QLatin1String(Lights::InclRight) }) {
        // Both sides need a value, so one empty inclination is enough for false. Testing with
        // contains first keeps the [] access from creating the key.
        if (!lights.contains(key) || lights[key].toString().isEmpty())
            return false;
    }
    return true;
}

// A missing flag reads as false here, whereas isTestWanted takes a missing NO... flag as a test
// that is wanted.
bool isTstCfg(QString flag, QAny veh)
{
    bool present = false;
    return tstCfgFlag(veh, flag, &present);
}

bool isManBrk(QAny veh)
{
    return isTstCfg(DocRecord::ManualBrakes, veh);
}

bool isManLig(QAny veh)
{
    return isTstCfg(DocRecord::ManualLights, veh);
}

bool isBrkTest(QAny veh)
{
    return isTestWanted(veh, DocRecord::NoBrakes);
}

bool isLigTest(QAny veh)
{
    return isTestWanted(veh, DocRecord::NoLights);
}

bool isExhTest(QAny veh)
{
    return isTestWanted(veh, DocRecord::NoExhaust);
}

bool hasBrkMeasNoTest(QAny veh)
{
    return !isBrkTest(veh) && hasBrkMeas(veh);
}

bool hasExhMeasNoTest(QAny veh)
{
    return !isExhTest(veh) && hasExhMeas(veh);
}

bool hasLigMeasNoTest(QAny veh)
{
    return !isLigTest(veh) && hasLigMeas(veh);
}

// Clears the NO... flag of each test that is marked as not wanted but has measurements. The change
// is made in the caller's record, and true tells that it now differs. A second call returns false,
// because the cleared flags make the predicates fail.
bool switchOnMeasuredTests(QAny veh)
{
    const QPair<bool (*)(QAny), QString> tests[] = { { hasBrkMeasNoTest, DocRecord::NoBrakes },
                                                     { hasExhMeasNoTest, DocRecord::NoExhaust },
                                                     { hasLigMeasNoTest, DocRecord::NoLights } };
    bool switched = false;
    for (const auto &test : tests) {
        if (!test.first(veh))
            continue;
        veh[DocRecord::Column][DocRecord::SectionTstCfg][test.second] = QAny(false);
        switched = true;
    }
    return switched;
}

bool isEuro6(QAny veh)
{
    const bool euro6 = guardedDocFlag(veh, DocRecord::Euro6);
    qCDebug(lcEval) << "isEuro6(QAny veh) :" << euro6;
    return euro6;
}

// The register mass or the Over1305 flag is enough by itself. The mass must be above 1330, so
// exactly 1330 does not count, and a mass that does not read becomes 0 and leaves the decision to
// the flag.
bool isWeight1305(QAny veh)
{
    const double mass
        = readNumber(registerSection(veh)[DocRecord::RegMass].toString(), Quantity::Mass)
              .value_or(0);
    const bool heavy = mass > 1330.0 || guardedDocFlag(veh, DocRecord::Over1305);
    qCDebug(lcEval) << "isWeight1305(QAny veh) :" << mass << heavy;
    return heavy;
}

QDate getDatum1Reg(QAny veh)
{
    const QString text = docSection(veh)[DocRecord::FirstRegDate].toString();
    return readFirstRegistration(text, QDate::currentDate());
}

QDate dieselSmokeRuleDate()
{
    return QDate(2008, 7, 1);
}

// Reads the whole table, so one answer can serve many vehicles through isEuro6PeriodAmong.
QAny readEuro6Rules()
{
    return dbAccess()->answeredQuery(QStringLiteral("select * from orxG.evaleuro6 order by ID"));
}

// Finds the rule for the vehicle's class in rows that were already read. A class without a window
// returns the default rule, a failed read gives Unread, and an absent or unreadable row gives
// Missing. The smoke limit is set only together with Found, so answer has to be checked before it
// is used.
Euro6Rule euro6Rule(QAny veh, const QAny &rules)
{
    const QString vehicleClass = euro6Class(veh);
    Euro6Rule rule;
    if (vehicleClass.isEmpty())
        return rule;
    if (rules.type() != QAny::List) {
        rule.answer = Euro6Rule::Unread;
        return rule;
    }
    QAny row;
    // The first row of the class wins; with the order of readEuro6Rules that is the one with the
    // lowest ID.
    for (int i = 0; i < rules.size(); ++i) {
        if (rules.value(i).value(QStringLiteral("KAT")).toString().trimmed() == vehicleClass) {
            row = rules.value(i);
            break;
        }
    }
    auto date = [&row](const char *column) {
        return readFirstRegistration(row.value(QLatin1String(column)).toString().trimmed(),
                                     QDate());
    };
    rule.from = date("REGFROM");
    rule.until = date("REGUNTIL");
    const std::optional<double> limit
        = readNumber(row.value(QStringLiteral("OPACEURO6")).toString(), Quantity::Smoke);
    // All three values are needed. When no row matched, the empty OPACEURO6 text already fails to
    // read, so an absent row ends as Missing just like a damaged one.
    if (!rule.from.isValid() || !rule.until.isValid() || !limit) {
        qWarning() << "euro6Rule() no readable row in orxG.evaleuro6 for" << vehicleClass;
        rule.answer = Euro6Rule::Missing;
        return rule;
    }
    rule.answer = Euro6Rule::Found;
    rule.smokeLimit = *limit;
    return rule;
}

Euro6Rule euro6Rule(QAny veh)
{
    // The class is checked first, so a vehicle without a window costs no query.
    return euro6Class(veh).isEmpty() ? Euro6Rule() : euro6Rule(veh, readEuro6Rules());
}

namespace {

bool inEuro6Period(QAny veh, const Euro6Rule &rule)
{
    switch (rule.answer) {
    case Euro6Rule::NoWindow:
        return false;
    case Euro6Rule::Found:
        return inWindow(getDatum1Reg(veh), rule.from, rule.until);
    // Without a usable rule the vehicle counts as inside the period, so a failed read does not
    // pass for a registration outside it.
    case Euro6Rule::Missing:
    case Euro6Rule::Unread:
        break;
    }
    return true;
}

} // namespace

bool isEuro6Period(QAny veh)
{
    return inEuro6Period(veh, euro6Rule(veh));
}

bool isEuro6PeriodAmong(QAny veh, const QAny &rules)
{
    return inEuro6Period(veh, euro6Rule(veh, rules));
}

bool hasDecSep(QString s)
{
    return s.contains(QLatin1Char('.')) || s.contains(QLatin1Char(','));
}

NumberRange numberRange(Quantity quantity)
{
    // One row per quantity; the order follows the enum.
    static const NumberRange ranges[] = {
        { 0, 9999999 }, // Odometer
        { 0, 100000 }, // Mass
        { 0, 100000 }, // Force
        { 0, 1000000 }, // ForceNewton
        { 0, 150 }, // Efficiency
        { 0, 100 }, // Percent
        { 0, 20 }, // Pressure
        { 0, 20 }, // Smoke
        { 0, 15 }, // Co
        { 0, 10 }, // Lambda
        { 0, 400 }, // Speed
        { 0, 200 }, // Noise
        { 0, 50 }, // Tread
        { -60, 1000 }, // Temperature
        { 0, 20000 }, // Rpm
        { -20, 20 }, // Inclination
        { 1, 500 }, // FontSize
        { 1, 1e15 }, // RecordId
    };
    // This catches a missing or surplus row, but not two swapped ones, and it works only while
    // RecordId is the last value of the enum.
    static_assert(sizeof(ranges) / sizeof(ranges[0]) == int(Quantity::RecordId) + 1,
                  "one range per quantity");
    return ranges[int(quantity)];
}

// Reads a text that is a number as a whole and lies in the range of its quantity, bounds included.
// As Smoke, "3,5" gives 3.5 and "20" passes, while "20,1" is out of range and "1.234,5" has one
// separator too many. An empty text gives no value; readFigure is the variant that takes it as 0.
std::optional<double> readNumber(const QString &text, Quantity quantity)
{
    // Digits with at most one decimal point or comma; no exponent, no "inf" or "nan".
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString trimmed = text.trimmed();
    if (!plain.match(trimmed).hasMatch())
        return std::nullopt;
    const NumberRange range = numberRange(quantity);
    const bool hasSign
        = trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QLatin1Char('+'));
    // Where the range starts at 0 or above even a plus sign is refused, so "+5" fails as a Mass
    // but reads as a Temperature.
    if (range.min >= 0 && hasSign)
        return std::nullopt;
    bool ok = false;
    const double value = QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < range.min || value > range.max)
        return std::nullopt;
    return value;
}

std::optional<double> readFigure(const QString &text, Quantity quantity)
{
    // The 0 for an empty text skips the range check, so it is returned even for a quantity whose
    // range starts at 1.
    return text.trimmed().isEmpty() ? 0.0 : readNumber(text, quantity);
}

QString refusedNumberText(Quantity quantity)
{
    const NumberRange range = numberRange(quantity);
    // The fixed format writes large limits in full; the default one would turn 9999999 into 1e+07.
    return QStringLiteral("Neveljavna vrednost, dovoljeno od %1 do %2")
        .arg(QString::number(range.min), QString::number(range.max, 'f', 0));
}

// Reads a lambda window written as two ends or as one value. "0.97-1.03" gives these two ends, and
// "1" gives the same window through the tolerance of 0.03. Each number must lie in the Lambda
// range, and more than one hyphen is refused.
std::optional<std::pair<double, double>> readLambdaWindow(const QString &text)
{
    std::optional<double> low;
    std::optional<double> high;
    if (text.contains(QLatin1Char('-'))) {
        const QStringList parts = text.split(QLatin1Char('-'));
        if (parts.size() != 2)
            return std::nullopt;
        low = readNumber(parts.at(0), Quantity::Lambda);
        high = readNumber(parts.at(1), Quantity::Lambda);
    } else if (const std::optional<double> value = readNumber(text, Quantity::Lambda)) {
        low = *value - 0.03;
        high = *value + 0.03;
    }
    if (!low || !high)
        return std::nullopt;
    return std::make_pair(*low, *high);
}

std::optional<qint64> readOdometer(const QString &text)
{
    static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(\\.\\d{3})*$"));
    QString digits = text.trimmed();
    // Grouping dots must go before readNumber, which would take "123.456" as a decimal number;
    // here it becomes 123456. "12.5" is not a valid grouping, keeps its dot and is refused by the
    // digits-only check below.
    if (grouped.match(digits).hasMatch())
        digits.remove(QLatin1Char('.'));
    static const QRegularExpression whole(QStringLiteral("^\\d+$"));
    if (!whole.match(digits).hasMatch())
        return std::nullopt;
    const std::optional<double> km = readNumber(digits, Quantity::Odometer);
    if (!km)
        return std::nullopt;
    return qint64(*km);
}

namespace {

// The evalbrk group of the category: M2M3, N2N3, O2O3O4D[ABC] by body code, T, else two letters.
QString brkLimitGroup(QAny &veh)
{
    const QString two = category(veh).left(2);
    if (two == QLatin1String("M2") || two == QLatin1String("M3"))
        return QStringLiteral("M2M3");
    if (two == QLatin1String("N2") || two == QLatin1String("N3"))
        return QStringLiteral("N2N3");
    if (two.startsWith(QLatin1Char('O'))) {
        // For an O category the body code goes before the number: O3 with DB in the body text
        // gives O2O3O4DB, and without any of the three codes it stays O3.
        const QString body = docSection(veh)[DocRecord::Body].toString();
        for (const char *code : { "DA", "DB", "DC" }) {
            if (body.contains(QLatin1String(code)))
                return QStringLiteral("O2O3O4") + QLatin1String(code);
        }
        return two;
    }
    if (two.startsWith(QLatin1Char('T')))
        return QStringLiteral("T");
    return two;
}

// The matching evalbrk rows; Null when the read failed.
QAny limitRows(const QString &group)
{
    // The outer percent signs are LIKE wildcards around the group, so M2M3 is searched as %M2M3%
    // and may stand anywhere in KAT.
    return dbAccess()->answeredQuery(
        QStringLiteral("select * from orxG.evalbrk where KAT like ?"),
        { QStringLiteral("%%1%").arg(group) });
}

} // namespace

// Gives the service brake (SBR) and parking brake (HBR) limits as texts, with a NOTE naming the
// rule used. The date of first registration picks the columns, and only the first matching row is
// used. Null is returned for a failed read alone; an answer without rows still gives a Hash.
QAny getBrkLimits(QAny veh)
{
    const QString text = docSection(veh)[DocRecord::FirstRegDate].toString();
    // An empty date counts as today and so gets the newest limits. An invalid one comes before
    // every boundary in isBefore and meets the oldest rules.
    const QDate d = text.isEmpty() ? QDate::currentDate() : readFirstRegistration(text, QDate());
    const QString year = d.toString(QStringLiteral("yyyy"));
    const QAny rows = limitRows(brkLimitGroup(veh));
    if (rows.type() != QAny::List)
        return QAny(QAny::Null);
    const QAny row = rows.value(0);
    auto column = [&row](const char *name) { return row.value(QLatin1String(name)).toString(); };

    QAny limits(QAny::Hash);
    limits["NOTE"] = QStringLiteral("leto %1 ").arg(year);
    limits["SBR"] = column("SA20100728");
    limits["HBR"] = column("HA20100728");
    if (isBefore(d, QDate(2012, 1, 1))) {
        limits["SBR"] = column("SB20100728");
        limits["HBR"] = column("HB20100728");
        limits["NOTE"] = QStringLiteral("leto %1 &#x2039; 2010").arg(year);
    }
    // Older rules replace the service-brake limit only; an empty column falls through.
    const struct
    {
        QDate boundary;
        const char *column;
        const char *note;
    } olderRules[] = {
        { QDate(1988, 10, 1), "SB19881001", "leto %1 &#x2039; 1988" },
        { QDate(1989, 1, 1), "SB19890101", "leto %1 &lsaquo; 1989" },
        { QDate(1991, 10, 1), "SB19911001", "leto %1 &lsaquo; 1991" },
    };
    // The boundaries ascend, so the oldest matching rule is tried first. A registration on 1
    // December 1988 skips the first rule and takes SB19890101; if that column is empty, the loop
    // goes on to SB19911001 and the note changes with it.
    for (const auto &rule : olderRules) {
        if (!isBefore(d, rule.boundary))
            continue;
        limits["NOTE"] = QString::fromLatin1(rule.note).arg(year);
        const QString value = column(rule.column);
        if (!value.isEmpty()) {
            limits["SBR"] = value;
            break;
        }
    }
    return limits;
}

// Collects the measured efficiencies as texts. Passenger and Manual measurements take them from
// PTot, and every other type takes them from TTot and adds HBRNDM. A motorcycle measured as
// Passenger gets no HBR key at all.
QAny getBrkEff(QAny veh)
{
    qCDebug(lcEval) << "QAny getBrkEff(QAny veh)";
    QAny eff(QAny::Hash);
    QAny &brk = veh[QLatin1String(Brk::Column)];
    const QString type = brkType(veh);
    if (type == QLatin1String(Brk::Passenger) || type == QLatin1String(Brk::Manual)) {
        QAny &tot = brk[QLatin1String(Brk::PTot)];
        eff["SBR"] = tot[QLatin1String(Brk::DecelSbr)].toString();
        if (type == QLatin1String(Brk::Passenger) && IsVehMotorcycle(veh))
            return eff;
        eff["HBR"] = tot[QLatin1String(Brk::DecelHbr)].toString();
        return eff;
    }
    const bool press = IsVehPress(veh);
    const bool run2 = hasBrkRun2(veh);
    QAny &tot = brk[QLatin1String(Brk::TTot)];
    // Once a second run exists its totals replace those of the first; within a run the L figure is
    // taken for a vehicle with a pressure and the U figure otherwise.
    const char *key
        = run2 ? (press ? Brk::TotEffL2 : Brk::TotEffU2) : (press ? Brk::TotEffL : Brk::TotEffU);
    eff["SBR"] = tot[QLatin1String(key)].toString();
    eff["HBR"] = tot[QLatin1String(Brk::TotEffHbrTw)].toString();
    eff["HBRNDM"] = tot[QLatin1String(Brk::TotEffHbrMw)].toString();
    return eff;
}

// Writes the weight summary into the brake header of the caller's record. Axles of 800 and 600
// with a document mass of 1350 give a sum of 1400.0 and a difference of 50.0, which is stored
// without a sign. For a type other than Passenger or Truck it returns false and leaves the header
// fields unwritten.
bool calcBrkWeights(QAny veh)
{
    QAny &brk = veh[QLatin1String(Brk::Column)];
    float axleSum = 0;
    QString measured;
    if (IsBrkPassenger(veh)) {
        axleSum = weightOf(brk[QLatin1String(Brk::PFront)][QLatin1String(Brk::FrontWeight)])
            + weightOf(brk[QLatin1String(Brk::PRear)][QLatin1String(Brk::RearWeight)]);
        measured = brk[QLatin1String(Brk::PTot)][QLatin1String(Brk::TotalWeight)].toString();
    } else if (IsBrkTruck(veh)) {
        for (int axle = 1; axle <= Brk::RunAxleCount; ++axle) {
            // Testing first keeps the [] access from adding empty sections for axles that were not
            // measured.
            if (brk.contains(axleKey(axle)))
                axleSum += weightOf(brk[axleKey(axle)][QLatin1String(Brk::AxleWeight)]);
        }
        measured = brk[QLatin1String(Brk::TTot)][QLatin1String(Brk::TotWeightU)].toString();
    } else {
        return false;
    }
    const float docMass = weightOf(docSection(veh)[DocRecord::Mass]);
    QAny &header = brk[QLatin1String(Brk::Header)];
    header[Brk::AxleWeightSum] = weightText(axleSum);
    header[Brk::MeasuredWeight] = measured;
    header[Brk::RegisterWeight] = weightText(docMass);
    header[Brk::WeightDiff] = weightText(qAbs(docMass - axleSum));
    return true;
}

bool IsVehPress(QAny veh)
{
    // Read without creating keys: the lane's writer asks this of records it then stores.
    const QAny brk = veh.value(QLatin1String(Brk::Column));
    if (Brk::type(brk) != QLatin1String(Brk::Truck))
        return false;
    const QString pressure = Brk::text(brk, Brk::axleSection(1), QLatin1String(Brk::Pz));
    qCDebug(lcEval).noquote() << "IsVehPress(QAny veh) :" << pressure;
    // Only the pressure of axle 1 decides, and one that does not read counts as 0, so the vehicle
    // is treated as having none.
    return readNumber(pressure, Quantity::Pressure).value_or(0) > 0;
}

// Checks that the measured pressure reaches 30 % of the calculated one on each weighed service
// axle. 2.0 against 6.0 gives 33.3 and passes, while 1.5 gives 25 and fails the vehicle at once. A
// vehicle without a pressure passes straight away, but one with a pressure and no totals does not.
bool isPressOk(QAny veh)
{
    qCDebug(lcEval) << "bool isPressOk(QAny veh)";
    if (!IsVehPress(veh))
        return true;
    QAny &brk = veh[QLatin1String(Brk::Column)];
    if (!brk.contains(QLatin1String(Brk::TTot)))
        return false;
    // When there is a second run only its axles are judged, and they are numbered on from
    // SecondRunFirstAxle.
    const int first = hasBrkRun2(veh) ? Brk::SecondRunFirstAxle : 1;
    for (int axle = first; axle < first + Brk::RunAxleCount; ++axle) {
        if (!brk.contains(axleKey(axle)))
            continue;
        QAny &result = brk[axleKey(axle)];
        if (!result.contains(QLatin1String(Brk::AxleWeight))
            || result[QLatin1String(Brk::AxleType)].toLongLong() != Brk::ServiceAxle)
            continue;
        // A pressure that does not read counts as none: the axle is not passed.
        const double calculated
            = readNumber(result[QLatin1String(Brk::CalcPress)].toString(), Quantity::Pressure)
                  .value_or(0);
        // A calculated pressure of 0 must not be divided by; the ratio becomes 0 and the axle
        // fails.
        const double ratio = calculated == 0
            ? 0
            : readNumber(result[QLatin1String(Brk::Pz)].toString(), Quantity::Pressure).value_or(0)
                / calculated * 100.0;
        qCDebug(lcEval) << "isPressOk axle" << axle << "ratio" << ratio << "pressure"
                        << result[QLatin1String(Brk::Pz)].toString() << "calculated" << calculated;
        if (ratio < 30.0) {
            qCDebug(lcEval) << "isPressOk: pressure below 30 %";
            return false;
        }
    }
    qCDebug(lcEval) << "isPressOk: OK";
    return true;
}
