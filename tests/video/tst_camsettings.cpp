/*
 * Checks the camera settings, one JSON record under the key CAMSETT: the yes/no questions asked of
 * it, the defaults filled in for editing and what the settings dialog stores. Most tests write a
 * record with setLocalConfig(), open a DialogVideoCfg, change widgets found by object name, press
 * its store button and read the record back. A fresh Field station is made before each test, and
 * tests of the network edition replace it first. Prompt answers and banner messages outlive a
 * single step, so tests set or drain them right before the step they watch.
 */
#include "camerafixture.h"
#include "db.h"
#include "formsysmsg.h"
#include "globals.h"
#include "otherworkstation.h"
#include "security/sealedsecret.h"
#include "servercon.h"
#include "stationfileaway.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "video/camsettings.h"
#include "video/dialogvideocfg.h"
#include "video/formcam.h"
#include "video/formcamcfg.h"
#include "video/formvideo.h"
#include "widgets/prompt.h"
#include "writeoutcome.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Builds just what isCamForVehicle() is asked about here: the line and the category. The category
// has to land inside veh itself, so hashEntry() must hand back the nested hash and not a copy.
QAny vehicle(int line, const QString &category)
{
    QAny veh(QAny::Hash);
    veh.insert("LINE", QAny(line));
    hashEntry(hashEntry(veh, "DOC"), "DOC").insert("P_KATEGORIJA", category);
    return veh;
}

// At file level because a Qt message handler is a plain function without an object to keep state
// in; passwordNeverShown() empties it before use.
QStringList capturedMessages;
// While installed it takes the place of the former handler, so messages are collected and not
// printed.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    capturedMessages << text;
}

// Reads anew on each call and gives the record as stored, with sealed passwords still sealed,
// unlike CamSettings::stored().
QAny storedRecord()
{
    return QAny::fromJson(getLocalConfig("CAMSETT"));
}

// A camera's stored password, which is stored sealed, opened; "<not sealed>" for one stored in
// the clear.
QString storedPassword(const char *camera)
{
    const QString stored = storedRecord().value(QLatin1String(camera)).value("PASSWORD").toString();
    if (!SealedSecret::isSealed(stored))
        return QStringLiteral("<not sealed>");
    // The flag is not looked at, since the callers compare the returned text with the password
    // they expect.
    bool opened = false;
    return SealedSecret::open(stored, &opened);
}

// Whether the banner holds the text among its waiting messages; the banner is empty after.
bool bannerHolds(const QString &text)
{
    // Goes on after a match, because the remaining messages have to be drained too. A call with an
    // empty text just empties the banner: the loop ends at an empty message, so the result is
    // false.
    FormSysMsg *banner = sysMsgStrip();
    bool held = false;
    banner->onClearMsg();
    for (QString next = banner->currentMessage(); !next.isEmpty();
         next = banner->currentMessage()) {
        held = held || next == text;
        // Both calls are needed to move on: showNext() brings up a waiting message and
        // onClearMsg() clears the way for currentMessage() to give the next one.
        banner->showNext();
        banner->onClearMsg();
    }
    return held;
}

} // namespace

class TestCamSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void predicates_data();
    void predicates();
    void unreadSettingsAskForPictures_data();
    void unreadSettingsAskForPictures();
    void dialogStoresNothingOverUnreadSettings();
    void positionNames();
    void completion_data();
    void completion();
    void saveFromDialog();
    void lostAnswerSaidAsItIs_data();
    void lostAnswerSaidAsItIs();
    void konfigOffKeepsCameras();
    void openAndCloseStoresNothing();
    void escapeAsksBeforeDroppingEdits_data();
    void escapeAsksBeforeDroppingEdits();
    void passwordNeverShown();
    void passwordsStoredSealed();
    // The shared helper has to supply an int column named "edition", which the test fetches.
    void saveKeepsOtherWorkstationsChange_data() { addEditionRows(); }
    void saveKeepsOtherWorkstationsChange();
    void colourChoice();
    void testViewTitled();
    void saveAfterTestViewFollowsOwnFrame();
    void changedAddressGetsNoStoredPassword_data();
    void changedAddressGetsNoStoredPassword();

private:
    // Tests that need another edition reset it before the assignment; make_unique runs first, so
    // otherwise two stations would exist at the same time.
    std::unique_ptr<TestStation> station;
};

void TestCamSettings::init()
{
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    // The answers about the cameras are remembered after the first read, so without this a test
    // could get those of the one before it.
    forgetCamFlags();
}

void TestCamSettings::cleanup()
{
    forgetCamFlags();
    station.reset();
}

