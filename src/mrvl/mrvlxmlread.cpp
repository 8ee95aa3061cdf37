#include "mrvlxmlread.h"

#include "logging.h"
#include "util.h"
#include "xml2qany.h"

#include <QDir>
#include <QFile>
#include <QTextCodec>
#include <QTextStream>
#include <QTime>

namespace {

// The readers' mark of a name without a value.
const char NoValue[] = "nn";

bool xmlDump = true;

// Vehicle names of the section PodatkiOVozilu.
const char *const mrvlVoziloNames[] = { "MRVLVoziloId",
                                        "DatumPrveRegistracije",
                                        "DatumPrveRegistracijevRS",
                                        "KrajPrveReg",
                                        "RegOznacbaPrveReg",
                                        "RegistrskaOznacba",
                                        "PodvrstaTabliceId",
                                        "StevilkaVpisa",
                                        "DatumRegistracije",
                                        "StPrometnegaDovoljenja",
                                        "PodvrstaPromDovId",
                                        "StNalepke",
                                        "PodvrstaNalepkeId",
                                        "Status",
                                        "Znamka",
                                        "Proizvajalec",
                                        "TovarniskaOznaka",
                                        "KomercialnaOznaka",
                                        "OznakaPotrdila",
                                        "StPotrdila",
                                        "VrstaVozilaOznaka",
                                        "OblikaKaroserije",
                                        "OblikaKaroserijeOpis",
                                        "Drzava",
                                        "VIN",
                                        "IdentKodaTrak",
                                        "KategorijaId",
                                        "NadgradnjaId",
                                        "NadgradnjaDodatnoId",
                                        "NamenVozilaOznaka",
                                        "NamenVozilaOpis",
                                        "MaxMasa",
                                        "MasaVozila",
                                        "DelovnaProstornina",
                                        "NajvecjaNetoMoc",
                                        "VrstaGorivaOznaka",
                                        "VrstaGorivaOpis",
                                        "OznakaMotorja",
                                        "NazivnaTrajnaMoc",
                                        "PogonskeBaterije",
                                        "OznakaElektromotorja",
                                        "RazmerjeMocMasa",
                                        "BarvaId",
                                        "StSedezev",
                                        "StStojisc",
                                        "NajvisjaHitrost",
                                        "HrupVMirovanju",
                                        "VrtilnaFrekvencaMotorja",
                                        "KorAbsorpKoef",
                                        "VrtilnaFrekProstTeka",
                                        "MaxVrtFrekMotorja",
                                        "MaxMinTemperaturaOlja",
                                        "NizkaVrtFrekProstTeka",
                                        "VsebinaCO1",
                                        "TemperaturaOlja1",
                                        "VisVrtFrekProstTeka",
                                        "VsebinaCO2",
                                        "VrednostLambda",
                                        "TemperaturaOlja2",
                                        "HomOznakaVlecNaprave",
                                        "DovPnevmatikeInPlatisca",
                                        "OdlocbaVINId",
                                        "NovVIN",
                                        "NovVINTrak",
                                        "MaxDovMasa",
                                        "Vzmetenje",
                                        "VrstaGorivaId",
                                        "StatusTehPod",
                                        "SteviloOsi",
                                        "Opomba",
                                        "KonsistentnostTehPod",
                                        nullptr };
const char *const mrvlOstaliNames[] = { "RegistrskaOznacba", "PodvrstaTabliceId",
                                        "StPrometnegaDovoljenja", "PodvrstaPromDovId", nullptr };
const char *const mrvlTehPregledNames[]
    = { "ZapisnikStevilka", "Veza", "RazlogPregledaId", "StatusPrejsnjegaPregleda", nullptr };
const char *const mrvlTrailerNames[] = { "UKVO", "RSP", nullptr };
const int ConversionSections = 6;

// The first child element of that name; Null when there is none.
QAny childElement(const QAny &element, const QString &name)
{
    const QAny children = element.value(name);
    return children.type() == QAny::List ? children.value(0) : QAny(QAny::Null);
}

// The text of the element's first child, "nn" when it has none or it is empty.
QString elementValue(const QAny &element)
{
    const QString text = element.value(QStringLiteral("=")).toString();
    return element.type() != QAny::Hash || text.isEmpty() ? QString::fromLatin1(NoValue) : text;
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
    const QAny error = childElement(
        childElement(childElement(document, QStringLiteral("Message")), QStringLiteral("Method")),
        QStringLiteral("Error"));
    if (error.type() != QAny::Hash)
        return false;
    QAny entry(QAny::Hash);
    entry.insert(QStringLiteral("ERRID"), QAny(attributeValue(error, QStringLiteral("id"))));
    const QAny description = childElement(error, QStringLiteral("Description"));
    entry.insert(QStringLiteral("ERRMSG"), QAny(description.value(QStringLiteral("=")).toString()));
    rootEntry.insert(QStringLiteral("Error"), entry);
    return true;
}

void readSection(const QAny &root, const QString &section, const char *const *names,
                 QAny &rootEntry, const QString &keyOverride = QString())
{
    const QAny element = childElement(root, section);
    for (const char *const *name = names; *name; ++name) {
        const QString value = elementValue(childElement(element, QLatin1String(*name)));
        if (value == QLatin1String(NoValue))
            continue;
        const QString key = keyOverride.isEmpty() ? QLatin1String(*name) : keyOverride;
        rootEntry[section][key] = QAny(value);
    }
}

void readTrailerStatus(const QAny &root, QAny &rootEntry)
{
    const QAny trailer = childElement(root, QStringLiteral("Trailer"));
    for (const char *const *name = mrvlTrailerNames; *name; ++name) {
        const QAny element = childElement(trailer, QLatin1String(*name));
        if (element.type() == QAny::Hash)
            rootEntry[QStringLiteral("Trailer")][QLatin1String(*name)]
                = QAny(attributeValue(element, QStringLiteral("status")));
    }
}

QAny parseXmlZapisnik(const QAny &document)
{
    QAny rootEntry(QAny::Hash);
    QAny result(QAny::Hash);
    result.insert(QStringLiteral("ZapisnikTP"), rootEntry);
    if (readMrvlError(document, rootEntry))
        return result;
    const QAny root = childElement(document, QStringLiteral("ZapisnikTP"));
    readSection(root, QStringLiteral("PodatkiOVozilu"), mrvlVoziloNames, rootEntry);
    readSection(root, QStringLiteral("OstaliPodatkiVozila"), mrvlOstaliNames, rootEntry);
    readSection(root, QStringLiteral("Tehnicnipregled"), mrvlTehPregledNames, rootEntry);
    static const char *const conversionNames[] = { "Opis", nullptr };
    for (int i = 1; i <= ConversionSections; ++i) {
        const QString section = QStringLiteral("Predelava%1").arg(i);
        readSection(root, section, conversionNames, rootEntry, section);
        if (rootEntry.value(section).contains(section))
            qCDebug(lcMrvl).noquote() << "PREDELAVA: "
                               << rootEntry.value(section).value(section).toString();
    }
    readTrailerStatus(root, rootEntry);
    return result;
}

bool isTrailerOnlyAnswer(const QAny &rec)
{
    return rec.size() == 2 && rec.contains(QStringLiteral("UKVO"));
}

} // namespace

