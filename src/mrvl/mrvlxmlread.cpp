/*
 * Turns the register's XML answers into records. xmlToQAny builds a tree in which child elements
 * are lists under their names, attributes are plain values and an element's text stands under "=".
 * The parseXml functions pick known names out of that tree into nested records, or report the
 * register's refusal instead; for vehicle answers flattenXmlHash then drops the section level and
 * mergeRecord adds what the caller's record lacks. The code list takes its own path, because its
 * rows must regain the order of the document. The name tables decide what is read: an element not
 * listed there is ignored. Raw texts and results can also be written to files.
 */
#include "mrvlxmlread.h"

#include "logging.h"
#include "util.h"
#include "xml2qany.h"

#include <QDir>
#include <QFile>
#include <QTextCodec>
#include <QTextStream>
#include <QTime>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// The readers' mark of a name without a value.
const char NoValue[] = "nn";
const char NoDataText[] = "Ni podatkov v XML datoteki!";

// Shared by the whole program and on until setXmlDump changes it. Even when it is on, writeResFile
// writes nothing unless the folder res exists.
bool xmlDump = true;

using Names = const char *const *;

// clang-format off
// Vehicle names of the section PodatkiOVozilu, in the order they are read.
const char *const mrvlVoziloNames[] = {
    "MRVLVoziloId", "DatumPrveRegistracije", "DatumPrveRegistracijevRS", "KrajPrveReg",
    "RegOznacbaPrveReg", "RegistrskaOznacba", "PodvrstaTabliceId", "StevilkaVpisa",
    "DatumRegistracije", "StPrometnegaDovoljenja", "PodvrstaPromDovId", "StNalepke",
    "PodvrstaNalepkeId", "Status", "Znamka", "Proizvajalec", "TovarniskaOznaka",
    "KomercialnaOznaka", "OznakaPotrdila", "StPotrdila", "VrstaVozilaOznaka", "OblikaKaroserije",
    "OblikaKaroserijeOpis", "Drzava", "VIN", "IdentKodaTrak", "KategorijaId", "NadgradnjaId",
    "NadgradnjaDodatnoId", "NamenVozilaOznaka", "NamenVozilaOpis", "MaxMasa", "MasaVozila",
    "DelovnaProstornina", "NajvecjaNetoMoc", "VrstaGorivaOznaka", "VrstaGorivaOpis",
    "OznakaMotorja", "NazivnaTrajnaMoc", "PogonskeBaterije", "OznakaElektromotorja",
    "RazmerjeMocMasa", "BarvaId", "StSedezev", "StStojisc", "NajvisjaHitrost", "HrupVMirovanju",
    "VrtilnaFrekvencaMotorja", "KorAbsorpKoef", "VrtilnaFrekProstTeka", "MaxVrtFrekMotorja",
    "MaxMinTemperaturaOlja", "NizkaVrtFrekProstTeka", "VsebinaCO1", "TemperaturaOlja1",
    "VisVrtFrekProstTeka", "VsebinaCO2", "VrednostLambda", "TemperaturaOlja2",
    "HomOznakaVlecNaprave", "DovPnevmatikeInPlatisca", "OdlocbaVINId", "NovVIN", "NovVINTrak",
    "MaxDovMasa", "Vzmetenje", "VrstaGorivaId", "StatusTehPod", "SteviloOsi", "Opomba",
    "KonsistentnostTehPod", nullptr };
