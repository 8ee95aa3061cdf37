#include "roadscreentest.h"

#include "admin/formdbmerge.h"
#include "brkfixtures.h"
#include "camerafixture.h"
#include "db.h"
#include "globals.h"
#include "layoutcheck.h"
#include "mrvl/formmrvl.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formpregledi.h"
#include "pregledi/formsled.h"
#include "print/reportprinter.h"
#include "record/vehrecord.h"
#include "record/visrecord.h"
#include "registerfixtures.h"
#include "statedialogfixtures.h"
#include "teststation.h"
#include "util.h"
#include "vehfixtures.h"
#include "video/camsettings.h"
#include "video/formshowvideo.h"
#include "video/formvideo.h"
#include "visfixtures.h"
#include "vozutil/formdocuedit.h"
#include "widgets/elidedlabel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

using namespace RoadScreens;

// The state dialog at the size it opens at on a 1280 x 800 screen: whole for every role and
// state, and its controls where they stood, after a restart and while its panels are edited.
class TestRoadStateDialogPlaces : public RoadScreenTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stateDialogWhole_data();
    void stateDialogWhole();
    void stateDialogPlaces();
    void stateDialogSameAfterRestart();
    void stateDialogStaysWhilePanelIsEdited();
    void stateDialogLinesStay_data();
    void stateDialogLinesStay();
};

// Opens the dialog as on the station's screen and waits until its inspectors' panel has
// reported the groups' state.
static bool openUntilPanelReports(DialogTestStat *dialog)
{
    auto *sled = dialog->findChild<FormSled *>();
    if (!sled)
        return false;
    QSignalSpy reported(sled, &FormSled::sledStatus);
    return LayoutCheck::openAsOnStationScreen(dialog)
        && (!reported.isEmpty() || reported.wait(EventWaitMs));
}

void TestRoadStateDialogPlaces::initTestCase()
{
    setUpLook();
}

void TestRoadStateDialogPlaces::init()
{
    setUpStation();
}

void TestRoadStateDialogPlaces::cleanup()
{
    tearDownStation();
}

void TestRoadStateDialogPlaces::stateDialogWhole_data()
{
    QTest::addColumn<int>("who");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("pictures");
    QTest::addColumn<QSize>("windowSize");
    // Opened, where End is refused and the dialog says why on a line of its own; after End;
    // after F2.
    const struct
    {
        StateStep step;
        const char *name;
    } steps[] = { { StateOpened, "refused" }, { StateEnded, "end" }, { StateSent, "F2" } };
    const QString prefixes[]
        = { QString(), QStringLiteral("admin-"), QStringLiteral("station-admin-") };
    for (const int who : { int(Inspector), int(GlobalAdmin), int(StationAdmin) }) {
        for (const auto &step : steps) {
            for (const bool pictures : { false, true }) {
                const QString name = prefixes[who] + QLatin1String(step.name)
                    + (pictures ? QStringLiteral("-pictures") : QString());
                QTest::newRow(qPrintable(name))
                    << who << int(step.step) << pictures << LayoutCheck::stationWindowSize();
            }
        }
    }
    // Opened from the main window at its default size: the dialog takes the screen all the same.
    for (const bool pictures : { false, true })
        QTest::newRow(pictures ? "default-window-pictures" : "default-window")
            << int(Inspector) << int(StateOpened) << pictures << LayoutCheck::defaultWindowSize();
}

