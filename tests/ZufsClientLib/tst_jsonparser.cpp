/*
 * Checks how Json::Parser turns JSON text into a QAny tree and how the values of that tree behave
 * afterwards. Many cases take the same path: feed() pushes the bytes in, finish() closes the text,
 * and describe() flattens result() into one string for comparison. Texts are often read both whole
 * and in small pieces, since a piece may end inside a token. Other tests reuse one parser for
 * several texts, call its callback directly, or edit trees to show that values sharing data stay
 * apart. Logged messages go through the global capturedMessages list, which MessageCapture empties
 * before use.
 */
#include "json/jsonparser.h"

#include <QTextCodec>
#include <QtTest>

#include <algorithm>

namespace {

// A typed, order-independent text of a value: {a:i1,b:[true,null,s'x'],c:d1500}.
QString describe(const QAny &value)
{
    // The letter before a scalar keeps types apart that would otherwise print alike: the integer 1
    // is i1, the double 1.0 is d1, and the string "null" is s'null' beside a bare null. "invalid"
    // doubles as the expected text of a failed read.
    switch (value.type()) {
    case QAny::Invalid:
        return "invalid";
    case QAny::Null:
        return "null";
    case QAny::Bool:
        return value.toBool() ? "true" : "false";
    case QAny::Integer:
        return "i" + QString::number(value.toLongLong());
    case QAny::Double:
        // Seventeen significant digits tell any two different doubles apart, so 0.5e-1 prints as
        // d0.050000000000000003 and not as 0.05.
        return "d" + QString::number(value.toDouble(), 'g', 17);
    case QAny::String:
        return "s'" + value.toString() + "'";
    case QAny::List: {
        QStringList elements;
        for (const QAny &element : qAsConst(*value.list()))
            elements.append(describe(element));
        return "[" + elements.join(',') + "]";
    }
    case QAny::Hash: {
        QStringList keys = value.keys();
        // Sorting makes the text independent of the order in which the hash hands out its keys.
        // QString compares by code unit, so the expected trees put k before é.
        std::sort(keys.begin(), keys.end());
        QStringList members;
        for (const QString &key : qAsConst(keys))
            members.append(key + ":" + describe(value[key]));
        return "{" + members.join(',') + "}";
    }
    }
    return "unknown";
}

// Feeds the whole text at once (chunk 0) or in pieces of the chunk size; stops at a failure.
bool feed(Json::Parser &parser, const QByteArray &text, int chunk)
{
    // A chunk of 0 has to leave here, because the loop below would add 0 to its position and never
    // end.
    if (chunk == 0)
        return parser.parse(text);
    for (int at = 0; at < text.size(); at += chunk) {
        // The last piece is cut to what is left: 7 bytes in chunks of 5 go in as 5 and then 2. An
        // empty text never enters the loop and counts as parsed.
        if (!parser.parse(text.constData() + at, qMin(chunk, text.size() - at)))
            return false;
    }
    return true;
}

struct Message
{
    QtMsgType type;
    QByteArray category;
    QByteArray function;
    QString text;
};

// Global because a Qt message handler is a plain function without a context pointer, so
// captureMessage has nowhere else to put what it gets.
QList<Message> capturedMessages;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The category and function arrive as C strings. Storing them as QByteArray copies them, so a
    // record does not depend on the context after the handler returns.
    capturedMessages.append({ type, context.category, context.function, text });
}

// Collects the messages written while it lives, debug lines included.
class MessageCapture
{
public:
    // qInstallMessageHandler returns the handler it replaces. It is kept so that the destructor
    // can put it back, which lets captures follow one another.
    MessageCapture() : m_previous(qInstallMessageHandler(captureMessage))
    {
        // The list outlives each capture, so without this the second round of a loop would count
        // the first round's messages too.
        capturedMessages.clear();
        // Turns on debug output for categories under orx., such as orx.db. The mismatch reports
        // are debug messages and would not reach the handler if their category were switched off.
        QLoggingCategory::setFilterRules(QStringLiteral("orx.*.debug=true"));
    }
    ~MessageCapture()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(m_previous);
    }

private:
    QtMessageHandler m_previous;
};

