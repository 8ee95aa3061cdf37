/*
 * Answers for rows, column names and errors out of a JSON reply, and can write another result into
 * the same form. The cells lie in one flat array, row after row, so row() finds them through the
 * column count. Both counts start at -1, meaning not read yet, and are taken from the JSON when
 * first asked for.
 */
#include "jsondbresult.h"

#include "qany.h"

#include <climits>

namespace Zuf {

JsonDBResult::JsonDBResult(const JsonValue &value)
    : m_value(value), m_rowCount(-1), m_columnCount(-1)
{
}

JsonDBResult::JsonDBResult(DBResult *other)
    : m_value(JsonValue::newObject()), m_rowCount(-1), m_columnCount(-1)
{
    // An error is stored alone, without data or schema, and both counts stay at -1.
    if (other->error() != 0) {
        m_value.setMember("error", JsonValue(other->error()));
        return;
    }
    m_rowCount = other->rowCount();
    m_columnCount = other->columnCount();
    JsonValue data = JsonValue::newArray();
    for (int r = 0; r < m_rowCount; ++r) {
        const char **cells = other->row(r);
        for (int c = 0; c < m_columnCount; ++c)
            data.append(cells && cells[c] ? JsonValue(cells[c]) : JsonValue());
    }
    JsonValue schema = JsonValue::newArray();
    for (int c = 0; c < m_columnCount; ++c) {
        const char *name = other->columnName(c);
        schema.append(name ? JsonValue(name) : JsonValue());
    }
    m_value.setMember("nrows", JsonValue(m_rowCount));
    m_value.setMember("ncols", JsonValue(m_columnCount));
    m_value.setMember("data", data);
    m_value.setMember("schema", schema);
}

JsonDBResult::JsonDBResult(int error)
    : m_value(JsonValue::newObject()), m_rowCount(-1), m_columnCount(-1)
{
    m_value.setMember("error", JsonValue(error));
}

// Converts the whole value first and then replaces its schema list, because the names must be
// decoded as UTF-8. An entry that is not a string keeps its plain conversion.
QAny JsonDBResult::toQAny() const
{
    QAny whole = m_value.toQAny();
    const JsonValue schema = m_value.member("schema");
    if (schema.type() == JsonValue::Array) {
        QAny names(QAny::List);
        for (int c = 0; c < schema.size(); ++c) {
            const JsonValue name = schema.at(c);
            names.append(name.type() == JsonValue::String ? QAny(QString::fromUtf8(name.cString()))
                                                          : name.toQAny());
        }
        whole["schema"] = names;
    }
    return whole;
}

// A missing count gives 0 and leaves the cache at -1, so the next call looks again. A negative
// count is returned as it stands and is also read anew each time.
int JsonDBResult::cachedCount(const char *member, int *cache) const
{
    if (*cache >= 0)
        return *cache;
    const JsonValue count = m_value.member(member);
    if (!count.isValid())
        return 0;
    *cache = count.toInt();
    return *cache;
}

int JsonDBResult::rowCount() const
{
    return cachedCount("nrows", &m_rowCount);
}

int JsonDBResult::columnCount() const
{
    return cachedCount("ncols", &m_columnCount);
}

// The pointers are gathered in m_row, so the next call overwrites the array returned by this one.
const char **JsonDBResult::row(int index)
{
    const JsonValue data = m_value.member("data");
    const int columns = columnCount();
    if (data.type() != JsonValue::Array || index < 0 || index >= rowCount() || columns <= 0)
        return nullptr;
    // The counts come from the peer: no row wider than the cells the reply holds.
    if (columns > data.size())
        return nullptr;
    m_row.assign(size_t(columns), nullptr);
    // With 3 columns, row 2 starts at cell 6 and takes cells 6, 7 and 8. The product is formed in
    // 64 bits because two valid ints can multiply past INT_MAX; cells beyond that limit stay null.
    const qint64 first = qint64(index) * columns;
    for (int c = 0; c < columns; ++c) {
        const qint64 cell = first + c;
        if (cell <= INT_MAX)
            m_row[size_t(c)] = data.at(int(cell)).cString();
    }
    return m_row.data();
}

const char *JsonDBResult::columnName(int index) const
{
    const JsonValue schema = m_value.member("schema");
    if (schema.type() != JsonValue::Array || index < 0 || index >= columnCount())
        return nullptr;
    return schema.at(index).cString();
}

int JsonDBResult::error() const
{
    return m_value.member("error").toInt();
}

} // namespace Zuf
