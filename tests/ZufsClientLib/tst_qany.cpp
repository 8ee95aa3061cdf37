/*
 * Pins down the behaviour of QAny, a value handle holding a null, scalar, string, list or hash, by
 * comparing its results with fixed expectations. Table-driven tests come in pairs: Qt Test runs
 * the _data function to fill a table, then runs the matching slot for each row, where QFETCH reads
 * the columns by name. The tests build their own values and the two SQL tests open their own
 * in-memory SQLite connections, so they don't rely on each other's order. The one QAny object they
 * have in common is the static sharedNull, which has to remain Null throughout.
 */
#include "qany.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextCodec>
#include <QtTest>

#include <cmath>
#include <limits>

// Lets QAny::Type travel inside a QVariant, which a test table column of that type needs, as in
// fromVariant_data. It has to stay at global scope, ahead of the first use of the type as a
// column.
Q_DECLARE_METATYPE(QAny::Type)

class TestQAny : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds slots by name: a table function must be called exactly like its test plus
    // _data. With a mismatch the test would run without a table and its QFETCH calls would fail.
    void jsonNumbersOutOfRange_data();
    void jsonNumbersOutOfRange();
    void jsonDoublesRoundTrip_data();
    void jsonDoublesRoundTrip();
    void negativeLengthTakesTextToItsEnd_data();
    void negativeLengthTakesTextToItsEnd();
    void copiesShareCloneIsDeep();
    void indexingNullRebindsOnlyThatHandle();
    void clearIsSeenByEveryHandle();
    void paddingMakesSeparateNullRecords();
    void referencesStayValidWhileContainerGrows();
    void warnings_data();
    void warnings();
    void listKeys_data();
    void listKeys();
    void editing();
    void sharedNullNeverChanges();
    void equality_data();
    void equality();
    void typeNames();
    void conversions_data();
    void conversions();
    void toJson_data();
    void toJson();
    void fromVariant_data();
    void fromVariant();
    void toVariant();
    void fromSqlQuery();
    void fromSqlQueryThroughCodec();
    void debugOutput();
};

// A plain copy is a second handle on the same data, so a key written through one shows up in the
// other. clone() copies nested values too, so changes at either level of the clone leave the
// source alone.
void TestQAny::copiesShareCloneIsDeep()
{
    QAny record(QAny::Hash);
    QAny copy = record;
    copy["A"] = 1;
    QCOMPARE(record.size(), 1);
    QCOMPARE(record["A"].toLongLong(), 1);

    // The inner subscript adds NESTED as a Null entry and the outer one turns that entry into a
    // hash, so no level has to be created beforehand.
    record["NESTED"]["X"] = QString("y");
    QAny deep = record.clone();
    deep["NESTED"]["X"] = QString("changed");
    deep["B"] = true;
    QCOMPARE(record["NESTED"]["X"].toString(), QString("y"));
    QVERIFY(!record.contains("B"));
    QVERIFY(deep.value("NESTED").hash() != record.value("NESTED").hash());
}

// A subscript on a Null handle gives that handle a new container, and reset() likewise gives it a
// new value. Other copies of the old value keep what they had, unlike with a write into an
// existing hash.
void TestQAny::indexingNullRebindsOnlyThatHandle()
{
    QAny first;
    QAny second = first;
    second["KEY"] = 5;
    QCOMPARE(second.type(), QAny::Hash);
    QCOMPARE(first.type(), QAny::Null);

    QAny list(QAny::List);
    QAny other = list;
    other.reset(QAny::Hash);
    QCOMPARE(list.type(), QAny::List);
    QCOMPARE(other.type(), QAny::Hash);
}

// clear() works on the shared value itself, so every handle to it turns Null. This is the
// difference from reset(), which detaches the one handle it is called on.
void TestQAny::clearIsSeenByEveryHandle()
{
    QAny record(QAny::Hash);
    record["A"] = 1;
    QAny copy = record;
    QAny inList(QAny::List);
    // The list takes a handle to the record and not a deep copy, which is why clearing it through
    // another handle changes the element as well.
    inList.append(record);
    copy.clear();
    QCOMPARE(record.type(), QAny::Null);
    QCOMPARE(inList[0].type(), QAny::Null);
}