// The state dialog at the size it opens at on a 1280 x 800 screen, for the inspector and both
// administrators, with the demo inspectors named, with and without the car's pictures:
// the groups table shows every group beside its inspector without scrolling sideways (groups
// below its height scroll up), every label and inspector's name is whole, and so is the message
// under the inspectors and the register's answer. The lines that come after End take the room
// the refusal had, so the table keeps its height.
void TestRoadStateDialogPlaces::stateDialogWhole()
{
    QFETCH(int, who);
    QFETCH(int, step);
    QFETCH(bool, pictures);
    QFETCH(QSize, windowSize);
    RegisterServiceProcess service;
    if (step == StateSent) {
        QVERIFY(service.start());
        QVERIFY(RegisterFixtures::useService(service.port));
    }
    QAny car = roadCar();
    setDocgValue(car, DocgRecord::MainInspector, QStringLiteral("Demo Kontrolor"));
    setDocgValue(car, DocgRecord::SecondInspector, QString::fromUtf8("Demo Pomočnik"));
    if (pictures) {
        QVERIFY(usePictureCameras());
        car.insert(QStringLiteral("PICT"), cameraPictures());
    }
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    QVERIFY(logIn(windowSize, Login(who)));
    leaveSidePanelAsDetailsButton();
    DialogTestStat dialog(preg, 1, 1);
    QCOMPARE(dialog.findChild<FormShowVideo *>(QStringLiteral("FormShowVideo")) != nullptr,
             pictures);
    QVERIFY2(openUntilPanelReports(&dialog), qPrintable(sizeName(dialog.size())));
    auto *sled = dialog.findChild<FormSled *>();
    if (step != StateOpened)
        QVERIFY(dialog.endTest());
    if (step == StateSent)
        QVERIFY(!dialog.sendMrvl());
    LayoutCheck::settle(&dialog);
    const QString name = QStringLiteral("state-whole-") + QString(QTest::currentDataTag());
    QVERIFY(LayoutCheck::saveScreen(&dialog, name));
    // Only while End is refused does a line say so.
    bool refusalShown = false;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        refusalShown = refusalShown
            || (label->isVisible()
                && label->text().startsWith(QString::fromUtf8("Konec pregleda ni mogoč")));
    QCOMPARE(refusalShown, step == StateOpened);
    QStringList problems = LayoutCheck::cutTexts(&dialog);
    problems << cutWrappedAndFields(&dialog);
    if (dialog.size() != LayoutCheck::stationDialogSize())
        problems << QStringLiteral("the dialog takes ") + sizeName(dialog.size());
    auto *groups = sled->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    const QRect seen = groups->viewport()->rect();
    for (int row = 0; row < groups->rowCount(); ++row) {
        for (int column = 0; column < groups->columnCount(); ++column) {
            const QRect cell = groups->visualRect(groups->model()->index(row, column));
            if (cell.left() < seen.left() || cell.right() > seen.right())
                problems << QStringLiteral("group row %1 column %2 out of sight sideways")
                                .arg(row + 1)
                                .arg(column + 1);
        }
    }
    // A row is as tall as the lines its group and inspector wrap to at the widths they have:
    // sizing the rows to their contents again changes none.
    QList<int> shownHeights;
    for (int row = 0; row < groups->rowCount(); ++row)
        shownHeights << groups->rowHeight(row);
    groups->resizeRowsToContents();
    for (int row = 0; row < groups->rowCount(); ++row)
        if (groups->rowHeight(row) != shownHeights.at(row))
            problems << QStringLiteral("group row %1 is %2 px high for %3 px of text")
                            .arg(row + 1)
                            .arg(shownHeights.at(row))
                            .arg(groups->rowHeight(row));
    // The administrator's event tree shows its title whole, above its sideways scroll bar.
    auto *events = dialog.findChild<QWidget *>(QStringLiteral("FormEval"))
                       ->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    QCOMPARE(events->isVisible(), who == GlobalAdmin);
    const QScrollBar *sideways = events->horizontalScrollBar();
    const int titleBottom
        = events->header()->geometry().top() + events->header()->sizeHint().height();
    const int roomBottom = sideways->isVisible() ? sideways->mapTo(events, QPoint(0, 0)).y()
                                                 : events->height() - events->frameWidth();
    if (events->isVisible() && titleBottom > roomBottom)
        problems << QStringLiteral("the event tree's title ends at %1 px, its room at %2 px")
                        .arg(titleBottom)
                        .arg(roomBottom);
    const int lastRow = groups->rowCount() - 1;
    if (!seen.contains(groups->visualRect(groups->model()->index(lastRow, 1)))
        && !groups->verticalScrollBar()->isVisible())
        problems << QStringLiteral("the last groups are out of sight without a scroll bar");
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

// The inspector opens the state dialog of one vehicle after another at the size it opens at on
// a 1280 x 800 screen: a car with nine groups, with its pictures and without, a car with two
// groups and a truck with eleven. The inspectors' buttons and the dialog's own stand at the same
// places for each, so that a click meant for one never lands on the groups table.
void TestRoadStateDialogPlaces::stateDialogPlaces()
{
    QVERIFY(logIn(LayoutCheck::stationWindowSize()));
    QAny twoGroups = roadCar();
    QAny groups(QAny::Hash);
    groups.insert(visKey(VisRecord::GroupName, 1), QAny(VisFixtures::demoGroups().at(0)));
    groups.insert(visKey(VisRecord::GroupName, 2), QAny(VisFixtures::demoGroups().at(1)));
    twoGroups[QStringLiteral("VIS")].insert(QLatin1String(VisRecord::Groups), groups);
    QAny withPictures = roadCar();
    withPictures.insert(QStringLiteral("PICT"), cameraPictures());
    QAny truck = VisFixtures::truckManyGroups();
    truck.insert(QStringLiteral("PICT"), cameraPictures());
    const struct
    {
        const char *name;
        QAny vehicle;
        bool cameras;
    } vehicles[] = { { "car with pictures", withPictures, true },
                     { "car without pictures", roadCar(), false },
                     { "car of two groups", twoGroups, true },
                     { "truck with pictures", truck, true },
                     { "truck without pictures", truck, false } };
    const QStringList buttons
        = { "toolButtonAll", "toolButtonSave",  "pushButtonReTest", "pushButtonEnd",
            "pushButtonDel", "pushButtonPrint", "pushButtonSave" };
    QStringList first;
    QStringList problems;
    for (const auto &vehicle : vehicles) {
        if (vehicle.cameras)
            QVERIFY(usePictureCameras());
        else
            QVERIFY(setLocalConfig(QStringLiteral("CAMSETT"), QString()));
        forgetCamFlags();
        QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), vehicle.vehicle));
        const int slot = int(vehicle.vehicle.value(QStringLiteral("ID")).toLongLong());
        leaveSidePanelAsDetailsButton();
        DialogTestStat dialog(preg, slot, 1);
        QCOMPARE(dialog.findChild<FormShowVideo *>(QStringLiteral("FormShowVideo")) != nullptr,
                 vehicle.cameras);
        QVERIFY2(openUntilPanelReports(&dialog), vehicle.name);
        LayoutCheck::settle(&dialog);
        QVERIFY(LayoutCheck::saveScreen(&dialog,
                                        QStringLiteral("state-places-")
                                            + QString::fromLatin1(vehicle.name).replace(' ', '-')));
        const QStringList places = LayoutCheck::placesOf(&dialog, buttons);
        if (first.isEmpty())
            first = places;
        else if (places != first)
            problems << QStringLiteral("%1: %2 instead of %3")
                            .arg(QLatin1String(vehicle.name), places.join(", "), first.join(", "));
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

