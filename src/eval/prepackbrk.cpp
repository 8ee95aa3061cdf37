/*
 * Turns the brake part of a record, in place, into the figures and keys the printed report uses.
 * prepack runs the steps in a fixed order: the record is first cut down or moved to another
 * layout, then truck totals and the axle table are built, then sums are taken, and units are
 * converted last. The sums read the forces in newtons, so they have to come before the conversion.
 * The header's brake type steers the steps, and a step that changes it decides which later ones
 * apply. A mark in the record keeps a second call from repeating the work.
 */
#include "eval/prepackbrk.h"

#include "eval/evalutil.h"
#include "logging.h"
#include "record/brkrecord.h"
#include "record/visrecord.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstdlib>

namespace {

// A group's name without its leading number: "1 - Zavore", "1 -Zavore" and "1 Zavorni sistem"
// give "Zavore" and "Zavorni sistem"; a text without a number is the name.
QString groupLabel(const QString &group)
{
    // The first alternative needs a blank after the number and takes the dash as optional; the
    // second covers a dash with text right behind it, as in "1-Zavore". Just one of the two groups
    // is filled on a match, hence the choice between captured(1) and captured(2).
    static const QRegularExpression numbered(
        QStringLiteral(R"(^\d+\s+(?:-\s*)?(\S.*)$|^\d+\s*-(\S.*)$)"));
    const QRegularExpressionMatch match = numbered.match(group);
    if (!match.hasMatch())
        return group;
    return match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
}

const QString TruckPrintFlag = QStringLiteral("TRUCK4PRINT");
// Set in the record by prepack and tested at its start.
const QString PreparedMark = QStringLiteral("BRKPRINT");
const QString TruckTotalsC = QStringLiteral("TBRKTOTC");
const QString TotSbr = QStringLiteral("_TOTSBR");
const QString TotSbr2 = QStringLiteral("_TOTSBR2");
const QString AxleTot = QStringLiteral("_BRFTOT");
// On a truck axle this key holds a percentage, which convertUnits leaves alone. In the car totals
// the same text is the key of a force difference, which is converted.
const QString AxleDiff = QStringLiteral("_BRFDIFF");
// Difference percentages among the car sums: they keep their text in the unit pass.
const QStringList CarDiffPercentKeys
    = { QStringLiteral("_BRFFRONTDIFF"), QStringLiteral("_BRFREARDIFF"),
        QStringLiteral("_BRFHBRDIFF") };
// The order matches the index truckValues computes: 0 and 1 for service and other axles of the
// first run, 2 and 3 for those of the second.
const char *const TruckKinds[] = { "DZA", "PZA", "DZA2", "PZA2" };
const char *const CarSections[] = { Brk::PFront, Brk::PRear, Brk::PHbr, Brk::PTot };

// An axle section's keys and where the car layout keeps them (front, rear, hand brake).
struct AxleToCarKey
{
    const char *axle;
    const char *car[3];
};
// A nullptr means that the car layout has no key for that value; axleToCar passes over it.
const AxleToCarKey AxleToCarKeys[] = {
    { Brk::AxleEff, { Brk::FrontDecel, Brk::RearDecel, Brk::HbrDecel } },
    { Brk::AxleWeight, { Brk::FrontWeight, Brk::RearWeight, Brk::HbrWeight } },
    { Brk::Bdiff, { Brk::BdifFront, Brk::BdifRear, Brk::BdifHbr } },
    { Brk::BrfLeft, { Brk::BrfFrontLeft, Brk::BrfRearLeft, Brk::BrfHbrLeft } },
    { Brk::BrfRight, { Brk::BrfFrontRight, Brk::BrfRearRight, Brk::BrfHbrRight } },
    { Brk::MaxDiff, { Brk::MdifFront, Brk::MdifRear, Brk::MdifHbr } },
    { Brk::OvaLeft, { Brk::OvaFrontLeft, Brk::OvaRearLeft, nullptr } },
    { Brk::OvaRight, { Brk::OvaFrontRight, Brk::OvaRearRight, nullptr } },
    { Brk::PedalForce, { Brk::PedFront, Brk::PedRear, Brk::PedHbr } },
    { Brk::WdrLeft, { Brk::WdrFrontLeft, Brk::WdrRearLeft, Brk::WdrHbrLeft } },
    { Brk::WdrRight, { Brk::WdrFrontRight, Brk::WdrRearRight, Brk::WdrHbrRight } },
};
// Indexed by CarColumn, as are the car entries of AxleToCarKeys, so the three orders must stay the
// same.
const char *const CarColumns[] = { Brk::PFront, Brk::PRear, Brk::PHbr };
enum CarColumn { FrontColumn = 0, RearColumn = 1, HbrColumn = 2 };
const int CarAxleSearch = 3;

// A brake force for the sums; a value written with decimals counts rounded, one that the
// number reader refuses counts as none.
int amount(const QAny &value)
{
    return qRound(readNumber(value.toString(), Quantity::ForceNewton).value_or(0));
}

// The tester's difference of one axle as a whole percentage, the figure the measurement panel
// and the evaluation use; empty when there is none, it does not read or no force stands beside
// it.
QString axleDifference(const QAny &section, const char *key, const char *left, const char *right)
{
    const std::optional<double> difference
        = readNumber(measuredBrakeDifference(section, key, left, right), Quantity::Percent);
    if (!difference)
        return QString();
    return QString::number(qRound(*difference)) + QLatin1Char('%');
}

QString sumText(int sum)
{
    // Nothing measured and a sum of zero both print as an empty field.
    return sum == 0 ? QString() : QString::number(sum);
}

QString differenceText(int left, int right)
{
    // Equal sides give an empty text, not "0"; the sign is dropped, so the text does not tell
    // which side is stronger.
    return left == right ? QString() : QString::number(std::abs(left - right));
}

QString printBrkType(QAny &veh)
{
    return veh[Brk::Column][Brk::Header][Brk::TType].toString();
}

bool startsWithOneOf(const QString &text, const QStringList &prefixes)
{
    for (const QString &prefix : prefixes) {
        if (text.startsWith(prefix))
            return true;
    }
    return false;
}

// The axle index of the n-th section TBRK<from..to> of the given type; -1 when there is none.
int findAxle(QAny &veh, int n, const QString &type, int from, int to)
{
    QAny &brk = veh[Brk::Column];
    for (int i = from; i <= to; ++i) {
        // The counter drops only on a section of the right type, because the type is compared
        // first. With n = 2 and matching sections 1 and 3, section 1 brings n to 1 and section 3
        // brings it to 0, so 3 is returned.
        if (brk[Brk::axleSection(i)][Brk::AxleType].toString() == type && --n == 0)
            return i;
    }
    return -1;
}

QStringList truckUnitSections()
{
    // The names truck4Print gives its first four axles of each kind and run, "DZA1" to "DZA4",
    // "DZA1-2" to "DZA4-2" and the same for PZA, followed by the two totals sections.
    QStringList sections;
    for (const char *kind : { "DZA", "PZA" }) {
        for (const char *run : { "", "-2" }) {
            for (int n = 1; n <= 4; ++n)
                sections << QStringLiteral("%1%2%3")
                                .arg(QLatin1String(kind))
                                .arg(n)
                                .arg(QLatin1String(run));
        }
    }
    return sections << QLatin1String(Brk::TTot) << TruckTotalsC;
}

// Rounded only from a value in range; a figure not measured (empty) or one that does not read
// prints as empty, never as 0.
QString converted(const QString &value, Quantity quantity, double factor)
{
    // The factor is applied before rounding: 1234 N times 0.1 is 123.4 and prints as "123".
    const std::optional<double> number = readNumber(value, quantity);
    return number ? QString::number(qRound(*number * factor)) : QString();
}

} // namespace

