#include "dbserver.h"

#include "dbconnection.h"

#include <QTcpSocket>

DbServer::DbServer(const ServerConfig &config, QObject *parent) : QObject(parent), m_config(config)
{
    connect(&m_server, &QTcpServer::newConnection, this, &DbServer::onNewConnection);
}

bool DbServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void DbServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *connection = new DbConnection(socket, &m_config, this);
        connect(connection, &DbConnection::finished, connection, &QObject::deleteLater);
    }
}