QAny flattenXmlHash(QAny src)
{
    QAny flat(QAny::Null);
    const QStringList sections = src.keys();
    for (const QString &section : sections) {
        const QAny entries = src.value(section);
        const QStringList keys = entries.keys();
        for (const QString &key : keys)
            flat[key] = QAny(entries.value(key).toString());
    }
    return flat;
}

void writeResFile(const QString &name, const QString &text)
{
    const QString stamp = QTime::currentTime().toString(QStringLiteral("hh-mm-ss"));
    QString fileName = QStringLiteral("%1%2.txt").arg(name, stamp);
    fileName.replace(QLatin1Char(':'), QLatin1Char('-'));
    QFile file(QDir(programFile(QStringLiteral("res"))).filePath(fileName));
    if (!QDir(programFile(QStringLiteral("res"))).exists()
        || !file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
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
    QAny document;
    if (!xmlToQAny(xml, document)) {
        rec.insert(QStringLiteral("ERRMSG"), QAny(QStringLiteral("Napaka v XML datoteki!")));
        if (xmlDump)
            writeResFile(QStringLiteral("openXmlErrorQ"), rec.toJson());
        return;
    }
    if (xmlDump)
        writeResFile(QStringLiteral("getXmlZap"), xml);
    const QAny flat
        = flattenXmlHash(parseXmlZapisnik(document).value(QStringLiteral("ZapisnikTP")));
    if (flat.size() == 0)
        rec.insert(QStringLiteral("ERRMSG"), QAny(QStringLiteral("Ni podatkov v XML datoteki!")));
    const QStringList keys = flat.keys();
    for (const QString &key : keys) {
        if (!rec.contains(key))
            rec.insert(key, flat.value(key));
    }
    if (isTrailerOnlyAnswer(rec)) {
        rec.insert(QStringLiteral("ERRMSG"), QAny(QStringLiteral("Ni podatkov v XML datoteki!")));
        return;
    }
    if (xmlDump)
        writeResFile(QStringLiteral("getXmlZapQ"), rec.toJson());
}