void TestQAny::paddingMakesSeparateNullRecords()
{
    QAny list(QAny::List);
    // Writing past the end grows the list: index 3 on an empty list gives four elements, with 0 to
    // 2 filled with Null.
    list[3] = true;
    QCOMPARE(list.size(), 4);
    QCOMPARE(list[3].type(), QAny::Bool);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(list[i].type(), QAny::Null);
    // Turning one filler element into a hash must not affect its neighbour, so fillers may not
    // behave as aliases of a single value.
    list[0]["K"] = 1;
    QCOMPARE(list[0].type(), QAny::Hash);
    QCOMPARE(list[1].type(), QAny::Null);

    QAny keyed(QAny::List);
    // On a list, a string key that reads as a non-negative number is used as an index, so "2"
    // grows the empty list to three elements. The returned reference is the stored element, and
    // assigning to it later changes the list.
    QAny &last = keyed["2"];
    QCOMPARE(keyed.size(), 3);
    last = QString("x");
    QCOMPARE(keyed[2].toString(), QString("x"));
}

// Callers may hold a reference from operator[] while adding more entries. A thousand additions
// force the container to grow repeatedly; if that moved the handles in memory, the late
// assignments would write through dangling references.
void TestQAny::referencesStayValidWhileContainerGrows()
{
    QAny record(QAny::Hash);
    QAny &entry = record["FIRST"];
    for (int i = 0; i < 1000; ++i)
        record[QString::number(i)] = i;
    entry = QString("kept");
    QCOMPARE(record.value("FIRST").toString(), QString("kept"));

    QAny list(QAny::List);
    QAny &element = list[0];
    for (int i = 1; i < 1000; ++i)
        list.append(QAny(i));
    element = 42;
    QCOMPARE(list[0].toLongLong(), 42);
}

// A null key tells the test to use the index column instead, so the index only counts in the rows
// whose key is QString(). The two subscript forms report misuse with different messages.
void TestQAny::warnings_data()
{
    QTest::addColumn<QAny>("value");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("message");

    QTest::newRow("string by key")
        << QAny("abc") << "k" << 0 << "QAny::operator[] invalid type= String";
    QTest::newRow("list by word") << QAny(QAny::List) << "x" << 0
                                  << "QAny::operator[] invalid type= List";
    QTest::newRow("list by negative key")
        << QAny(QAny::List) << "-1" << 0 << "QAny::operator[] invalid type= List";
    QTest::newRow("negative index") << QAny(QAny::List) << QString() << -1
                                    << "QAny::operator[] invalid index= -1 or type= List";
    QTest::newRow("integer by index")
        << QAny(7) << QString() << 2 << "QAny::operator[] invalid index= 2 or type= Integer";
}

void TestQAny::warnings()
{
    QFETCH(QAny, value);
    QFETCH(QString, key);
    QFETCH(int, index);
    QFETCH(QString, message);

    // This has to be a clone: a plain copy would share its data with value, change along with it,
    // and make the final comparison pass whatever happened.
    const QAny before = value.clone();
    // The expected message must be registered before the call that emits it. The test also fails
    // if the warning does not appear with exactly this text.
    QTest::ignoreMessage(QtWarningMsg, message.toUtf8().constData());
    QAny &result = key.isNull() ? value[index] : value[key];
    // After misuse the operator returns the object it was called on, not a new element or a
    // temporary, so the addresses match.
    QCOMPARE(&result, &value);
    QVERIFY(value == before);
}

// The keys are tried on a list of three, so "2" is the last valid one and "3" is just past the
// end.
void TestQAny::listKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("contained");

    QTest::newRow("0") << "0" << true;
    QTest::newRow("2") << "2" << true;
    QTest::newRow("3") << "3" << false;
    QTest::newRow("-1") << "-1" << false;
    QTest::newRow("x") << "x" << false;
}

void TestQAny::listKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, contained);

    QAny list(QStringList { "a", "b", "c" });
    const QAny fallback("fallback");
    QCOMPARE(list.contains(key), contained);
    // The non-const subscript in the conditional runs only for keys that exist. For "3" it would
    // grow the list to four elements and spoil the later checks.
    QCOMPARE(list.value(key, fallback).toString(),
             contained ? list[key.toInt()].toString() : QString("fallback"));
    // qAsConst picks the const overload, which answers Null for an absent key and leaves the list
    // as it is.
    QCOMPARE(qAsConst(list)[key].type(), contained ? QAny::String : QAny::Null);
    // Removal comes last because it shifts the elements that the earlier checks read.
    QCOMPARE(list.remove(key), contained);
    QCOMPARE(list.size(), contained ? 2 : 3);
}

