/*
 * Drives the camera view against a test station and checks which panes it opens, what a saved
 * frame writes back and where its window comes up. The cameras come from one JSON text stored
 * under CAMSETT, so a test that needs cameras stores it before it builds the view. The station is
 * made anew before each test row and dropped after it. Frames are sent by clicking the pane's own
 * button, and the outcome is read back from the stored setting, not from the view.
 */
#include "globals.h"
#include "otherworkstation.h"
#include "teststation.h"
#include "util.h"
#include "video/formcam.h"
#include "video/formvideo.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Cameras 1..8 named KAMERA<n>, on as listed; nothing answers at their address.
QString settings(const QList<int> &on)
{
    QAny record(QAny::Hash);
    // The shared entry CAM is on whatever the list holds, so a test switches single cameras and
    // nothing else.
    record["CAM"].insert("ON", QAny(true));
    for (int n = 1; n <= 8; ++n) {
        QAny entry(QAny::Hash);
        entry.insert("ON", QAny(on.contains(n)));
        entry.insert("CAMNAME", QStringLiteral("KAMERA%1").arg(n));
        // Odd cameras get IMG1 and even ones IMG2: n = 3 gives 2 - 1 = 1, n = 4 gives 2 - 0 = 2.
        entry.insert("IMGNAME", QStringLiteral("IMG%1").arg(2 - n % 2));
        entry.insert("CAMADR", QStringLiteral("http://127.0.0.1:9/snap.jpg"));
        entry.insert("PSIZE", QAny(100));
        record.insert(QStringLiteral("CAM%1").arg(n), entry);
    }
    return record.toJson();
}

// Builds the window around a view as its openers do, shows it and hands it to the check; the
// view is deleted, and so writes its settings, before the window goes.
void openWindow(const std::function<void(QDialog &)> &check)
{
    // A failed QVERIFY returns from this helper alone: the check is then skipped, the caller goes
    // on, and the window deletes the view as its child.
    QDialog window;
    auto *layout = new QHBoxLayout(&window);
    auto *view = new FormVideo(&window, 0, false);
    // The view has its size and place once it is built; the window takes both before it is shown,
    // so the check sees them as an opener would.
    window.resize(view->size());
    window.move(view->pos());
    layout->addWidget(view);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    check(window);
    window.hide();
    delete view;
}

QString paneName(FormCam *pane)
{
    // A missing pane reads as an empty name, so a table row can expect "" for a camera that is
    // off.
    return pane ? pane->findChild<QLabel *>("labelName")->text() : QString();
}

} // namespace

class TestFormVideo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { station.reset(); }
    void kinds_data();
    void kinds();
    void emptySettingsNoPanes();
    void frameWritesOnlyItsEntry();
    void frameKeepsOtherWorkstationsChange_data() { addEditionRows(); }
    void frameKeepsOtherWorkstationsChange();
    void showOnePane();
    void windowOpensAsLeft_data();
    void windowOpensAsLeft();

private:
    // Made by init() for each row; a test that needs another edition replaces it.
    std::unique_ptr<TestStation> station;
};

void TestFormVideo::init()
{
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    station->setSetting("NETCAM/RETRYMS", 60000);
}

void TestFormVideo::kinds_data()
{
    // Kind k shows cameras 2k + 1 and 2k + 2, so kind 2 shows KAMERA5 and KAMERA6. Kind 5 has no
    // such pair among the eight and falls back to that of kind 0.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("on");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    const QList<int> all { 1, 2, 3, 4, 5, 6, 7, 8 };
    QTest::newRow("cars") << 0 << all << "KAMERA1"
                          << "KAMERA2";
    QTest::newRow("trucks") << 1 << all << "KAMERA3"
                            << "KAMERA4";
    QTest::newRow("motorcycles") << 2 << all << "KAMERA5"
                                 << "KAMERA6";
    QTest::newRow("plates") << 3 << all << "KAMERA7"
                            << "KAMERA8";
    QTest::newRow("kind 5 as cars") << 5 << all << "KAMERA1"
                                    << "KAMERA2";
    // One camera of a pair may be off: the other keeps its own place and does not move into the
    // empty one.
    QTest::newRow("truck rear off") << 1 << QList<int> { 3 } << "KAMERA3"
                                    << "";
    QTest::newRow("car front off") << 0 << QList<int> { 2 } << ""
                                   << "KAMERA2";
}

void TestFormVideo::kinds()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, on);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QVERIFY(setLocalConfig("CAMSETT", settings(on)));
    FormVideo video(nullptr, kind, false);
    QCOMPARE(paneName(video.firstPane()), first);
    QCOMPARE(paneName(video.secondPane()), second);
    // The view is never shown here, so isVisible() would be false in any case; isVisibleTo() tells
    // whether the box would appear with its view.
    QVERIFY(!video.findChild<QGroupBox *>("groupBoxShow")->isVisibleTo(&video));
}

void TestFormVideo::emptySettingsNoPanes()
{
    {
        // The inner block destroys the view before the setting is read, so a write made on its way
        // out would show as well.
        FormVideo video(nullptr, 0, true);
        QVERIFY(!video.firstPane());
        QVERIFY(!video.secondPane());
    }
    QCOMPARE(getLocalConfig("CAMSETT"), QString());
}

