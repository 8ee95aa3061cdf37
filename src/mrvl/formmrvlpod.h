#pragma once

#include "qany.h"

#include <QString>
#include <QWidget>

namespace Ui {
class FormMrvlPod;
}

// A register code and the abbreviation the user picks it by.
struct MrvlCodeText
{
    int code;
    const char *text;
};

// Kinds of the registration certificate, in the order of the "Vrsta PD" list: the row index is
// the list index, the first row the empty choice.
extern const MrvlCodeText vrstaPdTable[13];

// The register query panel of the register page: the vehicle by plate (plate type from the code
// list orxG.A01VRSTEREGTAB and plate text) or by other data, and below them the register's id of
// the loaded vehicle and the reason of the inspection.
class FormMrvlPod : public QWidget
{
    Q_OBJECT

public:
    explicit FormMrvlPod(QWidget *parent = nullptr);
    ~FormMrvlPod() override;

    // The parameters of the register's vehicle-data call for the current tab (eight String
    // entries); Null, with the reason on the banner, when an input the tab needs is missing.
    QAny getPar();
    // The plate and the register's id from the register data of a record just loaded.
    void setPar(QAny veh);
    void clearPar();
    // The focus goes where the user types the plate.
    void focusPlate();
    // A plate, another search datum or a register id is in the panel.
    bool holdsTypedInput() const;
    QString getMrvlId() const;
    int getRazlogId() const;
    QString getRazlog() const;

public slots:
    void onRefTable();
    void onChange();
    void on_tableWidget_cellClicked(int row, int column);
    void on_lineEditReg_textChanged(QString arg1);

private:
    bool checkPar();
    bool refuse(const char *message);
    QString getFilter() const;
    QString pdtCode() const;
    void saveSettings();
    void restoreSettings();

    Ui::FormMrvlPod *ui;
    int tipTabId = 0;
    QString tipTab;
};
