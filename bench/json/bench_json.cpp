// Throughput and memory of the JSON readers: QAny::fromJson (and Json::Parser on a byte
// stream), QJsonDocument::fromJson(...).toVariant() and json-c's tokenizer, over a large query
// result, a deeply nested document and a stream of small RPC messages.

#include "qany.h"
#include "json/jsonparser.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <json-c/json.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int jsoncDepth = 128; // json_tokener_parse's own limit (32) is below the nested document

struct Document
{
    const char *name;
    QByteArray utf8;
    QString text;
    QVector<int> messageEnds; // a stream of messages: the offset after each one
};

// Deterministic pseudo-random choices, so every run reads the same documents.
class Picker
{
public:
    int below(int n)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % quint64(n));
    }
    const char *from(const std::vector<const char *> &choices)
    {
        return choices[size_t(below(int(choices.size())))];
    }

private:
    quint64 m_state = 20240315;
};

QString jsonString(const QString &text)
{
    QString quoted = text;
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + quoted + '"';
}

QString cell(Picker &pick, int column, int row)
{
    static const std::vector<const char *> makes
        = { "ŠKODA", "VOLKSWAGEN", "RENAULT", "CITROËN", "PEUGEOT", "ŽUK", "FORD", "OPEL" };
    static const std::vector<const char *> types
        = { "OCTAVIA 1.9 TDI", "GOLF VII 2.0", "CLIO", "C4 PICASSO", "208 ACTIVE", "TRANSIT" };
    static const std::vector<const char *> owners
        = { "Žiga Čebašek",     "Špela Kovačič",    "Matjaž Šušteršič",
            "Nataša Žnidaršič", "Črtomir Škerjanc", "Anže Čuk" };
    static const std::vector<const char *> streets
        = { "Šmartinska cesta", "Cesta na Brdo", "Ulica Štefana Kovača",
            "Žabjek",           "Čopova ulica",  "Tržaška cesta" };
    static const std::vector<const char *> towns
        = { "Ljubljana", "Škofja Loka", "Črnomelj", "Žalec", "Šentjur", "Kočevje" };
    static const std::vector<const char *> remarks
        = { "Brez pripomb", "Zavorna tekočina: menjava priporočena",
            "Opozorilna lučka \"ABS\" sveti", "Izpušni sistem pušča, ponovni pregled čez 30 dni",
            "Žarometi neusmerjeni; ČŠŽ test" };
    switch (column) {
    case 0:
        return QString::number(100000 + row);
    case 1:
        return QString::number(1 + pick.below(8));
    case 2:
        return QStringLiteral("WVWZZZ1JZ%1").arg(3000000 + pick.below(999999), 8, 10, QChar('0'));
    case 3:
        return QStringLiteral("LJ ČŠ-%1").arg(pick.below(999), 3, 10, QChar('0'));
    case 4:
        return QString::fromUtf8(pick.from(makes));
    case 5:
        return QString::fromUtf8(pick.from(types));
    case 6:
        return QString::fromUtf8(pick.from(owners));
    case 7:
        return QStringLiteral("%1 %2")
            .arg(QString::fromUtf8(pick.from(streets)))
            .arg(1 + pick.below(200));
    case 8:
        return QString::fromUtf8(pick.from(towns));
    case 9:
        return QStringLiteral("2024-%1-%2 %3:%4:%5")
            .arg(1 + pick.below(12), 2, 10, QChar('0'))
            .arg(1 + pick.below(28), 2, 10, QChar('0'))
            .arg(7 + pick.below(10), 2, 10, QChar('0'))
            .arg(pick.below(60), 2, 10, QChar('0'))
            .arg(pick.below(60), 2, 10, QChar('0'));
    case 10:
        return QString::fromUtf8(pick.from(owners));
    case 11:
        return QString::fromUtf8(pick.from(remarks));
    case 12:
        return QString::number(pick.below(6));
    default:
        return QString::number(pick.below(400000));
    }
}

