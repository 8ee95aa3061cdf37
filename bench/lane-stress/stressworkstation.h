#pragma once

#include "claimlog.h"
#include "qany.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>

class DialogTestStat;

class FormAllVeh;

// One workstation of the stress run: logs in as its own inspector and takes its vehicles
// through the lane with the program's own functions, as its user would: into a free slot,
// measured by orx-lane-sim, evaluated and closed, some sent back for a retest or moved to the
// other lane, then saved. A failed step is tried again as a user would press the button again.
// Every step that answered success is written to the claim file.
class StressWorkstation : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        int number = 1;
        int vehicles = 10;
        QString claimFile;
        QString stopFile; // once it exists, no further vehicle is begun
        QString serverAddress; // host:port, for the simulator
        QString serverLogin;
        int patience = 1; // a factor on every wait and retry budget, for slow builds
    };

    explicit StressWorkstation(const Options &options);
    ~StressWorkstation() override;

    // 0 when every vehicle was taken through (or given up with a claim line), 1 otherwise.
    int run(const QString &password);

    static QString regnoOf(int workstation, int vehicle);

private:
    struct Vehicle
    {
        QString regno;
        bool truck = false;
        bool retest = false;
        bool move = false;
    };

    Vehicle plan(int n) const;
    bool logIn(const QString &password);
    void inspect(const Vehicle &vehicle);
    int putIntoLane(const Vehicle &vehicle);
    bool measure(const Vehicle &vehicle, const char *scenario);
    bool waitForVer(int slot, qint64 ver);
    int endTest(const Vehicle &vehicle);
    bool retest(const Vehicle &vehicle);
    bool moveLane(const Vehicle &vehicle);
    bool save(const Vehicle &vehicle);
    int slotOf(const QString &regno);
    int slotInGroup(const QString &regno, bool secondGroup);
    int lookUpSlot(const QString &regno);
    qint64 slotVer(int slot);
    void noteVer(int slot, qint64 ver);
    void onLaneData(QAny rows);
    void giveUp(const Vehicle &vehicle, const QString &step);
    // A tester confirms the headlamps by hand while the vehicle is in inspection; the record
    // is kept as a panel left open would keep it.
    bool handEntry(const Vehicle &vehicle);
    // Presses the buttons of the dialog and panel left open for the vehicle saved last.
    void pressStale();
    void keepStaleDialog(const Vehicle &vehicle);

    Options m_options;
    ClaimLog m_claims;
    FormAllVeh *m_lane;
    std::array<qint64, 8> m_lastVer;
    QString m_inspector;
    // The state dialog and the panel record of the vehicle saved last, still open.
    std::unique_ptr<DialogTestStat> m_staleDialog;
    QAny m_staleRecord;
    QString m_staleRegno;
};
