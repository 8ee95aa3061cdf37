/*
 * Tests the JSON value handle built on json-c: composing values from a format string, reading them
 * back the same way, access by index and name, and conversion to and from QAny. A handle shares
 * its underlying object with its copies and may be empty, which also stands for JSON null and for
 * text that failed to parse. In a format string each letter consumes one argument or element in
 * order, so the letters and the arguments must agree. Strings are decoded differently in the two
 * QAny directions, which the last tests pin down.
 */
#include "jsonvalue.h"
#include "qany.h"

#include <QtTest>

#include <json-c/json.h>

#include <functional>
#include <limits>

using Zuf::JsonValue;
using ScanCall = std::function<int(const JsonValue &)>;
// Lets a callable be stored in a test table, since Qt Test keeps cells as registered meta types.
Q_DECLARE_METATYPE(ScanCall)

class TestZufJsonValue : public QObject
{
    Q_OBJECT

private slots:
    void build_data();
    void build();
    void buildConsumesArgumentsByLetter();
    void scan_data();
    void scan();
    void scanStoresValues();
    void scanLeavesLaterArgumentsUntouched();
    void accessorsOnOtherTypes();
    void copiesShareTheValue();
    void textForms();
    void parse_data();
    void parse();
    void toQAny();
    void toQAnyKeepsIntegersPast32Bits_data();
    void toQAnyKeepsIntegersPast32Bits();
    void toQAnyDecodesStringsAsWindows1250();
    void fromQAny();
};

void TestZufJsonValue::build_data()
{
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QByteArray>("expected");
    // Arguments of a variadic call cannot be kept in a table, so each value is built while the
    // table is filled and only its text is stored. A crash in build therefore appears here and not
    // under a row name.
    auto row = [](const char *name, const JsonValue &value, const char *expected) {
        QTest::newRow(name) << QByteArray::fromStdString(value.toJson()) << QByteArray(expected);
    };
    row("empty array", JsonValue::build("[]"), "[ ]");
    // No letters give an empty handle, whose JSON text is empty, unlike an empty array.
    row("empty format", JsonValue::build(""), "");
    row("closing bracket first", JsonValue::build("]"), "");
    row("string and int", JsonValue::build("[si]", "x", 5), "[ \"x\", 5 ]");
    row("single int", JsonValue::build("i", 5), "5");
    // Without brackets there is room for one value, so the second letter is ignored.
    row("first letter only", JsonValue::build("ii", 5, 6), "5");
    // A bool passes through a variadic call as an int, so plain numbers serve as flags.
    row("bool", JsonValue::build("[bb]", 1, 0), "[ true, false ]");
    row("double", JsonValue::build("[f]", 2.5), "[ 2.5 ]");
    row("null letter", JsonValue::build("[n]", nullptr), "[ null ]");
    // A typed pointer, because a variadic call does not convert the argument to the type the
    // letter stands for.
    const char *noText = nullptr;
    // A null text still uses up its argument; otherwise the 1 would not reach the letter i.
    row("null text", JsonValue::build("[si]", noText, 1), "[ null, 1 ]");
    row("null text alone", JsonValue::build("s", noText), "");
    // An unknown letter leaves a null element, so the elements after it keep their index.
    row("unknown letter", JsonValue::build("[q]"), "[ null ]");
    // The end of the format closes an open array.
    row("no closing bracket", JsonValue::build("[ii", 1, 2), "[ 1, 2 ]");
    row("after closing bracket", JsonValue::build("[i]i", 1, 2), "[ 1 ]");
    row("object", JsonValue::build("[o]", json_object_new_object()), "[ { } ]");
    // json-c escapes the slash as well as the quote, so a"b/c comes out with two backslashes.
    row("escaped text", JsonValue::build("s", "a\"b/c"), "\"a\\\"b\\/c\"");
}

void TestZufJsonValue::build()
{
    QFETCH(QByteArray, built);
    QFETCH(QByteArray, expected);
    QCOMPARE(built, expected);
}

void TestZufJsonValue::buildConsumesArgumentsByLetter()
{
    // n takes one argument, a letter the language does not know takes none.
    QCOMPARE(JsonValue::build("[ni]", nullptr, 7).toJson(), std::string("[ null, 7 ]"));
    // If q took an argument it would swallow the 7, and i would then read one that was never
    // passed.
    QCOMPARE(JsonValue::build("[qi]", 7).toJson(), std::string("[ null, 7 ]"));
}