// {"nrows","ncols","data","schema"} as the database server answers a query.
Document queryResult(int targetBytes)
{
    const QStringList schema = { "ID",     "GC",   "VIN",   "REGNO", "ZNAMKA", "TIP",    "LASTNIK",
                                 "NASLOV", "KRAJ", "DATUM", "INSP",  "OPOMBA", "STATUS", "KM" };
    Picker pick;
    QStringList cells;
    int rows = 0;
    int bytes = 0;
    while (bytes < targetBytes) {
        for (int column = 0; column < schema.size(); ++column) {
            const bool null = (column >= 10 && pick.below(4) == 0);
            cells.append(null ? QStringLiteral("null") : jsonString(cell(pick, column, rows)));
            bytes += cells.last().toUtf8().size() + 1;
        }
        ++rows;
    }
    QStringList names;
    for (const QString &name : schema)
        names.append(jsonString(name));
    Document doc { "query result", {}, {}, {} };
    doc.text = QStringLiteral("{\"nrows\":%1,\"ncols\":%2,\"data\":[%3],\"schema\":[%4]}")
                   .arg(rows)
                   .arg(schema.size())
                   .arg(cells.join(','))
                   .arg(names.join(','));
    doc.utf8 = doc.text.toUtf8();
    return doc;
}

// Objects nested inside each other, each with a list of rows: 100 containers deep.
Document nested(int depth, int rowsPerLevel)
{
    Picker pick;
    const int levels = depth - 2; // the innermost level's row list and row objects add two
    QString text;
    for (int level = 0; level < levels; ++level) {
        text += QStringLiteral(
                    "{\"nivo\":%1,\"naziv\":\"Raven št. %1 – čšž\",\"utez\":%2,\"vrstice\":[")
                    .arg(level)
                    .arg(pick.below(100000) / 100.0);
        for (int row = 0; row < rowsPerLevel; ++row) {
            text
                += QStringLiteral("%1{\"id\":%2,\"opis\":\"Postavka %2 ČŠŽ\",\"ok\":%3,\"x\":null}")
                       .arg(row ? "," : "")
                       .arg(pick.below(1000000))
                       .arg(pick.below(2) ? "true" : "false");
        }
        text += "],\"otrok\":";
    }
    text += "null";
    text += QString("}").repeated(levels);
    Document doc { "nested, depth 100", {}, text, {} };
    doc.utf8 = text.toUtf8();
    return doc;
}

QString rpcMessage(Picker &pick, int id)
{
    if (id % 2) {
        return QStringLiteral("{\"method\":\"QueryClientDB\",\"params\":[\"select ID, REGNO, "
                              "LASTNIK from orxR.vintest where GC=%1 order by ID\",%2],\"id\":%3}")
            .arg(1 + pick.below(8))
            .arg(pick.below(4))
            .arg(id);
    }
    return QStringLiteral("{\"result\":{\"nrows\":2,\"ncols\":3,\"data\":[\"%1\",\"LJ ČŠ-%2\","
                          "\"Žiga Čebašek\",\"%3\",null,\"Špela Kovačič\"],\"schema\":[\"ID\","
                          "\"REGNO\",\"LASTNIK\"]},\"error\":null,\"id\":%4}")
        .arg(pick.below(100000))
        .arg(pick.below(1000))
        .arg(pick.below(100000))
        .arg(id);
}

Document rpcStream(int count)
{
    Picker pick;
    Document doc { "10,000 RPC messages", {}, {}, {} };
    for (int id = 1; id <= count; ++id) {
        doc.utf8 += rpcMessage(pick, id).toUtf8();
        doc.messageEnds.append(doc.utf8.size());
    }
    doc.text = QString::fromUtf8(doc.utf8);
    return doc;
}

// ---- readers ----------------------------------------------------------------------------------

// What a reader built; destroyed only after the clock has stopped.
using Tree = std::shared_ptr<void>;