void TestCamSettings::predicates_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("videoOn");
    QTest::addColumn<bool>("saveNoPict");
    QTest::addColumn<bool>("forVehicle");
    const QString onlyCam2 = R"({"CAM":{"ON":true,"SAVENP":0},"CAM2":{"ON":true}})";
    // ON appears as true, as 1 and as the string "true" in these records, and all three count as
    // switched on.
    const QString motorcycle = R"({"CAM":{"ON":1},"CAM5":{"ON":false},"CAM6":{"ON":"true"}})";
    const QString truck = R"({"CAM":{"ON":true,"SAVENP":1},"CAM3":{"ON":1}})";
    const QString plates = R"({"CAM":{"ON":true},"CAM7":{"ON":true},"CAM8":{"ON":true}})";
    QTest::newRow("nothing stored") << "" << 0 << "M1" << false << false << false;
    QTest::newRow("not JSON") << "{cut" << 0 << "M1" << false << false << false;
    QTest::newRow("CAM2 for a car") << onlyCam2 << 0 << "M1" << true << false << true;
    QTest::newRow("CAM2, second group") << onlyCam2 << 1 << "N1" << true << false << false;
    QTest::newRow("L3e by CAM6") << motorcycle << 1 << "L3e" << true << false << true;
    // The category is compared with its case: L3e finds CAM6, while l3e is treated as another
    // category, for which CAM5 is off.
    QTest::newRow("l3e is no motorcycle") << motorcycle << 1 << "l3e" << true << false << false;
    QTest::newRow("truck by CAM3") << truck << 1 << "N3" << true << true << true;
    QTest::newRow("L1e not by CAM3") << truck << 1 << "L1e" << true << true << false;
    QTest::newRow("plate cameras count for nothing")
        << plates << 0 << "M1" << true << false << false;
    // isCamForVehicle() goes by the camera's own ON and not by the one in CAM: video is off here,
    // yet CAM1 still counts for the car.
    QTest::newRow("default record's ON 0")
        << R"({"CAM":{"ON":0,"SAVENP":1},"CAM1":{"ON":1}})" << 0 << "M1" << false << true << true;
}

void TestCamSettings::predicates()
{
    QFETCH(QString, stored);
    QFETCH(int, line);
    QFETCH(QString, category);
    QVERIFY(setLocalConfig("CAMSETT", stored));
    QTEST(isCamVideoOn(), "videoOn");
    QTEST(isSaveNoPict(), "saveNoPict");
    QTEST(isCamForVehicle(vehicle(line, category)), "forVehicle");
    // Read once per run: a later change is not seen.
    const QString later = R"({"CAM":{"ON":true,"SAVENP":1},"CAM1":{"ON":true}})";
    // The new record would answer true to all three questions, so rows that expect false would
    // fail on a fresh read.
    QVERIFY(setLocalConfig("CAMSETT", later));
    QTEST(isCamVideoOn(), "videoOn");
}

void TestCamSettings::unreadSettingsAskForPictures_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("stored");
    // The answer that leads to pictures being taken: yes for video and vehicle, no for saving
    // without them. Each stored record says the opposite, so the second question shows whether the
    // settings were read after all.
    QTest::addColumn<bool>("whileUnread");
    QTest::addColumn<bool>("asStored");
    QTest::newRow("video") << "video" << R"({"CAM":{"ON":false}})" << true << false;
    QTest::newRow("saving without pictures")
        << "saveNoPict" << R"({"CAM":{"ON":true,"SAVENP":1}})" << false << true;
    QTest::newRow("cameras for a car")
        << "forVehicle" << R"({"CAM":{"ON":true},"CAM1":{"ON":false}})" << true << false;
}

// A read whose answer is lost is said and loads nothing: that question asks for pictures, and
// the next one reads the settings again.
void TestCamSettings::unreadSettingsAskForPictures()
{
    QFETCH(QString, question);
    QFETCH(QString, stored);
    station.reset();
    // The network edition is needed because the fault is set on the server's replies.
    station = std::make_unique<TestStation>(TestStation::Network);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    QVERIFY(setLocalConfig("CAMSETT", stored));
    // Makes the first question below read the settings, so that it meets the fault.
    forgetCamFlags();
    const auto ask = [&question]() {
        if (question == "video")
            return isCamVideoOn();
        if (question == "saveNoPict")
            return isSaveNoPict();
        return isCamForVehicle(vehicle(0, "M1"));
    };
    bannerHolds(QString());
    // With 0 no query reply gets through before the cut, so the very first read loses its answer.
    // The fault strikes once; the second question gets its reply.
    QVERIFY(station->setServerFault("cutQueryReplyAfter", 0));
    QTEST(ask(), "whileUnread");
    QVERIFY(bannerHolds("Nastavitve kamer niso prebrane!"));
    QTEST(ask(), "asStored");
    // The first check drained the banner, so a message found here would come from the second read.
    QVERIFY(!bannerHolds("Nastavitve kamer niso prebrane!"));
}

