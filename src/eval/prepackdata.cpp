/*
 * Makes a record ready for the report templates, in place. eva does it for a record as it is:
 * verdict texts, dates, exhaust, owner, findings and remarks as print lines, brakes, station and
 * lamp texts. prepack wraps eva and first puts "/" where the record has no value, so a full form
 * can be printed; a member flag tells the finding list to pass over those fillers meanwhile. The
 * last functions turn records of an older layout into the keys read here. Database and settings
 * are read on the way, and failed reads are reported on the banner.
 */
#include "eval/prepackdata.h"

#include "dates.h"
#include "eval/evaltexts.h"
#include "eval/evalutil.h"
#include "eval/prepackbrk.h"
#include "codelists.h"
#include "globals.h"
#include "logging.h"
#include "mrvl/mrvlxmlread.h"
#include "record/brkrecord.h"
#include "record/exhrecord.h"
#include "record/lightsrecord.h"
#include "record/noiserecord.h"
#include "record/remarkrecord.h"
#include "record/speedrecord.h"
#include "record/visrecord.h"
#include "util.h"
#include "utilveh.h"
#include "record/docrecord.h"
#include "writeoutcome.h"

#include <QDateTime>
#include <QSet>
#include <QSettings>

#include <functional>

namespace {

const QString Placeholder = QStringLiteral("/");
const QString VisColumn = QLatin1String(VisRecord::Column);
// How many items visItems fills and how far vislist looks at the least; a longer record is still
// listed to its end.
const int PrintedItems = 29;
const int LinesPerText = 3;
const QString ContinuationFormat = QStringLiteral("     ");
const QString RemarkFormat = QStringLiteral("     Opomba: ");
const QString CutMark = QStringLiteral("…");
// Remark lines of the report's first page.
const int RemarkPrintLines = 3;
const QString ResultSection = QStringLiteral("REZULTAT");
const QString Truck4Print = QStringLiteral("TRUCK4PRINT");

// The words of text in lines shorter than limit(line index), each line with its trailing
// space; a word longer than the limit stands on a line of its own.
QStringList wrapWords(const QString &text, const std::function<int(int)> &limit)
{
    QStringList lines;
    QString current;
    // The length compared leaves out the trailing space. With limit 10, "aaaa bbbb cc" gives "aaaa
    // bbbb " and "cc ": the second word makes 5 + 4 = 9, still below 10, and the third makes 12.
    // An empty text gives one line with a single space, since split returns one empty word.
    for (const QString &word : text.split(QLatin1Char(' '))) {
        if (!current.isEmpty() && limit(lines.size()) <= current.size() + word.size()) {
            lines << current;
            current.clear();
        }
        current += word + QLatin1Char(' ');
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

const char *const VisItemKeys[]
    = { VisRecord::ReasonId, VisRecord::ItemId, VisRecord::Description, VisRecord::Remark,
        VisRecord::Grade,    VisRecord::Group,  VisRecord::Inspector };
// The older layout's keys of a finding; the current key is the older one in upper case.
const char *const OlderVisKeys[]
    = { "VisZavID%1", "VisNapID%1", "VisOpomba%1", "VisOpis%1", "VisOcena%1", "VisPreg%1" };
const char *const OlderDescription = "VisOpis%1";
const char *const OlderRemark = "Rem%1";

QString numbered(const char *pattern, int number)
{
    return QString::fromLatin1(pattern).arg(number);
}

QAny activeParams(const QString &type)
{
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select * from orxG.PARAMS where TYPE=? and active=1 order by ind "),
        { type });
    // Only a failed read gives something other than a list; a type without active parameters is an
    // empty list and raises no message.
    if (rows.type() != QAny::List)
        showOnBanner(readFailedText(QStringLiteral("parametri %1 niso pripravljeni.").arg(type)),
                     LogError);
    return rows;
}

// Every active parameter of the type gets a key, "/" where the record has no value.
int completeParams(QAny &veh, const QString &column, const QString &section, const QString &type)
{
    QAny &values = veh[column][section];
    // The copy has to be taken before the placeholders go in, because they overwrite the record's
    // values and these are put back from it. Keys outside the active parameters come back too, and
    // a value stored as an empty text stays empty.
    const QAny own = values.clone();
    const QAny params = activeParams(type);
    for (int r = 0; r < params.size(); ++r)
        values[params.value(r).value(QStringLiteral("MNEMONIC")).toString()] = Placeholder;
    const QStringList keys = own.keys();
    for (const QString &key : keys)
        values[key] = own.value(key).toString();
    return 0;
}

bool isPlaceholderItem(const QAny &findings, int item)
{
    // Both the description and the grade must be "/", so a finding with either one filled in is
    // still printed.
    return findings.value(visKey(VisRecord::Description, item)).toString() == Placeholder
        && findings.value(visKey(VisRecord::Grade, item)).toString() == Placeholder;
}

// Replaces the document's id/text pair only from a register id that names a code-list row.
void pairFromRegister(QAny &veh, const QString &registerKey, QString (*lookup)(int),
                      const QString &textKey, const QString &idKey)
{
    const QAny registerData = veh.value(DocRecord::Column).value(DocRecord::SectionRegister);
    if (!registerData.contains(registerKey))
        return;
    // A missing key, an id of 0 and an id without a text each leave the document's pair as it
    // stands, so id and text change together or not at all.
    const qint64 id = registerData.value(registerKey).toLongLong();
    if (id == 0)
        return;
    const QString text = lookup(int(id));
    if (text.isEmpty())
        return;
    QAny &doc = veh[DocRecord::Column][DocRecord::SectionDoc];
    doc[idKey] = registerData.value(registerKey).toString();
    doc[textKey] = text;
}

} // namespace

// ---- Whole preparation ----------------------------------------------------------------------

int PrepackData::eva(QAny &veh)
{
    // Below 2 the record is left as it is and 0 is returned. Otherwise the result is that of
    // garage, and a station that cannot be prepared, -1, does not stop the steps after it.
    const int status = int(veh[QStringLiteral("STATUS")].toLongLong());
    qCDebug(lcEval) << "PrepackData::eva(QAny &veh) - STATUS = " << status - 2;
    if (status < 2)
        return 0;
    resultTexts(veh, status);
    printDates(veh);
    // Replaces the exhaust section, so registerFixes, which writes a speed into that section,
    // comes after it.
    exhaustOfTheFuel(veh);
    registerFixes(veh);
    ownerFromRegister(veh);
    noiseSection(veh);
    // Must come before remarkList, which wraps with the ItemsLen that vislist reads from the
    // settings.
    vislist(veh);
    remarkList(veh);
    PrepackBrk().prepack(veh);
    const int station = garage(veh);
    // Comes after the exhaust steps, because for some categories it puts an empty text in place of
    // the column they work in.
    noExh(veh);
    ligIncl(veh);
    ligText(veh);
    return station;
}

void PrepackData::prepack(QAny &veh)
{
    qCDebug(lcEval) << "Prepack IN";
    // The fillers go in before eva so that its steps see a complete form; the document and speed
    // fillers follow it.
    brkParams(veh);
    exhParams(veh);
    ligParams(veh);
    visItems(veh);
    remItems(veh);
    // On only while eva runs, so a direct call of eva lists an item whose text is "/" like any
    // other.
    skipPlaceholderItems = true;
    eva(veh);
    skipPlaceholderItems = false;
    docItems(veh);
    speedParams(veh);
    QAny registerData = veh[DocRecord::Column][DocRecord::SectionRegister];
    fillEmptyMrvlFields(registerData);
    qCDebug(lcEval) << "Prepack OUT";
}

void PrepackData::prepackTruck(QAny &veh)
{
    // truck4Print in the brake part looks for this key and fills its table to four axles per kind.
    // It is removed afterwards so that the record does not keep it.
    veh[Truck4Print] = 1;
    prepack(veh);
    veh.remove(Truck4Print);
}

// A status without a verdict (above 5) gets empty texts.
void PrepackData::resultTexts(QAny &veh, int status)
{
    QPair<QString, QString> verdict;
    // The pair starts out empty, which is what a status without a verdict leaves in the texts.
    verdictForStatus(status, &verdict);
    QAny &result = veh[ResultSection];
    result[QStringLiteral("TXT1")] = verdict.first;
    result[QStringLiteral("TXT2")] = verdict.second;
    const QString shortMark(34, QLatin1Char('-'));
    const QString longMark(47, QLatin1Char('-'));
    // At most one of the four marks is set: status 3 puts 34 dashes into POMANJKLJIVOSTI and
    // leaves the other three empty, and above 5 all four are empty.
    result[QStringLiteral("BREZHIBNO")] = status == 2 ? shortMark : QString();
    result[QStringLiteral("ZAVRNJENO")] = status == 4 ? shortMark : QString();
    result[QStringLiteral("POMANJKLJIVOSTI")] = status == 3 ? shortMark : QString();
    result[QStringLiteral("KRITICNO")] = status == 5 ? longMark : QString();
    result[QStringLiteral("REZULTAT")] = verdict.first;
    result[QStringLiteral("REZULTAT2")] = verdict.second;
}

void PrepackData::printDates(QAny &veh)
{
    const QDateTime at
        = QDateTime::fromString(veh[QStringLiteral("TDATE")].toString(), StoredDateTimeFormat);
    veh[QStringLiteral("DATE")] = displayDate(at.date());
    // A TDATE that does not parse gives an empty time.
    veh[QStringLiteral("TIME")] = at.isValid() ? at.toString(DisplayTimeFormat) : QString();
    veh[QStringLiteral("DATETIME")] = displayDateTime(at);
}

void PrepackData::registerFixes(QAny &veh)
{
    QAny &registerData = veh[DocRecord::Column][DocRecord::SectionRegister];
    const QString &link = DocRecord::RegLink;
    const QString &reportNumber = DocRecord::RegReportNumber;
    // A record linked to its own report number has no other report to refer to, so the link is
    // printed empty.
    if (registerData[link].toString() == registerData[reportNumber].toString())
        registerData[link] = QString();

    QAny &exhaust = veh[Exh::Column][Exh::Exhaust];
    // When the opacity test has its own engine speed, that one takes the place of the high idle
    // speed in print.
    if (exhaust.contains(Exh::RpmOpac))
        exhaust[Exh::RpmHigh] = exhaust[Exh::RpmOpac].toString();

    // For record type 3 make, model and VIN in the register section are overwritten with the
    // record's own.
    if (veh[QStringLiteral("RECTYPE")].toLongLong() != 3)
        return;
    registerData[DocRecord::RegMake] = veh[QStringLiteral("MAKE")].clone();
    registerData[DocRecord::RegModel] = veh[QStringLiteral("MODEL")].clone();
    registerData[DocRecord::RegVin] = veh[QStringLiteral("VIN")].clone();
}

// Of the analysers' figures only those judged for the vehicle's fuel are printed.
void PrepackData::exhaustOfTheFuel(QAny &veh)
{
    QAny &exhaust = veh[Exh::Column][Exh::Exhaust];
    // The leading :: reaches the free function; inside the class the plain name means this method.
    // A section that is not a hash is left alone.
    if (exhaust.type() == QAny::Hash)
        exhaust = ::exhaustOfTheFuel(veh);
}

// The owner the register sent with its inspection record, where the record names none.
void PrepackData::ownerFromRegister(QAny &veh)
{
    const QString xml = veh.value(QStringLiteral("XMLF")).toString();
    if (xml.isEmpty())
        return;
    const RegisterOwner owner = getXmlOwner(xml);
    QAny &doc = veh[DocRecord::Column];
    // Name and address are filled independently: a record that has a name but no address keeps the
    // name and takes the address from the register.
    if (doc[DocRecord::SectionDoc][DocRecord::Owner].toString().isEmpty())
        doc[DocRecord::SectionDoc][DocRecord::Owner] = owner.name;
    if (doc[DocRecord::SectionOwner][DocRecord::OwnerAddress].toString().isEmpty())
        doc[DocRecord::SectionOwner][DocRecord::OwnerAddress] = owner.address;
}

// The lane leaves NOISE as its stored text; the templates read its section.
void PrepackData::noiseSection(QAny &veh)
{
    veh[QLatin1String(Noise::Column)] = noiseOf(veh);
}

// ---- Visual findings as print lines ---------------------------------------------------------

void PrepackData::readSettings()
{
    // Read again for each finding list, so a changed settings file counts from the next record on.
    // Without entries a line has 129 characters and the fifth is 25 shorter.
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("PrepackData"));
    ItemsLen = settings.value(QStringLiteral("ItemsLen"), 129).toInt();
    LastItemOff = settings.value(QStringLiteral("LastItemOff"), 25).toInt();
    settings.endGroup();
}

