/*
 * Runs the service form against a test station and plays the tablet over a real TCP connection.
 * Before each test a fresh station gets a free port in its settings, and the form built afterwards
 * is expected to listen there. The tests then check that the service lives as long as the form,
 * and which requests end up in its tree.
 */
#include "TabSer/cliservice.h"
#include "TabSer/formserservice.h"
#include "TabSer/xnetrpc2.h"
#include "tabletpeer.h"
#include "teststation.h"
#include "testsupport.h"

#include <QTcpSocket>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

class TestFormSerService : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void serviceRunsWhileFormExists();
    void newestFiftyRequests();
    void hiddenFormOrOtherMethodsAddNothing();

private:
    bool portListens() const;

    std::unique_ptr<TestStation> station;
    quint16 port = 0;
};

void TestFormSerService::init()
{
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    port = TestSupport::freeTcpPort();
    station->setSetting(QStringLiteral("TABSER/PORT"), port);
}

void TestFormSerService::cleanup()
{
    // Objects waiting in deleteLater() are destroyed here, while the station still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    station.reset();
}

bool TestFormSerService::portListens() const
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(EventWaitMs);
}

void TestFormSerService::serviceRunsWhileFormExists()
{
    auto form = std::make_unique<FormSerService>();
    QVERIFY(cliController());
    QVERIFY(portListens());
    form.reset();
    QVERIFY(!cliController());
    QVERIFY(!portListens());
}

void TestFormSerService::newestFiftyRequests()
{
    FormSerService form;
    form.resize(1280, 800);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TabletPeer tablet;
    QVERIFY(tablet.connectTo(port));
    QVERIFY(tablet.signIn());
    // One request more than the tree keeps: after 51 calls, number 1 must have dropped out.
    for (int i = 1; i <= 51; ++i)
        tablet.call("GetPodatkiCli",
                    QAny::fromJson(QString(R"({"REGNO":"LJ %1-AB","N":%1})").arg(i)));

    auto *tree = form.findChild<QTreeWidget *>("treeWidget");
    QCOMPARE(tree->topLevelItemCount(), 50);
    // The newest request is on top, so row 0 holds N = 51 and row 49 holds N = 2.
    for (int row : { 0, 49 }) {
        QTreeWidgetItem *item = tree->topLevelItem(row);
        QCOMPARE(item->text(0), QString("REQ"));
        QTreeWidgetItem *number = nullptr;
        for (int c = 0; c < item->childCount(); ++c) {
            if (item->child(c)->text(0) == "N")
                number = item->child(c);
        }
        // A parameter's value is the single child of the item that carries its name.
        QVERIFY(number && number->childCount() == 1);
        QCOMPARE(number->child(0)->text(0), QString::number(51 - row));
    }
    // Depth 1 also opens the parameter items, so the picture shows their values.
    tree->expandToDepth(1);
    QVERIFY(form.grab().save(QDir(ORX_BINARY_DIR).filePath("formserservice.png")));
}

void TestFormSerService::hiddenFormOrOtherMethodsAddNothing()
{
    FormSerService form;
    auto *tree = form.findChild<QTreeWidget *>("treeWidget");
    TabletPeer tablet;
    QVERIFY(tablet.connectTo(port));
    QVERIFY(tablet.signIn());
    // The form exists but has not been shown yet, so even the listed method adds no row.
    tablet.call("GetPodatkiCli", QAny::fromJson(R"({"REGNO":"NM 1"})"));
    QCOMPARE(tree->topLevelItemCount(), 0);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The form is visible now, so only the method name can keep these calls out.
    tablet.call("GetSifrantCli", QAny::fromJson(R"({"REGNO":"NM 2"})"));
    tablet.call("GetVehicles");
    QCOMPARE(tree->topLevelItemCount(), 0);
}

QTEST_MAIN(TestFormSerService)
#include "tst_formserservice.moc"
