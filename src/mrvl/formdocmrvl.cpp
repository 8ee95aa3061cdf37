/*
 * Turns the register section of a vehicle record into tables of label, value and code, driven by
 * the constant field lists below. A record enters through onShowVeh or onShowVehDodatno, which
 * first store it in veh; the inspection part, the button and the full additional-data table then
 * read veh, not the argument, so that assignment must come first. The free functions turn raw
 * values into display text and build the row records, and showRows puts them into a table and
 * formats it. Splitter and header layouts are read from the settings file at construction and
 * written back at destruction.
 */
#include "formdocmrvl.h"

#include "codelists.h"
#include "dates.h"
#include "db.h"
#include "eval/evalutil.h"
#include "formsysmsg.h"
#include "globals.h"
#include "record/docrecord.h"
#include "ui_formdocmrvl.h"
#include "util.h"
#include "utilveh.h"
#include "vozutil/dialogpredelava.h"
#include "widgets/prompt.h"
#include "widgets/screenlayout.h"
#include "widgets/tablefit.h"

#include <QColor>
#include <QDate>
#include <QHeaderView>
#include <QSettings>

// clang-format off
const MrvlField mrvlFieldsPod[55] = {
    { "MRVLVoziloId", "MRVL Vozilo Id", "" },
    { "Znamka", "Znamka", "D.1" },
    { "KomercialnaOznaka", "Komercialna Oznaka", "D.3" },
    { "VIN", "VIN", "E" },
    { "BarvaId", "Barva Id", "R, Šifrant" },
    { "VrstaGorivaOznaka", "Vrsta Goriva Oznaka", "P.1.3  (OznakaNova)" },
    { "VrstaGorivaOpis", "Vrsta Goriva Opis", "" },
    { "KategorijaId", "Kategorija Id", "J " },
    { "NadgradnjaId", "Nadgradnja Id", "X  " },
    { "NadgradnjaDodatnoId", "Nadgradnja Dodatno Id", "X.1 " },
    { "NamenVozilaOznaka", "Namen Vozila Oznaka", "Domena: S, PNB, JPO, AS" },
    { "NamenVozilaOpis", "Namen Vozila Opis", "Prevoz nevarnega blaga, javni prevoz oseb, avtošola" },
    { "MaxMasa", "Max. Masa", "F.1 " },
    { "OznakaPotrdila", "Oznaka Potrdila", "Domena: A, B, C, SA, SB, SC, SF" },
    { "StPotrdila", "Št.Potrdila", "" },
    { "VrstaVozilaOznaka", "Vrsta Vozila Oznaka", "" },
    { "OblikaKaroserije", "Oblika Karoserije", "Obstoječa šifra MNZ" },
    { "OblikaKaroserijeOpis", "Oblika Karoserije Opis", "" },
    { "Drzava", "Država", "D.4.2" },
    { "TovarniskaOznaka", "Tovarniška Oznaka", "D.2" },
    { "DatumPrveRegistracije", "Datum Prve Registracije", "" },
    { "DatumPrveRegistracijevRS", "Datum Prve Registracije v RS", "Datum prvega vpisa za vozilo" },
    { "KrajPrveReg", "KrajPrveReg", "" },
    { "RegOznacbaPrveReg", "Reg. Označba Prve Reg.", "" },
    { "RegistrskaOznacba", "Registrska Označba", "" },
    { "DatumRegistracije", "DatumRegistracije", "" },
    { "StevilkaVpisa", "ŠtevilkaVpisa", "Natisnjena na PD" },
    { "PodvrstaTabliceId", "Podvrsta Tablice Id", "Šifrant" },
    { "StPrometnegaDovoljenja", "Št.Prometnega Dovoljenja", "" },
    { "PodvrstaPromDovId", "Podvrsta Prom.Dov. Id", "Šifrant" },
    { "StNalepke", "StNalepke", "" },
    { "PodvrstaNalepkeId", "PodvrstaNalepkeId", "Šifrant" },
    { "Status", "Status", "Domena: Vpisano, Evidentirano, Registrirano, V postopku, Črtano, "
                          "Odjavljeno, Ukradeno, Razgrajeno" },
    { "DatumStatusa", "DatumStatusa", "Vrednost dobi s prvo spremembo statusa v MRVL" },
    { "IdentKodaTrak", "IdentKodaTrak", "E.1" },
    { "MasaVozila", "MasaVozila", "G  " },
    { "DelovnaProstornina", "DelovnaProstornina", "P.1.1  " },
    { "NajvecjaNetoMoc", "NajvecjaNetoMoc", "P.1.2  " },
    { "OznakaMotorja", "OznakaMotorja", "P.1.5 " },
    { "NazivnaTrajnaMoc", "NazivnaTrajnaMoc", "P.2.2  " },
    { "PogonskeBaterije", "PogonskeBaterije", "P.2.4  " },
    { "OznakaElektromotorja", "OznakaElektromotorja", "P.2.5  " },
    { "RazmerjeMocMasa", "RazmerjeMocMasa", "Q  (Q = P.1.2 / G)" },
    { "StSedezev", "Št.Sedežev", "S.1  " },
    { "StStojisc", "Št.Stojišč", "S.2  " },
    // The readers' key of the towing device's approval mark.
    { "HomOznakaVlecNaprave", "Hom. Oznaka Vlečne Naprave", "Z.2  " },
    { "MaxDovMasa", "Max.Dov.Masa", "F.2" },
    { "Vzmetenje", "Vzmetenje", "" },
    { "VrstaGorivaId", "Vrsta Goriva Id", "" },
    { "StatusTehPod", "Status Teh.Pod.", "" },
    { "KonsistentnostTehPod", "Konsistentnost Teh.Pod.", "" },
    { "OdlocbaVINId", "Odločba VIN Id", "" },
    { "NovVIN", "Nov VIN", "" },
    { "NovVINTrak", "Nov VIN Trak", "" },
    { "", "", "" },
};

