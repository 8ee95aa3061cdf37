/*
 * Writes the brake figures of a vehicle record into the "Meritve" element of the register's XML.
 * writeBrkToXml() empties the brake readings the template brought along and then picks one writer:
 * hand entry, motorcycle, passenger test or truck test. The writers read text from the record's
 * sections, convert it to the register's units and hand it to setCheckedElement() through put(). A
 * std::optional carries the outcome along the way: empty text or 0 stands for a missing value,
 * nullopt for one the number reader refused, and the two must not be mixed up.
 */
#include "mrvlbrkxml.h"

#include "eval/evalutil.h"
#include "logging.h"
#include "mrvlxmlwrite.h"
#include "record/brkrecord.h"
#include "record/docrecord.h"
#include "record/speedrecord.h"

#include <QDomDocument>
#include <QRegularExpression>

#include <optional>

namespace {

// The AxleType texts that tell service rows from parking rows in the TBRK sections.
const char ServiceAxle[] = "1";
const char ParkingAxle[] = "2";
// The highest axle numbers written, os1 to os4 and os1p to os3p. Further axles get no elements of
// their own, though GetTBrakesBrfSum() still adds their forces.
const int ServiceAxles = 4;
const int ParkingAxles = 3;

QAny brkSection(const QAny &veh, const QString &section)
{
    return veh.value(Brk::Column).value(section);
}

QString copied(const QAny &section, const char *key)
{
    return section.value(key).toString();
}

// A brake force in N; 0 when it is missing, nullopt when the number reader refuses it.
std::optional<double> force(const QAny &section, const char *key)
{
    return readFigure(copied(section, key), Quantity::ForceNewton);
}

// One refused force voids the whole sum, while a missing one counts as 0: 1200 N and a missing
// reading give 1200, 1200 N and a refused reading give nullopt.
std::optional<double> sum(std::initializer_list<std::optional<double>> forces)
{
    double total = 0;
    for (const std::optional<double> &f : forces) {
        if (!f)
            return std::nullopt;
        total += *f;
    }
    return total;
}

void put(QDomDocument *doc, const QString &name, const std::optional<QString> &text)
{
    setCheckedElement(doc, QStringLiteral("Meritve"), name, text);
}

void putIfNotEmpty(QDomDocument *doc, const QString &name, const std::optional<QString> &text)
{
    // Skips empty text only. A nullopt is still passed on, so that a refused value reaches
    // setCheckedElement() and does not pass for a missing one.
    if (!text || !text->isEmpty())
        put(doc, name, text);
}

// A figure of the record as it is sent: difference, efficiency, ovality.
std::optional<QString> figure(const QAny &section, const char *key, Quantity quantity)
{
    return registerNumber(copied(section, key), quantity);
}

// A difference is sent only beside its brake forces.
std::optional<QString> difference(const QAny &section, const char *key, const char *left,
                                  const char *right)
{
    return registerNumber(measuredBrakeDifference(section, key, left, right), Quantity::Percent);
}

// The brake readings of the register's template: the elements the brake writers fill, in
// their own spelling (the register's capitalised "Os3_OV_L" is another element).
bool isBrakeReading(const QString &name)
{
    // Matches for example os3_OV_L, os1p_Gj, os2_L_OBR and osD_UEX. An element name added to a
    // brake writer has to match here too, or the template's value stays in place when the
    // inspection has none.
    static const QRegularExpression reading(QStringLiteral(
        "^os(\\d+p?_(R|L|D|S|Gj|OV_L|OV_D|Fp|pj|pn)(_OBR)?|D_S|D_U|D_UEX|P_S|P_U|T)$|^G_NDM$"));
    return reading.match(name).hasMatch();
}

// What the template holds as a brake reading is no reading of this inspection: emptied, so
// that only the figures written below stand.
void clearTemplateReadings(QDomDocument *doc)
{
    // Without a "Meritve" element this is a null element and the loop does not run.
    const QDomElement meritve = doc->documentElement().firstChildElement(QStringLiteral("Meritve"));
    // The names are collected first and emptied afterwards, so that the walk over the siblings
    // does not run on a tree that is being changed.
    QStringList readings;
    for (QDomElement e = meritve.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (isBrakeReading(e.tagName()) && !e.text().isEmpty())
            readings << e.tagName();
    }
    for (const QString &name : qAsConst(readings))
        setZapisnikElement(doc, QStringLiteral("Meritve"), name, QString());
}

// A sum of brake forces in N, written in daN when it is not 0; rounded once, after summing.
void putForceSum(QDomDocument *doc, const QString &name, const std::optional<double> &total)
{
    // Three outcomes: a refused sum is passed on as nullopt, a sum of 0 leaves the element as the
    // clearing left it, and any other goes to the conversion as text, 1204 and 1203 N as
    // "2407.000".
    if (!total)
        put(doc, name, std::nullopt);
    else if (*total != 0)
        put(doc, name, xmlNToDaN(QString::number(*total, 'f', 3)));
}

// The speed cut to whole km/h, not rounded; only from a value in range.
std::optional<QString> wholeSpeed(const QString &text)
{
    const std::optional<double> speed = readNumber(text, Quantity::Speed);
    if (!speed)
        return std::nullopt;
    // The conversion to int drops the decimals, so 47.9 becomes "47".
    return QString::number(int(*speed));
}

QString axleName(const char *format, int axle)
{
    // The format must hold exactly one %d: "os%dp_L" with axle 2 gives "os2p_L".
    return QString::asprintf(format, axle);
}

// Takes all figures from the totals section, as no wheel readings are used for a hand entry.
// Figures left blank are skipped, so their elements stay empty.
void writeHandEntry(QDomDocument *doc, const QAny &veh)
{
    const QAny total = brkSection(veh, Brk::PTot);
    putIfNotEmpty(doc, QStringLiteral("osD_U"), figure(total, Brk::DecelSbr, Quantity::Efficiency));
    putIfNotEmpty(doc, QStringLiteral("osP_U"), figure(total, Brk::DecelHbr, Quantity::Efficiency));
    putIfNotEmpty(doc, QStringLiteral("os1_Fp"), figure(total, Brk::PedFront, Quantity::Force));
    putIfNotEmpty(doc, QStringLiteral("osT"), xmlKgToDaN(copied(total, Brk::TotalWeight)));
    qCDebug(lcMrvl) << "writeBrkRocnoToXml";
}

void writeMotorcycle(QDomDocument *doc, const QAny &veh)
{
    const QAny front = brkSection(veh, Brk::PFront);
    const QAny rear = brkSection(veh, Brk::PRear);
    const QAny total = brkSection(veh, Brk::PTot);
    // One wheel an axle: the paper's front and rear forces.
    putIfNotEmpty(doc, QStringLiteral("os1_L"), xmlNToDaN(copied(front, Brk::BrfFrontLeft)));
    putIfNotEmpty(doc, QStringLiteral("os2_L"), xmlNToDaN(copied(rear, Brk::BrfRearLeft)));
    // Added up from the readings in N and not from the two daN elements above, so the total is
    // converted only once.
    putForceSum(doc, QStringLiteral("osD_S"),
                sum({ force(front, Brk::BrfFrontLeft), force(rear, Brk::BrfRearLeft) }));
    putIfNotEmpty(doc, QStringLiteral("osD_U"), figure(total, Brk::DecelSbr, Quantity::Efficiency));
    putIfNotEmpty(doc, QStringLiteral("osT"), xmlKgToDaN(copied(total, Brk::TotalWeight)));
    const QString speed
        = veh.value(Speed::Column).value(Speed::Section).value(Speed::Speed).toString();
    // The speed is cut to whole km/h, not rounded.
    if (!speed.isEmpty())
        put(doc, QStringLiteral("mk_v"), wholeSpeed(speed));
    qCDebug(lcMrvl) << "writeBrkMotToXml";
}

// One wheel pair of the two-axle test: difference, forces, their sum, weight and ovalities.
struct PassengerAxle
{
    // The initialiser lists in writePassenger() fill this struct by position, so the order of the
    // members must stay in step with them. The members from diff on are keys inside this section.
    const char *section;
    const char *prefix; // "os1", "os2"
    const char *diff;
    const char *left;
    const char *right;
    const char *weight;
    const char *ovalLeft;
    const char *ovalRight;
};

// Uses put() throughout, so a missing figure is handed to setCheckedElement() as well, unlike in
// the hand entry and motorcycle writers.
void writePassengerAxle(QDomDocument *doc, const QAny &veh, const PassengerAxle &axle)
{
    const QAny section = brkSection(veh, axle.section);
    const QString prefix = QLatin1String(axle.prefix);
    put(doc, prefix + QLatin1String("_R"), difference(section, axle.diff, axle.left, axle.right));
    put(doc, prefix + QLatin1String("_L"), xmlNToDaN(copied(section, axle.left)));
    put(doc, prefix + QLatin1String("_D"), xmlNToDaN(copied(section, axle.right)));
    putForceSum(doc, prefix + QLatin1String("_S"),
                sum({ force(section, axle.left), force(section, axle.right) }));
    put(doc, prefix + QLatin1String("_Gj"), xmlKgToDaN(copied(section, axle.weight)));
    put(doc, prefix + QLatin1String("_OV_L"), figure(section, axle.ovalLeft, Quantity::Percent));
    put(doc, prefix + QLatin1String("_OV_D"), figure(section, axle.ovalRight, Quantity::Percent));
}

void writePassenger(QDomDocument *doc, const QAny &veh)
{
    const bool lightTrailer = IsVehO1O2(veh);
    const QAny front = brkSection(veh, Brk::PFront);
    const QAny rear = brkSection(veh, Brk::PRear);
    const QAny hbr = brkSection(veh, Brk::PHbr);
    const QAny total = brkSection(veh, Brk::PTot);
    writePassengerAxle(doc, veh,
                       { Brk::PFront, "os1", Brk::BdifFront, Brk::BrfFrontLeft, Brk::BrfFrontRight,
                         Brk::FrontWeight, Brk::OvaFrontLeft, Brk::OvaFrontRight });
    // For an O1 or O2 trailer the os2 elements are not written and stay as the clearing left them.
    if (!lightTrailer)
        writePassengerAxle(doc, veh,
                           { Brk::PRear, "os2", Brk::BdifRear, Brk::BrfRearLeft, Brk::BrfRearRight,
                             Brk::RearWeight, Brk::OvaRearLeft, Brk::OvaRearRight });
    put(doc, QStringLiteral("os1p_R"),
        difference(hbr, Brk::BdifHbr, Brk::BrfHbrLeft, Brk::BrfHbrRight));
    put(doc, QStringLiteral("os1p_L"), xmlNToDaN(copied(hbr, Brk::BrfHbrLeft)));
    put(doc, QStringLiteral("os1p_D"), xmlNToDaN(copied(hbr, Brk::BrfHbrRight)));
    // The hand brake is measured on one wheel pair, so its sum serves both as the sum of that
    // axle, os1p_S, and as the parking total, osP_S.
    const std::optional<double> parking
        = sum({ force(hbr, Brk::BrfHbrLeft), force(hbr, Brk::BrfHbrRight) });
    putForceSum(doc, QStringLiteral("os1p_S"), parking);
    // The rear forces count also where the rear axle rows are left out.
    putForceSum(doc, QStringLiteral("osD_S"),
                sum({ force(front, Brk::BrfFrontLeft), force(front, Brk::BrfFrontRight),
                      force(rear, Brk::BrfRearLeft), force(rear, Brk::BrfRearRight) }));
    putForceSum(doc, QStringLiteral("osP_S"), parking);
    put(doc, QStringLiteral("osP_U"), figure(total, Brk::DecelHbr, Quantity::Efficiency));
    put(doc, QStringLiteral("osD_U"), figure(total, Brk::DecelSbr, Quantity::Efficiency));
    put(doc, QStringLiteral("osT"), xmlKgToDaN(copied(total, Brk::TotalWeight)));
    qCDebug(lcMrvl) << "writeBrkPassengerToXml";
}

// Here a is the number in the element names, counted among the service axles; it is not the index
// of the TBRK section, which writeAxles() has already resolved.
void writeServiceAxle(QDomDocument *doc, const QAny &section, int a)
{
    put(doc, axleName("os%d_R", a), difference(section, Brk::Bdiff, Brk::BrfLeft, Brk::BrfRight));
    put(doc, axleName("os%d_Gj", a), xmlKgToDaN(copied(section, Brk::AxleWeight)));
    put(doc, axleName("os%d_Fp", a), xmlNToDaN(copied(section, Brk::PedalForce)));
    put(doc, axleName("os%d_OV_L", a), figure(section, Brk::OvaLeft, Quantity::Percent));
    put(doc, axleName("os%d_OV_D", a), figure(section, Brk::OvaRight, Quantity::Percent));
    put(doc, axleName("os%d_L", a), xmlNToDaN(copied(section, Brk::BrfLeft)));
    put(doc, axleName("os%d_D", a), xmlNToDaN(copied(section, Brk::BrfRight)));
    putForceSum(doc, axleName("os%d_S", a),
                sum({ force(section, Brk::BrfLeft), force(section, Brk::BrfRight) }));
    put(doc, axleName("os%d_pj", a), xmlBarToKPa(copied(section, Brk::Pz)));
    // Holds the first run's value only until writeSecondRunAxle() writes the same element.
    put(doc, axleName("os%d_pn", a), xmlBarToKPa(copied(section, Brk::CalcPress)));
}

// The second run has no pedal force and no ovality; its calculated pressure replaces the
// first run's.
void writeSecondRunAxle(QDomDocument *doc, const QAny &section, int a)
{
    put(doc, axleName("os%d_R_OBR", a),
        difference(section, Brk::Bdiff, Brk::BrfLeft, Brk::BrfRight));
    put(doc, axleName("os%d_Gj_OBR", a), xmlKgToDaN(copied(section, Brk::AxleWeight)));
    put(doc, axleName("os%d_L_OBR", a), xmlNToDaN(copied(section, Brk::BrfLeft)));
    put(doc, axleName("os%d_D_OBR", a), xmlNToDaN(copied(section, Brk::BrfRight)));
    putForceSum(doc, axleName("os%d_S_OBR", a),
                sum({ force(section, Brk::BrfLeft), force(section, Brk::BrfRight) }));
    put(doc, axleName("os%d_pj_OBR", a), xmlBarToKPa(copied(section, Brk::Pz)));
    // The one element here without the _OBR ending, so this writer must run after
    // writeServiceAxle() for the second run's value to stand.
    put(doc, axleName("os%d_pn", a), xmlBarToKPa(copied(section, Brk::CalcPress)));
}

// Parking elements carry a "p" after the axle number. This writer sends no pedal force, ovality or
// pressure.
void writeParkingAxle(QDomDocument *doc, const QAny &section, int a)
{
    put(doc, axleName("os%dp_R", a), difference(section, Brk::Bdiff, Brk::BrfLeft, Brk::BrfRight));
    put(doc, axleName("os%dp_L", a), xmlNToDaN(copied(section, Brk::BrfLeft)));
    put(doc, axleName("os%dp_D", a), xmlNToDaN(copied(section, Brk::BrfRight)));
    put(doc, axleName("os%dp_Gj", a), xmlKgToDaN(copied(section, Brk::AxleWeight)));
    putForceSum(doc, axleName("os%dp_S", a),
                sum({ force(section, Brk::BrfLeft), force(section, Brk::BrfRight) }));
}

using AxleWriter = void (*)(QDomDocument *, const QAny &, int);

// Writes axles 1..count of the type found among TBRK<from>..TBRK<to>.
void writeAxles(QDomDocument *doc, const QAny &veh, const char *axleType, int count, int from,
                int to, AxleWriter write)
{
    // Axles are numbered by their order within the type. If TBRK1 to TBRK3 have the types "1", "2"
    // and "1", the service axles os1 and os2 come from TBRK1 and TBRK3, and the parking axle os1p
    // comes from TBRK2.
    for (int a = 1; a <= count; ++a) {
        const int index = GetTBrakesAxleIndMax(veh, a, QLatin1String(axleType), from, to);
        // Fewer axles of this type than count is a normal case; their elements stay empty.
        if (index < 0)
            continue;
        // A start above 1 occurs only for the sections of the second run.
        if (from > 1)
            qCDebug(lcMrvl) << "n=GetTBrakesAxleIndMax(veh,os,1,11,20))>=0";
        write(doc, brkSection(veh, Brk::axleSection(index)), a);
    }
}

} // namespace

