#pragma once

#include "stresscheck.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class DbAccess;

class ServerFaultClient;

// The coordinator of the stress run: a fresh network-edition station, one orxdbserver that
// cuts a reply now and then, the workstation processes (this program again), and at the end
// the check of what they left.
class StressRun : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        int workstations = 4;
        int vehicles = 200;
        int faultPeriodMs = 300; // how often a cut (and now and then a refusal) is armed
        int cutSpread = 25; // the cut comes after 0 to this many replies
        int deadlineS = 0; // how long the workstations may take; 0: by the count of vehicles
        int patience = 1; // a factor on the workstations' waits and retry budgets
        // At the deadline the workstations take their vehicles in progress to the end and stop,
        // instead of failing the run.
        bool stopAtDeadline = false;
    };

    explicit StressRun(const Options &options);
    ~StressRun() override;

    // Runs, checks and prints the summary; 0 when the check found no fault.
    int run();

private:
    bool makeStation();
    bool addInspectors();
    bool startWorkstations();
    qint64 runDeadlineMs() const;
    bool waitForWorkstations(qint64 waitMs);
    void askWorkstationsToStop();
    void stopWorkstations();
    void reportWorkstationFailures();
    void reportWorkstationFailure(int number);
    void armFault();
    bool setServerFault(const char *name, int value);
    QString workstationHome(int number) const;
    QString claimFile(int number) const;
    QString stopFile(int number) const;
    int print(const StressCheck::Summary &summary, double minutes) const;

    Options m_options;
    QTemporaryDir m_folder;
    quint16 m_port = 0;
    QProcess m_server;
    std::unique_ptr<DbAccess> m_access;
    std::unique_ptr<ServerFaultClient> m_faultClient;
    std::vector<std::unique_ptr<QProcess>> m_workstations;
    QStringList m_passwords;
    int m_faultsArmed = 0;
    int m_workstationFailures = 0;
};
