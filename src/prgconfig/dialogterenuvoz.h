#pragma once

#include "qany.h"

#include <QDialog>
#include <QSet>
#include <QString>

class FormDatePeriod;
class FormVehFilter;
class QCloseEvent;

namespace Ui {
class DialogTerenUvoz;
}

// The inspections finished in the field edition (the local orxR.testres), listed by period and
// vehicle filter;
// each is copied into the main database once, keyed by its report number, however often the
// import runs or is cut; the field copies of imported rows can then be deleted.
class DialogTerenUvoz : public QDialog
{
    Q_OBJECT

public:
    explicit DialogTerenUvoz(QWidget *parent);
    ~DialogTerenUvoz() override;

    bool isImporting() const { return m_importing; }

public slots:
    void on_pushButtonRef_clicked();
    void on_pushButtonImport_clicked();
    void on_toolButtonDelete_clicked();
    void on_toolButtonExp_clicked();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QString filterWhere() const;
    // The field rows the filter lists; Null when they could not be read.
    QAny candidates() const;
    // The field file's newest listed records of these columns.
    QAny fieldRecords(const QString &columns, const QString &where) const;
    // What the main database's archive holds within the period.
    struct ServerArchive
    {
        QSet<QString> numbers; // REPNO
        QSet<QString> inspections; // REPNO, REGNO and TDATE
    };
    // False when the archive could not be read.
    bool readServerArchive(ServerArchive &archive) const;
    void importRows();
    enum class Copy { Added, NotAdded, Unknown };
    Copy copyRow(const QAny &row, const QStringList &mainColumns);
    void setBusy(bool busy);

    Ui::DialogTerenUvoz *ui;
    FormDatePeriod *m_period;
    FormVehFilter *m_vehicles;
    int m_limit = 1000;
    bool m_importing = false;
    bool m_stop = false;
};
