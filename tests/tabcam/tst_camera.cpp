/*
 * Tests the camera window, from taking a picture to storing it in the lane row, and the image and
 * video settings dialogs. The camera is a test plugin from the build folder, steered by the
 * ORX_TESTCAM_ environment variables. A fresh field station with a vehicle in slot 4 is made for
 * each test, and a test sets its variables before it makes its Camera. Captures run through the
 * event loop, so their results are waited for and then read back with slotPict(4).
 */
#include "globals.h"
#include "layoutcheck.h"
#include "pictfixtures.h"
#include "pictures.h"
#include "tabcam/camera.h"
#include "tabcam/formtabcam.h"
#include "tabcam/imagesettings.h"
#include "tabcam/videosettings.h"
#include "teststation.h"
#include "util.h"
#include "widgets/prompt.h"

#include <QComboBox>
#include <QDir>
#include <QMenuBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace PictFixtures;

namespace {

// Both picture slots are on, storing as IMG1 and IMG2; the tests rely on these names and on there
// being two slots.
const char Settings[] = R"({"CAM":{"ON":true},"CAM1":{"ON":true,"IMGNAME":"IMG1","IND":0},)"
                        R"("CAM2":{"ON":true,"IMGNAME":"IMG2","IND":1}})";

// ID and REGNO match the row that init() puts into slot 4, where the pictures are then looked for.
QAny laneVehicle()
{
    QAny veh = QAny::fromJson(R"({"ID":4,"REGNO":"LJ 12-ABC","MAKE":"Renault",)"
                              R"("MODEL":"Clio","STATUS":1})");
    veh.insert("TDATE", QString::fromLatin1(EntryTime));
    return veh;
}

} // namespace

// QtTest calls init() and cleanup() around each test and each data row, so rows share no station.
// The cameras are local to the tests and are gone before cleanup() deletes the station they work
// on.
class TestCamera : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void setUpOnceWithSavedDevice();
    void menuBarFollowsLogin();
    void capturesGoToTheAskingSlot_data();
    void capturesGoToTheAskingSlot();
    void pictureTakenMovesNothing();
    void exitWhileCapturing();
    void captureErrorBox();
    void cameraErrorToBanner();
    void imageSettingsDefaultsAndPresets();
    void frameRateMatching();

private:
    std::unique_ptr<Camera> makeCamera();
    std::unique_ptr<TestStation> station;
    // The station's CAMSETT as it was before init() replaced it, for the data row that tests a
    // fresh station's settings.
    QString freshCamSett;
};

void TestCamera::init()
{
    // The environment belongs to the process, so a variable set by one test would still act in the
    // next.
    for (const char *name :
         { "ORX_TESTCAM_SIZE", "ORX_TESTCAM_FAIL", "ORX_TESTCAM_DELAYMS", "ORX_TESTCAM_NOBUFFER" })
        qunsetenv(name);
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    station->setSetting("CAMERA/NAME", "orx-testcam");
    freshCamSett = getLocalConfig("CAMSETT");
    QVERIFY(setLocalConfig("CAMSETT", Settings));
    QVERIFY(putVehicle(4, "LJ 12-ABC", ""));
}

void TestCamera::cleanup()
{
    // The current user is process-wide too and would otherwise stay logged in for the next test.
    setCurrentUser(CurrentUser());
    station.reset();
}

std::unique_ptr<Camera> TestCamera::makeCamera()
{
    // The picture slots may appear only once the event loop runs, so this waits for slot 2, or
    // until the time is up.
    auto camera = std::make_unique<Camera>();
    // The callers check the slot.
    (void)QTest::qWaitFor([&camera] { return camera->pictureSlot(2) != nullptr; }, EventWaitMs);
    return camera;
}

void TestCamera::setUpOnceWithSavedDevice()
{
    auto camera = makeCamera();
    QVERIFY(camera->pictureSlot(2));
    QVERIFY(camera->currentCamera());
    const QList<QAction *> devices = camera->findChild<QMenu *>("menuDevices")->actions();
    QVERIFY(!devices.isEmpty());
    bool listed = false;
    for (QAction *action : devices)
        listed = listed || action->data().toByteArray() == "orx-testcam";
    QVERIFY(listed);
    // A login after the set-up must not build the slots again: there are still two.
    camera->onLogin();
    QCOMPARE(camera->findChildren<FormTabCam *>().size(), 2);
    QVERIFY(QDir(camera->pictureFolder()).exists());
    QVERIFY(camera->currentCamera()->state() != QCamera::ActiveState);
}