QStringList PrepackData::wrapText(const QString &text, int startLine) const
{
    // startLine is the number of lines already in the list, so the shorter limit falls on the
    // fifth line of the whole list, not of this text. With three lines present it is the text's
    // second line, and with the default settings its limit is 129 - 25 = 104.
    return wrapWords(text, [&](int line) {
        const bool fifthLine = startLine + line == 4;
        return ItemsLen - (fifthLine ? LastItemOff : 0);
    });
}

// Up to three lines of the wrapped text; a text that needs more ends with the cut mark.
int PrepackData::appendWrapped(QStringList &list, const QString &text, const QString &firstFormat)
{
    // The limit covers the words alone; the item number or indent put in front comes on top of it.
    const QStringList wrapped = wrapText(text, list.size());
    const int shown = qMin<int>(wrapped.size(), LinesPerText);
    for (int i = 0; i < shown; ++i)
        list << (i == 0 ? firstFormat : ContinuationFormat) + wrapped.at(i);
    // Of five wrapped lines three are shown and the third gets the mark. More than three lines
    // means that some were just added, so last() exists.
    if (wrapped.size() > LinesPerText)
        list.last() += CutMark;
    return shown;
}

// Every finding of the record is listed, also beyond the items the placeholders cover.
int PrepackData::vislist(QAny &veh)
{
    readSettings();
    const QAny findings = veh[VisColumn][VisRecord::Findings];
    // The stored count can only lengthen the search: a count of 2 still looks through 29 items, a
    // count of 40 through 40. Findings behind a gap are therefore found as well.
    const int lastItem
        = qMax<int>(PrintedItems, int(findings.value(VisRecord::FindingCount).toLongLong()));
    QStringList lines;
    int printed = 0;
    for (int i = 1; i <= lastItem; ++i) {
        if (!findings.contains(visKey(VisRecord::Description, i)))
            continue;
        if (skipPlaceholderItems && isPlaceholderItem(findings, i))
            continue;
        // The number printed is the item's own, so with items 1 and 3 present the list reads "1.)"
        // and "3.)". The grade stands directly before the description.
        appendWrapped(lines,
                      findings.value(visKey(VisRecord::Grade, i)).toString()
                          + findings.value(visKey(VisRecord::Description, i)).toString(),
                      QStringLiteral("%1.) ").arg(i));
        ++printed;
        const QString remark
            = visRemarkShown(findings.value(visKey(VisRecord::Remark, i)).toString());
        // The "/" filled in by visItems is dropped for a remark even when the finding itself is
        // real.
        const bool placeholderRemark = skipPlaceholderItems && remark == Placeholder;
        if (!remark.isEmpty() && !placeholderRemark)
            appendWrapped(lines, remark, RemarkFormat);
    }
    QAny &print = veh[VisColumn][QStringLiteral("PRINT605")];
    // The findings printed, not the lines their texts and remarks take.
    print[QStringLiteral("NUMTOT")] = printed;
    print[QStringLiteral("VISLIST")] = QAny(lines);
    // The first page's note of the second page, where one follows.
    print[QStringLiteral("NEXTPAGE")] = lines.size() > FirstPageLines
        ? QStringLiteral("(več kot 5 vrstic: nadaljevanje na strani 2)")
        : QString();
    qCDebug(lcEval) << "vislist(veh);" << QString(40, QLatin1Char('-'));
    return 0;
}

