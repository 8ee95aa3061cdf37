#include "testsupport.h"

#include <QTcpServer>

namespace TestSupport {

quint16 freeTcpPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

QString toolPath(const QString &name)
{
    return QStringLiteral(ORX_BINARY_DIR "/tools/%1/%1").arg(name);
}

} // namespace TestSupport
