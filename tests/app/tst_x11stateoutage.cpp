/*
 * Runs the program against a real server and stops that server's process to see what the state
 * dialog does in an outage. A car is written into the lane's first slot, a user logs in by typed
 * keys, and the dialog is opened three times: with the server running, with it stopped, and after
 * it goes on. Each time Escape must close it before the next step. The dialog is found by its
 * title, the buttons by fixed screen positions. One case runs for an inspector and for a global
 * administrator.
 */
#include "programrun.h"
#include "testsupport.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// The whole program of the network edition, set up as scripts/run sets it up, on the test's own
// Xvfb (tst_x11* runs there) without a window manager: the state dialog the details button opens
// while the database server hangs is a window the user sees, and the main window is usable after.
namespace {

using namespace ProgramRun;

const int StartTimeoutMs = EventWaitMs;
const char *const InspectorPassword = "demo1234";
const char *const AdminPassword = "admin1234";
const char *const StateTitle = "^Evalvacija rezultatov pregleda$";
// Where the side panel of the maximised window has them on xvfbrun.sh's 1280 x 1024 screen.
const QPoint DetailsButton(1172, 31);
const QPoint FirstTileButton(1171, 149);

// Move and click go in one xdotool call, so they run in that order. The position is counted from
// the screen's corner, not the window's.
void click(const QPoint &at)
{
    xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
              QStringLiteral("click"), QStringLiteral("1") });
}

// With no window manager to hand over the focus, the window is given it here before the key is
// sent.
void focusAndKey(const QString &window, const char *key)
{
    xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), window });
    xdotool({ QStringLiteral("key"), QLatin1String(key) });
}

// Fills the existing row with ID 1 rather than adding one, and returns true only if exactly one
// row changed. Date and time are taken from now, in the forms 31.12.2024 and 23:59:59.
bool putCarIntoFirstSlot(const QString &laneFile)
{
    bool stored = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("lane"));
        db.setDatabaseName(laneFile);
        QSqlQuery query(db);
        stored = db.open()
            && query.exec(QStringLiteral(
                "update vintest set REGNO='LJAB123', MAKE='VW', MODEL='GOLF', STATUS=1, "
                "TDATE=strftime('%d.%m.%Y','now'), STIME=strftime('%H:%M:%S','now'), "
                "CATTEGORY='M1 - Osebni' where ID=1"))
            && query.numRowsAffected() == 1;
    }
    // Outside the block above, because Qt wants no query or database object left on a connection
    // that is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("lane"));
    return stored;
}

} // namespace

class TestX11StateOutage : public QObject
{
    Q_OBJECT

private slots:
    void stateDialogShownWhileServerHangs_data();
    void stateDialogShownWhileServerHangs();
};

void TestX11StateOutage::stateDialogShownWhileServerHangs_data()
{
    QTest::addColumn<bool>("admin");
    QTest::newRow("inspector") << false;
    QTest::newRow("global administrator") << true;
}

void TestX11StateOutage::stateDialogShownWhileServerHangs()
{
    QFETCH(bool, admin);
    ORX_REQUIRE_X11(ProgramRun::X11Windows::Program);
    // The click positions hold only for this screen size, so another size fails here and not later
    // at a click that misses.
    QCOMPARE(xdotool({ QStringLiteral("getdisplaygeometry") }), QStringLiteral("1280 1024"));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString station = folder.filePath(QStringLiteral("station"));
    // One password a line; the first is the inspector's and the third the administrator's, as
    // typed at the login below.
    QVERIFY(initStation(station,
                        QByteArray(InspectorPassword) + "\ndemo5678\n" + AdminPassword
                            + "\nstation1234\n"));
    ChildProcess server;
    // The port is known only once the server runs, so the settings are written after it; 0 means
    // that it did not start.
    const quint16 port = startServer(server, station);
    QVERIFY(port != 0);
    QVERIFY(writeSettings(station, port));
    // Done before the program starts, so the car is there from the lane's first reading on.
    QVERIFY(putCarIntoFirstSlot(QDir(station).filePath(QStringLiteral("server/ORXnetRES.s3db"))));

    ChildProcess program;
    QVERIFY(startProgram(program, station));

    QString login;
    QTRY_VERIFY_WITH_TIMEOUT(!(login = shownWindow("^Prijava$")).isEmpty(), StartTimeoutMs);
    xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), login });
    // From the password field shift+Tab goes back to the user's name, ctrl+a selects it so that
    // typing replaces it, and Tab returns to the password. The inspector keeps the name the dialog
    // offers.
    if (admin) {
        xdotool({ QStringLiteral("key"), QStringLiteral("shift+Tab"), QStringLiteral("ctrl+a") });
        xdotool({ QStringLiteral("type"), QStringLiteral("qupiv") });
        xdotool({ QStringLiteral("key"), QStringLiteral("Tab") });
    }
    xdotool({ QStringLiteral("type"), QLatin1String(admin ? AdminPassword : InspectorPassword) });
    xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
    QString window;
    QTRY_VERIFY_WITH_TIMEOUT(!(window = shownWindow("verzija$")).isEmpty(), StartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(shownWindow("^Prijava$").isEmpty(), StartTimeoutMs);

    // The car is chosen once the lane has been read.
    QString state;
    // The whole lambda runs again on each try, so both clicks are repeated until the dialog
    // appears.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            click(FirstTileButton);
            click(DetailsButton);
            return !(state = shownWindow(StateTitle)).isEmpty();
        }(),
        StartTimeoutMs);
    focusAndKey(state, "Escape");
    QTRY_VERIFY_WITH_TIMEOUT(shownWindow(StateTitle).isEmpty(), StartTimeoutMs);

    // SIGSTOP freezes the server without ending it: its connections stay open but nothing answers,
    // unlike a server that is gone and refuses at once.
    QVERIFY(server.signal(SIGSTOP));
    // Clicked once only, outside the retry: the lane was read before, so this single click must
    // bring the dialog up, however long the wait.
    click(FirstTileButton);
    click(DetailsButton);
    QTRY_VERIFY_WITH_TIMEOUT(!(state = shownWindow(StateTitle)).isEmpty(), StartTimeoutMs);
    focusAndKey(state, "Escape");
    QTRY_VERIFY_WITH_TIMEOUT(shownWindow(StateTitle).isEmpty(), StartTimeoutMs);

    // Once the server answers again the window takes the keypad Enter of the chosen car.
    QVERIFY(server.signal(SIGCONT));
    // The key is sent again on each try, since the window may need a while to recover after the
    // server goes on.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            focusAndKey(window, "KP_Enter");
            return !(state = shownWindow(StateTitle)).isEmpty();
        }(),
        StartTimeoutMs);
    focusAndKey(state, "Escape");
    QTRY_VERIFY_WITH_TIMEOUT(shownWindow(StateTitle).isEmpty(), StartTimeoutMs);
    QCOMPARE(program->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestX11StateOutage)
#include "tst_x11stateoutage.moc"
