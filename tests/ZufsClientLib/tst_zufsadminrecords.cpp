/*
 * Checks the record and list types on their own, with no client or connection. Records are built
 * from a JsonDBResult made out of JSON text and take their fields by column name; lists are filled
 * by calls or from JSON and compared with the exact text they write. Much of it concerns input
 * that does not fit: absent rows, null cells, odd numbers and incomplete entries, which leave
 * start values or give false.
 */
#include "jsondbresult.h"
#include "zufsadminlists.h"
#include "zufsadminrecords.h"

#include <QtTest>

using namespace Zuf;

namespace {

// The text needs the shape of a query answer: nrows, ncols, the cells in data and the column names
// in schema, in the same order as the cells.
JsonDBResult resultOf(const char *json)
{
    return JsonDBResult(JsonValue::parse(json));
}

} // namespace

class TestZufsAdminRecords : public QObject
{
    Q_OBJECT

private slots:
    void startValues();
    void fieldsAreTakenByColumnName();
    void integerCells_data();
    void integerCells();
    void rowOutsideTheResultKeepsStartValues();
    void nullCellsAndUnknownColumnsAreSkipped();
    void everyRecordReadsItsColumns();
    void userIds();
    void labelList();
    void fingerList();
    void listsFromJson_data();
    void listsFromJson();
};

void TestZufsAdminRecords::startValues()
{
    // The id and the code start at -1 because 0 can be a real value; an insert of a terminal
    // config relies on this to leave the id out.
    QCOMPARE(AdminTerminalConfig().id, -1);
    QCOMPARE(AdminAccessDef().code, -1);
    QCOMPARE(AdminTerminal().type, 0);
    QVERIFY(AdminUserAccess().name.empty());
    QCOMPARE(AdminEvent().timestamp, 0);
}

void TestZufsAdminRecords::fieldsAreTakenByColumnName()
{
    // The columns are requested by name, so their position in the schema has no influence on which
    // field they fill.
    JsonDBResult result = resultOf(
        R"({"nrows": 1, "ncols": 2, "data": ["1", "Lane"], "schema": ["active", "name"]})");
    const AdminTerminal terminal(result, 0);
    QCOMPARE(terminal.active, 1);
    QCOMPARE(terminal.name, std::string("Lane"));
}

void TestZufsAdminRecords::integerCells_data()
{
    QTest::addColumn<QByteArray>("cell");
    QTest::addColumn<int>("type");
    // Conversion takes leading blanks and a sign, then digits up to the first other character:
    // "12ab" gives 12. With no digits at the start the result is 0, not the start value or an
    // error.
    QTest::newRow("digits then letters") << QByteArray("12ab") << 12;
    QTest::newRow("empty") << QByteArray("") << 0;
    QTest::newRow("blanks and sign") << QByteArray("  -7") << -7;
    QTest::newRow("no digits") << QByteArray("x1") << 0;
}

void TestZufsAdminRecords::integerCells()
{
    QFETCH(QByteArray, cell);
    QFETCH(int, type);
    // The cell is pasted between quotes without escaping, so a row must not contain a quote or a
    // backslash.
    JsonDBResult result(JsonValue::parse("{\"nrows\": 1, \"ncols\": 1, \"data\": [\""
                                         + cell.toStdString() + "\"], \"schema\": [\"type\"]}"));
    QCOMPARE(AdminTerminal(result, 0).type, type);
}

void TestZufsAdminRecords::rowOutsideTheResultKeepsStartValues()
{
    JsonDBResult result = resultOf(R"({"nrows": 1, "ncols": 1, "data": ["5"], "schema": ["id"]})");
    // Row 0 is the only one. Constructing from row 1 or -1 is allowed and yields an untouched
    // record, so the caller cannot tell it from a default one.
    QCOMPARE(AdminTerminalConfig(result, 1).id, -1);
    QCOMPARE(AdminTerminalConfig(result, -1).id, -1);
    QCOMPARE(AdminTerminalConfig(result, 0).id, 5);
}

void TestZufsAdminRecords::nullCellsAndUnknownColumnsAreSkipped()
{
    JsonDBResult result = resultOf(R"({"nrows": 1, "ncols": 4,
            "data": [null, "other", "9", "8"], "schema": ["code", "Code", "flags", "flags"]})");
    const AdminAccessDef accessDef(result, 0);
    QCOMPARE(accessDef.code, -1); // NULL cell; "Code" differs in case
    QCOMPARE(accessDef.flags, 8); // the later column of the same name wins
}

