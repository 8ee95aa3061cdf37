/*
 * Runs one picture slot, from choosing a vehicle to storing its picture. onVehSelected() shows the
 * picture already stored under the slot's name; the save button only emits needImage, and the
 * window answers by calling addOverlay() with the capture, which is stamped, shown and stored in
 * one go. The flag havePict and the vehicle's status together decide whether saving is open, so
 * the buttons must be refreshed after either changes.
 */
#include "formtabcam.h"

#include "globals.h"
#include "pictures.h"
#include "record/pictrecord.h"
#include "record/vehrecord.h"
#include "ui_formtabcam.h"
#include "util.h"
#include "video/campicture.h"
#include "video/camsettings.h"

#include <QSettings>

namespace {

const int StampPointSize = 30;
const int MaxSide = 1000;

// Shared by both slots for the whole run.
int fileCounter = 1;
int captureCounter = 0;

bool inInspection(const QAny &veh)
{
    return veh.value(QStringLiteral("STATUS")).toLongLong() == StatusInInspection;
}

} // namespace

FormTabCam::FormTabCam(QWidget *parent, QAny camSett)
    : QWidget(parent), ui(new Ui::FormTabCam), veh(QAny::Null), qCam(QAny::Null)
{
    Q_INIT_RESOURCE(video);
    Q_INIT_RESOURCE(dialogs);
    // setupUi() connects the on_..._... slots by their names, so renaming a slot or its widget
    // breaks the link without a compiler error.
    ui->setupUi(this);
    setCamSett(camSett);
    setVehicle(QAny(QAny::Null));
    ui->spinBox->setValue(pSize);
    on_checkBoxScale_clicked();
    ui->groupBoxSett->hide();
}

FormTabCam::~FormTabCam()
{
    // Reads the scale check box, so it must run before ui is deleted.
    writeSettings();
    delete ui;
}

void FormTabCam::setCamSett(QAny camSett)
{
    qCam = camSett.clone();
    ind = int(qCam.value(QStringLiteral("IND")).toLongLong());
    tSize = CamSettings::textSize(qCam);
    pSize = CamSettings::pictureScale(qCam);
    imgName = qCam.value(QStringLiteral("IMGNAME")).toString();
    // Red is used only when the entry has no LCOLOR at all; a stored value is taken as it is.
    lColor = qCam.contains(QStringLiteral("LCOLOR"))
        ? qCam.value(QStringLiteral("LCOLOR")).toString()
        : QStringLiteral("#FF0000");
    ui->labelHdr->setText(QStringLiteral("Slika %1").arg(ind));
}

void FormTabCam::setVehicle(QAny v)
{
    if (v.contains(QStringLiteral("REGNO"))) {
        regNo = v.value(QStringLiteral("REGNO")).toString();
        veh = v.clone();
    } else {
        regNo = QLatin1String(CamPicture::NoVehicle);
    }
    setSaveEnabled(inInspection(v));
}

void FormTabCam::setSaveEnabled(bool inspection)
{
    if (inspection && havePict) {
        setOverwriteMode();
        return;
    }
    ui->toolButtonSave->setEnabled(inspection);
    ui->checkBoxOverW->hide();
}

void FormTabCam::setOverwriteMode()
{
    ui->checkBoxOverW->show();
    ui->checkBoxOverW->setChecked(false);
    // Needed besides unticking the box: toggled is not emitted when the box was already clear, and
    // the button would then stay enabled.
    ui->toolButtonSave->setEnabled(false);
}

void FormTabCam::on_checkBoxOverW_toggled(bool checked)
{
    ui->toolButtonSave->setEnabled(checked);
}

void FormTabCam::refSaveButton()
{
    setSaveEnabled(inInspection(veh));
}

void FormTabCam::on_toolButtonSave_clicked()
{
    emit needImage(ind);
}

void FormTabCam::on_spinBox_valueChanged(int arg1)
{
    pSize = arg1;
}

void FormTabCam::on_checkBoxScale_clicked()
{
    ui->spinBox->setEnabled(ui->checkBoxScale->isChecked());
}

