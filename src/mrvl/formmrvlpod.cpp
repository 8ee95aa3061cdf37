/*
 * Collects the search terms for a vehicle query and hands them over as one hash of strings. The
 * category and subtype radio buttons drive a database read that fills the plate type table;
 * clicking a row there sets the type used by a plate search. getPar validates the visible tab
 * through checkPar and packs that tab's fields. setPar writes a found vehicle's plate and id back
 * into the same fields, and clearPar returns the panel to its starting choices. The chosen tab is
 * kept in the settings file between runs.
 */
#include "formmrvlpod.h"

#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "widgets/tablefit.h"
#include "record/docrecord.h"
#include "ui_formmrvlpod.h"
#include "util.h"
#include "writeoutcome.h"

#include <QSettings>

// The combo box is filled from this table in order, and pdtCode uses the combo's index to look up
// the code here, so a row's position matters. The blank first row stands for no choice, which
// checkPar recognises by its empty text.
const MrvlCodeText vrstaPdTable[13] = {
    { 0, "" },    { 55, "B" },  { 56, "BI" }, { 33, "P" },  { 53, "S" },
    { 34, "PZ" }, { 35, "PI" }, { 36, "PM" }, { 50, "SM" }, { 51, "SI" },
    { 52, "SZ" }, { 54, "SA" }, { 57, "BM" },
};

namespace {

// The blank first entry is the "nothing chosen" state: clearPar selects index 0, and checkPar
// refuses a certificate number while the text is empty.
const char *const PosTypes[] = { "", "A", "B", "C", "SA", "SB", "SC", "SF" };
// getRazlogId derives the id from the position, so the order must keep matching the leading
// digits.
const char *const Reasons[] = { "1 Redni", "2 Redni s CEMT", "3 Izredni TP",
                                "4 Pregled spremembe barve", "5 TP narejen v tujini" };
const char *const ParKeys[] = { "reg", "tt", "vin", "zap", "pd", "pdt", "oznaka", "stevilka" };
const int PlateTab = 0;
const int ClearedPlateTypeRow = 1;
const int PlateTypesPointSize = 12;

} // namespace

FormMrvlPod::FormMrvlPod(QWidget *parent) : QWidget(parent), ui(new Ui::FormMrvlPod)
{
    ui->setupUi(this);
    // The plate types read in the register view's size, their columns within the panel's
    // width and as many whole rows as its place holds.
    QFont font = ui->tableWidget->font();
    font.setPointSize(PlateTypesPointSize);
    ui->tableWidget->setFont(font);
    keepRowsLow(ui->tableWidget);
    fitWidthAndWrap(ui->tableWidget);
    keepRowsWhole(ui->tableWidget);
    for (QRadioButton *radio : { ui->radioButtonALL, ui->radioButtonL, ui->radioButtonM,
                                 ui->radioButtonN, ui->radioButtonO, ui->radioButtonT,
                                 ui->radioButtonOTH, ui->radioButtonPodNav, ui->radioButtonPodVse })
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            // Switching between exclusive radio buttons emits toggled twice, once for the button
            // going off; reacting to that one too would read the table twice.
            if (checked)
                onChange();
        });
    for (const MrvlCodeText &row : vrstaPdTable)
        ui->comboBoxVrstaPD->addItem(QString::fromUtf8(row.text));
    for (const char *reason : Reasons)
        ui->comboBoxRazlog->addItem(QString::fromUtf8(reason));
    for (const char *type : PosTypes)
        ui->comboBoxPOS->addItem(QString::fromUtf8(type));
    // The radio buttons' initial states were set in setupUi, before the connections existed, so
    // the first read has to be started here.
    onRefTable();
    restoreSettings();
}

FormMrvlPod::~FormMrvlPod()
{
    // Must run before ui is deleted, because it reads the tab widget.
    saveSettings();
    delete ui;
}

void FormMrvlPod::saveSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("FormMrvlPod"));
    settings.setValue(QStringLiteral("TABINDEX"), ui->tabWidget->currentIndex());
}

void FormMrvlPod::restoreSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("FormMrvlPod"));
    // The current index is the fallback, so without a stored value the design's tab stays open.
    ui->tabWidget->setCurrentIndex(
        settings.value(QStringLiteral("TABINDEX"), ui->tabWidget->currentIndex()).toInt());
}

