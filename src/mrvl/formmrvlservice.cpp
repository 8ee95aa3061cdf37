/*
 * Turns an asynchronous RPC connection into blocking calls for a hand-operated test widget. The
 * fun... methods pack their C strings into a parameter hash and go through callFunc() to
 * mrvlServiceCall(), which connects on first use, sends the request and sits in a modal wait
 * dialog. The controller's signals and the answer slot close that dialog and leave their results
 * in connectionId and response, which the waiting call then reads. An empty connectionId means not
 * connected, so the next call opens a new connection.
 */
#include "formmrvlservice.h"

#include "logging.h"
#include "mrvl/xnetrpc.h"
#include "ui_formmrvlservice.h"
#include "util.h"
#include "widgets/activewindowreturn.h"
#include "widgets/prompt.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <QTreeWidget>

#include <cstring>

namespace {

const int ServiceTreeItems = 30;
// Ten minutes for one call.
const int ServiceCallTimeoutMs = 600000;

// A null pointer becomes a null string, so the fun... methods accept null for an argument they
// should treat as empty.
QString utf8Text(const char *utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// The bytes into out, cut to fit with the zero byte.
void writeServiceOutput(char *out, const QByteArray &bytes)
{
    // The caller's buffer must hold OutputSize bytes. Of 250000 bytes the first 199999 are copied
    // and the zero byte lands at index 199999; the cut counts bytes, not characters.
    const int size = qMin(bytes.size(), FormMrvlService::OutputSize - 1);
    std::memcpy(out, bytes.constData(), size_t(size));
    out[size] = '\0';
}

} // namespace

FormMrvlService::FormMrvlService(QWidget *parent)
    : QWidget(parent), ui(new Ui::FormMrvlService), controller(new XNet::RpcController(this))
{
    ui->setupUi(this);
    connect(controller, &XNet::RpcController::connected, this,
            &FormMrvlService::mrvlServiceConnected);
    connect(controller, &XNet::RpcController::disconnected, this,
            &FormMrvlService::mrvlServiceDisconnected);
    connect(controller, &XNet::RpcController::error, this, &FormMrvlService::mrvlServiceError);
    // Address and port are read once here, so a changed setting takes effect with the next widget.
    address = QHostAddress(
        programSetting(QStringLiteral("FormMrvlService/IP"), QStringLiteral("127.0.0.1"))
            .toString());
    port = quint16(programSetting(QStringLiteral("FormMrvlService/PORT"), 3505).toUInt());
}

FormMrvlService::~FormMrvlService()
{
    // Ends a wait that is still open before the objects it works with are deleted.
    closeWait();
    // Deleted here and not left to the parent widget, so that it goes while ui and the members
    // used by the slots still exist.
    delete controller;
    delete ui;
}

// Returns the answer, or a null QAny when no connection came about or the call ended in an error
// or a disconnection. The wait runs a nested event loop, so other events of the program are
// handled before this returns.
QAny FormMrvlService::mrvlServiceCall(QString method, QAny params)
{
    const ActiveWindowReturn activeAgain(this);
    XNet::RpcCall call(controller);
    if (connectionId.isEmpty()) {
        openWait(tr("Povezujem na Mrvl Service"));
        QString ignored;
        // The id is taken from mrvlServiceConnected(), not from the string passed here.
        controller->openConnection(address, port, ignored, -1);
        runWait();
        // The wait also ends on an error or a disconnection; only the connected slot fills
        // connectionId.
        if (connectionId.isEmpty())
            return QAny();
    }
    openWait(tr("Klic %1").arg(method));
    // Reset before sending, so that a failed call yields null and not the answer of the call
    // before.
    response = QAny();
    call.call(connectionId, method, params, this, SLOT(mrvlServiceResponse(QString, QAny)),
              ServiceCallTimeoutMs);
    // A failure reported at once has closed the wait already.
    runWait();
    addAnswerToTree(response, ui->treeWidget, QStringLiteral("Response"));
    return response;
}

int FormMrvlService::callFunc(QAny params, char *out)
{
    addAnswerToTree(params, ui->treeWidget, QStringLiteral("CALL"));
    // The method name travels twice, as the RPC method and as the FUNC entry inside the
    // parameters.
    const QAny answer
        = mrvlServiceCall(params.value(QStringLiteral("FUNC")).toString(), params.clone());
    // The presence of the key decides, so an XML entry with empty text still counts as success.
    if (answer.contains(QStringLiteral("XML"))) {
        writeServiceOutput(out, answer.value(QStringLiteral("XML")).toString().toUtf8());
        return 1;
    }
    if (answer.contains(QStringLiteral("error"))) {
        const QAny error = answer.value(QStringLiteral("error"));
        // The error may be a hash with a message entry or the plain message itself.
        const QAny message
            = error.type() == QAny::Hash ? error.value(QStringLiteral("message")) : error;
        writeServiceOutput(out, message.toString().toLatin1());
        return 0;
    }
    writeServiceOutput(out, answer.toJson().toLatin1());
    return 0;
}

int FormMrvlService::funGetLoginInfoMrvl(char *out)
{
    QAny params(QAny::Hash);
    params[QStringLiteral("FUNC")] = QAny(QStringLiteral("mrvl.GetLoginInfo"));
    return callFunc(params, out);
}

int FormMrvlService::funGetSifrantMrvl(const char *ids, char *out)
{
    QAny params(QAny::Hash);
    params[QStringLiteral("IDS")] = QAny(utf8Text(ids));
    params[QStringLiteral("FUNC")] = QAny(QStringLiteral("mrvl.GetSifrantMrvl"));
    return callFunc(params, out);
}

int FormMrvlService::funGetDodatnoMrvl(const char *id, char *out)
{
    QAny params(QAny::Hash);
    params[QStringLiteral("ID")] = QAny(utf8Text(id));
    params[QStringLiteral("FUNC")] = QAny(QStringLiteral("mrvl.GetDodatnoMrvl"));
    return callFunc(params, out);
}

int FormMrvlService::funSetZapisnikMrvl(const char *xmlfs, const char *ids, char *out)
{
    QAny params(QAny::Hash);
    params[QStringLiteral("XMLFS")] = QAny(utf8Text(xmlfs));
    params[QStringLiteral("IDS")] = QAny(utf8Text(ids));
    params[QStringLiteral("FUNC")] = QAny(QStringLiteral("mrvl.SetZapisnikMrvl"));
    return callFunc(params, out);
}

int FormMrvlService::funGetZapisnikMrvl(const char *ids, const char *razlog, char *out)
{
    QAny params(QAny::Hash);
    params[QStringLiteral("IDS")] = QAny(utf8Text(ids));
    params[QStringLiteral("RAZLOG")] = QAny(utf8Text(razlog));
    params[QStringLiteral("FUNC")] = QAny(QStringLiteral("mrvl.GetZapisnikMrvl"));
    return callFunc(params, out);
}

int FormMrvlService::funGetPodatkiMrvl(const char *reg, const char *vin, const char *oznaka,
                                       const char *stevilka, const char *zap, const char *pd,
                                       const char *pdt, const char *tt, char *out)
{
    const std::pair<const char *, const char *> inputs[] = {
        { "REG", reg }, { "VIN", vin }, { "OZNAKA", oznaka }, { "STEVILKA", stevilka },
        { "ZAP", zap }, { "PD", pd },   { "PDT", pdt },       { "TT", tt },
    };
    QAny params(QAny::Hash);
    // Null and empty inputs are left out of the hash, while the other operations send theirs as
    // empty text. With only reg and pdt filled, the call carries REG, PDT and FUNC.
    for (const auto &input : inputs) {
        if (!utf8Text(input.second).isEmpty())
            params[QLatin1String(input.first)] = QAny(utf8Text(input.second));
    }
    params[QStringLiteral("FUNC")] = QAny(QStringLiteral("mrvl.GetPodatkiMrvl"));
    qCDebug(lcMrvl) << "FormMrvlService::funGetPodatkiMrvl";
    return callFunc(params, out);
}

void FormMrvlService::addAnswerToTree(QAny value, QTreeWidget *tree, QString title)
{
    auto *item = new QTreeWidgetItem(QStringList(title));
    tree->insertTopLevelItem(0, item);
    fillTreeItem(value, item);
    // One row is added per call, so removing one is enough: the 31st pushes the oldest to index
    // 30. takeTopLevelItem() hands the item over, hence the delete.
    if (tree->topLevelItemCount() > ServiceTreeItems)
        delete tree->takeTopLevelItem(ServiceTreeItems);
}

void FormMrvlService::openWait(const QString &label)
{
    closeWait();
    // The range 0 to 0 makes the bar a busy indicator, as the length of the wait is unknown.
    waitDialog = new QProgressDialog(label, QString(), 0, 0, this);
    waitDialog->setWindowTitle(tr("MRVL servis"));
    waitDialog->setWindowModality(Qt::WindowModal);
    waitDialog->setCancelButton(nullptr);
}

void FormMrvlService::runWait()
{
    if (waitDialog)
        waitDialog->exec();
}

void FormMrvlService::closeWait()
{
    if (!waitDialog)
        return;
    // done() ends the exec() in runWait(), which is still on the call stack; the dialog is
    // therefore deleted later, from the event loop. The cleared pointer lets a runWait() that
    // comes after the close return at once.
    waitDialog->done(0);
    waitDialog->deleteLater();
    waitDialog = nullptr;
}

void FormMrvlService::mrvlServiceConnected(QString id)
{
    connectionId = id;
    closeWait();
}

void FormMrvlService::mrvlServiceDisconnected(QString)
{
    closeWait();
    // Without an id the connection was not established or an error has already cleared it, so no
    // message is shown.
    if (connectionId.isEmpty())
        return;
    QMessageBox box(QMessageBox::NoIcon, tr("MRVL servis"), tr("MRVL servis"), QMessageBox::Cancel);
    box.setInformativeText(tr("Prekinjen"));
    box.setDefaultButton(QMessageBox::Cancel);
    Prompt::exec(box);
    connectionId.clear();
}

void FormMrvlService::mrvlServiceError(QString, QString)
{
    // Makes the next call reconnect, and keeps a disconnection that follows the error from showing
    // its message.
    connectionId.clear();
    closeWait();
}

void FormMrvlService::mrvlServiceResponse(QString, QAny res)
{
    closeWait();
    // Set in time although the wait is closed first: exec() returns only after this slot has gone
    // back to the event loop.
    response = res;
}

void FormMrvlService::on_pushButton_clicked()
{
    QAny params(QAny::Hash);
    // Each parameter gets its own name in lower case as a dummy value, for example "reg" for REG.
    for (const char *key : { "REG", "VIN", "OZNAKA", "STEVILKA", "ZAP", "PD", "PDT", "TT" })
        params[QLatin1String(key)] = QAny(QString::fromLatin1(key).toLower());
    params[QStringLiteral("FUNC")] = QAny(QStringLiteral("mrvl.GetPodatkiMrvl"));
    // The answer appears twice in the tree, as "Response" from mrvlServiceCall() and as
    // "qaVehicle" from here.
    addAnswerToTree(mrvlServiceCall(QStringLiteral("mrvl.GetPodatkiMrvl"), params), ui->treeWidget,
                    QStringLiteral("qaVehicle"));
}
