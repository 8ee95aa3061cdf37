#pragma once

#include "dbresult.h"
#include "jsonvalue.h"

#include <vector>

namespace Zuf {

// A query result over its JSON form {"nrows", "ncols", "data", "schema"} or {"error": code}.
class JsonDBResult : public DBResult
{
public:
    explicit JsonDBResult(const JsonValue &value);
    // Writes the JSON form of any result.
    explicit JsonDBResult(DBResult *other);
    explicit JsonDBResult(int error);

    // Cells are decoded from Windows-1250, column names from UTF-8.
    QAny toQAny() const override;
    int rowCount() const override;
    int columnCount() const override;
    const char **row(int index) override;
    const char *columnName(int index) const override;
    int error() const override;

    const JsonValue &value() const { return m_value; }

private:
    int cachedCount(const char *member, int *cache) const;

    JsonValue m_value;
    std::vector<const char *> m_row;
    mutable int m_rowCount;
    mutable int m_columnCount;
};

} // namespace Zuf
