#pragma once

#include <QString>

// Stored password texts that another program might write.
namespace PasswordFixtures {

// The password's hash in the scheme's text, with these rounds and lengths of salt and hash.
QString foreignHash(const QString &password, int rounds, int saltLength = 16, int hashLength = 32);

} // namespace PasswordFixtures
