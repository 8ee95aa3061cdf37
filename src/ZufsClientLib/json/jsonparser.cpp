#include "jsonparser.h"

#include "logging.h"

#include <QByteArray>
#include <QDebug>

#include <cstring>

namespace Json {
namespace {

constexpr int readerDepth = 128;
// Keys repeat in every row of a result and in every message of a stream; short ones are
// kept so that their text is decoded and allocated once.
constexpr int maxCachedKeyLength = 64;
constexpr int cachedKeySlots = 128;

// What the pending key is set back to: no key.
const QString noPendingKey;

int forwardToJsonParser(void *ctx, int type, const JSON_value_struct *value)
{
    return ctx ? static_cast<Parser *>(ctx)->parserCB(type, value) : 0;
}

QString textOfToken(const JSON_value_struct *value)
{
    return QString::fromUtf8(value->vu.str.value, int(value->vu.str.length));
}

} // namespace

Parser::Parser() : m_tokenizer(nullptr), m_key(noPendingKey), m_result(QAny::Invalid) { }

Parser::~Parser()
{
    JSON_parser_destroy(m_tokenizer);
}

bool Parser::parse(const char *data, int len)
{
    if (!m_tokenizer && !startText())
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
    if (!m_tokenizer)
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
    if (m_tokenizer)
        endText();
    m_result = QAny(QAny::Invalid);
}

// Without a tokenizer the stack is empty and no key is pending.
void Parser::endText()
{
    JSON_parser_destroy(m_tokenizer);
    m_tokenizer = nullptr;
    m_stack.clear();
    m_key = noPendingKey;
}

bool Parser::startText()
{
    JSON_parser_config config;
    JSON_parser_default_config(&config);
    config.callback = forwardToJsonParser;
    config.callback_ctx = this;
    config.depth = readerDepth;
    config.allow_comments = 1;
    config.floats_as_text = 0;
    m_tokenizer = JSON_parser_create(&config);
    m_result = QAny(QAny::Invalid);
    return m_tokenizer != nullptr;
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
        if (attach(QAny(textOfToken(value))))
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
            m_key = keyText(value);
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

// A direct-mapped cache: a miss overwrites the slot, so keys that never repeat cost little.
QString Parser::keyText(const JSON_value_struct *value)
{
    const char *bytes = value->vu.str.value;
    const int length = int(value->vu.str.length);
    if (length > maxCachedKeyLength)
        return QString::fromUtf8(bytes, length);
    uint hash = 2166136261u;
    for (int i = 0; i < length; ++i)
        hash = (hash ^ uchar(bytes[i])) * 16777619u;
    if (m_keyCache.isEmpty())
        m_keyCache.resize(cachedKeySlots);
    CachedKey &slot = m_keyCache[int(hash % uint(cachedKeySlots))];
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
