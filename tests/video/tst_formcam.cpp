/*
 * Drives a FormCam pane against a CameraFixture that plays the network camera, and judges the pane
 * from outside: by the picture text in its text edit, its buttons and fields, the log lines, the
 * stored record and the camera's own list of requests. Apart from the decoder test, which works on
 * an image in memory, a test starts the camera with the behaviour it needs, builds the pane from
 * the settings made by entry() and then waits in the event loop. The request list serves as a
 * clock for the pacing tests and as a sign that an earlier answer was dealt with. A fresh
 * TestStation stands behind each run, so settings and vehicle records have to be put in place
 * after init() and before the step that relies on them.
 */
#include "camerafixture.h"
#include "layoutcheck.h"
#include "db.h"
#include "globals.h"
#include "pictfixtures.h"
#include "pictures.h"
#include "teststation.h"
#include "video/campicture.h"
#include "video/formcam.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const char Password[] = "kamera-Skriv-42";

// The address and both names overwrite whatever extraJson holds, while TSIZE, PSIZE and LCOLOR are
// filled in only if it lacks them. So {"PSIZE":300} reaches the pane as 300 and its limit can be
// tested, and {} gives 100.
QAny entry(const QString &url, const QString &extraJson = QString())
{
    QAny camera = QAny::fromJson(extraJson.isEmpty() ? QStringLiteral("{}") : extraJson);
    camera.insert("CAMADR", url);
    camera.insert("CAMNAME", QStringLiteral("KAMERA1"));
    camera.insert("IMGNAME", QStringLiteral("IMG1"));
    if (!camera.contains("TSIZE"))
        camera.insert("TSIZE", QAny(15));
    if (!camera.contains("PSIZE"))
        camera.insert("PSIZE", QAny(100));
    if (!camera.contains("LCOLOR"))
        camera.insert("LCOLOR", QStringLiteral("#00FF00"));
    return camera;
}

// The pane keeps its picture as text in "textEdit". The tests read a null image from here as "no
// picture shown", so a text that can't be decoded counts the same as an empty one.
QImage currentPicture(FormCam &pane)
{
    return Pictures::decode(pane.findChild<QTextEdit *>("textEdit")->toPlainText());
}

// qWaitFor keeps the event loop running between its checks, which lets the pane receive the answer
// meanwhile. The result has to be checked by the caller: false means the time ran out.
bool waitForPicture(FormCam &pane, int timeoutMs = EventWaitMs)
{
    return QTest::qWaitFor([&pane] { return !currentPicture(pane).isNull(); }, timeoutMs);
}

// A Qt message handler is a plain function and can carry no state, so the texts are gathered here.
// logins() empties the list before it installs the handler.
QStringList capturedMessages;
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    capturedMessages << text;
}

// The time is the part of the request line before the first space. A line without a readable time
// gives an invalid QDateTime, for which msecsTo() returns 0, so the lower bounds on the gaps fail
// instead of passing by chance.
QDateTime requestTime(const QString &line)
{
    return QDateTime::fromString(line.section(' ', 0, 0), Qt::ISODateWithMs);
}

// Green with a margin, as JPEG shifts colours a little: pure 0,255,0 counts, while white and
// yellow fail on their red of 255. It fits the default LCOLOR of entry(); a test that sets another
// colour can't use it.
bool isStampColour(QRgb pixel)
{
    return qGreen(pixel) > 180 && qRed(pixel) < 110 && qBlue(pixel) < 110;
}

// QRect::bottom() and right() are the last row and column inside the area, hence the <=. The area
// must lie within the picture, since QImage::pixel() has no defined result outside it.
int stampPixels(const QImage &picture, const QRect &area)
{
    int count = 0;
    for (int row = area.top(); row <= area.bottom(); ++row)
        for (int column = area.left(); column <= area.right(); ++column)
            count += isStampColour(picture.pixel(column, row)) ? 1 : 0;
    return count;
}

} // namespace