// Settings that could not be read are not replaced by the defaults the dialog would show.
void TestCamSettings::dialogStoresNothingOverUnreadSettings()
{
    station.reset();
    station = std::make_unique<TestStation>(TestStation::Network);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    const QString before = R"({"CAM":{"ON":true,"SAVENP":0},"CAM1":{"ON":true,"X":10},"CAM8":{}})";
    QVERIFY(setLocalConfig("CAMSETT", before));
    bannerHolds(QString());
    // Set before the dialog is built, because the constructor is what reads the settings.
    QVERIFY(station->setServerFault("cutQueryReplyAfter", 0));
    DialogVideoCfg dialog(nullptr);
    auto *store = dialog.findChild<QToolButton *>("toolButtonUpd");
    QVERIFY(!store->isEnabled());
    QVERIFY(bannerHolds("Nastavitve kamer niso prebrane!"));
    // QTest sends no click to a disabled button; the comparison below shows that building and
    // closing in on Save left the stored text as it was.
    QTest::mouseClick(store, Qt::LeftButton);
    QCOMPARE(getLocalConfig("CAMSETT"), before);
}

void TestCamSettings::positionNames()
{
    QCOMPARE(camPositionName(2), QString("Tovorna spredaj"));
    QCOMPARE(camPositionName(7), QString("Tovorna ALPR"));
    // 8 and -1 lie outside the positions and fall back to this name, as does the 9 given to the
    // panel below.
    QCOMPARE(camPositionName(8), QString("Osebna spredaj"));
    QCOMPARE(camPositionName(-1), QString("Osebna spredaj"));
    FormCamCfg panel(nullptr);
    panel.setCamSett(QAny::fromJson(R"({"IND":9,"CAMNAME":"KAMERA3"})"));
    QCOMPARE(panel.findChild<QGroupBox *>("groupBoxKamera1")->title(),
             QString("KAMERA3 - Osebna spredaj"));
}

void TestCamSettings::completion_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("camera");
    // Only the keys listed here are compared, so an entry may hold more; the row with cut JSON is
    // also checked for its number of keys.
    QTest::addColumn<QString>("expectedJson"); // keys that must hold these values
    QTest::newRow("default record")
        << ""
        << "CAM4"
        << R"({"ON":1,"IND":3,"CAMADR":"http://127.0.0.1/snap.jpg","CAMNAME":"KAMERA4",)"
           R"("IMGNAME":"IMG4","USER":"user","PASSWORD":"","TSIZE":15,"PSIZE":300,)"
           R"("LCOLOR":"#FF0000"})";
    // Without CAM8 the record counts as incomplete: ON 0 becomes 1 and USER u becomes user, but
    // the frame values X 40 and W 300 stay. IND is the camera number less one, so 2 becomes 4.
    QTest::newRow("no CAM8: CAM5 gets defaults, keeps its frame")
        << R"({"CAM5":{"ON":0,"USER":"u","X":40,"W":300,"IND":2}})"
        << "CAM5"
        << R"({"ON":1,"USER":"user","X":40,"W":300,"IND":4,"CAMNAME":"KAMERA5","PSIZE":300})";
    QTest::newRow("no CAM8: CAM8 added")
        << R"({"CAM1":{"ON":true}})"
        << "CAM8"
        << R"({"ON":1,"IND":7,"CAMNAME":"KAMERA8","IMGNAME":"IMG8","TSIZE":15})";
    // An empty CAM8 is enough for the record to count as complete. ON false and TSIZE 40 then
    // stay, and just the name and the index are set.
    QTest::newRow("CAM1 kept but named and indexed")
        << R"({"CAM1":{"ON":false,"CAMNAME":"CAMERA1","IND":5,"TSIZE":40},"CAM8":{}})"
        << "CAM1"
        << R"({"ON":false,"CAMNAME":"KAMERA1","IND":0,"TSIZE":40})";
    QTest::newRow("IND of CAM2 reset") << R"({"CAM2":{"IND":5},"CAM8":{}})"
                                       << "CAM2"
                                       << R"({"IND":1,"CAMNAME":"KAMERA2"})";
    // Text that can't be parsed gets no defaults, in contrast to an empty setting, which gets the
    // full default record.
    QTest::newRow("not JSON: CAM1 holds name and index only") << "{cut"
                                                              << "CAM1"
                                                              << R"({"IND":0,"CAMNAME":"KAMERA1"})";
}

void TestCamSettings::completion()
{
    QFETCH(QString, stored);
    QFETCH(QString, camera);
    QFETCH(QString, expectedJson);
    QVERIFY(setLocalConfig("CAMSETT", stored));
    ConfigSetting read = CamSettings::readSetting();
    const QAny entry = CamSettings::loadForEditing(read).value(camera);
    const QAny expected = QAny::fromJson(expectedJson);
    for (const QString &key : expected.keys())
        QVERIFY2(entry.value(key) == expected.value(key), qPrintable(key + ": " + entry.toJson()));
    if (camera == "CAM1" && stored == "{cut")
        QCOMPARE(entry.keys().size(), 2);
    // The entries are completed in memory; loading for editing must leave the stored text of these
    // rows as it was.
    QCOMPARE(getLocalConfig("CAMSETT"), stored);
}