QString nToDaN(const QString &value)
{
    return converted(value, Quantity::ForceNewton, 0.1);
}

QString kgToDaN(const QString &value)
{
    // A mass of 1 kg weighs 9.81 N, which is 0.981 daN; 1000 kg print as "981".
    return converted(value, Quantity::Mass, 0.981);
}

QString barToKPa(const QString &value)
{
    // One bar is 100 kPa, so 6.5 bar print as "650".
    return converted(value, Quantity::Pressure, 100.0);
}

// A record prepared once (a second page is drawn from a prepared copy) keeps its print values:
// converting them again would divide them once more.
void PrepackBrk::prepack(QAny &veh)
{
    qCDebug(lcEval) << "void PrepackBrk::prepack(QAny &veh) IN";
    // Just the inspector box is built anew for a prepared record: it is derived from the visual
    // groups and overwritten as a whole, so repeating it does no harm.
    if (veh.value(PreparedMark).toBool()) {
        sledBox(veh);
        return;
    }
    veh[PreparedMark] = QStringLiteral("true");
    // Goes first because it puts Brk::Manual into the header. The truck and passenger branches
    // further down then pass the record by, and no tester forces are left to be summed.
    handEntryOnly(veh);
    // These light categories change to the car layout, and with it to the passenger type.
    // prepackPress, judgedEfficiencies and truck4Print then return at once, and calcVals takes the
    // car branch.
    if (printBrkType(veh) == QLatin1String(Brk::Truck)
        && startsWithOneOf(veh[QStringLiteral("CATTEGORY")].toString(),
                         { QStringLiteral("M1"), QStringLiteral("T"), QStringLiteral("L7") })) {
        qCDebug(lcEval) << "void PrepackBrk::prepack(QAny &veh) ON";
        truckToCarLayout(veh);
    }
    // Has to run before truck4Print: calcPressRun2 looks the axles up by their TBRK sections,
    // which truck4Print replaces with DZA and PZA ones.
    prepackPress(veh);
    judgedEfficiencies(veh);
    truck4Print(veh);
    manualTotals(veh);
    // Follows truck4Print because truckValues recognises the second run by the "-2" in the table's
    // section names and writes its sums into those sections.
    calcVals(veh);
    qCDebug(lcEval) << "void PrepackBrk::prepack(QAny &veh) OUT";
    // Last of the steps on the brake figures: the sums carry BRF in their keys and are converted
    // here together with the forces they were made from.
    convertUnits(veh);
    sledBox(veh);
}