// Pane 2 of the motorcycles sends its frame: CAM6 takes it, every other entry stays as stored,
// and the view's own mode is no setting.
void TestFormVideo::frameWritesOnlyItsEntry()
{
    // Cameras 7 and 8 are off, yet their entries are compared below like the rest: a save must not
    // drop cameras that are not in use.
    const QString before = settings({ 1, 2, 3, 4, 5, 6 });
    QVERIFY(setLocalConfig("CAMSETT", before));
    FormVideo video(nullptr, 2, true);
    QVERIFY(video.secondPane());
    QTest::mouseClick(video.secondPane()->findChild<QToolButton *>("toolButtonSave_2"),
                      Qt::LeftButton);
    const QAny stored = QAny::fromJson(getLocalConfig("CAMSETT"));
    const QAny original = QAny::fromJson(before);
    for (const QString &key : original.keys())
        if (key != "CAM6")
            QVERIFY2(stored.value(key) == original.value(key), qPrintable(key));
    QVERIFY(!stored.value("CAM6").contains("CONFIG"));
    // settings() writes no W, so an integer here shows that the frame has arrived.
    QCOMPARE(stored.value("CAM6").value("W").type(), QAny::Integer);
    // The name was there before the save: the frame is added to the entry and does not replace it.
    QCOMPARE(stored.value("CAM6").value("CAMNAME").toString(), QString("KAMERA6"));
}

// Another workstation stores a camera's address after this view read the settings: the frame
// sent here is written over the settings as they are then, and the address stays.
void TestFormVideo::frameKeepsOtherWorkstationsChange()
{
    QFETCH(int, edition);
    // The station from init() goes first; assigning the new one directly would build it while the
    // old one still stood.
    station.reset();
    station = std::make_unique<TestStation>(TestStation::Edition(edition));
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    QVERIFY(setLocalConfig("CAMSETT", settings({ 5, 6 })));
    FormVideo video(nullptr, 2, true);
    QVERIFY(video.secondPane());
    QAny changed = QAny::fromJson(getLocalConfig("CAMSETT")).clone();
    changed["CAM1"].insert("CAMADR", QStringLiteral("http://127.0.0.1:8/drugi.jpg"));
    OtherWorkstation other(*station);
    QVERIFY(other.exec(QStringLiteral("update orxL.config set VALUE=? where KEY='CAMSETT'"),
                       { changed.toJson() }));
    QTest::mouseClick(video.secondPane()->findChild<QToolButton *>("toolButtonSave_2"),
                      Qt::LeftButton);
    const QAny stored = QAny::fromJson(getLocalConfig("CAMSETT"));
    // The view read this address with port 9. Had it written back its own copy of the settings,
    // port 9 would stand here again.
    QCOMPARE(stored.value("CAM1").value("CAMADR").toString(),
             QStringLiteral("http://127.0.0.1:8/drugi.jpg"));
    QCOMPARE(stored.value("CAM6").value("W").type(), QAny::Integer);
}

void TestFormVideo::showOnePane()
{
    QVERIFY(setLocalConfig("CAMSETT", settings({ 1, 2 })));
    FormVideo video(nullptr, 0, true);
    video.show();
    auto *group = video.findChild<QGroupBox *>("groupBoxShow");
    QVERIFY(group->isVisible());
    // The radio button is set before the group is checked, so the pane to keep is already chosen
    // when the group hides the other.
    video.findChild<QRadioButton *>("radioButton2")->setChecked(true);
    group->setChecked(true);
    QVERIFY(!video.firstPane()->isVisible());
    QVERIFY(video.secondPane()->isVisible());
    // Unchecking the group brings both panes back, although radioButton2 stays chosen.
    group->setChecked(false);
    QVERIFY(video.firstPane()->isVisible());
    QVERIFY(video.secondPane()->isVisible());
}

void TestFormVideo::windowOpensAsLeft_data()
{
    QTest::addColumn<QSize>("saved");
    QTest::addColumn<bool>("restored");
    // A default QSize is not valid, so the test stores neither place nor size for this row.
    QTest::newRow("nothing saved") << QSize() << false;
    QTest::newRow("saved within the screen") << QSize(500, 400) << true;
    // This row needs a screen smaller than 2000 x 1500; on a larger one the saved size would fit
    // and be restored.
    QTest::newRow("saved on a larger screen") << QSize(2000, 1500) << false;
}

// The window opens at the place it was left when that fits the screen, else filling it; it
// opens again at the size it was left, not smaller by its margins.
void TestFormVideo::windowOpensAsLeft()
{
    QFETCH(QSize, saved);
    QFETCH(bool, restored);
    if (saved.isValid()) {
        station->setSetting("FORMVIDEO/pos", QPoint(50, 60));
        station->setSetting("FORMVIDEO/size", saved);
    }
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The filling size is 8 less in width and 33 less in height than the free area: 800 x 600
    // gives 792 x 567.
    const QSize filled = screen.size() - QSize(8, 33);
    QSize left;
    openWindow([&](QDialog &window) {
        QCOMPARE(window.size(), restored ? saved : filled);
        QCOMPARE(window.pos(), restored ? QPoint(50, 60) : screen.topLeft());
        // The window is left at a size that is neither the saved nor the filling one, so the
        // second opening can get it only from what the first wrote. From 500 x 400 it becomes 480
        // x 390.
        window.resize(window.size() - QSize(20, 10));
        left = window.size();
    });
    openWindow([&](QDialog &window) { QCOMPARE(window.size(), left); });
}

QTEST_MAIN(TestFormVideo)
#include "tst_formvideo.moc"