void TestZufJsonValue::scan_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<ScanCall>("scanCall");
    QTest::addColumn<int>("filled");
    // Number and types of the output pointers differ between formats, so each scan call is wrapped
    // in a function. The table checks only how many values were filled; the stored values have a
    // test of their own.
    const ScanCall version = [](const JsonValue &value) {
        const char *text = nullptr;
        int a = 0, b = 0, c = 0;
        return value.scan("[siii]", &text, &a, &b, &c);
    };
    const ScanCall oneBool = [](const JsonValue &value) {
        bool flag = false;
        return value.scan("b", &flag);
    };
    const ScanCall twoInts = [](const JsonValue &value) {
        int a = 0, b = 0;
        return value.scan("[ii]", &a, &b);
    };
    const ScanCall oneDouble = [](const JsonValue &value) {
        double real = 0;
        return value.scan("[f]", &real);
    };
    const ScanCall oneText = [](const JsonValue &value) {
        const char *text = nullptr;
        return value.scan("[s]", &text);
    };
    const ScanCall skipThenText = [](const JsonValue &value) {
        const char *text = nullptr;
        return value.scan("[ns]", &text);
    };
    const ScanCall anyValue = [](const JsonValue &value) {
        json_object *object = nullptr;
        return value.scan("[o]", &object);
    };
    const ScanCall nothing = [](const JsonValue &value) { return value.scan("[]"); };
    QTest::newRow("all four") << QByteArray(R"(["x", 1, 2, 3])") << version << 4;
    // "x" and 1 fit, then the string "2" meets the letter i. Scanning stops there with 2, although
    // the last number would fit again.
    QTest::newRow("stops at a mismatch") << QByteArray(R"(["x", 1, "2", 3])") << version << 2;
    QTest::newRow("object for array") << QByteArray(R"({"a": 1})") << version << 0;
    QTest::newRow("empty brackets") << QByteArray("[1]") << nothing << 0;
    QTest::newRow("bool") << QByteArray("true") << oneBool << 1;
    QTest::newRow("int is no bool") << QByteArray("1") << oneBool << 0;
    // Types must match exactly: 1.5 is not cut to an int, and the next row does not widen 1 to a
    // double.
    QTest::newRow("double is no int") << QByteArray("[1.5]") << twoInts << 0;
    QTest::newRow("int is no double") << QByteArray("[1]") << oneDouble << 0;
    QTest::newRow("short array") << QByteArray("[1]") << twoInts << 1;
    // A null element does not satisfy the letter s, so the text pointer counts as unfilled.
    QTest::newRow("null element") << QByteArray("[null]") << oneText << 0;
    // The letter n passes over one element whatever its type and adds nothing to the count,
    // leaving 1 for the text.
    QTest::newRow("skipped letter") << QByteArray(R"([1, "x"])") << skipThenText << 1;
    QTest::newRow("any value") << QByteArray(R"([{"a": 1}])") << anyValue << 1;
    QTest::newRow("extra elements") << QByteArray("[1, 2, 3]") << twoInts << 2;
    // Empty text parses to an empty handle, and scanning that fills nothing.
    QTest::newRow("empty handle") << QByteArray("") << oneBool << 0;
}

void TestZufJsonValue::scan()
{
    QFETCH(QByteArray, json);
    QFETCH(ScanCall, scanCall);
    QFETCH(int, filled);
    QCOMPARE(scanCall(JsonValue::parse(json.toStdString())), filled);
}

void TestZufJsonValue::scanStoresValues()
{
    const JsonValue value = JsonValue::parse(R"(["text", 1, 2.5, true, {"a": 1}])");
    const char *text = nullptr;
    int number = 0;
    double real = 0;
    bool flag = false;
    // The test releases neither the text nor this object. Both are read while value is still
    // alive, which keeps them valid.
    json_object *object = nullptr;
    QCOMPARE(value.scan("[sifbo]", &text, &number, &real, &flag, &object), 5);
    QCOMPARE(QByteArray(text), QByteArray("text"));
    QCOMPARE(number, 1);
    QCOMPARE(real, 2.5);
    QVERIFY(flag);
    QCOMPARE(json_object_get_type(object), json_type_object);
}

void TestZufJsonValue::scanLeavesLaterArgumentsUntouched()
{
    int first = -1;
    int second = -1;
    // The parsed value is gone after this statement, which is fine for ints because they are
    // copied out. A text pointer taken this way would be left dangling.
    QCOMPARE(JsonValue::parse("[1]").scan("[ii]", &first, &second), 1);
    QCOMPARE(first, 1);
    QCOMPARE(second, -1);
}

