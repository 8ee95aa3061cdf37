/*
 * Builds a finished inspection record from shared layout fixtures and writes records into a
 * database table, singly or as numbered copies. Both ways take columns and values from
 * storedColumns(), so a record is stored alike whichever is used. The single insert binds one
 * value per column, while the copies come from one recursive SQL statement that computes REGNO,
 * REPNO and TDATE from the copy's number. Table and column names are pasted into the SQL text; the
 * record's values are bound.
 */
#include "recordfixtures.h"

#include "db.h"
#include "docfixtures.h"
#include "record/docrecord.h"
#include "record/vehrecord.h"
#include "record/visrecord.h"
#include "remarkfixtures.h"
#include "util.h"

#include <QStringList>

namespace RecordFixtures {

namespace {

// The record's columns and their stored values, sub-records as INI text; ID left out.
void storedColumns(const QAny &record, QStringList *columns, QVariantList *values)
{
    // Walking the program's column list instead of the record's keys leaves out keys that have no
    // column. A column the record lacks is not named in the insert, so the table's default
    // applies.
    for (const QString &column : vehRecordColumns()) {
        if (column == QLatin1String("ID") || !record.contains(column))
            continue;
        const QAny value = record.value(column);
        *columns << column;
        // An empty text is stored as one; only a Null value becomes SQL NULL.
        if (value.type() == QAny::Hash)
            *values << QVariant(qanyToIniText(value));
        else if (value.type() == QAny::String)
            *values << QVariant(value.toString().isNull() ? QStringLiteral("") : value.toString());
        else
            *values << value.toVariant();
    }
}

} // namespace

QAny finishedCar(int n)
{
    QAny veh = DocFixtures::laneCar().clone();
    veh.insert("ID", QAny(0));
    veh.insert("VER", QAny(5));
    // With n = 12 this is "57-12"; the 57 is the same number GC gets below.
    veh.insert("REPNO", QAny(QStringLiteral("57-%1").arg(n)));
    veh.insert("TDATE", QAny(QStringLiteral("2024-03-05 14:22:10")));
    veh.insert("STIME", QAny(QStringLiteral("14:22:10")));
    veh.insert("ETIME", QAny(QStringLiteral("14:51:02")));
    veh.insert("STATUS", QAny(int(StatusNoDefects)));
    veh.insert("VNUM", QAny(1));
    veh.insert("LINE", QAny(0));
    veh.insert("INSP", QAny(QStringLiteral("Novak Janez")));
    veh.insert("PICT", QAny(QString()));
    veh.insert("XMLF", QAny(QString()));
    veh.insert("GC", QAny(57));
    veh.insert("BRKSTAT", QAny(2));
    veh.insert("EXHSTAT", QAny(2));
    veh.insert("LIGHTSSTAT", QAny(2));
    veh.insert("VISSTAT", QAny(2));
    veh.insert("NOISE", QAny(QString()));
    veh[DocRecord::Column][DocgRecord::Section][DocgRecord::MainInspector]
        = QAny(QStringLiteral("Novak Janez"));
    veh.insert("REMARK", RemarkFixtures::remarksFinished().value("REMARK").clone());
    return veh;
}

int store(DbAccess &db, const QString &table, const QAny &record)
{
    QStringList columns;
    QVariantList values;
    storedColumns(record, &columns, &values);
    // One mark per column, so three columns give "?,?,?". The marks, the column names and the
    // values must stay in the same order.
    const QString marks
        = QStringList(QVector<QString>(columns.size(), QStringLiteral("?")).toList()).join(',');
    if (!db.exec(
            QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(','), marks),
            values))
        return -1;
    // The highest ID is the new row's as long as the table gives rising IDs and nothing else
    // inserts between the two statements.
    const QAny rows = db.query(QStringLiteral("select max(ID) as ID from %1").arg(table));
    return int(rows.value(0).value("ID").toLongLong());
}

namespace {

// count copies of the record in one statement, numbered i = 1 to count, TDATE given by an
// expression of i and its bound values.
bool storeNumbered(DbAccess &db, const QString &table, const QAny &record, int count,
                   const QString &dateExpression, const QVariantList &dateValues)
{
    QStringList columns;
    QVariantList values;
    storedColumns(record, &columns, &values);
    QStringList expressions;
    // The count is bound first because its mark, in "where i<?", stands before those of the select
    // list. With count 3 the recursion gives i = 1, 2 and 3; the starting row is there even for a
    // count below 1.
    QVariantList bound { count };
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i] == QLatin1String("REGNO")) {
            expressions << QStringLiteral("'LJ '||i");
        } else if (columns[i] == QLatin1String("REPNO")) {
            expressions << QStringLiteral("'57-'||i");
        } else if (columns[i] == QLatin1String("TDATE")) {
            expressions << dateExpression;
            // The record's own TDATE in values[i] is passed over here. dateValues must hold one
            // value for each mark in dateExpression, or the later columns get the wrong values.
            bound << dateValues;
        } else {
            expressions << QStringLiteral("?");
            bound << values[i];
        }
    }
    return db.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n "
                                  "where i<?) insert into %1 (%2) select %3 from n")
                       .arg(table, columns.join(','), expressions.join(',')),
                   bound);
}

} // namespace

bool storeCopies(DbAccess &db, const QString &table, const QAny &record, int count)
{
    // For a TDATE of 2024-03-05 14:22:10, copy 3 gets the modifier "+3 minutes" and so 14:25:10.
    return storeNumbered(db, table, record, count,
                         QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', ?, '+'||i||' minutes')"),
                         { record.value(QStringLiteral("TDATE")).toString() });
}

bool storeOverDays(DbAccess &db, const QString &table, const QAny &record, int count, int days)
{
    // With count 100 and days 10, copy 1 is (100-1)*10/100 = 9.9 days old and copy 100 is dated
    // now. The 1.0 keeps the division from dropping the fraction.
    return storeNumbered(
        db, table, record, count,
        QStringLiteral("case when i%97=0 then datetime('now','localtime','-400 days') else "
                       "datetime('now','localtime',-((?-i)*?*1.0/?)||' days') end"),
        { count, days, count });
}

} // namespace RecordFixtures
