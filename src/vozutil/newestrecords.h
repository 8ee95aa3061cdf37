#pragma once

#include "qany.h"

#include <QString>

#include <functional>

// The newest stored records that meet a list's conditions: what "select COLUMNS from TABLE
// WHERE order by id desc limit LIMIT" answers, read without walking or sorting the whole table
// of a station with years of records. The newest rows are looked through first (by key, a few
// times the limit); only where they hold fewer matches than the limit are the matches found
// through the date index, their keys sorted alone.
//
//     const QAny rows = readNewestRecords(
//         [](const QString &sql) { return dbAccess()->answeredQuery(sql); },
//         QStringLiteral("ID,REGNO"), QStringLiteral("orxR.testres"), where, 100);
//
// The where text is the list's own conditions ("where ..." or empty). The answer is the
// query's: a List of rows, or the first failed read's answer as it came.
using RecordQuery = std::function<QAny(const QString &sql)>;
QAny readNewestRecords(const RecordQuery &query, const QString &columns, const QString &table,
                       const QString &where, int limit);
