#pragma once

#include "qany.h"
#include "recordpage.h"

#include <QStringList>

namespace Ui {
class FormStat;
}

// The page "Statistika": finished inspections with a report number counted per category and
// per result and failed stage, within the period and vehicle filters, closed by "SKUPAJ".
class FormStat : public RecordPage
{
    Q_OBJECT

public:
    explicit FormStat(QWidget *parent);
    ~FormStat() override;

    void showForm();

    // The LIKE pattern of a stored category: "Č" (else "Š") and then "č" (else "š") become "%".
    static QString categoryPattern(QString name);
    // The ten column headers, which are also the keys of the counts.
    static const QStringList &columnHeaders();

public slots:
    void onShowStat();
    void on_pushButtonRef_clicked();
    void on_tableWidget_cellClicked(int row, int column);
    void on_toolButtonExp_clicked();
    void on_pushButtonStat_clicked();
    void on_toolButtonExpStat_clicked();

private:
    // The nine counts of a row whose conditions are where (empty for the whole table).
    // Null when one of them could not be read.
    QAny countRow(const QString &name, const QString &where);
    // The rows of every category and the total; Null when a read failed.
    QAny readCounts(const QString &where);

    Ui::FormStat *ui;
};