void TestCamSettings::saveFromDialog()
{
    const QString before
        = R"({"CAM":{"ON":true,"SAVENP":0},"CAM1":{"ON":true,"TSIZE":5,"PSIZE":300,"X":10,"Y":20,)"
          R"("W":300,"H":200,"IMGNAME":"IMG9","CAMADR":"http://cam1/snap.jpg","PASSWORD":"p1"},)"
          R"("CAM2":{"ON":false,"TSIZE":150},"CAM7":{"ON":true,"USER":"alpr","LCOLOR":"#00ff00",)"
          R"("CAMADR":"http://alpr/snap.jpg","TSIZE":3},"CAM8":{"ON":false}})";
    QVERIFY(setLocalConfig("CAMSETT", before));
    DialogVideoCfg dialog(nullptr);
    // The plate cameras' panels are hidden, but the save still goes through them, as the checks of
    // CAM7 and CAM8 below show.
    QVERIFY(!dialog.panel(7)->isVisibleTo(&dialog));
    QVERIFY(!dialog.panel(8)->isVisibleTo(&dialog));
    // The text size is held between 8 and 100: the stored 5 shows as 8 here, and the 150 of CAM2
    // is saved as 100.
    QCOMPARE(dialog.panel(1)->findChild<QSpinBox *>("spinBoxText1")->value(), 8);
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButtonUpd"), Qt::LeftButton);
    const QAny stored = storedRecord();
    // The types are checked as well as the values, since ON is written as a bool and SAVENP as a
    // number.
    QCOMPARE(stored.value("CAM").value("ON").type(), QAny::Bool);
    QCOMPARE(stored.value("CAM").value("SAVENP").type(), QAny::Integer);
    QCOMPARE(stored.value("CAM").value("SAVENP").toLongLong(), 0);
    const QAny first = stored.value("CAM1");
    // Saving sets the name to CAMERA1, although loading for editing calls it KAMERA1, and replaces
    // IMG9 by the name that belongs to the camera.
    const QString expectedFirst
        = R"({"ON":true,"TSIZE":8,"PSIZE":300,"X":10,"Y":20,"W":300,"H":200,"IMGNAME":"IMG1",)"
          R"("CAMNAME":"CAMERA1","IND":0,"CAMADR":"http://cam1/snap.jpg",)"
          R"("USER":"","LCOLOR":""})";
    // The sealed password can't be compared with a fixed text, so it is taken out of a copy and
    // checked on its own afterwards.
    QAny withoutPassword = first.clone();
    withoutPassword.remove("PASSWORD");
    QVERIFY2(withoutPassword == QAny::fromJson(expectedFirst),
             qPrintable(withoutPassword.toJson()));
    QCOMPARE(storedPassword("CAM1"), QString("p1"));
    QCOMPARE(stored.value("CAM2").value("TSIZE").toLongLong(), 100);
    QCOMPARE(stored.value("CAM2").value("IMGNAME").toString(), QString("IMG2"));
    // Values the hidden panel got from the record must survive the save; just TSIZE moves, from 3
    // up to the lower limit of 8.
    const QAny alpr = stored.value("CAM7");
    QCOMPARE(alpr.value("USER").toString(), QString("alpr"));
    QCOMPARE(alpr.value("LCOLOR").toString(), QString("#00ff00"));
    QCOMPARE(alpr.value("CAMADR").toString(), QString("http://alpr/snap.jpg"));
    QCOMPARE(alpr.value("TSIZE").toLongLong(), 8);
    // The plate cameras share image names with the first two: CAM7 is saved with IMG1 and CAM8
    // with IMG2.
    QCOMPARE(alpr.value("IMGNAME").toString(), QString("IMG1"));
    QCOMPARE(stored.value("CAM8").value("IMGNAME").toString(), QString("IMG2"));
}

// The replies of one save in the network edition: the write, then the read-back on a connection
// of its own (its login and the statement).
const int SaveReplies = 4;

void TestCamSettings::lostAnswerSaidAsItIs_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("cutAfter");
    // cut is the number of replies let through before the connection is cut, so the row "reply 1
    // cut" has the value 0.
    for (int cut = 0; cut < SaveReplies; ++cut)
        QTest::addRow("network, reply %d cut", cut + 1) << int(TestStation::Network) << cut;
    // -1 stands for no server fault: in this row the database file is moved away during the save.
    QTest::newRow("field, file away") << int(TestStation::Field) << -1;
}

