/*
 * Offers the audio codecs, sample rates, video codecs, resolutions, frame rates and containers
 * that a media recorder supports, and turns the selection into encoder settings. The constructor
 * puts the value itself into each entry's data, apart from the label. The preset methods search
 * that data and the chosen methods convert it back, so both sides must agree on its type. Nothing
 * is applied to the recorder here: the caller takes the results and sets them. The recorder is
 * read again by the chosen methods and must still exist then.
 */
#include "videosettings.h"

#include "tabcam/imagesettings.h"
#include "ui_videosettings.h"

#include <QComboBox>
#include <QMediaRecorder>

VideoSettings::VideoSettings(QMediaRecorder *mediaRecorder, QWidget *parent)
    : QDialog(parent), ui(new Ui::VideoSettingsUi), mediaRecorder(mediaRecorder)
{
    ui->setupUi(this);
    ui->audioCodecBox->addItem(tr("Default audio codec"), QVariant(QString()));
    for (const QString &codec : mediaRecorder->supportedAudioCodecs())
        ui->audioCodecBox->addItem(codec + QStringLiteral(": ")
                                       + mediaRecorder->audioCodecDescription(codec),
                                   QVariant(codec));
    for (int rate : mediaRecorder->supportedAudioSampleRates())
        ui->audioSampleRateBox->addItem(QString::number(rate), QVariant(rate));
    // The slider position is the numeric value of QMultimedia::EncodingQuality, from
    // VeryLowQuality at 0 up to VeryHighQuality, so the casts in the chosen and preset methods
    // need no table.
    ui->audioQualitySlider->setRange(0, int(QMultimedia::VeryHighQuality));
    ui->videoCodecBox->addItem(tr("Default video codec"), QVariant(QString()));
    for (const QString &codec : mediaRecorder->supportedVideoCodecs())
        ui->videoCodecBox->addItem(codec + QStringLiteral(": ")
                                       + mediaRecorder->videoCodecDescription(codec),
                                   QVariant(codec));
    ui->videoQualitySlider->setRange(0, int(QMultimedia::VeryHighQuality));
    ui->videoResolutionBox->addItem(tr("Default"));
    for (const QSize &size : mediaRecorder->supportedResolutions())
        ui->videoResolutionBox->addItem(
            QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QVariant(size));
    ui->videoFramerateBox->addItem(tr("Default"));
    // The label is rounded to two decimals while the data keeps the full rate: 30000/1001 shows as
    // 29.97 but is handed on unrounded.
    for (qreal rate : mediaRecorder->supportedFrameRates())
        ui->videoFramerateBox->addItem(QStringLiteral("%1").arg(rate, 0, 'f', 2),
                                       QVariant(double(rate)));
    ui->containerFormatBox->addItem(tr("Default container"), QVariant(QString()));
    for (const QString &format : mediaRecorder->supportedContainers())
        ui->containerFormatBox->addItem(format + QLatin1Char(':')
                                            + mediaRecorder->containerDescription(format),
                                        QVariant(format));
}

VideoSettings::~VideoSettings()
{
    delete ui;
}

void VideoSettings::changeEvent(QEvent *event)
{
    // The base class handles the event first; the form's own texts are then set again in the new
    // language.
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

QAudioEncoderSettings VideoSettings::chosenAudioSettings() const
{
    // A copy of the recorder's settings, so fields without a control here, such as the bit rate or
    // channel count, pass through unchanged.
    QAudioEncoderSettings settings = mediaRecorder->audioSettings();
    settings.setCodec(ui->audioCodecBox->currentData().toString());
    settings.setQuality(QMultimedia::EncodingQuality(ui->audioQualitySlider->value()));
    settings.setSampleRate(ui->audioSampleRateBox->currentData().toInt());
    return settings;
}

void VideoSettings::presetAudioSettings(const QAudioEncoderSettings &settings)
{
    ImageSettings::selectItemByData(ui->audioCodecBox, QVariant(settings.codec()));
    ImageSettings::selectItemByData(ui->audioSampleRateBox, QVariant(settings.sampleRate()));
    ui->audioQualitySlider->setValue(int(settings.quality()));
}

QVideoEncoderSettings VideoSettings::chosenVideoSettings() const
{
    QVideoEncoderSettings settings = mediaRecorder->videoSettings();
    settings.setCodec(ui->videoCodecBox->currentData().toString());
    settings.setQuality(QMultimedia::EncodingQuality(ui->videoQualitySlider->value()));
    settings.setResolution(ui->videoResolutionBox->currentData().toSize());
    // The default entry has no data and converts to 0.0, the value QVideoEncoderSettings itself
    // has while no frame rate is set.
    settings.setFrameRate(ui->videoFramerateBox->currentData().toDouble());
    return settings;
}

void VideoSettings::presetVideoSettings(const QVideoEncoderSettings &settings)
{
    ImageSettings::selectItemByData(ui->videoCodecBox, QVariant(settings.codec()));
    ImageSettings::selectItemByData(ui->videoResolutionBox, QVariant(settings.resolution()));
    ui->videoQualitySlider->setValue(int(settings.quality()));
    selectFrameRate(ui->videoFramerateBox, settings.frameRate());
}

void VideoSettings::selectFrameRate(QComboBox *box, double rate)
{
    for (int i = 0; i < box->count(); ++i) {
        const double entry = box->itemData(i).toDouble();
        // The comparison is relative, to about twelve digits. A rate of 0.0 therefore matches the
        // default entry, as 0 <= 0 holds, while 30.0 against 0.0 does not. A rounded 29.97 does
        // not match an entry of 30000/1001, since they differ by about 0.00003.
        if (qFuzzyCompare(entry, rate)) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

QString VideoSettings::chosenContainer() const
{
    return ui->containerFormatBox->currentData().toString();
}

void VideoSettings::presetContainer(const QString &name)
{
    ImageSettings::selectItemByData(ui->containerFormatBox, QVariant(name));
}
