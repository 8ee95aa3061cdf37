#include "tablesight.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>

void keepOneRowInSight(QTableWidget *table)
{
    if (table->rowCount() == 0)
        return;
    table->ensurePolished();
    const int header
        = table->horizontalHeader()->isHidden() ? 0 : table->horizontalHeader()->sizeHint().height();
    const int bar = table->horizontalScrollBar()->sizeHint().height();
    table->setMinimumHeight(header + table->rowHeight(0) + bar + 2 * table->frameWidth());
}

void keepRowsLow(QTableWidget *table)
{
    table->setStyleSheet(table->styleSheet()
                         + QStringLiteral("QTableWidget::item { padding-top: 2px; "
                                          "padding-bottom: 2px; }"));
}
