/*
 * Opens the administrator's hub on a test station and presses its tool buttons as a user would,
 * checking what each press runs and what it leaves behind. A press blocks in the tool's own modal
 * event loop, so whatever has to happen meanwhile is set up beforehand as a timer that fires
 * inside that loop and closes the window. The rights are set through LoginFixtures before the hub
 * is built, because its constructor already acts on them. Banner texts are read from the shared
 * strip that sysMsgStrip gives.
 */
#include "admin/dialogenote.h"
#include "admin/dialogsuperadmin.h"
#include "admin/formadmin.h"
#include "admin/formdbmerge.h"
#include "formsysmsg.h"
#include "globals.h"
#include "layoutcheck.h"
#include "loginfixtures.h"
#include "teststation.h"
#include "util.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Waits for the modal dialog that a press runs, notes what it holds and closes it.
class ModalCloser : public QObject
{
public:
    explicit ModalCloser(const QSignalSpy &blocks) : m_blocks(blocks)
    {
        // The press does not return while its dialog is open, so a repeating timer polls from
        // within the dialog's event loop.
        connect(&m_timer, &QTimer::timeout, this, &ModalCloser::closeModal);
        m_timer.start(5);
    }
    // "utility", "console" or "units": the tool the modal window held.
    QString shown;
    QString title;
    // Stays -1 when no modal window was seen, which no real count can equal.
    int blocksWhileShown = -1;

private:
    void closeModal()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // The utility is a widget inside a plain host dialog and has to be searched for; the other
        // two tools are dialogs themselves.
        if (modal->findChild<FormDbMerge *>())
            shown = QStringLiteral("utility");
        else if (qobject_cast<DialogSuperAdmin *>(modal))
            shown = QStringLiteral("console");
        else if (qobject_cast<DialogEnote *>(modal))
            shown = QStringLiteral("units");
        title = modal->windowTitle();
        blocksWhileShown = m_blocks.count();
        modal->resize(870, 500);
        // Closing ends the dialog's event loop and lets the waiting mouse click return.
        modal->close();
    }
    // Held by reference, so the spy must outlive the closer.
    const QSignalSpy &m_blocks;
    QTimer m_timer;
};

} // namespace

class TestFormAdmin : public QObject
{
    Q_OBJECT

private slots:
    void toolsRunModallyWithTheCountdownPaused_data();
    void toolsRunModallyWithTheCountdownPaused();
    void oneUtilityAtATime();
    void utilityAnswersOnItsOwnLine();
    void refusedWithoutGlobalRights();
    void grab();
};

void TestFormAdmin::toolsRunModallyWithTheCountdownPaused_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("title"); // the window's, never the program's name
    QTest::newRow("DB util") << "pushButtonDBUtil" << "utility" << "DB util";
    QTest::newRow("Enote") << "pushButtonEnote" << "units" << "Enote TP";
    QTest::newRow("SQL") << "pushButtonSql" << "console" << "SQL konzola";
}

void TestFormAdmin::toolsRunModallyWithTheCountdownPaused()
{
    QFETCH(QString, button);
    QFETCH(QString, tool);
    QFETCH(QString, title);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(true);
    FormAdmin hub(nullptr);
    hub.show();
    QSignalSpy blocks(&hub, &FormAdmin::pActBlock);
    for (int press = 0; press < 2; ++press) {
        ModalCloser closer(blocks);
        QTest::mouseClick(hub.findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(closer.shown, tool);
        QCOMPARE(closer.title, title);
        // Each press emits one block and one release. The first press sees 1 signal while shown
        // and 2 afterwards, the second 3 and 4.
        QCOMPARE(closer.blocksWhileShown, 2 * press + 1);
        QCOMPARE(blocks.count(), 2 * press + 2);
        QCOMPARE(blocks.at(2 * press).at(0).toBool(), true);
        QCOMPARE(blocks.at(2 * press + 1).at(0).toBool(), false);
    }
    QCOMPARE(hub.findChildren<QDialog *>().size(), 0);
    // The utility's host window keeps its size for the next run.
    if (tool == QLatin1String("utility"))
        QVERIFY(QSettings(settingsFileName(), QSettings::IniFormat)
                    .contains(QStringLiteral("FORMDBM/geometry")));
}

// A second press while the utility is open opens no second utility inside the first one's wait.
void TestFormAdmin::oneUtilityAtATime()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(true);
    FormAdmin hub(nullptr);
    hub.show();
    int utilities = 0;
    // The outer timer fires inside the first utility's wait. It queues the inner one before
    // pressing again, because a second utility would hold that call in its own loop; the inner
    // timer would then run there, count 2 and close both.
    QTimer::singleShot(0, &hub, [&hub, &utilities] {
        QTimer::singleShot(0, &hub, [&hub, &utilities] {
            utilities = hub.findChildren<FormDbMerge *>().size();
            for (QDialog *host : hub.findChildren<QDialog *>())
                host->close();
        });
        hub.on_pushButtonDBUtil_clicked();
    });
    QTest::mouseClick(hub.findChild<QPushButton *>("pushButtonDBUtil"), Qt::LeftButton);
    QCOMPARE(utilities, 1);
    QCOMPARE(hub.findChildren<QDialog *>().size(), 0);
}

// The utility covers the main window and its banner: an answer given while it is open, as the
// refusal of a press by the administrator, stands on the utility's own line.
void TestFormAdmin::utilityAnswersOnItsOwnLine()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(true);
    FormAdmin hub(nullptr);
    hub.show();
    QString answered;
    bool lineShown = false;
    QTimer::singleShot(0, [&] {
        QWidget *host = QApplication::activeModalWidget();
        QVERIFY(host && host->findChild<FormDbMerge *>());
        // Called for its refusal: with the administrator logged in it returns false and gives the
        // answer read below.
        QVERIFY(!checkNotAdmin());
        auto *line = host->findChild<QLabel *>(QStringLiteral("labelAnswer"));
        if (line) {
            // Copied while the window is open, as the checks after the press run once it has
            // closed.
            answered = line->text();
            lineShown = line->isVisible();
        }
        host->resize(LayoutCheck::stationDialogSize());
        LayoutCheck::settle(host);
        QVERIFY(LayoutCheck::saveScreen(host, QStringLiteral("dbutil-answer")));
        host->close();
    });
    QTest::mouseClick(hub.findChild<QPushButton *>("pushButtonDBUtil"), Qt::LeftButton);
    QCOMPARE(answered, QStringLiteral("Administrator je prijavljen!"));
    QVERIFY(lineShown);
}

void TestFormAdmin::refusedWithoutGlobalRights()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(false);
    FormAdmin hub(nullptr);
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Za to nimate pravic!"));
    QVERIFY(!hub.isEnabled());
    hub.show();
    // The refusal and the disabling are there straight after construction; the hiding may need the
    // event loop, hence the retrying check.
    QTRY_VERIFY(!hub.isVisible());

    // On a page of another window only the hub goes.
    QWidget page;
    // Owned by the page, which deletes it at the end of the test.
    auto *embedded = new FormAdmin(&page);
    page.show();
    QTRY_VERIFY(embedded->isHidden());
    QVERIFY(page.isVisible());
}

void TestFormAdmin::grab()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    LoginFixtures::setAdministrator(true);
    FormAdmin hub(nullptr);
    hub.show();
    QVERIFY(hub.grab().save(QDir::temp().filePath(QStringLiteral("formadmin.png"))));
}

QTEST_MAIN(TestFormAdmin)
#include "tst_formadmin.moc"
