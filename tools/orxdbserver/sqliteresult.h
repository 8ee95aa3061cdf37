#pragma once

#include <QByteArray>
#include <QVector>

// The rows of one query as the protocol sends them, written straight into the JSON text of the
// result object: cells as Windows-1250 bytes, column names as UTF-8.
class SqliteResult
{
public:
    explicit SqliteResult(int error = 0) : m_error(error) { }

    void setColumns(const QVector<QByteArray> &names);
    // One cell of the current row, in the order of the columns.
    void addCell(const char *bytes, int length);
    void addNull();

    int error() const { return m_error; }
    int rowCount() const { return m_columns.isEmpty() ? 0 : m_cells / m_columns.size(); }
    // { "nrows": …, "ncols": …, "data": [ cells row by row ], "schema": [ names ] }
    QByteArray json() const;

private:
    void beginCell();

    int m_error;
    QVector<QByteArray> m_columns;
    int m_cells = 0;
    QByteArray m_data; // the cells, each after ", " but the first
};