Tree readQAny(const Document &doc)
{
    if (doc.messageEnds.isEmpty())
        return std::make_shared<QAny>(QAny::fromJson(doc.text));

    // As an RPC connection reads: one byte per call, a message taken when complete.
    Json::Parser parser;
    int messages = 0;
    const char *bytes = doc.utf8.constData();
    for (int i = 0; i < doc.utf8.size(); ++i) {
        if (!parser.parse(bytes + i, 1))
            return nullptr;
        if (parser.isComplete() && parser.finish()) {
            const QAny message = parser.result();
            messages += message.type() == QAny::Hash;
        }
    }
    return messages == doc.messageEnds.size() ? std::make_shared<int>(messages) : nullptr;
}

Tree readQJsonDocument(const Document &doc)
{
    if (doc.messageEnds.isEmpty())
        return std::make_shared<QVariant>(QJsonDocument::fromJson(doc.utf8).toVariant());

    // QJsonDocument cannot split a stream: it is handed each message on its own.
    int messages = 0;
    int begin = 0;
    for (int end : doc.messageEnds) {
        const QVariant message
            = QJsonDocument::fromJson(
                  QByteArray::fromRawData(doc.utf8.constData() + begin, end - begin))
                  .toVariant();
        messages += message.type() == QVariant::Map;
        begin = end;
    }
    return messages == doc.messageEnds.size() ? std::make_shared<int>(messages) : nullptr;
}

Tree readJsonC(const Document &doc)
{
    json_tokener *tokener = json_tokener_new_ex(jsoncDepth);
    Tree tree;
    if (doc.messageEnds.isEmpty()) {
        json_object *root = json_tokener_parse_ex(tokener, doc.utf8.constData(), doc.utf8.size());
        if (root)
            tree = Tree(root,
                        [](void *object) { json_object_put(static_cast<json_object *>(object)); });
    } else {
        // The tokenizer stops after each complete message and says where.
        int messages = 0;
        size_t offset = 0;
        const size_t size = size_t(doc.utf8.size());
        while (offset < size) {
            json_object *message
                = json_tokener_parse_ex(tokener, doc.utf8.constData() + offset, int(size - offset));
            if (!message)
                break;
            messages += json_object_is_type(message, json_type_object);
            json_object_put(message);
            offset += json_tokener_get_parse_end(tokener);
            json_tokener_reset(tokener);
        }
        if (messages == doc.messageEnds.size())
            tree = std::make_shared<int>(messages);
    }
    json_tokener_free(tokener);
    return tree;
}

struct Reader
{
    const char *name;
    std::function<Tree(const Document &)> read;
};

// ---- measuring --------------------------------------------------------------------------------

long residentBytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// Resident growth while the tree is alive; freed scratch memory is handed back first.
double residentRatio(const Reader &reader, const Document &doc)
{
    malloc_trim(0);
    const long before = residentBytes();
    const Tree tree = reader.read(doc);
    malloc_trim(0);
    const long after = residentBytes();
    if (!tree)
        return -1;
    return double(after - before) / doc.utf8.size();
}

// MB/s of one pass that reads the document often enough to last a while; 0 on a failure.
double onePass(const Reader &reader, const Document &doc)
{
    const int repeats = std::max(1, 8000000 / doc.utf8.size());
    // Every reader starts on a heap in the same state, whatever the one before it left.
    malloc_trim(0);
    std::vector<Tree> trees;
    trees.reserve(size_t(repeats));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < repeats; ++i)
        trees.push_back(reader.read(doc));
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (std::any_of(trees.begin(), trees.end(), [](const Tree &tree) { return !tree; }))
        return 0;
    return double(doc.utf8.size()) * repeats / seconds / 1e6;
}