// Compared literally with the function name in the message context, so renaming the callback or
// changing its parameter types means changing this text too.
const char *const callbackSignature = "int Json::Parser::parserCB(int, const JSON_value_struct*)";

} // namespace

class TestJsonParser : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the private slots in the order declared here. A slot ending in _data is not a
    // test itself: it fills the table for the slot of the same name without the ending, which then
    // runs once per row. Rename the two together.
    void read_data();
    void read();
    void twoObjectsInOneByteStream();
    void twoObjectsInOnePiece();
    void reuseAfterFinish();
    void reuseAfterFailure();
    void idleReader();
    void textForms();
    void mismatchMessages_data();
    void mismatchMessages();
    void builderGuards_data();
    void builderGuards();
    void fromJson_data();
    void fromJson();
    void nullsStayApart();
    void manyDistinctKeys();
    void textsAsQtReadsThem_data();
    void textsAsQtReadsThem();
    void plainRunsEndWhereTheGrammarSays_data();
    void plainRunsEndWhereTheGrammarSays();
    void escapesInALongText();
    void rowsSharingTextsStayApart();
    void valuesOutliveTheReader();
    void streamOfValuesInOnePiece();
    void valuesInACodePage();
};

void TestJsonParser::read_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<bool>("parsed");
    // True when the top-level value is already closed before finish() is called. "[1," is parsed
    // but not complete, because no byte was refused and yet the array is still open.
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("tree"); // after finish; "invalid" when finish fails

    auto row = [](const char *name, const QByteArray &text, bool parsed, bool complete,
                  const QString &tree) {
        // Three rows come from each call. One-byte pieces put a break between any two bytes, while
        // five-byte pieces mix breaks inside tokens with several tokens in one piece.
        for (int chunk : { 0, 1, 5 }) {
            const QByteArray mode = chunk ? QByteArray::number(chunk) + "-byte pieces" : "whole";
            QTest::addRow("%s, %s", name, mode.constData())
                << text << chunk << parsed << complete << tree;
        }
    };
    // Nested empty arrays describe as the very brackets they were written with, so this string
    // serves both as the input and as the expected tree.
    const QString nested128 = QString("[").repeated(128) + QString("]").repeated(128);
    // Six letters of two UTF-8 bytes each, a thousand times over: 12,000 bytes in a single string
    // value.
    const QString slovenian = QString::fromUtf8("čšžČŠŽ").repeated(1000);

    row("mixed object", R"({"a":1,"b":[true,null,"x"],"c":1.5e3})", true, true,
        "{a:i1,b:[true,null,s'x'],c:d1500}");
    row("repeated key keeps the later value", R"({"a":1,"a":[2]})", true, true, "{a:[i2]}");
    row("escaped non-ASCII", R"({"\u00e9":"\u010D\u0160","k":"\ud83d\ude00"})", true, true,
        QString::fromUtf8("{k:s'\xF0\x9F\x98\x80',é:s'čŠ'}"));
    row("raw UTF-8", QString::fromUtf8(R"({"čšž":"ČŠŽ"})").toUtf8(), true, true,
        QString::fromUtf8("{čšž:s'ČŠŽ'}"));
    row("empty key", R"({"":1})", true, true, "{:i1}");
    // 9007199254740993 has no exact double and would come back as 9007199254740992 if it went
    // through one. The point alone makes 1.0 a double, and -0 is read as the integer 0.
    row("2^53 + 1 stays exact", "[9007199254740993,1.0,1,-0]", true, true,
        "[i9007199254740993,d1,i1,i0]");
    row("number forms", "[1.,1.e5,0.5e-1,2E+2]", true, true,
        "[d1,d100000,d0.050000000000000003,d200]");
    row("empty containers", "[{},[],{\"a\":{}}]", true, true, "[{},[],{a:{}}]");
    row("comments and whitespace around", " /*a*/[1,/*b*/2] /*c*/\n", true, true, "[i1,i2]");
    row("10,000-byte string", "[\"" + slovenian.toUtf8() + "\"]", true, true,
        "[s'" + slovenian + "']");
    row("128 nested arrays", nested128.toUtf8(), true, true, nested128);
    // Closing brackets are not needed, since the 129th opening one is already refused.
    row("129 nested arrays", QByteArray("[").repeated(129), false, false, "invalid");

    row("top-level number", "5", false, false, "invalid");
    row("top-level string", R"("x")", false, false, "invalid");
    row("top-level keyword", "null", false, false, "invalid");
    // No byte is refused, so parsing succeeds. It is finish() that fails, because the text held no
    // value.
    row("empty text", "", true, false, "invalid");
    row("only whitespace", " \n\t", true, false, "invalid");
    row("cut short", "[1,", true, false, "invalid");
    row("leading zero", "[01]", false, false, "invalid");
    row("exponent after zero", "[0e5]", false, false, "invalid");
    row("raw TAB in string", "[\"a\tb\"]", false, false, "invalid");
    row("lone low surrogate", R"(["\udc00"])", false, false, "invalid");
    row("lone high surrogate", R"(["\ud83d"])", false, false, "invalid");
}

