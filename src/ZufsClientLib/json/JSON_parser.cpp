#include "JSON_parser.h"

#include <QtAlgorithms>
#include <QtGlobal>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

#include <locale.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The class and grammar tables are constants built at compile time from readable rules.
namespace JSON_parser_impl {

enum CharClass : signed char {
    C_NONE = -1, // control characters: refused everywhere
    C_SPACE,
    C_WHITE, // TAB, LF, CR
    C_LCURB,
    C_RCURB,
    C_LSQRB,
    C_RSQRB,
    C_COLON,
    C_COMMA,
    C_QUOTE,
    C_BACKS,
    C_SLASH,
    C_PLUS,
    C_MINUS,
    C_POINT,
    C_STAR,
    C_ZERO,
    C_DIGIT, // 1-9
    C_LOW_A,
    C_LOW_B,
    C_LOW_C,
    C_LOW_D,
    C_LOW_E,
    C_LOW_F,
    C_LOW_L,
    C_LOW_N,
    C_LOW_R,
    C_LOW_S,
    C_LOW_T,
    C_LOW_U,
    C_ABCDF,
    C_UPPER_E,
    C_OTHER,
    CLASS_COUNT
};
static_assert(CLASS_COUNT == 32, "every byte falls into one of 32 classes");

enum State : signed char {
    S_START,
    S_AFTER_VALUE,
    S_OBJECT_START,
    S_KEY_EXPECTED,
    S_COLON_EXPECTED,
    S_VALUE_EXPECTED,
    S_ARRAY_START,
    S_STRING,
    S_ESCAPE,
    S_HEX1,
    S_HEX2,
    S_HEX3,
    S_HEX4,
    S_MINUS,
    S_ZERO,
    S_INTEGER,
    S_POINT,
    S_FRACTION,
    S_EXPONENT_MARK,
    S_EXPONENT_SIGN,
    S_EXPONENT_DIGITS,
    S_T,
    S_TR,
    S_TRU,
    S_F,
    S_FA,
    S_FAL,
    S_FALS,
    S_N,
    S_NU,
    S_NUL,
    S_COMMENT_SLASH,
    S_COMMENT_BODY,
    S_COMMENT_STAR,
    S_SURROGATE_BACKSLASH,
    S_SURROGATE_U,
    STATE_COUNT
};
static_assert(STATE_COUNT == 36, "the grammar has 36 states");

// Grammar entries below zero are actions; zero and above are plain state changes.
enum Action : signed char {
    A_ERROR = -1,
    A_BEGIN_OBJECT = -2,
    A_BEGIN_ARRAY = -3,
    A_END_EMPTY_OBJECT = -4,
    A_END_OBJECT = -5,
    A_END_ARRAY = -6,
    A_NEXT_ITEM = -7,
    A_COLON = -8,
    A_BEGIN_STRING = -9,
    A_END_STRING = -10,
    A_ESCAPE = -11,
    A_MINUS = -12,
    A_ZERO = -13,
    A_INTEGER = -14,
    A_POINT = -15,
    A_EXPONENT = -16,
    A_TRUE = -17,
    A_FALSE = -18,
    A_NULL = -19,
    A_BEGIN_COMMENT = -20,
    A_END_COMMENT = -21,
    A_DECODE_UNICODE = -22,
};

enum Mode : signed char { MODE_DONE, MODE_ARRAY, MODE_OBJECT_KEY, MODE_OBJECT_VALUE };

struct ClassTable
{
    signed char of[256];
};

constexpr ClassTable buildClassTable()
{
    ClassTable t {};
    for (int c = 0; c < 256; ++c)
        t.of[c] = c < 0x20 ? C_NONE : C_OTHER;
    t.of[' '] = C_SPACE;
    t.of['\t'] = t.of['\n'] = t.of['\r'] = C_WHITE;
    t.of['{'] = C_LCURB;
    t.of['}'] = C_RCURB;
    t.of['['] = C_LSQRB;
    t.of[']'] = C_RSQRB;
    t.of[':'] = C_COLON;
    t.of[','] = C_COMMA;
    t.of['"'] = C_QUOTE;
    t.of['\\'] = C_BACKS;
    t.of['/'] = C_SLASH;
    t.of['+'] = C_PLUS;
    t.of['-'] = C_MINUS;
    t.of['.'] = C_POINT;
    t.of['*'] = C_STAR;
    t.of['0'] = C_ZERO;
    for (int c = '1'; c <= '9'; ++c)
        t.of[c] = C_DIGIT;
    t.of['a'] = C_LOW_A;
    t.of['b'] = C_LOW_B;
    t.of['c'] = C_LOW_C;
    t.of['d'] = C_LOW_D;
    t.of['e'] = C_LOW_E;
    t.of['f'] = C_LOW_F;
    t.of['l'] = C_LOW_L;
    t.of['n'] = C_LOW_N;
    t.of['r'] = C_LOW_R;
    t.of['s'] = C_LOW_S;
    t.of['t'] = C_LOW_T;
    t.of['u'] = C_LOW_U;
    t.of['A'] = t.of['B'] = t.of['C'] = t.of['D'] = t.of['F'] = C_ABCDF;
    t.of['E'] = C_UPPER_E;
    return t;
}

constexpr ClassTable charClasses = buildClassTable();

struct Grammar
{
    signed char next[STATE_COUNT][CLASS_COUNT];

