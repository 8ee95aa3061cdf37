/*
 * Builds up to two camera panes for the pair of cameras that kind selects and passes every vehicle
 * on to them through the newVeh signal. The settings are read once, at construction, and each pane
 * works on a copy of its entry. A frame changed in a pane comes back by signal and goes into both
 * the held settings and the stored ones. Window place and size are restored at construction and
 * saved at destruction.
 */
#include "formvideo.h"

#include "globals.h"
#include "widgets/screenlayout.h"
#include "ui_formvideo.h"
#include "util.h"
#include "video/camsettings.h"
#include "video/formcam.h"

#include <QSettings>

FormVideo::FormVideo(QWidget *parent, int kind, bool config)
    : QWidget(parent), ui(new Ui::FormVideo), kind(kind), camSett(QAny::Null)
{
    ui->setupUi(this);
    init(config);
    readSettings();
    ui->groupBoxShow->setVisible(config);
    this->config = config;
    // The window its opener builds around it takes the view's saved size.
    if (parent)
        keepOnScreen(window());
}

FormVideo::~FormVideo()
{
    // Saved first, while the panes and the view are still whole.
    writeSettings();
    delete pane2;
    delete pane1;
    delete ui;
}

QString FormVideo::entryKey(int kind, int pane)
{
    // Each kind owns two consecutive entries: kind 0 has 1 and 2, kind 3 has 7 and 8. Kind 2 with
    // pane 2 gives 5 + 1 = 6. A kind outside 0 to 3 falls back to the first pair.
    const int first = kind >= 0 && kind <= 3 ? 2 * kind + 1 : 1;
    return CamSettings::entryKey(first + (pane == 2 ? 1 : 0));
}

void FormVideo::init(bool config)
{
    camSett = CamSettings::stored();
    if (camSett.type() == QAny::Invalid)
        return;
    pane1 = makePane(1, config);
    pane2 = makePane(2, config);
    if (pane1)
        connect(pane1, &FormCam::newCamSett, this, &FormVideo::onNewCamSett);
    if (pane2)
        connect(pane2, &FormCam::newCamSett, this, &FormVideo::onNewCamSett2);
}

FormCam *FormVideo::makePane(int pane, bool config)
{
    // Cloned because a QAny shares its value: CONFIG, set below for this pane, would otherwise
    // land in the held settings.
    QAny entry = camSett.value(entryKey(kind, pane)).clone();
    // A camera switched off has no pane, so each use of pane1 and pane2 has to allow for null.
    if (entry.value(QStringLiteral("ON")).toLongLong() == 0)
        return nullptr;
    entry.insert(QStringLiteral("CONFIG"), QAny(config));
    auto *form = new FormCam(this, entry);
    ui->verticalLayout_2->addWidget(form);
    connect(this, &FormVideo::newVeh, form, &FormCam::onVehSelected);
    return form;
}

void FormVideo::setVehicle(QAny veh)
{
    emit newVeh(veh);
}

void FormVideo::on_groupBoxShow_toggled(bool arg1)
{
    // With the group box off both panes show; with it on, each follows its radio button. A hidden
    // pane goes on asking its camera for pictures.
    if (pane1)
        pane1->setVisible(!arg1 || ui->radioButton1->isChecked());
    if (pane2)
        pane2->setVisible(!arg1 || ui->radioButton2->isChecked());
}

void FormVideo::on_radioButton1_toggled(bool)
{
    on_groupBoxShow_toggled(ui->groupBoxShow->isChecked());
}

void FormVideo::on_radioButton2_toggled(bool)
{
    on_groupBoxShow_toggled(ui->groupBoxShow->isChecked());
}

void FormVideo::onNewCamSett(QAny qc)
{
    storeEntry(1, qc);
}

void FormVideo::onNewCamSett2(QAny qc)
{
    storeEntry(2, qc);
}

void FormVideo::storeEntry(int pane, const QAny &entry)
{
    // The clone keeps later edits in the pane out of the held settings until the pane sends them.
    camSett.insert(entryKey(kind, pane), entry.clone());
    CamSettings::saveFrame(entryKey(kind, pane), entry);
}

// A saved place that does not fit the screen, or none, gives the panes the whole screen.
void FormVideo::readSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("FORMVIDEO"));
    const QSize size = settings.value(QStringLiteral("size")).toSize();
    if (!size.isValid()
        || !restoreOnScreen(this, settings.value(QStringLiteral("pos")).toPoint(), size))
        fillScreen(this);
}

// The window around the view is saved: its opener gives it the view's restored size and place,
// so that it opens again as it was left.
void FormVideo::writeSettings()
{
    // For a view without a parent this is the view itself.
    QWidget *shown = window();
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("FORMVIDEO"));
    saveWhenOnScreen(shown, [&] {
        settings.setValue(QStringLiteral("geometry"), shown->saveGeometry());
        settings.setValue(QStringLiteral("pos"), shown->pos());
        settings.setValue(QStringLiteral("size"), shown->size());
    });
}
