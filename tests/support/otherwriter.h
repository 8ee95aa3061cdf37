#pragma once

#include "teststation.h"

#include <QString>
#include <QStringList>

class QProcess;

// The station's other programs as separate processes writing into a lane slot.
namespace OtherWriter {

// A scenario file of tools/orx-lane-sim/scenarios.
QString scenarioFile(const char *name);
// Where the lane simulator writes: the field station's folder or the network station's server.
QStringList laneSimTarget(const TestStation &station, TestStation::Edition edition);
// Starts the lane simulator on the target (a laneSimTarget, or "--server" with an address) with
// no pause between its steps, then the arguments.
void startLaneSim(QProcess &sim, const QStringList &target, const QStringList &arguments);

// Plays the lane simulator's scenario (a file of tools/orx-lane-sim/scenarios) into the slot,
// through the field station's folder or the network station's server; true when it ended well.
bool playScenario(const TestStation &station, TestStation::Edition edition, int slot,
                  const char *scenario);
// Runs one statement with the sqlite3 command line on the field station's results file
// (teren/ORXnetRES.s3db, tables without the orxR prefix); true when it ended well.
bool sqliteOnResults(const TestStation &station, const QString &statement);

} // namespace OtherWriter