// The inspector closes a car with its pictures while another workstation has written its record,
// so that the dialog reads it again; the program then starts again and the inspector opens the
// same closed car. The title, the panels, the lines and the buttons stand where they stood once
// the car was closed.
void TestRoadStateDialogPlaces::stateDialogSameAfterRestart()
{
    QVERIFY(putPicturedCarWithInspectors());
    QVERIFY(logIn(LayoutCheck::stationWindowSize()));
    const QStringList shown
        = { "labelTitle",    "toolButtonLineChg", "FormEval",         "FormSled",
            "FormShowVideo", "labelStoreHint",    "pushButtonReTest", "pushButtonEnd",
            "pushButtonDel", "pushButtonPrint",   "pushButtonSave",   "toolButtonAll" };
    const auto opened = [&](const QString &name) {
        leaveSidePanelAsDetailsButton();
        auto dialog = std::make_unique<DialogTestStat>(preg, 1, 1);
        if (!openUntilPanelReports(dialog.get()))
            return std::unique_ptr<DialogTestStat>();
        LayoutCheck::settle(dialog.get());
        LayoutCheck::saveScreen(dialog.get(), QStringLiteral("state-restart-") + name);
        return dialog;
    };
    auto first = opened(QStringLiteral("open"));
    QVERIFY(first);
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set VER=VER+1 where ID=1"), {}));
    QVERIFY(!first->endTest());
    QVERIFY(first->endTest());
    LayoutCheck::settle(first.get());
    LayoutCheck::saveScreen(first.get(), QStringLiteral("state-restart-closed"));
    const QStringList closed = LayoutCheck::placesOf(first.get(), shown);
    first.reset();
    forgetCamFlags();
    const auto again = opened(QStringLiteral("again"));
    QVERIFY(again);
    const QStringList reopened = LayoutCheck::placesOf(again.get(), shown);
    QVERIFY2(reopened == closed,
             qPrintable(reopened.join(", ") + QStringLiteral(" instead of ") + closed.join(", ")));
}

