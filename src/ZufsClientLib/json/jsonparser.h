#pragma once

#include "JSON_parser.h"
#include "qany.h"

#include <QByteArray>
#include <QVector>

#include <memory>

class QDebug;
class QTextCodec;

namespace Json {

// Incremental JSON reader: takes the text in pieces of any size, down to single bytes, and
// builds a QAny. isComplete() answers true right after the byte that closes the top-level
// object or array; the caller then ends the text with finish() and takes result(). The next
// parse() starts a new text. Any refused byte resets the reader.
class Parser
{
public:
    Parser();
    ~Parser();
    Parser(const Parser &) = delete;
    Parser &operator=(const Parser &) = delete;

    // Connections feed one byte per call: that byte goes straight to the tokenizer.
    bool parse(const char *data, int len)
    {
        if (len == 1 && m_textOpen)
            return feedOneByte(static_cast<unsigned char>(*data));
        return parsePiece(data, len);
    }
    bool parse(const QByteArray &bytes);
    bool parse(const QString &text);
    bool parse(const char *text);
    // For a stream of texts: takes the bytes up to the one that completes the top-level
    // value and gives how many it took (all of them while the value is not complete); -1
    // when a byte is refused, which resets the reader. The caller then finishes the text.
    int parseUpToValueEnd(const char *data, int len);

    // Asked after every byte of a stream, so the cheap test comes first.
    bool isComplete() const { return m_stack.isEmpty() && m_result.type() != QAny::Invalid; }
    bool finish();
    void reset();
    // Value texts are read in this code page from now on, member names stay UTF-8; a null
    // codec reads UTF-8 again.
    void setValueCodec(QTextCodec *codec);
    const QAny &result() const { return m_result; }

    // Builds the tree from the tokenizer's reports; zero stops the tokenizer.
    int parserCB(int type, const JSON_value_struct *value);

private:
    bool feedOneByte(int byte)
    {
        if (JSON_parser_feed(m_tokenizer, byte))
            return true;
        reset();
        return false;
    }
    bool parsePiece(const char *data, int len);
    bool startText();
    void endText();
    bool attach(const QAny &value);
    bool attachMade(QAny made);
    bool openContainer(QAny::Type type);
    bool closeContainer(QAny::Type type);
    QDebug debugLine(const char *function) const;

    JSON_parser *m_tokenizer;
    bool m_textOpen; // a text has begun and has not been finished or refused
    QVector<QAny> m_stack; // open containers, outermost first
    const QString *m_key; // the key that waits for its value, kept by m_keys; or null
    QAny m_result;

    // Texts met before, so that a repeated one is decoded once and its copies share one
    // string: a direct-mapped cache that grows with the texts read. A text that is met often
    // keeps its slot against those met once.
    class SharedTexts
    {
    public:
        explicit SharedTexts(int largestSlotCount) : m_largestSlotCount(largestSlotCount) { }
        // Drops what was kept: texts read from now on are decoded by the codec.
        void setCodec(QTextCodec *codec);
        QString text(const JSON_value_struct *value);
        // The text, always kept: valid until the next call.
        const QString &keptText(const JSON_value_struct *value);

    private:
        struct Slot
        {
            quint32 hash; // of the UTF-8 bytes
            quint16 length; // of the UTF-8 bytes
            quint16 credit; // hits not yet set against misses
            quint32 candidate; // hash of the text that missed last
            QString text;
        };
        void grow();
        bool find(const char *bytes, int length, Slot **slot);
        void keep(Slot *slot, const char *bytes, int length, const QString &text);
        QString decode(const char *bytes, int length) const;

        int m_largestSlotCount; // a power of two, as every count
        int m_lookupsLeft = 0; // before the cache grows
        QVector<Slot> m_slots;
        std::unique_ptr<char[]> m_bytes; // the UTF-8 bytes of each slot's text
        char *m_slotBytes = nullptr; // those of the slot found last
        quint32 m_foundHash = 0; // of the bytes looked up last
        QString m_longText; // the last text too long to keep in a slot
        QTextCodec *m_codec = nullptr; // null for UTF-8
        QVector<ushort> m_codePage; // the code point of each byte, when the codec has one each
    };
    QAnyRecordBlocks m_records; // a text's values, packed
    SharedTexts m_keys; // member names: the columns of every row, the fields of every message
    SharedTexts m_values; // short values: codes, names and states repeat down a column
};

} // namespace Json
