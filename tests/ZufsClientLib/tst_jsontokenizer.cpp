/*
 * Checks the C tokenizer's interface directly, below the tree builder: which tokens it reports, at
 * which byte it refuses a text and which error it leaves. tokenize() sets up a parser with
 * recordReport as its callback, feeds the text byte by byte or in one call, and returns a Run with
 * the reports, the refused index and the last error. Tables then compare the reports as short
 * words separated by spaces. The remaining tests cover the nesting limit, long strings, the C
 * locale's decimal mark, the defaults and null arguments.
 */
#include "json/JSON_parser.h"

#include <QtTest>

#include <clocale>
#include <cstring>

namespace {

// Collects the reports as short texts: [ ] { } i:1 f:2.5 s:x k:a null true false.
struct Recorder
{
    QByteArrayList events;
    // JSON_T_NONE refuses nothing, as long as no token is reported with that kind.
    int refusedKind = JSON_T_NONE;
    // Has to match the parser's floats_as_text setting, because it decides which part of the
    // payload is read for a float.
    bool floatsAsText = false;
};

QByteArray textOf(const JSON_value_struct *value)
{
    // Built from pointer and length and not up to the first zero, so a zero byte inside a string
    // survives.
    QByteArray text(value->vu.str.value, int(value->vu.str.length));
    // A report's text must also end with a zero byte just past its length. The added mark makes
    // the comparison fail if it does not.
    if (value->vu.str.value[value->vu.str.length] != '\0')
        text += "!unterminated";
    return text;
}

QByteArray describe(int type, const JSON_value_struct *value, bool floatsAsText)
{
    const bool hasPayload = type == JSON_T_INTEGER || type == JSON_T_FLOAT || type == JSON_T_STRING
        || type == JSON_T_KEY;
    // Checked in both directions and before the switch, which reads the value without a further
    // test for null.
    if (hasPayload != (value != nullptr))
        return "payload mismatch for kind " + QByteArray::number(type);
    switch (type) {
    case JSON_T_ARRAY_BEGIN:
        return "[";
    case JSON_T_ARRAY_END:
        return "]";
    case JSON_T_OBJECT_BEGIN:
        return "{";
    case JSON_T_OBJECT_END:
        return "}";
    case JSON_T_INTEGER:
        return "i:" + QByteArray::number(qint64(value->vu.integer_value));
    case JSON_T_FLOAT:
        return "f:"
            + (floatsAsText ? textOf(value) : QByteArray::number(value->vu.float_value, 'g', 17));
    case JSON_T_NULL:
        return "null";
    case JSON_T_TRUE:
        return "true";
    case JSON_T_FALSE:
        return "false";
    case JSON_T_STRING:
        return "s:" + textOf(value);
    case JSON_T_KEY:
        return "k:" + textOf(value);
    default:
        return "unknown kind " + QByteArray::number(type);
    }
}

int recordReport(void *ctx, int type, const JSON_value_struct *value)
{
    auto *recorder = static_cast<Recorder *>(ctx);
    // Recorded before the answer is given, so a refused token is still the last entry in the
    // events.
    recorder->events.append(describe(type, value, recorder->floatsAsText));
    return type != recorder->refusedKind;
}

struct Run
{
    QByteArrayList events;
    int failedAt = -1; // index of the refused byte
    int error = JSON_E_NONE; // after the refused byte, or of JSON_parser_end
};

struct Options
{
    bool allowComments = true;
    int refusedKind = JSON_T_NONE;
    // One more than the tokenizer's own default of 127, which depthLimit_data() checks.
    int depth = 128;
    bool floatsAsText = false;
    bool whole = false; // one JSON_parser_feed_bytes call instead of JSON_parser_feed per byte
};

// Feeds the text; a text fed to the end is closed with JSON_parser_end.
Run tokenize(const QByteArray &text, const Options &options = Options())
{
    Recorder recorder;
    recorder.refusedKind = options.refusedKind;
    recorder.floatsAsText = options.floatsAsText;
    JSON_parser_config config;
    // Must come before the assignments below, since it fills in the defaults and would overwrite
    // them.
    JSON_parser_default_config(&config);
    config.callback = recordReport;
    config.callback_ctx = &recorder;
    config.depth = options.depth;
    config.allow_comments = options.allowComments;
    config.floats_as_text = options.floatsAsText;
    JSON_parser *jc = JSON_parser_create(&config);

    Run run;
    if (options.whole) {
        const size_t fed = JSON_parser_feed_bytes(jc, text.constData(), size_t(text.size()));
        // The count of accepted bytes is also the index of the refused one: "[1,]" gives 3. This
        // makes both ways of feeding comparable.
        if (fed < size_t(text.size()))
            run.failedAt = int(fed);
    } else {
        for (int i = 0; i < text.size() && run.failedAt < 0; ++i) {
            // Without the cast a byte from 0x80 up would turn negative where char is signed, and
            // the tokenizer refuses negative values.
            if (!JSON_parser_feed(jc, static_cast<unsigned char>(text.at(i))))
                run.failedAt = i;
        }
    }
    // A refused text keeps the error of its refused byte. For a text fed to the end, the result of
    // closing it shows in the last error, so "[1" has failedAt -1 and still an error.
    if (run.failedAt < 0)
        JSON_parser_end(jc);
    run.error = JSON_parser_last_error(jc);
    run.events = recorder.events;
    JSON_parser_destroy(jc);
    return run;
}

// The C library in a locale whose decimal mark is a comma, for the life of the object.
class DecimalCommaLocale
{
public:
    // setlocale() returns a string that a later call may overwrite, so it is copied into a
    // QByteArray before the locale is changed.
    DecimalCommaLocale() : saved(std::setlocale(LC_ALL, nullptr))
    {
        // Both conditions count: the locale must be installed, and its decimal mark must really be
        // a comma. If setlocale() fails, the locale stays as it was.
        active = std::setlocale(LC_ALL, "sl_SI.UTF-8")
            && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, saved.constData()); }
    // A copy would restore the locale when it is destroyed, while the original is still counting
    // on the comma.
    DecimalCommaLocale(const DecimalCommaLocale &) = delete;
    DecimalCommaLocale &operator=(const DecimalCommaLocale &) = delete;