// ---- Sums and differences -------------------------------------------------------------------

void PrepackBrk::calcVals(QAny &veh)
{
    qCDebug(lcEval) << "void PrepackBrk::calcVals(QAny &veh) IN";
    const QString type = printBrkType(veh);
    if (type == QLatin1String(Brk::Passenger))
        carValues(veh);
    else if (type == QLatin1String(Brk::Truck))
        truckValues(veh);
    qCDebug(lcEval) << "void PrepackBrk::calcVals(QAny &veh) OUT";
}

// With front 2000 and 1800 and rear 1200 and 1300, the front total is 3800, the rear 2500, the
// left side 3200, the right side 3100, the whole 6300 and the difference 100. After the unit pass
// these print as 380, 250, 320, 310, 630 and 10.
void PrepackBrk::carValues(QAny &veh)
{
    QAny &brk = veh[Brk::Column];
    QAny &front = brk[Brk::PFront];
    const int fl = amount(front[Brk::BrfFrontLeft]);
    const int fr = amount(front[Brk::BrfFrontRight]);
    front[QStringLiteral("_BRFFRONTTOT")] = sumText(fl + fr);
    front[QStringLiteral("_BRFFRONTDIFF")]
        = axleDifference(front, Brk::BdifFront, Brk::BrfFrontLeft, Brk::BrfFrontRight);

    QAny &rear = brk[Brk::PRear];
    const int rl = amount(rear[Brk::BrfRearLeft]);
    const int rr = amount(rear[Brk::BrfRearRight]);
    rear[QStringLiteral("_BRFREARTOT")] = sumText(rl + rr);
    rear[QStringLiteral("_BRFREARDIFF")]
        = axleDifference(rear, Brk::BdifRear, Brk::BrfRearLeft, Brk::BrfRearRight);

    QAny &totals = brk[Brk::PTot];
    totals[QStringLiteral("_BRFLEFTTOT")] = sumText(fl + rl);
    totals[QStringLiteral("_BRFRIGHTTOT")] = sumText(fr + rr);
    totals[QStringLiteral("_BRFTOT")] = sumText(fl + fr + rl + rr);
    // A force difference between the vehicle's two sides, unlike the axle differences, which are
    // percentages.
    totals[QStringLiteral("_BRFDIFF")] = differenceText(fl + rl, fr + rr);

    // The hand brake has its own sum and does not enter the vehicle totals.
    QAny &hbr = brk[Brk::PHbr];
    const int hl = amount(hbr[Brk::BrfHbrLeft]);
    const int hr = amount(hbr[Brk::BrfHbrRight]);
    hbr[QStringLiteral("_BRFHBRTOT")] = sumText(hl + hr);
    hbr[QStringLiteral("_BRFHBRDIFF")]
        = axleDifference(hbr, Brk::BdifHbr, Brk::BrfHbrLeft, Brk::BrfHbrRight);
}

