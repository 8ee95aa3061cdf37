#include "formcam.h"

#include "formsysmsg.h"
#include "globals.h"
#include "logging.h"
#include "pictures.h"
#include "ui_formcam.h"
#include "util.h"
#include "video/campicture.h"
#include "video/camsettings.h"
#include "widgets/elidedlabel.h"
#include "widgets/screenlayout.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QTimer>

namespace {

const int FirstRequestMs = 50;
const int NextRequestMs = 500;
const qint64 MaxReplyBytes = 16 * 1024 * 1024;
const int FramePenWidth = 10;
const int MinFrameSide = 50;
// The picture's least room, so that a small window shows no strip: in normal use a 16:9 picture
// 240 lines high within the margin its scaling leaves; in configuration mode, where the picture
// shows at the camera's size below two rows of set-up controls, nearly what each of two panes
// gets of a 1280 x 800 screen (a slightly larger font still fits).
const QSize PictureRoom(480, 270);
const int ConfigPictureRoomHeight = 184;

// Shared by all panes of the run.
int replyCounter = 0;
int fileCounter = 1;

} // namespace

FormCam::FormCam(QWidget *parent, QAny camSett)
    : QWidget(parent),
      ui(new Ui::FormCam),
      veh(QAny::Null),
      camSett(camSett.clone()),
      nam(new QNetworkAccessManager(this)),
      cycleTimer(new QTimer(this))
{
    Q_INIT_RESOURCE(video);
    Q_INIT_RESOURCE(update);
    ui->setupUi(this);
    ui->textEdit->hide();
    address = this->camSett.value(QStringLiteral("CAMADR")).toString();
    camName = this->camSett.value(QStringLiteral("CAMNAME")).toString();
    imgName = this->camSett.value(QStringLiteral("IMGNAME")).toString();
    // A long address, shown with Alt on the save button, does not widen the pane.
    showElided(ui->labelHdr,
               QUrl(address, QUrl::TolerantMode).toDisplayString(QUrl::RemoveUserInfo));
    ui->labelName->setText(camName);
    // The count of replies and the last one's size grow as pictures come: the controls beside
    // them keep their places.
    reserveTextWidth(ui->label, QStringLiteral("99999: 99999999"));
    user = this->camSett.value(QStringLiteral("USER")).toString();
    password = this->camSett.value(QStringLiteral("PASSWORD")).toString();
    tSize = CamSettings::textSize(this->camSett);
    pSize = CamSettings::pictureScale(this->camSett);
    ui->spinBoxScale->setValue(pSize);
    lColor = this->camSett.value(QStringLiteral("LCOLOR")).toString();
    x = int(this->camSett.value(QStringLiteral("X")).toLongLong());
    y = int(this->camSett.value(QStringLiteral("Y")).toLongLong());
    w = int(this->camSett.value(QStringLiteral("W")).toLongLong());
    h = int(this->camSett.value(QStringLiteral("H")).toLongLong());
    showFrame();
    setVehicle(QAny(QAny::Null));
    connect(nam, &QNetworkAccessManager::finished, this, &FormCam::finishedSlot);
    cycleTimer->setSingleShot(true);
    connect(cycleTimer, &QTimer::timeout, this, &FormCam::requestPicture);
    scheduleNext(FirstRequestMs);
    on_checkBoxScale_clicked();
    config = this->camSett.value(QStringLiteral("CONFIG")).toBool();
    ui->groupBoxSett->setVisible(config);
    ui->groupBoxPos->setVisible(config);
    if (config)
        ui->scrollArea->setMinimumHeight(ConfigPictureRoomHeight);
    else
        ui->scrollArea->setMinimumSize(PictureRoom);
    ui->labelHdr->hide();
    ui->checkBoxFromDb->hide();
}

FormCam::~FormCam()
{
    delete ui;
}

// ---- Vehicle and storing --------------------------------------------------------------------

void FormCam::onVehSelected(QAny veh)
{
    setVehicle(veh);
}

// A vehicle with another registration clears the picture: only a picture taken for it may be
// stored with it.
void FormCam::setVehicle(QAny v)
{
    if (v.contains(QStringLiteral("REGNO"))) {
        const QString regno = v.value(QStringLiteral("REGNO")).toString();
        if (!haveVehicle || regno != veh.value(QStringLiteral("REGNO")).toString()
            || v.value(QStringLiteral("ID")).toLongLong()
                != veh.value(QStringLiteral("ID")).toLongLong()) {
            imgStr.clear();
            ui->textEdit->clear();
            pictureForVehicle = false;
            clearWidgetImage(ui->widget);
        }
        regNo = regno;
        veh = v.clone();
        haveVehicle = true;
        stored = false;
    } else {
        regNo = QLatin1String(CamPicture::NoVehicle);
        haveVehicle = false;
    }
    updateSaveButton();
}

