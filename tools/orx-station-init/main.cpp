// orx-station-init FOLDER [--demo-password-stdin]: creates a fresh station in FOLDER, the field
// edition's files under FOLDER/teren and the database server's under FOLDER/server. The files
// hold password hashes: they are made readable by their owner only, and the demo and
// administrator passwords are read from the standard input, never from the command line that ps
// shows.

#include "stationschema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <sys/stat.h>

// Runs in three steps: read the command line, hand the passwords to the station, create the files.
// The umask is narrowed before anything else so that no file can come into being with group or
// other bits: one asked for with 0666 ends up as 0600. The exit status is 2 for a wrong number of
// folders, 1 when creation fails and 0 on success.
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
                       "the first line of the standard input, and a second one with the "
                       "password of the second line when there is one; the picture password "
                       "is the first one. A third line, when there is one, is the global "
                       "administrator password, a fourth the station administrator password; "
                       "each has at least 8 characters and differs from the inspectors' and "
                       "from the other."));
    parser.addOption(demoPassword);
    // Ends the program itself on --help or an unknown option, so the code below sees options that
    // parsed.
    parser.process(app);

    QTextStream err(stderr);
    const QStringList arguments = parser.positionalArguments();
    // Checked before the standard input is touched, so a wrong call fails at once and does not
    // wait for passwords.
    if (arguments.size() != 1) {
        err << "orx-station-init: name one folder.\n\n" << parser.helpText();
        return 2;
    }

    const QString folder = arguments.first();
    StationSchema station(folder);
    bool hasSecondInspector = false;
    bool hasGlobalAdmin = false;
    bool hasStationAdmin = false;
    if (parser.isSet(demoPassword)) {
        // The lines count by position, so an empty line skips its role and keeps the place of the
        // next: first password, empty line, third line gives a global administrator without a
        // second inspector. At the end of the input readLine() gives a null string, which
        // isEmpty() treats like an empty line.
        QTextStream in(stdin);
        // Passed on even when empty, unlike the lines after it.
        station.setDemoPassword(in.readLine());
        const QString second = in.readLine();
        hasSecondInspector = !second.isEmpty();
        if (hasSecondInspector)
            station.setSecondDemoPassword(second);
        const QString admin = in.readLine();
        hasGlobalAdmin = !admin.isEmpty();
        if (hasGlobalAdmin)
            station.setGlobalAdminPassword(admin);
        const QString stationAdmin = in.readLine();
        hasStationAdmin = !stationAdmin.isEmpty();
        if (hasStationAdmin)
            station.setStationAdminPassword(stationAdmin);
    }
    if (!station.create()) {
        err << "orx-station-init: " << station.errorText() << '\n';
        return 1;
    }

    QTextStream out(stdout);
    out << "Created a fresh station in " << QDir::toNativeSeparators(folder) << ":\n";
    for (const QString &name : StationSchema::fileNames())
        out << "  " << QDir::toNativeSeparators(name) << '\n';
    // The first password has no flag of its own, so the option decides here.
    if (parser.isSet(demoPassword))
        out << "Demo inspector: " << StationSchema::demoInspectorName() << '\n';
    if (hasSecondInspector)
        out << "Second demo inspector: " << StationSchema::secondDemoInspectorName() << '\n';
    if (hasGlobalAdmin)
        out << "Global administrator password set (ADMIN of orxG.config).\n";
    if (hasStationAdmin)
        out << "Station administrator password set (STATPASS of orxL.config).\n";
    return 0;
}