// Per axle section and per kind of brake: DZA, PZA, and DZA2, PZA2 for the second run.
void PrepackBrk::truckValues(QAny &veh)
{
    QAny &brk = veh[Brk::Column];
    int left[4] = { 0, 0, 0, 0 };
    int right[4] = { 0, 0, 0, 0 };
    // The names are taken before the loop writes and before the totals section is added.
    const QStringList sections = brk.keys();
    for (const QString &name : sections) {
        QAny &section = brk[name];
        // Passes over the header and other sections that hold no brake forces.
        if (!section.contains(QLatin1String(Brk::BrfLeft)))
            continue;
        const int l = amount(section[Brk::BrfLeft]);
        const int r = amount(section[Brk::BrfRight]);
        // An axle's sum is written even when it is 0, while the totals below go through sumText
        // and stay empty then.
        section[AxleTot] = QString::number(l + r);
        section[AxleDiff] = axleDifference(section, Brk::Bdiff, Brk::BrfLeft, Brk::BrfRight);
        // A service axle in "DZA2-2" gives 0 + 2 = 2 and counts towards "DZA2"; an axle of another
        // type in the first run gives 1 and counts towards "PZA". A type that is not the service
        // one counts as parking.
        const int kind = (section[Brk::AxleType].toLongLong() == Brk::ServiceAxle ? 0 : 1)
            + (name.contains(QLatin1String("-2")) ? 2 : 0);
        left[kind] += l;
        right[kind] += r;
    }
    QAny &totals = brk[TruckTotalsC];
    for (int k = 0; k < 4; ++k) {
        const QString kind = QLatin1String(TruckKinds[k]);
        totals[QStringLiteral("_BRFLEFTTOT") + kind] = sumText(left[k]);
        totals[QStringLiteral("_BRFRIGHTTOT") + kind] = sumText(right[k]);
        totals[QStringLiteral("_BRFTOT") + kind] = sumText(left[k] + right[k]);
        totals[QStringLiteral("_BRFDIFF") + kind] = differenceText(left[k], right[k]);
    }
}

// Brakes entered by hand: the truck template's keys carry the entered values.
void PrepackBrk::manualTotals(QAny &veh)
{
    if (!isManBrk(veh))
        return;
    // The values come from the car totals section, the one handEntryOnly keeps, and are stored
    // under the keys of the truck totals.
    QAny &brk = veh[Brk::Column];
    QAny &entered = brk[Brk::PTot];
    QAny &totals = brk[Brk::TTot];
    totals[Brk::TotEffHbrTw] = entered[Brk::DecelHbr].toString();
    totals[TotSbr] = entered[Brk::DecelSbr].toString();
    totals[Brk::TotWeightU] = entered[Brk::TotalWeight].toString();
}

// The register receives a hand entry's totals only (DOC/TSTCFG/MANBRK): the paper prints the
// same figures.
void PrepackBrk::handEntryOnly(QAny &veh)
{
    if (!isManBrk(veh))
        return;
    // Built from nothing, so a section of the old column survives only if it is copied here: the
    // header is reduced to the type, and the totals come along whole.
    QAny entered(QAny::Hash);
    entered[Brk::Header][Brk::TType] = QString::fromLatin1(Brk::Manual);
    entered[Brk::PTot] = veh[Brk::Column][Brk::PTot].clone();
    veh[Brk::Column] = entered;
}