// Measurement names of the section Meritve.
const char *const mrvlMeritveNames[] = {
    "os1_R", "os2_R", "os3_R", "os4_R", "os1p_R", "os2p_R", "os3p_R",
    "osD_UEX", "osP_S", "osP_U", "em_CO", "em_COx", "em_lambda", "em_dim", "profil", "mk_v",
    "Dg_luc_L", "Dg_luc_D", "Kr_luc_L", "Kr_luc_D", "Meg_L", "Meg_D",
    "os1_L", "os1_D", "os1_S", "os1_Gj", "os1_OV_L", "os1_OV_D", "os1_Fp", "os1_pj", "os1_pn",
    "os2_L", "os2_D", "os2_S", "os2_Gj", "os2_OV_L", "os2_OV_D", "os2_Fp", "os2_pj", "os2_pn",
    "os3_L", "os3_D", "os3_S", "os3_Gj", "Os3_OV_L", "Os3_OV_D", "os3_Fp", "os3_pj", "os3_pn",
    "os4_L", "os4_D", "os4_S", "os4_Gj", "Os4_OV_L", "Os4_OV_D", "os4_Fp", "os4_pj", "os4_pn",
    "os1p_L", "os1p_D", "os1p_S", "os1p_Gj",
    "os2p_L", "os2p_D", "os2p_S", "os2p_Gj",
    "os3p_L", "os3p_D", "os3p_S", "os3p_Gj",
    "osD_S", "osT", "tlakZ", "pt_vrt", "pov_vrt", "hrup_i", "Hrup_vrt", "hrup_p",
    "prevozeni_kilometri_milje",
    "os1_L_OBR", "os1_D_OBR", "os1_S_OBR", "os1_R_OBR", "os1_Gj_OBR", "os1_pj_OBR",
    "os2_L_OBR", "os2_D_OBR", "os2_S_OBR", "os2_R_OBR", "os2_Gj_OBR", "os2_pj_OBR",
    "os3_L_OBR", "os3_D_OBR", "os3_S_OBR", "os3_R_OBR", "os3_Gj_OBR", "os3_pj_OBR",
    "os4_L_OBR", "os4_D_OBR", "os4_S_OBR", "os4_R_OBR", "os4_Gj_OBR", "os4_pj_OBR",
    "G_NDM", nullptr };
// Additional-data names of PodatkiOVozilu in MRVLVoziloStezaDataDodatno.
const char *const mrvlDodatnoNames[] = {
    "MRVLVoziloId", "Status", "DatumStatusa", "HomologacijskaOznaka", "IzdajateljPotrdila",
    "DatumPotrdila", "DatumCOC", "Dolzina", "Sirina", "Visina", "SteviloOsi", "Medosje",
    "ZadnjiPrevis", "RazpMaxMaseNaOsi", "DovoljeneOsneObremenitve", "MaxMasaPriklopnika",
    "MaxMasaPolpriklopnika", "MaxMasaPriklopnikaCent", "MaxMasaNezavPrik", "NavpObremVlecNap",
    "TlakZavornegaSistema", "HrupVVoznji", "CO", "HC", "NOx", "HCNOx", "DelciPriDizelMotorjih",
    "CO2", "KombiniranaPorabaGoriva", "DVrednost", "Opomba", nullptr };
// clang-format on
const char *const mrvlOstaliNames[] = { "RegistrskaOznacba", "PodvrstaTabliceId",
                                        "StPrometnegaDovoljenja", "PodvrstaPromDovId", nullptr };
// The name tables end in nullptr, which is where the loops stop; a new name has to go before it.
const char *const mrvlTehPregledNames[]
    = { "ZapisnikStevilka", "Veza", "RazlogPregledaId", "StatusPrejsnjegaPregleda", nullptr };
const char *const mrvlVtpNames[] = { "ZapisnikStevilka", "RazlogPregledaId", "IzvajalnaEnotaOpis",
                                     "DatumPregleda",    "VeljaDoTZ",        nullptr };
const char *const mrvlZtpNames[] = { "ZapisnikStevilka",
                                     "RazlogPregledaId",
                                     "IzvajalnaEnotaOpis",
                                     "DatumPregleda",
                                     "VeljaDoTZ",
                                     "StatusId",
                                     nullptr };
// Used by fillEmptyMrvlFields alone; none of the parse functions reads these names.
const char *const mrvlUgotovitveNames[]
    = { "Status", "PreglednikImePriimek", "RocnaMeritev", nullptr };
// Read in two ways: as status attributes by readTrailerStatus and as element texts by
// parseXmlDodatno.
const char *const mrvlTrailerNames[] = { "UKVO", "RSP", nullptr };
const char *const mrvlLoginNames[]
    = { "Username", "EMSO", "Ime", "Priimek", "IzvajalnaEnota", "LastLogin", nullptr };
const char *const mrvlSifrantNames[] = { "Sifra", "Oznaka", "Opis", "VeljaOd", "VeljaDo", nullptr };
const char *const mrvlPredelavaNames[] = { "Opis", nullptr };
const int ConversionSections = 6;

// The first child element of that name; Null when there is none.
QAny childElement(const QAny &element, const QString &name)
{
    // A value that is not a list is an attribute of that name, or nothing at all, and does not
    // count as a child.
    const QAny children = element.value(name);
    return children.type() == QAny::List ? children.value(0) : QAny(QAny::Null);
}

