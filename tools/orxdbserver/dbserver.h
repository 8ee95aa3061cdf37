#pragma once

#include "serverconfig.h"

#include <QObject>
#include <QTcpServer>

// Accepts the clients on 127.0.0.1; each gets its own DbConnection, all share one config.
class DbServer : public QObject
{
    Q_OBJECT

public:
    explicit DbServer(const ServerConfig &config, QObject *parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

private:
    void onNewConnection();

    QTcpServer m_server;
    ServerConfig m_config;
};