    bool isActive() const { return active; }

private:
    const QByteArray saved;
    bool active = false;
};

QByteArrayList events(const QByteArray &spaced)
{
    // Splitting an empty text gives one empty entry and not an empty list, so no reports at all
    // needs its own case. The split is at spaces, so a report containing one cannot be written
    // this way.
    return spaced.isEmpty() ? QByteArrayList() : spaced.split(' ');
}

} // namespace

class TestJsonTokenizer : public QObject
{
    Q_OBJECT

private slots:
    void tokens_data();
    void tokens();
    void refusingCallback_data();
    void refusingCallback();
    void depthLimit_data();
    void depthLimit();
    void longStringIsReportedWhole_data();
    void longStringIsReportedWhole();
    void floatsAsText();
    void floatsReadWithAPointUnderADecimalComma_data();
    void floatsReadWithAPointUnderADecimalComma();
    void defaultsNeedNoCallback();
    void negativeByteIsRefused();
    void whiteText_data();
    void whiteText();
};

void TestJsonTokenizer::tokens_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("reports");
    QTest::addColumn<int>("failedAt");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("allowComments");
    QTest::addColumn<bool>("whole");

    // Each call adds two rows, one per way of feeding, which must agree on reports, index and
    // error. The default arguments describe an accepted text.
    auto row = [](const char *name, const QByteArray &text, const QByteArray &reports,
                  int failedAt = -1, int error = JSON_E_NONE, bool allowComments = true) {
        for (bool whole : { false, true }) {
            QTest::addRow("%s, %s", name, whole ? "whole" : "byte by byte")
                << text << reports << failedAt << error << allowComments << whole;
        }
    };

    row("empty object", "{}", "{ }");
    row("array of three", R"([1,2.5,"x"])", "[ i:1 f:2.5 s:x ]");
    row("key holding empty array", R"({"a":[]})", "{ k:a [ ] }");
    row("keywords", "[true,false,null]", "[ true false null ]");
    row("nested members", R"({"a":1,"b":{"c":"d"}})", "{ k:a i:1 k:b { k:c s:d } }");
    row("whitespace between tokens", " {\t\"a\" :\r\n[ 1 , 2 ] } \n", "{ k:a [ i:1 i:2 ] }");

    row("top-level number", "5", "", 0, JSON_E_INVALID_CHAR);
    row("top-level string", R"("x")", "", 0, JSON_E_INVALID_CHAR);
    row("top-level keyword", "true", "", 0, JSON_E_INVALID_CHAR);
    row("closing bracket first", "]", "", 0, JSON_E_UNBALANCED_COLLECTION);
    row("closing brace first", "}", "", 0, JSON_E_UNBALANCED_COLLECTION);
    // Leading byte-order marks are not skipped here; the first byte is refused like other text
    // outside a value.
    row("byte-order mark", "\xEF\xBB\xBF{}", "", 0, JSON_E_INVALID_CHAR);
    row("empty text", "", "");
    row("only whitespace and comments", " /* c */ \n\t", "");
    // No byte is at fault, so the index stays -1 and the error comes from closing the text.
    row("cut short", "[1", "[", -1, JSON_E_UNBALANCED_COLLECTION);
    // The array is finished and reported, but the comment left open still makes the end of the
    // text an error.
    row("open comment at end", "[1]/*", "[ i:1 ]", -1, JSON_E_UNBALANCED_COLLECTION);

    row("comma before bracket", "[1,]", "[ i:1", 3, JSON_E_INVALID_CHAR);
    row("comma before brace", R"({"a":1,})", "{ k:a i:1", 7, JSON_E_EXPECTED_KEY);
    row("key before brace", R"({"a"})", "{ k:a", 4, JSON_E_EXPECTED_COLON);
    row("no key after brace", "{1}", "{", 1, JSON_E_EXPECTED_KEY);
    row("bracket closed by brace", "[}", "[", 1, JSON_E_UNBALANCED_COLLECTION);
    // After an element the wrong brace reaches the callback before it is refused, unlike in the
    // row above, where it follows the opening bracket directly. A callback can therefore see a
    // closing token that does not match.
    row("array closed by brace", "[1}", "[ i:1 }", 2, JSON_E_UNBALANCED_COLLECTION);
    row("object closed by bracket", R"({"a":1])", "{ k:a i:1 ]", 6, JSON_E_UNBALANCED_COLLECTION);
    // The 1 is missing from the reports: whitespace after a number does not yet report it, and the
    // 2 is refused before a comma or bracket could.
    row("two values without comma", "[1 2]", "[", 3, JSON_E_INVALID_CHAR);

    row("leading zero", "[01]", "[", 2, JSON_E_INVALID_NUMBER);
    row("exponent after zero", "[0e5]", "[", 2, JSON_E_INVALID_NUMBER);
    row("exponent after minus zero", "[-0E1]", "[", 3, JSON_E_INVALID_NUMBER);
    row("lone minus", "[-]", "[", 2, JSON_E_INVALID_NUMBER);
    row("empty exponent", "[1e]", "[", 3, JSON_E_INVALID_NUMBER);
    row("bare point", "[1.]", "[ f:1 ]");
    // A point needs no digits after it, even before an exponent: 1.e2 is 100.
    row("exponent after point", "[1.e2]", "[ f:100 ]");
    row("exponent after zero point", "[0.e5,0.0e5]", "[ f:0 f:0 ]");
    row("minus zero", "[-0]", "[ i:0 ]");
    row("upper exponent with sign", "[1E+2]", "[ f:100 ]");
    row("negative fraction and exponent", "[-12.5e-1]", "[ f:-1.25 ]");
    row("number before whitespace", "[1 ,2.5\n]", "[ i:1 f:2.5 ]");
    // Values out of range are not errors: they become infinities, or zero when too small.
    row("numbers beyond a double", "[1e999,-1e999,1e-999]", "[ f:inf f:-inf f:0 ]");
    // The two ends of the signed 64-bit range, which must come through exactly.
    row("largest integer", "[9223372036854775807,-9223372036854775808]",
        "[ i:9223372036854775807 i:-9223372036854775808 ]");

    row("comment after integer", "[1/*c*/]", "[ i:1 ]");
    row("comment after space after exponent", "[1e5 /*c*/]", "[ f:100000 ]");
    // A comment may not touch an exponent or, in the next row, a point. With a space between, as
    // in the row above, it is accepted.
    row("comment after exponent", "[1e5/*c*/]", "[", 4, JSON_E_INVALID_NUMBER);
    row("comment after point", "[1./*c*/]", "[", 3, JSON_E_INVALID_CHAR);
    row("two slashes", "[//]", "[", 2, JSON_E_INVALID_CHAR);
    row("comment ends at first star slash", "[/* a /* b */1]", "[ i:1 ]");
    row("comment stars", "[/*** x **/1]", "[ i:1 ]");
    row("comments everywhere", R"(/*0*/{/*1*/"k"/*2*/:/*3*/1/*4*/,"n"/*5*/:[/*6*/]}/*7*/)",
        "{ k:k i:1 k:n [ ] }");
    row("comment in string is text", R"(["/*x*/"])", "[ s:/*x*/ ]");
    // The byte is refused while the last error stays JSON_E_NONE, so a caller has to go by the
    // result of feeding and not by the error alone.
    row("comment refused", "[/**/]", "[", 1, JSON_E_NONE, false);

    row("wrong keyword letter", "[tru]", "[", 4, JSON_E_INVALID_KEYWORD);
    row("slash inside keyword", "[tr/ue]", "[", 3, JSON_E_INVALID_KEYWORD);
    row("space inside keyword", "[fals e]", "[", 5, JSON_E_INVALID_KEYWORD);

    row("raw TAB in string", "[\"a\tb\"]", "[", 3, JSON_E_INVALID_CHAR);
    row("raw line feed in string", "[\"a\nb\"]", "[", 3, JSON_E_INVALID_CHAR);
    row("control byte in string", "[\"a\x01\"]", "[", 3, JSON_E_INVALID_CHAR);
    row("control byte in comment", "[/*\x01*/]", "[", 3, JSON_E_INVALID_CHAR);
    row("simple escapes", R"(["\"\\\/\b\f\n\r\t"])", "[ s:\"\\/\b\f\n\r\t ]");
    row("unknown escape", R"(["\x"])", "[", 3, JSON_E_INVALID_ESCAPE_SEQUENCE);
    row("escape of one byte", R"(["\u0041"])", "[ s:A ]");
    row("escape of two bytes", R"(["\u00e9\u00E9"])", "[ s:\xC3\xA9\xC3\xA9 ]");
    row("escape of three bytes", R"(["\u20AC"])", "[ s:\xE2\x82\xAC ]");
    row("surrogate pair", R"(["\uD83D\uDE00"])", "[ s:\xF0\x9F\x98\x80 ]");
    // The size is given because the expected text holds a zero byte, at which a plain C string
    // would end. The nine bytes count it and the two spaces.
    row("escape of zero", R"(["a\u0000b"])", QByteArray("[ s:a\0b ]", 9));
    row("bad hex digit", R"(["\u00G0"])", "[", 6, JSON_E_INVALID_UNICODE_SEQUENCE);
    // A low surrogate is recognised once its four digits are in, so the index is that of the last
    // digit, 7.
    row("lone low surrogate", R"(["\uDE00"])", "[", 7, JSON_E_INVALID_UNICODE_SEQUENCE);
    row("high surrogate then quote", R"(["\uD83D"])", "[", 8, JSON_E_INVALID_UNICODE_SEQUENCE);
    row("high surrogate then text", R"(["\uD83Dx"])", "[", 8, JSON_E_INVALID_UNICODE_SEQUENCE);
    // The backslash at 8 is accepted, as it could begin the low half of the pair. The n at 9 rules
    // that out.
    row("high surrogate then other escape", R"(["\uD83D\n"])", "[", 9,
        JSON_E_INVALID_UNICODE_SEQUENCE);
    row("high surrogate then non-low", R"(["\uD83D\u0041"])", "[", 13,
        JSON_E_INVALID_UNICODE_SEQUENCE);
    // Bytes from 0x7F up pass through a string unchanged and without a check for valid UTF-8, so
    // decoding them is left to the receiver of the report.
    row("raw UTF-8 in string", "[\"\xC4\x8D\x7F\xFF\"]", "[ s:\xC4\x8D\x7F\xFF ]");
    row("raw UTF-8 before value", "\xC4\x8D", "", 0, JSON_E_INVALID_CHAR);
    row("raw UTF-8 after bracket", "[\xC4\x8D]", "[", 1, JSON_E_UNBALANCED_COLLECTION);

    row("two top-level arrays", "[][]", "[ ]", 2, JSON_E_INVALID_CHAR);
    row("comma after top-level value", "[],", "[ ]", 2, JSON_E_NONE);
    row("brace after top-level value", "[]}", "[ ] }", 2, JSON_E_UNBALANCED_COLLECTION);
    row("whitespace and comment after top-level value", "{} /* c */ \n", "{ }");
}