// Best of several passes, the readers taking turns so that a change in the machine's load
// touches them all alike.
std::vector<double> throughputs(const std::vector<Reader> &readers, const Document &doc)
{
    std::vector<double> best(readers.size(), 0.0);
    for (int pass = 0; pass < 7; ++pass) {
        for (size_t i = 0; i < readers.size(); ++i)
            best[i] = std::max(best[i], onePass(readers[i], doc));
    }
    return best;
}

std::vector<double> residentRatios(const std::vector<Reader> &readers, const Document &doc)
{
    std::vector<double> ratios;
    for (const Reader &reader : readers)
        ratios.push_back(residentRatio(reader, doc));
    return ratios;
}

// Prints each reader's throughput (and memory) and gives the throughputs.
std::vector<double> report(const Document &doc, const std::vector<Reader> &readers,
                           const std::vector<double> &memory)
{
    const std::vector<double> rates = throughputs(readers, doc);
    std::printf("\n%s: %d bytes\n", doc.name, doc.utf8.size());
    for (size_t i = 0; i < readers.size(); ++i) {
        std::printf("  %-38s %7.1f MB/s  ratio %5.2f", readers[i].name, rates[i],
                    rates[i] / rates[0]);
        if (!memory.empty())
            std::printf("  resident %5.2fx document", memory[i]);
        std::printf("\n");
    }
    return rates;
}

// One target: its figures, each against its bound, and whether all of them hold.
struct Figure
{
    const char *what;
    double value;
    double bound;
    bool atMost; // the value may not exceed the bound; else it may not fall below it
    bool holds() const { return atMost ? value <= bound : value >= bound; }
};

void printTarget(const char *name, const std::vector<Figure> &figures)
{
    bool met = true;
    std::printf("  %-30s", name);
    for (size_t i = 0; i < figures.size(); ++i) {
        const Figure &figure = figures[i];
        std::printf("%s%s %.2f (%s %.2f)", i ? ", " : "", figure.what, figure.value,
                    figure.atMost ? "<=" : ">=", figure.bound);
        met = met && figure.holds();
    }
    std::printf(": %s\n", met ? "met" : "missed");
}

} // namespace

int main()
{
    const std::vector<Reader> readers = {
        { "QAny::fromJson / Json::Parser", readQAny },
        { "QJsonDocument::fromJson().toVariant()", readQJsonDocument },
        { "json-c json_tokener_parse_ex", readJsonC },
    };
    const Document query = queryResult(5 * 1000 * 1000);
    const Document deep = nested(100, 50);
    const Document stream = rpcStream(10000);

    // Memory first, before the timing runs have left the heap fragmented.
    const std::vector<double> queryMemory = residentRatios(readers, query);
    const std::vector<double> deepMemory = residentRatios(readers, deep);

    const std::vector<double> queryRates = report(query, readers, queryMemory);
    const std::vector<double> deepRates = report(deep, readers, deepMemory);
    const std::vector<double> streamRates = report(stream, readers, {});

    // Throughput of fromJson over a peer's. The nested document's bounds are where the reader
    // stood before this benchmark's targets were set, measured as here: its peers ran at 0.78
    // and 0.86 of it (the best of three runs for it).
    const auto over
        = [](const std::vector<double> &rates, size_t peer) { return rates[0] / rates[peer]; };
    std::printf("\ntargets (fromJson's throughput over a peer's, or its memory):\n");
    printTarget("5 MB query result",
                { { "/ QJsonDocument", over(queryRates, 1), 1.00, false },
                  { "/ json-c", over(queryRates, 2), 0.75, false } });
    printTarget("10,000 RPC messages, byte-fed",
                { { "/ QJsonDocument", over(streamRates, 1), 1.00, false } });
    printTarget("nested, depth 100",
                { { "/ QJsonDocument", over(deepRates, 1), 1.0 / 0.78, false },
                  { "/ json-c", over(deepRates, 2), 1.0 / 0.86, false } });
    printTarget("query result resident", { { "x the document", queryMemory[0], 6.00, true } });
    return 0;
}
