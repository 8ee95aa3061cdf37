// The database server client's reply handling: the stream splitter, then the query result of
// each reply, walked as the client walks it.
#include "dbresult.h"
#include "jsondbresult.h"
#include "jsonrpc.h"
#include "qany.h"

#include <cstdint>
#include <string>

namespace {

class ReplyReader : public Zuf::JsonRPC
{
public:
    ReplyReader() : JsonRPC(1 << 20, 1 << 20) { }

    void handleResponse(int, const Zuf::JsonValue &result, const Zuf::JsonValue &) override
    {
        Zuf::JsonDBResult rows(result);
        (void)rows.toQAny();
        const int columns = rows.columnCount();
        for (int r = 0; r < rows.rowCount() && r < 1000; ++r) {
            const char **cells = rows.row(r);
            for (int c = 0; cells && c < columns; ++c)
                if (cells[c])
                    m_seen += cells[c][0];
        }
        for (int c = 0; c < columns && c < 1000; ++c)
            (void)rows.columnName(c);
    }

private:
    int m_seen = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReplyReader reader;
    reader.processInput(std::string(reinterpret_cast<const char *>(data), size));
    return 0;
}
