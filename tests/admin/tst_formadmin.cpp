#include "admin/dialogenote.h"
#include "admin/dialogsuperadmin.h"
#include "admin/formadmin.h"
#include "admin/formdbmerge.h"
#include "formsysmsg.h"
#include "globals.h"
#include "teststation.h"
#include "util.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

void logIn(bool globalAdmin)
{
    CurrentUser user;
    user.loggedIn = true;
    user.admin = true;
    user.globalAdmin = globalAdmin;
    user.stationAdmin = !globalAdmin;
    setCurrentUser(user);
}

// Waits for the modal dialog that a press runs, notes what it holds and closes it.
class ModalCloser : public QObject
{
public:
    explicit ModalCloser(const QSignalSpy &blocks) : m_blocks(blocks)
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalCloser::closeModal);
        m_timer.start(5);
    }
    bool utilityShown = false;
    bool consoleShown = false;
    bool unitsShown = false;
    int blocksWhileShown = -1;

private:
    void closeModal()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        utilityShown = modal->findChild<FormDbMerge *>() != nullptr;
        consoleShown = qobject_cast<DialogSuperAdmin *>(modal) != nullptr;
        unitsShown = qobject_cast<DialogEnote *>(modal) != nullptr;
        blocksWhileShown = m_blocks.count();
        modal->resize(870, 500);
        modal->close();
    }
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
    void stationUnitsEditorOpens();
    void activityPassedOn();
    void refusedWithoutGlobalRights();
    void grab();
};

void TestFormAdmin::toolsRunModallyWithTheCountdownPaused_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("utility");
    QTest::newRow("DB util") << "pushButtonDBUtil" << true;
    QTest::newRow("SQL") << "pushButtonSql" << false;
}

void TestFormAdmin::toolsRunModallyWithTheCountdownPaused()
{
    QFETCH(QString, button);
    QFETCH(bool, utility);
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    logIn(true);
    FormAdmin hub(nullptr);
    hub.show();
    QSignalSpy blocks(&hub, &FormAdmin::pActBlock);
    for (int press = 0; press < 2; ++press) {
        ModalCloser closer(blocks);
        QTest::mouseClick(hub.findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(closer.utilityShown, utility);
        QCOMPARE(closer.consoleShown, !utility);
        QCOMPARE(closer.blocksWhileShown, 2 * press + 1);
        QCOMPARE(blocks.count(), 2 * press + 2);
        QCOMPARE(blocks.at(2 * press).at(0).toBool(), true);
        QCOMPARE(blocks.at(2 * press + 1).at(0).toBool(), false);
    }
    QCOMPARE(hub.findChildren<QDialog *>().size(), 0);
    // The utility's host window keeps its size for the next run.
    if (utility)
        QVERIFY(QSettings(settingsFileName(), QSettings::IniFormat)
                    .contains(QStringLiteral("FORMDBM/geometry")));
}

void TestFormAdmin::stationUnitsEditorOpens()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    logIn(true);
    FormAdmin hub(nullptr);
    hub.show();
    QSignalSpy blocks(&hub, &FormAdmin::pActBlock);
    ModalCloser closer(blocks);
    QTest::mouseClick(hub.findChild<QPushButton *>(QStringLiteral("pushButtonEnote")),
                      Qt::LeftButton);
    QVERIFY(closer.unitsShown);
    QCOMPARE(closer.blocksWhileShown, 1);
    QCOMPARE(blocks.count(), 2);
}

void TestFormAdmin::activityPassedOn()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    logIn(true);
    FormAdmin hub(nullptr);
    QSignalSpy activity(&hub, &FormAdmin::pAct);
    hub.onPact();
    QCOMPARE(activity.count(), 1);
}

void TestFormAdmin::refusedWithoutGlobalRights()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    logIn(false);
    FormAdmin hub(nullptr);
    QCOMPARE(sysMsgStrip()->currentMessage(), QStringLiteral("Za to nimate pravic!"));
    QVERIFY(!hub.isEnabled());
    hub.show();
    QTRY_VERIFY(!hub.isVisible());

    // On a page of another window only the hub goes.
    QWidget page;
    auto *embedded = new FormAdmin(&page);
    page.show();
    QTRY_VERIFY(embedded->isHidden());
    QVERIFY(page.isVisible());
}

void TestFormAdmin::grab()
{
    TestStation station(TestStation::Field);
    QVERIFY2(station.isReady(), qPrintable(station.errorText()));
    logIn(true);
    FormAdmin hub(nullptr);
    hub.show();
    QVERIFY(hub.grab().save(QDir::temp().filePath(QStringLiteral("formadmin.png"))));
}

QTEST_MAIN(TestFormAdmin)
#include "tst_formadmin.moc"
