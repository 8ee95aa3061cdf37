/*
 * Sends each register operation to one of two backends, the library or the service, and returns
 * that backend's answer unchanged. onBackend settles the backend for the call, then library() or
 * service() builds it on first use and keeps it for later calls.
 */
#include "mrvlint.h"

#include "globals.h"
#include "mrvldllint.h"
#include "mrvlsrvint.h"
#include "util.h"
#include "writeoutcome.h"

// isTeren() is asked first, so a field station does not read the setting here. An unreadable
// setting starts as the library, but with chosen false onBackend reads it again and refuses the
// call if it still fails.
MrvlInt::MrvlInt(QWidget *parent)
    : QWidget(parent), useDll(isTeren() || useDllFromConfig().value_or(true)), chosen(false)
{
    hide();
}

MrvlInt::MrvlInt(QWidget *parent, bool useDll) : QWidget(parent), useDll(useDll), chosen(true)
{
    hide();
    if (useDll)
        library();
    else
        service();
}

MrvlInt::~MrvlInt()
{
    // Deleting a child takes it off its parent's list, so QWidget does not delete it a second
    // time.
    delete dll;
    delete srv;
}

std::optional<bool> MrvlInt::useDllFromConfig()
{
    const std::optional<QString> value = readLocalConfig(QStringLiteral("MRVLSRV"));
    if (!value)
        return std::nullopt;
    // toInt gives 0 for text that is no number: "abc" and "0" select the library, " 1 " the
    // service.
    return value->trimmed().toInt() == 0;
}

template<class Operation> QAny MrvlInt::onBackend(Operation operation)
{
    // A field station always calls the library; otherwise MRVLSRV decides at every call.
    const std::optional<bool> fromConfig
        = chosen ? useDll : isTeren() ? std::optional<bool>(true) : useDllFromConfig();
    if (!fromConfig) {
        QAny refused(QAny::Hash);
        refused[QStringLiteral("error")]
            = QAny(readFailedText(QString::fromUtf8("register ni bil poklican.")));
        return refused;
    }
    // Remembered for usesDll(). The operation is a generic lambda because the backends share no
    // base class that declares these operations.
    useDll = *fromConfig;
    return useDll ? operation(library()) : operation(service());
}

MrvlDllInt *MrvlInt::library()
{
    if (!dll)
        dll = new MrvlDllInt(this);
    return dll;
}

MrvlSrvInt *MrvlInt::service()
{
    if (!srv) {
        srv = new MrvlSrvInt(this);
        connect(srv, &MrvlSrvInt::mrvlSrvIntMsg, this,
                [](const QString &text, int type) { showOnBanner(text, type); });
    }
    return srv;
}

void MrvlInt::setUseDll(bool on)
{
    // With chosen set, onBackend no longer reads MRVLSRV, and the choice also goes before the
    // field-station rule.
    useDll = on;
    chosen = true;
}

QAny MrvlInt::getLoginInfo()
{
    return onBackend([](auto *backend) { return backend->getLoginInfo(); });
}

QAny MrvlInt::getSifrant(QAny params)
{
    return onBackend([&params](auto *backend) { return backend->getSifrant(params); });
}

QAny MrvlInt::getPodatki(QAny params)
{
    return onBackend([&params](auto *backend) { return backend->getPodatki(params); });
}

QAny MrvlInt::getDodatno(QAny params)
{
    return onBackend([&params](auto *backend) { return backend->getDodatno(params); });
}

QAny MrvlInt::getZapisnik(QAny params)
{
    return onBackend([&params](auto *backend) { return backend->getZapisnik(params); });
}

QAny MrvlInt::setZapisnik(QAny params)
{
    return onBackend([&params](auto *backend) { return backend->setZapisnik(params); });
}
