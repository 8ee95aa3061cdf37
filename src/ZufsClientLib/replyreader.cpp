/*
 * Cuts a byte stream into JSON messages: take() feeds the parser until one value ends, then
 * accepts nothing more until takeMessage() or reset() clears the state.
 */
#include "replyreader.h"

#include <QTextCodec>

namespace Zuf {

ReplyReader::ReplyReader(int inputCap) : m_inputCap(inputCap), m_messageBytes(0), m_complete(false)
{
    m_parser.setValueCodec(QTextCodec::codecForName("Windows-1250"));
}

int ReplyReader::take(const char *bytes, int length)
{
    if (m_complete)
        return 0;
    const int taken = m_parser.parseUpToValueEnd(bytes, length);
    if (taken < 0)
        return -1;
    // The sum runs across calls: with a cap of 100, pieces of 60 and 50 bytes give 110 and fail.
    m_messageBytes += taken;
    if (m_inputCap > 0 && m_messageBytes > m_inputCap) {
        reset();
        return -1;
    }
    if (m_parser.isComplete()) {
        if (!m_parser.finish())
            return -1;
        m_complete = true;
    }
    return taken;
}

QAny ReplyReader::takeMessage()
{
    const QAny message = m_parser.result();
    m_parser.reset();
    m_messageBytes = 0;
    m_complete = false;
    return message;
}

void ReplyReader::reset()
{
    m_parser.reset();
    m_messageBytes = 0;
    m_complete = false;
}

} // namespace Zuf
