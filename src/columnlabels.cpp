/*
 * Turns database keys and stored codes into the Slovenian words a list shows. Headings come from
 * one table shared by the lists, with the key itself as the answer when it has no entry;
 * columnLabels applies that lookup to a whole row of headings. Codes go through codeWord, which
 * parses the stored text as a number and picks the word by the rules of the chosen code list. Both
 * ways fall back to their input, so an unknown column or code stays visible instead of turning
 * blank. Nothing here reads the database or keeps state beyond constant tables.
 */
#include "columnlabels.h"

#include <QHash>

// The table is built on the first call and shared by later ones, so a lookup costs one hash
// access. Keys match exactly, case included: "REGNO" gives "Reg. oznaka", while "regno" comes back
// as "regno". Different keys may carry the same label, as VRSTA, VTYP and TYPE all give "Vrsta",
// so a heading can't be turned back into its key; code that needs the column must keep the key. A
// key entered twice would keep its later label, so look for an existing entry before adding one.
QString columnLabel(const QString &key)
{
    // One table for every list: record columns, sub-record rows, catalogue and register keys.
    static const QHash<QString, QString> labels {
        { QStringLiteral("ID"), QStringLiteral("Št.") },
        { QStringLiteral("REGNO"), QStringLiteral("Reg. oznaka") },
        { QStringLiteral("REPNO"), QStringLiteral("Št. zapisnika") },
        { QStringLiteral("TDATE"), QStringLiteral("Datum") },
        { QStringLiteral("STIME"), QStringLiteral("Začetek") },
        { QStringLiteral("ETIME"), QStringLiteral("Konec") },
        { QStringLiteral("STATUS"), QStringLiteral("Stanje") },
        { QStringLiteral("GC"), QStringLiteral("Postaja") },
        { QStringLiteral("VIN"), QStringLiteral("Št. šasije") },
        { QStringLiteral("MODEL"), QStringLiteral("Model") },
        { QStringLiteral("MAKE"), QStringLiteral("Znamka") },
        { QStringLiteral("CATTEGORY"), QStringLiteral("Kategorija") },
        { QStringLiteral("PYEAR"), QStringLiteral("Prva registracija") },
        { QStringLiteral("COMB"), QStringLiteral("Gorivo") },
        { QStringLiteral("COLOR"), QStringLiteral("Barva") },
        { QStringLiteral("INSP"), QStringLiteral("Kontrolor") },
        { QStringLiteral("SBREFF"), QStringLiteral("Zav. delovne [%]") },
        { QStringLiteral("HBREFF"), QStringLiteral("Zav. parkirne [%]") },
        { QStringLiteral("WEIGHT"), QStringLiteral("Masa [kg]") },
        { QStringLiteral("MDIFF1"), QStringLiteral("Razlika os 1 [%]") },
        { QStringLiteral("MDIFF2"), QStringLiteral("Razlika os 2 [%]") },
        { QStringLiteral("MDIFF3"), QStringLiteral("Razlika os 3 [%]") },
        { QStringLiteral("MDIFF4"), QStringLiteral("Razlika os 4 [%]") },
        { QStringLiteral("MDIFFHBR"), QStringLiteral("Razlika parkirne [%]") },
        { QStringLiteral("BRKSTAT"), QStringLiteral("Zavore") },
        { QStringLiteral("CO"), QStringLiteral("CO [%]") },
        { QStringLiteral("LAMBDA"), QStringLiteral("Lambda") },
        { QStringLiteral("OPAC"), QStringLiteral("Motnost [m-1]") },
        { QStringLiteral("TEMP"), QStringLiteral("Temperatura [°C]") },
        { QStringLiteral("EXHSTAT"), QStringLiteral("Izpušni plini") },
        { QStringLiteral("LIGHTSSTAT"), QStringLiteral("Luči") },
        { QStringLiteral("SPEEDSTAT"), QStringLiteral("Hitrost") },
        { QStringLiteral("NOISESTAT"), QStringLiteral("Hrup") },
        { QStringLiteral("VISSTAT"), QStringLiteral("Vizualni pregled") },
        { QStringLiteral("REMARK"), QStringLiteral("Opombe") },
        { QStringLiteral("VIS"), QStringLiteral("Vizualni pregled (zapis)") },
        { QStringLiteral("DOC"), QStringLiteral("Dokumenti (zapis)") },
        { QStringLiteral("BRK"), QStringLiteral("Zavore (zapis)") },
        { QStringLiteral("EXH"), QStringLiteral("Izpušni plini (zapis)") },
        { QStringLiteral("LIGHTS"), QStringLiteral("Luči (zapis)") },
        { QStringLiteral("SPEED"), QStringLiteral("Hitrost (zapis)") },
        { QStringLiteral("XMLF"), QStringLiteral("Zapis MRVL") },
        // Visual inspection: the grades of a reason and the findings.
        { QStringLiteral("POMANKLJIVOST"), QStringLiteral("Pomanjkljivost") },
        { QStringLiteral("NAPAKA"), QStringLiteral("Napaka") },
        { QStringLiteral("KRITICNA_NAPAKA"), QStringLiteral("Kritična napaka") },
        { QStringLiteral("OPIS"), QStringLiteral("Opis") },
        { QStringLiteral("IDN"), QStringLiteral("Postavka") },
        { QStringLiteral("TIP"), QStringLiteral("Tip") },
        { QStringLiteral("SLED"), QStringLiteral("Skupina") },
        { QStringLiteral("PREG"), QStringLiteral("Preglednik") },
        // Measurement tables.
        { QStringLiteral("LAB"), QStringLiteral("Parameter") },
        { QStringLiteral("ZAK"), QStringLiteral("Meja") },
        { QStringLiteral("TOT"), QStringLiteral("Izmerjeno") },
        { QStringLiteral("MV"), QStringLiteral("Pri masi vozila") },
        { QStringLiteral("NDM"), QStringLiteral("Pri NDM") },
        { QStringLiteral("UNIT"), QStringLiteral("Enota") },
        { QStringLiteral("FRONT"), QStringLiteral("Spredaj") },
        { QStringLiteral("REAR"), QStringLiteral("Zadaj") },
        { QStringLiteral("HBR"), QStringLiteral("Parkirna") },
        { QStringLiteral("LEFT"), QStringLiteral("Levo") },
        { QStringLiteral("RIGHT"), QStringLiteral("Desno") },
        { QStringLiteral("VALUE"), QStringLiteral("Vrednost") },
        // Code lists and the register.
        { QStringLiteral("IDMRVL"), QStringLiteral("Šifra MRVL") },
        { QStringLiteral("VRSTA"), QStringLiteral("Vrsta") },
        { QStringLiteral("PODVRSTA"), QStringLiteral("Podvrsta") },
        { QStringLiteral("KATEGORIJA"), QStringLiteral("Kategorija") },
        { QStringLiteral("NADGRADNJA"), QStringLiteral("Nadgradnja") },
        { QStringLiteral("BARVA"), QStringLiteral("Barva") },
        { QStringLiteral("GORIVO"), QStringLiteral("Gorivo") },
        { QStringLiteral("KODA"), QStringLiteral("Koda") },
        { QStringLiteral("DRZAVA"), QStringLiteral("Država") },
        { QStringLiteral("VeljavenTehnicniPregled"), QStringLiteral("Veljavni tehnični pregled") },
        { QStringLiteral("ZadnjiTehnicniPregled"), QStringLiteral("Zadnji tehnični pregled") },
        { QStringLiteral("ZapisnikStevilka"), QStringLiteral("Številka zapisnika") },
        { QStringLiteral("RazlogPregledaId"), QStringLiteral("Razlog pregleda") },
        { QStringLiteral("IzvajalnaEnotaOpis"), QStringLiteral("Izvajalna enota") },
        { QStringLiteral("DatumPregleda"), QStringLiteral("Datum pregleda") },
        { QStringLiteral("VeljaDoTZ"), QStringLiteral("Velja do") },
        // Inspectors, remarks, mail.
        { QStringLiteral("FNAME"), QStringLiteral("Ime") },
        { QStringLiteral("LNAME"), QStringLiteral("Priimek") },
        { QStringLiteral("ADMIN"), QStringLiteral("Skrbnik") },
        { QStringLiteral("VTEXT"), QStringLiteral("Besedilo") },
        { QStringLiteral("NUM"), QStringLiteral("Število") },
        { QStringLiteral("NAME"), QStringLiteral("Ime") },
        { QStringLiteral("EMAIL"), QStringLiteral("E-pošta") },
        // Tables of the code-list, parameter and station-unit editors. A brake limit applies
        // up to the first registration named ("do 2011": before 01.01.2012).
        { QStringLiteral("KEY"), QStringLiteral("Ključ") },
        { QStringLiteral("SIFRA1"), QStringLiteral("Šifra 1") },
        { QStringLiteral("SIFRA2"), QStringLiteral("Šifra 2") },
        { QStringLiteral("OZNAKA"), QStringLiteral("Oznaka") },
        { QStringLiteral("PREDHODNIK_ID"), QStringLiteral("Nadrejena postavka") },
        { QStringLiteral("TEH_ZAP_POSTAVKA_ID"), QStringLiteral("Postavka") },
        { QStringLiteral("KAT"), QStringLiteral("Kategorije") },
        { QStringLiteral("SA20100728"), QStringLiteral("Delovna [%]") },
        { QStringLiteral("HA20100728"), QStringLiteral("Parkirna [%]") },
        { QStringLiteral("SB20100728"), QStringLiteral("Delovna do 2011 [%]") },
        { QStringLiteral("HB20100728"), QStringLiteral("Parkirna do 2011 [%]") },
        { QStringLiteral("SB19881001"), QStringLiteral("Delovna do 09.1988 [%]") },
        { QStringLiteral("SB19890101"), QStringLiteral("Delovna do 1988 [%]") },
        { QStringLiteral("SB19911001"), QStringLiteral("Delovna do 09.1991 [%]") },
        { QStringLiteral("COIDLE"), QStringLiteral("CO prosti tek [%]") },
        { QStringLiteral("COHIGH"), QStringLiteral("CO povišani vrtljaji [%]") },
        { QStringLiteral("LAMBDAMIN"), QStringLiteral("Lambda min.") },
        { QStringLiteral("LAMBDAMAX"), QStringLiteral("Lambda maks.") },
        { QStringLiteral("DIESEL"), QStringLiteral("Motnost dizel [m-1]") },
        { QStringLiteral("TURBODIESEL"), QStringLiteral("Motnost turbodizel [m-1]") },
        // The Euro 6 window: first registrations from REGFROM, before REGUNTIL.
        { QStringLiteral("REGFROM"), QStringLiteral("Prva reg. od") },
        { QStringLiteral("REGUNTIL"), QStringLiteral("Prva reg. pred") },
        { QStringLiteral("OPACEURO6"), QStringLiteral("Motnost Euro 6 [m-1]") },
        { QStringLiteral("VTYP"), QStringLiteral("Vrsta") },
        { QStringLiteral("TYPE"), QStringLiteral("Vrsta") },
        { QStringLiteral("MNEMONIC"), QStringLiteral("Mnemonik") },
        { QStringLiteral("NOTE"), QStringLiteral("Opomba") },
        { QStringLiteral("ACTIVE"), QStringLiteral("Aktivno") },
        { QStringLiteral("IND"), QStringLiteral("Vrstni red") },
        { QStringLiteral("DATA"), QStringLiteral("Podatki") },
        { QStringLiteral("CODE"), QStringLiteral("Šifra") },
        { QStringLiteral("CITTY"), QStringLiteral("Kraj") },
        { QStringLiteral("ADDRESS"), QStringLiteral("Naslov") },
    };
    // The key serves as its own default. A column added to a database therefore appears under its
    // raw name until it gets an entry above, and an empty key gives an empty heading.
    return labels.value(key, key);
}