// The list ends at the row with an empty name, which is what the loops over it test; there is no
// count check. A new row goes before that one and the size rises with it, here 14 fields plus the
// end row, in the header's declaration too.
const MrvlField mrvlFieldsData[15] = {
    { "NajvisjaHitrost", "NajvisjaHitrost", "T" },
    { "HrupVMirovanju", "HrupVMirovanju", "U.1" },
    { "VrtilnaFrekvencaMotorja", "VrtilnaFrekvencaMotorja", "U.2" },
    { "KorAbsorpKoef", "KorAbsorpKoef", "V.6" },
    { "VrtilnaFrekProstTeka", "VrtilnaFrekProstTeka", "V.6.1" },
    { "MaxVrtFrekMotorja", "MaxVrtFrekMotorja", "V.6.2" },
    { "MaxMinTemperaturaOlja", "MaxMinTemperaturaOlja", "V.6.3" },
    { "NizkaVrtFrekProstTeka", "NizkaVrtFrekProstTeka", "V.10" },
    { "VsebinaCO1", "VsebinaCO1", "V.10.1" },
    { "TemperaturaOlja1", "TemperaturaOlja1", "V.10.2" },
    { "VisVrtFrekProstTeka", "VisVrtFrekProstTeka", "V.11" },
    { "VsebinaCO2", "VsebinaCO2", "V.11.1" },
    { "VrednostLambda", "VrednostLambda", "V.11.2" },
    { "TemperaturaOlja2", "TemperaturaOlja2", "V.11.3" },
    { "", "", "" },
};