void TestZufJsonValue::accessorsOnOtherTypes()
{
    JsonValue array = JsonValue::parse("[1]");
    JsonValue object = JsonValue::parse(R"({"x": 1, "n": null})");
    QVERIFY(!array.member("x").isValid());
    QVERIFY(!object.at(0).isValid());
    // A member holding null looks the same as a missing one; toJson still shows the difference.
    QVERIFY(!object.member("n").isValid());
    QVERIFY(!array.at(5).isValid());
    // The size counts array elements, so an object with two members gives 0.
    QCOMPARE(object.size(), 0);

    // Changing a value of the wrong type reports -1 and leaves it as it was. setMember on an array
    // is ignored in the same way.
    QCOMPARE(object.append(JsonValue(1)), -1);
    QCOMPARE(object.toJson(), std::string(R"({ "x": 1, "n": null })"));
    array.setMember("y", JsonValue(2));
    QCOMPARE(array.toJson(), std::string("[ 1 ]"));
    QCOMPARE(object.setAt(0, JsonValue(1)), -1);

    // An empty handle takes its type from the first change: setMember makes it an object, append
    // an array.
    JsonValue grown;
    grown.setMember("a", JsonValue("b"));
    QCOMPARE(grown.type(), int(JsonValue::Object));
    JsonValue list;
    QCOMPARE(list.append(JsonValue()), 0);
    // The list has one element, so setting index 2 fills index 1 with null before storing the 3.
    QCOMPARE(list.setAt(2, JsonValue(3)), 0);
    QCOMPARE(list.toJson(), std::string("[ null, null, 3 ]"));
}

void TestZufJsonValue::copiesShareTheValue()
{
    JsonValue first = JsonValue::newArray();
    JsonValue second = first;
    // Changing one copy changes the other; code that needs an independent value cannot get it by
    // copying the handle.
    second.append(JsonValue(1));
    QCOMPARE(first.size(), 1);

    JsonValue container = JsonValue::newObject();
    JsonValue inner = JsonValue::newArray();
    container.setMember("list", inner);
    // member() returns a handle to the stored array and setMember stored inner itself, so the
    // append shows up in inner.
    container.member("list").append(JsonValue(2));
    QCOMPARE(inner.toJson(), std::string("[ 2 ]"));

    first = first; // self-assignment keeps the value
    QCOMPARE(first.size(), 1);
}

void TestZufJsonValue::textForms()
{
    // Two text forms differ for an empty handle: toString gives the word null and toJson gives
    // nothing.
    QCOMPARE(JsonValue().toString(), std::string("null"));
    QCOMPARE(JsonValue().toJson(), std::string());
    QVERIFY(!JsonValue().cString());
    QCOMPARE(JsonValue(5).toString(), std::string("5"));
    // The length is kept with the text, so a zero byte in the middle does not end it.
    QCOMPARE(JsonValue(std::string("a\0b", 3)).toString(), std::string("a\0b", 3));
    QCOMPARE(JsonValue("ab", 1).toString(), std::string("a"));
    // A value that is not a string is returned as its JSON text.
    QCOMPARE(JsonValue::parse("[1]").toString(), std::string("[ 1 ]"));
    QCOMPARE(JsonValue().type(), int(JsonValue::Null));
    QCOMPARE(JsonValue().toInt(), 0);
    QVERIFY(!JsonValue().toBool());
}

void TestZufJsonValue::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    // Input that ends too early gives an empty handle, not a partly filled object.
    QTest::newRow("unfinished") << QByteArray("{") << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("broken") << QByteArray("{\"a\" 1}") << false;
    QTest::newRow("object") << QByteArray("{\"a\": [1, 2]}") << true;
    QTest::newRow("number") << QByteArray("12") << true;
}

void TestZufJsonValue::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QCOMPARE(JsonValue::parse(text.toStdString()).isValid(), valid);
}

