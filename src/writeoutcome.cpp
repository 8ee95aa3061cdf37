/*
 * Turns the answer of a write and a read-back of the database into one of three outcomes, and
 * words them for the user. heldWhenRows can serve as the read-back that settleWrite calls;
 * writeOutcomeText takes the result.
 */
#include "writeoutcome.h"

#include "globals.h"
#include "db.h"

WriteOutcome settleWrite(bool answeredOk, const std::function<HeldAnswer()> &readBack,
                         bool refusedUnsent)
{
    if (refusedUnsent)
        return WriteOutcome::NotStored;
    if (!readBack)
        return answeredOk ? WriteOutcome::Stored : WriteOutcome::NotKnown;
    switch (readBack()) {
    case HeldAnswer::Held:
        return WriteOutcome::Stored;
    case HeldAnswer::NotHeld:
        return WriteOutcome::NotStored;
    case HeldAnswer::Unread:
        break;
    }
    return WriteOutcome::NotKnown;
}

WriteOutcome settleUnconditionalWrite(bool answeredOk, const std::function<HeldAnswer()> &readBack)
{
    // Passing false matters only when readBack is empty: the outcome is then NotKnown.
    return answeredOk ? WriteOutcome::Stored : settleWrite(false, readBack);
}

HeldAnswer heldWhenRows(const QString &sql, const QVariantList &values, bool rowsMeanHeld)
{
    const QAny rows = dbAccess()->answeredQuery(sql, values);
    // A result that is no list counts as a failed read, which keeps it apart from a list without
    // rows.
    if (rows.type() != QAny::List)
        return HeldAnswer::Unread;
    // For a delete rowsMeanHeld is false: no rows gives false == false, so Held; one row left
    // gives NotHeld.
    return (rows.size() > 0) == rowsMeanHeld ? HeldAnswer::Held : HeldAnswer::NotHeld;
}

QString writeOutcomeText(WriteOutcome outcome, const QString &what, const QString &notStored,
                         const QString &storedText)
{
    switch (outcome) {
    case WriteOutcome::Stored:
        return storedText;
    case WriteOutcome::NotStored:
        return notStored;
    case WriteOutcome::NotKnown:
        break;
    }
    return QString::fromUtf8("%1: ni znano, ali je shranjeno, ker odgovora baze ni bilo mogoče "
                             "prebrati. Preverite, kaj hrani baza, preden poskusite znova.")
        .arg(what);
}

QString readFailedText(const QString &notDone)
{
    const QString cause = dbAccess()->useLocal ? QString::fromUtf8("Baze ni bilo mogoče prebrati")
                                               : QString::fromUtf8("Strežnik ni odgovoril");
    return cause + QStringLiteral("; ") + notDone;
}
