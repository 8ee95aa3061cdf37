#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

// What became of a write: stored, not stored, or not known (its answer or its read-back was
// lost, so the database may hold it or not). Every screen words the three alike through
// writeOutcomeText, and a write that is not known is settled by reading what the database holds
// (settleWrite) before the user is told.
enum class WriteOutcome { Stored, NotStored, NotKnown };

// What the database holds after a write: it holds the write, it does not, or the read failed.
enum class HeldAnswer { Held, NotHeld, Unread };

// The outcome of a write that answered ok (true) or not, settled by the read-back: a write
// that answered ok and reads back held is stored; one that reads back not held is not stored
// (whatever it answered, since a refused write and a lost reply look alike); one whose
// read-back fails is not known. Without a read-back (readBack empty) an ok answer is stored and
// a failed one not known, unless the caller knows the write was refused unsent (refusedUnsent).
WriteOutcome settleWrite(bool answeredOk, const std::function<HeldAnswer()> &readBack,
                         bool refusedUnsent = false);

// The same for a write that changes what it names whatever the row holds (an insert, a delete
// by key, a setting written whole): an ok answer is stored, and only a write that did not answer
// ok is read back.
WriteOutcome settleUnconditionalWrite(bool answeredOk, const std::function<HeldAnswer()> &readBack);

// The read-back of a write by a query: its rows mean the write is held when rowsMeanHeld (an
// insert or an update looked for), none mean it is (a delete); Unread when the query failed.
HeldAnswer heldWhenRows(const QString &sql, const QVariantList &values, bool rowsMeanHeld);

// The words of an outcome on the banner or in a dialog. what names what was written, as the
// subject of a sentence ("Rezultat pregleda"); notStored is the screen's own words for "not
// stored" (the design's message where it gives one). Stored: an empty text unless storedText
// is given.
QString writeOutcomeText(WriteOutcome outcome, const QString &what, const QString &notStored,
                         const QString &storedText = QString());

// A read that got no answer: its cause (the local database could not be read, or the server did
// not answer), then what was not done because of it.
QString readFailedText(const QString &notDone);
