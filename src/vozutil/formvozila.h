#pragma once

#include "qany.h"
#include "recordpage.h"

#include <QStringList>

class DialogExtTableFields;
class FormDatePeriod;
class FormVehFilter;
class DialogTableFields;
class QTableWidget;

class QLabel;

namespace Ui {
class FormVozila;
}

// The page "Vozila": the station's finished (orxR.testres) or temporarily saved (orxR.tmpres)
// inspections, newest first, narrowed by the period and vehicle filters, in the chosen columns.
// A row opens its record on the workstation, goes back onto the lane, is printed; the table is
// exported; the stored pictures open after the picture password.
class FormVozila : public RecordPage
{
    Q_OBJECT

public:
    explicit FormVozila(QWidget *parent);
    ~FormVozila() override;

    // Brings the page up; the first call also fills the filter lists 30 ms later.
    void showForm();
    // The picture button follows the configuration rights of the user logged in now.
    void setRights();

    // The stored record with this id, read whole and brought up to the current layout; a
    // shared handle, which callers clone.
    QAny ShowResVeh(int id);
    // Puts a copy of the stored record into a free slot of the chosen lane; true when written.
    bool putVehInTest(QAny veh);

    // The stored record with this id in the table, unpacked and brought up to the current
    // layout; an empty hash when there is none or it could not be read.
    static QAny readStoredRecord(const QString &table, int id);
    // The STATUS cells shown as their texts, each row in its status colour.
    static void showStatusTexts(QTableWidget *tableWidget);

    // At most 300 rows for an administrator logged in now, else 100.
    static int rowLimit();
    // "<shown> od <count>" on the label: the rows shown and the rows of the table that the
    // conditions select; "-" and the reason on the banner when the count could not be read.
    static void showCount(QLabel *label, int shown, const QString &table, const QString &where);
    // The banner's words for a list that was not read: what was shown stays.
    static void sayListUnread();
    // The banner's words for a list read without rows: the period and vehicle filter it was
    // read by, or how to give a registration that finds rows. A list read with rows takes back
    // the words said for the last list without rows: said keeps them between the reads.
    static void sayRowsRead(int rows, FormDatePeriod *period, const FormVehFilter *vehicles,
                            QString *said);
    // False, with the reason on the banner, for a record that could not be read (empty).
    static bool recordWasRead(const QAny &veh);

public slots:
    void onShowVozila();
    void on_pushButtonRef_clicked();
    void on_tableWidget_cellClicked(int row, int column);
    void on_groupBoxCount_toggled(bool arg1);
    void on_toolButtonExp_clicked();
    void on_toolButtonVozTip_clicked();
    void on_pushButtonInTest_clicked();
    void on_toolButtonVid_clicked();
    void onPAct();
    void onPActBlock(bool b);
    void on_toolButtonPrint_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString table() const;
    QStringList columnKeys() const;
    void addToHistory(const QAny &value, const QString &title);
    // The id kept with the row's first item; 0 when the row has none.
    int rowId(int row) const;
    void keepRowIds(const QAny &rows);
    void showRemarkLines();
    QAny currentRecord();
    bool secondLaneFor(const QAny &veh) const;
    void saveSettings();
    void restoreSettings();
    // The filters' panel takes the height of the tab shown, the list the rest.
    void fitFilterPanel();

    Ui::FormVozila *ui;
    DialogTableFields *columnChoice;
    DialogExtTableFields *detailView;
    bool finished;
    bool history;
    // What the banner says of the last list read without rows.
    QString noRowsSaid;
};
