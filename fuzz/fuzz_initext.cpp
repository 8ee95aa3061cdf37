// The INI text of record columns: what the writer writes, the reader gives back unchanged.
#include "util.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    // Whatever the reader gives, the writer writes so that the reader gives it back. Values,
    // not texts, are compared: the writer follows the hash order of the keys.
    const QAny read = iniTextToQAny(text);
    if (!(iniTextToQAny(qanyToIniText(read)) == read))
        std::abort();
    return 0;
}
