#pragma once

class QAny;

namespace Zuf {

// The result table of one query.
class DBResult
{
public:
    virtual ~DBResult() = default;
    virtual QAny toQAny() const = 0;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    // The cells of one row (a null pointer for an SQL null), or null; valid until the next call.
    virtual const char **row(int index) = 0;
    virtual const char *columnName(int index) const = 0;
    virtual int error() const = 0;
};

} // namespace Zuf
