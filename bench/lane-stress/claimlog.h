#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// What a workstation of the stress run says it did, one line per claim: "WORD<TAB>REGNO<TAB>
// DETAIL". A claim is written only after the program's function answered success.
namespace Claim {
const char Plan[] = "PLAN"; // the workstation means to inspect the vehicle
const char Put[] = "PUT"; // written into a lane slot (detail: slot)
const char Measured[] = "MEASURED"; // the simulator wrote a scenario (detail: its file)
const char Ended[] = "ENDED"; // endTest answered true (detail: slot)
const char Retested[] = "RETESTED"; // sent back for a retest without an error (detail: slot)
const char Moved[] = "MOVED"; // lane change without an error (detail: the new slot)
const char Saved[] = "SAVED"; // saveVeh answered true
const char VerBack[] = "VERBACK"; // a poll saw a slot's VER go down (detail: slot old new)
const char GaveUp[] = "GAVEUP"; // an operation kept failing; the vehicle stays where it is
const char HandEntry[] = "HANDENTRY"; // a hand entry of the vehicle in inspection was stored
// A write of a dialog or panel left open for a vehicle that has gone was refused (detail: what).
const char StaleRefused[] = "STALEREFUSED";

// The mark a workstation writes into the DOC and LIGHTS it stores: "[STRESS]\nREG=<REGNO>".
const char MarkSection[] = "STRESS";
const char MarkKey[] = "REG";

// The TDATE every vehicle enters the lane with; a retest writes the time of the retest.
const char FirstTdate[] = "2026-01-05 07:00:00";
} // namespace Claim

struct ClaimLine
{
    QString word;
    QString regno;
    QString detail;
};

// Appends claims to a workstation's file, flushed at once: a crashed workstation keeps them.
class ClaimLog
{
public:
    explicit ClaimLog(const QString &fileName);
    bool isOpen() const { return m_file.isOpen(); }
    void write(const char *word, const QString &regno, const QString &detail = QString());

    // Every claim of the files, in file order.
    static QList<ClaimLine> read(const QStringList &fileNames);

private:
    QFile m_file;
};
