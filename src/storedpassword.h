#pragma once

#include "qany.h"

#include <QString>

// Checks a typed password against the stored ones (hashed, or legacy plain texts, which are
// replaced by their hash at the first successful check). An empty typed password matches nothing.
namespace StoredPassword {

// Whether the typed password matches the one stored under the key of orxG.config (global) or
// orxL.config.
bool matchesConfig(const QString &typed, const QString &key, bool global);

// The rows {ID, FNAME, LNAME, PASS, ADMIN} of the active inspectors, in ID order, whose stored
// password the typed one matches; an empty List when none does or the query fails.
QAny matchingInspectors(const QString &typed);

// Whether a new password for the inspector exceptId would log in as another inspector: it
// equals another's stored password, or begins with one (the login looks the typed text up as
// soon as typing pauses). A stored hash cannot tell whether it begins with the new password;
// only a legacy plain text can. True also when the inspectors cannot be read.
bool collidesWithOtherInspector(const QString &password, qint64 exceptId);

} // namespace StoredPassword