QAny childPath(QAny element, const QStringList &names)
{
    // There is no early stop: a missing name makes element Null, and the remaining names are then
    // looked up in that.
    for (const QString &name : names)
        element = childElement(element, name);
    return element;
}

QAny messageParameter(const QAny &document)
{
    // The additional data and the login answer come inside this envelope, while ZapisnikTP and
    // MRVLVoziloStezaData are read from the top of the document.
    return childPath(
        document,
        { QStringLiteral("Message"), QStringLiteral("Method"), QStringLiteral("Parameter") });
}

bool isElement(const QAny &element)
{
    return element.type() == QAny::Hash;
}

QString elementText(const QAny &element)
{
    return element.value(QStringLiteral("=")).toString();
}

// The text of the element, "nn" when it is missing, has no text or the text is empty.
QString elementValue(const QAny &element)
{
    const QString text = elementText(element);
    return !isElement(element) || text.isEmpty() ? QString::fromLatin1(NoValue) : text;
}

// The text of the element and of all its descendants.
QString wholeText(const QAny &element)
{
    // The element's own text comes first and the children's texts follow in the order of keys(),
    // so text mixed with elements does not keep its document order. Attributes and "=" are no
    // lists and are passed over.
    QString text = elementText(element);
    const QStringList keys = element.keys();
    for (const QString &key : keys) {
        const QAny children = element.value(key);
        if (children.type() != QAny::List)
            continue;
        for (int i = 0; i < children.size(); ++i)
            text += wholeText(children.value(i));
    }
    return text;
}

// An attribute of the element; a child element of the same name moved it to "_" + name.
QString attributeValue(const QAny &element, const QString &name)
{
    const QAny value = element.value(name);
    if (value.type() == QAny::List)
        return element.value(QLatin1Char('_') + name).toString();
    return value.toString();
}

// Message/Method/Error: the register's refusal, as {ERRID, ERRMSG} under the key Error.
bool readMrvlError(const QAny &document, QAny &rootEntry)
{
    // On true the parse functions return at once, so Error is the one section of their record and
    // flattens to ERRID and ERRMSG.
    const QAny error = childPath(
        document, { QStringLiteral("Message"), QStringLiteral("Method"), QStringLiteral("Error") });
    if (!isElement(error))
        return false;
    QAny entry(QAny::Hash);
    entry.insert(QStringLiteral("ERRID"), QAny(attributeValue(error, QStringLiteral("id"))));
    entry.insert(QStringLiteral("ERRMSG"),
                 QAny(elementText(childElement(error, QStringLiteral("Description")))));
    rootEntry.insert(QStringLiteral("Error"), entry);
    return true;
}

// The section's values under their names (after prefix, or under keyOverride when given).
void readSection(const QAny &root, const QString &section, Names names, QAny &rootEntry,
                 const QString &prefix = QString(), const QString &keyOverride = QString())
{
    // A missing section adds nothing, and neither does one whose values are all empty or "nn": the
    // section's entry first appears with its first value.
    const QAny element = childElement(root, section);
    if (!isElement(element))
        return;
    for (Names name = names; *name; ++name) {
        const QString value = elementValue(childElement(element, QLatin1String(*name)));
        if (value == QLatin1String(NoValue))
            continue;
        // With the prefix "VTP" the name DatumPregleda is stored as VTPDatumPregleda. keyOverride
        // suits a table with a single name; with more, each value would replace the one before.
        const QString key = keyOverride.isEmpty() ? prefix + QLatin1String(*name) : keyOverride;
        rootEntry[section][key] = QAny(value);
    }
}

// The sections Predelava1 to Predelava6, each keyed by its own name.
void readConversions(const QAny &root, QAny &rootEntry)
{
    for (int i = 1; i <= ConversionSections; ++i) {
        const QString section = QStringLiteral("Predelava%1").arg(i);
        // The Opis of Predelava2 is stored as Predelava2/Predelava2 and flattens to the key
        // Predelava2. Under its own name, all six sections would flatten to the one key Opis.
        readSection(root, section, mrvlPredelavaNames, rootEntry, QString(), section);
        if (rootEntry.value(section).contains(section))
            qCDebug(lcMrvl).noquote()
                << "PREDELAVA: " << rootEntry.value(section).value(section).toString();
    }
}