void TestZufJsonValue::toQAny()
{
    // The line break in the raw string falls between members, where JSON allows white space.
    const QAny value = JsonValue::parse(R"({"a": null, "b": [1, "x"], "c": 2.5, "d": true,
                                          "e": {}, "f": -3})")
                           .toQAny();
    QCOMPARE(value.type(), QAny::Hash);
    // Null becomes an invalid QAny, but the key remains in the hash.
    QCOMPARE(value.value("a").type(), QAny::Invalid);
    const QAny list = value.value("b");
    QCOMPARE(list.type(), QAny::List);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.value(0).type(), QAny::Integer);
    QCOMPARE(list.value(0).toLongLong(), 1);
    QCOMPARE(list.value(1).type(), QAny::String);
    QCOMPARE(list.value(1).toString(), QString("x"));
    QCOMPARE(value.value("c").type(), QAny::Double);
    QCOMPARE(value.value("d").type(), QAny::Bool);
    QCOMPARE(value.value("e").type(), QAny::Hash);
    QCOMPARE(value.value("f").toLongLong(), -3);
    QCOMPARE(JsonValue().toQAny().type(), QAny::Invalid);
}

void TestZufJsonValue::toQAnyKeepsIntegersPast32Bits_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("2^31") << QByteArray("2147483648") << Q_INT64_C(2147483648);
    // The low 32 bits of this number are 5, so cutting it would give 5 and clamping it 2147483647.
    // Either mistake would be noticed.
    QTest::newRow("2^32 + 5") << QByteArray("4294967301") << Q_INT64_C(4294967301);
    QTest::newRow("below -2^31") << QByteArray("-2147483649") << Q_INT64_C(-2147483649);
    QTest::newRow("largest") << QByteArray("9223372036854775807")
                             << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest") << QByteArray("-9223372036854775808")
                              << std::numeric_limits<qint64>::min();
}

// A reply's integers come out whole, not cut or clamped to 32 bits.
void TestZufJsonValue::toQAnyKeepsIntegersPast32Bits()
{
    QFETCH(QByteArray, number);
    QFETCH(qint64, expected);
    // The number sits inside a complete reply, so the conversion is also checked through nested
    // objects.
    const JsonValue reply = JsonValue::parse(
        ("{\"result\": {\"nrows\": " + number + "}, \"error\": null, \"id\": 1}").toStdString());
    const QAny rows = reply.toQAny().value("result").value("nrows");
    QCOMPARE(rows.type(), QAny::Integer);
    QCOMPARE(rows.toLongLong(), expected);
}

void TestZufJsonValue::toQAnyDecodesStringsAsWindows1250()
{
    // "čšž ČŠŽ" in the station's code page as the value, and in UTF-8 as the key.
    const std::string text = "{\"klju\xc4\x8d\": \"\xe8\x9a\x9e \xc8\x8a\x8e\"}";
    // The value bytes are not valid UTF-8, so the parser has to pass them on unchanged for the
    // decoding that follows. Keys and values use different encodings in the same text.
    const QAny value = JsonValue::parse(text).toQAny();
    QCOMPARE(value.keys(), QStringList { QString::fromUtf8("klju\xc4\x8d") });
    QCOMPARE(value.value(QString::fromUtf8("klju\xc4\x8d")).toString(),
             QString::fromUtf8("čšž ČŠŽ"));
}

void TestZufJsonValue::fromQAny()
{
    QAny hash(QAny::Hash);
    hash["big"] = QAny(qint64(0x100000005LL));
    hash["text"] = QAny(QString::fromUtf8("čš"));
    hash["flag"] = QAny(true);
    hash["real"] = QAny(0.5);
    hash["none"] = QAny(QAny::Null);
    QAny list(QAny::List);
    list.append(QAny(1));
    list.append(QAny());
    hash["list"] = list;

    const JsonValue value = JsonValue::fromQAny(hash);
    QCOMPARE(value.type(), int(JsonValue::Object));
    // 0x100000005 is 2^32 + 5, and toInt returns the 5 held in its low 32 bits.
    QCOMPARE(value.member("big").toInt(), 5);
    // Strings are written as UTF-8, while toQAny reads them as Windows-1250. Text outside ASCII
    // therefore does not survive a trip through both functions.
    QCOMPARE(value.member("text").toString(), std::string("\xc4\x8d\xc5\xa1"));
    QCOMPARE(value.member("flag").type(), int(JsonValue::Boolean));
    QCOMPARE(value.member("real").toDouble(), 0.5);
    QVERIFY(!value.member("none").isValid());
    // An invalid QAny inside a list becomes a null element, so the list keeps its length.
    QCOMPARE(value.member("list").toJson(), std::string("[ 1, null ]"));
    QVERIFY(!JsonValue::fromQAny(QAny()).isValid());
}

QTEST_APPLESS_MAIN(TestZufJsonValue)
#include "tst_zufjsonvalue.moc"
