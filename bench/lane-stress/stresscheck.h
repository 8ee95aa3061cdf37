#pragma once

#include "claimlog.h"
#include "qany.h"

#include <QHash>
#include <QList>
#include <QString>

// The end of a stress run: compares the lane, orxR.testres and the workstations' claims.
class StressCheck
{
public:
    struct Summary
    {
        int planned = 0;
        int archived = 0;
        int inSlot = 0;
        int neverEntered = 0;
        int lost = 0;
        int duplicate = 0;
        int duplicateNumbers = 0;
        int missingNumbers = 0;
        int wrongResults = 0;
        int oddEvaluations = 0;
        int verBackwards = 0;
        int claims = 0;
        int falseSuccess = 0;
        int foreignWrites = 0;
        int handEntries = 0;
        int staleRefusals = 0;
        int givenUp = 0;
        bool readable = false;
        QStringList faults; // one line for each fault found
    };

    explicit StressCheck(const QList<ClaimLine> &claims);

    // Reads the lane and the archive through dbAccess() and checks them.
    Summary check();

private:
    bool readTables();
    void checkVehicle(const QString &regno, Summary *summary) const;
    void checkNumbers(Summary *summary) const;
    void checkEvaluations(Summary *summary) const;
    QString scenariosOf(const QString &regno) const;
    // The first part column whose archived text is not what the simulator wrote; empty when
    // all are.
    QString partNotAsMeasured(const QString &regno, const QAny &row) const;
    bool claimHappened(const ClaimLine &claim, const QAny &row, int archived, int inLane) const;
    void checkClaims(Summary *summary) const;
    // Rows whose sub-records carry the mark of another vehicle (section STRESS, key REG).
    void checkForeignWrites(Summary *summary) const;

    QList<ClaimLine> m_claims;
    QHash<QString, QList<QAny>> m_archived; // REGNO -> testres rows
    QHash<QString, QList<QAny>> m_lane; // REGNO -> lane rows
};