// Two readers use this list differently: fillFieldTable shows the label and skips empty values,
// while showDodatno shows the name as the label and keeps empty values. Names such as "Status"
// also stand in mrvlFieldsPod; fillFieldTable reads both lists from the same register section, so
// both tables then show the same value.
const MrvlField mrvlFieldsDod[32] = {
    // The readers' key of the register's vehicle id.
    { "MRVLVoziloId", "MRVLVoziloID", "" },
    { "Status", "Status", "To je status potrdila o skladnost" },
    { "DatumStatusa", "DatumStatusa", "" },
    { "HomologacijskaOznaka", "HomologacijskaOznaka", "K" },
    { "IzdajateljPotrdila", "IzdajateljPotrdila", "" },
    { "DatumPotrdila", "DatumPotrdila", "" },
    { "DatumCOC", "DatumCOC", "D.5" },
    { "Dolzina", "Dolzina", "Y.1" },
    { "Sirina", "Sirina", "Y.2" },
    { "Visina", "Visina", "Y.3" },
    { "SteviloOsi", "SteviloOsi", "L" },
    { "Medosje", "Medosje", "M" },
    { "ZadnjiPrevis", "ZadnjiPrevis", "M.1" },
    { "RazpMaxMaseNaOsi", "RazpMaxMaseNaOsi", "N" },
    { "DovoljeneOsneObremenitve", "DovoljeneOsneObremenitve", "N.1" },
    { "MaxMasaPriklopnika", "MaxMasaPriklopnika", "O.1.1" },
    { "MaxMasaPolpriklopnika", "MaxMasaPolpriklopnika", "O.1.2" },
    { "MaxMasaPriklopnikaCent", "MaxMasaPriklopnikaCent", "O.1.3" },
    { "MaxMasaNezavPrik", "MaxMasaNezavPrik", "O.2" },
    { "NavpObremVlecNap", "NavpObremVlecNap", "O.3" },
    { "TlakZavornegaSistema", "Tlak v napajalnem vodu zavornega sistema.", "O.4" },
    { "HrupVVoznji", "Raven hrupa v vožnji (dB/A).", "U.3" },
    { "CO", "Vsebnost CO (g/km ali g/kWh).", "V.1" },
    { "HC", "Vsebnost HC (g/km ali g/kWh).", "V.2" },
    { "NOx", "Vsebnost NOX (g/km ali g/kWh).", "V.3" },
    { "HCNOx", "Vsebnost HC_NOX HC + NOx (g/km).", "V.4" },
    { "DelciPriDizelMotorjih", "Delci pri dizel motorjih (g/km ali g/kWh).", "V.5" },
    { "CO2", "CO2 (g/km) po postopku NEDC.", "V.7" },
    { "CO2WLTP", "CO2 (g/km) po postopku WLTP.", "V.7" },
    { "KombiniranaPorabaGoriva", "Kombinirana poraba goriva (l/100km).", "V.8" },
    { "DVrednost", "DVrednost", "Z.2.1" },
    { "", "", "" },
};
// clang-format on

