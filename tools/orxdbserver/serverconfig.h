#pragma once

#include <QMutex>
#include <QString>

// Faults the server plays for tests; all off unless switched on by an option or a test method.
struct FaultPlan
{
    int refuseStatements = 0; // the next N statements are answered false without running
    int cutReplyAfter = -1; // after N more replies the next one is cut and the connection closed
    int cutQueryReplyAfter = -1; // the same, counting only the answers to queries
    bool refuseProtocol = false; // "IsProtocolSupported" answers false
    int answerDelayMs = 0; // every answer goes out this much later
    int statementDelayMs = 0; // answers to statements go out this much later still
};

// What all connections of one server share.
struct ServerConfig
{
    QString login;
    bool testMethods = false;
    FaultPlan faults;
};

// The shared part of a server whose connections run on threads of their own: the faults are
// read and changed under faultsLock, and the files take one statement at a time
// (statementsLock), so that a connection busy with a long statement leaves the others free to
// answer everything else.
struct SharedServer
{
    explicit SharedServer(const ServerConfig &settings) : config(settings) { }

    ServerConfig config;
    QMutex faultsLock;
    QMutex statementsLock;
};