void TestCamera::menuBarFollowsLogin()
{
    CurrentUser admin;
    admin.loggedIn = true;
    admin.admin = true;
    setCurrentUser(admin);
    auto camera = makeCamera();
    auto *menuBar = camera->findChild<QMenuBar *>("menubar");
    // isHidden() is asked because the window is not shown here, and isVisible() would be false for
    // any child of it.
    QVERIFY(!menuBar->isHidden());
    setCurrentUser(CurrentUser());
    camera->updateMenuBar();
    QVERIFY(menuBar->isHidden());
    setCurrentUser(admin);
    camera->updateMenuBar();
    QVERIFY(!menuBar->isHidden());
}

void TestCamera::capturesGoToTheAskingSlot_data()
{
    QTest::addColumn<bool>("buffer");
    QTest::addColumn<bool>("freshSettings");
    QTest::newRow("to buffer") << true << false;
    QTest::newRow("to a file") << false << false;
    QTest::newRow("a fresh station's settings") << true << true;
}

// Slot 2 asks: its picture name is stored, stamped at 1000 wide; no photo stays in "slikce".
void TestCamera::capturesGoToTheAskingSlot()
{
    QFETCH(bool, buffer);
    QFETCH(bool, freshSettings);
    // The variable and the settings are in place before the camera is made.
    if (!buffer)
        qputenv("ORX_TESTCAM_NOBUFFER", "1");
    if (freshSettings)
        QVERIFY(setLocalConfig("CAMSETT", freshCamSett));
    auto camera = makeCamera();
    camera->showCamera();
    camera->onSetVehicle(laneVehicle());
    QTest::mouseClick(camera->pictureSlot(2)->findChild<QToolButton *>("toolButtonSave"),
                      Qt::LeftButton);
    QTRY_VERIFY(QAny::fromJson(slotPict(4)).contains("IMG2"));
    const QAny stored = QAny::fromJson(slotPict(4));
    QVERIFY(!stored.contains("IMG1"));
    QCOMPARE(Pictures::decode(stored.value("IMG2").toString()).size(), QSize(1000, 750));
    // The photo file may go later than the picture is stored, so the empty folder is waited for as
    // well.
    QTRY_COMPARE(QDir(camera->pictureFolder()).entryList(QDir::Files), QStringList());
    // Nothing asked for: the next picture is dropped.
    camera->processCapturedImage(7, QImage(64, 48, QImage::Format_RGB32));
    // The whole JSON text is compared, so a picture stored under any name would show.
    QCOMPARE(slotPict(4), stored.toJson());
}

// The work form at the size it has on a station's screen: the title, the viewfinder and the
// picture slots stand where they stood once a picture is taken.
void TestCamera::pictureTakenMovesNothing()
{
    auto camera = makeCamera();
    QVERIFY(camera->pictureSlot(2));
    camera->resize(1040, 690);
    camera->showCamera();
    camera->onSetVehicle(laneVehicle());
    // Places are read only after the layout has come to rest, here and after the capture;
    // otherwise a pending layout pass would look like a move.
    LayoutCheck::settle(camera.get());
    const QStringList parts = { "label", "toolButton", "viewfinder", "FormTabCam" };
    const QStringList before = LayoutCheck::placesOf(camera.get(), parts);
    QTest::mouseClick(camera->pictureSlot(2)->findChild<QToolButton *>("toolButtonSave"),
                      Qt::LeftButton);
    QTRY_VERIFY(QAny::fromJson(slotPict(4)).contains("IMG2"));
    LayoutCheck::settle(camera.get());
    const QStringList after = LayoutCheck::placesOf(camera.get(), parts);
    QVERIFY2(after == before, qPrintable(after.join(", ") + " instead of " + before.join(", ")));
}

void TestCamera::exitWhileCapturing()
{
    // The delay keeps the capture running while close() is called below.
    qputenv("ORX_TESTCAM_DELAYMS", "300");
    auto camera = makeCamera();
    camera->showCamera();
    camera->onSetVehicle(laneVehicle());
    camera->onNeedImage(1);
    camera->close();
    // Closing is put off: the window stays, disabled, until the picture has arrived, and then
    // hides by itself with IMG1 stored.
    QVERIFY(camera->isVisible());
    QVERIFY(!camera->isEnabled());
    QTRY_VERIFY(!camera->isVisible());
    QVERIFY(QAny::fromJson(slotPict(4)).contains("IMG1"));
    // Shown again, the window must be usable, and with no capture running close() takes effect at
    // once.
    camera->showCamera();
    QVERIFY(camera->isEnabled());
    camera->close();
    QVERIFY(!camera->isVisible());
}

