// orx-lane-sim: plays the station's test programs (brake tester, exhaust analyser, headlamp
// tester, speedometer, noise meter) against a lane slot, in either edition.

#include "db.h"
#include "globals.h"
#include "lanesimulator.h"
#include "util.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <memory>

namespace {

// Printed by --help and appended to argument errors. The exit codes named here are returned by
// main() and play(), so a change there has to be made in this text too.
const char Description[]
    = "Plays the station's test programs: writes the brake, exhaust, headlamp, speed and noise "
      "results of a scenario file into a lane slot, each part with its summary and stage-status "
      "columns, raising VER so that every workstation's lane poll sees it.\n\n"
      "A scenario is JSON: {\"description\": TEXT, \"steps\": [{\"part\": "
      "\"BRK|EXH|LIGHTS|SPEED|NOISE\", \"record\": {SECTION: {KEY: VALUE}}, \"status\": N "
      "(stage status, default 1), \"delayMs\": N (pause before the step), \"motorcycle\": true "
      "(BRK summary without left/right values)}]}. The sections and keys are those of the "
      "record layouts; see tools/orx-lane-sim/scenarios.\n\n"
      "For each write a line \"wrote PART slot ID at MS\" (milliseconds since the epoch) goes "
      "to the standard output. The server's login is read from ORXDBSERVER_LOGIN when it is "
      "set. Exit code 0 when every step was written, 1 when a write failed, 2 for wrong "
      "arguments.";

// After parseOptions() succeeds, exactly one of station and server is filled, and exactly one of
// --slot and --regno was given. Later code reads the edition and the way to find the slot from
// these fields.
struct Options
{
    QString station;
    QString server;
    QString scenario;
    QString regno;
    int slot = 0;
    int repeat = 1;
    // -1 leaves the pauses to the scenario; 0 is a real choice that plays without pauses.
    int intervalMs = -1;
};

// The error text has to be empty on entry, because a filled text is what counts as failure at the
// end.
bool parseOptions(QCoreApplication &app, Options *options, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QLatin1String(Description));
    parser.addHelpOption();
    parser.addPositionalArgument("scenario", "The scenario file (JSON).");
    const QCommandLineOption station("station", "Field edition: the station folder (with teren/).",
                                     "folder");
    const QCommandLineOption server("server", "Network edition: the database server.", "host:port");
    const QCommandLineOption slot("slot", "The lane slot 1 to 8 to write into.", "id");
    const QCommandLineOption regno("regno", "Write into the slot holding this registration.",
                                   "registration");
    const QCommandLineOption repeat("repeat", "Play the scenario N times (default 1).", "N", "1");
    const QCommandLineOption interval(
        "interval", "Pause between writes, in place of the scenario's delays.", "ms");
    parser.addOptions({ station, server, slot, regno, repeat, interval });
    // Ends the program itself for --help and for unknown options, so the checks below deal only
    // with wrong combinations and ranges.
    parser.process(app);

    options->station = parser.value(station);
    options->server = parser.value(server);
    // toInt() gives 0 for a missing or non-numeric value. When --slot was given, the range check
    // below refuses that 0; when it was not, 0 makes main() look the slot up by registration.
    options->slot = parser.value(slot).toInt();
    options->regno = parser.value(regno);
    options->repeat = parser.value(repeat).toInt();
    options->intervalMs = parser.isSet(interval) ? parser.value(interval).toInt() : -1;
    // The first broken rule gives the message. Comparing two yes-or-no values for equality catches
    // both wrong cases at once: neither option given, and both given.
    if (parser.positionalArguments().size() != 1)
        *error = QStringLiteral("name one scenario file");
    else if (options->station.isEmpty() == options->server.isEmpty())
        *error = QStringLiteral("give either --station or --server");
    else if (parser.isSet(slot) == parser.isSet(regno))
        *error = QStringLiteral("give either --slot or --regno");
    else if (parser.isSet(slot) && (options->slot < 1 || options->slot > 8))
        *error = QStringLiteral("--slot takes 1 to 8");
    else if (options->repeat < 1)
        *error = QStringLiteral("--repeat takes a positive number");
    if (!error->isEmpty()) {
        *error += QStringLiteral("\n\n") + parser.helpText();
        return false;
    }
    options->scenario = parser.positionalArguments().first();
    return true;
}

