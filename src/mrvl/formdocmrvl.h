#pragma once

#include "qany.h"

#include <QWidget>

class QHeaderView;
class QTableWidget;

namespace Ui {
class FormDocMrvl;
}

// One row of a register field table: the register's element name (the key in DOC/XMLPOD), the
// row's label and the code of the field on the registration certificate or a note (UTF-8).
struct MrvlField
{
    const char *name;
    const char *label;
    const char *code;
};

// The rows of the tabs "Podatki", "Meritve" and "Dodatno", each ended by a row with an empty
// name.
extern const MrvlField mrvlFieldsPod[55];
extern const MrvlField mrvlFieldsData[15];
extern const MrvlField mrvlFieldsDod[32];

// The read-only view of a record's register data (DOC/XMLPOD): three field tables, the valid
// and the last technical inspection with a banner note on the inspection date, the conversions
// button and, for administrators, a tree of the records shown. While hidden it ignores the
// records handed to it, so a host hands the current record again after showing it.
class FormDocMrvl : public QWidget
{
    Q_OBJECT

public:
    explicit FormDocMrvl(QWidget *parent = nullptr);
    ~FormDocMrvl() override;

    // The tree of records shown is for administrators only; hidden, it is emptied. Hosts call
    // this at every login.
    void setRights(bool admin);

signals:
    void pAct();

public slots:
    void onShowVeh(QAny v);
    void onShowVehDodatno(QAny v);
    void on_toolButtonPredelava_clicked();
    void onSectionResized(int logicalIndex, int oldSize, int newSize);

private:
    void fillFieldTable(QTableWidget *table, const QAny &v, const MrvlField *fields);
    void showRows(QTableWidget *table, const QAny &rows, const QStringList &keys);
    void showDodatno();
    void showTehPregled();
    void announceInspectionDate(const QAny &pod, bool withLastInspection);
    void updatePredelavaButton();
    void addToTree(const QAny &v);
    void saveSettings();
    void restoreSettings();

    Ui::FormDocMrvl *ui;
    QAny veh;
    QHeaderView *hdrPod;
    QHeaderView *hdrData;
};
