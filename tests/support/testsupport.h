#pragma once

#include <QString>

// Shared helpers of the test programs.
namespace TestSupport {

// A TCP port on 127.0.0.1 that was free a moment ago.
quint16 freeTcpPort();

// Path of a built development tool (tools/<name>/<name>).
QString toolPath(const QString &name);

} // namespace TestSupport