    constexpr void on(State state, std::initializer_list<int> classes, int entry)
    {
        for (int cls : classes)
            next[state][cls] = entry;
    }
    constexpr void onEvery(State state, int entry)
    {
        for (int cls = 0; cls < CLASS_COUNT; ++cls)
            next[state][cls] = entry;
    }
    // Whitespace, a closing bracket or a comma ends a number.
    constexpr void onTerminator(State state)
    {
        on(state, { C_SPACE, C_WHITE }, S_AFTER_VALUE);
        on(state, { C_RCURB }, A_END_OBJECT);
        on(state, { C_RSQRB }, A_END_ARRAY);
        on(state, { C_COMMA }, A_NEXT_ITEM);
    }
    constexpr void onValueStart(State state)
    {
        on(state, { C_SPACE, C_WHITE }, state);
        on(state, { C_LCURB }, A_BEGIN_OBJECT);
        on(state, { C_LSQRB }, A_BEGIN_ARRAY);
        on(state, { C_QUOTE }, A_BEGIN_STRING);
        on(state, { C_MINUS }, A_MINUS);
        on(state, { C_ZERO }, A_ZERO);
        on(state, { C_DIGIT }, A_INTEGER);
        on(state, { C_LOW_T }, A_TRUE);
        on(state, { C_LOW_F }, A_FALSE);
        on(state, { C_LOW_N }, A_NULL);
        on(state, { C_SLASH }, A_BEGIN_COMMENT);
    }
};

constexpr Grammar buildGrammar()
{
    const std::initializer_list<int> whitespace = { C_SPACE, C_WHITE };
    const std::initializer_list<int> digits = { C_ZERO, C_DIGIT };
    const std::initializer_list<int> exponentMarks = { C_LOW_E, C_UPPER_E };
    const std::initializer_list<int> hexDigits = { C_ZERO,  C_DIGIT, C_LOW_A, C_LOW_B, C_LOW_C,
                                                   C_LOW_D, C_LOW_E, C_LOW_F, C_ABCDF, C_UPPER_E };

    Grammar g {};
    for (int state = 0; state < STATE_COUNT; ++state)
        g.onEvery(State(state), A_ERROR);

    g.on(S_START, whitespace, S_START);
    g.on(S_START, { C_LCURB }, A_BEGIN_OBJECT);
    g.on(S_START, { C_LSQRB }, A_BEGIN_ARRAY);
    g.on(S_START, { C_SLASH }, A_BEGIN_COMMENT);

    g.on(S_AFTER_VALUE, whitespace, S_AFTER_VALUE);
    g.on(S_AFTER_VALUE, { C_RCURB }, A_END_OBJECT);
    g.on(S_AFTER_VALUE, { C_RSQRB }, A_END_ARRAY);
    g.on(S_AFTER_VALUE, { C_COMMA }, A_NEXT_ITEM);
    g.on(S_AFTER_VALUE, { C_SLASH }, A_BEGIN_COMMENT);

    g.on(S_OBJECT_START, whitespace, S_OBJECT_START);
    g.on(S_OBJECT_START, { C_RCURB }, A_END_EMPTY_OBJECT);
    g.on(S_OBJECT_START, { C_QUOTE }, A_BEGIN_STRING);
    g.on(S_OBJECT_START, { C_SLASH }, A_BEGIN_COMMENT);

    g.on(S_KEY_EXPECTED, whitespace, S_KEY_EXPECTED);
    g.on(S_KEY_EXPECTED, { C_QUOTE }, A_BEGIN_STRING);
    g.on(S_KEY_EXPECTED, { C_SLASH }, A_BEGIN_COMMENT);

    g.on(S_COLON_EXPECTED, whitespace, S_COLON_EXPECTED);
    g.on(S_COLON_EXPECTED, { C_COLON }, A_COLON);
    g.on(S_COLON_EXPECTED, { C_SLASH }, A_BEGIN_COMMENT);

    g.onValueStart(S_VALUE_EXPECTED);
    g.onValueStart(S_ARRAY_START);
    g.on(S_ARRAY_START, { C_RSQRB }, A_END_ARRAY);

    g.onEvery(S_STRING, S_STRING);
    g.on(S_STRING, { C_WHITE }, A_ERROR);
    g.on(S_STRING, { C_QUOTE }, A_END_STRING);
    g.on(S_STRING, { C_BACKS }, A_ESCAPE);

    g.on(S_ESCAPE, { C_QUOTE, C_BACKS, C_SLASH, C_LOW_B, C_LOW_F, C_LOW_N, C_LOW_R, C_LOW_T },
         S_STRING);
    g.on(S_ESCAPE, { C_LOW_U }, S_HEX1);

    g.on(S_HEX1, hexDigits, S_HEX2);
    g.on(S_HEX2, hexDigits, S_HEX3);
    g.on(S_HEX3, hexDigits, S_HEX4);
    g.on(S_HEX4, hexDigits, A_DECODE_UNICODE);

    g.on(S_MINUS, { C_ZERO }, S_ZERO);
    g.on(S_MINUS, { C_DIGIT }, S_INTEGER);

    g.onTerminator(S_ZERO);
    g.on(S_ZERO, { C_SLASH }, A_BEGIN_COMMENT);
    g.on(S_ZERO, { C_POINT }, A_POINT);

    g.on(S_INTEGER, digits, S_INTEGER);
    g.on(S_INTEGER, { C_POINT }, A_POINT);
    g.on(S_INTEGER, exponentMarks, A_EXPONENT);
    g.onTerminator(S_INTEGER);
    g.on(S_INTEGER, { C_SLASH }, A_BEGIN_COMMENT);

    g.on(S_POINT, digits, S_FRACTION);
    g.on(S_POINT, exponentMarks, S_EXPONENT_MARK);
    g.onTerminator(S_POINT);

    g.on(S_FRACTION, digits, S_FRACTION);
    g.on(S_FRACTION, exponentMarks, S_EXPONENT_MARK);
    g.onTerminator(S_FRACTION);
    g.on(S_FRACTION, { C_SLASH }, A_BEGIN_COMMENT);

    g.on(S_EXPONENT_MARK, { C_PLUS, C_MINUS }, S_EXPONENT_SIGN);
    g.on(S_EXPONENT_MARK, digits, S_EXPONENT_DIGITS);
    g.on(S_EXPONENT_SIGN, digits, S_EXPONENT_DIGITS);
    g.on(S_EXPONENT_DIGITS, digits, S_EXPONENT_DIGITS);
    g.onTerminator(S_EXPONENT_DIGITS);

    g.on(S_T, { C_LOW_R }, S_TR);
    g.on(S_TR, { C_LOW_U }, S_TRU);
    g.on(S_TRU, { C_LOW_E }, S_AFTER_VALUE);
    g.on(S_F, { C_LOW_A }, S_FA);
    g.on(S_FA, { C_LOW_L }, S_FAL);
    g.on(S_FAL, { C_LOW_S }, S_FALS);
    g.on(S_FALS, { C_LOW_E }, S_AFTER_VALUE);
    g.on(S_N, { C_LOW_U }, S_NU);
    g.on(S_NU, { C_LOW_L }, S_NUL);
    g.on(S_NUL, { C_LOW_L }, S_AFTER_VALUE);

    g.on(S_COMMENT_SLASH, { C_STAR }, S_COMMENT_BODY);
    g.onEvery(S_COMMENT_BODY, S_COMMENT_BODY);
    g.on(S_COMMENT_BODY, { C_STAR }, S_COMMENT_STAR);
    g.onEvery(S_COMMENT_STAR, S_COMMENT_BODY);
    g.on(S_COMMENT_STAR, { C_STAR }, S_COMMENT_STAR);
    g.on(S_COMMENT_STAR, { C_SLASH }, A_END_COMMENT);

    g.on(S_SURROGATE_BACKSLASH, { C_BACKS }, S_SURROGATE_U);
    g.on(S_SURROGATE_U, { C_LOW_U }, S_HEX1);
    return g;
}

constexpr Grammar grammar = buildGrammar();

constexpr int builtinStackSize = 129;
constexpr size_t builtinBufferSize = 3500;
constexpr int defaultDepth = 127;

} // namespace JSON_parser_impl

