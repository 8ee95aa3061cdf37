#include "loginfixtures.h"
#include "registerfixtures.h"
#include "teststation.h"
#include "testsupport.h"
#include "vehfixtures.h"

#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "mainwindow.h"
#include "mrvl/formmrvl.h"
#include "pregledi/dialogtestendwar.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formpregledi.h"
#include "vozutil/formdocuedit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace RegisterFixtures;

namespace {

const char Password[] = "geslo12";

template<class T> T *child(QWidget *form, const char *name)
{
    return form->findChild<T *>(QLatin1String(name));
}

QAny slotRow(int id)
{
    return dbAccess()
        ->query(QStringLiteral("select REGNO, STATUS, RECTYPE from orxR.vintest where ID=?"),
                { id })
        .value(0);
}

// Plays a scenario of the lane simulator on the slot holding the registration.
bool playScenario(quint16 serverPort, const QString &regno, const char *scenario)
{
    QProcess sim;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORXDBSERVER_LOGIN"),
                       QLatin1String(DbServerFixture::login()));
    sim.setProcessEnvironment(environment);
    sim.start(TestSupport::toolPath(QStringLiteral("orx-lane-sim")),
              { QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(serverPort),
                QStringLiteral("--regno"), regno, QStringLiteral("--interval"), QStringLiteral("0"),
                QStringLiteral(ORX_SOURCE_DIR "/tools/orx-lane-sim/scenarios/")
                    + QLatin1String(scenario) });
    return sim.waitForFinished(30000) && sim.exitCode() == 0;
}

// Runs the action on the first dialog of the type that becomes modal.
template<class T> void answerModal(QObject *owner, std::function<void(T *)> action)
{
    auto *poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            action(dialog);
        }
    });
    poll->start(10);
}

} // namespace

class TestMrvlRoad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keys();
    void road();
    void samePlateAgain();

private:
    MainWindow *startWindow();
    // Register page F1, F2 and F3 for LJAB123; false when F3 was not enabled.
    static bool putFromRegister(FormMrvl *page);

    std::unique_ptr<TestStation> station;
    std::unique_ptr<RegisterServiceProcess> service;
    QTemporaryDir recordDir;
};

void TestMrvlRoad::init()
{
    station = std::make_unique<TestStation>(TestStation::Network);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    service = std::make_unique<RegisterServiceProcess>();
    QVERIFY(service->start({ "--record", recordDir.path() }));
    QVERIFY(useService(service->port));
    QVERIFY(LoginFixtures::addInspector(QStringLiteral("Janez"), QStringLiteral("Novak"),
                                        QLatin1String(Password)));
}

void TestMrvlRoad::cleanup()
{
    station.reset();
    service.reset();
}

MainWindow *TestMrvlRoad::startWindow()
{
    MainWindow *window = mainWindow();
    window->show();
    LoginFixtures::logInWhenAsked(QLatin1String(Password));
    window->showForm();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    return window;
}

// The workstation's F1 to F4 act while no module page is shown, the register page's own while
// it is.
void TestMrvlRoad::keys()
{
    MainWindow *window = startWindow();
    QVERIFY(window);
    auto *page = window->findChild<FormMrvl *>();
    QVERIFY(page);
    QCOMPARE(formMrvl(), static_cast<MrvlPage *>(page));
    QWidget *view = window->formPregledi()->workForm(FormPregledi::FormMrvlView);
    QVERIFY(view);
    window->formPregledi()->onShowVehData(VehFixtures::carInSlot(1));

    QTest::keyClick(window, Qt::Key_F1);
    QVERIFY(view->isVisible());
    QTest::keyClick(window, Qt::Key_F1);
    QVERIFY(!view->isVisible());

    // A button's own key clicks it a moment later, as a pressed button would.
    QTest::keyClick(window, Qt::Key_F5);
    QTRY_VERIFY(page->isVisible());
    child<QTabWidget>(page, "tabWidget")->setCurrentIndex(0);
    child<QLineEdit>(page, "lineEditReg")->setText(QStringLiteral("LJAB123"));
    QTest::keyClick(window, Qt::Key_F1);
    QTRY_COMPARE(child<QLineEdit>(page, "lineEditMrvlId")->text(), QStringLiteral("1001"));
    QVERIFY(!view->isVisible());
    // The service's wait dialog has come and gone; the window is the active one again.
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F4);
    QTRY_COMPARE(child<QLineEdit>(page, "lineEditMrvlId")->text(), QString());

    QTest::keyClick(window, Qt::Key_F5);
    QTRY_VERIFY(!page->isVisible());
    QTest::keyClick(window, Qt::Key_F1);
    QVERIFY(view->isVisible());
}