// Fixed texts only: nothing the user types reaches the statement.
QString FormMrvlPod::getFilter() const
{
    // A later match replaces an earlier one, and the buttons for all categories and all subtypes
    // add no condition. With N and ordinary subtypes chosen the result is: where kategorija like
    // '%N%' and podvrsta='navadna'. With only the subtype chosen, that condition opens the where
    // clause itself.
    QString filter;
    const std::pair<QRadioButton *, const char *> groups[]
        = { { ui->radioButtonM, "M" }, { ui->radioButtonN, "N" }, { ui->radioButtonL, "L" },
            { ui->radioButtonO, "O" }, { ui->radioButtonT, "T" }, { ui->radioButtonOTH, "A" } };
    for (const auto &group : groups)
        if (group.first->isChecked())
            filter
                = QStringLiteral(" where kategorija like '%%1%'").arg(QLatin1String(group.second));
    if (ui->radioButtonPodNav->isChecked())
        filter += filter.isEmpty() ? QStringLiteral(" where podvrsta='navadna' ")
                                   : QStringLiteral(" and podvrsta='navadna' ");
    return filter;
}

void FormMrvlPod::onRefTable()
{
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select distinct idmrvl,TIP,VRSTA,PODVRSTA  from orxG.A01VRSTEREGTAB")
        + getFilter() + QStringLiteral(" order by kategorija"));
    // Anything but a list counts as a failed read; the rows already shown stay in place and the
    // banner tells the user.
    if (rows.type() != QAny::List) {
        showOnBanner(readFailedText(tr("seznam vrst vozil ni osvežen.")), LogError);
        return;
    }
    if (ui->radioButtonOTH->isChecked())
        clearTable(ui->tableWidget);
    // The key order sets the columns: on_tableWidget_cellClicked takes the id from column 0 and
    // the type text from column 1.
    qanyToTable(rows, ui->tableWidget,
                { QStringLiteral("IDMRVL"), QStringLiteral("TIP"), QStringLiteral("VRSTA"),
                  QStringLiteral("PODVRSTA") });
    fitWidthAndWrap(ui->tableWidget);
    setColumnAlignment(ui->tableWidget, 0, Qt::AlignCenter);
    setColumnAlignment(ui->tableWidget, 1, Qt::AlignCenter);
}

// One read of the table per choice: a switch to all subtypes makes its own.
void FormMrvlPod::onChange()
{
    if (ui->radioButtonOTH->isChecked() && !ui->radioButtonPodVse->isChecked()) {
        // Checking this button emits toggled, which enters onChange again and does the read there;
        // hence the return without reading.
        ui->radioButtonPodVse->setChecked(true);
        return;
    }
    onRefTable();
}

void FormMrvlPod::on_tableWidget_cellClicked(int row, int column)
{
    Q_UNUSED(column)
    const QTableWidgetItem *id = ui->tableWidget->item(row, 0);
    const QTableWidgetItem *name = ui->tableWidget->item(row, 1);
    // A missing cell gives id 0 and an empty type, and the empty type makes checkPar refuse a
    // plate search.
    tipTabId = id ? id->text().toInt() : 0;
    tipTab = name ? name->text() : QString();
    ui->lineEditTipTab->setText(tipTab);
}

void FormMrvlPod::on_lineEditReg_textChanged(QString)
{
    upperCaseText(ui->lineEditReg);
}

// Always returns false, so checkPar can report and fail in one statement; without a banner the
// refusal still holds. Callers mark the text with QT_TR_NOOP so that it can be extracted for
// translation, while tr looks it up here.
bool FormMrvlPod::refuse(const char *message)
{
    if (FormSysMsg *banner = sysMsgStrip())
        banner->onNewMsg(tr(message), LogAppMsg);
    return false;
}

// A plate search needs both type and plate. The other tab needs at least one of its four search
// fields, and a document or certificate number also needs its kind chosen.
bool FormMrvlPod::checkPar()
{
    if (ui->tabWidget->currentIndex() == PlateTab) {
        if (ui->lineEditTipTab->text().isEmpty())
            return refuse(QT_TR_NOOP("Ni tipa tablice!"));
        if (ui->lineEditReg->text().isEmpty())
            return refuse(QT_TR_NOOP("Ni registrske oznake!"));
        return true;
    }
    if (ui->lineEditVin->text().isEmpty() && ui->lineEditZap->text().isEmpty()
        && ui->lineEditSerPD->text().isEmpty() && ui->lineEditStevilkaPos->text().isEmpty())
        return refuse(QT_TR_NOOP("Ni iskalnega parametra!"));
    if (!ui->lineEditSerPD->text().isEmpty() && ui->comboBoxVrstaPD->currentText().isEmpty())
        return refuse(QT_TR_NOOP("Ni vrste prometnega dovoljenja!"));
    if (ui->lineEditStevilkaPos->text().isEmpty() || !ui->comboBoxPOS->currentText().isEmpty())
        return true;
    return refuse(QT_TR_NOOP("Ni tipa potrdila o skladnosti!"));
}

