#pragma once

// Table-driven push tokenizer for JSON text. The caller feeds one byte at a time; every value,
// bracket and object key is reported to a callback as soon as the grammar has seen it.

#include <cstddef>
#include <cstdint>

enum JSON_type {
    JSON_T_NONE = 0,
    JSON_T_ARRAY_BEGIN = 1,
    JSON_T_ARRAY_END = 2,
    JSON_T_OBJECT_BEGIN = 3,
    JSON_T_OBJECT_END = 4,
    JSON_T_INTEGER = 5,
    JSON_T_FLOAT = 6,
    JSON_T_NULL = 7,
    JSON_T_TRUE = 8,
    JSON_T_FALSE = 9,
    JSON_T_STRING = 10,
    JSON_T_KEY = 11,
};

enum JSON_error {
    JSON_E_NONE = 0,
    JSON_E_INVALID_CHAR = 1,
    JSON_E_INVALID_KEYWORD = 2,
    JSON_E_INVALID_ESCAPE_SEQUENCE = 3,
    JSON_E_INVALID_UNICODE_SEQUENCE = 4,
    JSON_E_INVALID_NUMBER = 5,
    JSON_E_NESTING_DEPTH_REACHED = 6,
    JSON_E_UNBALANCED_COLLECTION = 7,
    JSON_E_EXPECTED_KEY = 8,
    JSON_E_EXPECTED_COLON = 9,
    JSON_E_OUT_OF_MEMORY = 10,
};

// Payload of a report. Texts point into the tokenizer's buffer, are followed by a zero byte
// that the length does not count, may hold zero bytes themselves, and are valid only during
// the callback.
typedef struct JSON_value_struct
{
    union
    {
        int64_t integer_value;
        double float_value;
        struct
        {
            const char *value;
            size_t length;
        } str;
    } vu;
} JSON_value_struct;

// Returns zero to stop the tokenizer; the feed that made the report then fails.
typedef int (*JSON_parser_callback)(void *ctx, int type, const JSON_value_struct *value);

typedef struct JSON_parser_config
{
    JSON_parser_callback callback;
    void *callback_ctx;
    int depth; // containers open at once; 0 means 1, negative means no limit
    int allow_comments;
    int floats_as_text; // JSON_T_FLOAT carries the number's text instead of a double
} JSON_parser_config;

struct JSON_parser;

void JSON_parser_default_config(JSON_parser_config *config);
JSON_parser *JSON_parser_create(const JSON_parser_config *config);
// Back to the start of a text, with the configuration and the buffers kept.
void JSON_parser_reset(JSON_parser *jc);
int JSON_parser_feed(JSON_parser *jc, int next_char);
// Feeds the bytes in order as JSON_parser_feed does, stopping at the first refused one;
// returns the number of bytes accepted.
size_t JSON_parser_feed_bytes(JSON_parser *jc, const char *bytes, size_t count);
// The same, but stops right after the byte that closes the top-level value, as a stream of
// values needs; whether it has closed tells JSON_parser_is_done.
size_t JSON_parser_feed_value(JSON_parser *jc, const char *bytes, size_t count);
int JSON_parser_is_done(const JSON_parser *jc);
int JSON_parser_end(JSON_parser *jc);
void JSON_parser_destroy(JSON_parser *jc);
int JSON_parser_last_error(const JSON_parser *jc);
int JSON_parser_is_white_text(const char *text);
