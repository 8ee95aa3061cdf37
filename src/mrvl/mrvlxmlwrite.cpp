/*
 * Completes a stored register document with the results of one inspection. writeVehToXml parses
 * the text, lets writeDivToXml run the part writers over the same DOM, and serialises it again.
 * Numbers travel as optional texts with three outcomes: a text is written, an empty text means not
 * measured, and nullopt means refused. Refusals are gathered through a file-wide pointer that is
 * set only while writeVehToXml runs, so two runs must not overlap.
 */
#include "mrvlxmlwrite.h"

#include "eval/evalutil.h"
#include "logging.h"
#include "mrvlbrkxml.h"
#include "record/docrecord.h"
#include "record/exhrecord.h"
#include "record/lightsrecord.h"
#include "record/remarkrecord.h"
#include "record/vehrecord.h"
#include "record/visrecord.h"

#include <QDomDocument>
#include <QHash>

namespace {

const char Root[] = "ZapisnikTP";
const char Meritve[] = "Meritve";
const char Ugotovitve[] = "Ugotovitve";
// Remark lines REM1..REM29 go to the register.
const int RegisterRemarkLines = 29;

// Gives a null element when the document has another root; callers that write must test for it
// first.
QDomElement zapisnikElement(QDomDocument *doc)
{
    return doc->firstChildElement(QLatin1String(Root));
}

// The section of ZapisnikTP, appended when it is missing.
QDomElement sectionElement(QDomDocument *doc, QDomElement &root, const QString &name)
{
    // QDomElement is a handle to a shared node, so what is appended through these local copies
    // lands in doc itself.
    QDomElement section = root.firstChildElement(name);
    if (section.isNull())
        section = root.appendChild(doc->createElement(name)).toElement();
    return section;
}

// The element stays detached until the caller appends it. A text node is used so that characters
// such as & and < are escaped on output.
QDomElement textElement(QDomDocument *doc, const QString &name, const QString &text)
{
    QDomElement element = doc->createElement(name);
    element.appendChild(doc->createTextNode(text));
    return element;
}

// An empty value leaves the document as it was: an element already there keeps its old text and is
// not blanked.
void setIfNotEmpty(QDomDocument *doc, const QString &section, const QString &name,
                   const QString &value)
{
    if (!value.isEmpty())
        setZapisnikElement(doc, section, name, value);
}

void setIfNotEmpty(QDomDocument *doc, const QString &section, const QString &name,
                   const std::optional<QString> &value)
{
    // A refused value must pass this test although there is nothing to write, because
    // setCheckedElement records its name. Testing the optional first also keeps the dereference
    // valid.
    if (!value || !value->isEmpty())
        setCheckedElement(doc, section, name, value);
}

// The odometer in whole km, digits only: the record keeps thousands grouped by dots.
std::optional<QString> odometerDigits(const QString &stored)
{
    // Blank means no reading was entered, which must stay distinct from a reading that cannot be
    // understood (nullopt).
    if (stored.trimmed().isEmpty())
        return QString();
    const std::optional<qint64> km = readOdometer(stored);
    if (!km)
        return std::nullopt;
    return QString::number(*km);
}

// The refused values of the write that runs now.
QStringList *refusedValues = nullptr;

// Rounded only from a value in range, so the integer cannot overflow. What was not measured
// (a blank text) is the register's empty value, never 0.
std::optional<QString> roundedText(const QString &v, Quantity quantity, double (*convert)(double))
{
    if (v.trimmed().isEmpty())
        return QString();
    const std::optional<double> value = readNumber(v, quantity);
    if (!value)
        return std::nullopt;
    return QString::number(qRound(convert(*value)));
}

// Visual-inspection findings as new Napaka elements after those already there.
bool writeFindings(QDomDocument *doc, const QAny &veh)
{
    const QAny findings = veh.value(QStringLiteral("VIS")).value(VisRecord::Findings);
    const qint64 count = findings.value(VisRecord::FindingCount).toLongLong();
    QDomElement root = zapisnikElement(doc);
    // The result says whether the record has findings, not whether they were written: with
    // findings but no ZapisnikTP element it is still true.
    if (count == 0 || root.isNull())
        return count != 0;
    // Reached only with findings at hand, so an inspection without them adds no empty Napake
    // section. Since findings are appended and not replaced, a second pass over the same document
    // would list them twice.
    QDomElement napake = sectionElement(doc, root, QStringLiteral("Napake"));
    // The record numbers its findings from 1 up to and including the count.
    for (int i = 1; i <= count; ++i) {
        QDomElement napaka = doc->createElement(QStringLiteral("Napaka"));
        napaka.appendChild(textElement(doc, QStringLiteral("RazlogZavrnitveId"),
                                       findings.value(visKey(VisRecord::ReasonId, i)).toString()));
        napaka.appendChild(textElement(doc, QStringLiteral("Ocena"),
                                       findings.value(visKey(VisRecord::Grade, i)).toString()));
        napaka.appendChild(textElement(doc, QStringLiteral("Opomba"),
                                       visRemarkShown(findings.value(visKey(VisRecord::Remark, i))
                                                          .toString())));
        napake.appendChild(napaka);
    }
    return true;
}

// The register's status code of an InspectionStatus.
QString registerStatus(int status)
{
    // Every status without a case of its own goes out as "4", so a new InspectionStatus that needs
    // another code must be added here.
    switch (status) {
    case StatusNoDefects:
        return QStringLiteral("1");
    case StatusDeficiencies:
        return QStringLiteral("5");
    case StatusRejected:
        return QStringLiteral("2");
    case StatusCriticalDefects:
        return QStringLiteral("6");
    default:
        return QStringLiteral("4");
    }
}

// The non-empty remark lines 1..29 joined by CR LF.
QString registerRemark(const QAny &veh)
{
    // The same key is used twice on purpose: the remarks section is nested in an entry of the same
    // name.
    const QAny remarks = veh.value(RemarkRecord::Section).value(RemarkRecord::Section);
    QStringList lines;
    for (int i = 1; i <= RegisterRemarkLines; ++i) {
        const QString line = remarks.value(remarkKey(RemarkRecord::Remark, i)).toString();
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

// Status and RocnaMeritev are always set, replacing what the document held; the other elements
// change only when the record has a value. Nothing is returned, so this part has no influence on
// the result of writeDivToXml.
void writeMiscellaneous(QDomDocument *doc, const QAny &veh)
{
    qCDebug(lcMrvl) << "writeRaznoToXml";
    // The number the paper prints is the one the register gets.
    setIfNotEmpty(doc, QStringLiteral("Tehnicnipregled"), DocRecord::RegReportNumber,
                  veh.value(QStringLiteral("REPNO")).toString());
    const QString findings = QLatin1String(Ugotovitve);
    setZapisnikElement(doc, findings, QStringLiteral("Status"), registerStatus(vehStatus(veh)));
    setZapisnikElement(doc, findings, QStringLiteral("RocnaMeritev"),
                       isBrkHandEntry(veh) ? QStringLiteral("1") : QStringLiteral("0"));
    if (veh.value(RemarkRecord::Section).contains(RemarkRecord::Section))
        setIfNotEmpty(doc, findings, QStringLiteral("Opomba"), registerRemark(veh));
    setIfNotEmpty(doc, findings, QStringLiteral("PreglednikImePriimek"),
                  veh.value(QStringLiteral("INSP")).toString());
    // Tread and odometer go through the optional overload, so an unreadable figure ends up among
    // the refused names instead of being dropped silently.
    setIfNotEmpty(doc, QLatin1String(Meritve), QStringLiteral("profil"),
                  registerNumber(DocRecord::docText(veh, DocRecord::Tread), Quantity::Tread));
    setIfNotEmpty(doc, QLatin1String(Meritve), QStringLiteral("prevozeni_kilometri_milje"),
                  odometerDigits(DocRecord::docText(veh, DocRecord::Odometer)));
}

} // namespace

QString writeVehToXml(const QString &xml, QAny veh, QStringList *refused)
{
    QDomDocument doc;
    // Namespace processing is off, so elements are found by their plain tag names. On a parse
    // failure refused is left untouched.
    if (!doc.setContent(xml, false))
        return QString();
    if (veh.contains(QStringLiteral("REMTRA")))
        removeTrailer(&doc);
    QStringList names;
    // Points to a local list, so it must be reset before this function returns, or later refusals
    // would write to a dead object.
    refusedValues = &names;
    writeDivToXml(&doc, veh);
    refusedValues = nullptr;
    // Replaces whatever the caller's list held before.
    if (refused)
        *refused = names;
    return doc.toString(1);
}

bool writeDivToXml(QDomDocument *doc, QAny veh)
{
    // Each result is stored before they are combined: chaining the calls with && would skip the
    // later writers as soon as one had nothing to write.
    const bool brakes = writeBrkToXml(doc, veh);
    const bool findings = writeFindings(doc, veh);
    const bool lights = writeLigToXml(doc, veh);
    writeMiscellaneous(doc, veh);
    const bool exhaust = writeExhToXml(doc, veh);
    return brakes && findings && lights && exhaust;
}

bool writeLigToXml(QDomDocument *doc, QAny veh)
{
    qCDebug(lcMrvl) << "writeLigToXml";
    const QAny lights = veh.value(Lights::Column).value(Lights::Section);
    // The left dipped beam stands for the whole measurement: without its key the other lamps are
    // not written either, even if present.
    if (!lights.contains(Lights::DippLeft))
        return false;
    static const char *const pairs[][2] = {
        { Lights::MainLeft, "Dg_luc_L" }, { Lights::MainRight, "Dg_luc_D" },
        { Lights::DippLeft, "Kr_luc_L" }, { Lights::DippRight, "Kr_luc_D" },
        { Lights::FogLeft, "Meg_L" },     { Lights::FogRight, "Meg_D" },
    };
    // A lamp with an empty aim text is skipped, while an aim text that is not recognised is still
    // written, as "9".
    for (const auto &pair : pairs)
        setIfNotEmpty(doc, QLatin1String(Meritve), QLatin1String(pair[1]),
                      xmlAimCode(lights.value(pair[0]).toString()));
    return true;
}

bool writeExhToXml(QDomDocument *doc, QAny veh)
{
    // The figures the paper prints, no others.
    const QAny exhaust = exhaustOfTheFuel(veh);
    // Opacity takes precedence: when its key is present the gases are not looked at, even if the
    // opacity itself is blank.
    if (exhaust.contains(Exh::Opac)) {
        qCDebug(lcMrvl) << "writeOpacToXml";
        QString opacity = exhaust.value(Exh::Opac).toString();
        // The placeholder for no reading is turned into a blank, so registerNumber treats it as
        // not measured and does not pass it to the number reader.
        if (opacity == QLatin1String("-,--"))
            opacity.clear();
        setIfNotEmpty(doc, QLatin1String(Meritve), QStringLiteral("em_dim"),
                      registerNumber(opacity, Quantity::Smoke));
        return true;
    }
    if (!exhaust.contains(Exh::CoIdle))
        return false;
    qCDebug(lcMrvl) << "writeGasToXml";
    // Each gas carries its own Quantity, by which registerNumber has the figure checked.
    const struct
    {
        const char *key;
        const char *name;
        Quantity quantity;
    } gases[] = { { Exh::CoIdle, "em_CO", Quantity::Co },
                  { Exh::CoHigh, "em_COx", Quantity::Co },
                  { Exh::LambdaHigh, "em_lambda", Quantity::Lambda } };
    for (const auto &gas : gases)
        setIfNotEmpty(doc, QLatin1String(Meritve), QLatin1String(gas.name),
                      registerNumber(exhaust.value(gas.key).toString(), gas.quantity));
    return true;
}

// Without a ZapisnikTP element the lookup on the null root finds no trailer, so nothing happens.
void removeTrailer(QDomDocument *doc)
{
    QDomElement root = zapisnikElement(doc);
    const QDomElement trailer = root.firstChildElement(QStringLiteral("Trailer"));
    if (!trailer.isNull())
        root.removeChild(trailer);
}

QString xmlAimCode(const QString &aim)
{
    if (aim.isEmpty())
        return QString();
    // The two-part forms are compared exactly, the others without regard to letter case.
    static const QHash<QString, QString> twoPart = {
        { "V-P H-P", "1" }, { "V-V H-P", "0" }, { "V-N H-P", "2" },
        { "V-P H-L", "3" }, { "V-P H-D", "4" }, { "V-V H-D", "5" },
        { "V-N H-D", "6" }, { "V-V H-L", "7" }, { "V-N H-L", "8" },
    };
    static const QHash<QString, QString> codes = {
        { "----", "1" }, { "P", "1" },    { "U---", "0" }, { "UD--", "0" }, { "V", "0" },
        { "VN", "0" },   { "-D--", "2" }, { "N", "2" },    { "--L-", "3" }, { "--LR", "3" },
        { "L", "3" },    { "LD", "3" },   { "---R", "4" }, { "D", "4" },    { "U--R", "5" },
        { "UDL-", "5" }, { "UD-R", "5" }, { "UDLR", "5" }, { "VD", "5" },   { "VNL", "5" },
        { "VND", "5" },  { "VNLD", "5" }, { "-D-R", "6" }, { "-DLR", "6" }, { "ND", "6" },
        { "NLD", "6" },  { "U-L-", "7" }, { "U-LR", "7" }, { "VL", "7" },   { "VLD", "7" },
        { "-DL-", "8" }, { "NL", "8" },
    };
    // No code in the table is empty, so an empty result can only mean that the text is not listed.
    const QString exact = twoPart.value(aim);
    if (!exact.isEmpty())
        return exact;
    // "vnl" becomes "VNL" and gives "5". "v-p h-p" misses the exact table and is not listed here,
    // so it gives "9", as does a known code with a stray space, since nothing is trimmed.
    return codes.value(QString::fromLatin1(aim.toLatin1()).toUpper(), QStringLiteral("9"));
}

void setZapisnikElement(QDomDocument *doc, const QString &section, const QString &name,
                        const QString &value)
{
    QDomElement root = zapisnikElement(doc);
    if (root.isNull())
        return;
    QDomElement parent = sectionElement(doc, root, section);
    const QDomElement element = textElement(doc, name, value);
    // Replacing in place keeps the order of the siblings and means that setting the same name
    // again adds no second element.
    const QDomElement old = parent.firstChildElement(name);
    if (old.isNull())
        parent.appendChild(element);
    else
        parent.replaceChild(element, old);
}

// An accepted 6.5 bar becomes "650".
std::optional<QString> xmlBarToKPa(QString v)
{
    return roundedText(v, Quantity::Pressure, [](double bar) { return bar * 100.0; });
}

// The factor turns kilograms into decanewtons of weight: 1000 kg gives "981", and 250 kg gives
// 245.25, rounded to "245".
std::optional<QString> xmlKgToDaN(QString v)
{
    return roundedText(v, Quantity::Mass, [](double kg) { return kg * 0.981; });
}

// 1235 N gives 123.5, which qRound takes away from zero to "124".
std::optional<QString> xmlNToDaN(QString v)
{
    // Divided rather than multiplied by 0.1, so that halves stay halves.
    return roundedText(v, Quantity::ForceNewton, [](double n) { return n / 10.0; });
}

std::optional<QString> registerNumber(const QString &v, Quantity quantity)
{
    if (v.trimmed().isEmpty())
        return QString();
    // Only acceptance is tested, not the number, so an accepted 0 is not mistaken for a refusal.
    // The text itself is passed on, which keeps its decimals: "1,60" becomes "1.60".
    if (!readNumber(v, quantity))
        return std::nullopt;
    return v.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
}

void setCheckedElement(QDomDocument *doc, const QString &section, const QString &name,
                       const std::optional<QString> &value)
{
    // An empty text is a valid value here and writes an empty element; callers that want to skip
    // it use setIfNotEmpty.
    if (value) {
        setZapisnikElement(doc, section, name, *value);
        return;
    }
    qCWarning(lcMrvl) << "register value refused:" << name;
    // Outside writeVehToXml there is no list and the warning is the only trace. A name refused
    // more than once is listed once, whatever its section.
    if (refusedValues && !refusedValues->contains(name))
        refusedValues->append(name);
}
