#pragma once

#include "mrvl/xnetrpc.h"
#include "qany.h"

#include <QString>

// A tablet on loopback: an XNet client connected to the tablet service.
class TabletPeer
{
public:
    bool connectTo(quint16 port);
    // The answer of "cli.<method>"; the time-out error when none comes in time.
    QAny call(const QString &method, QAny params = QAny(), int timeoutMs = 3000);
    // A call whose answer is not expected: returns once the service has handled it.
    void send(const QString &method, QAny params);

    // The station password check that the service asks of each connection before the rest;
    // stores the password as the station's first.
    bool signIn(const QString &stationPassword = QStringLiteral("tablica"));

    static bool isTimeout(const QAny &answer);

private:
    XNet::RpcController client;
    QString connectionId;
};