void FormTabCam::onVehSelected(QAny v)
{
    clearImage();
    setVehicle(v);
    havePict = false;
    const qint64 id = veh.value(QStringLiteral("ID")).toLongLong();
    // A stored record's ID is no lane slot: that slot's pictures are another vehicle's.
    if (id >= 1 && !v.contains(Pict::NoPictures)) {
        const QAny pictures = Pictures::read(id);
        if (pictures.contains(imgName)) {
            drawImage(pictures.value(imgName).toString());
            havePict = true;
        }
    }
    // setVehicle() above set the buttons while havePict still belonged to the previous vehicle, so
    // they are set again now that it is known.
    refSaveButton();
}

void FormTabCam::clearImage()
{
    CamPicture::clearOn(ui->widget);
}

void FormTabCam::drawImage(const QString &simg)
{
    showScaled(Pictures::decode(simg), QSize(270, 180));
}

// Nine tenths of the scroll area; a side of 0 takes the fallback's. A scroll area not shown yet
// has no laid-out size: it counts as 0 x 0.
void FormTabCam::showScaled(const QImage &image, const QSize &fallback)
{
    const QSize area = ui->scrollArea->isVisible() ? ui->scrollArea->size() : QSize(0, 0);
    // An area of 300 x 200 gives 270 x 180, and the image is fitted into that with its proportions
    // kept.
    const int width = area.width() ? area.width() - area.width() / 10 : fallback.width();
    const int height = area.height() ? area.height() - area.height() / 10 : fallback.height();
    const QImage shown = image.scaled(width, height, Qt::KeepAspectRatio, Qt::FastTransformation);
    CamPicture::showOn(ui->widget, shown);
}

void FormTabCam::addOverlay(QImage img)
{
    if (img.isNull())
        return;
    // A capture is stamped in this fixed size, which replaces the one setCamSett() took from the
    // settings.
    tSize = StampPointSize;
    // Smaller pictures are enlarged as well: 640 x 480 and 1600 x 1200 both become 1000 x 750.
    // Scaling before stamping keeps the lettering at the same size on all of them.
    img = img.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio, Qt::FastTransformation);
    // 0 means that no files are wanted, which is why fileCounter starts at 1. The same number
    // marks both files of a capture, the one written before stamping and the "RI" one after it.
    const int number = ui->checkBoxSave->isChecked() ? fileCounter++ : 0;
    if (number)
        CamPicture::writeCapture(img, QStringLiteral("TABCAM"), number, QString());
    CamPicture::stamp(img, CamPicture::stampText(regNo), QColor(lColor), tSize);
    imgStr = Pictures::encode(img);
    ++captureCounter;
    // The second figure is the length of the encoded text, not of the picture in memory.
    ui->label->setText(QStringLiteral("%1: %2").arg(captureCounter).arg(imgStr.size()));
    showScaled(img, QSize());
    if (number)
        CamPicture::writeCapture(img, QStringLiteral("TABCAM"), number, QStringLiteral("RI"));
    // A picture that did not reach the record leaves the slot saveable.
    havePict = saveImage();
    // A stored picture closes saving until overwriting is ticked; after a failure the button
    // follows the vehicle's status again.
    if (havePict)
        setOverwriteMode();
    else
        refSaveButton();
}

bool FormTabCam::saveImage()
{
    // Without a name the picture has no place in the record, so nothing is sent and the banner
    // names the settings entry to complete.
    if (imgName.isEmpty()) {
        showOnBanner(tr("Slika ni shranjena: v nastavitvah kamer (CAMSETT) manjka IMGNAME za %1!")
                         .arg(CamSettings::entryKey(ind)),
                     LogError);
        return false;
    }
    const Pictures::Result result = Pictures::store(veh, imgName, imgStr);
    Pictures::reportFailure(result, false);
    return result.outcome == Pictures::Outcome::Stored;
}

void FormTabCam::writeSettings()
{
    QSettings settings(settingsFileName(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("TABCAM"));
    settings.setValue(QStringLiteral("SCALE"), ui->checkBoxScale->isChecked());
    settings.setValue(QStringLiteral("TSIZE"), tSize);
    settings.setValue(QStringLiteral("PSIZE"), pSize);
    settings.setValue(QStringLiteral("LCOLOR"), lColor);
}
