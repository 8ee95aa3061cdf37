// orxdbserver: the database server of the network edition for development and tests.
// Speaks the JSON-RPC protocol on 127.0.0.1 over SQLite files of one data folder.

#include "dbserver.h"
#include "signalquitter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <malloc.h>

namespace {

const char DefaultLogin[] = "orx3";

int intOption(const QCommandLineParser &parser, const QCommandLineOption &option, int fallback)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    // A query's reply is copied a few times on its way out, megabytes each. Kept in the heap,
    // the buffers are reused from reply to reply instead of being mapped and faulted in anew.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("orxdbserver");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Database server of the network edition for development and tests. The login is "
        "read from the environment variable ORXDBSERVER_LOGIN (default \"orx3\"). Each "
        "connection has an in-memory main database and attaches the files of the data "
        "folder.");
    parser.addHelpOption();
    const QCommandLineOption portOption("port", "TCP port on 127.0.0.1 (default 5010).", "port",
                                        "5010");
    const QCommandLineOption dataOption("data", "Folder of the database files.", "folder", ".");
    const QCommandLineOption refuseOption("refuse-statements",
                                          "Test fault: answer the next N statements false.", "N");
    const QCommandLineOption cutOption(
        "cut-reply-after", "Test fault: after N replies, cut the next one and close.", "N");
    const QCommandLineOption protocolOption("refuse-protocol",
                                            "Test fault: answer IsProtocolSupported false.");
    const QCommandLineOption delayOption("delay", "Test fault: delay every answer.", "ms");
    const QCommandLineOption testMethodsOption("test-methods",
                                               "Offer the test method TestSetFault [name, value].");
    parser.addOptions({ portOption, dataOption, refuseOption, cutOption, protocolOption,
                        delayOption, testMethodsOption });
    parser.process(app);

    ServerConfig config;
    config.login = qEnvironmentVariable("ORXDBSERVER_LOGIN", DefaultLogin);
    config.testMethods = parser.isSet(testMethodsOption);
    config.faults.refuseStatements = intOption(parser, refuseOption, 0);
    config.faults.cutReplyAfter = intOption(parser, cutOption, -1);
    config.faults.refuseProtocol = parser.isSet(protocolOption);
    config.faults.answerDelayMs = intOption(parser, delayOption, 0);

    QTextStream err(stderr);
    const QString dataFolder = QDir(parser.value(dataOption)).absolutePath();
    // Attached file names are resolved against the working folder.
    if (!QDir::setCurrent(dataFolder)) {
        err << "orxdbserver: no data folder " << dataFolder << Qt::endl;
        return 1;
    }

    SignalQuitter quitter;
    DbServer server(config);
    if (!server.listen(quint16(intOption(parser, portOption, 5010)))) {
        err << "orxdbserver: cannot listen: " << server.errorString() << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "orxdbserver ready on 127.0.0.1:" << server.port() << " data "
                        << dataFolder << Qt::endl;
    return app.exec();
}
