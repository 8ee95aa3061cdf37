#pragma once

#include <QtGlobal>

class QProcess;

namespace TestSupport {

// Waits until a started tool prints "ready on 127.0.0.1:<port>"; the port it listens on, or 0
// when it ends or stays silent that long. Started with port 0, a tool takes a free port itself,
// so that no other program can take it between a probe and the listen.
quint16 waitForReadyPort(QProcess &process, int timeoutMs);

} // namespace TestSupport
