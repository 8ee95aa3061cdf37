#pragma once

#include <QStringList>
#include <QtGlobal>

class QProcess;

// The login the benchmarks' database server is started with.
extern const char BenchServerLogin[];

// A free TCP port on the loopback address.
quint16 freePort();
// Starts tools/orxdbserver on the port over the data folder, with the extra arguments; true
// once it says it is ready.
bool startServer(QProcess &server, quint16 port, const QString &dataFolder,
                 const QStringList &extraArguments = {});
