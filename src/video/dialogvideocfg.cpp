#include "dialogvideocfg.h"

#include "globals.h"
#include "logging.h"
#include "ui_dialogvideocfg.h"
#include "util.h"
#include "video/camsettings.h"
#include "video/formcamcfg.h"
#include "video/formvideo.h"
#include "widgets/prompt.h"
#include "widgets/unsavedquestion.h"

#include <QHBoxLayout>

namespace {

// The six cameras in use lie in two columns of three, which fit a 1280 x 800 screen.
const int PanelRows = 3;

} // namespace

DialogVideoCfg::DialogVideoCfg(QWidget *parent)
    : QDialog(parent),
      ui(new Ui::DialogVideoCfg),
      m_stored(CamSettings::readSetting()),
      record(QAny::Null)
{
    Q_INIT_RESOURCE(video);
    Q_INIT_RESOURCE(dialogs);
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    for (int i = 0; i < 8; ++i) {
        panels[i] = new FormCamCfg(this);
        ui->gridLayout->addWidget(panels[i], i % PanelRows, i / PanelRows);
    }
    init();
    panels[6]->hide();
    panels[7]->hide();
    ui->radioButton4->hide();
}

DialogVideoCfg::~DialogVideoCfg()
{
    delete ui;
}

void DialogVideoCfg::init()
{
    record = CamSettings::loadForEditing(m_stored);
    // Settings that could not be read are not stored over; opening again reads again.
    const bool read = record.type() != QAny::Null;
    ui->toolButtonUpd->setEnabled(read);
    if (!read) {
        showOnBanner(tr("Nastavitve kamer niso prebrane!"), LogError);
        return;
    }
    qCDebug(lcVideo) << "DialogVideoCfg::init()" << CamSettings::masked(record);
    for (int camera = 1; camera <= 8; ++camera)
        panels[camera - 1]->setCamSett(record.value(CamSettings::entryKey(camera)));
    const QAny station = record.value(QStringLiteral("CAM"));
    ui->groupBoxKonf->setChecked(station.value(QStringLiteral("ON")).toBool());
    ui->checkBoxSaveNoPict->setChecked(station.value(QStringLiteral("SAVENP")).toBool());
    shownSettings = editedRecord().toJson();
}

// The settings as the panels show them, over a copy of the record read.
QAny DialogVideoCfg::editedRecord() const
{
    QAny edited = record.clone();
    for (int camera = 1; camera <= 8; ++camera) {
        QAny entry = hashEntry(edited, CamSettings::entryKey(camera));
        panels[camera - 1]->getCamSett(entry);
        entry.insert(QStringLiteral("CAMNAME"), QStringLiteral("CAMERA%1").arg(camera));
        entry.insert(QStringLiteral("IMGNAME"), QStringLiteral("IMG%1").arg(camera % 2 ? 1 : 2));
    }
    QAny station = hashEntry(edited, QStringLiteral("CAM"));
    station.insert(QStringLiteral("ON"), QAny(ui->groupBoxKonf->isChecked()));
    station.insert(QStringLiteral("SAVENP"), QAny(ui->checkBoxSaveNoPict->isChecked() ? 1 : 0));
    return edited;
}

// Settings another workstation changed meanwhile are shown as the database holds them; a write
// refused or not known keeps the panels as edited, and the next Save reads again.
bool DialogVideoCfg::save()
{
    const QAny edited = editedRecord();
    const QString readBefore = m_stored.value();
    if (!CamSettings::save(edited, m_stored)) {
        if (m_stored.isRead() && m_stored.value() != readBefore)
            init();
        return false;
    }
    record = edited;
    shownSettings = edited.toJson();
    return true;
}

void DialogVideoCfg::on_toolButtonUpd_clicked()
{
    save();
}

void DialogVideoCfg::reject()
{
    const bool edited = record.type() != QAny::Null && editedRecord().toJson() != shownSettings;
    if (mayCloseWithEdits(this, edited, [this] { return save(); }))
        QDialog::reject();
}

int DialogVideoCfg::testKind() const
{
    if (ui->radioButton2->isChecked())
        return 1;
    if (ui->radioButton3->isChecked())
        return 2;
    if (ui->radioButton4->isChecked())
        return 3;
    return 0;
}

// The test view reads the stored settings; afterwards the panels show them again, a frame
// stored in the view included.
void DialogVideoCfg::on_toolButtonTest_clicked()
{
    QDialog window(this);
    window.setWindowTitle(tr("Preizkus kamer"));
    auto *layout = new QHBoxLayout(&window);
    // The panes' pictures get every pixel of the window.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new FormVideo(&window, testKind(), true);
    window.resize(view->size());
    window.move(view->pos());
    layout->addWidget(view);
    window.setModal(true);
    Prompt::run(window);
    delete view;
    // The view stores its frames: the settings are read again as they are now.
    m_stored.read();
    init();
}