void TestJsonParser::read()
{
    QFETCH(QByteArray, text);
    QFETCH(int, chunk);
    QFETCH(bool, parsed);
    QFETCH(bool, complete);
    QFETCH(QString, tree);

    Json::Parser parser;
    // A failed feed() is not the end of the check: finish() must then fail as well and leave an
    // Invalid result. isComplete() is asked on both sides of finish(), because a good text stays
    // complete after it.
    QCOMPARE(feed(parser, text, chunk), parsed);
    QCOMPARE(parser.isComplete(), complete);
    QCOMPARE(parser.finish(), tree != "invalid");
    QCOMPARE(describe(parser.result()), tree);
    QCOMPARE(parser.isComplete(), tree != "invalid");
}

void TestJsonParser::twoObjectsInOneByteStream()
{
    // Counting from the leading space at 0, the first closing brace is byte 9. The letter č takes
    // bytes 17 and 18, which puts the second closing brace at byte 20.
    const QByteArray stream = R"( {"a":[1]} {"b":"č"}/*end*/ )";
    Json::Parser parser;
    QStringList results;
    QList<int> completedAt;
    for (int i = 0; i < stream.size(); ++i) {
        QVERIFY2(parser.parse(stream.constData() + i, 1), qPrintable(QString::number(i)));
        // Asking after each byte catches the value at its closing brace. Calling finish() right
        // there lets the next byte begin a new text. Without it the second object would continue
        // the first text and be refused.
        if (parser.isComplete()) {
            completedAt.append(i);
            QVERIFY(parser.finish());
            results.append(describe(parser.result()));
        }
    }
    QCOMPARE(completedAt, QList<int>({ 9, 20 }));
    QCOMPARE(results, QStringList({ "{a:[i1]}", QString::fromUtf8("{b:s'č'}") }));
    // The bytes after the last value began a third text that holds no value.
    QVERIFY(!parser.finish());
}

void TestJsonParser::twoObjectsInOnePiece()
{
    Json::Parser parser;
    // Within one parse() call the second object belongs to the same text and is refused. The first
    // object, though whole, is dropped with it.
    QVERIFY(!parser.parse(R"({"a":1}{"b":2})"));
    QCOMPARE(parser.result().type(), QAny::Invalid);
    QVERIFY(!parser.finish());
}

void TestJsonParser::reuseAfterFinish()
{
    Json::Parser parser;
    QVERIFY(parser.parse("[1]"));
    QVERIFY(parser.finish());
    // Held across the second text and checked at the end, to show that reusing the parser leaves a
    // result taken earlier unchanged.
    const QAny first = parser.result();
    QVERIFY(parser.isComplete());

    // The next piece starts a new text and drops the previous result.
    QVERIFY(parser.parse(" "));
    QVERIFY(!parser.isComplete());
    QCOMPARE(parser.result().type(), QAny::Invalid);
    QVERIFY(parser.parse("{\"x\":"));
    QVERIFY(!parser.isComplete());
    QVERIFY(parser.parse("2}"));
    QVERIFY(parser.finish());
    QCOMPARE(describe(parser.result()), QString("{x:i2}"));
    QCOMPARE(describe(first), QString("[i1]"));
}

