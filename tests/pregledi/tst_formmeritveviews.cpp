/*
 * Checks how the measurement panel shows headlamp, exhaust, picture and noise results, and how
 * headlamp and brake values entered by hand reach the vehicle record. Most tests build a
 * ViewFixture, confirm that its station is ready, pass a record to onShowVeh and then read tables,
 * tab states and tab icons. Entries are made with simulated clicks, keys and preset prompt
 * answers, and are read from the panel's vehicle or from the updateVehicle signal. Pictures are
 * the exception: they come from the station's database, so a test writes them there before the
 * vehicle is shown. The aiming rules are static functions and are tested without a panel.
 */
#include "brkfixtures.h"
#include "exhfixtures.h"
#include "layoutcheck.h"
#include "lightsfixtures.h"
#include "noisefixtures.h"
#include "pictfixtures.h"
#include "teststation.h"

#include "db.h"
#include "dialoglogin.h"
#include "globals.h"
#include "pregledi/formmeritve.h"
#include "widgets/prompt.h"
#include "video/formshowvideo.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

struct ViewFixture
{
    explicit ViewFixture(TestStation::Edition edition = TestStation::Field) : station(edition)
    {
        // The panel stays null when the station is not ready, so a test must check isReady()
        // before it touches the panel or the helpers below.
        if (!station.isReady())
            return;
        panel = std::make_unique<FormMeritve>();
        panel->resize(1280, 800);
        panel->show();
    }

    template<class T> T *child(const char *name) const
    {
        return panel->findChild<T *>(QLatin1String(name));
    }
    QTableWidget *table(const char *name) const { return child<QTableWidget>(name); }
    QTabWidget *tabs() const { return child<QTabWidget>("tabWidget"); }
    QWidget *aimPicture() const { return child<QWidget>("widget"); }
    void check(const char *name) const { child<QRadioButton>(name)->setChecked(true); }
    // Reads the panel's working copy of the record, where the aim codes sit in a LIGHTS entry
    // nested inside the LIGHTS entry. A click shows up here before anything is saved.
    QString aim(const char *key) const
    {
        return panel->vehicle().value("LIGHTS").value("LIGHTS").value(key).toString();
    }
    qint64 lightsStat() const { return panel->vehicle().value("LIGHTSSTAT").toLongLong(); }

    // The station must outlive the panel: members are destroyed in reverse order, so the panel
    // goes first.
    TestStation station;
    std::unique_ptr<FormMeritve> panel;
};

QAny vehicleWith(const char *key, const QAny &value)
{
    QAny veh = BrkFixtures::carRecord();
    veh[key] = value;
    return veh;
}

// A car whose headlamps are judged by hand: MANLIG turns manual judging on, and status 0 stands
// with no results entered. This alone is enough to enable the headlamp tab.
QAny handJudged()
{
    QAny veh = BrkFixtures::carRecord();
    veh["DOC"]["TSTCFG"]["MANLIG"] = QAny("true");
    veh["LIGHTSSTAT"] = QAny(0);
    return veh;
}

// Compares the icons as rendered pixels, since two QIcon objects cannot be compared directly. A
// null image is refused, otherwise a tab without an icon would match a resource that failed to
// load.
bool tabIconIs(QTabWidget *tabs, int tab, const char *file)
{
    const QImage shown = tabs->tabIcon(tab).pixmap(48, 48).toImage();
    return !shown.isNull() && shown == QIcon(QString::fromLatin1(file)).pixmap(48, 48).toImage();
}

// The table says in its view that the stage has no measurement.
bool saysNotMeasured(const QTableWidget *table)
{
    return LayoutCheck::labelsShowing(table, QStringLiteral("Ni meritev.")) > 0;
}

void grabTo(FormMeritve *panel, const char *name)
{
    // Lets the tab change and the layout take effect before the panel is drawn into the image.
    QCoreApplication::processEvents();
    QVERIFY(panel->grab().save(QStringLiteral(ORX_BINARY_DIR "/formmeritve-%1.png").arg(name)));
}

} // namespace