int PrepackData::visItems(QAny &veh)
{
    QAny &vis = veh[VisColumn];
    const QAny own = vis.value(VisRecord::Findings).clone();
    // Starts from a new hash of fillers and lays the record's own keys over it, so the count and
    // items above 29 are kept.
    QAny findings(QAny::Hash);
    for (int i = 1; i <= PrintedItems; ++i) {
        for (const char *pattern : VisItemKeys)
            findings[visKey(pattern, i)] = Placeholder;
    }
    const QStringList keys = own.keys();
    for (const QString &key : keys)
        findings[key] = own.value(key).toString();
    vis[VisRecord::Findings] = findings;
    return 0;
}

// Every remark in the report's remark lines: one a line while they fit, else packed one after
// the other; when even that needs more lines, the last one ends with the cut mark.
int PrepackData::remarkList(QAny &veh)
{
    QStringList remarks;
    for (const QString &line : remarkLines(veh, RemarkRecord::Remark)) {
        // Fillers from remItems and blank lines do not count, so they take none of the few lines
        // there are.
        if (!line.trimmed().isEmpty() && line != Placeholder)
            remarks << line.trimmed();
    }
    QStringList lines;
    // Three short remarks get a line each; a fourth, or one as long as ItemsLen, has them all
    // joined with "; " and wrapped.
    bool eachFits = remarks.size() <= RemarkPrintLines;
    for (const QString &remark : qAsConst(remarks))
        eachFits = eachFits && remark.size() < ItemsLen;
    if (eachFits) {
        lines = remarks;
    } else {
        for (const QString &line :
             wrapWords(remarks.join(QStringLiteral("; ")), [&](int) { return ItemsLen; }))
            lines << line.trimmed();
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        if (lines.size() > RemarkPrintLines) {
            lines = lines.mid(0, RemarkPrintLines);
            lines.last() += CutMark;
        }
    }
    veh[RemarkRecord::Section][QStringLiteral("PRINT")][QStringLiteral("REMLIST")] = QAny(lines);
    return 0;
}

