#pragma once

#include <QAudioEncoderSettings>
#include <QDialog>
#include <QVideoEncoderSettings>

class QComboBox;
class QMediaRecorder;

namespace Ui {
class VideoSettingsUi;
}

// Audio and video encoder settings and the container of a media recorder, from what it offers.
class VideoSettings : public QDialog
{
    Q_OBJECT

public:
    VideoSettings(QMediaRecorder *mediaRecorder, QWidget *parent = nullptr);
    ~VideoSettings() override;

    QAudioEncoderSettings chosenAudioSettings() const;
    void presetAudioSettings(const QAudioEncoderSettings &settings);
    QVideoEncoderSettings chosenVideoSettings() const;
    void presetVideoSettings(const QVideoEncoderSettings &settings);
    QString chosenContainer() const;
    void presetContainer(const QString &name);

    // The first entry whose rate is fuzzily equal to the rate (0.0 for an entry without one)
    // becomes current; none: unchanged.
    static void selectFrameRate(QComboBox *box, double rate);

protected:
    void changeEvent(QEvent *event) override;

private:
    Ui::VideoSettingsUi *ui;
    QMediaRecorder *mediaRecorder;
};
