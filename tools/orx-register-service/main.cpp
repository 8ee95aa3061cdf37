// orx-register-service: stand-in of the national register service for development and tests.
// Publishes the service "mrvl" over the RPC protocol on 127.0.0.1 and answers from fixture
// documents (see registeranswers.h for the file names).

#include "TabSer/xnetrpc2.h"
#include "registeranswers.h"
#include "registerservice.h"
#include "signalquitter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

// The fallback serves both an option that was not given and has no default, whose value is empty,
// and a text that is no number: "--delay abc" gives 0.
int intOption(const QCommandLineParser &parser, const QCommandLineOption &option, int fallback)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

// Sets everything up before listening: options, fixture folder, controller settings and service
// come first, so a call that arrives finds the service registered. Exit code 1 means that the
// folder is missing or the port could not be opened.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("orx-register-service");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Stand-in of the national register service for development and tests. Answers the "
        "methods mrvl.GetLoginInfo, mrvl.GetSifrantMrvl, mrvl.GetPodatkiMrvl, "
        "mrvl.GetDodatnoMrvl, mrvl.GetZapisnikMrvl and mrvl.SetZapisnikMrvl with {\"XML\": "
        "document} from the fixture folder: login.xml, sifrant-<ids>.xml, podatki-<reg or "
        "vin>.xml, dodatno-<id>.xml, zapisnik-<ids>.xml, potrditev.xml; a missing document "
        "answers notfound.xml (the register's refusal).");
    parser.addHelpOption();
    const QCommandLineOption portOption("port", "TCP port on 127.0.0.1 (default 3505).", "port",
                                        "3505");
    const QCommandLineOption dataOption("data",
                                        "Fixture folder (default: the project's "
                                        "tests/mrvl/data).",
                                        "folder", RegisterAnswers::defaultFolder());
    const QCommandLineOption delayOption("delay", "Test fault: answer every call after ms.", "ms");
    const QCommandLineOption silentOption("no-answer", "Test fault: never answer a call.");
    const QCommandLineOption errorOption("error", "Test fault: answer {\"error\": text}.", "text");
    const QCommandLineOption dropOption("drop", "Test fault: close the connection on a call.");
    const QCommandLineOption recordOption(
        "record", "Keep every sent inspection record as FOLDER/sent-NNNN.json {ids, xmlfs}.",
        "folder");
    const QCommandLineOption dropCallsOption(
        "drop-calls", "Test fault: close the connection on the first n calls only.", "n");
    const QCommandLineOption keepAliveOption(
        "keepalive", "Interval of the PINGs to the clients (default 5000).", "ms");
    // An option has to be in this list to be known; process() ends the program on any other.
    parser.addOptions({ portOption, dataOption, delayOption, silentOption, errorOption, dropOption,
                        dropCallsOption, keepAliveOption, recordOption });
    parser.process(app);

    // The faults can be combined. RegisterService looks at no-answer first, then at the two drop
    // faults, and at the error text only when it builds an answer.
    RegisterServiceFaults faults;
    faults.delayMs = intOption(parser, delayOption, 0);
    faults.noAnswer = parser.isSet(silentOption);
    faults.errorText = parser.value(errorOption);
    faults.dropConnection = parser.isSet(dropOption);
    faults.dropCalls = intOption(parser, dropCallsOption, 0);

    QTextStream err(stderr);
    // Made absolute so that the ready line and error messages name the full folder, whatever
    // directory the program was started in.
    const QString folder = QDir(parser.value(dataOption)).absolutePath();
    // Checked at the start, since otherwise a mistyped folder would show only as an error answer
    // to each call.
    if (!QDir(folder).exists()) {
        err << "orx-register-service: no fixture folder " << folder << Qt::endl;
        return 1;
    }

    SignalQuitter quitter;
    XNet2::RpcController controller;
    // Read, changed in one field and set back, so the other settings keep the controller's values.
    // Without --keepalive the interval falls back to the controller's own as well.
    XNetCore::RpcSettings settings = controller.settings();
    settings.keepAliveIntervalMs = intOption(parser, keepAliveOption, settings.keepAliveIntervalMs);
    controller.setSettings(settings);
    // Not deleted here: the constructor makes the controller its QObject parent, which deletes the
    // service when the controller goes out of scope.
    auto *service = new RegisterService(&controller, folder, faults);
    if (parser.isSet(recordOption))
        service->setRecordFolder(QDir(parser.value(recordOption)).absolutePath());
    // The name is the first part of the method names that clients call, as in mrvl.GetLoginInfo.
    controller.addService(QStringLiteral("mrvl"), service);
    const quint16 port = quint16(intOption(parser, portOption, 3505));
    // Bound to the loopback address, so only programs on this machine can connect.
    if (!controller.startServer(QHostAddress::LocalHost, port)) {
        err << "orx-register-service: cannot listen on port " << port << Qt::endl;
        return 1;
    }
    // Printed once the port is open, so a script that starts the program can wait for this line
    // before it connects. The port is the one the controller reports, not the one asked for.
    QTextStream(stdout) << "orx-register-service ready on 127.0.0.1:" << controller.serverPort()
                        << " data " << folder
                        << Qt::endl;
    return app.exec();
}
