/*
 * Hands each accepted socket descriptor to a DbConnection moved onto a QThread that is a child of
 * the server, which is how the destructor finds the threads still running.
 */
#include "dbserver.h"

#include "dbconnection.h"

#include <QThread>

DbServer::DbServer(const ServerConfig &config, QObject *parent)
    : QTcpServer(parent), m_shared(config)
{
}

DbServer::~DbServer()
{
    // Closing first keeps new threads from starting during the loop; waiting matters because the
    // connections hold a pointer to m_shared, destroyed right after this body.
    close();
    for (QThread *thread : findChildren<QThread *>()) {
        thread->quit();
        thread->wait();
    }
}

bool DbServer::listen(quint16 port)
{
    return QTcpServer::listen(QHostAddress::LocalHost, port);
}

// The connection lives on its thread until its client leaves; then both go.
void DbServer::incomingConnection(qintptr descriptor)
{
    auto *thread = new QThread(this);
    auto *connection = new DbConnection(descriptor, &m_shared);
    connection->moveToThread(thread);
    connect(thread, &QThread::started, connection, &DbConnection::start);
    connect(connection, &DbConnection::finished, thread, &QThread::quit);
    connect(thread, &QThread::finished, connection, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