void TestQAny::editing()
{
    QAny null;
    // insert() and append() refuse a Null value and return false; only a subscript turns Null into
    // a container.
    QVERIFY(!null.insert("k", QAny(1)));
    QVERIFY(!null.append(QAny(1)));
    QCOMPARE(null.type(), QAny::Null);

    QAny list(QAny::List);
    QVERIFY(list.append(QAny(2)));
    QVERIFY(list.prepend(QAny(1)));
    // An index equal to the size is accepted and appends: 2 on the list [1,2] gives [1,2,3]. After
    // that, 4 lies beyond the size of 3 and is refused.
    QVERIFY(list.insert(2, QAny(3)));
    QVERIFY(!list.insert(4, QAny(9)));
    QVERIFY(!list.insert(-1, QAny(9)));
    QVERIFY(list.remove(0));
    QCOMPARE(list.toJson(), QString("[2,3]"));
    // Removing element 0 left two elements, so index 2 is now out of range.
    QVERIFY(!list.remove(2));

    QAny hash(QAny::Hash);
    QAny shared(QAny::List);
    QVERIFY(hash.insert("L", shared));
    // The hash holds a handle to this list, so an element appended after the insertion is still
    // visible through the hash.
    shared.append(QAny("x"));
    QCOMPARE(hash["L"].size(), 1);
    // On a hash an integer key stands for its decimal text, so 12 and "12" name the same entry.
    // Once it is removed by number, removing it by text finds nothing and returns false.
    hash[12] = 5;
    QVERIFY(hash.contains("12"));
    QVERIFY(hash.contains(12));
    QCOMPARE(hash.value(12).toLongLong(), 5);
    QVERIFY(hash.remove(12));
    QVERIFY(!hash.remove("12"));

    QAny text("abc");
    // For a string, value() returns the single character at that position; position 3 of "abc" is
    // past the end and gives Null.
    QCOMPARE(text.value(1).toString(), QString("b"));
    QCOMPARE(text.value(3).type(), QAny::Null);
    QCOMPARE(text.size(), 3);
}

// A lookup that finds nothing hands out a Null that the caller may then modify. None of these
// modifications may reach sharedNull or the record, or later failed lookups would return something
// other than Null.
void TestQAny::sharedNullNeverChanges()
{
    QAny record(QAny::Hash);
    QAny missing = record.value("MISSING");
    QCOMPARE(record.size(), 0);
    missing["NOW"] = 1;
    QAny alsoMissing = record.value(3);
    alsoMissing.clear();
    QVERIFY(!alsoMissing.insert("k", QAny(1)));
    QVERIFY(!alsoMissing.append(QAny(1)));
    alsoMissing[0] = 1;

    QCOMPARE(QAny::sharedNull.type(), QAny::Null);
    QCOMPARE(record.value("OTHER").type(), QAny::Null);
    QCOMPARE(qAsConst(record)["OTHER"].type(), QAny::Null);
    QCOMPARE(record.size(), 0);

    // The bare non-const subscript is enough to add a Null entry. Use value() or a const subscript
    // to look up a key without creating it.
    record["ADDED"];
    QCOMPARE(record.size(), 1);
    QCOMPARE(record.toJson(), QString("{\"ADDED\":null}"));
}