// From the register onto the lane, measured, closed and sent back.
void TestMrvlRoad::road()
{
    MainWindow *window = startWindow();
    QVERIFY(window);
    auto *page = window->findChild<FormMrvl *>();
    page->show();
    child<QTabWidget>(page, "tabWidget")->setCurrentIndex(0);
    child<QLineEdit>(page, "lineEditReg")->setText(QStringLiteral("LJAB123"));
    child<QPushButton>(page, "pushButtonGetVozilo")->click();
    child<QPushButton>(page, "pushButtonGetZapisnik")->click();
    auto *intoLane = child<QToolButton>(page->docuEdit, "toolButtonPreg");
    QVERIFY(intoLane->isEnabled());
    intoLane->click();
    QAny row = slotRow(1);
    QCOMPARE(row.value(QStringLiteral("REGNO")).toString(), QStringLiteral("LJAB123"));
    QCOMPARE(row.value(QStringLiteral("RECTYPE")).toLongLong(), 2);
    QCOMPARE(child<QLineEdit>(page, "lineEditMrvlId")->text(), QString());

    QVERIFY(playScenario(station->serverPort(), QStringLiteral("LJAB123"), "car-pass.json"));
    DialogTestStat dialog(nullptr, 1, 1);
    dialog.onSledStatus(true, dialog.vehicle());
    answerModal<DialogTestEndWar>(&dialog, [](DialogTestEndWar *warnings) {
        QTest::mouseClick(warnings->findChild<QToolButton *>("toolButtonOK"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(&dialog, "pushButtonEnd"), Qt::LeftButton);
    QVERIFY(slotRow(1).value(QStringLiteral("STATUS")).toLongLong() > 1);
    auto *send = child<QPushButton>(&dialog, "pushButtonMrvl");
    QCOMPARE(send->text(), QStringLiteral("F2 Pošlji v MRVL (2)"));
    QVERIFY(send->isEnabled());
    QTest::mouseClick(send, Qt::LeftButton);
    QCOMPARE(slotRow(1).value(QStringLiteral("RECTYPE")).toLongLong(), 4);

    const QStringList sent = QDir(recordDir.path()).entryList({ QStringLiteral("sent-*.json") });
    QCOMPARE(sent.size(), 1);
    QFile file(QDir(recordDir.path()).filePath(sent.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(record.value("ids").toString(), QStringLiteral("1001"));
    const QString xml = record.value("xmlfs").toString();
    QVERIFY2(xml.contains("<os1_L>300</os1_L>"), qPrintable(xml));
}

bool TestMrvlRoad::putFromRegister(FormMrvl *page)
{
    page->show();
    child<QTabWidget>(page, "tabWidget")->setCurrentIndex(0);
    child<QLineEdit>(page, "lineEditReg")->setText(QStringLiteral("LJAB123"));
    child<QPushButton>(page, "pushButtonGetVozilo")->click();
    child<QPushButton>(page, "pushButtonGetZapisnik")->click();
    auto *intoLane = child<QToolButton>(page->docuEdit, "toolButtonPreg");
    if (!intoLane->isEnabled())
        return false;
    intoLane->click();
    return true;
}

// Closed and stored, the same plate put on the lane again from the register page starts a new
// inspection, and the banner says where it went; while it is on the lane, a further put is
// refused, said so, and the lane stays as it was.
void TestMrvlRoad::samePlateAgain()
{
    MainWindow *window = startWindow();
    QVERIFY(window);
    auto *page = window->findChild<FormMrvl *>();
    QVERIFY(putFromRegister(page));
    QVERIFY(playScenario(station->serverPort(), QStringLiteral("LJAB123"), "car-pass.json"));
    {
        DialogTestStat dialog(nullptr, 1, 1);
        dialog.onSledStatus(true, dialog.vehicle());
        answerModal<DialogTestEndWar>(&dialog, [](DialogTestEndWar *warnings) {
            QTest::mouseClick(warnings->findChild<QToolButton *>("toolButtonOK"), Qt::LeftButton);
        });
        QVERIFY(dialog.findChild<QPushButton *>("pushButtonEnd")->isEnabled());
        QTest::mouseClick(child<QPushButton>(&dialog, "pushButtonEnd"), Qt::LeftButton);
        QVERIFY(slotRow(1).value(QStringLiteral("STATUS")).toLongLong() > 1);
        QVERIFY(dialog.saveVeh());
    }
    QCOMPARE(slotRow(1).value(QStringLiteral("REGNO")).toString(), QString());

    FormSysMsg *banner = sysMsgStrip();
    banner->onClearMsg();
    QVERIFY(putFromRegister(page));
    const QAny again
        = dbAccess()->query(QStringLiteral("select * from orxR.vintest where REGNO='LJAB123'"));
    QCOMPARE(again.size(), 1);
    const QAny row = again.value(0);
    QCOMPARE(row.value(QStringLiteral("STATUS")).toLongLong(), 1);
    QCOMPARE(row.value(QStringLiteral("REPNO")).toString(), QString());
    QVERIFY(row.value(QStringLiteral("BRKSTAT")).toLongLong() <= 0);
    QCOMPARE(dbAccess()
                 ->query(QStringLiteral("select ID from orxR.testres where REGNO='LJAB123'"))
                 .size(),
             1);
    QVERIFY(banner->holdsMessage(QStringLiteral("Vozilo LJAB123 je v pregledu na mestu 1.")));

    // On the lane already: refused, said so, the lane unchanged.
    const QString before
        = dbAccess()->query(QStringLiteral("select * from orxR.vintest order by ID")).toJson();
    putFromRegister(page);
    QVERIFY(banner->holdsMessage(QString::fromUtf8("Vozilo je že v pregledu!")));
    QCOMPARE(dbAccess()->query(QStringLiteral("select * from orxR.vintest order by ID")).toJson(),
             before);
}

QTEST_MAIN(TestMrvlRoad)
#include "tst_mrvlroad.moc"