namespace {

const int RecordTreeItems = 20;
// The weights in which the splitter's panes share its height until the user moves its handles:
// the field tables most, then the inspections, then the records shown.
const QList<int> SplitterShares = { 1000, 725, 600 };
const char PredelavaStyle[]
    = "background-color: rgb(85, 255, 127);border-style: outset;border-width: 2px;"
      "border-radius: 4px;font: 14pt 'Verdana';border-color: gray;";
const char DodatnoStatusCode[] = "To je status potrdila o skladnosti. Domena: izdano, storno.";
const char DodatnoOpombaCode[] = "Opomba iz potrdila o skladnosti";
// Shared by all instances of the view and never reset, so the number in the label runs on across
// them.
int sectionResizeCalls = 0;

// The labels and notes hold letters such as Š and č, stored as two bytes each in UTF-8; read as
// Latin-1 each would become two wrong characters. Element names are plain ASCII, so QLatin1String
// is enough for them.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The register's code-list ids that a station reads as words.
struct RegisterCodeList
{
    // Must match the register's element name exactly, case included, or the value is shown as a
    // bare id.
    const char *name;
    // An empty result means the list has no such id; shownRegisterValue then falls back to the id
    // itself.
    QString (*text)(int idmrvl);
};
const RegisterCodeList RegisterCodeLists[] = {
    { "BarvaId", CodeLists::colourText },
    { "VrstaGorivaId", CodeLists::fuelText },
    { "KategorijaId", CodeLists::categoryText },
    { "NadgradnjaId", CodeLists::bodyText },
    { "NadgradnjaDodatnoId", CodeLists::extraBodyText },
};
// The masses the register gives, in kg.
const char *const RegisterMassesKg[] = { "MaxMasa", "MasaVozila" };

// The word of a code-list id with the id after it (the id alone when the list has no such
// entry), a mass with its unit; any other value as the register gave it.
QString shownRegisterValue(const QString &name, const QString &value)
{
    for (const RegisterCodeList &list : RegisterCodeLists) {
        if (name != QLatin1String(list.name))
            continue;
        // Text that is no whole number, such as "7a", leaves isId false, so the code list is not
        // asked and the value comes back unchanged.
        bool isId = false;
        const int id = value.toInt(&isId);
        const QString word = isId ? list.text(id) : QString();
        // Both texts go in with a single arg call: chained calls would also replace a "%2" that
        // happened to stand in the word itself. Id 7 with the word W gives "W (7)".
        return word.isEmpty() ? value : QStringLiteral("%1 (%2)").arg(word, value);
    }
    for (const char *mass : RegisterMassesKg) {
        if (name == QLatin1String(mass) && readNumber(value, Quantity::Mass))
            return QStringLiteral("%1 kg").arg(value);
    }
    return value;
}

// The methods that display register data all go through this one accessor, so the place of the
// section within the record is known here only by its DocRecord name. FormMrvl stores its register
// answers under the same section.
QAny registerData(const QAny &v)
{
    return DocRecord::section(v, DocRecord::SectionRegister);
}

QAny labelRow(const QString &label, const QString &value)
{
    QAny row(QAny::Hash);
    row.insert(QStringLiteral("LAB"), QAny(label));
    row.insert(QStringLiteral("VALUE"), QAny(value));
    return row;
}

QAny fieldRow(const QString &label, const QString &value, const QString &code)
{
    QAny row = labelRow(label, value);
    row.insert(QStringLiteral("OPIS"), QAny(code));
    return row;
}

// The order is that of the table columns: showRows makes column 0 bold as the label and aligns
// column 1 as the value. The constructor gives the first two field tables three columns to match.
const QStringList FieldKeys
    = { QStringLiteral("LAB"), QStringLiteral("VALUE"), QStringLiteral("OPIS") };

// The rows of one inspection section (prefix VTP or ZTP) under its title.
void appendInspection(QAny &rows, const QAny &pod, const QString &title, const QString &prefix)
{
    // The record keeps both inspections side by side under prefixed names: prefix "VTP" and name
    // "VeljaDoTZ" read the element "VTPVeljaDoTZ".
    auto value
        = [&](const char *name) { return pod.value(prefix + QLatin1String(name)).toString(); };
    // The label is looked up by the name without its prefix, so both sections carry the same row
    // labels.
    auto keyRow = [&](const char *name, const QString &shown) {
        rows.append(labelRow(columnLabel(QLatin1String(name)), shown));
    };
    // A section is always six rows, this title and five values, since empty values are added too.
    // showTehPregled finds the second title by that count, so a row added or dropped here changes
    // the row number there.
    rows.append(labelRow(columnLabel(title), QString()));
    keyRow("ZapisnikStevilka", value("ZapisnikStevilka"));
    keyRow("RazlogPregledaId", reasonText(value("RazlogPregledaId")));
    keyRow("IzvajalnaEnotaOpis", value("IzvajalnaEnotaOpis"));
    keyRow("DatumPregleda", value("DatumPregleda"));
    keyRow("VeljaDoTZ", value("VeljaDoTZ"));
}

// A missing or unreadable date gives an invalid QDate, for which daysTo returns 0. That lies
// inside the silent range of announceInspectionDate, so such a record raises no note.
QDate registerDate(const QAny &pod, const QString &key)
{
    return QDate::fromString(pod.value(key).toString(), StoredDateFormat);
}

} // namespace

