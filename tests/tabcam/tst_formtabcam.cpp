/*
 * Tests the camera picture form against a test station that init() builds anew for each row. A
 * test first stores vehicle 6 with or without pictures, then builds the form from camSett(),
 * selects a vehicle and in most cases hands over a captured image. The outcome is read back from
 * the stored picture record, from the log, and from the form's Save button and overwrite box,
 * which are found by object name. The order matters: the row has to be stored before the vehicle
 * is selected.
 */
#include "globals.h"
#include "pictfixtures.h"
#include "pictures.h"
#include "tabcam/formtabcam.h"
#include "teststation.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace PictFixtures;

namespace {

// Settings of camera 2, whose pictures are kept under the key IMG2. IND gives the 2 in the header
// and in needImage, and TSIZE 5 differs from the 30 points that captureStoredScaled() expects.
QAny camSett()
{
    return QAny::fromJson(R"({"IND":2,"IMGNAME":"IMG2","TSIZE":5,"LCOLOR":"#00FF00"})");
}

// ID and REGNO are the ones most tests pass to putVehicle(), so the selected vehicle matches the
// stored row; only the status varies.
QAny vehicle(int status)
{
    QAny veh = QAny::fromJson(R"({"ID":6,"REGNO":"MB 7-XY"})");
    veh.insert("STATUS", QAny(status));
    veh.insert("TDATE", QString::fromLatin1(EntryTime));
    return veh;
}

// A plain blue image with a green value of 40, so a pixel above 180 in green must come from the
// stamp.
QImage capture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 40, 160));
    return image;
}

} // namespace

class TestFormTabCam : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { station.reset(); }
    void saveStates_data();
    void saveStates();
    void captureStoredScaled_data();
    void captureStoredScaled();
    void otherSlotKept();
    void failedStoreStaysSaveable();
    void nullCaptureStoresNothing();
    void storedPictureBeforeLayout();
    void storedRecordShowsNoSlotPicture();
    void missingPictureNameIsNamed();

private:
    std::unique_ptr<TestStation> station;
};

void TestFormTabCam::init()
{
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
}

void TestFormTabCam::saveStates_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<bool>("overwriteShown");
    // Status 1 is the one that allows saving: a free slot enables Save at once, a filled one asks
    // for the overwrite box first. With 2 or 3 neither is offered.
    QTest::newRow("in inspection, none") << 1 << false << true << false;
    QTest::newRow("in inspection, stored") << 1 << true << false << true;
    QTest::newRow("closed, stored") << 2 << true << false << false;
    QTest::newRow("closed, none") << 3 << false << false << false;
}

void TestFormTabCam::saveStates()
{
    QFETCH(int, status);
    QFETCH(bool, stored);
    QFETCH(bool, saveEnabled);
    QFETCH(bool, overwriteShown);
    QVERIFY(putVehicle(6, "MB 7-XY", stored ? twoPictures() : QString()));
    FormTabCam slot(nullptr, camSett());
    QCOMPARE(slot.findChild<QLabel *>("labelHdr")->text(), QString("Slika 2"));
    slot.onVehSelected(vehicle(status));
    auto *save = slot.findChild<QToolButton *>("toolButtonSave");
    auto *overwrite = slot.findChild<QCheckBox *>("checkBoxOverW");
    QCOMPARE(save->isEnabled(), saveEnabled);
    QCOMPARE(!overwrite->isHidden(), overwriteShown);
    if (overwriteShown) {
        // Ticking the box is what frees Save. The click then asks for one image, with the camera
        // number 2 from IND.
        overwrite->setChecked(true);
        QVERIFY(save->isEnabled());
        QSignalSpy asked(&slot, &FormTabCam::needImage);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first().toInt(), 2);
    }
}

void TestFormTabCam::captureStoredScaled_data()
{
    QTest::addColumn<QSize>("captured");
    QTest::addColumn<QSize>("stored");
    // The width becomes 1000 and the height follows: 480 * 1000 / 640 = 750, and 720 * 1000 / 1280
    // = 562.5, cut to 562.
    QTest::newRow("640x480 enlarged") << QSize(640, 480) << QSize(1000, 750);
    QTest::newRow("1280x720") << QSize(1280, 720) << QSize(1000, 562);
}