// The inspector opens a car with its pictures whose groups lack inspectors: a long line says
// why End is refused. The tick gives every group its inspector and the line shrinks; the panel's
// save empties it; End brings the hint. No control moves, and each line's text starts where the
// refusal's started.
void TestRoadStateDialogPlaces::stateDialogStaysWhilePanelIsEdited()
{
    QVERIFY(putPicturedCarWithInspectors());
    QVERIFY(logIn(LayoutCheck::stationWindowSize()));
    leaveSidePanelAsDetailsButton();
    DialogTestStat dialog(preg, 1, 1);
    QVERIFY(openUntilPanelReports(&dialog));
    auto *sled = dialog.findChild<FormSled *>();
    LayoutCheck::settle(&dialog);
    const QStringList controls = { "toolButtonAll", "toolButtonSave",  "checkBoxRetest",
                                   "tableWidget",   "lineEditInsp1",   "pushButtonReTest",
                                   "pushButtonEnd", "pushButtonPrint", "pushButtonSave" };
    const QStringList opened = LayoutCheck::placesOf(&dialog, controls);
    auto *refusal = dialog.findChild<QLabel *>(QStringLiteral("labelEndRefused"));
    QVERIFY(refusal->isVisible());
    const int textTop = inkTop(refusal);
    const QString longRefusal = refusal->text();
    LayoutCheck::saveScreen(&dialog, QStringLiteral("state-edited-refused"));

    QTest::mouseClick(sled->findChild<QToolButton *>(QStringLiteral("toolButtonAll")),
                      Qt::LeftButton);
    LayoutCheck::settle(&dialog);
    LayoutCheck::saveScreen(&dialog, QStringLiteral("state-edited-ticked"));
    QVERIFY2(refusal->isVisible() && refusal->text().size() < longRefusal.size(),
             qPrintable(refusal->text()));
    QCOMPARE(inkTop(refusal), textTop);
    QCOMPARE(LayoutCheck::placesOf(&dialog, controls), opened);

    QTest::mouseClick(sled->findChild<QToolButton *>(QStringLiteral("toolButtonSave")),
                      Qt::LeftButton);
    LayoutCheck::settle(&dialog);
    QVERIFY2(!refusal->isVisible(), qPrintable(refusal->text()));
    QCOMPARE(LayoutCheck::placesOf(&dialog, controls), opened);

    QVERIFY(dialog.endTest());
    LayoutCheck::settle(&dialog);
    LayoutCheck::saveScreen(&dialog, QStringLiteral("state-edited-closed"));
    // The hint's smaller font puts its first letters a pixel or two lower.
    const int hintTop = inkTop(dialog.findChild<QLabel *>(QStringLiteral("labelStoreHint")));
    QVERIFY2(qAbs(hintTop - textTop) <= 3, qPrintable(QStringLiteral("%1 px").arg(hintTop)));
    QCOMPARE(LayoutCheck::placesOf(&dialog, controls), opened);
}

// Where each shown message line of the state dialog starts its text, by the line's name.
static QMap<QString, int> messageLineTops(QWidget *dialog)
{
    QMap<QString, int> tops;
    for (const char *name : { "labelEndRefused", "labelStoreHint", "labelMrvlAnswer" }) {
        auto *line = dialog->findChild<QLabel *>(QLatin1String(name));
        if (line && line->isVisible())
            tops.insert(QLatin1String(name), inkTop(line));
    }
    return tops;
}