// The record's own remarks stay; "/" only where one is missing.
int PrepackData::remItems(QAny &veh)
{
    QAny &remarks = veh[RemarkRecord::Section][RemarkRecord::Section];
    for (const char *pattern : { RemarkRecord::Remark, RemarkRecord::TechnicalChange }) {
        for (int i = 1; i <= RemarkRecord::PrintedLines; ++i) {
            const QString key = remarkKey(pattern, i);
            // Here an empty text is replaced as well, whereas completeParams keeps one that the
            // record holds.
            if (remarks.value(key).toString().isEmpty())
                remarks[key] = Placeholder;
        }
    }
    return 0;
}

// ---- Parameters, placeholders, station block, headlamp texts --------------------------------

int PrepackData::brkParams(QAny &veh)
{
    QAny &brk = veh[Brk::Column];
    // The record's sections are put back whole at the end, so fillers stay just in axle sections
    // the record does not have; within an existing section nothing is filled in.
    const QAny own = brk.clone();
    if (brk[Brk::Header][Brk::TType].toString() == QLatin1String(Brk::Truck)) {
        const QAny params = activeParams(QStringLiteral("TBRK"));
        for (int axle = 1; axle <= Brk::AxleCount; ++axle) {
            QAny &section = brk[Brk::axleSection(axle)];
            for (int r = 0; r < params.size(); ++r)
                section[params.value(r).value(QStringLiteral("MNEMONIC")).toString()] = Placeholder;
            // Within each run the first five sections become service axles and the rest parking
            // axles: axle 5 gives 4 and axle 6 gives 5.
            const bool parkingColumns = ((axle - 1) % Brk::RunAxleCount) >= 5;
            section[Brk::AxleType]
                = QString::number(parkingColumns ? Brk::ParkingAxle : Brk::ServiceAxle);
            // Type and weight need real values in place of "/": truck4Print sorts the axles by
            // type and leaves out a section without a weight.
            section[Brk::AxleWeight] = QStringLiteral("100");
        }
    }
    const QStringList keys = own.keys();
    for (const QString &key : keys)
        brk[key] = own.value(key).clone();
    return 0;
}

