#include "programrun.h"
#include "testsupport.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

// The whole program on the test's own Xvfb without a window manager: the login typed by
// xdotool, then the module keys, with no click and no window activated by the test.
namespace {

using namespace ProgramRun;

const int StartTimeoutMs = EventWaitMs;
const char *const InspectorPassword = "demo1234";

// The pixels of a checked module button (light blue) in the window's left quarter, where the
// module tool bar is.
int checkedButtonPixels(const QString &window)
{
    const QImage image
        = QGuiApplication::primaryScreen()->grabWindow(WId(window.toULongLong())).toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width() / 4; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += pixel.blue() > 200 && pixel.green() > 150 && pixel.red() < 150 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class TestX11StartLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void moduleKeysActAfterTypedLogin_data();
    void moduleKeysActAfterTypedLogin();
};

void TestX11StartLogin::initTestCase()
{
    ORX_REQUIRE_X11(ProgramRun::X11Windows::Test);
}

void TestX11StartLogin::moduleKeysActAfterTypedLogin_data()
{
    QTest::addColumn<bool>("field");
    QTest::addColumn<bool>("enter"); // else the login comes on the typing pause
    QTest::newRow("network edition, Enter") << false << true;
    QTest::newRow("network edition, typing pause") << false << false;
    QTest::newRow("field edition, Enter") << true << true;
    QTest::newRow("field edition, typing pause") << true << false;
}

// F5 opens the register page and closes it, F6 opens the record list: the module button pressed
// shows checked.
void TestX11StartLogin::moduleKeysActAfterTypedLogin()
{
    QFETCH(bool, field);
    QFETCH(bool, enter);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString station = folder.filePath(QStringLiteral("station"));
    ChildProcess server;
    QVERIFY(setUpStation(server, station, InspectorPassword, field));
    ChildProcess program;
    QVERIFY(startProgram(program, station));

    QString login;
    QTRY_VERIFY_WITH_TIMEOUT(!(login = shownWindow("^Prijava$")).isEmpty(), StartTimeoutMs);
    // The login takes the focus itself.
    QTRY_COMPARE_WITH_TIMEOUT(xdotool({ QStringLiteral("getwindowfocus") }), login, StartTimeoutMs);
    xdotool({ QStringLiteral("type"), QLatin1String(InspectorPassword) });
    if (enter)
        xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
    QString window;
    QTRY_VERIFY_WITH_TIMEOUT(!(window = shownWindow("verzija$")).isEmpty(), StartTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(shownWindow("^Prijava$").isEmpty(), StartTimeoutMs);
    QCOMPARE(checkedButtonPixels(window), 0);

    xdotool({ QStringLiteral("key"), QStringLiteral("F5") });
    QTRY_VERIFY_WITH_TIMEOUT(checkedButtonPixels(window) > 0, StartTimeoutMs);
    xdotool({ QStringLiteral("key"), QStringLiteral("F5") });
    QTRY_COMPARE_WITH_TIMEOUT(checkedButtonPixels(window), 0, StartTimeoutMs);
    xdotool({ QStringLiteral("key"), QStringLiteral("F6") });
    QTRY_VERIFY_WITH_TIMEOUT(checkedButtonPixels(window) > 0, StartTimeoutMs);
    QCOMPARE(program->state(), QProcess::Running);
}

QTEST_MAIN(TestX11StartLogin)
#include "tst_x11startlogin.moc"