class TestFormMeritveViews : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test does not run a slot ending in _data as a test. It calls it before the slot of the
    // same name, which then runs once for each row.
    void aimGeometry_data();
    void aimGeometry();
    void addAim_data();
    void addAim();
    void aimClicksOnThePicture();
    void allCorrectAndSave();
    void inclination();
    void headlampsWithoutResults();
    void hiddenAimPictureTakesNoClicks();
    void typedValuesSurviveRefresh();
    void exhaustRowsByFuel_data();
    void exhaustRowsByFuel();
    void exhaustStatus();
    void pictures_data();
    void pictures();
    void noPictureQuery_data();
    void noPictureQuery();
    void noiseResultsShown();
    void grabMeasurementTabs();
};

void TestFormMeritveViews::aimGeometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("code");
    // On a picture of 300 by 200 the middle square takes 30 pixels each way, a tenth of the width:
    // 135 to 164 across and 85 to 114 down. The rows test its first and last pixel and the pixel
    // just outside on the left and right.
    const QSize picture(300, 200);
    QTest::newRow("middle, first") << picture << QPoint(135, 85) << "P";
    QTest::newRow("middle, last") << picture << QPoint(164, 114) << "P";
    QTest::newRow("left of the middle") << picture << QPoint(134, 100) << "";
    QTest::newRow("right of the middle") << picture << QPoint(165, 100) << "";
    QTest::newRow("top") << picture << QPoint(150, 57) << "V";
    QTest::newRow("bottom") << picture << QPoint(150, 142) << "N";
    QTest::newRow("left") << picture << QPoint(107, 100) << "L";
    QTest::newRow("right") << picture << QPoint(200, 100) << "D";
    // Corner squares give two letters, the vertical one first: top V and left L make VL, bottom N
    // and right D make ND.
    QTest::newRow("top left") << picture << QPoint(107, 57) << "VL";
    QTest::newRow("bottom right") << picture << QPoint(200, 142) << "ND";
    QTest::newRow("top right") << picture << QPoint(214, 71) << "VD";
    QTest::newRow("bottom left") << picture << QPoint(93, 128) << "NL";
    QTest::newRow("between") << picture << QPoint(20, 20) << "";
    // A picture 9 pixels wide gives no code, even for a point in its middle.
    QTest::newRow("narrower than 10") << QSize(9, 200) << QPoint(4, 100) << "";
}

void TestFormMeritveViews::aimGeometry()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, point);
    // QTEST compares with the column named here in the current row, so the expected code needs no
    // QFETCH.
    QTEST(FormMeritve::aimCodeAt(size, point), "code");
}

// P stands alone: adding it replaces any fault letters, and adding a letter to P drops the P. A
// letter already present is not repeated, and a new one goes to the end, so V added to L gives LV
// and not VL.
void TestFormMeritveViews::addAim_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("fault");
    QTest::newRow("correct wins") << "VL"
                                  << "P"
                                  << "P" << false;
    QTest::newRow("empty") << ""
                           << "V"
                           << "V" << true;
    QTest::newRow("after correct") << "P"
                                   << "N"
                                   << "N" << true;
    QTest::newRow("already there") << "VL"
                                   << "L"
                                   << "VL" << true;
    QTest::newRow("appended in order") << "L"
                                       << "V"
                                       << "LV" << true;
}

void TestFormMeritveViews::addAim()
{
    QFETCH(QString, old);
    QFETCH(QString, code);
    QFETCH(QString, result);
    QCOMPARE(FormMeritve::addAim(old, code), result);
    QTEST(FormMeritve::isAimFault(result), "fault");
}