void TestQAny::equality_data()
{
    QTest::addColumn<QAny>("left");
    QTest::addColumn<QAny>("right");
    QTest::addColumn<bool>("equal");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The left operand decides how the two are compared. An integer on the left converts "01" to 1
    // and matches, while a string on the left compares the texts "01" and "1" and does not.
    // Equality is therefore not symmetric across types.
    QTest::newRow("int vs string 01") << QAny(1) << QAny("01") << true;
    QTest::newRow("string 01 vs int") << QAny("01") << QAny(1) << false;
    QTest::newRow("int vs bool") << QAny(1) << QAny(true) << true;
    QTest::newRow("bool vs int") << QAny(true) << QAny(1) << true;
    QTest::newRow("bool vs string") << QAny(false) << QAny("FALSE") << true;
    QTest::newRow("double vs text") << QAny(2.5) << QAny("2.5") << true;
    QTest::newRow("null vs null") << QAny() << QAny() << true;
    QTest::newRow("null vs invalid") << QAny() << QAny(QAny::Invalid) << false;
    QTest::newRow("invalid vs invalid") << QAny(QAny::Invalid) << QAny(QAny::Invalid) << true;
    QTest::newRow("string vs null") << QAny("") << QAny() << false;
    QTest::newRow("case matters") << QAny("a") << QAny("A") << false;
    // Both columns are copies of one handle, so this row forbids a shortcut that calls two values
    // equal merely because they share data.
    QAny n(nan);
    QTest::newRow("nan vs itself") << n << n << false;

    QAny ordered(QAny::List);
    ordered.append(QAny(1));
    ordered.append(QAny(2));
    // The clone makes the lists equal by content alone, without shared data.
    QAny same = ordered.clone();
    QAny reversed(QAny::List);
    reversed.append(QAny(2));
    reversed.append(QAny(1));
    QTest::newRow("lists equal") << ordered << same << true;
    QTest::newRow("lists reversed") << ordered << reversed << false;
    QTest::newRow("list vs shorter") << ordered << QAny(QStringList { "1" }) << false;

    QAny first(QAny::Hash);
    QAny second(QAny::Hash);
    // The hashes are filled in opposite orders, 0 to 49 and 49 to 0, so equality can't depend on
    // insertion order or on the order of iteration.
    for (int i = 0; i < 50; ++i) {
        first[QString::number(i)] = i;
        second[QString::number(49 - i)] = 49 - i;
    }
    // Cloned so that changing key "7" does not also change second, which the equal row uses.
    QAny different = second.clone();
    different["7"] = 8;
    QTest::newRow("hashes equal") << first << second << true;
    QTest::newRow("hashes differ") << first << different << false;
    QTest::newRow("hash vs list") << first << ordered << false;
}

void TestQAny::equality()
{
    QFETCH(QAny, left);
    QFETCH(QAny, right);
    QFETCH(bool, equal);

    QCOMPARE(left == right, equal);
    QCOMPARE(left != right, !equal);
}

// The codes are the numeric values of the QAny::Type enumerators, so reordering them breaks this
// test. Codes on either side of 0 to 7 give "Unknown".
void TestQAny::typeNames()
{
    const char *expected[]
        = { "Invalid", "Null", "Bool", "Integer", "Double", "String", "List", "Hash" };
    for (int code = 0; code < 8; ++code)
        QCOMPARE(QAny::typeName(code), expected[code]);
    QCOMPARE(QAny::typeName(8), "Unknown");
    QCOMPARE(QAny::typeName(-1), "Unknown");
    QCOMPARE(QAny(QAny::Hash).typeName(), "Hash");
}

