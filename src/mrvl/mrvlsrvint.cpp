/*
 * Makes blocking calls out of an asynchronous RPC connection. A call opens a wait dialog, starts
 * the request and runs the dialog's own event loop; the controller's signals arrive in that loop,
 * store connectionId or response and close the dialog, which lets the caller go on. openWait has
 * to come before the request and runWait after it, since an outcome can arrive before the loop
 * starts. Failures leave the response Null, which callFunc turns into an error answer.
 */
#include "mrvlsrvint.h"

#include "globals.h"
#include "logging.h"
#include "mrvl/xnetrpc.h"
#include "util.h"
#include "widgets/activewindowreturn.h"
#include "writeoutcome.h"

#include <QHostInfo>
#include <QProgressDialog>

namespace {

const int DefaultCallTimeoutMs = 600000;

QAny withFunc(QAny params, const char *method)
{
    params[QStringLiteral("FUNC")] = QAny(QLatin1String(method));
    return params;
}

} // namespace

MrvlSrvInt::MrvlSrvInt(QWidget *parent) : QWidget(parent), controller(new XNet::RpcController(this))
{
    hide();
    connect(controller, &XNet::RpcController::connected, this, &MrvlSrvInt::mrvlServiceConnected);
    connect(controller, &XNet::RpcController::disconnected, this,
            &MrvlSrvInt::mrvlServiceDisconnected);
    connect(controller, &XNet::RpcController::error, this, &MrvlSrvInt::mrvlServiceError);
}

// Read at every call, so that a setting changed or not read before counts as it is now.
bool MrvlSrvInt::readSettings()
{
    // All three settings are read before any is used, so one that cannot be read refuses the call
    // and leaves host, port and callTimeoutMs as they were.
    const std::optional<QString> address = readLocalConfig(QStringLiteral("MRVLIP"));
    const std::optional<QString> portText = readLocalConfig(QStringLiteral("MRVLPORT"));
    const std::optional<QString> timeout = readLocalConfig(QStringLiteral("MRVLTIMEOUT"));
    if (!address || !portText || !timeout) {
        emit mrvlSrvIntMsg(readFailedText(tr("register ni bil poklican.")), LogError);
        return false;
    }
    host = address->trimmed();
    bool ok = false;
    // toUShort fails above 65535 and on text that is no number, so "70000", an empty value and "0"
    // all end as ServicePort.
    port = portText->toUShort(&ok);
    if (!ok || port == 0)
        port = ServicePort;
    // An empty value, "abc" and "-5" all give the default of 600000 ms, which is ten minutes.
    callTimeoutMs = timeout->toInt(&ok);
    if (!ok || callTimeoutMs <= 0)
        callTimeoutMs = DefaultCallTimeoutMs;
    return true;
}

MrvlSrvInt::~MrvlSrvInt()
{
    closeWait();
    // Deleted here while the members still exist. Left to the parent, the controller would go only
    // after connectionId and the other members the slots use had been destroyed.
    delete controller;
}

QAny MrvlSrvInt::getLoginInfo()
{
    return callFunc(withFunc(QAny(QAny::Hash), "mrvl.GetLoginInfo"));
}

QAny MrvlSrvInt::getSifrant(QAny params)
{
    return callFunc(withFunc(params, "mrvl.GetSifrantMrvl"));
}

QAny MrvlSrvInt::getPodatki(QAny params)
{
    return callFunc(withFunc(params, "mrvl.GetPodatkiMrvl"));
}

QAny MrvlSrvInt::setZapisnik(QAny params)
{
    return callFunc(withFunc(params, "mrvl.SetZapisnikMrvl"));
}

QAny MrvlSrvInt::getZapisnik(QAny params)
{
    return callFunc(withFunc(params, "mrvl.GetZapisnikMrvl"));
}

QAny MrvlSrvInt::getDodatno(QAny params)
{
    return callFunc(withFunc(params, "mrvl.GetDodatnoMrvl"));
}

QAny MrvlSrvInt::callFunc(QAny params)
{
    // The method gets a clone of the parameters. Unread settings, a failed connection and a
    // missing answer all come back as Null and share the error text below.
    const QAny answer
        = mrvlServiceCall(params.value(QStringLiteral("FUNC")).toString(), params.clone());
    if (answer.type() != QAny::Null)
        return answer;
    QAny failed;
    failed[QStringLiteral("error")] = QAny(QStringLiteral("Ni povezave na MRVL service!"));
    return failed;
}