// The database objects read their files and settings from ORX3_HOME: the station folder, or
// for the server a folder of our own whose settings name the server.
std::unique_ptr<DbAccess> openDatabase(const Options &options, QTemporaryDir &settingsDir,
                                       QString *error)
{
    if (!options.station.isEmpty()) {
        if (!QDir(options.station).exists(QStringLiteral("teren"))) {
            *error = QStringLiteral("%1 holds no teren folder").arg(options.station);
            return nullptr;
        }
        // Has to be set before DbAccess is constructed. The absolute path keeps a relative
        // --station independent of the working directory.
        qputenv("ORX3_HOME", QFile::encodeName(QDir(options.station).absolutePath()));
        return std::make_unique<DbAccess>(true);
    }
    // "lane-db:5000" gives the host "lane-db" and the port 5000. Without a colon the second
    // section is empty, so toInt() fails and the option is refused; "a:b:c" fails too, since "b:c"
    // is no number.
    const QString host = options.server.section(QLatin1Char(':'), 0, 0);
    bool portOk = false;
    const int port = options.server.section(QLatin1Char(':'), 1).toInt(&portOk);
    if (host.isEmpty() || !portOk || !settingsDir.isValid()) {
        *error = QStringLiteral("--server takes host:port");
        return nullptr;
    }
    // The home is switched to the temporary folder, and its teren folder made, before the settings
    // are written below.
    qputenv("ORX3_HOME", QFile::encodeName(settingsDir.path()));
    QDir(settingsDir.path()).mkpath(QStringLiteral("teren"));
    {
        // The block ends this object before DbAccess is created: the QSettings destructor writes
        // pending values out, so the file is complete by then.
        QSettings settings(settingsFileName(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("SERVER/NAME"), host);
        settings.setValue(QStringLiteral("SERVER/PORT"), port);
        if (qEnvironmentVariableIsSet("ORXDBSERVER_LOGIN"))
            settings.setValue(QStringLiteral("SERVER/LOGIN"),
                              qEnvironmentVariable("ORXDBSERVER_LOGIN"));
    }
    setServerName(host);
    return std::make_unique<DbAccess>(false);
}

// Returns the program's exit code. The first failed write ends the run, and nothing here undoes
// the steps written before it.
int play(LaneSimulator &simulator, const Options &options, int id)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    for (int round = 0; round < options.repeat; ++round) {
        for (int i = 0; i < simulator.stepCount(); ++i) {
            const bool first = round == 0 && i == 0;
            // With --interval 500, --repeat 2 and three steps there are six writes and five
            // pauses, 2500 ms in all, as the very first write goes without one. With the
            // scenario's own delays, step 0 waits in each round, the first included.
            const int pause = options.intervalMs < 0 ? simulator.stepDelayMs(i)
                                                     : (first ? 0 : options.intervalMs);
            if (pause > 0)
                QThread::msleep(ulong(pause));
            if (!simulator.writeStep(i, id)) {
                err << "orx-lane-sim: " << simulator.errorText() << '\n';
                return 1;
            }
            out << "wrote " << simulator.stepPart(i) << " slot " << id << " at "
                << QDateTime::currentMSecsSinceEpoch() << '\n';
            // Output to a pipe would otherwise stay in the buffer; flushing lets a reader follow
            // each write as it happens.
            out.flush();
        }
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orx-lane-sim"));
    QTextStream err(stderr);

    Options options;
    QString error;
    if (!parseOptions(app, &options, &error)) {
        // No line end is added, because the text already closes with the parser's help.
        err << "orx-lane-sim: " << error;
        return 2;
    }
    // Declared before db and therefore destroyed after it, so the settings folder lasts as long as
    // the database object.
    QTemporaryDir settingsDir;
    const std::unique_ptr<DbAccess> db = openDatabase(options, settingsDir, &error);
    if (!db) {
        err << "orx-lane-sim: " << error << '\n';
        return 2;
    }
    // The simulator keeps a reference to the database, so db has to outlive it.
    LaneSimulator simulator(*db);
    if (!simulator.loadScenario(options.scenario)) {
        err << "orx-lane-sim: " << simulator.errorText() << '\n';
        return 2;
    }
    // Resolved once, so all rounds write to the same slot number; the registration is not looked
    // up again between steps.
    const int id = options.slot > 0 ? options.slot : simulator.slotOf(options.regno);
    if (id == 0) {
        err << "orx-lane-sim: no slot holds " << options.regno << '\n';
        return 1;
    }
    return play(simulator, options, id);
}