void TestCamera::captureErrorBox()
{
    qputenv("ORX_TESTCAM_FAIL", "capture");
    auto camera = makeCamera();
    camera->showCamera();
    camera->onSetVehicle(laneVehicle());
    // The answer is set before the capture, as the box would otherwise wait for a user.
    Prompt::setNextAnswer(QMessageBox::Ok);
    camera->onNeedImage(1);
    // The backend's English text is logged; the box says what failed in Slovenian.
    QTRY_COMPARE(Prompt::lastText(), QString::fromUtf8("Kamera za zajem slike ni dosegljiva."));
    // A failed capture must not count as still running, or this close() would be put off. The row
    // keeps the empty picture text from init().
    camera->close();
    QVERIFY(!camera->isVisible());
    QCOMPARE(slotPict(4), QString());
}

void TestCamera::cameraErrorToBanner()
{
    qputenv("ORX_TESTCAM_FAIL", "start");
    // Made without makeCamera(), which runs the event loop: the error could then be sent before
    // the spy listens.
    auto camera = std::make_unique<Camera>();
    QSignalSpy messages(camera.get(), &Camera::cameraMsg);
    QTRY_VERIFY(messages.size() >= 1);
    QCOMPARE(messages.first().value(0).toString(), QString("Napaka kamere."));
    QCOMPARE(messages.first().value(1).toInt(), 3);
}

void TestCamera::imageSettingsDefaultsAndPresets()
{
    auto camera = makeCamera();
    QCameraImageCapture capture(camera->currentCamera());
    ImageSettings dialog(&capture);
    auto *codecs = dialog.findChild<QComboBox *>("imageCodecBox");
    auto *sizes = dialog.findChild<QComboBox *>("imageResolutionBox");
    QCOMPARE(codecs->itemText(0), QString("Privzeti format slike"));
    QCOMPARE(codecs->itemText(1), QString("jpeg: JPEG image"));
    QCOMPARE(sizes->itemText(0), QString("Privzeta rezolucija"));
    QCOMPARE(sizes->itemText(2), QString("1280x720"));
    QImageEncoderSettings defaults = dialog.chosenImageSettings();
    // With the first entries left chosen, codec and resolution stay unset, which leaves them to
    // the backend.
    QVERIFY(defaults.codec().isEmpty());
    QVERIFY(!defaults.resolution().isValid());

    QImageEncoderSettings preset;
    preset.setCodec("jpeg");
    preset.setResolution(1280, 720);
    preset.setQuality(QMultimedia::HighQuality);
    dialog.presetImageSettings(preset);
    const QImageEncoderSettings chosen = dialog.chosenImageSettings();
    QCOMPARE(chosen.codec(), QString("jpeg"));
    QCOMPARE(chosen.resolution(), QSize(1280, 720));
    QCOMPARE(chosen.quality(), QMultimedia::HighQuality);
    // 333x222 is not in the list, so the earlier choice of 1280x720 stays.
    preset.setResolution(333, 222);
    dialog.presetImageSettings(preset);
    QCOMPARE(dialog.chosenImageSettings().resolution(), QSize(1280, 720));
}

void TestCamera::frameRateMatching()
{
    QComboBox rates;
    rates.addItem("Default");
    rates.addItem("30.00", QVariant(30.0));
    rates.addItem("29.97", QVariant(29.97));
    rates.setCurrentIndex(1);
    // The match must be fine enough to tell 29.97 from 30.00: index 2, not 1.
    VideoSettings::selectFrameRate(&rates, 29.97);
    QCOMPARE(rates.currentIndex(), 2);
    // No entry has 25.0, so the choice stays at index 2, while 0.0 below selects the default
    // entry.
    VideoSettings::selectFrameRate(&rates, 25.0);
    QCOMPARE(rates.currentIndex(), 2);
    VideoSettings::selectFrameRate(&rates, 0.0);
    QCOMPARE(rates.currentIndex(), 0);
}

int main(int argc, char *argv[])
{
    // Set before the application object is made, so that Qt finds the test camera when it looks
    // for plugins.
    qputenv("QT_PLUGIN_PATH", ORX_BINARY_DIR "/tools/orx-testcamera");
    QApplication app(argc, argv);
    TestCamera test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_camera.moc"