// Each row gives the expected result and success flag of four conversions: bool, integer, double
// and text. A failed conversion returns false, 0, 0.0 or a null string and sets its flag to false.
void TestQAny::conversions_data()
{
    QTest::addColumn<QAny>("value");
    QTest::addColumn<bool>("boolValue");
    QTest::addColumn<bool>("boolOk");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<bool>("integerOk");
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("numberOk");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("textOk");

    QTest::newRow("TRUE") << QAny("TRUE") << true << true << qint64(0) << false << 0.0 << false
                          << "TRUE" << true;
    // The text "1" converts to a number but not to a bool, although the integer 1 does. Text
    // becomes a bool by its word, in either case, and without trimming, as the row with a leading
    // space shows.
    QTest::newRow("1 text") << QAny("1") << false << false << qint64(1) << true << 1.0 << true
                            << "1" << true;
    QTest::newRow(" true") << QAny(" true") << false << false << qint64(0) << false << 0.0 << false
                           << " true" << true;
    QTest::newRow("12abc") << QAny("12abc") << false << false << qint64(0) << false << 0.0 << false
                           << "12abc" << true;
    // Text in exponent form is accepted as a double but not as an integer, even though its value
    // is whole.
    QTest::newRow("1e3") << QAny("1e3") << false << false << qint64(0) << false << 1000.0 << true
                         << "1e3" << true;
    QTest::newRow("-3") << QAny(-3) << true << true << qint64(-3) << true << -3.0 << true << "-3"
                        << true;
    QTest::newRow("-15") << QAny(-15) << true << true << qint64(-15) << true << -15.0 << true
                         << "-15" << true;
    // Conversion to integer cuts toward zero, so -2.7 gives -2 and not -3, and dropping the
    // fraction still counts as success.
    QTest::newRow("-2.7") << QAny(-2.7) << true << true << qint64(-2) << true << -2.7 << true
                          << "-2.7" << true;
    QTest::newRow("2.0") << QAny(2.0) << true << true << qint64(2) << true << 2.0 << true << "2"
                         << true;
    // Display text has at most 14 significant digits, so it can lose precision; toJson() has to
    // write more, as jsonDoublesRoundTrip requires.
    QTest::newRow("third") << QAny(1.0 / 3) << true << true << qint64(0) << true << 1.0 / 3 << true
                           << "0.33333333333333" << true;
    // 1e20 is above the qint64 maximum of about 9.22e18. The result is held at that maximum and
    // the flag still reports success, so the flag alone doesn't reveal the overflow.
    QTest::newRow("1e20") << QAny(1e20) << true << true << std::numeric_limits<qint64>::max()
                          << true << 1e20 << true << "1e+20" << true;
    QTest::newRow("bool") << QAny(true) << true << true << qint64(1) << true << 1.0 << true
                          << "true" << true;
    QTest::newRow("null") << QAny() << false << false << qint64(0) << false << 0.0 << false
                          << QString() << false;
    QTest::newRow("list") << QAny(QAny::List) << false << false << qint64(0) << false << 0.0
                          << false << QString() << false;
    QTest::newRow("hash") << QAny(QAny::Hash) << false << false << qint64(0) << false << 0.0
                          << false << QString() << false;
    QTest::newRow("big int") << QAny(qint64(1) << 53 | 1) << true << true << (qint64(1) << 53 | 1)
                             << true << 9007199254740992.0 << true << "9007199254740993" << true;
}

void TestQAny::conversions()
{
    QFETCH(QAny, value);
    QFETCH(bool, boolValue);
    QFETCH(bool, boolOk);
    QFETCH(qint64, integer);
    QFETCH(bool, integerOk);
    QFETCH(double, number);
    QFETCH(bool, numberOk);
    QFETCH(QString, text);
    QFETCH(bool, textOk);

    // The flag starts as the opposite of what is expected, so a conversion that forgets to set it
    // is caught. The same is done before the other three.
    bool ok = !boolOk;
    QCOMPARE(value.toBool(&ok), boolValue);
    QCOMPARE(ok, boolOk);
    ok = !integerOk;
    QCOMPARE(value.toLongLong(&ok), integer);
    QCOMPARE(ok, integerOk);
    ok = !numberOk;
    QCOMPARE(value.toDouble(&ok), number);
    QCOMPARE(ok, numberOk);
    ok = !textOk;
    QCOMPARE(value.toString(&ok), text);
    // QString treats a null and an empty string as equal, so the comparison above can't tell them
    // apart and nullness is checked separately.
    QCOMPARE(value.toString().isNull(), text.isNull());
    QCOMPARE(ok, textOk);
}