int PrepackData::exhParams(QAny &veh)
{
    return completeParams(veh, Exh::Column, Exh::Exhaust, QStringLiteral("EXHAUST"));
}

int PrepackData::ligParams(QAny &veh)
{
    return completeParams(veh, Lights::Column, Lights::Section, QStringLiteral("LIGHTS"));
}

int PrepackData::speedParams(QAny &veh)
{
    return completeParams(veh, Speed::Column, Speed::Section, QStringLiteral("SPEED"));
}

int PrepackData::docItems(QAny &veh)
{
    using namespace DocRecord;
    QAny &doc = veh[Column][SectionDoc];
    // Only missing keys are filled; an empty text in the record stays. Noise is written with its
    // namespace because a namespace of that name is in use here too.
    for (const QString &key :
         { Category, Fuel, Colour, Body, ExtraBody, ExtraBodyId, CategoryId, FuelId, ColourId,
           BodyId, Country, CountryCode, BrakeLinings, Odometer, DocRecord::Noise }) {
        if (!doc.contains(key))
            doc[key] = Placeholder;
    }
    return 0;
}

int PrepackData::garage(QAny &veh)
{
    const QString section = QStringLiteral("GARAGE");
    const std::optional<int> code = readStationCode();
    // Without a station code neither the configuration nor the table is read, and the record gets
    // no new station block.
    if (!code) {
        showOnBanner(QString::fromUtf8("Šifra postaje (STATION/CODE) ni prebrana; podatki postaje "
                                       "niso pripravljeni."),
                     LogError);
        return -1;
    }
    // The table is asked only when the local configuration could be read. Either failure ends in
    // the same message and -1.
    const std::optional<QString> stored = readLocalConfig(section);
    const QAny rows = stored ? dbAccess()->answeredQuery(
                          QStringLiteral("select * from orxG.tslist where code=?"), { *code })
                             : QAny();
    if (rows.type() != QAny::List) {
        showOnBanner(readFailedText(QStringLiteral("podatki postaje niso pripravljeni.")),
                     LogError);
        return -1;
    }
    // The block starts with the entries of the local configuration, and name, city and address
    // from the table then replace entries of the same key.
    QAny stationBlock = iniTextToQAny(*stored).value(section).clone();
    if (stationBlock.type() != QAny::Hash)
        stationBlock = QAny(QAny::Hash);
    // A code without a row is not treated as a failure: the list is empty, and the station's name
    // fields are taken from a row that is not there.
    const QAny row = rows.value(0);
    const QString name = row.value(QStringLiteral("NAME")).toString();
    const QString city = row.value(QStringLiteral("CITTY")).toString();
    const QString address = row.value(QStringLiteral("ADDRESS")).toString();
    stationBlock[QStringLiteral("NAME")] = name;
    stationBlock[QStringLiteral("CITTY")] = city;
    stationBlock[QStringLiteral("ADDRESS")] = address;
    // Put together as "name - address,city".
    stationBlock[QStringLiteral("FULLADDR")]
        = name + QStringLiteral(" - ") + address + QLatin1Char(',') + city;
    veh[section] = stationBlock;
    return 0;
}

