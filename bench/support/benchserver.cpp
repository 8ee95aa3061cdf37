#include "benchserver.h"

#include <QProcess>
#include <QTcpServer>

const char BenchServerLogin[] = "bench-login";

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool startServer(QProcess &server, quint16 port, const QString &dataFolder,
                 const QStringList &extraArguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ORXDBSERVER_LOGIN", BenchServerLogin);
    server.setProcessEnvironment(environment);
    server.start(QStringLiteral(ORXDBSERVER_PATH),
                 QStringList { "--port", QString::number(port), "--data", dataFolder }
                     + extraArguments);
    QByteArray output;
    while (!output.contains("ready on")) {
        if (!server.waitForReadyRead(20000))
            return false;
        output += server.readAllStandardOutput();
    }
    return true;
}