void TestJsonParser::reuseAfterFailure()
{
    Json::Parser parser;
    QVERIFY(parser.parse("[1,"));
    // The failure comes in a later piece than the start of the text, and still the partly built
    // array must not show up in result().
    QVERIFY(!parser.parse("]"));
    QCOMPARE(parser.result().type(), QAny::Invalid);
    QVERIFY(!parser.finish());

    // No reset() in between: after a refused byte and a failed finish() the next piece starts a
    // fresh text.
    QVERIFY(parser.parse("[2]"));
    QVERIFY(parser.finish());
    QCOMPARE(describe(parser.result()), QString("[i2]"));

    // The other way to fail: no byte is refused, but finish() finds the array still open. The
    // parser must be just as ready for a new text.
    QVERIFY(parser.parse("[3"));
    QVERIFY(!parser.finish());
    QCOMPARE(parser.result().type(), QAny::Invalid);
    QVERIFY(parser.parse("[4]"));
    QVERIFY(parser.finish());
    QCOMPARE(describe(parser.result()), QString("[i4]"));
}

void TestJsonParser::idleReader()
{
    Json::Parser parser;
    QVERIFY(!parser.isComplete());
    QVERIFY(!parser.finish());
    parser.reset();
    QVERIFY(!parser.isComplete());
    QCOMPARE(parser.result().type(), QAny::Invalid);

    // The outer array is still open here. If reset() left it so, the bracket of "[5]" further down
    // would follow an element without a comma and be refused.
    QVERIFY(parser.parse("[[1]"));
    parser.reset();
    QCOMPARE(parser.result().type(), QAny::Invalid);
    QVERIFY(!parser.finish());
    QVERIFY(parser.parse("[5]"));
    QVERIFY(parser.isComplete());
}

void TestJsonParser::textForms()
{
    Json::Parser parser;
    // A null pointer counts as a piece without bytes: it is accepted, and finish() then fails as
    // for an empty text.
    QVERIFY(parser.parse(static_cast<const char *>(nullptr)));
    QVERIFY(!parser.finish());

    QVERIFY(parser.parse("[\"ž\"]"));
    QVERIFY(parser.finish());
    QCOMPARE(describe(parser.result()), QString::fromUtf8("[s'ž']"));

    QVERIFY(parser.parse(QString::fromUtf8("{\"Š\":\"€😀\"}")));
    QVERIFY(parser.finish());
    QCOMPARE(describe(parser.result()), QString::fromUtf8("{Š:s'€😀'}"));

    QVERIFY(parser.parse(QByteArray("[true]")));
    // The length wins over the terminator, so nothing of "[1]" is read and the finished [true]
    // stays as it was.
    QVERIFY(parser.parse("[1]", 0));
    QVERIFY(parser.finish());
    QCOMPARE(describe(parser.result()), QString("[true]"));
}

void TestJsonParser::mismatchMessages_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("array closed by brace")
        << QByteArray("[1}") << R"(Parser::parse() QAny<List>("[1]") mismatched object end)";
    // The message is the same as in the row above. It prints the tree built so far and not the
    // input, so the array appears closed in both cases.
    QTest::newRow("brace after complete value")
        << QByteArray("[1] }") << R"(Parser::parse() QAny<List>("[1]") mismatched object end)";
    QTest::newRow("object closed by bracket")
        << QByteArray(R"({"a":[]])")
        << R"(Parser::parse() QAny<Hash>("{"a":[]}") mismatched array end)";
}

void TestJsonParser::mismatchMessages()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);

    for (int chunk : { 0, 1 }) {
        // The parser is made before the capture, so the count below covers messages from feeding
        // and not from its construction.
        Json::Parser parser;
        MessageCapture capture;
        QVERIFY(!feed(parser, text, chunk));
        QCOMPARE(parser.result().type(), QAny::Invalid);
        QCOMPARE(capturedMessages.size(), 1);
        const Message &captured = capturedMessages.first();
        QCOMPARE(captured.type, QtDebugMsg);
        QCOMPARE(captured.category, QByteArray("orx.db"));
        QCOMPARE(captured.function, QByteArray(callbackSignature));
        QCOMPARE(captured.text, message);
    }
}

