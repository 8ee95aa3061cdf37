/*
 * Starts the benchmarks' database server as a child process and finds loopback ports for it; the
 * server gets its login through the environment.
 */
#include "benchserver.h"

#include "readyline.h"

#include <QProcess>
#include <QTcpServer>

const char BenchServerLogin[] = "bench-login";

quint16 freePort()
{
    QTcpServer probe;
    // Port 0 lets the system choose; the probe closes on return, leaving the port for the caller
    // to bind.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

quint16 startServer(QProcess &server, quint16 port, const QString &dataFolder,
                    const QStringList &extraArguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ORXDBSERVER_LOGIN", BenchServerLogin);
    server.setProcessEnvironment(environment);
    server.start(QStringLiteral(ORXDBSERVER_PATH),
                 QStringList { "--port", QString::number(port), "--data", dataFolder }
                     + extraArguments);
    return TestSupport::waitForReadyPort(server, 20000);
}
