// The JSON reader fed in random pieces: any split reads the same as the whole text, and what
// it reads is written and read back unchanged.
#include "qany.h"
#include "json/jsonparser.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

QAny readInPieces(const QByteArray &text, const QByteArray &cuts, bool *ok)
{
    Json::Parser parser;
    int at = 0;
    int cut = 0;
    *ok = true;
    while (at < text.size() && *ok) {
        const int piece = cuts.isEmpty() ? text.size() : 1 + uint8_t(cuts.at(cut++ % cuts.size()));
        const int length = qMin(piece, text.size() - at);
        *ok = parser.parse(text.constData() + at, length);
        at += length;
    }
    *ok = *ok && parser.finish();
    return parser.result();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte says how many of the next bytes give the piece lengths.
    const int cutCount = qMin<int>(data[0] % 8, int(size) - 1);
    const QByteArray cuts(reinterpret_cast<const char *>(data + 1), cutCount);
    const QByteArray text(reinterpret_cast<const char *>(data + 1 + cutCount),
                          int(size) - 1 - cutCount);

    bool wholeOk = false;
    bool piecesOk = false;
    const QAny whole = readInPieces(text, QByteArray(), &wholeOk);
    const QAny pieces = readInPieces(text, cuts, &piecesOk);
    // Values, not texts, are compared: keys are written in hash order, which depends on how the
    // hash was filled (duplicate keys, e.g. invalid UTF-8 read as U+FFFD, change it).
    if (wholeOk != piecesOk || (wholeOk && !(whole == pieces)))
        std::abort();
    if (wholeOk) {
        const QAny written = QAny::fromJson(whole.toJson());
        if (!(QAny::fromJson(written.toJson()) == written))
            std::abort();
    }
    return 0;
}
