#pragma once

#include "qany.h"

#include <QString>
#include <QWidget>

class FormDatePeriod;
class FormVehFilter;
class QLayout;
class QTabWidget;
class QTableWidget;

// The frame the record list and the counts page share: the period and the vehicle filter in
// two tabs whose icons show whether each filter is on, a table whose header click names the
// vehicle filter's second column, and a period filter hidden while the page is narrow.
class RecordPage : public QWidget
{
    Q_OBJECT

public:
    ~RecordPage() override;

signals:
    void showVehData(QAny v);
    void showVehDataPrn(QAny v);
    void showPrintVeh(QAny v);
    void newField(QString f);
    void pAct();
    void pActBlock(bool b);

public slots:
    void onFiltChg();
    void onPact();
    void headerClicked(int section);
    void onShowVeh(QAny v);

protected:
    explicit RecordPage(QWidget *parent);

    // Called once the page's form is built: the table gets a clickable header, and the filters
    // go into the layouts of their tabs.
    void setUpFrame(QTableWidget *table, QTabWidget *tabs, QLayout *periodPlace,
                    QLayout *filterPlace);
    void resizeEvent(QResizeEvent *event) override;

    // The period's conditions continued by the vehicle filter's.
    QString filterWhere();
    // The period with times of day, followed by the vehicle filter's lines.
    QString filterDescription();

    // The page is filled from the table now; called before its rows are read.
    void noteShownTable(const QString &table);
    // The page was filled from a table that has gained or lost rows since; false when that
    // cannot be read.
    bool shownTableChanged() const;

    FormVehFilter *vehFilter;
    FormDatePeriod *periodFilter;

private:
    // The number of rows and the highest ID of the table; empty when they could not be read.
    static QString tableState(const QString &table);

    QString shownTable;
    QString shownState;
    QTableWidget *table;
    QTabWidget *tabs;
    QWidget *periodTab;
    QWidget *filterTab;
};