void TestJsonTokenizer::tokens()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, reports);
    QFETCH(int, failedAt);
    QFETCH(int, error);
    QFETCH(bool, allowComments);
    QFETCH(bool, whole);

    Options options;
    options.allowComments = allowComments;
    options.whole = whole;
    const Run run = tokenize(text, options);
    // The reports are compared first, as a difference there says more about what went wrong than
    // the index or the error.
    QCOMPARE(run.events, events(reports));
    QCOMPARE(run.failedAt, failedAt);
    QCOMPARE(run.error, error);
}

void TestJsonTokenizer::refusingCallback_data()
{
    QTest::addColumn<int>("refusedKind");
    QTest::addColumn<int>("failedAt");
    QTest::addColumn<QByteArray>("reports");

    // Offsets in {"a":[1,"x"]}
    QTest::newRow("object begin") << int(JSON_T_OBJECT_BEGIN) << 0 << QByteArray("{");
    QTest::newRow("key") << int(JSON_T_KEY) << 3 << QByteArray("{ k:a");
    QTest::newRow("array begin") << int(JSON_T_ARRAY_BEGIN) << 5 << QByteArray("{ k:a [");
    // The end of a number shows only in the byte after it, so refusing the integer stops at the
    // comma at 7 and not at the digit at 6.
    QTest::newRow("integer") << int(JSON_T_INTEGER) << 7 << QByteArray("{ k:a [ i:1");
    QTest::newRow("string") << int(JSON_T_STRING) << 10 << QByteArray("{ k:a [ i:1 s:x");
    QTest::newRow("array end") << int(JSON_T_ARRAY_END) << 11 << QByteArray("{ k:a [ i:1 s:x ]");
    QTest::newRow("object end") << int(JSON_T_OBJECT_END) << 12
                                << QByteArray("{ k:a [ i:1 s:x ] }");
}