// What a save from the dialog whose answer was lost says is what the station holds: stored
// (nothing said), not stored, or not known; a second save then holds the settings once.
void TestCamSettings::lostAnswerSaidAsItIs()
{
    QFETCH(int, edition);
    QFETCH(int, cutAfter);
    station.reset();
    station = std::make_unique<TestStation>(TestStation::Edition(edition));
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    const QString before = R"({"CAM":{"ON":true,"SAVENP":0},"CAM1":{"ON":true,"X":10},"CAM8":{}})";
    QVERIFY(setLocalConfig("CAMSETT", before));
    DialogVideoCfg dialog(nullptr);
    // Changes SAVENP from 0 to 1, and that value later tells whether the save reached the
    // database.
    dialog.findChild<QCheckBox *>("checkBoxSaveNoPict")->setChecked(true);
    auto *store = dialog.findChild<QToolButton *>("toolButtonUpd");
    // Drops messages from the set-up, so that the next call returns only what this save said.
    TestSupport::bannerMessages();
    std::unique_ptr<StationFileAway> away;
    if (cutAfter < 0)
        away = std::make_unique<StationFileAway>("orxL");
    else
        QVERIFY(station->setServerFault("cutReplyAfter", cutAfter));
    QTest::mouseClick(store, Qt::LeftButton);
    const QStringList said = TestSupport::bannerMessages();
    if (away) {
        // The file has to be back before the stored record is read to find out what happened.
        QVERIFY(away->back());
    } else {
        // A cut connection keeps the program from the server until its probe finds it again.
        QTRY_VERIFY(!station->access()->server->isServerAway());
        // Lifts the fault, so that a row whose cut has not come yet can't lose the answer of the
        // second save.
        QVERIFY(station->setServerFault("cutReplyAfter", -1));
    }
    // What the database holds decides which messages are right. If the value was stored, "not
    // stored" would be false, while "not known" is allowed. If it wasn't, one of the two has to be
    // said.
    const bool held = storedRecord().value("CAM").value("SAVENP").toLongLong() == 1;
    const QString notKnown
        = writeOutcomeText(WriteOutcome::NotKnown, "Nastavitve kamer", QString());
    const QString notStored("Nastavitve kamer niso shranjene!");
    if (held)
        QVERIFY2(!said.contains(notStored), qPrintable(said.join('|')));
    else
        QVERIFY2(said.contains(notStored) || said.contains(notKnown), qPrintable(said.join('|')));
    // With the file away there is no doubt about the outcome, so "not known" isn't enough.
    if (away)
        QVERIFY2(said.contains(notStored), qPrintable(said.join('|')));

    QTest::mouseClick(store, Qt::LeftButton);
    const QStringList saidAgain = TestSupport::bannerMessages();
    QVERIFY2(!saidAgain.contains(notStored) && !saidAgain.contains(notKnown),
             qPrintable(saidAgain.join('|')));
    QCOMPARE(storedRecord().value("CAM").value("SAVENP").toLongLong(), qint64(1));
    // A first save that was stored without its answer arriving must not lead the second one to
    // insert another row under the same key.
    QCOMPARE(station->access()
                 ->query("select count(*) as N from orxL.config where KEY='CAMSETT'")
                 .value(0)
                 .value("N")
                 .toLongLong(),
             qint64(1));
}

void TestCamSettings::konfigOffKeepsCameras()
{
    DialogVideoCfg dialog(nullptr);
    auto *konfig = dialog.findChild<QGroupBox *>("groupBoxKonf");
    // Ticked first so that the unticking below is a real change that disables the panels.
    konfig->setChecked(true);
    QVERIFY(dialog.panel(1)->isEnabled());
    konfig->setChecked(false);
    QVERIFY(!dialog.panel(1)->isEnabled());
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButtonUpd"), Qt::LeftButton);
    const QAny stored = storedRecord();
    // Unticking writes false to CAM alone. Nothing was stored before, so each camera keeps the ON
    // of the default record.
    QCOMPARE(stored.value("CAM").value("ON").toBool(), false);
    // 1 is the default here, as no record was stored and the box was not touched.
    QCOMPARE(stored.value("CAM").value("SAVENP").toLongLong(), 1);
    for (int camera = 1; camera <= 8; ++camera) {
        const QAny entry = stored.value(CamSettings::entryKey(camera));
        QCOMPARE(entry.value("ON").toBool(), true);
        QCOMPARE(entry.value("CAMNAME").toString(), QString("CAMERA%1").arg(camera));
    }
}

void TestCamSettings::openAndCloseStoresNothing()
{
    {
        // The block destroys the dialog without a save. Nothing was stored at the start, so any
        // write at all would make the final check fail.
        DialogVideoCfg dialog(nullptr);
        dialog.panel(2)->findChild<QLineEdit *>("lineEditUrl1")->setText("http://x/snap.jpg");
    }
    QCOMPARE(getLocalConfig("CAMSETT"), QString());
}

void TestCamSettings::escapeAsksBeforeDroppingEdits_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("stored");
    // Cancel would keep the dialog open if a question were asked, so closing proves that none was.
    QTest::newRow("nothing edited") << false << int(QMessageBox::Cancel) << true << "";
    QTest::newRow("cancel") << true << int(QMessageBox::Cancel) << false << "";
    QTest::newRow("discard") << true << int(QMessageBox::Discard) << true << "";
    QTest::newRow("save") << true << int(QMessageBox::Save) << true << "http://x/snap.jpg";
}

