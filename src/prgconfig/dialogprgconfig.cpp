#include "dialogprgconfig.h"

#include "admin/adminright.h"
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "settingsfile.h"
#include "ui_dialogprgconfig.h"
#include "util.h"
#include "widgets/fieldcheck.h"
#include "widgets/prompt.h"
#include "widgets/typedspinbox.h"
#include "writeoutcome.h"

#include <QMap>

#include <QComboBox>
#include <QGroupBox>
#include <QSettings>
#include <QTextEdit>

namespace {

const char PrgCfgGroup[] = "PRGCFG";
// Below one minute, or absent, the minimum inspection time counts as ten minutes.
const int DefaultMinimumTestMinutes = 10;

struct PrgCfgOption
{
    const char *key;
    QVariant defaultValue;
};

// In the order the record is built.
const PrgCfgOption PrgCfgOptions[] = {
    { "MRVL", true },           { "VOZILA", true },         { "STAT", true },
    { "PREGMRVL", true },       { "PREGEDIT", true },       { "PREGMER", true },
    { "PREGTSV", true },        { "PREGEVAL", true },       { "TIMLOGOUT", 20 },
    { "TIMVEHREF", 2000 },      { "TPCON", true },          { "TPCONBB", true },
    { "TPCONRFID", true },      { "TPCONRF", true },        { "HIDEONEXIT", true },
    { "HIDEMRVLONEXIT", true }, { "FORMEXCLUSIVE", false }, { "AUTOLOGOUT", false },
    { "TABSER", false },
};

QAny optionValue(const QVariant &stored, const QVariant &defaultValue)
{
    if (defaultValue.type() == QVariant::Bool)
        return QAny(stored.toBool());
    // Text that is no number gives 0.
    return QAny(qint64(stored.toInt()));
}

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QAny getPrgCfg()
{
    QAny options(QAny::Null);
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QLatin1String(PrgCfgGroup));
    for (const PrgCfgOption &option : PrgCfgOptions) {
        const QString key = QLatin1String(option.key);
        options[key] = optionValue(settings.value(key, option.defaultValue), option.defaultValue);
    }
    settings.endGroup();
    return options;
}

QString getPrgCfgValue(const QString &key)
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QLatin1String(PrgCfgGroup));
    return settings.value(key, QString()).toString();
}

DialogPrgConfig::DialogPrgConfig(QWidget *parent)
    : QDialog(parent),
      ui(new Ui::DialogPrgConfig),
      m_settings(settingsFileName(), QLatin1String(PrgCfgGroup))
{
    Q_INIT_RESOURCE(admin);
    ui->setupUi(this);
    ui->toolButtonSave->setEnabled(false);
    if (!requireRight(this, currentUser().hasAdminRights()))
        return;
    readStationOptions();
    restoreGeometry(
        programSetting(QLatin1String(PrgCfgGroup) + QStringLiteral("/geometry"), saveGeometry())
            .toByteArray());
    readSettings();
    enableAddress();
    connectEditCallBacks();
}

DialogPrgConfig::~DialogPrgConfig()
{
    delete ui;
}

// Every store is written even when one fails; Save stays enabled until all of them took it.
void DialogPrgConfig::on_toolButtonSave_clicked()
{
    if (!numbersAccepted())
        return;
    const bool stationSaved = writeStationOptions();
    const bool settingsSaved = writeSettings();
    if (stationSaved && settingsSaved)
        ui->toolButtonSave->setEnabled(false);
}