void TestJsonParser::builderGuards_data()
{
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QString>("message");

    // Sequences the tokenizer never produces; a key report carries the text k.
    QTest::newRow("key after key") << QList<int>({ JSON_T_OBJECT_BEGIN, JSON_T_KEY, JSON_T_KEY })
                                   << R"(Parser::parse() QAny<Hash>("{}") key after key= "k")";
    // A key in a list is accepted at first, and the null after it fails. That is why the message
    // names the remembered key k.
    QTest::newRow("key in a list") << QList<int>({ JSON_T_ARRAY_BEGIN, JSON_T_KEY, JSON_T_NULL })
                                   << R"(Parser::parse() QAny<List>("[]") error key= "k")";
    QTest::newRow("member without key") << QList<int>({ JSON_T_OBJECT_BEGIN, JSON_T_TRUE })
                                        << R"(Parser::parse() QAny<Hash>("{}") error key= "")";
    QTest::newRow("value after the top level")
        << QList<int>({ JSON_T_ARRAY_BEGIN, JSON_T_ARRAY_END, JSON_T_FALSE })
        << R"(Parser::parse() QAny<List>("[]") error key= "")";
    // JSON_T_NONE is the 0 printed at the end of the message.
    QTest::newRow("no kind")
        << QList<int>({ JSON_T_ARRAY_BEGIN, JSON_T_NONE })
        << R"(Parser::parse() QAny<List>("[]") internal error - next value type= 0)";
}

void TestJsonParser::builderGuards()
{
    QFETCH(QList<int>, kinds);
    QFETCH(QString, message);

    // Stands in for what the tokenizer hands over with a key: a text and its length in bytes. The
    // other kinds used in these rows carry no payload and get a null pointer.
    JSON_value_struct key;
    key.vu.str.value = "k";
    key.vu.str.length = 1;
    Json::Parser parser;
    MessageCapture capture;
    for (int i = 0; i < kinds.size(); ++i) {
        // Only the last kind of a row may be refused. With three kinds the callback must return 1,
        // 1 and then 0, so a guard that fires too early fails the test.
        const int kind = kinds.at(i);
        QCOMPARE(parser.parserCB(kind, kind == JSON_T_KEY ? &key : nullptr),
                 i + 1 < kinds.size() ? 1 : 0);
    }
    QCOMPARE(capturedMessages.size(), 1);
    QCOMPARE(capturedMessages.first().function, QByteArray(callbackSignature));
    QCOMPARE(capturedMessages.first().text, message);
}

void TestJsonParser::fromJson_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tree");

    QTest::newRow("empty text") << QString() << "invalid";
    QTest::newRow("number alone") << "5"
                                  << "invalid";
    // The closing parenthesis belongs to the raw string's own delimiter. The text under test is
    // {"a":1 without its brace.
    QTest::newRow("object cut short") << R"({"a":1)"
                                      << "invalid";
    QTest::newRow("two objects") << "{}{}"
                                 << "invalid";
    QTest::newRow("empty object") << "{}"
                                  << "{}";
    QTest::newRow("Slovenian text")
        << QString::fromUtf8(R"( [1,"čšž ČŠŽ"] /*x*/ )") << QString::fromUtf8("[i1,s'čšž ČŠŽ']");
}

void TestJsonParser::fromJson()
{
    QFETCH(QString, text);
    QFETCH(QString, tree);
    QCOMPARE(describe(QAny::fromJson(text)), tree);
}

void TestJsonParser::nullsStayApart()
{
    QAny list = QAny::fromJson("[null,null,{\"a\":null}]");
    // The three nulls are changed in three ways: indexing by a key turns the first into an object,
    // clear() leaves the second null, and reset() makes the third an empty list.
    list[0]["x"] = 1;
    list[1].clear();
    list[2]["a"].reset(QAny::List);
    QCOMPARE(describe(list), QString("[{x:i1},null,{a:[]}]"));
    // If parsed nulls wrote through to the shared one, the edits above would have changed it, and
    // nulls read later would no longer be null.
    QCOMPARE(QAny::sharedNull.type(), QAny::Null);
    QCOMPARE(describe(QAny::fromJson("[null]")), QString("[null]"));
}

