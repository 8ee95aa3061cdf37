#pragma once

#include "JSON_parser.h"
#include "qany.h"

#include <QByteArray>
#include <QVector>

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
    QString keyText(const JSON_value_struct *value);
    QDebug debugLine(const char *function) const;

    JSON_parser *m_tokenizer;
    QVector<QAny> m_stack; // open containers, outermost first
    QString m_key; // null while no key waits for its value
    QAny m_result;
    struct CachedKey
    {
        QByteArray bytes; // UTF-8
        QString text;
    };
    QVector<CachedKey> m_keyCache; // recent keys, so that repeated ones share one text;
                                   // made at the first key
};

} // namespace Json