void TestFormMeritveViews::aimClicksOnThePicture()
{
    ViewFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    f.panel->onShowVeh(handJudged());
    f.tabs()->setCurrentIndex(2);
    QVERIFY(f.child<QGroupBox>("groupBoxLigMan")->isVisible());
    // The fixed size makes the click points below agree with the rows of aimGeometry_data. The tab
    // has to be the current one for the picture to be visible, and the events are processed so
    // that the new size is in place before the first click.
    f.aimPicture()->setFixedSize(300, 200);
    QCoreApplication::processEvents();
    f.check("radioButtonManLigDipp");
    f.check("radioButtonManLigRight");

    // The point (150, 57) lies in the top square, so V goes to the lamp and side chosen by the two
    // radio buttons, here DIPPR.
    QTest::mouseClick(f.aimPicture(), Qt::LeftButton, {}, QPoint(150, 57));
    QCOMPARE(f.aim("DIPPR"), QStringLiteral("V"));
    QCOMPARE(f.lightsStat(), 3);
    QTest::mouseClick(f.aimPicture(), Qt::LeftButton, {}, QPoint(107, 100));
    QCOMPARE(f.aim("DIPPR"), QStringLiteral("VL"));
    // The middle square gives P, which replaces both letters collected so far. The status stays 3
    // all the same, so one lamp set to correct does not make the whole stage pass.
    QTest::mouseClick(f.aimPicture(), Qt::LeftButton, {}, QPoint(150, 100));
    QCOMPARE(f.aim("DIPPR"), QStringLiteral("P"));
    QCOMPARE(f.lightsStat(), 3);
    // Row 1 is the dipped beam and column 2 the right side. The table has to follow the click
    // without the vehicle being shown again.
    QCOMPARE(f.table("tableWidgetLig")->item(1, 2)->text(), QStringLiteral("P"));
    QVERIFY(f.child<QToolButton>("toolButtonSaveLig")->isEnabled());
    // A right click and a click between the squares change nothing.
    QTest::mouseClick(f.aimPicture(), Qt::RightButton, {}, QPoint(150, 57));
    QTest::mouseClick(f.aimPicture(), Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(f.aim("DIPPR"), QStringLiteral("P"));
    // The table row of the main beam in column 2 picks that lamp and side.
    f.panel->on_tableWidgetLig_cellClicked(0, 1);
    // Indexes count from zero: row 0 is the main beam and column 1 the left side. Both choices
    // therefore move away from the dipped beam on the right set earlier.
    QVERIFY(f.child<QRadioButton>("radioButtonManLigMain")->isChecked());
    QVERIFY(f.child<QRadioButton>("radioButtonManLigLeft")->isChecked());
}

void TestFormMeritveViews::allCorrectAndSave()
{
    ViewFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    QAny veh = handJudged();
    veh["LIGHTS"] = LightsFixtures::allCorrect();
    veh["LIGHTS"]["LIGHTS"]["DIPPR"] = QAny("VD");
    // Kept to prove at the end that the panel worked on its own copy and left the caller's record
    // as it was.
    const QString before = veh.toJson();
    f.panel->onShowVeh(veh);
    QSignalSpy spy(f.panel.get(), &FormMeritve::updateVehicle);
    QTest::mouseClick(f.child<QToolButton>("toolButtonLigOk"), Qt::LeftButton);
    // The button changes only the panel's copy. Nothing is sent until the save button is pressed.
    QCOMPARE(spy.size(), 0);
    QCOMPARE(f.lightsStat(), 2);
    QCOMPARE(f.aim("DIPPR"), QStringLiteral("P"));
    // DIPPR went from VD to P, but FOGL still reads VL, so the button does not set every lamp to
    // correct. The status becomes 2 even with that entry left.
    QCOMPARE(f.aim("FOGL"), QStringLiteral("VL"));
    QTest::mouseClick(f.child<QToolButton>("toolButtonSaveLig"), Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    // The signal carries the vehicle first and a number second, which is 5 both for this save and
    // for an inclination.
    QCOMPARE(spy.at(0).at(1).toInt(), 5);
    const QAny sent = spy.at(0).at(0).value<QAny>();
    QCOMPARE(sent.value("LIGHTSSTAT").toLongLong(), 2);
    QCOMPARE(sent.value("LIGHTS").value("LIGHTS").value("MAINL").toString(), QStringLiteral("P"));
    // Saving disables the button until there is something new to save.
    QVERIFY(!f.child<QToolButton>("toolButtonSaveLig")->isEnabled());
    QCOMPARE(veh.toJson(), before);
}

void TestFormMeritveViews::inclination()
{
    ViewFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    f.panel->onShowVeh(handJudged());
    QSignalSpy spy(f.panel.get(), &FormMeritve::updateVehicle);
    // The answer has to be set before the click, because the prompt is asked inside the cell
    // handler. The first argument says whether the input is accepted, the second is the value.
    Prompt::setNextInput(true, 1.5);
    f.panel->on_tableWidgetLig_cellClicked(5, 1);
    QCOMPARE(Prompt::lastText(), QStringLiteral("Naklon levo [%]:"));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(1).toInt(), 5);
    QAny sent = spy.at(0).at(0).value<QAny>();
    // The first value, entered for the left side, is also written to the right. It is stored as
    // text with two decimals, so 1.5 becomes 1.50. The signal comes at once, without the save
    // button.
    QCOMPARE(sent.value("LIGHTS").value("LIGHTS").value("INCLL").toString(),
             QStringLiteral("1.50"));
    QCOMPARE(sent.value("LIGHTS").value("LIGHTS").value("INCLR").toString(),
             QStringLiteral("1.50"));

    // Once both sides have a value, an entry for the right changes INCLR alone and INCLL keeps
    // 1.50.
    Prompt::setNextInput(true, 0.75);
    f.panel->on_tableWidgetLig_cellClicked(5, 2);
    sent = spy.at(1).at(0).value<QAny>();
    QCOMPARE(sent.value("LIGHTS").value("LIGHTS").value("INCLL").toString(),
             QStringLiteral("1.50"));
    QCOMPARE(sent.value("LIGHTS").value("LIGHTS").value("INCLR").toString(),
             QStringLiteral("0.75"));
    QCOMPARE(f.table("tableWidgetLig")->item(5, 2)->text(), QStringLiteral("0.75"));

    // A cancelled prompt must neither send the vehicle nor store the 3.0 that came with it.
    Prompt::setNextInput(false, 3.0);
    f.panel->on_tableWidgetLig_cellClicked(5, 1);
    QCOMPARE(spy.size(), 2);
    QCOMPARE(f.aim("INCLL"), QStringLiteral("1.50"));
}

void TestFormMeritveViews::headlampsWithoutResults()
{
    ViewFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    f.panel->onShowVeh(BrkFixtures::carRecord());
    // Three forms of missing results must leave the tab off: no LIGHTS entry, a Null entry and an
    // empty hash. The brake table is checked as well, to show that the message belongs to one
    // table and not to the whole panel.
    QCOMPARE(f.table("tableWidgetLig")->rowCount(), 0);
    QVERIFY(saysNotMeasured(f.table("tableWidgetLig")));
    QVERIFY(!saysNotMeasured(f.table("tableWidgetBrk")));
    QVERIFY(!f.tabs()->isTabEnabled(2));
    // An empty LIGHTS column is unpacked as a Null entry.
    f.panel->onShowVeh(vehicleWith("LIGHTS", QAny(QAny::Null)));
    QVERIFY(!f.tabs()->isTabEnabled(2));
    f.panel->onShowVeh(vehicleWith("LIGHTS", QAny(QAny::Hash)));
    QVERIFY(!f.tabs()->isTabEnabled(2));
    // isHidden() tells whether the box itself was hidden. isVisible() would be false here in any
    // case, because its tab is not the current one.
    QVERIFY(f.child<QGroupBox>("groupBoxLigMan")->isHidden());
    // Still no results, but manual judging needs rows to click on, so the table gets its six rows
    // and the tab is enabled. Status 0 gives the red icon.
    f.panel->onShowVeh(handJudged());
    QCOMPARE(f.table("tableWidgetLig")->rowCount(), 6);
    QVERIFY(!saysNotMeasured(f.table("tableWidgetLig")));
    QVERIFY(f.tabs()->isTabEnabled(2));
    QVERIFY(tabIconIs(f.tabs(), 2, ":/vtest/res/RedCar.ico"));
}

// A click on the pictures tab where the aiming picture lies when the headlamp tab is shown.
void TestFormMeritveViews::hiddenAimPictureTakesNoClicks()
{
    ViewFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    QAny veh = handJudged();
    veh["LIGHTS"] = LightsFixtures::allCorrect();
    f.panel->onShowVeh(veh);
    f.tabs()->setCurrentIndex(2);
    f.aimPicture()->setFixedSize(300, 200);
    QCoreApplication::processEvents();
    // Must be mapped while the headlamp tab is shown and laid out. The point lies in the top
    // square, so a click wrongly taken for an aim would turn the P of DIPPL into V.
    const QPoint onCorrect = f.aimPicture()->mapTo(f.panel.get(), QPoint(150, 57));
    f.check("radioButtonManLigDipp");
    f.check("radioButtonManLigLeft");
    f.tabs()->setCurrentIndex(3);
    QVERIFY(!f.aimPicture()->isVisible());
    QTest::mouseClick(f.panel.get(), Qt::LeftButton, {}, onCorrect);
    QCOMPARE(f.aim("DIPPL"), QStringLiteral("P"));
    QVERIFY(!f.child<QToolButton>("toolButtonSaveLig")->isEnabled());
}

// A tester's write raises VER while the inspector types: the typed brake values and aim clicks
// stay, the rest is shown anew; another vehicle takes them away.
void TestFormMeritveViews::typedValuesSurviveRefresh()
{
    ViewFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    QAny veh = handJudged();
    veh["DOC"]["TSTCFG"]["MANBRK"] = QAny("true");
    f.panel->onShowVeh(veh);
    auto *sbr = f.child<QLineEdit>("lineEditEffSbrMan");
    auto *brakeSave = f.child<QToolButton>("toolButtonBrkSave");
    // Typed with key events, because setText() would not emit textEdited as real typing does.
    sbr->clear();
    QTest::keyClicks(sbr, "55,5");
    f.tabs()->setCurrentIndex(2);
    f.aimPicture()->setFixedSize(300, 200);
    QCoreApplication::processEvents();
    f.check("radioButtonManLigDipp");
    f.check("radioButtonManLigRight");
    QTest::mouseClick(f.aimPicture(), Qt::LeftButton, {}, QPoint(150, 57));
    QCOMPARE(f.aim("DIPPR"), QStringLiteral("V"));

    // A separate copy, so veh keeps its old version. The registration number is unchanged, which
    // makes this a newer state of the same vehicle, and the added exhaust results show whether the
    // rest of the panel was refreshed.
    QAny raised = veh.clone();
    raised["VER"] = QAny(2);
    raised["EXH"] = ExhFixtures::petrolCatalyst();
    f.panel->onShowVeh(raised);
    QCOMPARE(sbr->text(), QStringLiteral("55,5"));
    QVERIFY(brakeSave->isEnabled());
    QCOMPARE(f.aim("DIPPR"), QStringLiteral("V"));
    QCOMPARE(f.lightsStat(), 3);
    QVERIFY(f.child<QToolButton>("toolButtonSaveLig")->isEnabled());
    // The exhaust tab comes on, so the new record really was taken over and the panel did not
    // simply ignore it to protect the typed values.
    QVERIFY(f.tabs()->isTabEnabled(1));
    QSignalSpy spy(f.panel.get(), &FormMeritve::updateVehicle);
    QTest::mouseClick(brakeSave, Qt::LeftButton);
    // The comma typed by the user is saved as a decimal point: 55,5 becomes 55.5.
    QCOMPARE(spy.at(0).at(0).value<QAny>().value("BRK").value("PBRKTOT").value("_DECELSBR")
                 .toString(),
             QStringLiteral("55.5"));
    // The typed value is sent inside the newer record, version 2. Sending the old version would
    // lose what the tester wrote in the meantime.
    QCOMPARE(spy.at(0).at(0).value<QAny>().value("VER").toLongLong(), 2);

    // Types once more after the save, so that there is an unsaved change for the next vehicle to
    // discard.
    QTest::keyClicks(sbr, "1");
    QAny other = handJudged();
    other["DOC"]["TSTCFG"]["MANBRK"] = QAny("true");
    // The different registration number marks this as another vehicle. The field goes back to the
    // value from the record, 62, and both save buttons are off.
    other["REGNO"] = QAny("CE B-2");
    f.panel->onShowVeh(other);
    QCOMPARE(sbr->text(), QStringLiteral("62"));
    QVERIFY(!brakeSave->isEnabled());
    QVERIFY(f.aim("DIPPR").isEmpty() || f.aim("DIPPR") != QStringLiteral("V"));
    QVERIFY(!f.child<QToolButton>("toolButtonSaveLig")->isEnabled());
}

void TestFormMeritveViews::exhaustRowsByFuel_data()
{
    QTest::addColumn<QString>("fuel"); // "-" leaves PN_GORIVOID out
    QTest::addColumn<int>("rows");
    // The fuel alone decides the number of rows, as the test uses the same petrol results
    // throughout. A missing fuel counts like 0 and 1 and gives 14 rows, 2 and 3 give the 3 diesel
    // rows, and other values such as 4 or -1 give none.
    QTest::newRow("missing") << "-" << 14;
    QTest::newRow("0") << "0" << 14;
    QTest::newRow("1") << "1" << 14;
    QTest::newRow("2") << "2" << 3;
    QTest::newRow("3") << "3" << 3;
    QTest::newRow("4") << "4" << 0;
    QTest::newRow("-1") << "-1" << 0;
}

void TestFormMeritveViews::exhaustRowsByFuel()
{
    QFETCH(QString, fuel);
    QFETCH(int, rows);
    ViewFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    QAny veh = vehicleWith("EXH", ExhFixtures::petrolComma());
    veh["EXHSTAT"] = QAny(2);
    if (fuel != "-")
        veh["DOC"]["DOC"]["PN_GORIVOID"] = QAny(fuel);
    f.panel->onShowVeh(veh);
    QTableWidget *table = f.table("tableWidgetExh");
    QCOMPARE(table->rowCount(), rows);
    // The tab state and the message follow the row count in opposite ways: no rows means the tab
    // is off and the table says that there is no measurement.
    QCOMPARE(f.tabs()->isTabEnabled(1), rows > 0);
    QCOMPARE(saysNotMeasured(table), rows == 0);
    if (rows == 14) {
        // The decimal comma of the stored value is shown unchanged.
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("0,12"));
        QCOMPARE(table->item(12, 2)->text(), QString());
        // Lambda, an air ratio, shows no unit.
        QCOMPARE(table->item(10, 0)->text(), QStringLiteral("LAMBDA"));
        QCOMPARE(table->item(10, 2)->text(), QString());
    }
    if (rows == 3) // only petrol keys: empty diesel values
        QCOMPARE(table->item(0, 1)->text(), QString());
}