void TestQAny::toJson_data()
{
    QTest::addColumn<QAny>("value");
    QTest::addColumn<QString>("json");

    QTest::newRow("invalid") << QAny(QAny::Invalid) << "\"Invalid\"";
    QTest::newRow("null") << QAny() << "null";
    QTest::newRow("empty list") << QAny(QAny::List) << "[]";
    QTest::newRow("empty hash") << QAny(QAny::Hash) << "{}";
    QTest::newRow("quote and backslash") << QAny("\"\\") << "\"\\\"\\\\\"";
    QTest::newRow("short escapes") << QAny("\b\f\n\r\t") << "\"\\b\\f\\n\\r\\t\"";
    QTest::newRow("control characters")
        << QAny(QString(QChar(1)) + QChar(0x1f) + QChar(0)) << "\"\\u0001\\u001f\\u0000\"";
    // Slashes, non-ASCII letters and the character 0x7f pass through without escaping.
    QTest::newRow("slash and non-ascii")
        << QAny(QString::fromUtf8("a/čŠ\x7f")) << QString::fromUtf8("\"a/čŠ\x7f\"");
    QTest::newRow("numbers") << QAny(QStringList { "x" }) << "[\"x\"]";
    QAny numbers(QAny::List);
    numbers.append(QAny(5.0));
    numbers.append(QAny(-1));
    numbers.append(QAny(0.1));
    numbers.append(QAny(false));
    QTest::newRow("scalars") << numbers << "[5,-1,0.1,false]";
    // JSON has no notation for NaN or the infinities, so they are written as null.
    QAny nonFinite(QAny::List);
    nonFinite.append(QAny(std::numeric_limits<double>::quiet_NaN()));
    nonFinite.append(QAny(std::numeric_limits<double>::infinity()));
    nonFinite.append(QAny(-std::numeric_limits<double>::infinity()));
    QTest::newRow("non-finite") << nonFinite << "[null,null,null]";
    QAny nested(QAny::Hash);
    // An integer subscript on the new Null entry makes it a list; index 1 pads index 0 with Null,
    // hence two nulls in the output. The quote in the key has to be escaped just as in a value.
    nested["k\"ey"][1] = QAny();
    QTest::newRow("nested") << nested << "{\"k\\\"ey\":[null,null]}";
}

void TestQAny::toJson()
{
    QFETCH(QAny, value);
    QFETCH(QString, json);

    QCOMPARE(value.toJson(), json);
}

void TestQAny::fromVariant_data()
{
    QTest::addColumn<QVariant>("variant");
    QTest::addColumn<QAny::Type>("type");
    QTest::addColumn<QString>("json");

    QTest::newRow("invalid") << QVariant() << QAny::Invalid << "\"Invalid\"";
    // A null string becomes Null, whereas an invalid variant, or one of an unsupported type such
    // as a date, becomes Invalid.
    QTest::newRow("null string") << QVariant(QString()) << QAny::Null << "null";
    QTest::newRow("date") << QVariant(QDate(2026, 1, 2)) << QAny::Invalid << "\"Invalid\"";
    QTest::newRow("uint") << QVariant(uint(4000000000u)) << QAny::Integer << "4000000000";
    // Unsigned 64-bit values keep their bits and are not range checked, so all ones reads back as
    // -1.
    QTest::newRow("ulonglong") << QVariant(qulonglong(0xffffffffffffffffull)) << QAny::Integer
                               << "-1";
    QTest::newRow("int") << QVariant(-7) << QAny::Integer << "-7";
    QTest::newRow("char") << QVariant(QChar('z')) << QAny::String << "\"z\"";
    // The explicit length of 8 keeps the zero byte and the tail in the array. Conversion decodes
    // UTF-8 and stops at the zero, so three bytes become the two characters before it.
    QTest::newRow("bytes") << QVariant(QByteArray("a\xc4\x8d\0tail", 8)) << QAny::String
                           << QString::fromUtf8("\"ač\"");
    QTest::newRow("string list") << QVariant(QStringList { "a", "b" }) << QAny::List
                                 << "[\"a\",\"b\"]";
    QTest::newRow("list") << QVariant(QVariantList { 1, true, 1.5 }) << QAny::List
                          << "[1,true,1.5]";
    QTest::newRow("map") << QVariant(QVariantMap { { "k", QVariantList {} } }) << QAny::Hash
                         << "{\"k\":[]}";
}

void TestQAny::fromVariant()
{
    QFETCH(QVariant, variant);
    QFETCH(QAny::Type, type);
    QFETCH(QString, json);

    const QAny value = QAny::fromVariant(variant);
    QCOMPARE(value.type(), type);
    QCOMPARE(value.toJson(), json);
}

