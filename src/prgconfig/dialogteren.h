#pragma once

#include "settingsfile.h"

#include <QDialog>

namespace Ui {
class DialogTeren;
}

// The switch between the network and the field edition (TEREN/ON of the settings file, read at
// start-up) and the two transfers between them. A switch takes effect by the restart that the
// dialog's deletion starts.
class DialogTeren : public QDialog
{
    Q_OBJECT

public:
    explicit DialogTeren(QWidget *parent);
    ~DialogTeren() override;

public slots:
    void on_pushButtonTerenOn_clicked();
    void on_pushButtonTerenOff_clicked();
    void on_pushButtonTbl_clicked();
    void on_pushButtonImport_clicked();

private:
    bool readEdition();
    void updateButtons();
    void switchEdition(bool field);
    void restartIfChanged();

    Ui::DialogTeren *ui;
    // TEREN/ON as read or last stored.
    ReadSettings m_edition;
    bool m_fieldAtOpening = false;
    bool m_fieldNow = false;
    bool m_switched = false;
};
