/*
 * Fills a form with the codecs and resolutions a still-image capture supports, then carries
 * settings into and out of it. Each combo box entry holds its value as item data: a preset looks
 * the value up there, and the chosen settings are read back from the current entry. The capture is
 * used again after construction, so it must outlive any such read.
 */
#include "imagesettings.h"

#include "ui_imagesettings.h"

#include <QCameraImageCapture>
#include <QComboBox>

ImageSettings::ImageSettings(QCameraImageCapture *imageCapture, QWidget *parent)
    : QDialog(parent), ui(new Ui::ImageSettingsUi), imageCapture(imageCapture)
{
    ui->setupUi(this);
    ui->imageCodecBox->addItem(tr("Privzeti format slike"), QVariant(QString()));
    for (const QString &codec : imageCapture->supportedImageCodecs())
        ui->imageCodecBox->addItem(codec + QStringLiteral(": ")
                                       + imageCapture->imageCodecDescription(codec),
                                   QVariant(codec));
    ui->imageQualitySlider->setRange(0, int(QMultimedia::VeryHighQuality));
    // Carries no data, so currentData().toSize() gives an invalid QSize for this entry, which
    // stands for no chosen resolution.
    ui->imageResolutionBox->addItem(tr("Privzeta rezolucija"));
    for (const QSize &size : imageCapture->supportedResolutions())
        ui->imageResolutionBox->addItem(
            QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QVariant(size));
}

ImageSettings::~ImageSettings()
{
    delete ui;
}

void ImageSettings::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void ImageSettings::selectItemByData(QComboBox *box, const QVariant &value)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i) == value) {
            box->setCurrentIndex(i);
            return;
        }
}

QImageEncoderSettings ImageSettings::chosenImageSettings() const
{
    // Starts from the capture's present settings so that fields the form does not show, such as
    // extra encoding options, keep their values.
    QImageEncoderSettings settings = imageCapture->encodingSettings();
    settings.setCodec(ui->imageCodecBox->currentData().toString());
    settings.setQuality(QMultimedia::EncodingQuality(ui->imageQualitySlider->value()));
    settings.setResolution(ui->imageResolutionBox->currentData().toSize());
    return settings;
}

void ImageSettings::presetImageSettings(const QImageEncoderSettings &settings)
{
    selectItemByData(ui->imageCodecBox, QVariant(settings.codec()));
    selectItemByData(ui->imageResolutionBox, QVariant(settings.resolution()));
    ui->imageQualitySlider->setValue(int(settings.quality()));
}
