#pragma once

#include "jsonrpc.h"
#include "sqlitesession.h"

#include <QObject>
#include <QPointer>

class QTcpSocket;
struct SharedServer;

// One client of the server: its JSON-RPC stream, its login and its own SQLite connection.
class DbConnection : public QObject, public Zuf::JsonRPC
{
    Q_OBJECT

public:
    DbConnection(qintptr descriptor, SharedServer *shared);

    // Takes over the client's socket on the thread the connection lives on.
    void start();

signals:
    void finished();

private:
    using Method = bool (DbConnection::*)(Zuf::JsonRPCRequest &);

    void addMethod(const char *name, Method method);
    void onReadyRead();
    void sendReplies(const QByteArray &replies, bool cut, int delayMs);
    // Consumes the reply-cut fault for the reply now being made.
    void noteReplyForFaults(bool query = false);
    // Consumes one of the statements to refuse, when there are any.
    bool refuseThisStatement();

    bool onIsProtocolSupported(Zuf::JsonRPCRequest &request);
    bool onAdminLogin(Zuf::JsonRPCRequest &request);
    bool onExecClientDB(Zuf::JsonRPCRequest &request);
    bool onQueryClientDB(Zuf::JsonRPCRequest &request);
    bool onTestSetFault(Zuf::JsonRPCRequest &request);

    qintptr m_descriptor;
    QPointer<QTcpSocket> m_socket;
    SharedServer *m_shared;
    SqliteSession m_session;
    bool m_loggedIn;
    bool m_cutReply;
    bool m_statementAnswered;
};