// Escape and the window's close ask before unsaved edits are thrown away; saving that fails
// keeps the dialog open.
void DialogPrgConfig::reject()
{
    if (ui->toolButtonSave->isEnabled()) {
        const QMessageBox::StandardButton answer
            = Prompt::warning(this, windowTitle(), tr("Spremembe niso shranjene. Jih shranim?"),
                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        if (answer == QMessageBox::Save)
            on_toolButtonSave_clicked();
        const bool saved = !ui->toolButtonSave->isEnabled();
        if (answer != QMessageBox::Discard && !saved)
            return;
    }
    QDialog::reject();
}

// A number box holding a text it refuses keeps everything unsaved and says why.
bool DialogPrgConfig::numbersAccepted()
{
    for (TypedSpinBox *box : findChildren<TypedSpinBox *>()) {
        if (box->isEnabled() && !box->markInput()) {
            FieldCheck::mark(box, box->refusedText());
            showOnBanner(tr("Nastavitve niso shranjene: %1 \"%2\"").arg(box->refusedText(), box->text()),
                         LogAppMsg);
            return false;
        }
    }
    return true;
}

void DialogPrgConfig::on_radioButtonMrvlSrv_clicked()
{
    enableAddress();
}

void DialogPrgConfig::on_radioButtonMrvlLoc_clicked()
{
    enableAddress();
}

void DialogPrgConfig::onEditCallBack()
{
    ui->toolButtonSave->setEnabled(true);
}

// The options are shown only when all of them were read: a failed read leaves their fields
// empty and off, and Save keeps what the station holds.
void DialogPrgConfig::readStationOptions()
{
    m_stationOptions.clear();
    for (const char *key :
         { "MRVLIP", "MRVLSRV", "TIMVEHMINTST", "MAININSPOPEN", "MAININSPCLOSE" }) {
        m_stationOptions.push_back(ConfigSetting::local(QLatin1String(key)));
        if (!m_stationOptions.back().isRead()) {
            m_stationOptions.clear();
            showStationOptionsUnread();
            return;
        }
    }
    const auto stored = [this](const char *key) { return stationOption(key).value(); };
    ui->lineEditMrvlSrv->setText(stored("MRVLIP"));
    if (stored("MRVLSRV").toInt() > 0)
        ui->radioButtonMrvlSrv->setChecked(true);
    else
        ui->radioButtonMrvlLoc->setChecked(true);
    const int minutes = stored("TIMVEHMINTST").toInt();
    ui->spinBoxVehMinTest->setValue(minutes < 1 ? DefaultMinimumTestMinutes : minutes);
    ui->checkBoxMAININSPOPEN->setChecked(stored("MAININSPOPEN").toInt() != 0);
    ui->checkBoxMAININSPCLOSE->setChecked(stored("MAININSPCLOSE").toInt() != 0);
    m_shownOptions = shownStationOptions();
}

ConfigSetting &DialogPrgConfig::stationOption(const char *key)
{
    for (ConfigSetting &setting : m_stationOptions) {
        if (setting.key() == QLatin1String(key))
            return setting;
    }
    Q_UNREACHABLE();
}

// Neither service choice, no address, no minutes, and the flags neither on nor off.
void DialogPrgConfig::showStationOptionsUnread()
{
    // Empty is no number the box takes: its refusal mark goes, the box takes no input.
    ui->spinBoxVehMinTest->clear();
    ui->spinBoxVehMinTest->setStyleSheet(QString());
    for (QCheckBox *box : { ui->checkBoxMAININSPOPEN, ui->checkBoxMAININSPCLOSE }) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    }
    for (QWidget *widget : std::initializer_list<QWidget *> {
             ui->groupBox_3, ui->groupBox_4, ui->labelVehMinTest, ui->spinBoxVehMinTest })
        widget->setEnabled(false);
    showOnBanner(readFailedText(tr("nastavitve postaje niso prebrane in se ne shranijo.")),
                 LogError);
}

// The options as the fields show them, as they are stored.
QMap<QString, QString> DialogPrgConfig::shownStationOptions() const
{
    return {
        { QStringLiteral("MRVLIP"), ui->lineEditMrvlSrv->text() },
        { QStringLiteral("MRVLSRV"), flagText(ui->radioButtonMrvlSrv->isChecked()) },
        { QStringLiteral("MAININSPCLOSE"), flagText(ui->checkBoxMAININSPCLOSE->isChecked()) },
        { QStringLiteral("MAININSPOPEN"), flagText(ui->checkBoxMAININSPOPEN->isChecked()) },
        { QStringLiteral("TIMVEHMINTST"), QString::number(ui->spinBoxVehMinTest->value()) },
    };
}

// The option as the user knows it from the dialog.
QString DialogPrgConfig::stationOptionName(const QString &key)
{
    if (key == QLatin1String("MRVLIP"))
        return tr("IP MRVL servisa");
    if (key == QLatin1String("MRVLSRV"))
        return tr("dostop do MRVL");
    if (key == QLatin1String("TIMVEHMINTST"))
        return tr("Min. trajanje pregleda");
    if (key == QLatin1String("MAININSPOPEN"))
        return tr("Glavni preglednik ob odpiranju zapisnika");
    return tr("Glavni preglednik ob zaključku pregleda vozila");
}

// Only the options the user changed are written, each over its value read, and what became of
// each is said; options another workstation changed meanwhile, or a write not known, are read
// again and shown. True when all of them are stored.
bool DialogPrgConfig::writeStationOptions()
{
    if (m_stationOptions.empty())
        return true;
    const QMap<QString, QString> shown = shownStationOptions();
    QList<NamedOverReadResult> parts;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        if (m_shownOptions.value(it.key()) == it.value())
            continue;
        const OverReadResult result = stationOption(qPrintable(it.key())).write(it.value());
        if (result.outcome == WriteOutcome::Stored)
            m_shownOptions.insert(it.key(), it.value());
        parts << NamedOverReadResult { stationOptionName(it.key()), result };
    }
    const QString said = overReadPartsText(parts, tr("Nastavitve postaje"),
                                           tr("Nastavitev ni bilo mogoče shraniti!"));
    if (!said.isEmpty())
        showOnBanner(said, LogError);
    bool stored = true;
    bool readAgain = false;
    for (const NamedOverReadResult &part : qAsConst(parts)) {
        stored = stored && part.result.outcome == WriteOutcome::Stored;
        readAgain = readAgain || part.result.changedElsewhere
            || part.result.outcome == WriteOutcome::NotKnown;
    }
    if (readAgain)
        readStationOptions();
    return stored;
}