void FormCam::updateSaveButton()
{
    ui->toolButtonSave->setEnabled(haveVehicle && pictureForVehicle && !stored
                                   && !imgStr.isEmpty());
}

void FormCam::on_toolButtonSave_clicked()
{
    if (QGuiApplication::keyboardModifiers() == Qt::AltModifier) {
        ui->groupBoxSett->setVisible(!ui->groupBoxSett->isVisible());
        ui->labelHdr->setVisible(!ui->labelHdr->isVisible());
        ui->checkBoxFromDb->setVisible(!ui->checkBoxFromDb->isVisible());
        return;
    }
    stored = true;
    updateSaveButton();
    qCDebug(lcVideo) << "FormCam::on_toolButtonSave_clicked(): imgName=" << imgName
                     << " ID=" << veh.value(QStringLiteral("ID")).toLongLong();
    const Pictures::Result result = Pictures::store(veh, imgName, imgStr);
    if (result.outcome != Pictures::Outcome::Stored) {
        Pictures::reportFailure(result, false);
        stored = false;
        updateSaveButton();
    }
}

// ---- Request cycle --------------------------------------------------------------------------

void FormCam::on_toolButtonUpd_clicked()
{
    requestPicture();
}

// One request at a time; a request made now replaces the pending one.
void FormCam::requestPicture()
{
    if (inFlight || showingStored)
        return;
    cycleTimer->stop();
    QUrl url(address, QUrl::TolerantMode);
    url.setUserName(user, QUrl::DecodedMode);
    url.setPassword(password, QUrl::DecodedMode);
    QNetworkRequest request(url);
    request.setTransferTimeout(CamSettings::requestTimeoutMs());
    QNetworkReply *reply = nam->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > MaxReplyBytes || total > MaxReplyBytes)
            reply->abort();
    });
    inFlight = reply;
}

void FormCam::scheduleNext(int ms)
{
    if (!showingStored)
        cycleTimer->start(ms);
}

void FormCam::finishedSlot(QNetworkReply *nr)
{
    nr->deleteLater();
    if (nr != inFlight)
        return;
    inFlight = nullptr;
    QImage picture;
    if (!framedPicture(replyBody(nr), &picture)) {
        noteFailure();
        scheduleNext(CamSettings::retryMs());
        return;
    }
    outage = false;
    if (!showingStored)
        showPicture(picture);
    scheduleNext(NextRequestMs);
}

// The reply's body, empty for a failed or too long reply.
QByteArray FormCam::replyBody(QNetworkReply *nr) const
{
    if (nr->error() != QNetworkReply::NoError)
        return QByteArray();
    const QByteArray body = nr->read(MaxReplyBytes + 1);
    return body.size() > MaxReplyBytes ? QByteArray() : body;
}

void FormCam::noteFailure()
{
    if (outage)
        return;
    outage = true;
    showOnBanner(tr("Kamera %1 ne odgovarja.").arg(camName), LogError);
}

// ---- Picture --------------------------------------------------------------------------------

void FormCam::showPicture(QImage picture)
{
    qCDebug(lcVideo) << "finishedSlot:" << cameraSize;
    const int width = picture.width();
    const int number = ui->checkBoxSave->isChecked() ? fileCounter++ : 0;
    if (number)
        CamPicture::writeCapture(picture, camName, number, QString());
    CamPicture::stamp(picture, CamPicture::stampText(regNo), QColor(lColor), tSize);
    if (config && ui->checkBoxConfig->isChecked())
        drawFrame(picture, double(width) / cameraSize.width());
    imgStr = Pictures::encode(picture);
    ui->textEdit->setPlainText(imgStr);
    ++replyCounter;
    ui->label->setText(QStringLiteral("%1: %2").arg(replyCounter).arg(imgStr.size()));
    // The stamped picture is shown as it is stored, without its JPEG round trip.
    paintWidget(picture);
    if (number)
        CamPicture::writeCapture(Pictures::decode(imgStr), camName, number, QStringLiteral("RI"));
    pictureForVehicle = haveVehicle;
    updateSaveButton();
}

// The camera's JPEG, JPEG only, at most 8192 pixels a side: the whole picture in configuration
// mode, else the frame scaled by PSIZE; then the width limit. The frame stays in camera pixels.
// False for bytes that are no such picture.
bool FormCam::framedPicture(const QByteArray &jpeg, QImage *picture)
{
    const bool whole = config && ui->checkBoxConfig->isChecked();
    QSize size;
    *picture = whole ? CamPicture::framedFromJpeg(jpeg, QRect(), 100, &size)
                     : CamPicture::framedFromJpeg(jpeg, QRect(x, y, w, h), pSize, &size);
    if (!size.isValid())
        return false;
    cameraSize = size;
    if (whole)
        ui->spinBox->setValue(cameraSize.width());
    return true;
}