// Escape closes at once when nothing was changed; otherwise it asks to save, drop or go on.
void TestCamSettings::escapeAsksBeforeDroppingEdits()
{
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QString, stored);
    DialogVideoCfg dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *url = dialog.panel(2)->findChild<QLineEdit *>("lineEditUrl1");
    if (edited) {
        // Both boxes have to be ticked: an unticked group box disables the widgets inside it, and
        // the address field would take no keys.
        dialog.findChild<QGroupBox *>("groupBoxKonf")->setChecked(true);
        dialog.panel(2)->findChild<QGroupBox *>("groupBoxKamera1")->setChecked(true);
        // The field may already hold a default address, to which the typed text would be added.
        url->clear();
        url->setFocus();
        QTest::keyClicks(url, "http://x/snap.jpg");
    }
    Prompt::setNextAnswer(QMessageBox::StandardButton(answer));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // In the row without edits nobody takes the answer, so it is withdrawn before another box can
    // get it.
    Prompt::setNextAnswer(QMessageBox::NoButton);
    QCOMPARE(dialog.isVisible(), !closed);
    // A dialog that stored nothing leaves no record, and a value missing from it reads as an empty
    // string.
    QCOMPARE(storedRecord().value("CAM2").value("CAMADR").toString(), stored);
}

