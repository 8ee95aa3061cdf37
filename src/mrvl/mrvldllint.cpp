/*
 * Runs the register operations through functions looked up by name in a library loaded at run
 * time. The constructor fills the function pointers; each operation then hands callLibrary its
 * export name, its parameter keys with byte limits and a lambda that makes the typed call.
 * callLibrary encodes and measures the values, shows the wait dialog, blocks in the library and
 * turns the text written to output into an answer. The one output buffer is a member that every
 * call clears and reuses, so two calls on the same object must not overlap.
 */
#include "mrvldllint.h"

#include "logging.h"
#include "widgets/activewindowreturn.h"

#include <QLibrary>
#include <QProgressDialog>
#include <QTextCodec>
#include <QTimer>

#include <cstring>

namespace {

const int RepaintMs = 500;
// The limits count encoded bytes without the closing zero, and the limit itself still passes: a
// reg of 15 bytes is sent, one of 16 is refused.
const int RegistrationLimit = 15;
const int RecordLimit = 25000;
const int ValueLimit = 25;

QTextCodec *stationCodec()
{
    return QTextCodec::codecForName("Windows-1250");
}

QAny answer(const char *key, const QString &text)
{
    QAny result;
    result[QLatin1String(key)] = QAny(text);
    return result;
}

// The pointer's declared type supplies the signature for the cast, which nothing checks against
// the library, so the declarations in the header must match the exports exactly. A missing name
// leaves its entry null and clears allFound; the remaining names are still looked up.
template<typename Function>
void resolve(QLibrary &library, const char *name, Function &entry, bool &allFound)
{
    entry = reinterpret_cast<Function>(library.resolve(name));
    if (!entry) {
        qCWarning(lcMrvl) << "MrvlDllInt:" << library.errorString();
        allFound = false;
    }
}

} // namespace

MrvlDllInt::MrvlDllInt(QWidget *parent, const QString &libraryName)
    : QWidget(parent), repaintTimer(new QTimer(this))
{
    // The widget itself stays hidden and serves as parent of the wait dialog. The result of
    // initFunc is not needed here: pointers left null make callLibrary answer with an error at
    // each operation.
    hide();
    initFunc(libraryName);
    repaintTimer->setInterval(RepaintMs);
    connect(repaintTimer, &QTimer::timeout, this, &MrvlDllInt::onTimer);
}

MrvlDllInt::~MrvlDllInt() = default;

bool MrvlDllInt::initFunc(const QString &libraryName)
{
    // The library stays loaded for the rest of the process.
    QLibrary library(libraryName);
    if (!library.load()) {
        qCWarning(lcMrvl) << "MrvlDllInt:" << library.errorString();
        return false;
    }
    qCDebug(lcMrvl) << "library loaded";
    bool allFound = true;
    resolve(library, "_GetLoginInfoMrvl", loginInfoFn, allFound);
    resolve(library, "_GetDodatnoMrvl", dodatnoFn, allFound);
    resolve(library, "_GetPodatkiMrvl", podatkiFn, allFound);
    resolve(library, "_GetZapisnikMrvl", zapisnikFn, allFound);
    resolve(library, "_SetZapisnikMrvl", setZapisnikFn, allFound);
    resolve(library, "_GetSifrantMrvl", sifrantFn, allFound);
    return allFound;
}

QAny MrvlDllInt::callLibrary(const char *exportName, bool resolved, const QAny &params,
                             std::initializer_list<Argument> arguments, const LibraryCall &call)
{
    // Has to come before call is run, since the lambdas use their function pointer without testing
    // it.
    if (!resolved)
        return answer("error",
                      tr("Funkcija %1 knjižnice MRVL ni na voljo").arg(QLatin1String(exportName)));
    // Keeps the encoded bytes alive during the call: the lambdas pass on constData() pointers into
    // this list, in the order of arguments.
    QByteArrayList values;
    for (const Argument &argument : arguments) {
        const QByteArray bytes
            = stationCodec()->fromUnicode(params.value(QLatin1String(argument.key)).toString());
        // A cut value could name another vehicle: refuse it instead.
        if (bytes.size() > argument.limit)
            return answer("error",
                          tr("Vrednost %1 je predolga: %2 bajtov, največ %3")
                              .arg(QLatin1String(argument.key))
                              .arg(bytes.size())
                              .arg(argument.limit));
        values << bytes;
    }
    // A call that writes nothing must not hand back the previous answer.
    std::memset(output, 0, sizeof output);
    // Declared before the dialog opens and destroyed at the return, so it outlives the wait
    // dialog.
    const ActiveWindowReturn activeAgain(this);
    showWait();
    const int result = call(values, output);
    // Ends the text inside the buffer even when the library filled all 200000 bytes; at most
    // 199999 are then decoded.
    output[OutputSize - 1] = '\0';
    const QString text = stationCodec()->toUnicode(output, int(qstrnlen(output, OutputSize)));
    hideWait();
    // A result other than 0 means success. With 0 the text the library wrote becomes the error
    // message.
    return answer(result != 0 ? "XML" : "error", text);
}

