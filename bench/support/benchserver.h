#pragma once

#include <QStringList>
#include <QtGlobal>

class QProcess;

// The login the benchmarks' database server is started with.
extern const char BenchServerLogin[];

// A free TCP port on the loopback address.
quint16 freePort();
// Starts tools/orxdbserver on the port (0: a free one it takes itself) over the data folder, with
// the extra arguments; the port it listens on once it says it is ready, 0 when it did not start.
quint16 startServer(QProcess &server, quint16 port, const QString &dataFolder,
                    const QStringList &extraArguments = {});