void TestJsonParser::manyDistinctKeys()
{
    // More keys than are remembered, each met in two rows.
    QStringList members;
    // arg() replaces both markers at once, so for i = 7 the member is "k7":7 and each value can be
    // checked against its key.
    for (int i = 0; i < 300; ++i)
        members.append(QStringLiteral("\"k%1\":%1").arg(i));
    const QString row = "{" + members.join(',') + "}";
    const QAny rows = QAny::fromJson("[" + row + "," + row + "]");
    QCOMPARE(rows.size(), 2);
    for (int r = 0; r < 2; ++r) {
        QCOMPARE(rows[r].size(), 300);
        for (int i = 0; i < 300; ++i)
            QCOMPARE(rows[r][QStringLiteral("k%1").arg(i)].toLongLong(), qint64(i));
    }
}

void TestJsonParser::textsAsQtReadsThem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII") << QByteArray("GC");
    QTest::newRow("two-byte") << QByteArray("\xC4\x8D\xC5\xA1\xC5\xBE");
    QTest::newRow("three-byte") << QByteArray("\xE2\x82\xAC");
    QTest::newRow("four-byte") << QByteArray("x\xF0\x9F\x98\x80");
    QTest::newRow("byte order mark first") << QByteArray("\xEF\xBB\xBFx");
    QTest::newRow("byte order mark later") << QByteArray("x\xEF\xBB\xBF");
    // Joined from parts because a hexadecimal escape takes as many digits as follow it, and the
    // letter b directly after \x80 would be read as one more digit.
    QTest::newRow("stray continuation") << QByteArray("a") + '\x80' + 'b';
    QTest::newRow("overlong") << QByteArray("\xC0\xAF");
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80");
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
    QTest::newRow("cut sequence") << QByteArray("ab\xE2\x82");
    // Forty two-byte letters and a stray byte make 81 bytes. The bad byte comes last, so the whole
    // text has to be converted correctly to reach it.
    QTest::newRow("long, not kept") << QByteArray("\xC4\x8D").repeated(40) + "\xFF";
}

// Every text reads as QString::fromUtf8 reads its bytes, met once or again (kept and shared).
void TestJsonParser::textsAsQtReadsThem()
{
    QFETCH(QByteArray, bytes);
    const QString expected = QString::fromUtf8(bytes);
    const QByteArray cell = "\"" + bytes + "\"";
    // The same bytes occur four times, once as a key and three times as an element, so first and
    // repeated readings are compared in both roles.
    const QByteArray text = "{" + cell + ":[" + cell + "," + cell + "," + cell + "]}";
    for (int chunk : { 0, 1 }) {
        Json::Parser parser;
        QVERIFY(feed(parser, text, chunk));
        QVERIFY(parser.finish());
        const QAny tree = parser.result();
        QCOMPARE(tree.keys(), QStringList({ expected }));
        const QAny cells = tree.value(expected);
        QCOMPARE(cells.size(), 3);
        for (int i = 0; i < cells.size(); ++i)
            QCOMPARE(cells.value(i).toString(), expected);
    }
}

void TestJsonParser::plainRunsEndWhereTheGrammarSays_data()
{
    QTest::addColumn<QByteArray>("special");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QString>("text"); // of the string when parsed
    QTest::newRow("escaped quote") << QByteArray("\\\"") << true << "\"";
    QTest::newRow("escaped backslash") << QByteArray("\\\\") << true << "\\";
    QTest::newRow("escaped slash") << QByteArray("\\/") << true << "/";
    QTest::newRow("escaped b f n r t") << QByteArray("\\b\\f\\n\\r\\t") << true << "\b\f\n\r\t";
    QTest::newRow("escapes in a row") << QByteArray("\\/\\\"\\\\x") << true << "/\"\\x";
    QTest::newRow("unicode escape") << QByteArray("\\u00e9\\/") << true << QString::fromUtf8("é/");
    QTest::newRow("unknown escape") << QByteArray("\\x") << false << QString();
    QTest::newRow("non-ASCII") << QByteArray("\xC5\xA0") << true << QString::fromUtf8("Š");
    QTest::newRow("DEL") << QByteArray("\x7F") << true << "\x7F";
    QTest::newRow("raw newline") << QByteArray("\n") << false << QString();
    QTest::newRow("raw control byte") << QByteArray("\x1F") << false << QString();
}

