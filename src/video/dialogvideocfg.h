#pragma once

#include "configsetting.h"
#include "qany.h"

#include <QDialog>

class FormCamCfg;

namespace Ui {
class DialogVideoCfg;
}

// Edits the station's camera settings CAMSETT: a panel per camera (six shown), pictures on or
// off for the station, closing without pictures, and a test view on the live cameras.
class DialogVideoCfg : public QDialog
{
    Q_OBJECT

public:
    explicit DialogVideoCfg(QWidget *parent);
    ~DialogVideoCfg() override;

    void init();
    FormCamCfg *panel(int camera) const { return panels[camera - 1]; }
    // Escape and the close button ask before edited settings are dropped.
    void reject() override;

public slots:
    void on_toolButtonUpd_clicked();
    void on_toolButtonTest_clicked();

private:
    int testKind() const;
    QAny editedRecord() const;
    bool save();

    Ui::DialogVideoCfg *ui;
    // CAMSETT as read: saved over only when read, and only over what was read.
    ConfigSetting m_stored;
    QAny record;
    // The settings as the panels showed them after reading or saving.
    QString shownSettings;
    FormCamCfg *panels[8];
};