// The status attributes of UKVO and RSP in the root's Trailer.
void readTrailerStatus(const QAny &root, QAny &rootEntry)
{
    const QAny trailer = childElement(root, QStringLiteral("Trailer"));
    for (Names name = mrvlTrailerNames; *name; ++name) {
        const QAny element = childElement(trailer, QLatin1String(*name));
        // The key is written whenever the element exists, whatever its status attribute holds.
        if (isElement(element))
            rootEntry[QStringLiteral("Trailer")][QLatin1String(*name)]
                = QAny(attributeValue(element, QStringLiteral("status")));
    }
}

// A nested record {rootName: rootEntry}.
QAny rootRecord(const QString &rootName, QAny &rootEntry)
{
    // The parse functions go on filling rootEntry after this and then return result, so both must
    // refer to the same hash. Putting a clone into result would leave the returned record empty.
    rootEntry = QAny(QAny::Hash);
    QAny result(QAny::Hash);
    result.insert(rootName, rootEntry);
    return result;
}

QAny sifraRow(const QAny &sifra)
{
    QAny row(QAny::Hash);
    row.insert(QStringLiteral("id"), QAny(attributeValue(sifra, QStringLiteral("Id"))));
    for (Names name = mrvlSifrantNames; *name; ++name) {
        const QAny child = childElement(sifra, QLatin1String(*name));
        // Takes the nested texts too, so markup inside a description does not cut it short. A
        // missing child gets no key in the row.
        if (isElement(child))
            row.insert(QLatin1String(*name), QAny(wholeText(child)));
    }
    return row;
}

// Every Sifra element below element, a parent before the Sifra elements inside it.
void collectSifra(const QAny &element, QAny &rows)
{
    const QStringList keys = element.keys();
    for (const QString &key : keys) {
        const QAny children = element.value(key);
        if (children.type() != QAny::List)
            continue;
        for (int i = 0; i < children.size(); ++i) {
            const QAny child = children.value(i);
            // Sifra is also a column name: such a child fills the column in its parent's row and,
            // through the recursion below, adds a row of its own.
            if (key == QLatin1String("Sifra"))
                rows.append(sifraRow(child));
            collectSifra(child, rows);
        }
    }
}

// The Id attributes of the Sifra elements as the document has them; the tree keeps no order
// between elements of different names.
QStringList sifraIdsInOrder(const QString &xml)
{
    QStringList ids;
    QXmlStreamReader reader(xml);
    // atEnd() also becomes true after a parse error, so the loop ends on broken text as well. An
    // element without Id adds an empty entry, which keeps the positions in step with the elements.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement
            && reader.qualifiedName() == QLatin1String("Sifra"))
            ids << reader.attributes().value(QLatin1String("Id")).toString();
    }
    return ids;
}

// The rows ordered as their Sifra elements stand in the document; rows with the same id keep
// the order they had among themselves.
QAny inDocumentOrder(const QAny &rows, const QStringList &ids)
{
    // Each id maps to the positions where it occurs. With ids b, a, b the rows a, b, b get the
    // positions 1, 0 and 2 and come out as b, a, b.
    QHash<QString, QList<int>> positions;
    for (int i = 0; i < ids.size(); ++i)
        positions[ids.at(i)] << i;
    QVector<QPair<int, QAny>> placed;
    for (int i = 0; i < rows.size(); ++i) {
        const QAny row = rows.value(i);
        QList<int> &free = positions[row.value(QStringLiteral("id")).toString()];
        // takeFirst uses a position up, so rows with equal ids get different ones. A row whose id
        // has no position left goes behind all the others: with three ids, row 1 would get 3 + 1 =
        // 4.
        placed << qMakePair(free.isEmpty() ? ids.size() + i : free.takeFirst(), row);
    }
    std::stable_sort(
        placed.begin(), placed.end(),
        [](const QPair<int, QAny> &a, const QPair<int, QAny> &b) { return a.first < b.first; });
    QAny ordered(QAny::List);
    for (const auto &entry : qAsConst(placed))
        ordered.append(entry.second);
    return ordered;
}

bool isTrailerOnlyAnswer(const QAny &rec)
{
    // Two entries with UKVO among them are taken as the trailer alone, an answer without vehicle
    // data. Entries the record held before the merge count too.
    return rec.size() == 2 && rec.contains(QStringLiteral("UKVO"));
}

