#pragma once

#include "qany.h"

#include <QHostAddress>
#include <QString>
#include <QWidget>

class QHostInfo;
class QProgressDialog;

namespace XNet {
class RpcController;
}

// The register operations through the register service (orxL.config MRVLIP, and MRVLPORT
// where it is not the port 3505) over
// the RPC protocol: the connection opens on first use and stays while the RPC layer keeps it;
// each call waits behind a window-modal dialog for the answer, an RPC error or the call
// time-out (orxL.config MRVLTIMEOUT in ms, 600000 by default).
class MrvlSrvInt : public QWidget
{
    Q_OBJECT

public:
    static const quint16 ServicePort = 3505;

    explicit MrvlSrvInt(QWidget *parent = nullptr);
    ~MrvlSrvInt() override;

    // Each sets "FUNC" of params to its method name and answers callFunc(params).
    QAny getLoginInfo();
    QAny getSifrant(QAny params);
    QAny getPodatki(QAny params);
    QAny setZapisnik(QAny params);
    QAny getZapisnik(QAny params);
    QAny getDodatno(QAny params);

    // The answer of the method params["FUNC"]; {"error": "Ni povezave na MRVL service!"} when
    // the service could not be reached.
    QAny callFunc(QAny params);
    // Connects when needed, calls and waits; Null without a connection or an answer.
    QAny mrvlServiceCall(QString method, QAny params);

signals:
    void mrvlSrvIntMsg(QString msg, int tip);

public slots:
    void mrvlServiceConnected(QString connectionId);
    void mrvlServiceDisconnected(QString connectionId);
    void mrvlServiceError(QString connectionId, QString error);
    void mrvlServiceResponse(QString connectionId, QAny res);

private:
    // MRVLIP, MRVLPORT and MRVLTIMEOUT; false, and the banner says so, when unread.
    bool readSettings();
    bool connectService();
    void connectTo(const QHostAddress &address);
    void onHostFound(const QHostInfo &info);
    void openWait(const QString &label);
    void runWait();
    void closeWait();

    QProgressDialog *waitDialog = nullptr;
    XNet::RpcController *controller;
    QString connectionId;
    QAny response;
    QString host;
    quint16 port = 0;
    int callTimeoutMs = 0;
};