// QtTest calls the private slots in the order declared here, with init() and cleanup() around each
// data row and not just around each test. A slot named like a test with _data added supplies the
// rows of that test.
class TestFormCam : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pictureSize_data();
    void pictureSize();
    void stampBand();
    void decoderCutsTheFrameOfTheWholePicture_data();
    void decoderCutsTheFrameOfTheWholePicture();
    void pacingAndOneInFlight();
    void logins_data();
    void logins();
    void deadCameraBacksOff();
    void answerWithoutPicture_data();
    void answerWithoutPicture();
    void storesOnlyAPictureOfThisVehicle();
    void failedStoreStaysSaveable();
    void picturesWrittenToCamim();
    void configurationFrame();
    void replyCountMovesNothing();

private:
    std::unique_ptr<TestStation> station;
    // A member and not a local of the tests, so that cleanup() can stop it after a failed check
    // has left the test early.
    CameraFixture camera;
};

void TestFormCam::init()
{
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    // A picture is waited for beyond any load; only the dead camera's test shortens the wait.
    station->setSetting("NETCAM/TIMEOUTMS", EventWaitMs / 4);
    // This second is the back-off that deadCameraBacksOff() counts into its lower bound; change
    // both together.
    station->setSetting("NETCAM/RETRYMS", 1000);
}

// Also runs after a failed test. logins() has stopped the camera by then, so stop() is called a
// second time there.
void TestFormCam::cleanup()
{
    camera.stop();
    station.reset();
}

// A default QSize() is invalid and stands for "no picture expected"; pictureSize() takes its other
// branch for it.
void TestFormCam::pictureSize_data()
{
    QTest::addColumn<QString>("cameraSize");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("no frame: whole") << "640x480"
                                     << "{}" << QSize(640, 480);
    QTest::newRow("100x100 at 50 by 50%")
        << "640x480"
        << R"({"X":50,"Y":50,"W":100,"H":100,"PSIZE":50})" << QSize(50, 50);
    QTest::newRow("200x100 by 50%")
        << "640x480"
        << R"({"X":50,"Y":50,"W":200,"H":100,"PSIZE":50})" << QSize(100, 50);
    // Half of 100 by 200 would be 50 by 100, but 25 by 50 is expected. That is the frame fitted
    // into a square with sides of 50, half its width; the row above fits its 200 by 100 into a
    // square of 100 the same way.
    QTest::newRow("100x200 by 50%")
        << "640x480"
        << R"({"X":50,"Y":50,"W":100,"H":200,"PSIZE":50})" << QSize(25, 50);
    QTest::newRow("PSIZE 300 is 100") << "640x480"
                                      << R"({"PSIZE":300})" << QSize(640, 480);
    QTest::newRow("PSIZE 5 gives 10%") << "640x480"
                                       << R"({"PSIZE":5})" << QSize(64, 48);
    // Only 40 by 80 pixels of this frame lie within 640 by 480, yet the full 100 by 100 is
    // expected: a frame over the edge keeps its size.
    QTest::newRow("frame over the edge") << "640x480"
                                         << R"({"X":600,"Y":400,"W":100,"H":100})" << QSize(100, 100);
    QTest::newRow("only W set: empty") << "640x480"
                                       << R"({"W":100})" << QSize();
    // Both sides shrink by the same factor, 1920 / 2560 = 0.75, so 1440 rows become 1080.
    QTest::newRow("2560 limited to 1920") << "2560x1440"
                                          << "{}" << QSize(1920, 1080);
    QTest::newRow("9000 px camera refused") << "9000x40"
                                            << "{}" << QSize();
}

void TestFormCam::pictureSize()
{
    QFETCH(QString, cameraSize);
    QFETCH(QString, settings);
    QFETCH(QSize, expected);
    QVERIFY(camera.start({ "--size", cameraSize }));
    FormCam pane(nullptr, entry(camera.url(), settings));
    if (!expected.isValid()) {
        // The next request is made only once the first answer was handled.
        QTRY_VERIFY_WITH_TIMEOUT(camera.requests().size() >= 2, EventWaitMs);
        QVERIFY(currentPicture(pane).isNull());
        return;
    }
    QVERIFY(waitForPicture(pane));
    QCOMPARE(currentPicture(pane).size(), expected);
}