void TestFormMeritveViews::exhaustStatus()
{
    ViewFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    QAny veh = vehicleWith("EXH", ExhFixtures::diesel());
    veh["DOC"]["DOC"]["PN_GORIVOID"] = QAny("2");
    veh["EXHSTAT"] = QAny(0);
    f.panel->onShowVeh(veh);
    // Results with status 0 are still shown. The status only decides the icon, here the red one.
    QVERIFY(f.tabs()->isTabEnabled(1));
    QVERIFY(tabIconIs(f.tabs(), 1, ":/vtest/res/RedCar.ico"));
    QCOMPARE(f.table("tableWidgetExh")->item(0, 1)->text(), QStringLiteral("1.25"));

    // The opacity sits under a section the panel does not read. It must count as no measurement,
    // even though the status is 2 and the fuel is still diesel.
    QAny noSection(QAny::Hash);
    noSection["OTHER"]["_OPAC"] = QAny("1.25");
    veh["EXH"] = noSection;
    veh["EXHSTAT"] = QAny(2);
    f.panel->onShowVeh(veh);
    QVERIFY(!f.tabs()->isTabEnabled(1));
    QCOMPARE(f.table("tableWidgetExh")->rowCount(), 0);
}

void TestFormMeritveViews::pictures_data()
{
    QTest::addColumn<QString>("pict");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("second");
    // One picture is enough to enable the tab. The icon is green with both pictures and red with
    // only one. IMG12 supplies both under a single key. Text that is not valid JSON, or is empty,
    // leaves the tab off, and the icon column is then not used.
    QTest::newRow("two") << PictFixtures::twoPictures() << true << ":/vtest/res/GreenCar.ico"
                         << true;
    QTest::newRow("one and an empty one")
        << PictFixtures::onePictureAndEmpty() << true << ":/vtest/res/RedCar.ico" << false;
    QTest::newRow("IMG12") << PictFixtures::combinedKey() << true << ":/vtest/res/GreenCar.ico"
                           << true;
    QTest::newRow("invalid JSON") << PictFixtures::invalidJson() << false << "" << false;
    QTest::newRow("empty") << QString() << false << "" << false;
}

