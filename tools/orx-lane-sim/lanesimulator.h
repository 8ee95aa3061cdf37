#pragma once

#include "qany.h"

#include <QString>

#include <memory>

class DbAccess;

// Plays the station's test programs: writes the measured parts of a scenario into one lane
// slot, each part with its summary and stage-status columns and VER raised in SQL.
class LaneSimulator
{
public:
    explicit LaneSimulator(DbAccess &db);

    // Reads and checks a scenario file; false with errorText() when it is not usable.
    bool loadScenario(const QString &fileName);
    // Reads and checks a scenario from its JSON text.
    bool setScenario(const QString &json);
    int stepCount() const;
    // Pause before step i as the scenario asks, in milliseconds.
    int stepDelayMs(int i) const;
    QString stepPart(int i) const;

    // The slot that holds the registration; 0 when none does or the lane cannot be read.
    int slotOf(const QString &regno);
    // Writes step i into slot id; false with errorText() when the slot is free, holds a closed
    // inspection (logged) or the write failed.
    bool writeStep(int i, int id);

    QString errorText() const { return m_errorText; }

    // The statement of one part and its values for the ? placeholders (the slot's ID last).
    static QString partStatement(const QAny &step, QVariantList *values);

private:
    // REGNO, STATUS and VER of the slot; Null when it could not be read.
    QAny slotState(int id);
    bool refuseClosed(int i, int id, const QAny &slot);
    bool checkStep(const QAny &step, int i);
    bool fail(const QString &text);

    DbAccess &m_db;
    QAny m_steps;
    QString m_errorText;
};