// The frame on the whole picture shown at scale; a frame not set yet becomes half the
// camera's picture at the same corner.
void FormCam::drawFrame(QImage &picture, double scale)
{
    QPainter painter(&picture);
    QPen pen { QColor(lColor) };
    pen.setWidth(FramePenWidth);
    painter.setPen(pen);
    if (w == 0) {
        painter.drawRect(picture.rect());
        w = cameraSize.width() / 2;
        h = cameraSize.height() / 2;
        showFrame();
        return;
    }
    painter.drawRect(QRectF(x * scale, y * scale, w * scale, h * scale));
}

void FormCam::paintWidget(const QImage &picture)
{
    QImage shown = picture;
    if (!config) {
        const QSize area = ui->scrollArea->size();
        shown = picture.scaled(area.width() - area.width() / 10, area.height() - area.height() / 10,
                               Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    CamPicture::showOn(ui->widget, shown);
}

void FormCam::clearWidgetImage(QWidget *widget)
{
    CamPicture::clearOn(widget);
}

// ---- Stored picture -------------------------------------------------------------------------

// The live picture pauses while the stored one shows.
void FormCam::on_checkBoxFromDb_toggled(bool checked)
{
    showingStored = checked;
    ui->toolButtonUpd->setEnabled(!checked);
    if (checked) {
        cycleTimer->stop();
        showStoredImage(veh);
    } else {
        requestPicture();
    }
}

void FormCam::showStoredImage(QAny v)
{
    clearWidgetImage(ui->widget);
    const qint64 id = v.value(QStringLiteral("ID")).toLongLong();
    if (id < 1)
        return;
    const QAny pictures
        = Pictures::read(id, id > 8 ? Pictures::Source::Archive : Pictures::Source::Lane);
    if (!pictures.contains(imgName))
        return;
    const QImage picture = Pictures::decode(pictures.value(imgName).toString());
    CamPicture::showOn(ui->widget, picture);
}

// ---- Set-up row and frame -------------------------------------------------------------------

// The picture's text shows in the picture's place, so that the pane keeps its height.
void FormCam::on_toolButton_clicked()
{
    const bool showText = ui->textEdit->isHidden();
    ui->scrollArea->setVisible(!showText);
    ui->textEdit->setVisible(showText);
}

void FormCam::on_checkBoxScale_clicked()
{
    ui->spinBox->setEnabled(ui->checkBoxConfig->isChecked());
}

void FormCam::showFrame()
{
    ui->lineEditX->setText(QString::number(x));
    ui->lineEditY->setText(QString::number(y));
    ui->lineEditW->setText(QString::number(w));
    ui->lineEditH->setText(QString::number(h));
}

int FormCam::arrowStep() const
{
    return QGuiApplication::keyboardModifiers() == Qt::ControlModifier ? 100 : 10;
}

// The camera's picture; the widget's size until a picture arrived.
QSize FormCam::frameBounds() const
{
    return cameraSize.isValid() ? cameraSize : ui->widget->size();
}

void FormCam::moveFrame(int dx, int dy)
{
    const QSize bounds = frameBounds();
    if (ui->radioButtonPos->isChecked()) {
        x = qMax(0, x + dx);
        y = qMax(0, y + dy);
        if (x + w > bounds.width())
            x = bounds.width() - w;
        if (y + h > bounds.height())
            y = bounds.height() - h;
    } else {
        w = qMax(MinFrameSide, w + dx);
        h = qMax(MinFrameSide, h + dy);
        if (x + w > bounds.width())
            w = bounds.width() - x;
        if (y + h > bounds.height())
            h = bounds.height() - y;
    }
    showFrame();
}

void FormCam::on_toolButtonUp_clicked()
{
    moveFrame(0, -arrowStep());
}

void FormCam::on_toolButtonDown_clicked()
{
    moveFrame(0, arrowStep());
}

void FormCam::on_toolButtonRight_clicked()
{
    moveFrame(arrowStep(), 0);
}

void FormCam::on_toolButtonLeft_clicked()
{
    moveFrame(-arrowStep(), 0);
}

void FormCam::on_spinBoxScale_valueChanged(int arg1)
{
    pSize = arg1;
}

void FormCam::on_toolButtonSave_2_clicked()
{
    camSett.insert(QStringLiteral("X"), QAny(x));
    camSett.insert(QStringLiteral("Y"), QAny(y));
    camSett.insert(QStringLiteral("W"), QAny(w));
    camSett.insert(QStringLiteral("H"), QAny(h));
    camSett.insert(QStringLiteral("PSIZE"), QAny(pSize));
    emit newCamSett(camSett);
}
