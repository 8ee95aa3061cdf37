#pragma once

#include <QString>

// What SQLite did to answer one statement on a station's results file (attached as orxR, read
// only): counted by SQLite itself, so a test can tell a statement that walks a whole table or
// sorts every match from one that reads a few rows, however fast the machine is.
struct StatementWork
{
    bool ran = false;
    int virtualMachineSteps = 0; // SQLITE_STMTSTATUS_VM_STEP
    int fullScanSteps = 0; // rows stepped through in scans that use no index
    int sorts = 0;
};

StatementWork statementWorkOnResults(const QString &resultsFile, const QString &sql);
