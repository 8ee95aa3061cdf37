#include "newestrecords.h"

namespace {

// The newest rows looked through before the date index is asked.
const int WindowRowsPerListedRow = 10;

// The matches among the newest rows, by key, stopped at the limit. NOT INDEXED keeps SQLite
// from sorting every match of a wide period found through the date index.
QString newestWindowSql(const QString &columns, const QString &table, const QString &where,
                        int limit)
{
    return QStringLiteral("select %1 from (select * from %2 not indexed where id>=(select "
                          "coalesce(min(id),0) from (select id from %2 order by id desc limit "
                          "%3))) %4 order by id desc limit %5")
        .arg(columns, table, QString::number(limit * WindowRowsPerListedRow), where,
             QString::number(limit));
}

// Every match's key, sorted alone (through the date index where the conditions name a period),
// then the rows of the newest keys.
QString matchedKeysSql(const QString &columns, const QString &table, const QString &where,
                       int limit)
{
    return QStringLiteral("select %1 from %2 where id in (select id from %2 %3 order by id desc "
                          "limit %4) order by id desc")
        .arg(columns, table, where, QString::number(limit));
}

} // namespace

QAny readNewestRecords(const RecordQuery &query, const QString &columns, const QString &table,
                       const QString &where, int limit)
{
    // One pass of arg in each statement: the conditions may hold "%1" typed into a filter.
    const QAny newest = query(newestWindowSql(columns, table, where, limit));
    if (newest.type() != QAny::List || newest.size() >= limit)
        return newest;
    return query(matchedKeysSql(columns, table, where, limit));
}
