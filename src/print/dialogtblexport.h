#pragma once

#include "qany.h"

#include <QDialog>

class QTableWidget;

// Shows a table given as a List of Hash rows (keys P1, P2, ...) for export; keeps its own copy.
class DialogTblExport : public QDialog
{
    Q_OBJECT

public:
    DialogTblExport(QWidget *parent, Qt::WindowFlags flags, QAny table);

    QAny table() const { return m_table; }

private:
    QAny m_table;
    QTableWidget *m_view;
};