FormDocMrvl::FormDocMrvl(QWidget *parent)
    : QWidget(parent),
      ui(new Ui::FormDocMrvl),
      hdrPod(new QHeaderView(Qt::Horizontal)),
      hdrData(new QHeaderView(Qt::Horizontal))
{
    ui->setupUi(this);
    ui->tableWidgetPod->setColumnCount(3);
    // The table takes ownership of the header and deletes the one it had. The member pointer stays
    // valid for saveSettings, because the table is a child of this form and goes only after the
    // destructor's body has run.
    ui->tableWidgetPod->setHorizontalHeader(hdrPod);
    ui->tableWidgetData->setColumnCount(3);
    ui->tableWidgetData->setHorizontalHeader(hdrData);
    // These are the sizes for a first start; a saved splitter state, read by the next call,
    // replaces them.
    ui->splitterV->setSizes(SplitterShares);
    restoreSettings();
    ui->treeWidget->setHeaderLabel(tr("Potek dogodkov"));
    ui->tableWidgetData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->tableWidgetPod->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRights(currentUser().admin);
    // A splitter's saved state carries its collapsible setting as well, so this has to follow
    // restoreSettings to hold whatever was saved.
    ui->splitterV->setChildrenCollapsible(false);
    for (QTableWidget *table :
         { ui->tableWidgetPod, ui->tableWidgetData, ui->tableWidgetDod, ui->tableWidgetTP }) {
        keepRowsLow(table);
        keepRowsWhole(table);
    }
    ui->toolButtonPredelava->hide();
}

FormDocMrvl::~FormDocMrvl()
{
    // Reads the splitter through ui, so it has to run before ui is deleted.
    saveSettings();
    delete ui;
}

// Only the tree depends on the right; the stored record and the tables stay as they are. After a
// switch back to an administrator the tree starts empty and fills with the next records shown.
void FormDocMrvl::setRights(bool admin)
{
    ui->treeWidget->setVisible(admin);
    if (!admin)
        ui->treeWidget->clear();
}

// Group and key names must stay the same as in restoreSettings. The group is fixed, so where
// several views exist, the one destroyed last leaves its layout for the next start.
void FormDocMrvl::saveSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("FormDocMrvl"));
    settings.setValue(QStringLiteral("splitterSizesV"), ui->splitterV->saveState());
    settings.setValue(QStringLiteral("hdrpod"), hdrPod->saveState());
    settings.setValue(QStringLiteral("hdrdata"), hdrData->saveState());
}

void FormDocMrvl::restoreSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("FormDocMrvl"));
    // With nothing saved the byte array is empty, restoreState refuses it and the sizes set before
    // remain.
    ui->splitterV->restoreState(settings.value(QStringLiteral("splitterSizesV")).toByteArray());
    // The header's present state is the default, so a missing entry restores what is already
    // there.
    hdrPod->restoreState(
        settings.value(QStringLiteral("hdrpod"), hdrPod->saveState()).toByteArray());
    hdrData->restoreState(
        settings.value(QStringLiteral("hdrdata"), hdrData->saveState()).toByteArray());
}

void FormDocMrvl::addToTree(const QAny &v)
{
    addQAnyToTree(v, ui->treeWidget, v.value(QStringLiteral("REGNO")).toString(), RecordTreeItems);
}

