// The XML reader: never crashes, and a tree it reads is written as JSON that reads back the same.
#include "mrvl/xml2qany.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QAny out;
    const bool ok
        = xmlToQAny(QString::fromUtf8(reinterpret_cast<const char *>(data), int(size)), out);
    if (out.type() != QAny::Hash || ok == out.contains(QStringLiteral("error")))
        std::abort();
    const QString written = out.toJson();
    if (QAny::fromJson(written).toJson() != written)
        std::abort();
    return 0;
}
