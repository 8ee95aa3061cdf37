// orx-station-init FOLDER [--demo-password-stdin]: creates a fresh station in FOLDER, the field
// edition's files under FOLDER/teren and the database server's under FOLDER/server. The files
// hold password hashes: they are made readable by their owner only, and the demo password is
// read from the standard input, never from the command line that ps shows.

#include "stationschema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <sys/stat.h>

int main(int argc, char *argv[])
{
    ::umask(077);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orx-station-init"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Creates the database files of a fresh station."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"),
                                 QStringLiteral("Folder of the new station."));
    const QCommandLineOption demoPassword(
        QStringLiteral("demo-password-stdin"),
        QStringLiteral("Adds an active demo inspector who logs in with the password given as "
                       "the first line of the standard input; it is also the picture "
                       "password."));
    parser.addOption(demoPassword);
    parser.process(app);

    QTextStream err(stderr);
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 1) {
        err << "orx-station-init: name one folder.\n\n" << parser.helpText();
        return 2;
    }

    const QString folder = arguments.first();
    StationSchema station(folder);
    if (parser.isSet(demoPassword))
        station.setDemoPassword(QTextStream(stdin).readLine());
    if (!station.create()) {
        err << "orx-station-init: " << station.errorText() << '\n';
        return 1;
    }

    QTextStream out(stdout);
    out << "Created a fresh station in " << QDir::toNativeSeparators(folder) << ":\n";
    for (const QString &name : StationSchema::fileNames())
        out << "  " << QDir::toNativeSeparators(name) << '\n';
    if (parser.isSet(demoPassword))
        out << "Demo inspector: " << StationSchema::demoInspectorName() << '\n';
    return 0;
}
