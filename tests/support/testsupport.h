#pragma once

#include "readyline.h"

#include <QString>
#include <QStringList>

class QDateTimeEdit;
class QTemporaryDir;
class QProcess;

// Shared helpers of the test programs.
namespace TestSupport {

// A TCP port on 127.0.0.1 that was free a moment ago: for a peer that must be away, or for a
// server started in this process at once. A tool started as a child listens on port 0 and says
// its port (waitForReadyPort), so that no other test can take the port in between.
quint16 freeTcpPort();

// Path of a built development tool (tools/<name>/<name>).
QString toolPath(const QString &name);

// The text of a PDF file as pdftotext lays it out; empty when it could not be read.
QString pdfText(const QString &path);

// The messages waiting on the banner, in order, with their styles when asked; the banner is empty
// after.
QStringList bannerMessages(QStringList *styles = nullptr);
// The same but the server connection's own notices ("Ni povezave s strežnikom!", repeated), which
// a reply cut while a connection logs in raises beside what a screen says.
QStringList bannerMessagesBesideConnection();

// A click on the date box's arrow, which opens its calendar.
void openCalendar(QDateTimeEdit *edit);

// The program's style sheet with its indicator images, as the program's folder has them, set up
// from a copy in folder before any widget is built; false when the copy failed.
bool setUpProgramLook(const QTemporaryDir &folder);

// Runs the statements on a SQLite file through a connection of its own; false, with the
// statement refused in the debug output, at the first that fails.
bool fillFile(const QString &path, const QStringList &statements);

// The file's or folder's mode (0600, 0700, ...), -1 when it is not there.
int fileMode(const QString &path);

// The screens tests' logins: the inspector Janez Novak and the global administrator, with these
// passwords, added to the open station; false when one was not stored.
inline constexpr char InspectorPassword[] = "geslo12";
inline constexpr char GlobalAdminPassword[] = "globalno1";
bool addScreenLogins();

} // namespace TestSupport
