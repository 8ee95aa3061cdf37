#include "dialogtblexport.h"

#include "util.h"

#include <QDialogButtonBox>
#include <QTableWidget>
#include <QVBoxLayout>

// The keys P1 .. Pn that the rows of the table use, in column order.
static QStringList exportColumns(const QAny &table)
{
    int columns = 0;
    for (int row = 0; row < table.size(); ++row)
        columns = qMax(columns, table.value(row).size());
    QStringList keys;
    for (int col = 1; col <= columns; ++col)
        keys << QStringLiteral("P%1").arg(col);
    return keys;
}

DialogTblExport::DialogTblExport(QWidget *parent, Qt::WindowFlags flags, QAny table)
    : QDialog(parent, flags), m_table(table.clone()), m_view(new QTableWidget(this))
{
    setWindowTitle(tr("Izvoz tabele"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    qanyToTable(m_table, m_view, exportColumns(m_table));
    m_view->resizeColumnsToContents();
}
