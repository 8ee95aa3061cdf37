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
    if (qanyToIniText(read) != written)
        std::abort();
    if (!written.isEmpty() && read.toJson() != iniTextToQAny(qanyToIniText(read)).toJson())
        std::abort();
    return 0;
}