void setNoData(QAny &rec)
{
    rec.insert(QStringLiteral("ERRMSG"), QAny(QString::fromLatin1(NoDataText)));
}

// Adds the flat record's entries that rec lacks; ERRMSG when there are none at all.
void mergeRecord(QAny &rec, const QAny &flat)
{
    // An answer without any value flattens to Null, whose size is 0.
    if (flat.size() == 0)
        setNoData(rec);
    const QStringList keys = flat.keys();
    for (const QString &key : keys) {
        // Values already in rec win, so a record filled from several answers keeps what the first
        // one gave.
        if (!rec.contains(key))
            rec.insert(key, flat.value(key));
    }
}

using ParseFunction = QAny (*)(const QAny &);

// The steps the vehicle readers share; name is the dump name, root the parsed root entry.
void readVehicleAnswer(const QString &xml, QAny &rec, const QString &name, const QString &root,
                       ParseFunction parse, bool dump)
{
    QAny document;
    // openXml has already put the error text into rec.
    if (!openXml(xml, rec, document))
        return;
    if (dump)
        writeResFile(name, xml);
    mergeRecord(rec, flattenXmlHash(parse(document).value(root)));
    // Tested after the merge, because it judges the whole record. The trailer entries stay in rec
    // beside the ERRMSG, and the result file is not written.
    if (isTrailerOnlyAnswer(rec)) {
        setNoData(rec);
        return;
    }
    // The letter Q sets the file with the finished record apart from the one with the raw XML.
    if (dump)
        writeResFile(name + QLatin1Char('Q'), rec.toJson());
}

} // namespace

RegisterOwner getXmlOwner(const QString &xml)
{
    QAny document;
    // Unreadable XML gives an owner with empty fields and no message.
    if (!xmlToQAny(xml, document))
        return {};
    const QAny owner
        = childPath(document, { QStringLiteral("ZapisnikTP"), QStringLiteral("Lastnik") });
    // A missing element, an empty one and "nn" all become an empty part, which joined then leaves
    // out together with its separator.
    const auto part = [&owner](const char *name) {
        const QString value = elementText(childElement(owner, QLatin1String(name))).trimmed();
        return value == QLatin1String(NoValue) ? QString() : value;
    };
    const auto joined = [](QStringList parts, const QString &separator) {
        parts.removeAll(QString());
        return parts.join(separator);
    };
    // Ulica "U", HisnaStevilka "12", HsDodatek "a" and Kraj "K" give "U 12a, K". With Kraj alone
    // the result is "K", without a leading comma.
    const QString street
        = joined({ part("Ulica"), part("HisnaStevilka") + part("HsDodatek") }, QStringLiteral(" "));
    return { joined({ part("PriimekNaziv"), part("Ime") }, QStringLiteral(" ")),
             joined({ street, part("Kraj") }, QStringLiteral(", ")) };
}

bool openXml(const QString &xml, QAny rec, QAny &document)
{
    if (xmlToQAny(xml, document))
        return true;
    // rec is taken by value, so the callers find this text in their own record only because copies
    // of a QAny refer to the same hash.
    rec[QStringLiteral("ERRMSG")] = QAny(QStringLiteral("Napaka v XML datoteki!"));
    if (xmlDump)
        writeResFile(QStringLiteral("openXmlErrorQ"), rec.toJson());
    return false;
}

QAny xmlChildPath(const QAny &element, const QStringList &names)
{
    return childPath(element, names);
}

QAny mrvlErrorOf(const QAny &document)
{
    QAny entry(QAny::Hash);
    // Null means that the document holds no refusal, which a caller can tell from a refusal with
    // empty texts.
    return readMrvlError(document, entry) ? entry.value(QStringLiteral("Error")) : QAny();
}

QAny parseXmlZapisnik(const QAny &document)
{
    QAny rootEntry;
    const QAny result = rootRecord(QStringLiteral("ZapisnikTP"), rootEntry);
    // The refusal is looked for first; a refused request gives a record with Error and no
    // sections.
    if (readMrvlError(document, rootEntry))
        return result;
    const QAny root = childElement(document, QStringLiteral("ZapisnikTP"));
    readSection(root, QStringLiteral("PodatkiOVozilu"), mrvlVoziloNames, rootEntry);
    readSection(root, QStringLiteral("OstaliPodatkiVozila"), mrvlOstaliNames, rootEntry);
    readSection(root, QStringLiteral("Tehnicnipregled"), mrvlTehPregledNames, rootEntry);
    // The owner (Lastnik) is not taken into any record.
    readConversions(root, rootEntry);
    readTrailerStatus(root, rootEntry);
    return result;
}

