#pragma once

#include "serverconfig.h"

#include <QTcpServer>

// Accepts the clients on 127.0.0.1; each gets its own DbConnection on a thread of its own, all
// share one config.
class DbServer : public QTcpServer
{
    Q_OBJECT

public:
    explicit DbServer(const ServerConfig &config, QObject *parent = nullptr);
    // Ends the connections and waits for their threads.
    ~DbServer() override;

    bool listen(quint16 port);
    quint16 port() const { return serverPort(); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    SharedServer m_shared;
};
