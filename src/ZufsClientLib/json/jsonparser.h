#pragma once

#include "JSON_parser.h"
#include "qany.h"

#include <QByteArray>
#include <QVector>

#include <memory>

class QDebug;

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

    bool parse(const char *data, int len);
    bool parse(const QByteArray &bytes);
    bool parse(const QString &text);
    bool parse(const char *text);

    // Asked after every byte of a stream, so the cheap test comes first.
    bool isComplete() const { return m_stack.isEmpty() && m_result.type() != QAny::Invalid; }
    bool finish();
    void reset();
    const QAny &result() const { return m_result; }

    // Builds the tree from the tokenizer's reports; zero stops the tokenizer.
    int parserCB(int type, const JSON_value_struct *value);

private:
    bool startText();
    void endText();
    bool attach(const QAny &value);
    bool openContainer(QAny::Type type);
    bool closeContainer(QAny::Type type);
    QDebug debugLine(const char *function) const;

    JSON_parser *m_tokenizer;
    bool m_textOpen; // a text has begun and has not been finished or refused
    QVector<QAny> m_stack; // open containers, outermost first
    QString m_key; // null while no key waits for its value
    QAny m_result;

    // Texts met before, so that a repeated one is decoded once and its copies share one
    // string: a direct-mapped cache that grows with the texts read. A text that is met often
    // keeps its slot against those met once.
    class SharedTexts
    {
    public:
        explicit SharedTexts(int largestSlotCount) : m_largestSlotCount(largestSlotCount) { }
        QString text(const JSON_value_struct *value);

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

        int m_largestSlotCount; // a power of two, as every count
        int m_lookupsLeft = 0; // before the cache grows
        QVector<Slot> m_slots;
        std::unique_ptr<char[]> m_bytes; // the UTF-8 bytes of each slot's text
    };
    QAnyRecordBlocks m_records; // a text's values, packed
    SharedTexts m_keys; // member names: the columns of every row, the fields of every message
    SharedTexts m_values; // short values: codes, names and states repeat down a column
};

} // namespace Json