struct JSON_parser
{
    JSON_parser_callback callback;
    void *callback_ctx;
    JSON_parser_impl::State state;
    JSON_parser_impl::State state_after_comment;
    int type; // kind of the token being read, JSON_T_NONE between tokens
    bool escaped;
    bool comment;
    bool allow_comments;
    bool floats_as_text;
    int error;
    uint16_t high_surrogate;
    int current_char;
    int depth; // -1: no limit
    int top;
    int stack_capacity;
    signed char *stack;
    char *parse_buffer;
    size_t parse_buffer_capacity;
    size_t parse_buffer_count;
    signed char builtin_stack[JSON_parser_impl::builtinStackSize];
    char builtin_buffer[JSON_parser_impl::builtinBufferSize];
};

namespace JSON_parser_impl {
namespace {

int failWith(JSON_parser *jc, int error)
{
    jc->error = error;
    return 0;
}

// The error a refused byte stands for depends on where it was read.
Q_NEVER_INLINE int classifyError(const JSON_parser *jc)
{
    switch (jc->state) {
    case S_START:
        return jc->current_char == '}' || jc->current_char == ']' ? JSON_E_UNBALANCED_COLLECTION
                                                                  : JSON_E_INVALID_CHAR;
    case S_OBJECT_START:
    case S_KEY_EXPECTED:
        return JSON_E_EXPECTED_KEY;
    case S_COLON_EXPECTED:
        return JSON_E_EXPECTED_COLON;
    case S_ARRAY_START:
        return JSON_E_UNBALANCED_COLLECTION;
    case S_HEX1:
    case S_HEX2:
    case S_HEX3:
    case S_HEX4:
    case S_SURROGATE_BACKSLASH:
    case S_SURROGATE_U:
        return JSON_E_INVALID_UNICODE_SEQUENCE;
    case S_MINUS:
    case S_ZERO:
    case S_INTEGER:
    case S_FRACTION:
    case S_EXPONENT_MARK:
    case S_EXPONENT_SIGN:
    case S_EXPONENT_DIGITS:
        return JSON_E_INVALID_NUMBER;
    case S_T:
    case S_TR:
    case S_TRU:
    case S_F:
    case S_FA:
    case S_FAL:
    case S_FALS:
    case S_N:
    case S_NU:
    case S_NUL:
        return JSON_E_INVALID_KEYWORD;
    default:
        return JSON_E_INVALID_CHAR;
    }
}

Q_NEVER_INLINE bool growBuffer(JSON_parser *jc)
{
    size_t capacity = jc->parse_buffer_capacity;
    while (jc->parse_buffer_count + 2 > capacity)
        capacity *= 2;
    char *grown = static_cast<char *>(std::malloc(capacity));
    if (!grown)
        return false;
    std::memcpy(grown, jc->parse_buffer, jc->parse_buffer_count);
    if (jc->parse_buffer != jc->builtin_buffer)
        std::free(jc->parse_buffer);
    jc->parse_buffer = grown;
    jc->parse_buffer_capacity = capacity;
    return true;
}

bool growStack(JSON_parser *jc)
{
    const int capacity = jc->stack_capacity * 2;
    auto *grown = static_cast<signed char *>(std::malloc(size_t(capacity)));
    if (!grown)
        return false;
    std::memcpy(grown, jc->stack, size_t(jc->stack_capacity));
    if (jc->stack != jc->builtin_stack)
        std::free(jc->stack);
    jc->stack = grown;
    jc->stack_capacity = capacity;
    return true;
}

bool push(JSON_parser *jc, Mode mode)
{
    if (jc->depth >= 0 && jc->top >= jc->depth)
        return failWith(jc, JSON_E_NESTING_DEPTH_REACHED);
    if (jc->top + 1 >= jc->stack_capacity && !growStack(jc))
        return failWith(jc, JSON_E_OUT_OF_MEMORY);
    jc->stack[++jc->top] = mode;
    return true;
}

bool pop(JSON_parser *jc, Mode mode)
{
    if (jc->top < 0 || jc->stack[jc->top] != mode)
        return false;
    --jc->top;
    return true;
}

Mode innermostMode(const JSON_parser *jc)
{
    return Mode(jc->stack[jc->top]);
}

void dropLastByte(JSON_parser *jc)
{
    --jc->parse_buffer_count;
}

void emptyBuffer(JSON_parser *jc)
{
    jc->parse_buffer_count = 0;
}

void appendByte(JSON_parser *jc, int byte)
{
    jc->parse_buffer[jc->parse_buffer_count++] = char(byte);
}

bool report(JSON_parser *jc, int type, const JSON_value_struct *value)
{
    return !jc->callback || jc->callback(jc->callback_ctx, type, value);
}

bool reportText(JSON_parser *jc, int type)
{
    jc->parse_buffer[jc->parse_buffer_count] = '\0';
    JSON_value_struct value;
    value.vu.str.value = jc->parse_buffer;
    value.vu.str.length = jc->parse_buffer_count;
    return report(jc, type, &value);
}

// Reads a number as strtod does in the "C" locale, whatever locale the application has set.
double textToDouble(const char *begin, const char *end)
{
    double value = 0.0;
    if (std::from_chars(begin, end, value).ec == std::errc::result_out_of_range) {
        // Beyond a double's range: an infinity or zero with its sign, as strtod gives.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        value = strtod_l(std::string(begin, end).c_str(), nullptr, cLocale);
    }
    return value;
}

bool reportNumber(JSON_parser *jc)
{
    jc->parse_buffer[jc->parse_buffer_count] = '\0';
    JSON_value_struct value;
    int type = jc->type;
    if (type == JSON_T_INTEGER) {
        const char *end = jc->parse_buffer + jc->parse_buffer_count;
        if (std::from_chars(jc->parse_buffer, end, value.vu.integer_value).ec == std::errc())
            return report(jc, type, &value);
        // Outside the 64-bit range: read as a double rather than clamped.
        type = JSON_T_FLOAT;
    }
    if (jc->floats_as_text)
        return reportText(jc, JSON_T_FLOAT);
    value.vu.float_value
        = textToDouble(jc->parse_buffer, jc->parse_buffer + jc->parse_buffer_count);
    return report(jc, type, &value);
}

// Reports the string, number or keyword read so far, if any, and empties the buffer.
bool reportPendingToken(JSON_parser *jc)
{
    if (jc->callback && jc->type != JSON_T_NONE) {
        bool accepted = true;
        switch (jc->type) {
        case JSON_T_NULL:
        case JSON_T_TRUE:
        case JSON_T_FALSE:
            accepted = report(jc, jc->type, nullptr);
            break;
        case JSON_T_INTEGER:
        case JSON_T_FLOAT:
            accepted = reportNumber(jc);
            break;
        case JSON_T_STRING:
            accepted = reportText(jc, JSON_T_STRING);
            break;
        default:
            break;
        }
        if (!accepted)
            return false;
    }
    emptyBuffer(jc);
    return true;
}

// The byte a one-byte escape stands for (a newline for "\n" ...); -1 for "\u" and for none.
int oneByteEscape(int byte)
{
    switch (byte) {
    case '"':
    case '\\':
    case '/':
        return byte;
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return -1;
    }
}

// After a backslash in a string: the byte is replaced by what the escape stands for.
Q_NEVER_INLINE bool replaceEscapedByte(JSON_parser *jc, int byte)
{
    dropLastByte(jc);
    if (byte == 'u') {
        // Kept as text; the four hex digits follow and the whole escape is decoded then.
        appendByte(jc, '\\');
        appendByte(jc, 'u');
        return true;
    }
    const int replaced = oneByteEscape(byte);
    if (replaced < 0)
        return false;
    appendByte(jc, replaced);
    return true;
}

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return digit - 'A' + 10;
}

void appendUtf8(JSON_parser *jc, uint32_t codePoint)
{
    if (codePoint < 0x80) {
        appendByte(jc, int(codePoint));
    } else if (codePoint < 0x800) {
        appendByte(jc, 0xC0 | int(codePoint >> 6));
        appendByte(jc, 0x80 | int(codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        appendByte(jc, 0xE0 | int(codePoint >> 12));
        appendByte(jc, 0x80 | int((codePoint >> 6) & 0x3F));
        appendByte(jc, 0x80 | int(codePoint & 0x3F));
    } else {
        appendByte(jc, 0xF0 | int(codePoint >> 18));
        appendByte(jc, 0x80 | int((codePoint >> 12) & 0x3F));
        appendByte(jc, 0x80 | int((codePoint >> 6) & 0x3F));
        appendByte(jc, 0x80 | int(codePoint & 0x3F));
    }
}

bool isHighSurrogate(uint32_t unit)
{
    return (unit & 0xFC00) == 0xD800;
}

bool isLowSurrogate(uint32_t unit)
{
    return (unit & 0xFC00) == 0xDC00;
}

// The buffer ends with a backslash, u and four hex digits; they become UTF-8 bytes.
int decodeUnicodeEscape(JSON_parser *jc)
{
    const char *digits = jc->parse_buffer + jc->parse_buffer_count - 4;
    const uint32_t unit = uint32_t(hexValue(digits[0]) << 12 | hexValue(digits[1]) << 8
                                   | hexValue(digits[2]) << 4 | hexValue(digits[3]));
    jc->parse_buffer_count -= 6;

    if (jc->high_surrogate) {
        if (!isLowSurrogate(unit))
            return failWith(jc, JSON_E_INVALID_UNICODE_SEQUENCE);
        appendUtf8(jc, 0x10000 + ((uint32_t(jc->high_surrogate) - 0xD800) << 10) + (unit - 0xDC00));
        jc->high_surrogate = 0;
    } else if (isHighSurrogate(unit)) {
        jc->high_surrogate = uint16_t(unit);
    } else if (isLowSurrogate(unit)) {
        return failWith(jc, JSON_E_INVALID_UNICODE_SEQUENCE);
    } else {
        appendUtf8(jc, unit);
    }
    jc->state = jc->high_surrogate ? S_SURROGATE_BACKSLASH : S_STRING;
    return 1;
}

int beginContainer(JSON_parser *jc, int type, Mode mode, State next)
{
    dropLastByte(jc);
    if (!report(jc, type, nullptr) || !push(jc, mode))
        return 0;
    jc->state = next;
    return 1;
}

int endContainer(JSON_parser *jc, int type, Mode mode)
{
    dropLastByte(jc);
    if (!reportPendingToken(jc) || !report(jc, type, nullptr))
        return 0;
    if (!pop(jc, mode))
        return failWith(jc, JSON_E_UNBALANCED_COLLECTION);
    jc->type = JSON_T_NONE;
    jc->state = S_AFTER_VALUE;
    return 1;
}

int endEmptyObject(JSON_parser *jc)
{
    emptyBuffer(jc);
    if (!report(jc, JSON_T_OBJECT_END, nullptr))
        return 0;
    if (!pop(jc, MODE_OBJECT_KEY))
        return failWith(jc, JSON_E_UNBALANCED_COLLECTION);
    jc->state = S_AFTER_VALUE;
    return 1;
}

int nextItem(JSON_parser *jc)
{
    dropLastByte(jc);
    if (!reportPendingToken(jc))
        return 0;
    switch (innermostMode(jc)) {
    case MODE_ARRAY:
        jc->state = S_VALUE_EXPECTED;
        break;
    case MODE_OBJECT_VALUE:
        jc->stack[jc->top] = MODE_OBJECT_KEY;
        jc->state = S_KEY_EXPECTED;
        break;
    default:
        // The top-level value is complete: nothing may follow it.
        return 0;
    }
    jc->type = JSON_T_NONE;
    return 1;
}

int endString(JSON_parser *jc)
{
    dropLastByte(jc);
    if (innermostMode(jc) == MODE_OBJECT_KEY) {
        jc->type = JSON_T_NONE;
        jc->state = S_COLON_EXPECTED;
        if (!reportText(jc, JSON_T_KEY))
            return 0;
        emptyBuffer(jc);
        return 1;
    }
    if (!reportPendingToken(jc))
        return 0;
    jc->type = JSON_T_NONE;
    jc->state = S_AFTER_VALUE;
    return 1;
}

int beginComment(JSON_parser *jc)
{
    if (!jc->allow_comments)
        return 0;
    dropLastByte(jc);
    if (!reportPendingToken(jc))
        return 0;
    const Mode mode = innermostMode(jc);
    const bool insideValue = mode == MODE_ARRAY || mode == MODE_OBJECT_VALUE;
    const bool awaitingValue = jc->state == S_VALUE_EXPECTED || jc->state == S_ARRAY_START;
    // A number reported at the comment is complete.
    jc->state_after_comment = insideValue && !awaitingValue ? S_AFTER_VALUE : jc->state;
    jc->type = JSON_T_NONE;
    jc->comment = true;
    jc->state = S_COMMENT_SLASH;
    return 1;
}

int beginToken(JSON_parser *jc, int type, State next)
{
    jc->type = type;
    jc->state = next;
    return 1;
}

// Kept out of the per-byte path, so that plain state changes stay cheap.
Q_NEVER_INLINE int perform(JSON_parser *jc, int action)
{
    switch (action) {
    case A_BEGIN_OBJECT:
        return beginContainer(jc, JSON_T_OBJECT_BEGIN, MODE_OBJECT_KEY, S_OBJECT_START);
    case A_BEGIN_ARRAY:
        return beginContainer(jc, JSON_T_ARRAY_BEGIN, MODE_ARRAY, S_ARRAY_START);
    case A_END_EMPTY_OBJECT:
        return endEmptyObject(jc);
    case A_END_OBJECT:
        return endContainer(jc, JSON_T_OBJECT_END, MODE_OBJECT_VALUE);
    case A_END_ARRAY:
        return endContainer(jc, JSON_T_ARRAY_END, MODE_ARRAY);
    case A_NEXT_ITEM:
        return nextItem(jc);
    case A_COLON:
        dropLastByte(jc);
        jc->stack[jc->top] = MODE_OBJECT_VALUE;
        jc->state = S_VALUE_EXPECTED;
        return 1;
    case A_BEGIN_STRING:
        emptyBuffer(jc);
        return beginToken(jc, JSON_T_STRING, S_STRING);
    case A_END_STRING:
        return endString(jc);
    case A_ESCAPE:
        jc->escaped = true;
        jc->state = S_ESCAPE;
        return 1;
    case A_MINUS:
        return beginToken(jc, JSON_T_INTEGER, S_MINUS);
    case A_ZERO:
        return beginToken(jc, JSON_T_INTEGER, S_ZERO);
    case A_INTEGER:
        return beginToken(jc, JSON_T_INTEGER, S_INTEGER);
    case A_POINT:
        return beginToken(jc, JSON_T_FLOAT, S_POINT);
    case A_EXPONENT:
        return beginToken(jc, JSON_T_FLOAT, S_EXPONENT_MARK);
    case A_TRUE:
        return beginToken(jc, JSON_T_TRUE, S_T);
    case A_FALSE:
        return beginToken(jc, JSON_T_FALSE, S_F);
    case A_NULL:
        return beginToken(jc, JSON_T_NULL, S_N);
    case A_BEGIN_COMMENT:
        return beginComment(jc);
    case A_END_COMMENT:
        jc->comment = false;
        jc->state = jc->state_after_comment;
        return 1;
    case A_DECODE_UNICODE:
        return decodeUnicodeEscape(jc);
    default:
        return failWith(jc, classifyError(jc));
    }
}

// Whitespace between tokens is dropped; inside a comment everything is.
inline void keepByte(JSON_parser *jc, int next_char, int cls)
{
    if (!jc->comment && (jc->type != JSON_T_NONE || cls > C_WHITE))
        appendByte(jc, next_char);
}

// The grammar's step for a byte already kept or dropped.
inline int step(JSON_parser *jc, int cls)
{
    const int entry = grammar.next[jc->state][cls];
    if (Q_LIKELY(entry >= 0)) {
        jc->state = State(entry);
        return 1;
    }
    return perform(jc, entry);
}

// A byte that is refused outright, follows a backslash or finds the buffer full; out of the
// common path, so that it needs no stack frame.
Q_NEVER_INLINE int feedUncommonByte(JSON_parser *jc, int next_char, int cls)
{
    if (cls == C_NONE)
        return failWith(jc, classifyError(jc));
    // Room for this byte and the terminating zero.
    if (jc->parse_buffer_count + 2 > jc->parse_buffer_capacity && !growBuffer(jc))
        return failWith(jc, JSON_E_OUT_OF_MEMORY);
    if (jc->escaped) {
        jc->escaped = false;
        if (!replaceEscapedByte(jc, next_char))
            return failWith(jc, JSON_E_INVALID_ESCAPE_SEQUENCE);
    } else {
        keepByte(jc, next_char, cls);
    }
    return step(jc, cls);
}

// One byte through the grammar; inline so that a run of bytes is fed in one tight loop.
inline int feedByte(JSON_parser *jc, int next_char)
{
    jc->current_char = next_char;
    int cls = C_OTHER;
    if (Q_LIKELY(unsigned(next_char) <= 0xFF))
        cls = charClasses.of[next_char];
    else if (next_char < 0)
        return failWith(jc, JSON_E_INVALID_CHAR);
    if (Q_UNLIKELY(cls == C_NONE || jc->escaped
                   || jc->parse_buffer_count + 2 > jc->parse_buffer_capacity))
        return feedUncommonByte(jc, next_char, cls);
    keepByte(jc, next_char, cls);
    return step(jc, cls);
}

// Bytes that only extend a string's text: the grammar keeps them in the string state.
struct ByteSet
{
    bool of[256];
};

constexpr ByteSet buildPlainStringBytes()
{
    ByteSet set {};
    for (int c = 0; c < 256; ++c) {
        const int cls = charClasses.of[c];
        set.of[c] = cls != C_NONE && grammar.next[S_STRING][cls] == S_STRING;
    }
    return set;
}

constexpr ByteSet plainStringBytes = buildPlainStringBytes();

// How many of the sixteen bytes are plain string bytes before the first that is not: 16 when
// none is below 0x20, a quote or a backslash.
#if defined(__SSE2__)
int plainBytesOf16(const char *bytes)
{
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(chunk, _mm_set1_epi8(0x1f)), chunk);
    const __m128i quote = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('"'));
    const __m128i backslash = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'));
    const int special = _mm_movemask_epi8(_mm_or_si128(control, _mm_or_si128(quote, backslash)));
    return special ? qCountTrailingZeroBits(uint(special)) : 16;
}
#endif

// How many bytes from the start are plain string bytes, sixteen at a time where the processor
// compares as many at once, else eight: a word holds none but plain bytes when no byte in it
// is below 0x20, a quote or a backslash.
size_t plainStringLength(const char *bytes, size_t count)
{
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 highs = 0x8080808080808080ull;
    size_t length = 0;
#if defined(__SSE2__)
    while (length + 16 <= count) {
        const int plain = plainBytesOf16(bytes + length);
        length += size_t(plain);
        if (plain < 16)
            return length;
    }
#endif
    while (length + 8 <= count) {
        quint64 word;
        std::memcpy(&word, bytes + length, 8);
        const quint64 quotes = word ^ (ones * '"');
        const quint64 backslashes = word ^ (ones * '\\');
        // A byte of 0x80 or more is plain; the others are tested as seven-bit values.
        const quint64 special
            = ((word - ones * 0x20) | (quotes - ones) | (backslashes - ones)) & ~word & highs;
        if (special)
            return length + size_t(qCountTrailingZeroBits(special) / 8);
        length += 8;
    }
    while (length < count && plainStringBytes.of[static_cast<unsigned char>(bytes[length])])
        ++length;
    return length;
}

// A run of bytes that the grammar only appends, staying in the state it is in: the same as
// feeding them one by one. The run ends where the buffer would need to grow; the byte-wise
// step does that.
void appendRun(JSON_parser *jc, const char *bytes, size_t run)
{
    std::memcpy(jc->parse_buffer + jc->parse_buffer_count, bytes, run);
    jc->parse_buffer_count += run;
    jc->current_char = static_cast<unsigned char>(bytes[run - 1]);
}

size_t roomForRun(const JSON_parser *jc, size_t count)
{
    const size_t room = jc->parse_buffer_capacity - jc->parse_buffer_count - 1;
    return count < room ? count : room;
}

// The plain bytes of a string and the one-byte escapes between them ("\/" in a picture's
// base64), which the grammar would take byte by byte to the same text and state; returns the
// bytes taken.
inline size_t feedPlainStringRun(JSON_parser *jc, const char *bytes, size_t count)
{
    size_t taken = 0;
    for (;;) {
        const size_t run = plainStringLength(bytes + taken, roomForRun(jc, count - taken));
        if (run > 0)
            appendRun(jc, bytes + taken, run);
        taken += run;
        if (taken + 2 > count || bytes[taken] != '\\' || roomForRun(jc, 1) == 0)
            return taken;
        const int replaced = oneByteEscape(static_cast<unsigned char>(bytes[taken + 1]));
        if (replaced < 0)
            return taken;
        appendByte(jc, replaced);
        jc->current_char = static_cast<unsigned char>(bytes[taken + 1]);
        taken += 2;
    }
}

// The run the state allows at the bytes; 0 when the next byte needs the byte-wise step.
// (Digits are not worth a run: numbers are short.)
inline size_t feedRun(JSON_parser *jc, const char *bytes, size_t count)
{
    return jc->state == S_STRING ? feedPlainStringRun(jc, bytes, count) : 0;
}

} // namespace
} // namespace JSON_parser_impl

