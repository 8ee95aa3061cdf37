#include "jsonparser.h"

#include "logging.h"

#include <QByteArray>
#include <QDebug>

#include <cstring>

namespace Json {
namespace {

constexpr int readerDepth = 128;
// Keys repeat in every row of a result and in every message of a stream, and so do many
// values; short ones are kept so that their text is decoded and allocated once.
constexpr int maxSharedTextLength = 64;
constexpr int sharedKeySlots = 128;
constexpr int sharedValueSlots = 4096;

// What the pending key is set back to: no key.
const QString noPendingKey;

int forwardToJsonParser(void *ctx, int type, const JSON_value_struct *value)
{
    return ctx ? static_cast<Parser *>(ctx)->parserCB(type, value) : 0;
}

// A word at a time: the texts are short, and their bytes are at hand in the token.
uint hashOfBytes(const char *bytes, int length)
{
    constexpr quint64 multiplier = 0x9E3779B97F4A7C15ull;
    quint64 hash = quint64(length) * multiplier;
    for (int at = 0; at < length; at += 8) {
        quint64 word = 0;
        std::memcpy(&word, bytes + at, size_t(qMin(8, length - at)));
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 29;
    }
    return uint(hash >> 32);
}

} // namespace

Parser::Parser()
    : m_tokenizer(nullptr),
      m_textOpen(false),
      m_key(noPendingKey),
      m_result(QAny::Invalid),
      m_keys(sharedKeySlots),
      m_values(sharedValueSlots)
{
}

Parser::~Parser()
{
    JSON_parser_destroy(m_tokenizer);
}

bool Parser::parse(const char *data, int len)
{
    if (!m_textOpen && !startText())
        return false;
    if (len < 1)
        return true;
    // Connections feed one byte per call; longer pieces go through the tokenizer's own loop.
    const bool accepted = len == 1
        ? JSON_parser_feed(m_tokenizer, static_cast<unsigned char>(*data)) != 0
        : JSON_parser_feed_bytes(m_tokenizer, data, size_t(len)) == size_t(len);
    if (!accepted)
        reset();
    return accepted;
}

bool Parser::parse(const QByteArray &bytes)
{
    return parse(bytes.constData(), bytes.size());
}

bool Parser::parse(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return parse(utf8.constData(), utf8.size());
}

bool Parser::parse(const char *text)
{
    return parse(text, text ? int(qstrlen(text)) : 0);
}

bool Parser::finish()
{
    if (!m_textOpen)
        return false;
    if (!JSON_parser_end(m_tokenizer) || m_result.type() == QAny::Invalid || !m_stack.isEmpty()) {
        reset();
        return false;
    }
    endText();
    return true;
}

void Parser::reset()
{
    if (m_textOpen)
        endText();
    m_result = QAny(QAny::Invalid);
}

// Without an open text the stack is empty and no key is pending. The tokenizer is kept for
// the next text: a stream of messages makes it once.
void Parser::endText()
{
    m_textOpen = false;
    m_stack.clear();
    m_key = noPendingKey;
}

bool Parser::startText()
{
    m_result = QAny(QAny::Invalid);
    if (m_tokenizer) {
        JSON_parser_reset(m_tokenizer);
        m_textOpen = true;
        return true;
    }
    JSON_parser_config config;
    JSON_parser_default_config(&config);
    config.callback = forwardToJsonParser;
    config.callback_ctx = this;
    config.depth = readerDepth;
    config.allow_comments = 1;
    config.floats_as_text = 0;
    m_tokenizer = JSON_parser_create(&config);
    m_textOpen = m_tokenizer != nullptr;
    return m_textOpen;
}

int Parser::parserCB(int type, const JSON_value_struct *value)
{
    switch (type) {
    case JSON_T_ARRAY_BEGIN:
    case JSON_T_OBJECT_BEGIN:
        if (openContainer(type == JSON_T_ARRAY_BEGIN ? QAny::List : QAny::Hash))
            return 1;
        break;
    case JSON_T_INTEGER:
        if (attach(QAny(qint64(value->vu.integer_value))))
            return 1;
        break;
    case JSON_T_FLOAT:
        if (attach(QAny(value->vu.float_value)))
            return 1;
        break;
    case JSON_T_NULL:
        // A Null record is never given content in place, so all nulls can share one.
        if (attach(QAny::sharedNull))
            return 1;
        break;
    case JSON_T_TRUE:
    case JSON_T_FALSE:
        if (attach(QAny(type == JSON_T_TRUE)))
            return 1;
        break;
    case JSON_T_STRING:
        if (attach(QAny(m_values.text(value))))
            return 1;
        break;
    case JSON_T_OBJECT_END:
        if (closeContainer(QAny::Hash))
            return 1;
        debugLine(Q_FUNC_INFO) << "mismatched object end";
        return 0;
    case JSON_T_ARRAY_END:
        if (closeContainer(QAny::List))
            return 1;
        debugLine(Q_FUNC_INFO) << "mismatched array end";
        return 0;
    case JSON_T_KEY:
        if (m_key.isNull()) {
            m_key = m_keys.text(value);
            return 1;
        }
        debugLine(Q_FUNC_INFO) << "key after key=" << m_key;
        return 0;
    default:
        debugLine(Q_FUNC_INFO) << "internal error - next value type=" << type;
        return 0;
    }
    debugLine(Q_FUNC_INFO) << "error key=" << m_key;
    return 0;
}

// The first value becomes the result; later ones go into the innermost open container.
bool Parser::attach(const QAny &value)
{
    if (m_result.type() == QAny::Invalid) {
        m_result = value;
        return true;
    }
    if (m_stack.isEmpty())
        return false;
    QAny &parent = m_stack.last();
    if (m_key.isNull())
        return parent.append(value);
    if (!parent.insert(m_key, value))
        return false;
    m_key = noPendingKey;
    return true;
}

QString Parser::SharedTexts::text(const JSON_value_struct *value)
{
    const char *bytes = value->vu.str.value;
    const int length = int(value->vu.str.length);
    if (length > maxSharedTextLength)
        return QString::fromUtf8(bytes, length);
    if (m_slots.isEmpty())
        m_slots.resize(m_slotCount);
    Slot &slot = m_slots[int(hashOfBytes(bytes, length) % uint(m_slotCount))];
    const bool hit = !slot.text.isNull() && slot.bytes.size() == length
        && std::memcmp(slot.bytes.constData(), bytes, size_t(length)) == 0;
    if (!hit) {
        slot.bytes.resize(length);
        std::memcpy(slot.bytes.data(), bytes, size_t(length));
        slot.text = QString::fromUtf8(bytes, length);
    }
    return slot.text;
}

bool Parser::openContainer(QAny::Type type)
{
    const QAny container(type);
    if (!attach(container))
        return false;
    m_stack.append(container);
    return true;
}

bool Parser::closeContainer(QAny::Type type)
{
    if (m_stack.isEmpty() || m_stack.last().type() != type)
        return false;
    m_stack.removeLast();
    return true;
}

QDebug Parser::debugLine(const char *function) const
{
    return QMessageLogger(__FILE__, __LINE__, function).debug(lcDb()) << "Parser::parse()" << m_result;
}

} // namespace Json

QAny QAny::fromJson(const QString &text)
{
    Json::Parser parser;
    parser.parse(text);
    parser.finish();
    return parser.result();
}
