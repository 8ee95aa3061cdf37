#pragma once

#include "dbresult.h"

#include <QByteArray>
#include <QVector>

// The rows of one query as the protocol sends them: cells as Windows-1250 bytes, column
// names as UTF-8.
class SqliteResult : public Zuf::DBResult
{
public:
    explicit SqliteResult(int error = 0) : m_error(error) { }

    void setColumns(const QVector<QByteArray> &names) { m_columns = names; }
    // One cell of the current row; a null array stands for SQL NULL.
    void addCell(const QByteArray &cell) { m_cells.append(cell); }

    QAny toQAny() const override;
    int rowCount() const override;
    int columnCount() const override { return m_columns.size(); }
    const char **row(int index) override;
    const char *columnName(int index) const override;
    int error() const override { return m_error; }

private:
    int m_error;
    QVector<QByteArray> m_columns;
    QVector<QByteArray> m_cells;
    QVector<const char *> m_row;
};