// A run of plain bytes is taken a word at a time: a special byte at any place in a word, and
// past the last whole word, ends it as feeding byte by byte does.
void TestJsonParser::plainRunsEndWhereTheGrammarSays()
{
    QFETCH(QByteArray, special);
    QFETCH(bool, parsed);
    QFETCH(QString, text);
    // Twenty offsets are more than two eight-byte words, so the special byte falls on each place
    // of such a word at least twice. With before = 3 and an escaped quote the string reads
    // aaa"bcdefghijklmnop.
    for (int before = 0; before < 20; ++before) {
        const QByteArray padding(before, 'a');
        const QByteArray json = "[\"" + padding + special + "bcdefghijklmnop\"]";
        for (int chunk : { 0, 1 }) {
            Json::Parser parser;
            QCOMPARE(feed(parser, json, chunk), parsed);
            // A refused special byte must also make finish() fail, so the same flag serves both
            // checks.
            QCOMPARE(parser.finish(), parsed);
            if (parsed) {
                QCOMPARE(parser.result().value(0).toString(),
                         QString::fromUtf8(padding) + text + "bcdefghijklmnop");
            }
        }
    }
}

// A picture's base64 as a JSON writer escapes it ("/" as "\/"), long enough to outgrow the
// reader's buffer: escapes on every place of a word, and on every place of the text's first
// thousands of characters, where the buffer first ends.
void TestJsonParser::escapesInALongText()
{
    QString expected(5000, QLatin1Char('/'));
    QByteArray escaped = QByteArray("\\/").repeated(5000);
    // Each round adds a run of 0 to 36 equal letters and then one escape, a quote in every fifth
    // round and a slash in the others. Round 5 adds FFFFF and a quote. The changing run length
    // shifts where the escapes fall.
    for (int i = 0; expected.size() < 20000; ++i) {
        const QByteArray plain(i % 37, char('A' + i % 26));
        expected += QString::fromLatin1(plain) + (i % 5 == 0 ? "\"" : "/");
        escaped += plain + (i % 5 == 0 ? "\\\"" : "\\/");
    }
    const QByteArray json = "{\"PICT\":\"" + escaped + "\"}";
    // The string's content starts at byte 9, so a cut at byte 1000 leaves 991 bytes of two-byte
    // escapes before it. That is an odd number, and the cut parts a backslash from its slash.
    for (int chunk : { 0, 1, 1000 }) {
        Json::Parser parser;
        QVERIFY(feed(parser, json, chunk));
        QVERIFY(parser.finish());
        QCOMPARE(parser.result().value(QStringLiteral("PICT")).toString(), expected);
    }
}

// Rows of a result share their keys and their repeated texts; a change to one row or cell
// never shows in another, nor in a clone, nor the other way round.
void TestJsonParser::rowsSharingTextsStayApart()
{
    QAny rows = QAny::fromJson(R"([{"ID":"1","ST":"ok"},{"ID":"2","ST":"ok"},)"
                               R"({"ID":"3","ST":"ok"}])");
    // Cloned before the edits, so the clone must keep its ST although the row it came from has
    // that cell cleared below.
    QAny copy = rows[2].clone();
    rows[0].insert("X", 1);
    rows[1].remove("ST");
    rows[2]["ST"].clear();
    copy.remove("ID");
    QCOMPARE(describe(rows), QString("[{ID:s'1',ST:s'ok',X:i1},{ID:s'2'},{ID:s'3',ST:null}]"));
    QCOMPARE(describe(copy), QString("{ST:s'ok'}"));
    // The opposite direction: here the clone is changed and the row it was made from must keep its
    // ID.
    QAny again = rows[0].clone();
    again["ID"] = QString("9");
    QCOMPARE(rows[0]["ID"].toString(), QString("1"));
}