void TestJsonTokenizer::refusingCallback()
{
    QFETCH(int, refusedKind);
    QFETCH(int, failedAt);
    QFETCH(QByteArray, reports);

    Options options;
    options.refusedKind = refusedKind;
    const Run run = tokenize(R"({"a":[1,"x"]})", options);
    QCOMPARE(run.failedAt, failedAt);
    // A refusal by the callback is not a syntax error, so the last error stays clear although
    // feeding stopped.
    QCOMPARE(run.error, int(JSON_E_NONE));
    QCOMPARE(run.events, events(reports));
}

void TestJsonTokenizer::depthLimit_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("nesting");
    QTest::addColumn<int>("failedAt");

    QTest::newRow("128 of 128") << 128 << 128 << -1;
    // The refused index equals the limit, because the bracket at index 128 is the 129th.
    QTest::newRow("129 of 128") << 128 << 129 << 128;
    JSON_parser_config defaults;
    JSON_parser_default_config(&defaults);
    QTest::newRow("default is 127") << defaults.depth << 128 << 127;
    // A depth of 0 still allows one level: the first bracket passes and the second, at index 1, is
    // refused.
    QTest::newRow("zero means one") << 0 << 2 << 1;
    QTest::newRow("200 of 200 on the heap") << 200 << 200 << -1;
    QTest::newRow("201 of 200") << 200 << 201 << 200;
    // A negative depth switches the limit off.
    QTest::newRow("no limit") << -1 << 1000 << -1;
}