// ---- Print units ----------------------------------------------------------------------------

void PrepackBrk::convertUnits(QAny &veh)
{
    // Anything that is not a truck, a hand entry included, is converted by the car sections.
    const bool truck = printBrkType(veh) == QLatin1String(Brk::Truck);
    QStringList sections = truckUnitSections();
    if (!truck) {
        sections.clear();
        for (const char *section : CarSections)
            sections << QLatin1String(section);
    }
    QAny &brk = veh[Brk::Column];
    for (const QString &name : qAsConst(sections)) {
        QAny &section = brk[name];
        const QStringList keys = section.keys();
        for (const QString &key : keys) {
            const QString value = section[key].toString();
            // Tested first, so a key with BRF in it is treated as a force whatever else it
            // contains. The exceptions are percentages such as "12%", which must keep their text.
            if (key.contains(QLatin1String("BRF"))) {
                if (!CarDiffPercentKeys.contains(key) && !(truck && key == AxleDiff))
                    section[key] = nToDaN(value);
            } else if (key.contains(QLatin1String("WEI"))
                       && key != QLatin1String(Brk::TotalWeight)) {
                // Axle weights print in daN; the vehicle's mass stays in kg, as the report says.
                section[key] = kgToDaN(value);
            } else if (truck
                       && (key.contains(QLatin1String("PZ"))
                           || key.contains(QLatin1String("CALCPRESS")))) {
                // Pressures are converted for trucks alone; in the car layout keys of this kind
                // are left as they are.
                section[key] = barToKPa(value);
            }
        }
    }
}

// ---- Inspectors of the item groups ----------------------------------------------------------

void PrepackBrk::sledBox(QAny &veh)
{
    // A group is listed when its inspector is named and is not the main one. Group "1 - Zavore"
    // gives the entry "Zavore - " followed by the inspector; with no such group BOX is set to an
    // empty text.
    const QString mainInspector = docgValue(veh, DocgRecord::MainInspector);
    const QAny groups = veh.value(QStringLiteral("VIS")).value(VisRecord::Groups);
    QStringList entries;
    for (int n = 1; n <= VisRecord::PanelGroups; ++n) {
        const QString inspector = groups.value(visKey(VisRecord::GroupInspector, n)).toString();
        if (inspector.isEmpty() || inspector == mainInspector)
            continue;
        const QString group = groups.value(visKey(VisRecord::GroupName, n)).toString();
        entries << QStringLiteral("%1 - %2").arg(groupLabel(group), inspector);
    }
    // One text, so that the report's field wraps it instead of cutting lines off.
    veh[QStringLiteral("BOX")] = entries.join(QStringLiteral("; "));
}

// ---- Truck records --------------------------------------------------------------------------

void PrepackBrk::prepackPress(QAny &veh)
{
    qCDebug(lcEval) << "void PrepackBrk::prepackPress(QAny &veh)";
    if (printBrkType(veh) != QLatin1String(Brk::Truck))
        return;
    qCDebug(lcEval) << "void PrepackBrk::prepackPress(QAny &veh) if(IsVehPress(veh)";
    QAny &totals = veh[Brk::Column][Brk::TTot];
    // The defaults for a truck without a pressure calculation: one service-brake figure, and the
    // second field present but empty.
    totals[TotSbr] = totals[Brk::TotEffU].toString();
    totals[TotSbr2] = QString();
    if (!IsVehPress(veh))
        return;
    totals[TotSbr2] = totals[Brk::TotEffL].toString();
    // With a second run the second figure comes from that run, TotEffL2, in place of TotEffL.
    if (hasBrkRun2(veh)) {
        totals[TotSbr] = totals[Brk::TotEffU].toString();
        totals[TotSbr2] = totals[Brk::TotEffL2].toString();
        calcPressRun2(veh);
    }
    qCDebug(lcEval) << "void PrepackBrk::prepackPress(QAny &veh)  IN";
    qCDebug(lcEval) << "_TOTEFFU = " << totals[Brk::TotEffU].toString();
    qCDebug(lcEval) << "_TOTEFFU2 = " << totals[Brk::TotEffU2].toString();
}