void JSON_parser_default_config(JSON_parser_config *config)
{
    if (!config)
        return;
    config->callback = nullptr;
    config->callback_ctx = nullptr;
    config->depth = JSON_parser_impl::defaultDepth;
    config->allow_comments = 0;
    config->floats_as_text = 0;
}

JSON_parser *JSON_parser_create(const JSON_parser_config *config)
{
    using namespace JSON_parser_impl;
    JSON_parser_config defaults;
    if (!config) {
        JSON_parser_default_config(&defaults);
        config = &defaults;
    }
    auto *jc = new (std::nothrow) JSON_parser;
    if (!jc)
        return nullptr;
    jc->callback = config->callback;
    jc->callback_ctx = config->callback_ctx;
    jc->allow_comments = config->allow_comments != 0;
    jc->floats_as_text = config->floats_as_text != 0;
    jc->depth = config->depth < 0 ? -1 : (config->depth == 0 ? 1 : config->depth);

    jc->stack = jc->builtin_stack;
    jc->stack_capacity = builtinStackSize;
    if (jc->depth >= builtinStackSize) {
        jc->stack = static_cast<signed char *>(std::malloc(size_t(jc->depth) + 1));
        if (!jc->stack) {
            delete jc;
            return nullptr;
        }
        jc->stack_capacity = jc->depth + 1;
    }
    jc->parse_buffer = jc->builtin_buffer;
    jc->parse_buffer_capacity = builtinBufferSize;
    JSON_parser_reset(jc);
    return jc;
}