void TestQAny::toVariant()
{
    QAny record(QAny::Hash);
    record["N"] = QAny();
    record["I"] = qint64(1) << 40;
    record["L"] = QAny(QStringList { "x" });
    const QVariantHash variant = record.toVariant().toHash();
    QVERIFY(!variant.value("N").isValid());
    QCOMPARE(variant.value("I").type(), QVariant::LongLong);
    QCOMPARE(variant.value("I").toLongLong(), qint64(1) << 40);
    QCOMPARE(variant.value("L").toList(), QVariantList { QString("x") });
    // Null goes out as an invalid variant and so comes back Invalid.
    QAny back = QAny::fromVariant(record.toVariant());
    QCOMPARE(back["N"].type(), QAny::Invalid);
    // The entry is now Invalid on one side and Null on the other, which do not compare equal, so
    // it is dropped from both before the rest is compared.
    back.remove("N");
    record.remove("N");
    QVERIFY(back == record);
}

void TestQAny::fromSqlQuery()
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "rows");
        db.setDatabaseName(":memory:");
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("create table t (id integer, regno text, w real, id2 integer)"));
        QVERIFY(query.exec("insert into t values (1, 'LJ AB-123', 1.5, 10), (2, null, null, 20)"));

        // Column names become upper-case keys, so id and ID collide. The later column wins, which
        // leaves three keys and makes ID 10 instead of 1.
        QVERIFY(query.exec("select id, regno, w, id2 as ID from t order by id"));
        const QAny rows = QAny::fromSqlQuery(query);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].keys().size(), 3);
        QCOMPARE(rows[0]["REGNO"].toString(), QString("LJ AB-123"));
        QCOMPARE(rows[0]["W"].type(), QAny::Double);
        QCOMPARE(rows[0]["ID"].toLongLong(), 10);
        QCOMPARE(rows[1]["REGNO"].type(), QAny::Null);

        // A query without rows gives an empty list, while a failed one gives Null, so callers can
        // tell the two apart.
        QVERIFY(query.exec("select * from t where id > 5"));
        const QAny none = QAny::fromSqlQuery(query);
        QCOMPARE(none.type(), QAny::List);
        QCOMPARE(none.size(), 0);

        // A step that fails after the first row: the rows are not all, so there are none.
        const QString failsAtThird = "with recursive c(x) as (select 1 union all select x+1 "
                                     "from c where x<3) select case when x=3 then "
                                     "abs(-9223372036854775807-1) else x end as v from c";
        // SQLite raises an overflow error for abs() of the smallest 64-bit integer. That happens
        // only when the third row is reached, so exec() succeeds and the failure shows while the
        // rows are being read.
        QVERIFY(query.exec(failsAtThird));
        QCOMPARE(QAny::fromSqlQuery(query).type(), QAny::Null);
        // Run again because the previous call has already read through the result; this time the
        // error has to be noticed on the codec path.
        QVERIFY(query.exec(failsAtThird));
        QCOMPARE(QAny::fromSqlQuery(query, "Windows-1250").type(), QAny::Null);
        QVERIFY(query.exec("select 1 as n"));
        QCOMPARE(QAny::fromSqlQuery(query, "no-such-codec").type(), QAny::Null);
    }
    // The connection may be removed only once its QSqlDatabase and QSqlQuery objects are gone,
    // which is why they live in the inner block. Otherwise Qt warns that the connection is still
    // in use.
    QSqlDatabase::removeDatabase("rows");
}

void TestQAny::fromSqlQueryThroughCodec()
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "codec");
        db.setDatabaseName(":memory:");
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec("create table t (n integer, s text, e text)"));
        // Bytes of a legacy code page that the driver hands over as Latin-1 characters.
        const QString legacy = QString::fromLatin1(
            QTextCodec::codecForName("Windows-1250")->fromUnicode(QString::fromUtf8("čšž")));
        query.prepare("insert into t values (42, ?, null)");
        query.addBindValue(legacy);
        QVERIFY(query.exec());

        QVERIFY(query.exec("select n, s, e from t"));
        const QAny rows = QAny::fromSqlQuery(query, "Windows-1250");
        QCOMPARE(rows.size(), 1);
        // With a codec each column comes out as text, so the integer 42 becomes the string "42". A
        // database null becomes an empty String here, not Null as it does without a codec.
        QCOMPARE(rows[0]["N"].type(), QAny::String);
        QCOMPARE(rows[0]["N"].toString(), QString("42"));
        QCOMPARE(rows[0]["S"].toString(), QString::fromUtf8("čšž"));
        QCOMPARE(rows[0]["E"].type(), QAny::String);
        QCOMPARE(rows[0]["E"].toString(), QString(""));
    }
    QSqlDatabase::removeDatabase("codec");
}