QAny parseXmlPodatki(const QAny &document)
{
    QAny rootEntry;
    const QAny result = rootRecord(QStringLiteral("MRVLVoziloStezaData"), rootEntry);
    if (readMrvlError(document, rootEntry))
        return result;
    const QAny root = childElement(document, QStringLiteral("MRVLVoziloStezaData"));
    readSection(root, QStringLiteral("PodatkiOVozilu"), mrvlVoziloNames, rootEntry);
    // Both inspection sections share names such as DatumPregleda and VeljaDoTZ. The prefixes VTP
    // and ZTP keep them apart once the sections are flattened.
    readSection(root, QStringLiteral("VeljavenTehnicniPregled"), mrvlVtpNames, rootEntry,
                QStringLiteral("VTP"));
    readSection(root, QStringLiteral("ZadnjiTehnicniPregled"), mrvlZtpNames, rootEntry,
                QStringLiteral("ZTP"));
    readConversions(root, rootEntry);
    readTrailerStatus(root, rootEntry);
    return result;
}

QAny parseXmlDodatno(const QAny &document)
{
    QAny rootEntry;
    const QAny result = rootRecord(QStringLiteral("MRVLVoziloStezaDataDodatno"), rootEntry);
    if (readMrvlError(document, rootEntry))
        return result;
    // Parameter stands beside Error under Message/Method, so the refusal has to be ruled out
    // before this path is followed.
    const QAny root
        = childElement(messageParameter(document), QStringLiteral("MRVLVoziloStezaDataDodatno"));
    readSection(root, QStringLiteral("PodatkiOVozilu"), mrvlDodatnoNames, rootEntry);
    // Here the trailer values are the elements' texts.
    readSection(root, QStringLiteral("Trailer"), mrvlTrailerNames, rootEntry);
    return result;
}

QAny parseXmlLoginInfo(const QAny &document)
{
    QAny rootEntry;
    const QAny result = rootRecord(QStringLiteral("LoginInfo"), rootEntry);
    if (readMrvlError(document, rootEntry))
        return result;
    const QAny login = childElement(messageParameter(document), QStringLiteral("LoginInfo"));
    for (Names name = mrvlLoginNames; *name; ++name) {
        const QAny element = childElement(login, QLatin1String(*name));
        const QString value = elementText(element);
        // Unlike readSection, this keeps an element without text as an empty value; a missing
        // element and "nn" are left out. The values go straight into the root entry without a
        // section, so getXmlLog merges them without flattening.
        if (isElement(element) && value != QLatin1String(NoValue))
            rootEntry.insert(QLatin1String(*name), QAny(value));
    }
    return result;
}

QAny parseXmlMeritve(const QAny &document)
{
    QAny rootEntry;
    const QAny result = rootRecord(QStringLiteral("ZapisnikTP"), rootEntry);
    if (readMrvlError(document, rootEntry))
        return result;
    // The measurements stay nested as ZapisnikTP, Meritve, name; nothing is flattened here.
    readSection(childElement(document, QStringLiteral("ZapisnikTP")), QStringLiteral("Meritve"),
                mrvlMeritveNames, rootEntry);
    return result;
}

QAny parseXmlSifrant(const QAny &document)
{
    QAny error(QAny::Hash);
    // The type of the result tells the outcome: a Hash with ERRID and ERRMSG is a refusal, a List
    // holds the rows and may be empty.
    if (readMrvlError(document, error))
        return error.value(QStringLiteral("Error"));
    QAny rows(QAny::List);
    collectSifra(document, rows);
    return rows;
}

QAny flattenXmlHash(QAny src)
{
    QAny flat(QAny::Null);
    QStringList sections = src.keys();
    // Sorting fixes which section wins when two hold the same name, since a later one overwrites
    // an earlier one. RegistrskaOznacba can stand in OstaliPodatkiVozila and in PodatkiOVozilu;
    // the second sorts later, so its value stays.
    sections.sort();
    for (const QString &section : qAsConst(sections)) {
        const QAny entries = src.value(section);
        const QStringList keys = entries.keys();
        for (const QString &key : keys)
            flat[key] = QAny(entries.value(key).toString());
    }
    return flat;
}

