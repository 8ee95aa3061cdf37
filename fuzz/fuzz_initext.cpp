// The INI text of record columns: what the writer writes, the reader gives back unchanged.
#include "util.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString written = qanyToIniText(iniTextToQAny(text));
    const QAny read = iniTextToQAny(written);
    // Values, not texts, are compared: the writer follows the hash order of the keys, which
    // depends on how the hash was filled, so two equal records may be written in another order.
    if (!written.isEmpty() && !(iniTextToQAny(qanyToIniText(read)) == read))
        std::abort();
    return 0;
}