// The check boxes of the options and what each shows when the file lacks its key: AUTOLOGOUT
// shows checked then, while getPrgCfg reads false.
QList<DialogPrgConfig::FlagBox> DialogPrgConfig::flagBoxes() const
{
    return {
        { "MRVL", ui->checkBoxMrvl, true },
        { "VOZILA", ui->checkBoxVoz, true },
        { "STAT", ui->checkBoxStat, true },
        { "PREGMRVL", ui->checkBoxPrgMrvl, true },
        { "PREGEDIT", ui->checkBoxPrgEdit, true },
        { "PREGMER", ui->checkBoxPrgMer, true },
        { "PREGTSV", ui->checkBoxPrgTsv, true },
        { "PREGEVAL", ui->checkBoxPrgEval, true },
        { "HIDEONEXIT", ui->checkBoxHIDEONEXIT, true },
        { "HIDEMRVLONEXIT", ui->checkBoxHIDEMRVLONEXIT, true },
        { "AUTOLOGOUT", ui->checkBoxAUTOLOGOUT, true },
        { "FORMEXCLUSIVE", ui->checkBoxFORMEXCLUSIVE, false },
    };
}

// The keys of the options in the group PRGCFG that the dialog shows, with what it shows.
QVariantMap DialogPrgConfig::shownSettings() const
{
    QVariantMap shown;
    for (const FlagBox &flag : flagBoxes())
        shown.insert(QLatin1String(flag.key), flag.box->isChecked());
    shown.insert(QStringLiteral("TIMLOGOUT"), ui->spinBoxLogout->value());
    shown.insert(QStringLiteral("TIMVEHREF"), ui->spinBoxVehRef->value());
    return shown;
}

void DialogPrgConfig::readSettings()
{
    m_settings.read(shownSettings().keys());
    for (const FlagBox &flag : flagBoxes())
        flag.box->setChecked(
            m_settings.value(QLatin1String(flag.key), flag.shownWhenMissing).toBool());
    ui->spinBoxLogout->setValue(m_settings.value(QStringLiteral("TIMLOGOUT"), 20).toInt());
    ui->spinBoxVehRef->setValue(m_settings.value(QStringLiteral("TIMVEHREF"), 2000).toInt());
    m_settings.setShown(shownSettings());
}

// Only the options the user changed are written, each over its value read (TPCON, TPCONBB,
// TPCONRFID, TPCONRF and TABSER, which the dialog does not show, stay as the file has them);
// options another copy of the program changed meanwhile are read again and shown.
bool DialogPrgConfig::writeSettings()
{
    const OverReadResult result
        = m_settings.write(shownSettings(), { { QStringLiteral("geometry"), saveGeometry() } });
    if (result.changedElsewhere)
        readSettings();
    return result.outcome == WriteOutcome::Stored;
}

// Made after the filling, so that filling does not enable Save.
void DialogPrgConfig::connectEditCallBacks()
{
    const QList<QWidget *> widgets = findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (auto *line = qobject_cast<QLineEdit *>(widget))
            connect(line, &QLineEdit::textChanged, this, &DialogPrgConfig::onEditCallBack);
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            connect(combo, &QComboBox::editTextChanged, this, &DialogPrgConfig::onEditCallBack);
        else if (auto *text = qobject_cast<QTextEdit *>(widget))
            connect(text, &QTextEdit::textChanged, this, &DialogPrgConfig::onEditCallBack);
        else if (qobject_cast<QRadioButton *>(widget) || qobject_cast<QCheckBox *>(widget))
            connect(static_cast<QAbstractButton *>(widget), &QAbstractButton::toggled, this,
                    &DialogPrgConfig::onEditCallBack);
        else if (auto *spin = qobject_cast<QSpinBox *>(widget))
            connect(spin, qOverload<int>(&QSpinBox::valueChanged), this,
                    &DialogPrgConfig::onEditCallBack);
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            connect(group, &QGroupBox::toggled, this, &DialogPrgConfig::onEditCallBack);
    }
}

void DialogPrgConfig::enableAddress()
{
    ui->lineEditMrvlSrv->setEnabled(ui->radioButtonMrvlSrv->isChecked());
}
