#pragma once

#include "dbresult.h"
#include "qany.h"

#include <QByteArray>

#include <vector>

namespace Zuf {

// A query result read into a QAny {"nrows", "ncols", "data", "schema"} or {"error": code}
// by the ReplyReader: cells in the station's code page, column names in UTF-8.
class QAnyDBResult : public DBResult
{
public:
    explicit QAnyDBResult(const QAny &value);

    QAny toQAny() const override;
    int rowCount() const override;
    int columnCount() const override;
    // The cells as the server sent their bytes.
    const char **row(int index) override;
    const char *columnName(int index) const override;
    int error() const override;

private:
    QAny m_value;
    QAny m_data;
    std::vector<QByteArray> m_names; // UTF-8, as sent
    std::vector<QByteArray> m_cells;
    std::vector<const char *> m_row;
};

} // namespace Zuf