void PrepackData::noExh(QAny &veh)
{
    qCDebug(lcEval) << "void PrepackData::noExh(QAny &veh)";
    // Category O stands for trailers, which have no engine and so no exhaust figures to print.
    if (veh[QStringLiteral("CATTEGORY")].toString().startsWith(QLatin1Char('O')))
        veh[Exh::Column] = QString();
}

void PrepackData::ligIncl(QAny &veh)
{
    qCDebug(lcEval) << "void PrepackData::ligIncl(QAny &veh)";
    QAny &lights = veh[Lights::Column][Lights::Section];
    for (const char *key : { Lights::InclLeft, Lights::InclRight }) {
        // Only a missing inclination is added, as an empty text; a measured one stays.
        if (!lights.contains(QLatin1String(key)))
            lights[QLatin1String(key)] = QString();
    }
}

void PrepackData::ligText(QAny &veh)
{
    qCDebug(lcEval) << "void PrepackData::ligText(QAny &veh)";
    QAny &lights = veh[Lights::Column][Lights::Section];
    const QStringList keys = lights.keys();
    // Each value of the section goes through aimText, not just the beam aims; the inclinations
    // that ligIncl added are among them.
    for (const QString &key : keys)
        lights[key] = aimText(lights[key].toString());
}

// ---- Older record layouts -------------------------------------------------------------------