void TestFormMeritveViews::pictures()
{
    QFETCH(QString, pict);
    QFETCH(bool, enabled);
    QFETCH(QString, icon);
    QFETCH(bool, second);
    ViewFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    // A picture of the previous vehicle must not stay.
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set PICT=? where ID=2"),
                             { PictFixtures::twoPictures() }));
    // Vehicle 2 is shown first with two pictures, so the panel already holds images when the
    // vehicle under test arrives. In the empty and invalid rows both images have to be cleared
    // again.
    QAny previous = BrkFixtures::carRecord();
    previous["ID"] = QAny(2);
    f.panel->onShowVeh(previous);
    QVERIFY(
        dbAccess()->exec(QStringLiteral("update orxR.vintest set PICT=? where ID=1"), { pict }));
    f.panel->onShowVeh(BrkFixtures::carRecord());
    QCOMPARE(f.tabs()->isTabEnabled(3), enabled);
    if (enabled)
        QVERIFY(tabIconIs(f.tabs(), 3, qPrintable(icon)));
    auto *pane = f.panel->findChild<FormShowVideo *>();
    // The first image is present exactly when the tab is enabled. The second has its own column,
    // because one picture can come without the other.
    QCOMPARE(!pane->img1.isNull(), enabled);
    QCOMPARE(!pane->img2.isNull(), second);
}

