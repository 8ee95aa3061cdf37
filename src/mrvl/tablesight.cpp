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
    // A table whose columns fit its width shows no horizontal scroll bar.
    const bool scrolls = table->horizontalHeader()->length() > table->viewport()->width();
    const int bar = scrolls ? table->horizontalScrollBar()->sizeHint().height() : 0;
    table->setMinimumHeight(header + table->rowHeight(0) + bar + 2 * table->frameWidth());
}

void keepRowsLow(QTableWidget *table)
{
    // The headers would keep the program's larger font, and the rows the row header's height.
    table->verticalHeader()->setMinimumSectionSize(table->fontMetrics().height());
    table->setStyleSheet(
        table->styleSheet()
        + QStringLiteral("QTableWidget::item { padding-left: 3px; padding-top: 2px; "
                         "padding-bottom: 2px; }"
                         "QHeaderView { font-size: %1pt; }")
              .arg(table->font().pointSize()));
}