void TestFormTabCam::captureStoredScaled()
{
    QFETCH(QSize, captured);
    QFETCH(QSize, stored);
    QVERIFY(putVehicle(6, "MB 7-XY", ""));
    FormTabCam slot(nullptr, camSett());
    slot.onVehSelected(vehicle(1));
    slot.addOverlay(capture(captured.width(), captured.height()));
    const QImage picture = Pictures::decode(QAny::fromJson(slotPict(6)).value("IMG2").toString());
    QCOMPARE(picture.size(), stored);
    // Stamped in green at 30 points whatever TSIZE says: the band is 60 high.
    int stampRows = 0;
    // Searches the right half, from column 500, for green pixels. stampRows ends as the lowest row
    // with one, plus 1, and stays 0 without a stamp, which the lower bound of 20 rejects.
    for (int row = 0; row < picture.height(); ++row)
        for (int column = picture.width() / 2; column < picture.width(); ++column)
            if (qGreen(picture.pixel(column, row)) > 180
                && qRed(picture.pixel(column, row)) < 100) {
                stampRows = row + 1;
                break;
            }
    QVERIFY2(stampRows > 20 && stampRows <= 60, qPrintable(QString::number(stampRows)));
    // The slot now counts as filled, as in the stored row of saveStates().
    QVERIFY(!slot.findChild<QCheckBox *>("checkBoxOverW")->isHidden());
    QVERIFY(!slot.findChild<QToolButton *>("toolButtonSave")->isEnabled());
}

void TestFormTabCam::otherSlotKept()
{
    QVERIFY(putVehicle(6, "MB 7-XY", twoPictures()));
    FormTabCam slot(nullptr, camSett());
    slot.onVehSelected(vehicle(1));
    slot.addOverlay(capture(320, 240));
    const QAny after = QAny::fromJson(slotPict(6));
    // Both pictures share one record, so a store has to replace IMG2 and carry IMG1 over
    // unchanged.
    QCOMPARE(after.value("IMG1").toString(),
             QAny::fromJson(twoPictures()).value("IMG1").toString());
    QVERIFY(after.value("IMG2").toString()
            != QAny::fromJson(twoPictures()).value("IMG2").toString());
}

void TestFormTabCam::failedStoreStaysSaveable()
{
    QVERIFY(putVehicle(6, "MB 7-XY", ""));
    // Set before the capture, so that the store made by addOverlay() meets the failure.
    QVERIFY(failPictureWrites(4));
    FormTabCam slot(nullptr, camSett());
    slot.onVehSelected(vehicle(1));
    slot.addOverlay(capture(320, 240));
    QCOMPARE(slotPict(6), QString());
    QVERIFY(slot.findChild<QToolButton *>("toolButtonSave")->isEnabled());
    QCOMPARE(logTexts("Slika ni%"), QStringList("Slika ni shranjena!"));
}

void TestFormTabCam::nullCaptureStoresNothing()
{
    QVERIFY(putVehicle(6, "MB 7-XY", twoPictures()));
    FormTabCam slot(nullptr, camSett());
    slot.onVehSelected(vehicle(1));
    slot.addOverlay(QImage());
    // The whole record is compared, so a change to either picture would show.
    QCOMPARE(slotPict(6), twoPictures());
    QCOMPARE(logTexts("%slik%").size(), 0);
}

// A window not laid out yet shows a stored 64 x 48 picture within 270 x 180.
void TestFormTabCam::storedPictureBeforeLayout()
{
    QVERIFY(putVehicle(6, "MB 7-XY", twoPictures()));
    FormTabCam slot(nullptr, camSett());
    slot.onVehSelected(vehicle(1));
    // The height is the tighter limit: 180 / 48 = 3.75 and 64 * 3.75 = 240, while a width of 270
    // would need a height of 202.5.
    QCOMPARE(slot.findChild<QWidget *>("widget")->minimumSize(), QSize(240, 180));
}

// A record from the record list carries an archive ID: slot 6 holds another vehicle.
void TestFormTabCam::storedRecordShowsNoSlotPicture()
{
    QVERIFY(putVehicle(6, "KR 99-ZZ", twoPictures()));
    FormTabCam slot(nullptr, camSett());
    // Taken before a vehicle is selected, as the size of the form without a picture.
    const QSize idle = slot.findChild<QWidget *>("widget")->minimumSize();
    QAny stored = vehicle(1);
    stored.insert("SHOWRES", QAny(true));
    slot.onVehSelected(stored);
    QCOMPARE(slot.findChild<QWidget *>("widget")->minimumSize(), idle);
    QVERIFY(slot.findChild<QCheckBox *>("checkBoxOverW")->isHidden());
}

// Settings without the picture name store nothing and say what is missing.
void TestFormTabCam::missingPictureNameIsNamed()
{
    QVERIFY(putVehicle(6, "MB 7-XY", ""));
    QAny settings = camSett();
    settings.remove("IMGNAME");
    FormTabCam slot(nullptr, settings);
    slot.onVehSelected(vehicle(1));
    slot.addOverlay(capture(320, 240));
    QCOMPARE(slotPict(6), QString());
    // The 2 in CAM2 comes from IND, which the settings still have.
    QCOMPARE(logTexts("Slika ni%"),
             QStringList("Slika ni shranjena: v nastavitvah kamer (CAMSETT) manjka IMGNAME za "
                         "CAM2!"));
    QVERIFY(slot.findChild<QToolButton *>("toolButtonSave")->isEnabled());
}

QTEST_MAIN(TestFormTabCam)
#include "tst_formtabcam.moc"
