#pragma once

#include "qany.h"

#include <QHostAddress>
#include <QString>
#include <QWidget>

class QProgressDialog;
class QTreeWidget;

namespace Ui {
class FormMrvlService;
}

namespace XNet {
class RpcController;
}

// Tries the register service by hand, over a connection of its own (settings group
// FormMrvlService: IP, default 127.0.0.1, and PORT, default 3505): a test call of
// mrvl.GetPodatkiMrvl, and the six operations with the register library's function interface.
// Every call and answer goes to the tree (newest first, at most 30).
class FormMrvlService : public QWidget
{
    Q_OBJECT

public:
    static constexpr int OutputSize = 200000;

    explicit FormMrvlService(QWidget *parent = nullptr);
    ~FormMrvlService() override;

    QAny mrvlServiceCall(QString method, QAny params);
    // Calls params["FUNC"] and writes the outcome into out (at most OutputSize bytes with the
    // zero byte): the XML text in UTF-8 and 1, or the error text (else the answer's JSON,
    // "null" without a connection) in Latin-1 and 0.
    int callFunc(QAny params, char *out);

    int funGetLoginInfoMrvl(char *out);
    int funGetSifrantMrvl(const char *ids, char *out);
    int funGetDodatnoMrvl(const char *id, char *out);
    int funSetZapisnikMrvl(const char *xmlfs, const char *ids, char *out);
    int funGetZapisnikMrvl(const char *ids, const char *razlog, char *out);
    int funGetPodatkiMrvl(const char *reg, const char *vin, const char *oznaka,
                          const char *stevilka, const char *zap, const char *pd, const char *pdt,
                          const char *tt, char *out);

    static void addAnswerToTree(QAny value, QTreeWidget *tree, QString title);

public slots:
    void mrvlServiceConnected(QString connectionId);
    void mrvlServiceDisconnected(QString connectionId);
    void mrvlServiceError(QString connectionId, QString error);
    void mrvlServiceResponse(QString connectionId, QAny res);
    void on_pushButton_clicked();

private:
    void openWait(const QString &label);
    void runWait();
    void closeWait();

    Ui::FormMrvlService *ui;
    XNet::RpcController *controller;
    QString connectionId;
    QAny response;
    QProgressDialog *waitDialog = nullptr;
    QHostAddress address;
    quint16 port;
};