void fillEmptyMrvlFields(QAny &rec)
{
    // Anything that is not a hash is replaced, and what it held is dropped.
    if (rec.type() != QAny::Hash)
        rec = QAny(QAny::Hash);
    for (Names table : { mrvlVoziloNames, mrvlDodatnoNames, mrvlVtpNames, mrvlTehPregledNames,
                         mrvlUgotovitveNames }) {
        for (Names name = table; *name; ++name) {
            // Tests for the key and not the value: a name present with an empty text keeps it and
            // gets no "/".
            if (!rec.contains(QLatin1String(*name)))
                rec.insert(QLatin1String(*name), QAny(QStringLiteral("/")));
        }
    }
    // The entries above went into the hash that rec came with; from here on rec has a copy of its
    // own.
    rec = rec.clone();
}

void writeResFile(const QString &name, const QString &text)
{
    // The stamp is exact to the second: getXmlPod at 14:05:09 writes getXmlPod14-05-09.txt. A
    // second text with the same name in that second replaces the first.
    const QString stamp = QTime::currentTime().toString(QStringLiteral("hh-mm-ss"));
    QString fileName = QStringLiteral("%1%2.txt").arg(name, stamp);
    fileName.replace(QLatin1Char(':'), QLatin1Char('-'));
    const QDir res(programFile(QStringLiteral("res")));
    QFile file(res.filePath(fileName));
    // The folder is not created, so a station without res gets no files, and a failure to open one
    // passes without a message.
    if (!res.exists() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream stream(&file);
    stream.setCodec(QTextCodec::codecForName("Windows-1250"));
    stream << text;
}

void setXmlDump(bool on)
{
    xmlDump = on;
}

void getXmlZap(const QString &xml, QAny &rec)
{
    readVehicleAnswer(xml, rec, QStringLiteral("getXmlZap"), QStringLiteral("ZapisnikTP"),
                      parseXmlZapisnik, xmlDump);
}

void getXmlPod(const QString &xml, QAny &rec)
{
    readVehicleAnswer(xml, rec, QStringLiteral("getXmlPod"), QStringLiteral("MRVLVoziloStezaData"),
                      parseXmlPodatki, xmlDump);
}

void getXmlDod(const QString &xml, QAny &rec)
{
    // Passes true in place of xmlDump, so setXmlDump does not switch off the files of this reader.
    readVehicleAnswer(xml, rec, QStringLiteral("getXmlDod"),
                      QStringLiteral("MRVLVoziloStezaDataDodatno"), parseXmlDodatno, true);
}

void getXmlLog(const QString &xml, QAny &rec)
{
    QAny document;
    if (!openXml(xml, rec, document))
        return;
    if (xmlDump)
        writeResFile(QStringLiteral("getXmlLog"), xml);
    const QAny login = parseXmlLoginInfo(document).value(QStringLiteral("LoginInfo"));
    // The login record has no section level, so a refusal sits one level deeper than the values
    // and is taken out before the merge. Its ERRID and ERRMSG then land in rec like ordinary
    // entries.
    const bool refused = login.contains(QStringLiteral("Error"));
    mergeRecord(rec, refused ? login.value(QStringLiteral("Error")) : login);
    if (xmlDump)
        writeResFile(QStringLiteral("getXmlLogQ"), rec.toJson());
}

void getXmlSifrant(const QString &xml, QAny &rec)
{
    QAny document;
    if (!openXml(xml, rec, document))
        return;
    if (xmlDump)
        writeResFile(QStringLiteral("getXmlSifrant"), xml);
    const QAny rows = parseXmlSifrant(document);
    // A refusal becomes the whole record. Here, unlike in mergeRecord, what rec held before is
    // dropped on both paths.
    if (rows.type() == QAny::Hash) {
        rec = rows;
        return;
    }
    rec = QAny(QAny::Hash);
    // The order is read from the text a second time, since the tree no longer has it. An answer
    // without rows gives an empty list and no ERRMSG.
    rec.insert(QStringLiteral("SifrantDataId"), inDocumentOrder(rows, sifraIdsInOrder(xml)));
}