QAny MrvlSrvInt::mrvlServiceCall(QString method, QAny params)
{
    const ActiveWindowReturn activeAgain(this);
    XNet::RpcCall call(controller);
    // The settings come first because connectService needs host and port. An open connection,
    // known by its connectionId, is used again.
    if (!readSettings() || (connectionId.isEmpty() && !connectService()))
        return QAny();
    qCDebug(lcMrvl) << "MRVSRV  1";
    openWait(tr("Klic %1").arg(method));
    // Cleared so that a call ended by an error or a disconnect returns Null and not the answer of
    // the call before.
    response = QAny();
    qCDebug(lcMrvl) << "MRVSRV  2" << method << connectionId;
    call.call(connectionId, method, params, this, SLOT(mrvlServiceResponse(QString, QAny)),
              callTimeoutMs);
    // A call that could not be sent has been answered, and its wait closed, already.
    runWait();
    qCDebug(lcMrvl) << "MRVSRV  3";
    return response;
}

bool MrvlSrvInt::connectService()
{
    openWait(tr("Povezujem na Mrvl Servis"));
    // A numeric address first; any other text is a host name, looked up while the dialog waits.
    const QHostAddress address(host);
    if (address.isNull())
        QHostInfo::lookupHost(host, this, &MrvlSrvInt::onHostFound);
    else
        connectTo(address);
    qCDebug(lcMrvl) << "MRVSRV  0";
    runWait();
    // The slots decide the result: mrvlServiceConnected sets connectionId, while an error or a
    // disconnect leaves it empty.
    return !connectionId.isEmpty();
}

void MrvlSrvInt::connectTo(const QHostAddress &address)
{
    QString ignored;
    controller->openConnection(address, port, ignored, -1);
}

void MrvlSrvInt::onHostFound(const QHostInfo &info)
{
    // The wait may have ended before the lookup did; a late address must not open a connection
    // that no call waits for.
    if (!waitDialog)
        return;
    const QList<QHostAddress> addresses = info.addresses();
    for (const QHostAddress &address : addresses) {
        // The IPv4 address first, where a service listens on most stations.
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            connectTo(address);
            return;
        }
    }
    if (!addresses.isEmpty()) {
        connectTo(addresses.first());
        return;
    }
    // Takes the same way as a failed connection: the wait closes, the message is emitted and
    // connectService returns false.
    mrvlServiceError(QString(), info.errorString());
}

void MrvlSrvInt::openWait(const QString &label)
{
    // Closes a dialog still open, so that waitDialog is the one dialog the slots can end.
    closeWait();
    waitDialog = new QProgressDialog(label, QString(), 0, 0, this);
    waitDialog->setWindowTitle(tr("MRVL"));
    waitDialog->setWindowModality(Qt::WindowModal);
    waitDialog->setCancelButton(nullptr);
    waitDialog->setMinimumDuration(0);
}

void MrvlSrvInt::runWait()
{
    // No dialog means that a slot has already closed it while the request was being started;
    // waiting now would have nothing to end it.
    if (waitDialog)
        waitDialog->exec();
}

void MrvlSrvInt::closeWait()
{
    if (!waitDialog)
        return;
    // done() ends the loop in runWait. The dialog is deleted later because its exec() is still on
    // the call stack at this point.
    waitDialog->done(0);
    waitDialog->deleteLater();
    waitDialog = nullptr;
}

void MrvlSrvInt::mrvlServiceConnected(QString id)
{
    connectionId = id;
    closeWait();
}

void MrvlSrvInt::mrvlServiceDisconnected(QString)
{
    closeWait();
    // An empty connectionId makes the next call connect anew.
    connectionId.clear();
}

void MrvlSrvInt::mrvlServiceError(QString, QString error)
{
    // Also drops the connection when a single call fails, so the next one starts with
    // connectService.
    connectionId.clear();
    closeWait();
    emit mrvlSrvIntMsg(tr("ORX3 Mrvl streznik: Napaka v povezavi: %1").arg(error), 0);
}

void MrvlSrvInt::mrvlServiceResponse(QString, QAny res)
{
    closeWait();
    response = res;
}