// Index 3, shown as "P", gives "33"; the blank row gives "0", and no selection (-1) gives an empty
// string.
QString FormMrvlPod::pdtCode() const
{
    const int index = ui->comboBoxVrstaPD->currentIndex();
    if (index < 0 || index >= int(std::size(vrstaPdTable)))
        return QString();
    return QString::number(vrstaPdTable[index].code);
}

QAny FormMrvlPod::getPar()
{
    // A refused search returns a default QAny instead of a hash, after refuse has shown the
    // reason.
    if (!checkPar())
        return QAny();
    QAny par(QAny::Hash);
    // Every key is present in the result, so fields of the tab not in use go out empty even if
    // something is typed there.
    for (const char *key : ParKeys)
        par.insert(QLatin1String(key), QAny(QString()));
    if (ui->tabWidget->currentIndex() == PlateTab) {
        par.insert(QStringLiteral("reg"), QAny(ui->lineEditReg->text()));
        par.insert(QStringLiteral("tt"), QAny(QString::number(tipTabId)));
    } else {
        par.insert(QStringLiteral("vin"), QAny(ui->lineEditVin->text()));
        par.insert(QStringLiteral("zap"), QAny(ui->lineEditZap->text()));
        par.insert(QStringLiteral("pd"), QAny(ui->lineEditSerPD->text()));
        par.insert(QStringLiteral("pdt"), QAny(pdtCode()));
        par.insert(QStringLiteral("oznaka"), QAny(ui->comboBoxPOS->currentText()));
        par.insert(QStringLiteral("stevilka"), QAny(ui->lineEditStevilkaPos->text()));
    }
    qCDebug(lcMrvl) << "FormMrvlPod::getPar" << par;
    return par;
}

void FormMrvlPod::setPar(QAny veh)
{
    using namespace DocRecord;
    if (hasRegisterKey(veh, RegRegistration))
        ui->lineEditReg->setText(registerText(veh, RegRegistration));
    // A vehicle without a plate gets this placeholder, which then counts as input in
    // holdsTypedInput.
    if (ui->lineEditReg->text().isEmpty())
        ui->lineEditReg->setText(QStringLiteral("Ni R.T."));
    if (hasRegisterKey(veh, RegVehicleId))
        ui->lineEditMrvlId->setText(registerText(veh, RegVehicleId));
}

void FormMrvlPod::clearPar()
{
    for (QLineEdit *edit :
         { ui->lineEditSerPD, ui->lineEditMrvlId, ui->lineEditVin, ui->lineEditReg,
           ui->lineEditStevilkaPos, ui->lineEditZap, ui->lineEditTipTab })
        edit->clear();
    for (QComboBox *combo : { ui->comboBoxPOS, ui->comboBoxRazlog, ui->comboBoxVrstaPD })
        combo->setCurrentIndex(0);
    // The category goes first: while radioButtonOTH is still checked, onChange would answer the
    // ordinary subtype by switching back to all subtypes. Both changes reload the table before
    // returning, so the row picked below comes from the new list.
    ui->radioButtonM->setChecked(true);
    ui->radioButtonPodNav->setChecked(true);
    // Preselects the second row, which fills the type field emptied above; with fewer than two
    // rows it stays empty.
    if (ui->tableWidget->rowCount() > ClearedPlateTypeRow)
        on_tableWidget_cellClicked(ClearedPlateTypeRow, 0);
    focusPlate();
}

void FormMrvlPod::focusPlate()
{
    ui->lineEditReg->setFocus();
}

bool FormMrvlPod::holdsTypedInput() const
{
    // The plate type is left out because clearPar fills it itself, and a freshly cleared panel
    // would otherwise seem to hold input.
    for (const QLineEdit *edit :
         { ui->lineEditReg, ui->lineEditVin, ui->lineEditZap, ui->lineEditSerPD,
           ui->lineEditStevilkaPos, ui->lineEditMrvlId }) {
        if (!edit->text().isEmpty())
            return true;
    }
    return false;
}

QString FormMrvlPod::getMrvlId() const
{
    return ui->lineEditMrvlId->text();
}

int FormMrvlPod::getRazlogId() const
{
    // The first reason gives 1 and the fifth gives 5; with nothing selected the index is -1 and
    // the result 0.
    return ui->comboBoxRazlog->currentIndex() + 1;
}

QString FormMrvlPod::getRazlog() const
{
    return ui->comboBoxRazlog->currentText();
}
