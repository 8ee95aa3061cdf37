/*
 * Checks how a JSON query result is read as rows and columns, turned into a QAny and written out
 * again. Each test parses a JSON text, wraps it in a JsonDBResult and compares what the accessors
 * return; the helpers flatten a row into one line of text, so a missing row and a null cell can be
 * told apart. The cells lie in one flat array, row after row, and the counts decide where a row
 * starts. Counts, row buffer and JSON value belong to one result object, so the order of calls on
 * it matters.
 */
#include "jsondbresult.h"
#include "qany.h"

#include <QtTest>

using Zuf::JsonDBResult;
using Zuf::JsonValue;

namespace {

JsonDBResult resultOf(const char *json)
{
    return JsonDBResult(JsonValue::parse(json));
}

QByteArray cellText(const char *cell)
{
    return cell ? QByteArray(cell) : QByteArray("<null>");
}

// The result is taken by non-const reference because row() works on a buffer inside it. The text
// returned is a copy and stays valid after later calls.
QByteArray rowText(JsonDBResult &result, int index)
{
    const char **cells = result.row(index);
    // A null array means there is no such row, while a null entry in the array is a null cell; the
    // two give different texts.
    if (!cells)
        return "<no row>";
    QByteArrayList texts;
    for (int c = 0; c < result.columnCount(); ++c)
        texts << cellText(cells[c]);
    return texts.join('|');
}

// Two rows of three cells: row 1 starts at index 1 * 3 = 3 and holds "d", null and "f".
const char TwoRows[] = R"({"nrows": 2, "ncols": 3, "data": ["a", "b", "c", "d", null, "f"],)"
                       R"( "schema": ["X", "Y", "Z"]})";

} // namespace

class TestZufJsonDBResult : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests, and a slot ending in _data only fills the table for
    // the slot of the same name without that ending.
    void rowsAndColumns_data();
    void rowsAndColumns();
    void columnNames();
    void failedQuery();
    void rowBufferIsReusedByTheNextCall();
    void countsAreReadAgainUntilPresent();
    void toQAny();
    void writerRoundTrip();
    void writerOfAFailedResult();
};

void TestZufJsonDBResult::rowsAndColumns_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("cells");
    QTest::newRow("first row") << QByteArray(TwoRows) << 0 << QByteArray("a|b|c");
    QTest::newRow("null cell") << QByteArray(TwoRows) << 1 << QByteArray("d|<null>|f");
    QTest::newRow("past the end") << QByteArray(TwoRows) << 2 << QByteArray("<no row>");
    QTest::newRow("negative") << QByteArray(TwoRows) << -1 << QByteArray("<no row>");
    // Two by two needs four cells and three are given. Row 1 starts at index 2, finds "c" and gets
    // null for the missing last cell.
    QTest::newRow("short data") << QByteArray(
        R"({"nrows": 2, "ncols": 2, "data": ["a", "b", "c"]})")
                                << 1 << QByteArray("c|<null>");
    // Here a huge column count meets a single cell. The row is refused, not padded with nulls up
    // to the count as in the case above.
    QTest::newRow("more columns than cells")
        << QByteArray(R"({"nrows": 1, "ncols": 2000000000, "data": ["a"]})") << 0
        << QByteArray("<no row>");
    QTest::newRow("no columns") << QByteArray(R"({"nrows": 1, "ncols": 0, "data": []})") << 0
                                << QByteArray("<no row>");
    QTest::newRow("no data") << QByteArray(R"({"nrows": 1, "ncols": 1})") << 0
                             << QByteArray("<no row>");
    QTest::newRow("number cell") << QByteArray(R"({"nrows": 1, "ncols": 1, "data": [12]})") << 0
                                 << QByteArray("12");
}

void TestZufJsonDBResult::rowsAndColumns()
{
    QFETCH(QByteArray, json);
    QFETCH(int, row);
    QFETCH(QByteArray, cells);
    JsonDBResult result = resultOf(json.constData());
    QCOMPARE(rowText(result, row), cells);
}

void TestZufJsonDBResult::columnNames()
{
    JsonDBResult result = resultOf(TwoRows);
    QCOMPARE(result.rowCount(), 2);
    QCOMPARE(result.columnCount(), 3);
    QCOMPARE(QByteArray(result.columnName(2)), QByteArray("Z"));
    QVERIFY(!result.columnName(3));
    QVERIFY(!result.columnName(-1));
    // A null entry and a schema that is not an array both give a null name, just like an index out
    // of range.
    QVERIFY(!resultOf(R"({"ncols": 1, "schema": [null]})").columnName(0));
    QVERIFY(!resultOf(R"({"ncols": 1, "schema": "X"})").columnName(0));
}