// The first four service-brake axles of the first run take the second run's pressures.
void PrepackBrk::calcPressRun2(QAny &veh)
{
    const QString service = QString::number(Brk::ServiceAxle);
    QAny &brk = veh[Brk::Column];
    // Axles are paired by their order among the service axles of each run, not by section number,
    // so a gap in one run does not shift the pairs. Where either run has no n-th service axle, the
    // first run keeps its own pressure.
    for (int n = 1; n <= 4; ++n) {
        const int first = findAxle(veh, n, service, 1, Brk::RunAxleCount);
        if (first < 0)
            continue;
        const int second = findAxle(veh, n, service, Brk::SecondRunFirstAxle, Brk::AxleCount);
        if (second < 0)
            continue;
        brk[Brk::axleSection(first)][Brk::CalcPress]
            = brk[Brk::axleSection(second)][Brk::CalcPress].toString();
    }
}

void PrepackBrk::judgedEfficiencies(QAny &veh)
{
    if (printBrkType(veh) != QLatin1String(Brk::Truck))
        return;
    const QAny judged = getBrkEff(veh);
    QAny &totals = veh[Brk::Column][Brk::TTot];
    // These keys match none of the patterns in convertUnits, so the judged figures reach the
    // report unchanged.
    totals[QStringLiteral("_SBREVAL")] = judged.value(QStringLiteral("SBR")).toString();
    totals[QStringLiteral("_HBREVAL")] = judged.value(QStringLiteral("HBR")).toString();
}

void PrepackBrk::truck4Print(QAny &veh)
{
    if (printBrkType(veh) != QLatin1String(Brk::Truck)
        || !startsWithOneOf(veh[QStringLiteral("CATTEGORY")].toString(),
                          { QStringLiteral("N"), QStringLiteral("O"), QStringLiteral("R"),
                            QStringLiteral("M3"), QStringLiteral("M2") }))
        return;
    qCDebug(lcEval) << "void PrepackBrk::truck4Print(QAny &veh) ON";
    // The axles are copied into a new table and numbered per kind. The column is replaced at the
    // end, so what is not copied into the table is gone afterwards.
    QAny &brk = veh[Brk::Column];
    QAny table(QAny::Hash);
    int service = 1;
    int parking = 1;
    for (int i = 1; i <= Brk::AxleCount; ++i) {
        // Numbering starts again with the second run, which the suffix "-2" keeps apart: its first
        // service axle is "DZA1-2".
        if (i == Brk::SecondRunFirstAxle)
            service = parking = 1;
        const QString name = Brk::axleSection(i);
        // A section without a weight is left out and uses up no number: with weights on service
        // sections 1 and 3 but not on 2, they become DZA1 and DZA2.
        if (!brk.value(name).contains(QLatin1String(Brk::AxleWeight)))
            continue;
        const qint64 type = brk[name][Brk::AxleType].toLongLong();
        const QString run = i >= Brk::SecondRunFirstAxle ? QStringLiteral("-2") : QString();
        if (type == Brk::ServiceAxle)
            table[QStringLiteral("DZA%1").arg(service++) + run] = brk[name].clone();
        else if (type == Brk::ParkingAxle)
            table[QStringLiteral("PZA%1").arg(parking++) + run] = brk[name].clone();
    }
    // The flag asks for a full table, tested by presence and not by value. Missing cells of the
    // four columns, those of the second run too, are filled with a copy of the kind's first axle
    // of the first run.
    if (veh.contains(TruckPrintFlag)) {
        for (int n = 1; n <= 4; ++n) {
            for (const char *kind : { "DZA", "PZA" }) {
                for (const char *run : { "", "-2" }) {
                    const QString key = QStringLiteral("%1%2%3")
                                            .arg(QLatin1String(kind))
                                            .arg(n)
                                            .arg(QLatin1String(run));
                    if (!table.contains(key))
                        table[key] = table[QLatin1String(kind) + QLatin1Char('1')].clone();
                }
            }
        }
        // Axles numbered from five up are dropped, so the full table ends at four per kind.
        for (int n = 5; n <= 9; ++n) {
            for (const char *kind : { "DZA", "PZA" }) {
                table.remove(QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(n));
                table.remove(QStringLiteral("%1%2-2").arg(QLatin1String(kind)).arg(n));
            }
        }
        qCDebug(lcEval) << "if(veh.contains(TRUCK4PRINT))";
    }
    table[Brk::Header] = brk[Brk::Header].clone();
    // Carries over what prepackPress and judgedEfficiencies have written into the totals.
    table[Brk::TTot] = brk[Brk::TTot].clone();
    veh[Brk::Column] = table;
}