void TestFormMeritveViews::noPictureQuery_data()
{
    QTest::addColumn<bool>("showRes");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("queries");
    // SHOWRES or an ID of 0 must keep the view from asking the database. Only the last row, with a
    // real ID and no SHOWRES, expects a query.
    QTest::newRow("SHOWRES") << true << 1 << false;
    QTest::newRow("ID 0") << false << 0 << false;
    QTest::newRow("lane slot: the view asks") << false << 1 << true;
}

// The server cuts its next reply: when the view asked nothing, the next query is the one cut.
void TestFormMeritveViews::noPictureQuery()
{
    QFETCH(bool, showRes);
    QFETCH(int, id);
    ViewFixture f(TestStation::Network);
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    // No pause after the cut reply, so the next query is answered again.
    f.station.setSetting(QStringLiteral("SERVER/RETRYPAUSE"), 0);
    f.station.reopenDatabases();
    QAny veh(QAny::Hash);
    veh["ID"] = QAny(id);
    if (showRes)
        veh["SHOWRES"] = QAny("true");
    // Set right before the call under test, since any query in between would use up the one cut
    // reply.
    QVERIFY(f.station.setServerFault("cutReplyAfter", 0));
    f.panel->pictResults(veh);
    QVERIFY(!f.tabs()->isTabEnabled(3));
    // An answered query returns a list. If the view sent its own query, that one was cut and this
    // select is answered. If the view sent none, this select is cut and the result is of another
    // type.
    const bool answered = dbAccess()->query(QStringLiteral("select 1 as X")).type() == QAny::List;
    QTEST(answered, "queries");
}