// A stored password stays out of the edit field and the debug output; an empty field keeps it.
void TestCamSettings::passwordNeverShown()
{
    const QString before = R"({"CAM1":{"ON":true,"USER":"kam","PASSWORD":"Tajno-7"},)"
                           R"("CAM2":{"ON":true,"PASSWORD":"Drugo-8"},"CAM8":{}})";
    QVERIFY(setLocalConfig("CAMSETT", before));
    // Switches on the debug output of all categories, so that a password written to one normally
    // silent would be caught.
    QLoggingCategory::setFilterRules("*.debug=true");
    capturedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    {
        DialogVideoCfg dialog(nullptr);
        // Goes through the fields of all panels and not just the password fields, as a password
        // could end up in another one.
        for (QLineEdit *edit : dialog.findChildren<QLineEdit *>())
            QVERIFY2(!edit->text().contains("Tajno") && !edit->text().contains("Drugo"),
                     qPrintable(edit->objectName()));
        auto *password = dialog.panel(2)->findChild<QLineEdit *>("lineEditPass1");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // CAM2 gets a new password while the field of CAM1 stays empty, so one save covers both
        // replacing and keeping.
        password->setText("Novo-9");
        QTest::mouseClick(dialog.findChild<QToolButton *>("toolButtonUpd"), Qt::LeftButton);
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    const QString messages = capturedMessages.join('\n');
    QVERIFY(!messages.contains("Tajno") && !messages.contains("Drugo")
            && !messages.contains("Novo-9"));
    QCOMPARE(storedPassword("CAM1"), QString("Tajno-7"));
    QCOMPARE(storedPassword("CAM2"), QString("Novo-9"));
    // Looks at the raw stored text, so a password left in the clear under any key would be found.
    for (const char *plain : { "Tajno-7", "Drugo-8", "Novo-9" })
        QVERIFY2(!getLocalConfig("CAMSETT").contains(QLatin1String(plain)), plain);
}

// Camera passwords stored in the clear are sealed when the settings are opened for editing; the
// cameras' requests still have them in the clear, and a workstation of another key keeps them
// as stored when it saves.
void TestCamSettings::passwordsStoredSealed()
{
    QVERIFY(
        setLocalConfig("CAMSETT", R"({"CAM1":{"ON":true,"PASSWORD":"Izmisljeno-3"},"CAM8":{}})"));
    {
        // Opening the dialog is enough to seal the password; no button is pressed.
        DialogVideoCfg dialog(nullptr);
    }
    QVERIFY(!getLocalConfig("CAMSETT").contains("Izmisljeno-3"));
    QCOMPARE(storedPassword("CAM1"), QString("Izmisljeno-3"));
    // CamSettings::stored() opens the sealed password, which is what lets a pane log in to its
    // camera.
    QCOMPARE(CamSettings::stored().value("CAM1").value("PASSWORD").toString(),
             QString("Izmisljeno-3"));
    const QString sealed = storedRecord().value("CAM1").value("PASSWORD").toString();
    // Another 32-byte key makes this station behave like a workstation that can't open what the
    // first one sealed.
    station->setSetting("SECRETS/KEY", QString::fromLatin1(QByteArray(32, 'k').toBase64()));
    // A password that can't be opened reads as empty, so the save below has to tell it apart from
    // one that was never set.
    QCOMPARE(CamSettings::stored().value("CAM1").value("PASSWORD").toString(), QString());
    DialogVideoCfg other(nullptr);
    other.findChild<QCheckBox *>("checkBoxSaveNoPict")->setChecked(true);
    QTest::mouseClick(other.findChild<QToolButton *>("toolButtonUpd"), Qt::LeftButton);
    QCOMPARE(storedRecord().value("CAM").value("SAVENP").toLongLong(), qint64(1));
    // The sealed text itself must come back unchanged, so that the workstation with the right key
    // can still open it.
    QCOMPARE(storedRecord().value("CAM1").value("PASSWORD").toString(), sealed);
}

// Another workstation stores a camera's address between this dialog's read and its Save: the
// Save writes nothing over it, says so and shows what is stored; the next Save stores over it.
void TestCamSettings::saveKeepsOtherWorkstationsChange()
{
    QFETCH(int, edition);
    station.reset();
    station = std::make_unique<TestStation>(TestStation::Edition(edition));
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    QVERIFY(setLocalConfig("CAMSETT",
                           R"({"CAM":{"ON":true,"SAVENP":0},)"
                           R"("CAM1":{"ON":true,"CAMADR":"http://cam1/snap.jpg"},"CAM8":{}})"));
    DialogVideoCfg dialog(nullptr);
    // Changes a copy of the record and writes it by SQL from a second connection, so the open
    // dialog learns nothing of it.
    QAny changed = storedRecord().clone();
    changed["CAM1"].insert("CAMADR", QStringLiteral("http://drugi/snap.jpg"));
    OtherWorkstation other(*station);
    QVERIFY(other.exec(QStringLiteral("update orxL.config set VALUE=? where KEY='CAMSETT'"),
                       { changed.toJson() }));
    // An edit in another part of the record than the foreign change, which shows that the save is
    // refused as a whole and not merged.
    dialog.findChild<QCheckBox *>("checkBoxSaveNoPict")->setChecked(true);
    auto *store = dialog.findChild<QToolButton *>("toolButtonUpd");
    TestSupport::bannerMessages();
    QTest::mouseClick(store, Qt::LeftButton);
    QCOMPARE(storedRecord().value("CAM1").value("CAMADR").toString(),
             QString("http://drugi/snap.jpg"));
    QCOMPARE(storedRecord().value("CAM").value("SAVENP").toLongLong(), qint64(0));
    QVERIFY(TestSupport::bannerMessages().contains(QString::fromUtf8(
        "Nastavitve kamer: zapis je medtem spremenila druga delovna postaja; nič ni shranjeno. "
        "Prikazano je, kar hrani baza.")));
    // The refused save has loaded the stored record into the dialog, so the own edit is gone and
    // the box has to be ticked again.
    QCOMPARE(dialog.panel(1)->findChild<QLineEdit *>("lineEditUrl1")->text(),
             QString("http://drugi/snap.jpg"));
    QVERIFY(!dialog.findChild<QCheckBox *>("checkBoxSaveNoPict")->isChecked());
    dialog.findChild<QCheckBox *>("checkBoxSaveNoPict")->setChecked(true);
    // The dialog now starts from the record it has just reloaded, so nothing stands against this
    // save and the foreign address stays in it.
    QTest::mouseClick(store, Qt::LeftButton);
    QCOMPARE(storedRecord().value("CAM1").value("CAMADR").toString(),
             QString("http://drugi/snap.jpg"));
    QCOMPARE(storedRecord().value("CAM").value("SAVENP").toLongLong(), qint64(1));
}

void TestCamSettings::colourChoice()
{
    FormCamCfg panel(nullptr);
    panel.setCamSett(QAny::fromJson(R"({"LCOLOR":"#FF0000","ON":true})"));
    auto *colour = panel.findChild<QLineEdit *>("lineEditColor1");
    // An invalid colour is what a cancelled colour dialog returns; the field must keep its text.
    Prompt::setNextColor(QColor());
    panel.on_toolButtonCol1_clicked();
    QCOMPARE(colour->text(), QString("#FF0000"));
    Prompt::setNextColor(QColor(0x12, 0x34, 0xab));
    panel.on_toolButtonCol1_clicked();
    // The chosen colour is written as #rrggbb in lower case: 0x12, 0x34, 0xab gives #1234ab.
    QCOMPARE(colour->text(), QString("#1234ab"));
}

// The test view's window is titled by what it shows, not by the program's name.
void TestCamSettings::testViewTitled()
{
    DialogVideoCfg dialog(nullptr);
    dialog.show();
    QString title;
    QTimer closer;
    // The click below doesn't return while the test view is open, so a timer started before it has
    // to read the title and close the window.
    connect(&closer, &QTimer::timeout, [&] {
        auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Going by the FormVideo inside keeps the timer from closing some other modal dialog.
        if (window && window->findChild<FormVideo *>()) {
            title = window->windowTitle();
            window->reject();
        }
    });
    closer.start(10);
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButtonTest"), Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Preizkus kamer"));
}

// A frame the test view stored is this workstation's own write: the dialog's Save afterwards
// is stored over it, never refused as another workstation's change.
void TestCamSettings::saveAfterTestViewFollowsOwnFrame()
{
    QVERIFY(setLocalConfig("CAMSETT",
                           R"({"CAM":{"ON":true,"SAVENP":0},"CAM1":{"ON":true,)"
                           R"("CAMADR":"http://127.0.0.1:9/snap.jpg","X":1},"CAM8":{}})"));
    DialogVideoCfg dialog(nullptr);
    dialog.show();
    QTimer closer;
    // Runs while the click on the test button is blocked by the view: it stores the frame of the
    // first pane and closes the view at once.
    connect(&closer, &QTimer::timeout, [&] {
        auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        auto *view = window ? window->findChild<FormVideo *>() : nullptr;
        if (!view)
            return;
        QTest::mouseClick(view->firstPane()->findChild<QToolButton *>("toolButtonSave_2"),
                          Qt::LeftButton);
        window->reject();
    });
    closer.start(10);
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButtonTest"), Qt::LeftButton);
    closer.stop();
    // The record had no W at first, so finding one proves that the test view has written to it.
    QVERIFY(storedRecord().value("CAM1").contains("W"));
    dialog.findChild<QCheckBox *>("checkBoxSaveNoPict")->setChecked(true);
    TestSupport::bannerMessages();
    QTest::mouseClick(dialog.findChild<QToolButton *>("toolButtonUpd"), Qt::LeftButton);
    // An empty list also rules out the message that another workstation changed the record.
    QCOMPARE(TestSupport::bannerMessages(), QStringList());
    QCOMPARE(storedRecord().value("CAM").value("SAVENP").toLongLong(), qint64(1));
    // The dialog was opened before the frame was stored; saving its older copy would have lost W.
    QVERIFY(storedRecord().value("CAM1").contains("W"));
}

void TestCamSettings::changedAddressGetsNoStoredPassword_data()
{
    QTest::addColumn<bool>("moved"); // the address changed to the other camera
    QTest::addColumn<bool>("typed"); // the password typed again
    // True also means that the password is still stored after the save, as the two go together in
    // all three rows.
    QTest::addColumn<bool>("pictured"); // the camera's picture reaches the pane
    QTest::newRow("address changed") << true << false << false;
    QTest::newRow("address changed, password typed") << true << true << true;
    QTest::newRow("address kept") << false << false << true;
}

// An administrator points CAM1 at another camera of his own and leaves the password box empty:
// the stored password is dropped and reaches that camera from no pane, until one is typed. Both
// cameras ask for the same login.
void TestCamSettings::changedAddressGetsNoStoredPassword()
{
    QFETCH(bool, moved);
    QFETCH(bool, typed);
    QFETCH(bool, pictured);
    const QString password = QStringLiteral("Kamera-Tajno-5");
    CameraFixture stored;
    CameraFixture own;
    // Both cameras accept the same login, so a stored password passed on to the second one would
    // bring its picture and fail the first row.
    QVERIFY(stored.start({ "--user", "kam" }, password));
    QVERIFY(own.start({ "--user", "kam" }, password));
    QAny record = QAny::fromJson(R"({"CAM":{"ON":true},"CAM8":{}})");
    record.insert("CAM1", QAny::fromJson(R"({"ON":true,"USER":"kam","TSIZE":15,"PSIZE":100})"));
    record["CAM1"].insert("CAMADR", stored.url());
    record["CAM1"].insert("PASSWORD", password);
    QVERIFY(setLocalConfig("CAMSETT", record.toJson()));
    {
        DialogVideoCfg dialog(nullptr);
        FormCamCfg *panel = dialog.panel(1);
        if (moved) {
            auto *address = panel->findChild<QLineEdit *>("lineEditUrl1");
            // Selects the old address so that the typed one replaces it.
            address->selectAll();
            QTest::keyClicks(address, own.url());
        } else {
            // Changes the text size from 15 to 20, so the save has something to write while the
            // address stays.
            panel->findChild<QSpinBox *>("spinBoxText1")->setValue(20);
        }
        if (typed)
            QTest::keyClicks(panel->findChild<QLineEdit *>("lineEditPass1"), password);
        QTest::mouseClick(dialog.findChild<QToolButton *>("toolButtonUpd"), Qt::LeftButton);
    }
    QCOMPARE(storedRecord().value("CAM1").value("CAMADR").toString(),
             moved ? own.url() : stored.url());
    QCOMPARE(storedRecord().value("CAM1").value("PASSWORD").toString().isEmpty(), !pictured);
    // Takes the settings from CamSettings::stored(), where the password is open, as the camera has
    // to be sent the real one.
    FormCam pane(nullptr, CamSettings::stored().value("CAM1"));
    // Contains CAMERA1, the name the save has written into the record.
    const QString failed = QString::fromUtf8("Kamera CAMERA1 ne odgovarja.");
    const auto picture
        = [&pane] { return !pane.findChild<QTextEdit *>("textEdit")->toPlainText().isEmpty(); };
    // Waits for either outcome, so a refused login ends the wait by its message and not by the
    // timeout.
    QTRY_VERIFY(picture() || sysMsgStrip()->holdsMessage(failed));
    QCOMPARE(picture(), pictured);
    // Shows that the camera at the stored address was really asked, so a missing picture means a
    // refused login and not a request that was never sent.
    QVERIFY(!(moved ? own : stored).requests().isEmpty());
}

QTEST_MAIN(TestCamSettings)
#include "tst_camsettings.moc"
