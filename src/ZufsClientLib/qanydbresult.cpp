#include "qanydbresult.h"

#include <QTextCodec>

#include <climits>

namespace Zuf {

namespace {

QTextCodec *cellCodec()
{
    static QTextCodec *const codec = QTextCodec::codecForName("Windows-1250");
    return codec;
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

// The reader decoded the column names in the code page of the cells: their bytes are read
// again as the UTF-8 they are.
QAnyDBResult::QAnyDBResult(const QAny &value)
    : m_value(value), m_data(value.value(QStringLiteral("data")))
{
    const QAny schema = m_value.value(QStringLiteral("schema"));
    if (schema.type() != QAny::List)
        return;
    QAny names(QAny::List);
    for (int c = 0; c < schema.size(); ++c) {
        const QAny name = schema.value(c);
        if (name.type() != QAny::String) {
            m_names.emplace_back();
            names.append(name);
            continue;
        }
        const QString text = name.toString();
        // An ASCII name reads alike in both; the codec is asked only for the others.
        if (isAscii(text)) {
            m_names.push_back(text.toLatin1());
            names.append(name);
            continue;
        }
        m_names.push_back(cellCodec()->fromUnicode(text));
        names.append(QAny(QString::fromUtf8(m_names.back())));
    }
    m_value.insert(QStringLiteral("schema"), names);
}

QAny QAnyDBResult::toQAny() const
{
    return m_value;
}

int QAnyDBResult::rowCount() const
{
    return int(m_value.value(QStringLiteral("nrows")).toLongLong());
}

int QAnyDBResult::columnCount() const
{
    return int(m_value.value(QStringLiteral("ncols")).toLongLong());
}

const char **QAnyDBResult::row(int index)
{
    const int columns = columnCount();
    if (m_data.type() != QAny::List || index < 0 || index >= rowCount() || columns <= 0)
        return nullptr;
    // The counts come from the peer: no row wider than the cells the reply holds.
    if (columns > m_data.size())
        return nullptr;
    m_cells.assign(size_t(columns), QByteArray());
    m_row.assign(size_t(columns), nullptr);
    const qint64 first = qint64(index) * columns;
    for (int c = 0; c < columns; ++c) {
        const qint64 at = first + c;
        if (at > INT_MAX || at >= m_data.size())
            continue;
        const QAny cell = m_data.value(int(at));
        if (cell.type() == QAny::Null || cell.type() == QAny::Invalid)
            continue;
        m_cells[size_t(c)] = cellCodec()->fromUnicode(cell.toString());
        m_row[size_t(c)] = m_cells[size_t(c)].constData();
    }
    return m_row.data();
}

const char *QAnyDBResult::columnName(int index) const
{
    if (index < 0 || index >= columnCount() || size_t(index) >= m_names.size()
        || m_names[size_t(index)].isNull())
        return nullptr;
    return m_names[size_t(index)].constData();
}

int QAnyDBResult::error() const
{
    return int(m_value.value(QStringLiteral("error")).toLongLong());
}

} // namespace Zuf