void TestZufJsonDBResult::failedQuery()
{
    JsonDBResult result = resultOf(R"({"error": 7})");
    QCOMPARE(result.error(), 7);
    QCOMPARE(result.rowCount(), 0);
    QCOMPARE(result.columnCount(), 0);
    QVERIFY(!result.row(0));
    QCOMPARE(resultOf(TwoRows).error(), 0);
    // An error code sent as a string is converted to its number.
    QCOMPARE(resultOf(R"({"error": "5"})").error(), 5);
}

void TestZufJsonDBResult::rowBufferIsReusedByTheNextCall()
{
    JsonDBResult result = resultOf(TwoRows);
    // The copy is taken before row 0 is fetched again, so the comparison does not read the buffer
    // twice. Fetching row 1 afterwards must show "d", with nothing left of row 0.
    const QByteArray first = rowText(result, 0);
    QCOMPARE(rowText(result, 0), first);
    const char *cell = result.row(1)[0];
    QCOMPARE(QByteArray(cell), QByteArray("d"));
}

void TestZufJsonDBResult::countsAreReadAgainUntilPresent()
{
    JsonValue value = JsonValue::newObject();
    // The result shares the object with value, so members set later are visible to it. A missing
    // count reads as 0 without being stored, which lets the 4 appear; once read, the 4 hides the
    // later 5.
    JsonDBResult result(value);
    QCOMPARE(result.rowCount(), 0);
    value.setMember("nrows", JsonValue(4));
    QCOMPARE(result.rowCount(), 4);
    value.setMember("nrows", JsonValue(5));
    QCOMPARE(result.rowCount(), 4); // cached once read
}

void TestZufJsonDBResult::toQAny()
{
    // Cells in Windows-1250 ("čš"), column names in UTF-8 ("Ž").
    JsonDBResult result = resultOf("{\"nrows\": 1, \"ncols\": 2, \"data\": [\"\xe8\x9a\", null], "
                                   "\"schema\": [\"\xc5\xbd\", \"B\"]}");
    const QAny value = result.toQAny();
    QCOMPARE(value.value("nrows").toLongLong(), 1);
    QCOMPARE(value.value("ncols").type(), QAny::Integer);
    QCOMPARE(value.value("data").value(0).toString(), QString::fromUtf8("čš"));
    // A null cell keeps its place in the list as an invalid QAny, so the positions after it do not
    // shift.
    QCOMPARE(value.value("data").value(1).type(), QAny::Invalid);
    QCOMPARE(value.value("schema").value(0).toString(), QString::fromUtf8("Ž"));
    QCOMPARE(value.value("schema").value(1).toString(), QString("B"));

    const QAny failed = resultOf(R"({"error": 3})").toQAny();
    // With an error the counts, data and schema are left out altogether.
    QCOMPARE(failed.keys(), QStringList { "error" });
    QCOMPARE(failed.value("error").toLongLong(), 3);
}

void TestZufJsonDBResult::writerRoundTrip()
{
    JsonDBResult source = resultOf(TwoRows);
    // Passing a pointer to a result builds a new JSON value from its rows; the text shows that the
    // null cell and the column names survive.
    const JsonDBResult written(&source);
    QCOMPARE(written.value().toJson(),
             std::string(R"({ "nrows": 2, "ncols": 3, "data": [ "a", "b", "c", "d", null, "f" ],)"
                         R"( "schema": [ "X", "Y", "Z" ] })"));
    // Two rows of one column need two cells. The source has one, and the writer fills the second
    // with null so that the data matches the counts.
    JsonDBResult shortData
        = resultOf(R"({"nrows": 2, "ncols": 1, "data": ["a"], "schema": ["X"]})");
    QCOMPARE(JsonDBResult(&shortData).value().member("data").toJson(),
             std::string("[ \"a\", null ]"));
}

void TestZufJsonDBResult::writerOfAFailedResult()
{
    // The constructor taking a number makes a result holding just that error code, and writing it
    // out again adds no counts.
    JsonDBResult failed(9);
    QCOMPARE(failed.value().toJson(), std::string(R"({ "error": 9 })"));
    QCOMPARE(JsonDBResult(&failed).value().toJson(), std::string(R"({ "error": 9 })"));
}

QTEST_APPLESS_MAIN(TestZufJsonDBResult)
#include "tst_zufjsondbresult.moc"
