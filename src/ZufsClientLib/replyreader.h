#pragma once

#include "json/jsonparser.h"
#include "qany.h"

namespace Zuf {

// Reads the messages of a JSON-RPC stream one after the other straight into QAny values with
// the project's reader: value texts in the station's code page (Windows-1250), member names
// in UTF-8, as the peer writes them.
class ReplyReader
{
public:
    // A message longer than inputCap bytes (0 or less: no limit) breaks the stream.
    explicit ReplyReader(int inputCap);

    // Takes the bytes up to the end of the message being read: how many it took (all while
    // the message is not complete), or -1 when they are no JSON or the message is too long.
    int take(const char *bytes, int length);
    bool hasMessage() const { return m_complete; }
    // The message just completed; the next take() starts the next one.
    QAny takeMessage();
    // Drops the message being read.
    void reset();

private:
    Json::Parser m_parser;
    int m_inputCap;
    qint64 m_messageBytes;
    bool m_complete;
};

} // namespace Zuf
