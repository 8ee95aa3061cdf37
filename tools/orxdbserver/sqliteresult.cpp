#include "sqliteresult.h"

#include "jsondbresult.h"
#include "qany.h"

QAny SqliteResult::toQAny() const
{
    // The writer only reads the rows; the row buffer it touches is this result's own.
    return Zuf::JsonDBResult(const_cast<SqliteResult *>(this)).toQAny();
}

int SqliteResult::rowCount() const
{
    return m_columns.isEmpty() ? 0 : m_cells.size() / m_columns.size();
}

const char **SqliteResult::row(int index)
{
    if (index < 0 || index >= rowCount())
        return nullptr;
    m_row.clear();
    for (int c = 0; c < columnCount(); ++c) {
        const QByteArray &cell = m_cells.at(index * columnCount() + c);
        m_row.append(cell.isNull() ? nullptr : cell.constData());
    }
    return m_row.data();
}

const char *SqliteResult::columnName(int index) const
{
    return index >= 0 && index < m_columns.size() ? m_columns.at(index).constData() : nullptr;
}
