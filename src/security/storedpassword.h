#pragma once

#include "qany.h"
#include "security/passwordhash.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Checks a typed password against the stored hashes; a good check stores a hash made with
// fewer rounds than new ones get again with the current work factor. A stored plain text, a
// hash in another form than the program's (noted in the event log: that password must be set
// again), and an empty typed password match nothing.
namespace StoredPassword {

// What a typed password matched among stored hashes: the indexes of the matches and, for each,
// its hash made again when it had fewer rounds than renewRounds (else empty).
struct Judgement
{
    QVector<int> matched;
    QStringList renewed;
};

// Hashing only, so that it may run on another thread than the database's. A hash with more
// than mostRounds matches nothing and costs no hashing.
Judgement judge(const QString &typed, const QStringList &hashes, int renewRounds,
                int mostRounds = PasswordHash::mostRounds);

// The most rounds an inspector's stored hash may have, as the inspectors' are checked in turn:
// those new inspector hashes get, and never fewer than their default. A hash with more logs
// nobody in, and its password must be set again.
int inspectorRounds();

// Whether the typed password matches the one stored under the key of orxG.config (global) or
// orxL.config; nullopt when the stored one could not be read.
std::optional<bool> matchesConfig(const QString &typed, const QString &key, bool global);

// The value stored under the key; nullopt when it could not be read.
std::optional<QString> storedConfig(const QString &key, bool global);
// Whether the judgement of the stored value checked matched; stores its renewed hash over that
// value only, so that a password set meanwhile stays.
bool keepConfigMatch(const QString &key, bool global, const QString &checked,
                     const Judgement &judgement);

// The rows {ID, FNAME, LNAME, PASS, ADMIN} of the active inspectors, in ID order, whose stored
// password the typed one matches: an empty List when none does, Null when they could not be
// read.
QAny matchingInspectors(const QString &typed);

// The rows {ID, FNAME, LNAME, PASS, ADMIN} of the active inspectors, in ID order; Null when they
// could not be read.
QAny activeInspectors();
// Their stored passwords, in the same order.
QStringList passesOf(const QAny &rows);
// The rows that the judgement of their passes matched; stores their renewed hashes, each over
// the PASS of its row as read.
QAny keepInspectorMatches(const QAny &rows, const Judgement &judgement);

// Replaces every password stored as plain text (ADMIN, STATPASS, VIDPASS, the inspectors')
// by its hash and notes each in the event log, without the text, as it notes each hash in
// another form than the program's; run as the station opens.
void hashPlainTexts();

// Whether a new password for the inspector exceptId may be stored.
enum class NewPassword { Free, Taken, Waiting, Unread };
struct NewPasswordCheck
{
    NewPassword verdict;
    int waitMs; // while Waiting
};
// What a new password is compared with, read on the database's thread. Each reading is a try of
// the editor's accounts of those it compares with (LoginBackoff::editorAccount), whichever user
// edits: it waits while they wait after earlier checks (refusal Waiting), counts as a wrong try
// of them alone, and is noted in the event log without the text; refusal Unread when the stored
// passwords or the counts could not be read. Without a refusal the check is judged.
struct NewPasswordComparison
{
    std::optional<NewPasswordCheck> refusal;
    QStringList inspectors;
    QStringList administrators;
    // A stored inspector hash of more rounds than the login checks is not compared.
    int inspectorRounds = 0;
};
NewPasswordComparison readNewInspectorPasswordComparison(qint64 exceptId);
// Hashing only, so that it may run on another thread than the database's. Taken when it would
// log in as another inspector (it equals another's stored password, or begins with one, since the
// login looks the typed text up as soon as typing pauses) or is the station's or the global
// administrator's; which of them is not told. Else Free.
NewPasswordCheck judgeNewInspectorPassword(const QString &password,
                                           const NewPasswordComparison &comparison);

// Why a new password typed twice cannot be taken: shorter than shortest, or the repeat differs;
// empty when it can.
QString pairRefusal(const QString &password, const QString &repeat, int shortest);

// Whether the password is an inspector's, active or not; nullopt when the inspectors could not
// be read.
std::optional<bool> isInspectorPassword(const QString &password);

} // namespace StoredPassword