// Either is enough: the manual brakes flag of the configuration or the hand entry mark in the
// record's document section.
bool isBrkHandEntry(const QAny &veh)
{
    return DocRecord::tstCfgFlag(veh, DocRecord::ManualBrakes)
        || DocRecord::section(veh, DocRecord::SectionDoc).value(DocRecord::HandBrakeEntry).toBool();
}

bool writeBrkToXml(QDomDocument *doc, QAny veh)
{
    const QString type = Brk::type(veh.value(Brk::Column));
    // Has to come before the writers, since it would otherwise empty the figures they have just
    // written.
    clearTemplateReadings(doc);
    // The order of the tests matters. A hand entry wins over readings that may also be in the
    // record, and a motorcycle is recognised by the vehicle, whatever brake type the record names.
    // When nothing matches, the brake readings are just emptied.
    if (isBrkHandEntry(veh)) {
        writeHandEntry(doc, veh);
    } else if (IsVehMotorcycle(veh)) {
        writeMotorcycle(doc, veh);
    } else if (type == QLatin1String(Brk::Passenger)) {
        writePassenger(doc, veh);
    } else if (type == QLatin1String(Brk::Truck)) {
        writeTBrkToXml(doc, veh);
        qCDebug(lcMrvl) << "writeBrkTruckToXml";
    }
    return true;
}