// The stamp stands right-aligned in the band of twice its size, nothing below it.
void TestFormCam::stampBand()
{
    // Wider than 1920 on purpose: the stamp is measured in the picture after it was limited, so a
    // stamp drawn before the scaling would come out at three quarters of its size.
    QVERIFY(camera.start({ "--size", "2560x1440" }));
    FormCam pane(nullptr, entry(camera.url(), R"({"TSIZE":20})"));
    QVERIFY(waitForPicture(pane));
    const QImage picture = currentPicture(pane);
    QCOMPARE(picture.width(), 1920);
    // TSIZE 20 gives a band of 40 rows. The stamp is looked for in columns 1520 to 1919 and must
    // be absent from columns 0 to 799; the columns between are left unchecked, as the width of the
    // text depends on the font.
    QVERIFY(stampPixels(picture, QRect(1920 - 400, 0, 400, 40)) > 50);
    QCOMPARE(stampPixels(picture, QRect(0, 0, 800, 40)), 0);
    // Starts at row 44 and not 40, which leaves four rows for colour that JPEG smears past the
    // edge of the band.
    QCOMPARE(stampPixels(picture, QRect(0, 44, 1920, 400)), 0);
}

void TestFormCam::decoderCutsTheFrameOfTheWholePicture_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<int>("percent");
    // Gives 1440 by 810, below the width limit, so this row tests cut and scale alone.
    QTest::newRow("inside by 90%") << QRect(100, 60, 1600, 900) << 90;
    // A null QRect stands for no frame.
    QTest::newRow("whole") << QRect() << 100;
    QTest::newRow("over the edge") << QRect(1800, 1000, 300, 200) << 100;
}

// Cut and scaled by the decoder, the picture is the one cut from the whole decoded picture.
void TestFormCam::decoderCutsTheFrameOfTheWholePicture()
{
    QFETCH(QRect, frame);
    QFETCH(int, percent);
    // This local image hides the fixture of the same name; no camera is started in this test.
    QImage camera(1920, 1080, QImage::Format_RGB32);
    camera.fill(QColor(40, 90, 140));
    // Single bright dots on a plain ground, 64 columns apart, the row wrapping at 1080: x = 1088
    // lands on row 8. A cut that is off by one pixel moves a dot and fails the comparison, which
    // the plain ground alone would not show.
    for (int x = 0; x < 1920; x += 64)
        camera.setPixelColor(x, x % 1080, Qt::yellow);
    const QString text = Pictures::encode(camera);
    // Both ways start from the same JPEG bytes, so the loss of the encoding is equal on both sides
    // and the pictures can be compared exactly.
    const QByteArray jpeg = QByteArray::fromBase64(text.toLatin1());
    QSize cameraSize;
    const QImage framed = CamPicture::framedFromJpeg(jpeg, frame, percent, &cameraSize);
    QCOMPARE(cameraSize, QSize(1920, 1080));
    // The order counts: the frame is in camera pixels, so it is cut before any scaling, and the
    // width limit applies to the result.
    const QImage expected = CamPicture::limitWidth(
        CamPicture::scaleByPercent(CamPicture::crop(Pictures::decode(text), frame), percent));
    // QImage's comparison takes the format into account, so both are brought to one format first.
    QCOMPARE(framed.convertToFormat(QImage::Format_RGB32),
             expected.convertToFormat(QImage::Format_RGB32));
    // cameraSize still holds 1920 by 1080 from the call above, so the check after this one shows
    // that a failed decoding resets it.
    QVERIFY(CamPicture::framedFromJpeg("no picture", frame, percent, &cameraSize).isNull());
    QVERIFY(!cameraSize.isValid());
}

