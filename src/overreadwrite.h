#pragma once

#include "writeoutcome.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

// A row of a table as a dialog read it: the table (schema alias included, "orxL.config"), the
// columns that name the row with their values (its primary key), and the values read of the
// columns a Save may change or a Delete goes over (upper case, as rows are keyed). present is
// false for a row read as absent.
struct ReadRow
{
    QString table;
    QVariantMap key;
    QVariantMap values;
    bool present = true;
};

// What became of a write over what was read; changedElsewhere when it was not stored because
// the row no longer held what was read (another workstation changed it meanwhile).
struct OverReadResult
{
    WriteOutcome outcome = WriteOutcome::NotStored;
    bool changedElsewhere = false;
};

// The judge of a statement before it runs (a tool's allowlist): false refuses it, the judge
// having said why.
using WriteJudge = std::function<bool(const QString &sql, const QVariantList &values)>;

// Writes the entries of edited that differ from what was read, and only those, into the row,
// each over the value read (no blind "insert or replace"): a row changed since it was read is
// not written. A row read as absent is inserted by a plain insert, which a row added under its
// key meanwhile refuses. A statement that stored nothing (refused, or never sent) is not stored;
// an insert that answered ok is stored; else the outcome is settled by reading the row back:
// stored when it holds the edited values, not stored when it does not, not known when the read
// fails. changedElsewhere when the row no longer holds what was read. Nothing changed is stored
// without a statement.
OverReadResult writeOverRead(const ReadRow &row, const QVariantMap &edited,
                             const WriteJudge &judge = {});

// Deletes the row only while it holds every value read: a row another workstation changed since
// is not deleted (changedElsewhere). Stored when the row is gone afterwards, settled by reading it
// back as a write is.
OverReadResult deleteOverRead(const ReadRow &row, const WriteJudge &judge = {});

// The words of an outcome as writeOutcomeText gives them, and for a row changed elsewhere that
// it was not stored and that what the database holds is shown.
QString overReadText(const OverReadResult &result, const QString &what, const QString &notStored);

// One of the writes of a Save that writes several, named as the user knows what it wrote.
struct NamedOverReadResult
{
    QString name;
    OverReadResult result;
};

// The words of such a Save: as overReadText words it when every write came out alike; else
// what was stored, what was not and why, and what is not known, and that what the database
// holds is shown where it was read again.
QString overReadPartsText(const QList<NamedOverReadResult> &parts, const QString &what,
                          const QString &notStored);