void TestZufsAdminRecords::everyRecordReadsItsColumns()
{
    // One row serves four record types, each picking its own columns and ignoring the rest. ncols
    // must stay equal to the number of names and of cells, 14 here.
    JsonDBResult result = resultOf(R"({"nrows": 1, "ncols": 14,
            "data": ["u", "card", "3", "T", "1700", "d", "ac", "42", "Novak", "pw", "2", "rw",
                     "1", "cfg"],
            "schema": ["user", "id_type", "finger", "terminal", "timestamp", "description",
                       "access_code", "uid", "name", "password", "level", "flags", "active",
                       "config"]})");
    const AdminEvent event(result, 0);
    QCOMPARE(event.user, std::string("u"));
    QCOMPARE(event.id_type, std::string("card"));
    QCOMPARE(event.finger, 3);
    QCOMPARE(event.terminal, std::string("T"));
    QCOMPARE(event.timestamp, 1700);
    QCOMPARE(event.description, std::string("d"));
    QCOMPARE(event.access_code, std::string("ac"));
    QCOMPARE(event.uid, 42);
    const AdminUserAccess access(result, 0);
    QCOMPARE(access.uid, 42);
    QCOMPARE(access.name, std::string("Novak"));
    QCOMPARE(access.password, std::string("pw"));
    QCOMPARE(access.level, 2);
    QCOMPARE(access.flags, std::string("rw"));
    QCOMPARE(access.active, 1);
    QCOMPARE(AdminTerminalConfig(result, 0).config, std::string("cfg"));
    QCOMPARE(AdminAccessDef(result, 0).description, std::string("d"));
}

void TestZufsAdminRecords::userIds()
{
    AdminUserIds users;
    QCOMPARE(users.value().toJson(), std::string(R"({ "users": [ ] })"));
    users.addUser(1);
    users.setCode(5);
    users.addUser(2);
    // setCode replaces the single code while addUser appends, so 6 overwrites 5 and both users
    // remain.
    users.setCode(6);
    QCOMPARE(users.value().toJson(),
             std::string(R"({ "users": [ { "uid": 1 }, { "uid": 2 } ], "code": 6 })"));
}

void TestZufsAdminRecords::labelList()
{
    AdminLabelList labels;
    // An empty sublabel is left out of the JSON altogether, as the expected text below shows.
    labels.add("Vhod", 1, "");
    labels.add("Izhod", 2, "zadaj");
    QCOMPARE(labels.count(), 2);
    QCOMPARE(labels.toJson(),
             std::string(R"([ { "label": "Vhod", "code": 1 }, )"
                         R"({ "label": "Izhod", "code": 2, "sublabel": "zadaj" } ])"));
    std::string label;
    int code = 0;
    QVERIFY(labels.get(1, label, code));
    QCOMPARE(label, std::string("Izhod"));
    QCOMPARE(code, 2);

    // fromJson replaces the two earlier entries. The first new one has no code, so get returns
    // false and leaves label alone; the second is converted, the number 7 to "7" and the text "8"
    // to 8.
    QVERIFY(labels.fromJson(R"([{"label": 3}, {"label": 7, "code": "8"}])"));
    label = "kept";
    QVERIFY(!labels.get(0, label, code));
    QCOMPARE(label, std::string("kept"));
    QVERIFY(labels.get(1, label, code));
    QCOMPARE(label, std::string("7"));
    QCOMPARE(code, 8);
    QVERIFY(!labels.get(2, label, code));
}

void TestZufsAdminRecords::fingerList()
{
    AdminFingerList fingers;
    fingers.add(3, 9);
    QCOMPARE(fingers.toJson(), std::string(R"([ { "finger": 3, "code": 9 } ])"));
    int finger = 0;
    int code = 0;
    QVERIFY(fingers.get(0, finger, code));
    QCOMPARE(finger, 3);
    QCOMPARE(code, 9);
    QVERIFY(!fingers.get(1, finger, code));
}

void TestZufsAdminRecords::listsFromJson_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<int>("count");
    QTest::newRow("does not parse") << QByteArray("[{") << false << 0;
    // An object is valid JSON, so fromJson returns true, but it has no entries and the count is 0.
    // The return value speaks only of parsing.
    QTest::newRow("object") << QByteArray("{}") << true << 0;
    QTest::newRow("two entries") << QByteArray(R"([{"finger": 1, "code": 2}, {}])") << true << 2;
}

void TestZufsAdminRecords::listsFromJson()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, parsed);
    QFETCH(int, count);
    AdminFingerList fingers;
    // Gives fromJson something to discard: the count must drop to 0 even when the text does not
    // parse.
    fingers.add(1, 1);
    QCOMPARE(fingers.fromJson(text.toStdString()), parsed);
    QCOMPARE(fingers.count(), count);
    AdminLabelList labels;
    QCOMPARE(labels.fromJson(text.toStdString()), parsed);
    QCOMPARE(labels.count(), count);
    if (!parsed)
        QCOMPARE(labels.toJson(), std::string("[ ]"));
}

// No application object is created, since nothing here uses sockets or an event loop.
QTEST_APPLESS_MAIN(TestZufsAdminRecords)
#include "tst_zufsadminrecords.moc"