void TestFormCam::pacingAndOneInFlight()
{
    QVERIFY(camera.start({ "--size", "64x48", "--slow", "300" }));
    FormCam pane(nullptr, entry(camera.url()));
    QTRY_VERIFY(camera.requests().size() >= 1);
    auto *refresh = pane.findChild<QToolButton *>("toolButtonUpd");
    // The clicks fall while the first answer is still held back by the slow camera, the moment at
    // which a second request could overlap it.
    for (int i = 0; i < 10; ++i)
        QTest::mouseClick(refresh, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(camera.requests().size() >= 3, EventWaitMs);
    // Requests keep coming while the checks run, so they work on one copy of the list.
    const QStringList lines = camera.requests();
    for (const QString &line : lines)
        QVERIFY2(line.endsWith("inflight=1"), qPrintable(line));
    for (int i = 1; i < lines.size(); ++i) {
        const qint64 gap = requestTime(lines[i - 1]).msecsTo(requestTime(lines[i]));
        // At least 700 ms: 300 for the slow answer and 500 of pause, less 100 of slack for timing.
        QVERIFY2(gap >= 300 + 500 - 100, qPrintable(QString::number(gap)));
    }
}

void TestFormCam::logins_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("passwordFile");
    QTest::newRow("no login") << ""
                              << "" << false << false;
    QTest::newRow("wrong password") << "kamera"
                                    << "napacno-geslo" << false << true;
    // Without the file the camera gets its password through the second argument of start(), so the
    // two rows with the right login cover both ways.
    QTest::newRow("right login") << "kamera" << QString(Password) << true << false;
    QTest::newRow("right login, camera's password from a file")
        << "kamera" << QString(Password) << true << true;
}

void TestFormCam::logins()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, picture);
    QFETCH(bool, passwordFile);
    // The camera's password comes from a file or the environment, never from its arguments.
    const QStringList arguments { "--size", "64x48", "--user", "kamera" };
    // Declared outside the branch because QTemporaryFile deletes its file when destroyed, and the
    // camera needs it while it runs. Closing it flushes the password to disk and keeps the file.
    QTemporaryFile file;
    if (passwordFile) {
        QVERIFY(file.open());
        file.write(QByteArray(Password) + '\n');
        file.close();
        QVERIFY(camera.start(arguments + QStringList { "--password-file", file.fileName() }));
    } else {
        QVERIFY(camera.start(arguments, QString(Password)));
    }
    // Debug messages of every category are switched on, so a password written to a debug line is
    // caught too.
    QLoggingCategory::setFilterRules("*.debug=true");
    capturedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    QAny settings = entry(camera.url());
    settings.insert("USER", user);
    settings.insert("PASSWORD", password);
    {
        // The pane lives in a block of its own, so that messages from its destruction still reach
        // captureMessage().
        FormCam pane(nullptr, settings);
        QTRY_VERIFY(camera.requests().size() >= 1);
        // Without a picture there is nothing to wait for in the pane, so the log line is awaited:
        // it shows that the refusal was handled and that the null picture checked next is a
        // result.
        if (picture)
            QVERIFY(waitForPicture(pane));
        else
            QTRY_COMPARE(PictFixtures::logTexts("Kamera%"),
                         QStringList("Kamera KAMERA1 ne odgovarja."));
        QCOMPARE(currentPicture(pane).isNull(), !picture);
        QVERIFY(!pane.findChild<QLabel *>("labelHdr")->text().contains(Password));
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    camera.stop();
    QVERIFY(!camera.output().contains(Password));
    QVERIFY(!capturedMessages.join('\n').contains(Password));
    // arg() replaces the %1 in the middle, which leaves the password between two % signs: a
    // pattern for any log text containing it.
    QCOMPARE(PictFixtures::logTexts(QString("%%1%").arg(Password)).size(), 0);
    // The request shows whether a login was sent, not whether it was right: the wrong password
    // also gives login=yes. The list must outlive stop().
    QCOMPARE(camera.requests().last().contains("login=yes"), !user.isEmpty());
}

// A camera that never answers: each request ends at the time-out, the next waits the back-off,
// and the banner names the camera once.
void TestFormCam::deadCameraBacksOff()
{
    QVERIFY(camera.start({ "--dead" }));
    // Replaces the long time-out from init() before the pane makes its first request.
    station->setSetting("NETCAM/TIMEOUTMS", 400);
    FormCam pane(nullptr, entry(camera.url()));
    QTRY_VERIFY_WITH_TIMEOUT(camera.requests().size() >= 3, EventWaitMs);
    const QStringList lines = camera.requests();
    for (int i = 1; i < lines.size(); ++i) {
        const qint64 gap = requestTime(lines[i - 1]).msecsTo(requestTime(lines[i]));
        // The time-out runs from the request's start, the log from its arrival.
        QVERIFY2(gap >= 400 + 1000 - 200, qPrintable(QString::number(gap)));
        // The wait ends: far beyond the time-out and the back-off, never only later.
        QVERIFY2(gap < EventWaitMs / 4, qPrintable(QString::number(gap)));
    }
    // A third request means that two have already timed out, so a line for each failure would show
    // up here as a second entry.
    QCOMPARE(PictFixtures::logTexts("Kamera%"), QStringList("Kamera KAMERA1 ne odgovarja."));
}