bool writeTBrkToXml(QDomDocument *doc, QAny veh)
{
    const QAny total = brkSection(veh, Brk::TTot);
    const bool secondRun = hasBrkRun2(veh);
    // The first run is written in full even when there is a second one, whose figures go beside it
    // in the _OBR elements.
    writeAxles(doc, veh, ServiceAxle, ServiceAxles, 1, Brk::RunAxleCount, writeServiceAxle);
    if (secondRun) {
        qCDebug(lcMrvl) << "writeTBrkToXml: second run";
        writeAxles(doc, veh, ServiceAxle, ServiceAxles, Brk::SecondRunFirstAxle, Brk::AxleCount,
                   writeSecondRunAxle);
    }
    writeAxles(doc, veh, ParkingAxle, ParkingAxles, 1, Brk::RunAxleCount, writeParkingAxle);

    // The sum comes back as a plain double and so is never nullopt here; with no service forces it
    // is 0 and osD_S stays empty.
    putForceSum(doc, QStringLiteral("osD_S"), GetTBrakesBrfSum(veh, QLatin1String(ServiceAxle)));
    // The run the evaluation judged and the paper prints.
    put(doc, QStringLiteral("osD_U"),
        figure(total, secondRun ? Brk::TotEffU2 : Brk::TotEffU, Quantity::Efficiency));
    put(doc, QStringLiteral("osD_UEX"),
        figure(total, secondRun ? Brk::TotEffL2 : Brk::TotEffL, Quantity::Efficiency));
    putForceSum(doc, QStringLiteral("osP_S"), GetTBrakesBrfSum(veh, QLatin1String(ParkingAxle)));
    put(doc, QStringLiteral("osP_U"), figure(total, Brk::TotEffHbrTw, Quantity::Efficiency));
    put(doc, QStringLiteral("G_NDM"), xmlKgToDaN(copied(total, Brk::TotWeightL)));
    put(doc, QStringLiteral("osT"), xmlKgToDaN(copied(total, Brk::TotWeightU)));
    return false;
}

// Returns the section index of the n-th axle of the type within from..to, or -1 when there are
// fewer. The index is that of the section itself, not counted from the start of the range. n
// starts at 1, because the comparison with count is made for sections of other types too and 0
// would match before any axle is found.
int GetTBrakesAxleIndMax(QAny veh, int n, const QString &axleType, int from, int to)
{
    int count = 0;
    for (int i = from; i <= to; ++i) {
        if (copied(brkSection(veh, Brk::axleSection(i)), Brk::AxleType) == axleType)
            ++count;
        if (count == n)
            return i;
    }
    return -1;
}

double GetTBrakesBrfSum(QAny veh, const QString &axleType)
{
    double total = 0;
    // Goes through the same sections as the first run's writeAxles() calls, but without their
    // limit on the number of axles.
    for (int i = 1; i <= Brk::RunAxleCount; ++i) {
        const QAny section = brkSection(veh, Brk::axleSection(i));
        // A missing or refused force adds 0 and the remaining forces still count, whereas sum()
        // gives up the whole total for a refused one.
        if (copied(section, Brk::AxleType) == axleType)
            total += force(section, Brk::BrfLeft).value_or(0)
                + force(section, Brk::BrfRight).value_or(0);
    }
    return total;
}
