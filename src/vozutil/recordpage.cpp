/*
 * Turns a period filter and a vehicle filter into one condition and one description for a page
 * with a table, and remembers the state of the database table that filled the page. setUpFrame has
 * to run before the filters or the table are used, since the constructor leaves those pointers
 * null. An action in either filter is passed on as the page's own pAct and refreshes the tab
 * icons.
 */
#include "recordpage.h"

#include "db.h"
#include "formdateperiod.h"
#include "formvehfilter.h"
#include "globals.h"
#include "util.h"

#include <QHeaderView>
#include <QLayout>
#include <QTabWidget>
#include <QTableWidget>

RecordPage::RecordPage(QWidget *parent)
    : QWidget(parent),
      vehFilter(nullptr),
      periodFilter(nullptr),
      table(nullptr),
      tabs(nullptr),
      periodTab(nullptr),
      filterTab(nullptr)
{
}

RecordPage::~RecordPage()
{
    // Deleting it here also takes it out of its parent's child list, so it is not deleted a second
    // time with the child widgets.
    delete periodFilter;
}

void RecordPage::setUpFrame(QTableWidget *table, QTabWidget *tabs, QLayout *periodPlace,
                            QLayout *filterPlace)
{
    this->table = table;
    this->tabs = tabs;
    // Each layout has to sit on the tab's page itself: onFiltChg looks these widgets up with
    // indexOf, which finds only the pages.
    periodTab = periodPlace->parentWidget();
    filterTab = filterPlace->parentWidget();

    auto *header = new QHeaderView(Qt::Horizontal, table);
    // A header view made by hand is not clickable by default, and sectionClicked would not come.
    header->setSectionsClickable(true);
    table->setHorizontalHeader(header);
    connect(header, &QHeaderView::sectionClicked, this, &RecordPage::headerClicked);

    periodFilter = new FormDatePeriod(this);
    // Slots run in the order they are connected, so the page's pAct goes out before the icons
    // change.
    connect(periodFilter, &FormDatePeriod::pAct, this, &RecordPage::onPact);
    connect(periodFilter, &FormDatePeriod::pAct, this, &RecordPage::onFiltChg);
    vehFilter = new FormVehFilter(this);
    connect(vehFilter, &FormVehFilter::pAct, this, &RecordPage::onPact);
    connect(vehFilter, &FormVehFilter::pAct, this, &RecordPage::onFiltChg);
    connect(this, &RecordPage::newField, vehFilter, &FormVehFilter::onNewField);
    periodPlace->addWidget(periodFilter);
    filterPlace->addWidget(vehFilter);
}

void RecordPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    periodFilter->followHostWidth(width());
}

QString RecordPage::filterWhere()
{
    return vehFilter->getWhere(periodFilter->getTestWhere());
}

QString RecordPage::filterDescription()
{
    return periodFilter->getDescription(true) + vehFilter->getDescription();
}

QString RecordPage::tableState(const QString &table)
{
    // A count(*) alone counts the cells of the smallest index's pages, not every row.
    const QAny rows = dbAccess()->answeredQuery(
        QStringLiteral("select (select count(*) from %1) as CNT, (select max(ID) from %1) as TOP")
            .arg(table));
    // With 120 rows and a highest ID of 134 the state is "120/134". Deleting a row gives
    // "119/134"; a row deleted and one added give "120/135", which the count alone would miss. A
    // row edited in place leaves it as it was.
    if (rows.type() != QAny::List || rows.size() != 1)
        return QString();
    const QAny row = rows.value(0);
    return row.value(QStringLiteral("CNT")).toString() + QLatin1Char('/')
        + row.value(QStringLiteral("TOP")).toString();
}

void RecordPage::noteShownTable(const QString &table)
{
    shownTable = table;
    // Taken before the rows are read, so that a row added meanwhile counts as a change instead of
    // going unnoticed.
    shownState = tableState(table);
}

bool RecordPage::shownTableChanged() const
{
    if (shownTable.isEmpty())
        return false;
    const QString state = tableState(shownTable);
    // If the state could not be read when the page was filled, the first one that can be read
    // counts as a change.
    return !state.isEmpty() && state != shownState;
}

void RecordPage::onFiltChg()
{
    tabs->setTabIcon(tabs->indexOf(filterTab), FormVehFilter::stateIcon(vehFilter->isFilterOn()));
    tabs->setTabIcon(tabs->indexOf(periodTab),
                     FormVehFilter::stateIcon(periodFilter->isFilterOn()));
}

void RecordPage::onPact()
{
    emit pAct();
}

void RecordPage::headerClicked(int section)
{
    // Goes out for a section without a header item too; only newField needs the item.
    emit pAct();
    // The column's key: the vehicle filter takes it as a column name.
    if (table->horizontalHeaderItem(section))
        emit newField(headerKey(table, section));
}

void RecordPage::onShowVeh(QAny v)
{
    vehFilter->setRegNo(v.value(QStringLiteral("REGNO")).toString());
    emit showPrintVeh(v);
}
