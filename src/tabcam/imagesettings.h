#pragma once

#include <QDialog>
#include <QImageEncoderSettings>

class QCameraImageCapture;
class QComboBox;

namespace Ui {
class ImageSettingsUi;
}

// Still-image resolution, format and quality from what the capture offers; the first entry of
// each list leaves the choice to the backend.
class ImageSettings : public QDialog
{
    Q_OBJECT

public:
    ImageSettings(QCameraImageCapture *imageCapture, QWidget *parent = nullptr);
    ~ImageSettings() override;

    QImageEncoderSettings chosenImageSettings() const;
    void presetImageSettings(const QImageEncoderSettings &settings);

    // The first entry whose data equals the value becomes current; none: unchanged.
    static void selectItemByData(QComboBox *box, const QVariant &value);

protected:
    void changeEvent(QEvent *event) override;

private:
    Ui::ImageSettingsUi *ui;
    QCameraImageCapture *imageCapture;
};
