#pragma once

#include "qany.h"

#include <QString>

// Checks a typed password against the stored hashes; a good check stores a hash made with
// fewer rounds than new ones get again with the current work factor. A stored plain text, and
// an empty typed password, match nothing.
namespace StoredPassword {

// Whether the typed password matches the one stored under the key of orxG.config (global) or
// orxL.config.
bool matchesConfig(const QString &typed, const QString &key, bool global);

// The rows {ID, FNAME, LNAME, PASS, ADMIN} of the active inspectors, in ID order, whose stored
// password the typed one matches; an empty List when none does or the query fails.
QAny matchingInspectors(const QString &typed);

// Replaces every password stored as plain text (ADMIN, STATPASS, VIDPASS, the inspectors')
// by its hash and notes each in the event log, without the text; run as the station opens.
void hashPlainTexts();

// Whether a new password for the inspector exceptId would log in as another inspector: it
// equals another's stored password, or begins with one (the login looks the typed text up as
// soon as typing pauses). A stored hash cannot tell whether it begins with the new password;
// only a plain text, which the next opening hashes, can. True also when the inspectors cannot
// be read.
bool collidesWithOtherInspector(const QString &password, qint64 exceptId);

// Whether the password is the station's or the global administrator's; true also when they
// cannot be read.
bool isAdministratorPassword(const QString &password);

// Whether the password is an inspector's, active or not; true also when the inspectors cannot
// be read.
bool isInspectorPassword(const QString &password);

} // namespace StoredPassword
