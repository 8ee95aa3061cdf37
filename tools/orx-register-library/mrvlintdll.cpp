// Stand-in of the national register's library "MrvlIntDll": the six exports with the register
// library's conventions (zero-terminated 8-bit texts in, a 200000-byte output area last, 0 on
// failure). Answers come from the fixture folder; the environment steers it for tests:
//   MRVL_STANDIN_DIR     fixture folder (default: the project's tests/mrvl/data)
//   MRVL_STANDIN_RECORD  file that receives the export's name and the argument bytes of each
//                        call, each ended by a zero byte
//   MRVL_STANDIN_FAIL    non-empty: answer 0 with an error text
//   MRVL_STANDIN_SILENT  non-empty: write nothing into the output area
//   MRVL_STANDIN_CODEC   encoding of texts in and out (default Windows-1250, the station's
//                        code page the program speaks to the library), e.g. UTF-8
//   MRVL_STANDIN_RECORD_DIR  folder that keeps every sent inspection record (sent-NNNN.json)

#include "registeranswers.h"

#include <QByteArray>
#include <QFile>
#include <QTextCodec>

#include <cstring>

namespace {

const int OutputSize = 200000;

QTextCodec *stationCodec()
{
    QTextCodec *codec = QTextCodec::codecForName(qgetenv("MRVL_STANDIN_CODEC"));
    return codec ? codec : QTextCodec::codecForName("Windows-1250");
}

// The export's name and each argument, every one ended by its zero byte.
void recordCall(const char *exportName, const QByteArrayList &args)
{
    const QString path = qEnvironmentVariable("MRVL_STANDIN_RECORD");
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(exportName, qstrlen(exportName) + 1);
    for (const QByteArray &bytes : args)
        file.write(bytes.constData(), bytes.size() + 1);
}

void writeOutput(char *out, const QString &text)
{
    if (qEnvironmentVariableIsSet("MRVL_STANDIN_SILENT"))
        return;
    const QByteArray bytes = stationCodec()->fromUnicode(text).left(OutputSize - 1);
    std::memcpy(out, bytes.constData(), size_t(bytes.size()));
    out[bytes.size()] = '\0';
}

int serve(const char *exportName, const QString &operation,
          std::initializer_list<std::pair<const char *, const char *>> args, char *out)
{
    QByteArrayList raw;
    QMap<QString, QString> params;
    for (const auto &arg : args) {
        raw << QByteArray(arg.second);
        params.insert(QLatin1String(arg.first), stationCodec()->toUnicode(arg.second));
    }
    recordCall(exportName, raw);
    if (qEnvironmentVariableIsSet("MRVL_STANDIN_FAIL")) {
        writeOutput(out, QStringLiteral("MRVL: povezava z evidenco ni uspela"));
        return 0;
    }
    const QString folder
        = qEnvironmentVariable("MRVL_STANDIN_DIR", RegisterAnswers::defaultFolder());
    const QString answer = RegisterAnswers::answer(folder, operation, params);
    if (answer.isNull()) {
        writeOutput(out, QStringLiteral("MRVL: ni odgovora v mapi %1").arg(folder));
        return 0;
    }
    writeOutput(out, answer);
    return 1;
}

} // namespace

#define MRVL_EXPORT extern "C" __attribute__((visibility("default")))

MRVL_EXPORT int _GetLoginInfoMrvl(char *out)
{
    return serve("_GetLoginInfoMrvl", QStringLiteral("GetLoginInfo"), {}, out);
}

MRVL_EXPORT int _GetDodatnoMrvl(const char *id, char *out)
{
    return serve("_GetDodatnoMrvl", QStringLiteral("GetDodatnoMrvl"), { { "id", id } }, out);
}

MRVL_EXPORT int _GetPodatkiMrvl(const char *reg, const char *vin, const char *oznaka,
                                const char *stevilka, const char *zap, const char *pd,
                                const char *pdt, const char *tt, char *out)
{
    return serve("_GetPodatkiMrvl", QStringLiteral("GetPodatkiMrvl"),
                 { { "reg", reg },
                   { "vin", vin },
                   { "oznaka", oznaka },
                   { "stevilka", stevilka },
                   { "zap", zap },
                   { "pd", pd },
                   { "pdt", pdt },
                   { "tt", tt } },
                 out);
}

MRVL_EXPORT int _GetZapisnikMrvl(const char *ids, const char *razlog, char *out)
{
    return serve("_GetZapisnikMrvl", QStringLiteral("GetZapisnikMrvl"),
                 { { "ids", ids }, { "razlog", razlog } }, out);
}

MRVL_EXPORT int _SetZapisnikMrvl(const char *xmlfs, const char *ids, char *out)
{
    const QString folder = qEnvironmentVariable("MRVL_STANDIN_RECORD_DIR");
    if (!folder.isEmpty()
        && !RegisterAnswers::recordSent(folder, stationCodec()->toUnicode(ids),
                                        stationCodec()->toUnicode(xmlfs))) {
        writeOutput(out, QStringLiteral("MRVL: zapisnika ni bilo mogoče shraniti"));
        return 0;
    }
    return serve("_SetZapisnikMrvl", QStringLiteral("SetZapisnikMrvl"),
                 { { "xmlfs", xmlfs }, { "ids", ids } }, out);
}

MRVL_EXPORT int _GetSifrantMrvl(const char *ids, char *out)
{
    return serve("_GetSifrantMrvl", QStringLiteral("GetSifrantMrvl"), { { "ids", ids } }, out);
}