void TestJsonTokenizer::depthLimit()
{
    QFETCH(int, depth);
    QFETCH(int, nesting);
    QFETCH(int, failedAt);

    Options options;
    options.depth = depth;
    const Run run
        = tokenize(QByteArray("[").repeated(nesting) + QByteArray("]").repeated(nesting), options);
    QCOMPARE(run.failedAt, failedAt);
    if (failedAt < 0) {
        QCOMPARE(run.error, int(JSON_E_NONE));
        // The last space is cut off because splitting would turn it into an extra empty report.
        QCOMPARE(run.events,
                 events(QByteArray("[ ").repeated(nesting)
                        + QByteArray("] ").repeated(nesting).chopped(1)));
    } else {
        QCOMPARE(run.error, int(JSON_E_NESTING_DEPTH_REACHED));
        // The refused bracket was still reported.
        QCOMPARE(run.events.size(), failedAt + 1);
    }
}

void TestJsonTokenizer::longStringIsReportedWhole_data()
{
    QTest::addColumn<bool>("whole");
    QTest::newRow("byte by byte") << false;
    QTest::newRow("whole") << true;
}

void TestJsonTokenizer::longStringIsReportedWhole()
{
    QFETCH(bool, whole);

    // Past the built-in buffer twice over, with an escape at the end.
    QByteArray text(10000, 'x');
    // Spaces at every hundredth byte make any shifted or lost part visible, which a run of equal
    // letters would hide. They are also why the reports are compared one by one here and not
    // through events().
    for (int i = 0; i < text.size(); i += 100)
        text[i] = ' ';
    Options options;
    options.whole = whole;
    const Run run = tokenize("[\"" + text + "\",\"" + text + "\\u00e9\"]", options);
    QCOMPARE(run.error, int(JSON_E_NONE));
    // Two brackets and two strings: a string outgrowing the buffer must still arrive in one report
    // and not in parts.
    QCOMPARE(run.events.size(), 4);
    QCOMPARE(run.events.at(1), "s:" + text);
    QCOMPARE(run.events.at(2), "s:" + text + "\xC3\xA9");
}