// A null record takes the same path as a full one: it has no "DOC", so the tables are cleared, and
// with no register data left the inspection part and the button go too. The hidden test looks at
// this widget's own state, so once it has been shown, a record is still taken while only a parent
// is hidden.
void FormDocMrvl::onShowVeh(QAny v)
{
    // An emptied slot clears the view even while hidden.
    if (isHidden() && v.type() != QAny::Null)
        return;
    veh = v.clone();
    if (currentUser().admin)
        addToTree(v);
    if (v.contains(QStringLiteral("DOC"))) {
        fillFieldTable(ui->tableWidgetPod, v, mrvlFieldsPod);
        fillFieldTable(ui->tableWidgetData, v, mrvlFieldsData);
        fillFieldTable(ui->tableWidgetDod, v, mrvlFieldsDod);
    } else {
        clearTable(ui->tableWidgetData);
        clearTable(ui->tableWidgetDod);
        clearTable(ui->tableWidgetPod);
    }
    // Runs for both branches, so that the inspections and the button of the previous record do not
    // stay beside cleared tables.
    showTehPregled();
    updatePredelavaButton();
}

// FormMrvl calls this for a pasted additional-data message. Only the additional-data table is
// filled anew; the other tables keep their rows. A null record is ignored too while the view is
// hidden, unlike in onShowVeh.
void FormDocMrvl::onShowVehDodatno(QAny v)
{
    if (isHidden())
        return;
    veh = v.clone();
    addToTree(v);
    showDodatno();
}

void FormDocMrvl::showRows(QTableWidget *table, const QAny &rows, const QStringList &keys)
{
    qanyToTable(rows, table, keys);
    setColumnBold(table, 0);
    setColumnAlignment(table, 1, Qt::AlignLeft | Qt::AlignVCenter);
    fitWidthAndWrap(table);
    keepRowsInSight(table, 1, RowRoom::AsFilled);
}

// Elements the register left out or gave empty get no row, so the table's length varies with the
// record and a row number says nothing about which field it holds.
void FormDocMrvl::fillFieldTable(QTableWidget *table, const QAny &v, const MrvlField *fields)
{
    const QAny pod = registerData(v);
    QAny rows(QAny::List);
    for (const MrvlField *field = fields; *field->name; ++field) {
        const QString name = QLatin1String(field->name);
        const QString value = pod.value(name).toString();
        if (!value.isEmpty())
            rows.append(
                fieldRow(text(field->label), shownRegisterValue(name, value), text(field->code)));
    }
    showRows(table, rows, FieldKeys);
}

// Every element of the certificate of conformity, filled or not, the remark last.
void FormDocMrvl::showDodatno()
{
    const QAny pod = registerData(veh);
    QAny rows(QAny::List);
    for (const MrvlField *field = mrvlFieldsDod; *field->name; ++field) {
        const QString name = QLatin1String(field->name);
        // Left out here only; fillFieldTable still shows this element when it has a value.
        if (name == QLatin1String("CO2WLTP"))
            continue;
        // The status row gets a longer note with its allowed values in place of the short one in
        // the field list.
        const QString code
            = name == QLatin1String("Status") ? text(DodatnoStatusCode) : text(field->code);
        rows.append(fieldRow(name, pod.value(name).toString(), code));
    }
    // The remark is not in mrvlFieldsDod, so it is added by hand. After onShowVeh no field table
    // lists it, and the button's label is what tells of it.
    rows.append(fieldRow(QStringLiteral("Opomba"), pod.value(QStringLiteral("Opomba")).toString(),
                         text(DodatnoOpombaCode)));
    showRows(ui->tableWidgetDod, rows, FieldKeys);
}