QAny MrvlDllInt::getLoginInfo()
{
    return callLibrary("_GetLoginInfoMrvl", loginInfoFn, QAny(), {},
                       [this](const QByteArrayList &, char *out) { return loginInfoFn(out); });
}

QAny MrvlDllInt::getSifrant(QAny params)
{
    return callLibrary(
        "_GetSifrantMrvl", sifrantFn, params, { { "ids", ValueLimit } },
        [this](const QByteArrayList &a, char *out) { return sifrantFn(a[0].constData(), out); });
}

QAny MrvlDllInt::getPodatki(QAny params)
{
    return callLibrary("_GetPodatkiMrvl", podatkiFn, params,
                       { { "reg", RegistrationLimit },
                         { "vin", ValueLimit },
                         { "oznaka", ValueLimit },
                         { "stevilka", ValueLimit },
                         { "zap", ValueLimit },
                         { "pd", ValueLimit },
                         { "pdt", ValueLimit },
                         { "tt", ValueLimit } },
                       [this](const QByteArrayList &a, char *out) {
                           // The indexes follow the key list above, from a[0] for reg to a[7] for
                           // tt. All parameters have the same type, so the compiler would accept a
                           // swapped pair; change the list and this call together.
                           return podatkiFn(a[0].constData(), a[1].constData(), a[2].constData(),
                                            a[3].constData(), a[4].constData(), a[5].constData(),
                                            a[6].constData(), a[7].constData(), out);
                       });
}

QAny MrvlDllInt::getDodatno(QAny params)
{
    return callLibrary(
        "_GetDodatnoMrvl", dodatnoFn, params, { { "id", ValueLimit } },
        [this](const QByteArrayList &a, char *out) { return dodatnoFn(a[0].constData(), out); });
}

QAny MrvlDllInt::getZapisnik(QAny params)
{
    return callLibrary("_GetZapisnikMrvl", zapisnikFn, params,
                       { { "ids", ValueLimit }, { "razlog", ValueLimit } },
                       [this](const QByteArrayList &a, char *out) {
                           return zapisnikFn(a[0].constData(), a[1].constData(), out);
                       });
}

QAny MrvlDllInt::setZapisnik(QAny params)
{
    return callLibrary("_SetZapisnikMrvl", setZapisnikFn, params,
                       { { "xmlfs", RecordLimit }, { "ids", ValueLimit } },
                       [this](const QByteArrayList &a, char *out) {
                           return setZapisnikFn(a[0].constData(), a[1].constData(), out);
                       });
}

void MrvlDllInt::showWait()
{
    // The range 0 to 0 gives a busy indicator without a percentage. The dialog is shown with
    // show() and not exec(), because the library call has to follow on this same thread.
    waitDialog = new QProgressDialog(tr("Povezava na Mrvl"), QString(), 0, 0, this);
    waitDialog->setWindowTitle(tr("MRVL"));
    waitDialog->setWindowModality(Qt::WindowModal);
    waitDialog->setCancelButton(nullptr);
    waitDialog->show();
    repaintTimer->start();
}

void MrvlDllInt::hideWait()
{
    repaintTimer->stop();
    // Deleting a null pointer does nothing, so a second hideWait is harmless; the reset to null is
    // what onTimer tests.
    delete waitDialog;
    waitDialog = nullptr;
}

void MrvlDllInt::onTimer()
{
    if (waitDialog)
        waitDialog->update();
}