void TestRoadStateDialogPlaces::stateDialogLinesStay_data()
{
    QTest::addColumn<bool>("inspectorsNamed");
    // Without the inspectors named the refusal takes three lines, the answer under it one.
    QTest::newRow("inspectors named") << true;
    QTest::newRow("no inspector named") << false;
}

// The inspector works through a car with its pictures whose groups lack inspectors, at the size
// the dialog opens at on a 1280 x 800 screen: F3 while End is refused, every group ticked, the
// panel saved, End, F3 again and a send (refused: the car has no register record). Each message
// line shown before and after a step (the refusal, the hint, the answer to a press) starts where
// it started, whatever line came or went beside it; a text's first ink lies a pixel or two
// higher or lower with its letters.
void TestRoadStateDialogPlaces::stateDialogLinesStay()
{
    QFETCH(bool, inspectorsNamed);
    RegisterServiceProcess service;
    QVERIFY(service.start());
    QVERIFY(RegisterFixtures::useService(service.port));
    PrinterDouble printer;
    printer.bannerText = QStringLiteral("Zapisnik je shranjen v datoteko print/LJ_AB-123.pdf");
    setReportPrinter(&printer);
    const auto noPrinter = qScopeGuard([] { setReportPrinter(nullptr); });
    QAny car = roadCar();
    if (inspectorsNamed) {
        setDocgValue(car, DocgRecord::MainInspector, QStringLiteral("Demo Kontrolor"));
        setDocgValue(car, DocgRecord::SecondInspector, QString::fromUtf8("Demo Pomočnik"));
    }
    car.insert(QStringLiteral("PICT"), cameraPictures());
    QVERIFY(usePictureCameras());
    forgetCamFlags();
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    QVERIFY(logIn(LayoutCheck::stationWindowSize()));
    leaveSidePanelAsDetailsButton();
    DialogTestStat dialog(preg, 1, 1);
    QVERIFY(openUntilPanelReports(&dialog));
    const auto click = [](QWidget *within, const char *button) {
        return [within, button] {
            QTest::mouseClick(within->findChild<QAbstractButton *>(QLatin1String(button)),
                              Qt::LeftButton);
        };
    };
    const struct
    {
        const char *name;
        std::function<void()> act;
        QStringList shown;
    } steps[] = {
        { "opened", [] {}, { "labelEndRefused" } },
        { "refused-print",
          click(&dialog, "pushButtonPrint"),
          { "labelEndRefused", "labelMrvlAnswer" } },
        { "ticked", click(&dialog, "toolButtonAll"), { "labelEndRefused", "labelMrvlAnswer" } },
        { "saved", click(&dialog, "toolButtonSave"), { "labelMrvlAnswer" } },
        // Closed, the refused print is answered: its line goes.
        { "ended", [&] { QVERIFY(dialog.endTest()); }, { "labelStoreHint" } },
        { "printed", click(&dialog, "pushButtonPrint"), { "labelStoreHint", "labelMrvlAnswer" } },
        { "sent", [&] { dialog.sendMrvl(); }, { "labelStoreHint", "labelMrvlAnswer" } },
    };
    QStringList problems;
    QMap<QString, int> before;
    for (const auto &step : steps) {
        step.act();
        LayoutCheck::settle(&dialog);
        QVERIFY(LayoutCheck::saveScreen(
            &dialog,
            QStringLiteral("state-lines-%1-%2")
                .arg(inspectorsNamed ? QStringLiteral("named") : QStringLiteral("unnamed"),
                     QLatin1String(step.name))));
        const QMap<QString, int> tops = messageLineTops(&dialog);
        QStringList shown = step.shown;
        shown.sort();
        QVERIFY2(tops.keys() == shown,
                 qPrintable(QLatin1String(step.name) + QLatin1Char(' ')
                            + tops.keys().join(QStringLiteral(", "))));
        for (auto line = tops.cbegin(); line != tops.cend(); ++line)
            if (before.contains(line.key()) && qAbs(line.value() - before.value(line.key())) > 3)
                problems << QStringLiteral("%1: %2 at %3 px instead of %4 px")
                                .arg(QLatin1String(step.name), line.key())
                                .arg(line.value())
                                .arg(before.value(line.key()));
        before = tops;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestRoadStateDialogPlaces)
#include "tst_roadstatedialogplaces.moc"
