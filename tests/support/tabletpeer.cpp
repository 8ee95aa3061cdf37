#include "tabletpeer.h"

#include "eventwaits.h"

#include "security/passwordhash.h"
#include "util.h"

#include <QHostAddress>

bool TabletPeer::connectTo(quint16 port)
{
    return client.openConnection(QHostAddress::LocalHost, port, connectionId, 3000);
}

QAny TabletPeer::call(const QString &method, QAny params, int timeoutMs)
{
    return XNetCore::RpcCall(&client).call(connectionId, QStringLiteral("cli.") + method, params,
                                           timeoutMs);
}

// The service handles one connection's messages in order, so the answer to a second call
// means the first one was handled (unless it waits between write attempts).
void TabletPeer::send(const QString &method, QAny params)
{
    client.sendCall(connectionId, QStringLiteral("cli.") + method, params, nullptr, "", 3000);
    call(QStringLiteral("GetVehicles"));
}

bool TabletPeer::signIn(const QString &stationPassword)
{
    if (!setLocalConfig(QStringLiteral("STATPASS"), PasswordHash::make(stationPassword)))
        return false;
    QAny request(QAny::Hash);
    request.insert(QStringLiteral("PASS"), QAny(stationPassword));
    // The check hashes at the full rounds: on a loaded machine that takes its time.
    return call(QStringLiteral("GetAdmin"), request, EventWaitMs)
        .value(QStringLiteral("OK"))
        .toBool();
}

bool TabletPeer::isTimeout(const QAny &answer)
{
    return answer.value(QStringLiteral("error")).value(QStringLiteral("code")).toLongLong()
        == XNetCore::Timeout;
}
