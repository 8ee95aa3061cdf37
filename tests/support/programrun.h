#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// The whole program and its station's servers as child processes, set up as scripts/run sets
// them up, and the X server's windows read by xdotool (for tests on their own Xvfb).
namespace ProgramRun {

// Why an X11 test cannot run here, nullptr when it can: no X server (for a test of its own
// windows, none on Qt's xcb platform), to skip; no xdotool, to fail.
enum class X11Windows { Program, Test };
const char *missingXServer(X11Windows windows);
const char *missingXdotool();
#define ORX_REQUIRE_X11(windows)                                                                   \
    do {                                                                                           \
        if (const char *missing = ProgramRun::missingXServer(windows))                             \
            QSKIP(missing);                                                                        \
        if (const char *missing = ProgramRun::missingXdotool())                                    \
            QFAIL(missing);                                                                        \
    } while (false)

// Runs xdotool on the display of the test; its output.
QString xdotool(const QStringList &arguments);
// The first window shown (mapped) whose name matches.
QString shownWindow(const char *pattern);

// A child process ended when it goes out of scope, continued first when it was stopped.
class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    QProcess *operator->() { return &m_process; }
    QProcess &operator*() { return m_process; }
    bool signal(int number);

private:
    QProcess m_process;
};

// A fresh station in folder by orx-station-init, given the demo and administrator passwords
// as the lines of its standard input.
bool initStation(const QString &folder, const QByteArray &passwords);
// Starts the station's database server on a free port: the port, 0 when it did not start.
quint16 startServer(ChildProcess &server, const QString &station);
// The settings file of the station's first workstation: the network edition on the server at
// serverPort, or the field edition for 0.
bool writeSettings(const QString &station, quint16 serverPort);
// A fresh station in folder with the demo inspector's password and its first workstation's
// settings: the field edition, or the network edition on its server started in server.
bool setUpStation(ChildProcess &server, const QString &folder, const QByteArray &password,
                  bool field);
// The event log of a station's file (its "logs" table) as "TYPE:text" lines, in their order.
QStringList stationLogTexts(const QString &stationFile);
// Starts the program with its folder at home.
bool startProgram(ChildProcess &program, const QString &home);

} // namespace ProgramRun