// The noise results the lane holds as text are shown on their own tab, as stored.
void TestFormMeritveViews::noiseResultsShown()
{
    ViewFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    QCOMPARE(f.tabs()->count(), 5);
    QCOMPARE(f.tabs()->tabText(4), QStringLiteral("Hrup"));
    QVERIFY(!f.tabs()->isTabEnabled(4));
    // The record holds the noise results as text, so the panel has to unpack them itself. The
    // fixture's unpacked form supplies the expected values below.
    QAny veh = vehicleWith("NOISE", QAny(NoiseFixtures::measuredText()));
    veh["NOISESTAT"] = QAny(2);
    f.panel->onShowVeh(veh);
    QVERIFY(f.tabs()->isTabEnabled(4));
    QTableWidget *table = f.table("tableWidgetNoi");
    QVERIFY(table);
    const QAny measured = NoiseFixtures::measured().value("NOISE");
    QCOMPARE(table->rowCount(), 5);
    // In the order of the table rows: four single measurements, then their average in row 4.
    const char *const keys[] = { "NOI1", "NOI2", "NOI3", "NOI4", "NOIAVG" };
    for (int row = 0; row < 5; ++row)
        QCOMPARE(table->item(row, 1)->text(), measured.value(keys[row]).toString());
    QCOMPARE(table->item(4, 0)->text(), QStringLiteral("Povprečje"));
    QCOMPARE(table->item(4, 2)->text(), QStringLiteral("dB"));
    // A vehicle without noise results leaves the tab off again.
    f.panel->onShowVeh(BrkFixtures::carRecord());
    QVERIFY(!f.tabs()->isTabEnabled(4));
    // The rows have to go too, so that values of the previous vehicle do not stay in the disabled
    // tab.
    QCOMPARE(table->rowCount(), 0);
}