void TestJsonTokenizer::floatsAsText()
{
    Options options;
    options.floatsAsText = true;
    // The float texts keep their spelling, trailing zero included. The integer is still delivered
    // as a number.
    const Run run = tokenize("[1.50,2e3,7]", options);
    QCOMPARE(run.events, events("[ f:1.50 f:2e3 i:7 ]"));
}

void TestJsonTokenizer::floatsReadWithAPointUnderADecimalComma_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("fraction") << QByteArray("[1.5]") << QByteArray("[ f:1.5 ]");
    QTest::newRow("fraction and exponent") << QByteArray("[-0.25e1]") << QByteArray("[ f:-2.5 ]");
    // Overflow must give the infinities under this locale too, as in the tokens table.
    QTest::newRow("beyond a double")
        << QByteArray("[1.5e5000,-1.5e5000]") << QByteArray("[ f:inf f:-inf ]");
}

// The station's own locale writes numbers with a comma; JSON keeps the point.
void TestJsonTokenizer::floatsReadWithAPointUnderADecimalComma()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    // Stays alive to the end of the function, and its destructor also restores the locale when the
    // test is skipped or fails early.
    const DecimalCommaLocale locale;
    if (!locale.isActive())
        QSKIP("the locale sl_SI.UTF-8 is not installed (scripts/setup generates it)");
    QCOMPARE(tokenize(text).events, events(expected));
}

void TestJsonTokenizer::defaultsNeedNoCallback()
{
    JSON_parser_config config;
    JSON_parser_default_config(&config);
    QVERIFY(!config.callback);
    QVERIFY(!config.callback_ctx);
    QCOMPARE(config.allow_comments, 0);
    QCOMPARE(config.floats_as_text, 0);
    // A null config must be tolerated and not written to.
    JSON_parser_default_config(nullptr);

    // A null config means the defaults, so there is no callback here. The text is still checked
    // for syntax, and the loop shows that no byte is refused.
    JSON_parser *jc = JSON_parser_create(nullptr);
    QVERIFY(jc);
    const QByteArray text = R"({"a":[1,2.5,"x",true,{}],"b":null})";
    for (char c : text)
        QVERIFY(JSON_parser_feed(jc, static_cast<unsigned char>(c)));
    QVERIFY(JSON_parser_end(jc));
    QCOMPARE(JSON_parser_last_error(jc), int(JSON_E_NONE));
    JSON_parser_destroy(jc);
    JSON_parser_destroy(nullptr);
}

void TestJsonTokenizer::negativeByteIsRefused()
{
    JSON_parser *jc = JSON_parser_create(nullptr);
    QVERIFY(JSON_parser_feed(jc, '['));
    // A negative value is an invalid character and not an end marker; a text is closed with
    // JSON_parser_end.
    QVERIFY(!JSON_parser_feed(jc, -1));
    QCOMPARE(JSON_parser_last_error(jc), int(JSON_E_INVALID_CHAR));
    JSON_parser_destroy(jc);
}

void TestJsonTokenizer::whiteText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("white");

    QTest::newRow("empty") << QByteArray("") << true;
    QTest::newRow("space TAB LF CR") << QByteArray(" \t\n\r") << true;
    QTest::newRow("letter") << QByteArray(" x ") << false;
    // Not among the four whitespace characters of JSON, although isspace() in the C library counts
    // it as one.
    QTest::newRow("vertical tab") << QByteArray("\v") << false;
}

void TestJsonTokenizer::whiteText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, white);
    QCOMPARE(JSON_parser_is_white_text(text.constData()) != 0, white);
    // Null is not white although an empty text is, so the two cases can be told apart.
    QVERIFY(!JSON_parser_is_white_text(nullptr));
}

// Gives this source its own main(), without an application object.
QTEST_APPLESS_MAIN(TestJsonTokenizer)
#include "tst_jsontokenizer.moc"