int oVeh2nVeh(QAny &veh)
{
    // The three conversions do not depend on each other. Their -1 means that the part is not in
    // the older layout, which is no failure, so it is not passed on.
    oVis2nVis(veh);
    oRem2nRem(veh);
    oPod2nPod(veh);
    return 0;
}

int oVis2nVis(QAny &veh)
{
    const QAny findings = veh.value(VisColumn).value(VisRecord::Findings);
    const QString olderCount = QStringLiteral("NumErr");
    // The older count marks the older layout; without it, or with a count of 0, the record is left
    // untouched.
    if (!findings.contains(olderCount) || findings.value(olderCount).toLongLong() == 0)
        return -1;
    // The new keys are written into a copy while the older ones are read from the record, and the
    // copy is stored at the end.
    QAny vis = veh.value(VisColumn).clone();
    QAny &converted = vis[VisRecord::Findings];
    int described = 0;
    for (int i = 1; i <= PrintedItems; ++i) {
        for (const char *pattern : OlderVisKeys) {
            const QString older = numbered(pattern, i);
            if (!findings.contains(older))
                continue;
            // "VisOpis3" becomes "VISOPIS3". The older key is not removed and stays beside the new
            // one.
            converted[older.toUpper()] = findings.value(older).toString();
            if (qstrcmp(pattern, OlderDescription) == 0)
                ++described;
        }
    }
    // The new count is the number of descriptions found, not the older count: with descriptions at
    // 1 and 4 it is 2. vislist still reaches item 4, as it looks through 29 at least.
    converted[VisRecord::FindingCount] = described;
    veh[VisColumn] = vis;
    qCDebug(lcEval) << "int oVis2nVis(QAny &veh)  OUT";
    return 0;
}

int oRem2nRem(QAny &veh)
{
    const QAny remarks = veh.value(RemarkRecord::Section).value(RemarkRecord::Section);
    // The first remark alone decides whether the layout is the older one; later ones are copied
    // where present, under the same number.
    if (!remarks.contains(numbered(OlderRemark, 1)))
        return -1;
    QAny converted = veh.value(RemarkRecord::Section).clone();
    for (int i = 1; i <= RemarkRecord::PrintedLines; ++i) {
        const QString older = numbered(OlderRemark, i);
        if (remarks.contains(older))
            converted[RemarkRecord::Section][remarkKey(RemarkRecord::Remark, i)]
                = remarks.value(older).toString();
    }
    veh[RemarkRecord::Section] = converted;
    qCDebug(lcEval) << "int oRem2nRem(QAny &veh)  OUT";
    return 0;
}

void oPod2nPod(QAny &veh)
{
    using namespace DocRecord;
    // The mark is set whether or not one of the pairs below is replaced.
    veh[Column][SectionDoc][CodeTextsDone] = QStringLiteral("1");
    // In each call the text key comes before the id key. Both are plain texts to the compiler, so
    // a swap would go unnoticed and store the id as the text.
    pairFromRegister(veh, RegCategoryId, &CodeLists::categoryText, Category, CategoryId);
    pairFromRegister(veh, RegFuelId, &CodeLists::fuelText, Fuel, FuelId);
    pairFromRegister(veh, RegColourId, &CodeLists::colourText, Colour, ColourId);
    pairFromRegister(veh, RegBodyId, &CodeLists::bodyText, Body, BodyId);
    pairFromRegister(veh, RegExtraBodyId, &CodeLists::extraBodyText, ExtraBody,
                     ExtraBodyId);
}