// Saves one image each of the exhaust, headlamp, picture and noise tabs for viewing. It checks
// only that the files could be written, not what they show.
void TestFormMeritveViews::grabMeasurementTabs()
{
    ViewFixture f;
    QVERIFY2(f.station.isReady(), qPrintable(f.station.errorText()));
    // Written before the vehicle is shown, because the panel loads the pictures from this table at
    // that moment and not from the record.
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set PICT=? where ID=1"),
                             { PictFixtures::twoPictures() }));
    QAny veh = handJudged();
    veh["EXH"] = ExhFixtures::petrolCatalyst();
    veh["EXHSTAT"] = QAny(2);
    veh["LIGHTS"] = LightsFixtures::measured();
    veh["LIGHTSSTAT"] = QAny(3);
    veh["NOISE"] = QAny(NoiseFixtures::measuredText());
    veh["NOISESTAT"] = QAny(2);
    f.panel->onShowVeh(veh);
    f.tabs()->setCurrentIndex(1);
    grabTo(f.panel.get(), "exhaust");
    f.tabs()->setCurrentIndex(2);
    grabTo(f.panel.get(), "headlamps");
    f.tabs()->setCurrentIndex(3);
    grabTo(f.panel.get(), "pictures");
    f.tabs()->setCurrentIndex(4);
    grabTo(f.panel.get(), "noise");
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the class is declared in this source file.
QTEST_MAIN(TestFormMeritveViews)
#include "tst_formmeritveviews.moc"
