#pragma once

#include "qany.h"

#include <QWidget>

namespace Ui {
class FormCamCfg;
}

// The settings panel of one camera. The password field starts empty: a stored password is
// never shown, and leaving the field empty keeps it.
class FormCamCfg : public QWidget
{
    Q_OBJECT

public:
    explicit FormCamCfg(QWidget *parent);
    ~FormCamCfg() override;

    void setCamSett(QAny entry);
    // Writes the panel's fields into the entry (shared: the caller's value changes).
    void getCamSett(QAny entry);

public slots:
    void on_toolButtonCol1_clicked();

private:
    Ui::FormCamCfg *ui;
};
