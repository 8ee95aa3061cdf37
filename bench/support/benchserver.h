#pragma once

#include <QtGlobal>

class QProcess;
class QString;

// The login the benchmarks' database server is started with.
extern const char BenchServerLogin[];

// A free TCP port on the loopback address.
quint16 freePort();
// Starts tools/orxdbserver on the port over the data folder; true once it says it is ready.
bool startServer(QProcess &server, quint16 port, const QString &dataFolder);