// The records of a text are made in blocks: a value kept from a text stays valid after the
// reader and the rest of the tree are gone, and elements taken out one by one leave the rest.
void TestJsonParser::valuesOutliveTheReader()
{
    QAny kept;
    QAny list;
    {
        Json::Parser parser;
        QVERIFY(parser.parse(R"({"a":[1,"x",[true,null],{"b":2.5}],"c":"y"})"));
        QVERIFY(parser.finish());
        kept = parser.result().value("a").value(3);
        list = parser.result().value("a");
    }
    // Removing index 0 drops the 1 and moves the rest down, so index 1 is then the inner array and
    // not the "x".
    QVERIFY(list.remove(0));
    QVERIFY(list.remove(1));
    QCOMPARE(describe(list), QString("[s'x',{b:d2.5}]"));
    // Lets go of the last list that held the object, leaving kept on its own. It must still be
    // readable and, below, writable.
    list = QAny();
    QCOMPARE(describe(kept), QString("{b:d2.5}"));
    kept["c"] = QString("z");
    QCOMPARE(describe(kept), QString("{b:d2.5,c:s'z'}"));
}

void TestJsonParser::streamOfValuesInOnePiece()
{
    const QByteArray stream = R"( {"a":[1]} /*x*/ ["b"] {"c":)";
    Json::Parser parser;
    int at = 0;
    QStringList results;
    while (at < stream.size()) {
        // The return value is the number of bytes taken, and the call stops once a value is
        // closed. The rest is passed in again after finish() has ended that text.
        const int taken = parser.parseUpToValueEnd(stream.constData() + at, stream.size() - at);
        // Besides catching the -1 of a failure, this keeps the loop from spinning forever on a
        // call that takes nothing.
        QVERIFY(taken > 0);
        at += taken;
        if (parser.isComplete()) {
            QVERIFY(parser.finish());
            results.append(describe(parser.result()));
        }
    }
    QCOMPARE(results, QStringList({ "{a:[i1]}", "[s'b']" }));
    QVERIFY(!parser.isComplete());
    // The unfinished {"c": from the loop is still pending, so these two bytes complete it across
    // calls.
    QCOMPARE(parser.parseUpToValueEnd("1}", 2), 2);
    QVERIFY(parser.finish());
    QCOMPARE(describe(parser.result()), QString("{c:i1}"));

    QCOMPARE(parser.parseUpToValueEnd("[1,]", 4), -1);
    QCOMPARE(parser.result().type(), QAny::Invalid);
    // After the -1 the parser takes a new text without a reset().
    QCOMPARE(parser.parseUpToValueEnd("[2]", 3), 3);
    QVERIFY(parser.finish());
}

// The station's peer writes its texts in Windows-1250, member names in UTF-8; the same bytes
// read before the change of code page are not taken from the kept texts.
void TestJsonParser::valuesInACodePage()
{
    // The name is š in UTF-8 followed by t, while the lone byte 9A is š in Windows-1250 and
    // malformed as UTF-8. Its value shows which decoding was used.
    const QByteArray text("{\"\xc5\xa1t\": [\"\x9a\", \"\x9a\", \"ab\", \"\\u00e8\"]}");
    Json::Parser parser;
    QVERIFY(parser.parse(text) && parser.finish());
    QCOMPARE(parser.result().value(QStringLiteral("št")).value(0).toString(),
             QString::fromUtf8("\x9a"));
    // Applies to values and not to names: the member is still found under št in the pass that
    // follows.
    parser.setValueCodec(QTextCodec::codecForName("Windows-1250"));
    QVERIFY(parser.parse(text) && parser.finish());
    const QAny values = parser.result().value(QStringLiteral("št"));
    QCOMPARE(values.value(0).toString(), QStringLiteral("š"));
    QCOMPARE(values.value(1).toString(), QStringLiteral("š"));
    QCOMPARE(values.value(2).toString(), QStringLiteral("ab"));
    // A null codec brings back UTF-8, and the byte must again read as it did in the first pass,
    // not as the š decoded in between.
    parser.setValueCodec(nullptr);
    QVERIFY(parser.parse(text) && parser.finish());
    QCOMPARE(parser.result().value(QStringLiteral("št")).value(1).toString(),
             QString::fromUtf8("\x9a"));
}

// Supplies a main() without an application object, which these tests do not need. The .moc include
// after it is required because a Q_OBJECT class is defined in this source file itself.
QTEST_APPLESS_MAIN(TestJsonParser)
#include "tst_jsonparser.moc"