// The result has the length and order of keys, with unknown and repeated keys kept, so position i
// in the headings belongs to column i of the list. Dropping an entry here would shift the headings
// after it.
QStringList columnLabels(const QStringList &keys)
{
    QStringList labels;
    labels.reserve(keys.size());
    for (const QString &key : keys)
        labels << columnLabel(key);
    return labels;
}

// The text is trimmed for the parse alone: " 4 " is read as 4, but wherever the stored text is the
// answer it is returned with its blanks. The same number means different things in different
// lists: 2 is "Brezhibno" as a stage status, "Aktiven" for an inspector and "Da" as a flag, so the
// caller must name the list that fits the column.
QString codeWord(CodeList list, const QString &stored)
{
    bool isNumber = false;
    // toInt accepts whole numbers that fit an int. An empty text, "2.0", a word or a number too
    // large for an int leaves isNumber false, and the text is shown as stored rather than as code
    // 0.
    const int code = stored.trimmed().toInt(&isNumber);
    if (!isNumber)
        return stored;
    switch (list) {
    case CodeList::StageStatus: {
        // The position in the list is the code, so the order must not change: 0 is "Ni ocenjeno",
        // 3 is "Napaka", 4 is "Pomanjkljivost" and 5 is "Kritična napaka". A new word can go only
        // at the end, under code 6.
        static const QStringList stageWords
            = { QStringLiteral("Ni ocenjeno"),    QStringLiteral("Izmerjeno"),
                QStringLiteral("Brezhibno"),      QStringLiteral("Napaka"),
                QStringLiteral("Pomanjkljivost"), QStringLiteral("Kritična napaka") };
        // value() checks the range at both ends, unlike indexing, so a code without a word returns
        // the stored text: "3" gives "Napaka", while "6" and "-1" stay "6" and "-1".
        return stageWords.value(code, stored);
    }
    case CodeList::InspectorActive:
        // Zero and negative codes both count as inactive: "2" gives "Aktiven", "0" and "-1" give
        // "Neaktiven". A number therefore gets one of the two words here and never falls back to
        // the stored text.
        return code > 0 ? QStringLiteral("Aktiven") : QStringLiteral("Neaktiven");
    case CodeList::YesNo:
        // Unlike the inspector's status, a negative number counts as set here: "-1" gives "Da",
        // and "0" alone among the numbers gives "Ne".
        return code != 0 ? QStringLiteral("Da") : QStringLiteral("Ne");
    }
    // Each case above returns, so this is reached only by a list value outside the enumerators.
    // The switch has no default, which lets a compiler warn when a new CodeList is left without
    // its case.
    return stored;
}