void TestFormCam::answerWithoutPicture_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("login page") << QStringList { "--html" };
    QTest::newRow("server error") << QStringList { "--status", "500" };
}

// An answer that holds no picture is a failure: nothing shown, the camera named once.
void TestFormCam::answerWithoutPicture()
{
    QFETCH(QStringList, arguments);
    QVERIFY(camera.start(arguments));
    FormCam pane(nullptr, entry(camera.url()));
    // The second request shows that the first answer was dealt with; a null picture before that
    // could just mean it was still on its way.
    QTRY_VERIFY_WITH_TIMEOUT(camera.requests().size() >= 2, EventWaitMs);
    QVERIFY(currentPicture(pane).isNull());
    QCOMPARE(PictFixtures::logTexts("Kamera%"), QStringList("Kamera KAMERA1 ne odgovarja."));
}

void TestFormCam::storesOnlyAPictureOfThisVehicle()
{
    QVERIFY(PictFixtures::putVehicle(2, "LJ 12-ABC", ""));
    // The delay leaves time after setVehicle() in which no new picture has come, so the disabled
    // button and the empty pane can be seen.
    QVERIFY(camera.start({ "--size", "64x48", "--slow", "200" }));
    FormCam pane(nullptr, entry(camera.url()));
    auto *save = pane.findChild<QToolButton *>("toolButtonSave");
    QVERIFY(waitForPicture(pane));
    QVERIFY(!save->isEnabled()); // no vehicle yet

    pane.setVehicle(PictFixtures::slotVehicle(2, "LJ 12-ABC"));
    QVERIFY(!save->isEnabled()); // the picture shown was not taken for it
    QVERIFY(currentPicture(pane).isNull());
    // Enabled again by the next picture, the first one taken with this vehicle in place.
    QTRY_VERIFY(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(!save->isEnabled());
    // Read back from the record of slot 2, under the IMGNAME that entry() gave the camera.
    const QAny stored = QAny::fromJson(PictFixtures::slotPict(2));
    QVERIFY(!Pictures::decode(stored.value("IMG1").toString()).isNull());

    // Same slot, other plate: the picture belongs to the vehicle and not to the slot, so it has to
    // go.
    pane.setVehicle(PictFixtures::slotVehicle(2, "KR 9-NEW"));
    QVERIFY(currentPicture(pane).isNull());
    QVERIFY(!save->isEnabled());
}

void TestFormCam::failedStoreStaysSaveable()
{
    QVERIFY(PictFixtures::putVehicle(3, "NM 1-X", ""));
    // Must come before the first click. The failing has ended by the second one, which has to get
    // the picture into the record.
    QVERIFY(PictFixtures::failPictureWrites(4));
    QVERIFY(camera.start({ "--size", "64x48" }));
    FormCam pane(nullptr, entry(camera.url()));
    pane.setVehicle(PictFixtures::slotVehicle(3, "NM 1-X"));
    auto *save = pane.findChild<QToolButton *>("toolButtonSave");
    QTRY_VERIFY(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    // This would also pass if the click had done nothing; the log line compared next proves that a
    // store was tried and failed.
    QTRY_VERIFY(save->isEnabled());
    QCOMPARE(PictFixtures::logTexts("Slika ni%"), QStringList("Slika ni shranjena!"));
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(!Pictures::decode(QAny::fromJson(PictFixtures::slotPict(3)).value("IMG1").toString())
                 .isNull());
}

// With "Shranjuj slike" ticked each picture goes to "camim" twice, named after the camera, the
// picture's width and its number, the stamped one with "RI".
void TestFormCam::picturesWrittenToCamim()
{
    QVERIFY(QDir(station->folder()).mkpath("camim"));
    QVERIFY(camera.start({ "--size", "640x480" }));
    FormCam pane(nullptr, entry(camera.url()));
    pane.findChild<QCheckBox *>("checkBoxSave")->setChecked(true);
    QVERIFY(waitForPicture(pane));
    const QDir folder(station->filePath("camim"));
    QTRY_VERIFY(folder.entryList(QDir::Files).size() >= 2);
    // Sorted by name, the plain picture comes before its stamped twin, because "." sorts before
    // "R". So the first entry is the one whose number is captured, and the twin is looked up by
    // that number.
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    const QRegularExpression name(QStringLiteral("^KAMERA1-640-ID(\\d+)\\.jpg$"));
    const QRegularExpressionMatch first = name.match(files.value(0));
    QVERIFY2(first.hasMatch(), qPrintable(files.join(' ')));
    QVERIFY2(files.contains(QStringLiteral("KAMERA1-640-ID%1RI.jpg").arg(first.captured(1))),
             qPrintable(files.join(' ')));
}

// The frame is kept in camera pixels: not set, it becomes half the camera's picture.
void TestFormCam::configurationFrame()
{
    QVERIFY(camera.start({ "--size", "2560x1440" }));
    FormCam pane(nullptr, entry(camera.url(), R"({"CONFIG":true})"));
    pane.show();
    QVERIFY(waitForPicture(pane));
    // The pane shows 1920 columns while the fields say 1280, half of 2560. Half of the shown
    // picture would be 960, so this tells the two scales apart.
    QCOMPARE(currentPicture(pane).width(), 1920);
    QCOMPARE(pane.findChild<QLineEdit *>("lineEditW")->text(), QString("1280"));
    QCOMPARE(pane.findChild<QLineEdit *>("lineEditH")->text(), QString("720"));
    auto *right = pane.findChild<QToolButton *>("toolButtonRight");
    // More clicks than the way to the edge takes. X has to stop at 2560 - 1280 = 1280, where the
    // right side of the frame meets that of the picture.
    for (int i = 0; i < 200; ++i)
        QTest::mouseClick(right, Qt::LeftButton);
    QCOMPARE(pane.findChild<QLineEdit *>("lineEditX")->text(), QString("1280"));
    QSignalSpy sent(&pane, &FormCam::newCamSett);
    QTest::mouseClick(pane.findChild<QToolButton *>("toolButtonSave_2"), Qt::LeftButton);
    QCOMPARE(sent.size(), 1);
    // The spy keeps one argument list per signal; the settings are the first argument of the one
    // signal sent.
    const QAny settings = sent.first().first().value<QAny>();
    QCOMPARE(settings.value("X").toLongLong(), 1280);
    QCOMPARE(settings.value("W").toLongLong(), 1280);
    QCOMPARE(settings.value("PSIZE").toLongLong(), 100);
}

// The set-up row counts the replies and their size ("5: 71968") beside its controls: the first
// reply and the growing count move none of them, nor widen the pane.
void TestFormCam::replyCountMovesNothing()
{
    QVERIFY(camera.start());
    FormCam pane(nullptr, entry(camera.url(), R"({"CONFIG":true})"));
    const QStringList controls = { "checkBoxConfig", "toolButton",   "toolButtonUpd",
                                   "checkBoxSave",   "spinBox",      "toolButtonSave_2",
                                   "toolButtonSave" };
    pane.show();
    // Lays the controls out at once, so that the places noted below are the final ones and not
    // those from before the first layout.
    pane.layout()->activate();
    auto *count = pane.findChild<QLabel *>(QStringLiteral("label"));
    QCOMPARE(count->text(), QStringLiteral("-"));
    const QStringList before = LayoutCheck::placesOf(&pane, controls);
    const int leastWidth = pane.minimumSizeHint().width();
    QVERIFY(waitForPicture(pane));
    // The count is awaited as well as the picture: with "-" still in the label the comparison
    // would prove nothing.
    QTRY_VERIFY(count->text() != QLatin1String("-"));
    LayoutCheck::settle(&pane);
    QCOMPARE(LayoutCheck::placesOf(&pane, controls), before);
    QCOMPARE(pane.minimumSizeHint().width(), leastWidth);
}

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// below; the test doesn't link without it.
QTEST_MAIN(TestFormCam)
#include "tst_formcam.moc"
