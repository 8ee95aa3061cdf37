/*
 * Turns one row of a query result into a typed record, matching cells to fields by column name
 * rather than by position. Each constructor lists its fields as pairs of name and pointer and
 * hands the list to fillRecordFromRow, which writes through the pointers. They lead into the
 * record being built, whose start values are already in place by then, and serve only for that
 * call.
 */
#include "zufsadminrecords.h"

#include "dbresult.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace Zuf {

namespace {

// One field of a row record and the column it is read from.
struct RecordColumn
{
    const char *name;
    // Exactly one of text and number is set, by textColumn or intColumn; fillRecordFromRow tests
    // text first and otherwise writes through number.
    std::string *text;
    int *number;
};

RecordColumn textColumn(const char *name, std::string &field)
{
    return { name, &field, nullptr };
}

RecordColumn intColumn(const char *name, int &field)
{
    return { name, nullptr, &field };
}

// The decimal number at the start of a cell; no digits give 0.
int leadingInt(const char *cell)
{
    const long value = std::strtol(cell, nullptr, 10);
    // Clamps instead of wrapping where long is wider than int: "3000000000" gives 2147483647.
    if (value > INT_MAX)
        return INT_MAX;
    return value < INT_MIN ? INT_MIN : int(value);
}

void fillRecordFromRow(DBResult &result, int row, std::initializer_list<RecordColumn> columns)
{
    // A row past the end, such as row 0 of an empty result, leaves the record at its start values,
    // and the caller gets no sign of it.
    if (row >= result.rowCount())
        return;
    const char **cells = result.row(row);
    if (!cells)
        return;
    for (int c = 0; c < result.columnCount(); ++c) {
        const char *name = result.columnName(c);
        if (!name || !cells[c])
            continue;
        // The search goes on after a match. When two result columns share a name, the later one
        // wins unless its cell is NULL. The letter case must match too.
        for (const RecordColumn &column : columns) {
            if (std::strcmp(name, column.name) != 0)
                continue;
            if (column.text)
                *column.text = cells[c];
            else
                *column.number = leadingInt(cells[c]);
        }
    }
}

} // namespace

AdminTerminal::AdminTerminal(DBResult &result, int row)
{
    fillRecordFromRow(result, row,
                      { textColumn("name", name), intColumn("type", type),
                        textColumn("toka_id", toka_id), textColumn("company", company),
                        textColumn("ip_addr", ip_addr), textColumn("access_code", access_code),
                        intColumn("active", active) });
}

AdminTerminalConfig::AdminTerminalConfig(DBResult &result, int row)
{
    fillRecordFromRow(result, row,
                      { intColumn("id", id), intColumn("type", type),
                        textColumn("terminal_name", terminal_name),
                        textColumn("condition", condition), textColumn("config", config),
                        textColumn("data", data) });
}

AdminAccessDef::AdminAccessDef(DBResult &result, int row)
{
    fillRecordFromRow(result, row,
                      { intColumn("code", code), textColumn("description", description),
                        intColumn("flags", flags), textColumn("data", data) });
}

AdminUserAccess::AdminUserAccess(DBResult &result, int row)
{
    fillRecordFromRow(result, row,
                      { intColumn("uid", uid), textColumn("name", name),
                        textColumn("password", password), intColumn("level", level),
                        textColumn("flags", flags), intColumn("active", active) });
}

AdminEvent::AdminEvent(DBResult &result, int row)
{
    fillRecordFromRow(result, row,
                      { textColumn("user", user), textColumn("id_type", id_type),
                        intColumn("finger", finger), textColumn("terminal", terminal),
                        intColumn("timestamp", timestamp), textColumn("description", description),
                        textColumn("access_code", access_code), intColumn("uid", uid) });
}

} // namespace Zuf
