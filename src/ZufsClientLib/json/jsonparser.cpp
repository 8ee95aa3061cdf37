#include "jsonparser.h"

#include "logging.h"

#include <QByteArray>
#include <QDebug>
#include <QTextCodec>

#include <cstring>

namespace Json {
namespace {

constexpr int readerDepth = 128;
// Keys repeat in every row of a result and in every message of a stream, and so do many
// values; short ones are kept so that their text is decoded and allocated once.
constexpr int maxSharedTextLength = 64;
constexpr int sharedKeySlots = 128;
constexpr int sharedValueSlots = 1024;
// A small text starts with a small cache; each growth comes after this many lookups a slot.
constexpr int firstSharedSlots = 64;
constexpr int lookupsPerSlot = 4;
// Hits a slot may bank against the misses of other texts.
constexpr quint16 maxSlotCredit = 3;
static_assert((sharedKeySlots & (sharedKeySlots - 1)) == 0
                  && (sharedValueSlots & (sharedValueSlots - 1)) == 0
                  && (firstSharedSlots & (firstSharedSlots - 1)) == 0,
              "slots are found by masking the hash");

int forwardToJsonParser(void *ctx, int type, const JSON_value_struct *value)
{
    return ctx ? static_cast<Parser *>(ctx)->parserCB(type, value) : 0;
}

quint64 loadBytes(const char *bytes, int count)
{
    quint64 word = 0;
    std::memcpy(&word, bytes, size_t(count));
    return word;
}

// The last one to seven bytes as a word, from overlapping loads of fixed size.
quint64 tailWord(const char *bytes, int count)
{
    if (count >= 4)
        return loadBytes(bytes, 4) | loadBytes(bytes + count - 4, 4) << 32;
    return quint64(uchar(bytes[0])) | quint64(uchar(bytes[count / 2])) << 8
        | quint64(uchar(bytes[count - 1])) << 16;
}

// A word at a time: the texts are short, and their bytes are at hand in the token.
uint hashOfBytes(const char *bytes, int length)
{
    constexpr quint64 multiplier = 0x9E3779B97F4A7C15ull;
    quint64 hash = quint64(length) * multiplier;
    int at = 0;
    for (; at + 8 <= length; at += 8)
        hash = (hash ^ loadBytes(bytes + at, 8)) * multiplier;
    if (at < length)
        hash = (hash ^ tailWord(bytes + at, length - at)) * multiplier;
    return uint(hash >> 32);
}

// The code point of the well-formed sequence at in, which is moved past it; -1 for anything
// else (a stray, overlong, cut or surrogate sequence), which QString::fromUtf8 is left to read.
int readUtf8Sequence(const uchar *&in, const uchar *end)
{
    uint code = *in;
    if (code < 0x80) {
        ++in;
        return int(code);
    }
    int extra;
    uint smallest;
    if (code >= 0xC2 && code <= 0xDF) {
        extra = 1;
        code &= 0x1F;
        smallest = 0x80;
    } else if (code >= 0xE0 && code <= 0xEF) {
        extra = 2;
        code &= 0x0F;
        smallest = 0x800;
    } else if (code >= 0xF0 && code <= 0xF4) {
        extra = 3;
        code &= 0x07;
        smallest = 0x10000;
    } else {
        return -1;
    }
    if (end - in <= extra)
        return -1;
    for (int k = 1; k <= extra; ++k) {
        const uint next = in[k];
        if ((next & 0xC0) != 0x80)
            return -1;
        code = code << 6 | (next & 0x3F);
    }
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return -1;
    in += extra + 1;
    return int(code);
}

bool startsWithByteOrderMark(const uchar *in, int length)
{
    return length >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF;
}

// The text of UTF-8 bytes, decoded once into the string that is kept. Gives what
// QString::fromUtf8 gives: that reads what is not well formed, and drops a leading byte
// order mark.
QString decodeUtf8(const char *bytes, int length)
{
    const auto *in = reinterpret_cast<const uchar *>(bytes);
    const uchar *end = in + length;
    if (startsWithByteOrderMark(in, length))
        return QString::fromUtf8(bytes, length);
    QString text(length, Qt::Uninitialized); // never fewer bytes than UTF-16 units
    ushort *begin = reinterpret_cast<ushort *>(text.data());
    ushort *out = begin;
    while (in < end) {
        if (*in < 0x80) {
            *out++ = *in++;
            continue;
        }
        const int code = readUtf8Sequence(in, end);
        if (code < 0)
            return QString::fromUtf8(bytes, length);
        if (code >= 0x10000) {
            *out++ = QChar::highSurrogate(uint(code));
            *out++ = QChar::lowSurrogate(uint(code));
        } else {
            *out++ = ushort(code);
        }
    }
    text.resize(int(out - begin));
    return text;
}

// Eight bytes at a time, a long text (a picture) being the common case.
bool isAscii(const char *bytes, int length)
{
    int at = 0;
    for (; at + 8 <= length; at += 8) {
        quint64 word;
        std::memcpy(&word, bytes + at, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; at < length; ++at) {
        if (uchar(bytes[at]) >= 0x80)
            return false;
    }
    return true;
}

// The code point of each byte, read once from the codec; empty unless each byte is one.
QVector<ushort> codePageTable(QTextCodec *codec)
{
    QVector<ushort> table(256);
    for (int byte = 0; byte < 256; ++byte) {
        const char c = char(byte);
        const QString text = codec->toUnicode(&c, 1);
        if (text.size() != 1)
            return QVector<ushort>();
        table[byte] = text.at(0).unicode();
    }
    return table;
}

// Most texts of a code page are plain ASCII, which Latin-1 reads alike and fast; a single-byte
// code page is read by its table, without a converter for each text.
QString decodeInCodePage(QTextCodec *codec, const QVector<ushort> &table, const char *bytes,
                         int length)
{
    if (isAscii(bytes, length))
        return QString::fromLatin1(bytes, length);
    if (table.isEmpty())
        return codec->toUnicode(bytes, length);
    QString text(length, Qt::Uninitialized);
    ushort *out = reinterpret_cast<ushort *>(text.data());
    for (int at = 0; at < length; ++at)
        out[at] = table[uchar(bytes[at])];
    return text;
}

} // namespace

Parser::Parser()
    : m_tokenizer(nullptr),
      m_textOpen(false),
      m_key(nullptr),
      m_result(QAny::Invalid),
      m_keys(sharedKeySlots),
      m_values(sharedValueSlots)
{
}

Parser::~Parser()
{
    JSON_parser_destroy(m_tokenizer);
}

// The first byte of a text, or a longer piece, which goes through the tokenizer's own loop.
bool Parser::parsePiece(const char *data, int len)
{
    if (!m_textOpen && !startText())
        return false;
    if (len < 1)
        return true;
    if (len == 1)
        return feedOneByte(static_cast<unsigned char>(*data));
    if (JSON_parser_feed_bytes(m_tokenizer, data, size_t(len)) == size_t(len))
        return true;
    reset();
    return false;
}

int Parser::parseUpToValueEnd(const char *data, int len)
{
    if (!m_textOpen && !startText())
        return -1;
    if (len < 1)
        return 0;
    const size_t taken = JSON_parser_feed_value(m_tokenizer, data, size_t(len));
    if (taken == size_t(len) || JSON_parser_is_done(m_tokenizer))
        return int(taken);
    reset();
    return -1;
}

bool Parser::parse(const QByteArray &bytes)
{
    return parse(bytes.constData(), bytes.size());
}

// In pieces, so that a long text is never held twice; a surrogate pair is never split.
bool Parser::parse(const QString &text)
{
    constexpr int pieceUnits = 8192;
    if (text.isEmpty())
        return parse("", 0);
    for (int at = 0; at < text.size();) {
        int units = qMin(pieceUnits, text.size() - at);
        if (at + units < text.size() && text.at(at + units - 1).isHighSurrogate())
            --units;
        const QByteArray utf8 = QStringView(text).mid(at, units).toUtf8();
        if (!parse(utf8.constData(), utf8.size()))
            return false;
        at += units;
    }
    return true;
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
    m_records.restart();
    m_key = nullptr;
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
        if (attachMade(m_records.make(qint64(value->vu.integer_value))))
            return 1;
        break;
    case JSON_T_FLOAT:
        if (attachMade(m_records.make(value->vu.float_value)))
            return 1;
        break;
    case JSON_T_NULL:
        // A Null record is never given content in place, so all nulls can share one.
        if (attach(QAny::sharedNull))
            return 1;
        break;
    case JSON_T_TRUE:
    case JSON_T_FALSE:
        if (attachMade(m_records.make(type == JSON_T_TRUE)))
            return 1;
        break;
    case JSON_T_STRING:
        if (attachMade(m_records.make(m_values.text(value))))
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
        if (!m_key) {
            m_key = &m_keys.keptText(value);
            return 1;
        }
        debugLine(Q_FUNC_INFO) << "key after key=" << *m_key;
        return 0;
    default:
        debugLine(Q_FUNC_INFO) << "internal error - next value type=" << type;
        return 0;
    }
    debugLine(Q_FUNC_INFO) << "error key=" << (m_key ? *m_key : QString());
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
    if (!m_key) {
        const QAnyRecordBlocks::Filling filling(m_records);
        return parent.append(value);
    }
    if (!parent.insert(*m_key, value))
        return false;
    m_key = nullptr;
    return true;
}

void Parser::setValueCodec(QTextCodec *codec)
{
    m_values.setCodec(codec);
}

void Parser::SharedTexts::setCodec(QTextCodec *codec)
{
    m_codec = codec;
    m_codePage = codec ? codePageTable(codec) : QVector<ushort>();
    m_slots.clear();
    m_lookupsLeft = 0;
}

QString Parser::SharedTexts::decode(const char *bytes, int length) const
{
    return m_codec ? decodeInCodePage(m_codec, m_codePage, bytes, length)
                   : decodeUtf8(bytes, length);
}

// Starts over with four times the slots: what was kept is dropped, as a miss would.
void Parser::SharedTexts::grow()
{
    const int slotCount = m_slots.isEmpty() ? firstSharedSlots : m_slots.size() * 4;
    m_slots = QVector<Slot>(qMin(slotCount, m_largestSlotCount));
    m_bytes.reset(new char[size_t(m_slots.size()) * maxSharedTextLength]);
    m_lookupsLeft = m_slots.size() < m_largestSlotCount ? m_slots.size() * lookupsPerSlot : -1;
}

// The slot for the bytes; true when it holds their text.
bool Parser::SharedTexts::find(const char *bytes, int length, Slot **slot)
{
    if (m_lookupsLeft-- == 0)
        grow();
    const quint32 hash = hashOfBytes(bytes, length);
    const int index = int(hash & quint32(m_slots.size() - 1));
    *slot = &m_slots[index];
    m_slotBytes = m_bytes.get() + index * maxSharedTextLength;
    m_foundHash = hash;
    return (*slot)->hash == hash && (*slot)->length == length && !(*slot)->text.isNull()
        && std::memcmp(m_slotBytes, bytes, size_t(length)) == 0;
}

// The slot just found takes the text.
void Parser::SharedTexts::keep(Slot *slot, const char *bytes, int length, const QString &text)
{
    slot->hash = m_foundHash;
    slot->length = quint16(length);
    slot->credit = 0;
    std::memcpy(m_slotBytes, bytes, size_t(length));
    slot->text = text;
}

QString Parser::SharedTexts::text(const JSON_value_struct *value)
{
    const char *bytes = value->vu.str.value;
    const int length = int(value->vu.str.length);
    if (length > maxSharedTextLength)
        return decode(bytes, length);
    Slot *slot;
    if (find(bytes, length, &slot)) {
        slot->credit = qMin(quint16(slot->credit + 1), maxSlotCredit);
        return slot->text;
    }
    QString text = decode(bytes, length);
    if (slot->credit > 0) {
        --slot->credit;
        return text;
    }
    // A text is kept when it is met the second time running: one met once takes no slot.
    if (slot->candidate != m_foundHash) {
        slot->candidate = m_foundHash;
        return text;
    }
    keep(slot, bytes, length, text);
    return text;
}

const QString &Parser::SharedTexts::keptText(const JSON_value_struct *value)
{
    const char *bytes = value->vu.str.value;
    const int length = int(value->vu.str.length);
    if (length > maxSharedTextLength) {
        m_longText = decode(bytes, length);
        return m_longText;
    }
    Slot *slot;
    if (!find(bytes, length, &slot))
        keep(slot, bytes, length, decode(bytes, length));
    return slot->text;
}

// A value just made, whose one copy in the tree then keeps it.
bool Parser::attachMade(QAny made)
{
    if (!attach(made))
        return false;
    QAnyRecordBlocks::handOver(made);
    return true;
}

bool Parser::openContainer(QAny::Type type)
{
    const QAny container = m_records.make(type);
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
