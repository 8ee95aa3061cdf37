/*
 * Builds a query's reply as JSON text while its rows are being read. Cells are escaped and
 * appended to one buffer in row order, with nothing marking where a row ends; the column names set
 * beforehand give the row length. At the end json() wraps both lists in the result object.
 */
#include "sqliteresult.h"

namespace {

// What a byte becomes inside a JSON text: itself (0) or the letter of its short escape, 'u'
// for the \u00XX form. The escapes are json-c's, so the peer sees what it always saw.
struct EscapeTable
{
    char escape[256] = {};
    EscapeTable()
    {
        // All control characters get the long form first; the lines below then replace it for
        // those that have a short one.
        for (int c = 0; c < 0x20; ++c)
            escape[c] = 'u';
        escape[uchar('\b')] = 'b';
        escape[uchar('\f')] = 'f';
        escape[uchar('\n')] = 'n';
        escape[uchar('\r')] = 'r';
        escape[uchar('\t')] = 't';
        escape[uchar('"')] = '"';
        escape[uchar('\\')] = '\\';
        escape[uchar('/')] = '/';
    }
};

const EscapeTable &escapes()
{
    static const EscapeTable table;
    return table;
}

// Copies unescaped stretches whole and breaks them only at a byte that needs an escape. For a"b
// the quote at index 1 flushes a, adds \" and sets run to 2; the append after the loop brings b.
// Bytes from 0x80 up pass unchanged, whatever their encoding.
void appendString(QByteArray &text, const char *bytes, int length)
{
    static const char hex[] = "0123456789abcdef";
    const EscapeTable &table = escapes();
    text.append('"');
    int run = 0; // first byte not appended yet
    for (int i = 0; i < length; ++i) {
        const char escape = table.escape[uchar(bytes[i])];
        if (!escape)
            continue;
        text.append(bytes + run, i - run);
        run = i + 1;
        if (escape == 'u') {
            const char unicode[] = { '\\', 'u', '0', '0', hex[uchar(bytes[i]) >> 4],
                                     hex[uchar(bytes[i]) & 0xf] };
            text.append(unicode, int(sizeof unicode));
        } else {
            text.append('\\').append(escape);
        }
    }
    text.append(bytes + run, length - run);
    text.append('"');
}

void appendArray(QByteArray &text, const QByteArray &items)
{
    text.append(items.isEmpty() ? "[ ]" : "[ ");
    if (!items.isEmpty())
        text.append(items).append(" ]");
}

} // namespace

void SqliteResult::setColumns(const QVector<QByteArray> &names)
{
    m_columns = names;
}

void SqliteResult::beginCell()
{
    if (m_cells++ > 0)
        m_data.append(", ", 2);
}

void SqliteResult::addCell(const char *bytes, int length)
{
    beginCell();
    appendString(m_data, bytes, length);
}

void SqliteResult::addNull()
{
    beginCell();
    m_data.append("null", 4);
}

// The row count is cells divided by columns, so 6 cells under 3 columns make 2 rows; a result
// without columns reports 0.
QByteArray SqliteResult::json() const
{
    QByteArray schema;
    for (const QByteArray &name : m_columns) {
        // Even an empty name adds its two quotes, so schema is empty only before the first name.
        if (!schema.isEmpty())
            schema.append(", ", 2);
        appendString(schema, name.constData(), name.size());
    }
    QByteArray text;
    text.reserve(m_data.size() + schema.size() + 64);
    text.append("{ \"nrows\": ").append(QByteArray::number(rowCount()));
    text.append(", \"ncols\": ").append(QByteArray::number(m_columns.size()));
    text.append(", \"data\": ");
    appendArray(text, m_data);
    text.append(", \"schema\": ");
    appendArray(text, schema);
    text.append(" }");
    return text;
}
