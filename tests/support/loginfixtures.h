#pragma once

#include <QString>

class FormPregledi;
class MainWindow;

// Logging in on a test station.
namespace LoginFixtures {

// An active inspector (not an administrator) with the password, stored hashed.
bool addInspector(const QString &fname, const QString &lname, const QString &pass);
// An administrator logged in: the global administrator, or the station's.
void setAdministrator(bool global);
// Logs in with the password as soon as the login dialog runs.
void logInWhenAsked(const QString &pass);
// Shows the window, logs in the screen logins' inspector and opens the lane page, its timer
// stopped so that the test reads the lane when it is ready; nullptr when no one is logged in.
FormPregledi *showLaneLoggedIn(MainWindow *window);

} // namespace LoginFixtures
