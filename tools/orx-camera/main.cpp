// orx-camera: stand-in of a network camera for development and tests. Answers GET /snap.jpg on
// 127.0.0.1 with a generated JPEG frame.

#include "signalquitter.h"
#include "snapshotserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

// Exit code 1 marks a bad size, an unreadable password file or a port that can't be opened;
// otherwise the code comes from the event loop, which does all the serving.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("orx-camera");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Stand-in of a network camera: GET /snap.jpg answers a JPEG frame. Each request is "
        "logged to stderr (time, login given or not); passwords never are.");
    parser.addHelpOption();
    const QCommandLineOption portOption("port", "TCP port on 127.0.0.1; 0 picks a free one.",
                                        "port", "0");
    const QCommandLineOption sizeOption("size", "Frame size (default 1920x1080).", "WxH",
                                        "1920x1080");
    const QCommandLineOption userOption("user", "Ask for this Basic login.", "name");
    const QCommandLineOption passwordFileOption(
        "password-file",
        "Read the password of the login from the first line of this file; without it the "
        "password is the environment's ORX_CAMERA_PASSWORD. A password is never an argument, "
        "which ps shows.",
        "file");
    const QCommandLineOption slowOption("slow", "Answer each request after ms.", "ms", "0");
    const QCommandLineOption deadOption("dead", "Accept requests and never answer them.");
    const QCommandLineOption htmlOption("html", "Answer an HTML page instead of a picture.");
    const QCommandLineOption statusOption("status", "Answer this HTTP status (e.g. 500).", "code",
                                          "200");
    parser.addOptions({ portOption, sizeOption, userOption, passwordFileOption, slowOption,
                        deadOption, htmlOption, statusOption });
    // process() ends the program itself on --help or an unknown option, so the code below sees
    // only a well-formed command line.
    parser.process(app);

    QTextStream err(stderr);
    SnapshotOptions options;
    // value() yields an empty string for a missing part, which toInt() turns into 0: "640" becomes
    // 640 by 0 and is refused as empty. "640x480x3" has a usable size in front, so only the count
    // of parts catches it.
    const QStringList size = parser.value(sizeOption).split(QLatin1Char('x'));
    options.size = QSize(size.value(0).toInt(), size.value(1).toInt());
    if (size.size() != 2 || options.size.isEmpty() || options.size.width() > 20000
        || options.size.height() > 20000) {
        err << "orx-camera: --size must be WxH, each side 1 to 20000" << Qt::endl;
        return 1;
    }
    options.user = parser.value(userOption);
    if (parser.isSet(passwordFileOption)) {
        QFile file(parser.value(passwordFileOption));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            err << "orx-camera: cannot read the password file" << Qt::endl;
            return 1;
        }
        // readLine() keeps the line end, which would otherwise become part of the password; Text
        // mode has already reduced CR LF to LF. Spaces are kept.
        options.password = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n'));
    } else {
        options.password = qEnvironmentVariable("ORX_CAMERA_PASSWORD");
    }
    // Text that is no number becomes 0, which means no added delay.
    options.slowMs = parser.value(slowOption).toInt();
    options.dead = parser.isSet(deadOption);
    options.html = parser.isSet(htmlOption);
    options.status = parser.value(statusOption).toInt();

    SignalQuitter quitter;
    SnapshotServer server(options);
    // Port 0 leaves the choice to the system.
    if (!server.listen(quint16(parser.value(portOption).toUInt()))) {
        err << "orx-camera: cannot listen on port " << parser.value(portOption) << Qt::endl;
        return 1;
    }
    // Printed only once the server listens, and flushed by Qt::endl, so a process that waits for
    // this line can connect at once. The port is asked of the server because the option may have
    // been 0.
    QTextStream(stdout) << "orx-camera ready on 127.0.0.1:" << server.port() << Qt::endl;
    return app.exec();
}