void TestQAny::debugOutput()
{
    QString text;
    // Each value is followed by a space, hence the one at the end of the expected text. A string
    // appears inside two pairs of quotes, an integer inside one.
    QDebug(&text) << QAny(5) << QAny("a");
    QCOMPARE(text, QString("QAny<Integer>(\"5\") QAny<String>(\"\"a\"\") "));
}

void TestQAny::jsonNumbersOutOfRange_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("value");
    const double inf = std::numeric_limits<double>::infinity();
    // Numbers beyond the range of a double are not parse errors: they become an infinity, or zero
    // when too small.
    QTest::newRow("huge") << "[1e5000]" << int(QAny::Double) << inf;
    QTest::newRow("huge negative") << "[-1e5000]" << int(QAny::Double) << -inf;
    QTest::newRow("tiny") << "[1e-5000]" << int(QAny::Double) << 0.0;
    // Twenty digits exceed the 64-bit maximum, so the number falls back to Double. The largest
    // 64-bit integer itself still has to stay Integer.
    QTest::newRow("integer past 64 bits") << "[99999999999999999999]" << int(QAny::Double) << 1e20;
    QTest::newRow("negative integer past 64 bits")
        << "[-99999999999999999999]" << int(QAny::Double) << -1e20;
    QTest::newRow("largest integer")
        << "[9223372036854775807]" << int(QAny::Integer) << 9223372036854775807.0;
}

void TestQAny::jsonNumbersOutOfRange()
{
    QFETCH(QString, json);
    QFETCH(int, type);
    QFETCH(double, value);
    const QAny number = QAny::fromJson(json).value(0);
    QCOMPARE(int(number.type()), type);
    QCOMPARE(number.toDouble(), value);
    // An infinity can be read from JSON but is written as null, so such a number does not survive
    // a round trip.
    if (std::isinf(value))
        QCOMPARE(QAny::fromJson(json).toJson(), QStringLiteral("[null]"));
}

void TestQAny::jsonDoublesRoundTrip_data()
{
    // The values need up to 17 significant digits or sit at the limits of the double range, where
    // a shorter or careless format would lose bits.
    QTest::addColumn<double>("value");
    QTest::newRow("seventeen digits") << 1.7976751234030801;
    QTest::newRow("a tenth") << 0.1;
    QTest::newRow("third") << 1.0 / 3.0;
    QTest::newRow("largest") << std::numeric_limits<double>::max();
    QTest::newRow("smallest normal") << std::numeric_limits<double>::min();
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min();
    QTest::newRow("negative") << -123.45678901234567;
    QTest::newRow("large exponent") << 1.2345678901234567e300;
}

void TestQAny::jsonDoublesRoundTrip()
{
    QFETCH(double, value);
    QAny list(QAny::List);
    list.append(QAny(value));
    const QAny back = QAny::fromJson(list.toJson());
    QCOMPARE(back.value(0).type(), QAny::Double);
    // Compared with == on purpose: QCOMPARE accepts doubles that are merely close and would miss
    // an error in the last digits.
    QVERIFY2(back.value(0).toDouble() == value, qPrintable(list.toJson()));
    // Display keeps its own format.
    QCOMPARE(QAny(0.1).toString(), QStringLiteral("0.1"));
}

// The length counts UTF-8 bytes, not characters: the first letter takes two bytes, so a length of
// 2 yields just that letter. Any negative length, not only -1, means up to the terminating zero;
// INT_MIN covers the extreme.
void TestQAny::negativeLengthTakesTextToItsEnd_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("text");
    QTest::newRow("-1") << -1 << QStringLiteral("čaj");
    QTest::newRow("-2") << -2 << QStringLiteral("čaj");
    QTest::newRow("INT_MIN") << std::numeric_limits<int>::min() << QStringLiteral("čaj");
    QTest::newRow("two bytes") << 2 << QStringLiteral("č");
}

void TestQAny::negativeLengthTakesTextToItsEnd()
{
    QFETCH(int, length);
    QFETCH(QString, text);
    QCOMPARE(QAny("čaj", length).toString(), text);
}

// Creates a QCoreApplication without a GUI, so the tests run without a display. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestQAny)
#include "tst_qany.moc"
