/*
 * Brings a test to a logged-in user, either by setting the current user directly or by typing into
 * the login dialog. For the dialog, the typing is queued before the window is asked for its form.
 */
#include "loginfixtures.h"

#include "db.h"
#include "dialoglogin.h"
#include "globals.h"
#include "mainwindow.h"
#include "pregledi/formallveh.h"
#include "pregledi/formpregledi.h"
#include "security/passwordhash.h"
#include "testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

namespace LoginFixtures {

bool addInspector(const QString &fname, const QString &lname, const QString &pass)
{
    return dbAccess()->exec(QStringLiteral("insert into orxL.inspector (FNAME, LNAME, PASS, "
                                           "ADMIN, STATUS) values (?, ?, ?, 0, 1)"),
                            { fname, lname, PasswordHash::make(pass, PasswordHash::Use::InTurn) });
}

// Exactly one of globalAdmin and stationAdmin is set: true gives the first, false the second,
// while admin holds in both cases.
void setAdministrator(bool global)
{
    CurrentUser user;
    user.loggedIn = true;
    user.admin = true;
    user.globalAdmin = global;
    user.stationAdmin = !global;
    user.userName = QStringLiteral("Administrator");
    setCurrentUser(user);
}

void logInWhenAsked(const QString &pass)
{
    // The timer fires from the event loop the modal dialog runs, so this must be called before the
    // dialog opens. A failed QVERIFY leaves only the lambda, not the caller.
    QTimer::singleShot(10, [pass]() {
        auto *dialog = qobject_cast<DialogLogin *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditPass"));
        QTest::keyClicks(edit, pass);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

FormPregledi *showLaneLoggedIn(MainWindow *window)
{
    window->show();
    logInWhenAsked(QLatin1String(TestSupport::InspectorPassword));
    window->showForm();
    FormPregledi *lanePage = window->formPregledi();
    if (!lanePage || !loginDialog()->isLoggedIn())
        return nullptr;
    lanePage->lane()->stopTimer();
    return lanePage;
}

} // namespace LoginFixtures