void FormDocMrvl::showTehPregled()
{
    const QAny pod = registerData(veh);
    // Presence of a key is enough to show this part, even with an empty value. With neither key
    // the method returns early, so no banner note is raised either.
    if (!pod.contains(QStringLiteral("VTPZapisnikStevilka"))
        && !pod.contains(QStringLiteral("ZTPZapisnikStevilka"))) {
        ui->widgetTP->hide();
        return;
    }
    ui->widgetTP->show();
    QAny rows(QAny::List);
    appendInspection(rows, pod, QStringLiteral("VeljavenTehnicniPregled"), QStringLiteral("VTP"));
    // Unlike the test above, this asks for a non-empty number: an empty ZTP element adds no second
    // section and leaves the banner to the VTP date.
    const bool withLast = !pod.value(QStringLiteral("ZTPZapisnikStevilka")).toString().isEmpty();
    if (withLast) {
        rows.append(labelRow(QString(), QString()));
        appendInspection(rows, pod, QStringLiteral("ZadnjiTehnicniPregled"), QStringLiteral("ZTP"));
    }
    // Runs for each record shown, so the same note can come again when a later register answer
    // completes the record.
    announceInspectionDate(pod, withLast);
    showRows(ui->tableWidgetTP, rows, { QStringLiteral("LAB"), QStringLiteral("VALUE") });
    // The first section fills rows 0 to 5 and the blank row is 6, so the second title is row 7.
    // Without a last inspection there is no item at row 7 and the null test skips it. The colour
    // goes on after showRows, which puts the items in.
    for (int row : { 0, 7 })
        if (QTableWidgetItem *title = ui->tableWidgetTP->item(row, 0))
            title->setData(Qt::BackgroundRole, QColor(Qt::green));
}

// The two branches count in opposite directions. With a last inspection, days are those passed
// since ZTPVeljaDoTZ: 3 is silent, 4 is announced. Without one, days are those left until
// VTPVeljaDoTZ: 25 announces 25 to go, -12 is announced as expired for 12 days, and -10 to 10
// stays silent.
void FormDocMrvl::announceInspectionDate(const QAny &pod, bool withLastInspection)
{
    const QDate today = QDate::currentDate();
    QString message;
    if (withLastInspection) {
        const qint64 days = registerDate(pod, QStringLiteral("ZTPVeljaDoTZ")).daysTo(today);
        if (days > 3)
            message = tr("Od prvega pregleda minilo %1 dni!").arg(days);
    } else {
        const qint64 days = today.daysTo(registerDate(pod, QStringLiteral("VTPVeljaDoTZ")));
        if (days > 10)
            message = tr("Do pregleda še %1 dni!").arg(days);
        else if (days < -10)
            message = tr("Pregled potekel za %1 dni!").arg(-days);
    }
    if (!message.isEmpty())
        if (FormSysMsg *banner = sysMsgStrip())
            banner->onNewMsg(message, LogAppMsg);
}

// Builds the label from what the record holds. A conversion alone gives "Predelava", a remark
// alone "Opomba", both "Pred./Op.", and tyre data is appended: all three give
// "Pred./Op./Pne.Pla.", tyre data alone "Pne.Pla.". The conversion counts by the presence of its
// key, the other two only with non-empty text. With none of them the button is hidden.
void FormDocMrvl::updatePredelavaButton()
{
    const QAny pod = registerData(veh);
    const bool conversion = pod.contains(QStringLiteral("Predelava1"));
    bool shown = conversion;
    QString label = conversion ? QStringLiteral("Predelava") : QString();
    if (!pod.value(QStringLiteral("Opomba")).toString().isEmpty()) {
        label = conversion ? QStringLiteral("Pred./Op.") : QStringLiteral("Opomba");
        shown = true;
    }
    if (!pod.value(QStringLiteral("DovPnevmatikeInPlatisca")).toString().isEmpty()) {
        label += (label.isEmpty() ? QString() : QStringLiteral("/")) + QStringLiteral("Pne.Pla.");
        shown = true;
    }
    ui->toolButtonPredelava->setText(label);
    ui->toolButtonPredelava->setVisible(shown);
    ui->toolButtonPredelava->setStyleSheet(QLatin1String(PredelavaStyle));
}

void FormDocMrvl::on_toolButtonPredelava_clicked()
{
    DialogPredelava dialog(this, veh);
    Prompt::run(dialog);
}

void FormDocMrvl::onSectionResized(int logicalIndex, int oldSize, int newSize)
{
    // The running number goes first, so two resizes with the same figures still give different
    // texts.
    ui->label->setText(QStringLiteral("%1 eto.. %2 %3 %4")
                           .arg(sectionResizeCalls++)
                           .arg(logicalIndex)
                           .arg(oldSize)
                           .arg(newSize));
}