void JSON_parser_reset(JSON_parser *jc)
{
    using namespace JSON_parser_impl;
    jc->state = S_START;
    jc->state_after_comment = S_START;
    jc->type = JSON_T_NONE;
    jc->escaped = false;
    jc->comment = false;
    jc->error = JSON_E_NONE;
    jc->high_surrogate = 0;
    jc->current_char = 0;
    jc->top = 0;
    jc->stack[0] = MODE_DONE;
    jc->parse_buffer_count = 0;
    jc->parse_buffer[0] = '\0';
}

int JSON_parser_feed(JSON_parser *jc, int next_char)
{
    return JSON_parser_impl::feedByte(jc, next_char);
}

namespace JSON_parser_impl {
namespace {

// The top-level value has been closed.
bool isDone(const JSON_parser *jc)
{
    return jc->top == 0 && jc->state == S_AFTER_VALUE;
}

template<bool stopWhenDone> size_t feedBytes(JSON_parser *jc, const char *bytes, size_t count)
{
    size_t i = 0;
    while (i < count) {
        const size_t run = feedRun(jc, bytes + i, count - i);
        if (run > 0) {
            i += run;
            continue;
        }
        if (!feedByte(jc, static_cast<unsigned char>(bytes[i])))
            return i;
        ++i;
        if (stopWhenDone && isDone(jc))
            return i;
    }
    return count;
}

} // namespace
} // namespace JSON_parser_impl