// ---- A light vehicle from the truck tester, in the car layout -------------------------------

void PrepackBrk::truckToCarLayout(QAny &veh)
{
    // Both answers are needed for the totals and are taken from the record while it still has its
    // truck layout.
    const bool airPressure = IsVehPress(veh);
    const bool secondRun = hasBrkRun2(veh);
    // takeAxle removes what it finds, so it works on a copy. carBrk is not cleared here;
    // PrepackData::eva makes a new PrepackBrk for each record.
    truckBrk = veh[Brk::Column].clone();
    const QAny front = takeAxle(Brk::ServiceAxle);
    if (front.type() != QAny::Null)
        axleToCar(front, FrontColumn);
    // The first service axle is already out of the copy, so the same call now finds the second.
    // Service, service and parking in TBRK1 to TBRK3 become front, rear and hand brake.
    const QAny rear = takeAxle(Brk::ServiceAxle);
    if (rear.type() != QAny::Null)
        axleToCar(rear, RearColumn);
    const QAny hbr = takeAxle(Brk::ParkingAxle);
    if (hbr.type() != QAny::Null)
        axleToCar(hbr, HbrColumn);
    carTotalsFromTruck(airPressure, secondRun);
    carBrk[Brk::Header][Brk::TType] = QString::fromLatin1(Brk::Passenger);
    veh[Brk::Column] = carBrk.clone();
}

// The first of TBRK1..TBRK3 of the type, taken out of the working copy; Null when none.
QAny PrepackBrk::takeAxle(int axleType)
{
    for (int i = 1; i <= CarAxleSearch; ++i) {
        const QString name = Brk::axleSection(i);
        const QAny section = truckBrk.value(name);
        // The type is read only from a section that is a hash, so a missing section is passed
        // over.
        if (section.type() == QAny::Hash
            && section.value(QLatin1String(Brk::AxleType)).toLongLong() == axleType) {
            truckBrk.remove(name);
            return section;
        }
    }
    return QAny();
}

void PrepackBrk::axleToCar(const QAny &axle, int carColumn)
{
    QAny section(QAny::Hash);
    for (const AxleToCarKey &key : AxleToCarKeys) {
        if (key.car[carColumn])
            section[key.car[carColumn]] = axle.value(QLatin1String(key.axle)).toString();
    }
    carBrk[CarColumns[carColumn]] = section;
}

void PrepackBrk::carTotalsFromTruck(bool airPressure, bool secondRun)
{
    // Selects one set of totals: the L figures for a vehicle with a pressure calculation, else the
    // U figures, and from the second run when there is one. With pressure and a second run the
    // service brake comes from TotEffL2.
    const QAny totals = truckBrk.value(QLatin1String(Brk::TTot));
    const char *decel = airPressure ? (secondRun ? Brk::TotEffL2 : Brk::TotEffL)
                                    : (secondRun ? Brk::TotEffU2 : Brk::TotEffU);
    const char *hbr = secondRun ? Brk::TotEffHbrTw2 : Brk::TotEffHbrTw;
    const char *weight = secondRun ? Brk::TotWeightU2 : Brk::TotWeightU;
    QAny car(QAny::Hash);
    car[Brk::DecelSbr] = totals.value(QLatin1String(decel)).toString();
    car[Brk::DecelHbr] = totals.value(QLatin1String(hbr)).toString();
    car[Brk::TotalWeight] = totals.value(QLatin1String(weight)).toString();
    carBrk[Brk::PTot] = car;
}