size_t JSON_parser_feed_bytes(JSON_parser *jc, const char *bytes, size_t count)
{
    return JSON_parser_impl::feedBytes<false>(jc, bytes, count);
}

size_t JSON_parser_feed_value(JSON_parser *jc, const char *bytes, size_t count)
{
    return JSON_parser_impl::feedBytes<true>(jc, bytes, count);
}

int JSON_parser_is_done(const JSON_parser *jc)
{
    return JSON_parser_impl::isDone(jc);
}

int JSON_parser_end(JSON_parser *jc)
{
    using namespace JSON_parser_impl;
    const bool atRest = jc->state == S_START || jc->state == S_AFTER_VALUE;
    if (atRest && jc->top == 0 && jc->stack[0] == MODE_DONE) {
        jc->top = -1;
        return 1;
    }
    return failWith(jc, JSON_E_UNBALANCED_COLLECTION);
}

void JSON_parser_destroy(JSON_parser *jc)
{
    if (!jc)
        return;
    if (jc->stack != jc->builtin_stack)
        std::free(jc->stack);
    if (jc->parse_buffer != jc->builtin_buffer)
        std::free(jc->parse_buffer);
    delete jc;
}

int JSON_parser_last_error(const JSON_parser *jc)
{
    return jc->error;
}

int JSON_parser_is_white_text(const char *text)
{
    if (!text)
        return 0;
    for (; *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r')
            return 0;
    }
    return 1;
}
