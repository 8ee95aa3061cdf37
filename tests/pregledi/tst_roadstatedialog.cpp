#include "roadscreentest.h"

#include "admin/formdbmerge.h"
#include "brkfixtures.h"
#include "camerafixture.h"
#include "db.h"
#include "dialoglogin.h"
#include "formsysmsg.h"
#include "globals.h"
#include "layoutcheck.h"
#include "mainwindow.h"
#include "mrvl/formmrvl.h"
#include "pregledi/dialogtestendwar.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "pregledi/formpregledi.h"
#include "pregledi/formsled.h"
#include "print/dialogprint.h"
#include "print/dialogprintprinter.h"
#include "print/reportprinter.h"
#include "record/vehrecord.h"
#include "record/visrecord.h"
#include "registerfixtures.h"
#include "statedialogfixtures.h"
#include "teststation.h"
#include "translations.h"
#include "util.h"
#include "utilveh.h"
#include "vehfixtures.h"
#include "video/camsettings.h"
#include "video/formcam.h"
#include "video/formshowvideo.h"
#include "video/formvideo.h"
#include "visfixtures.h"
#include "vozutil/formdocuedit.h"
#include "widgets/elidedlabel.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <vector>

using namespace RoadScreens;

// The dialogs that close an inspection (the state dialog, the closing warnings, the print
// dialog) on a 1280 x 800 station screen: whole in every state, at their places, and one Escape
// closes one dialog.
class TestRoadStateDialog : public RoadScreenTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stateDialog_data();
    void stateDialog();
    void closingWarnings();
    void printDialog_data();
    void printDialog();
    void stateDialogWhole_data();
    void stateDialogWhole();
    void stateDialogPlaces();
    void stateDialogSameAfterRestart();
    void stateDialogStaysWhilePanelIsEdited();
    void escapeClosesOneDialog_data();
    void escapeClosesOneDialog();
};

void TestRoadStateDialog::initTestCase()
{
    setUpLook();
}

void TestRoadStateDialog::init()
{
    setUpStation();
}

void TestRoadStateDialog::cleanup()
{
    tearDownStation();
}

void TestRoadStateDialog::stateDialog_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("who");
    QTest::addColumn<int>("step");
    // Its least size on a 1280 x 800 screen (four fifths of it) and the whole screen below the
    // title bar; the offscreen screen is smaller, so the sizes are given here. The global
    // administrator sees the register view beside the panels. Opened, after End and after F2.
    const QList<QPair<int, QString>> steps = { { StateOpened, QString() },
                                               { StateEnded, QStringLiteral("-end") },
                                               { StateSent, QStringLiteral("-F2") } };
    for (const auto &step : steps) {
        for (const int who : { int(Inspector), int(GlobalAdmin) }) {
            const QString user = who == GlobalAdmin ? QStringLiteral("-admin") : QString();
            QTest::newRow(qPrintable(QStringLiteral("1024x640") + user + step.second))
                << QSize(1024, 640) << who << step.first;
            QTest::newRow(
                qPrintable(sizeName(LayoutCheck::stationDialogSize()) + user + step.second))
                << LayoutCheck::stationDialogSize() << who << step.first;
        }
    }
}

void TestRoadStateDialog::stateDialog()
{
    QFETCH(QSize, size);
    QFETCH(int, who);
    QFETCH(int, step);
    RegisterServiceProcess service;
    if (step == StateSent) {
        QVERIFY(service.start());
        QVERIFY(RegisterFixtures::useService(service.port));
    }
    QVERIFY(logIn(LayoutCheck::stationScreenSize(), Login(who)));
    // Opened by the workstation, whose font it takes, after the inspectors panel's first check.
    leaveSidePanelAsDetailsButton();
    DialogTestStat dialog(preg, 1, 1);
    QSignalSpy reported(dialog.findChild<FormSled *>(), &FormSled::sledStatus);
    dialog.show();
    QVERIFY(reported.wait(EventWaitMs));
    if (step == StateEnded)
        dialog.endTest();
    if (step == StateSent)
        dialog.sendMrvl();
    // What the dialog's least size is on that screen, larger than the offscreen one: there it
    // grows to its least size at every change of its layout, here the test grows it until it
    // holds, since what wrapped lines need changes with the width.
    for (int round = 0; round < 5; ++round) {
        LayoutCheck::settle(&dialog);
        dialog.resize(size.expandedTo(dialog.minimumSizeHint()));
    }
    QVERIFY2(dialog.width() <= LayoutCheck::stationDialogSize().width()
                 && dialog.height() <= LayoutCheck::stationDialogSize().height(),
             qPrintable(sizeName(dialog.size())));
    checkForm(&dialog, QStringLiteral("state-") + QString(QTest::currentDataTag()));
    if (step != StateOpened)
        return;
    // The record started 61 s before the test case: the clock reads minutes and seconds, from
    // "1:01" on.
    const QString clock = dialog.findChild<QLabel *>(QStringLiteral("labelTime"))->text();
    const QRegularExpressionMatch read
        = QRegularExpression(QStringLiteral("^(\\d+):([0-5]\\d)$")).match(clock);
    QVERIFY2(read.hasMatch(), qPrintable(clock));
    QVERIFY2(read.captured(1).toInt() * 60 + read.captured(2).toInt() >= 61, qPrintable(clock));
}

void TestRoadStateDialog::closingWarnings()
{
    QAny car = roadCar();
    car[QStringLiteral("DOC")][QStringLiteral("DOC")].insert(QStringLiteral("PNI_PREVKM"),
                                                             QAny(QString()));
    DialogTestEndWar dialog(nullptr, car);
    QVERIFY(dialog.warnings);
    dialog.show();
    checkForm(&dialog, QStringLiteral("closing-warnings"));
    QVERIFY(dialog.windowTitle().startsWith(QStringLiteral("LJ AB-123")));
}

void TestRoadStateDialog::printDialog_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("default") << LayoutCheck::defaultWindowSize();
    QTest::newRow("1280x800") << LayoutCheck::stationScreenSize();
}

void TestRoadStateDialog::printDialog()
{
    QFETCH(QSize, size);
    VisFixtures::logIn(VisFixtures::MainInspector);
    QAny veh = roadCar();
    veh.insert(QStringLiteral("STATUS"), QAny(2));
    QAny doc = getPrintTemplateFromDb(veh);
    QCOMPARE(doc.type(), QAny::Hash);
    doc[QStringLiteral("DATA")].insert(QStringLiteral("VAL"), veh.clone());
    DialogPrint dialog(nullptr, doc);
    if (size != LayoutCheck::defaultWindowSize())
        dialog.resize(size);
    dialog.show();
    QVERIFY(dialog.width() <= LayoutCheck::stationScreenSize().width());
    QVERIFY(dialog.height() <= LayoutCheck::stationScreenSize().height());
    QVERIFY(dialog.windowTitle() != QLatin1String("Dialog"));
    checkForm(&dialog, QStringLiteral("print-") + sizeName(dialog.size()));
    // The page shows its whole width without a sideways bar, on the screen it opened on too.
    auto *preview = dialog.findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QVERIFY(!preview->horizontalScrollBar()->isVisible());
}

void TestRoadStateDialog::stateDialogWhole_data()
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
void TestRoadStateDialog::stateDialogWhole()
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
    auto *sled = dialog.findChild<FormSled *>();
    QVERIFY(sled);
    QCOMPARE(dialog.findChild<FormShowVideo *>(QStringLiteral("FormShowVideo")) != nullptr,
             pictures);
    QSignalSpy reported(sled, &FormSled::sledStatus);
    QVERIFY2(LayoutCheck::openAsOnStationScreen(&dialog), qPrintable(sizeName(dialog.size())));
    QVERIFY(!reported.isEmpty() || reported.wait(EventWaitMs));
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
void TestRoadStateDialog::stateDialogPlaces()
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
        auto *sled = dialog.findChild<FormSled *>();
        QVERIFY(sled);
        QCOMPARE(dialog.findChild<FormShowVideo *>(QStringLiteral("FormShowVideo")) != nullptr,
                 vehicle.cameras);
        QSignalSpy reported(sled, &FormSled::sledStatus);
        QVERIFY2(LayoutCheck::openAsOnStationScreen(&dialog), vehicle.name);
        QVERIFY(!reported.isEmpty() || reported.wait(EventWaitMs));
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
void TestRoadStateDialog::stateDialogSameAfterRestart()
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
        auto *sled = dialog->findChild<FormSled *>();
        QSignalSpy reported(sled, &FormSled::sledStatus);
        if (!LayoutCheck::openAsOnStationScreen(dialog.get())
            || !(!reported.isEmpty() || reported.wait(EventWaitMs)))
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
void TestRoadStateDialog::stateDialogStaysWhilePanelIsEdited()
{
    QVERIFY(putPicturedCarWithInspectors());
    QVERIFY(logIn(LayoutCheck::stationWindowSize()));
    leaveSidePanelAsDetailsButton();
    DialogTestStat dialog(preg, 1, 1);
    auto *sled = dialog.findChild<FormSled *>();
    QVERIFY(sled);
    QSignalSpy reported(sled, &FormSled::sledStatus);
    QVERIFY(LayoutCheck::openAsOnStationScreen(&dialog));
    QVERIFY(!reported.isEmpty() || reported.wait(EventWaitMs));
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

void TestRoadStateDialog::escapeClosesOneDialog_data()
{
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<bool>("release");
    QTest::newRow("one press") << false << false;
    QTest::newRow("key released over the state dialog") << false << true;
    // A key held a moment longer repeats its press into the window that is active then.
    QTest::newRow("auto-repeat") << true << true;
}

// In the field edition the inspector opens the state dialog with the details button and the
// print dialog with its print button, and presses Escape once on the print dialog's focused
// field: the print dialog closes, the state dialog stays until Escape is pressed on it.
void TestRoadStateDialog::escapeClosesOneDialog()
{
    QFETCH(bool, repeat);
    QFETCH(bool, release);
    // Closed and judged, so that its report prints.
    const QAny car = StateDialogFixtures::closedAsJudged(roadCar());
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogPrintPrinter printer;
    setReportPrinter(&printer);
    // As the program's start reads the edition of the station's settings.
    setTerenOn(readTerenOn());
    QVERIFY(terenOn());
    QVERIFY(logIn(LayoutCheck::stationWindowSize()));
    QPointer<DialogTestStat> state;
    QPointer<DialogPrint> print;
    // The print dialog is gone once it closes: whether it was seen is kept apart.
    bool printSeen = false;
    bool stateAfterPrint = false;
    bool closedByOwnEscape = true;
    auto *poll = new QTimer(station->window());
    connect(poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *shown = qobject_cast<DialogPrint *>(modal)) {
            if (printSeen)
                return;
            printSeen = true;
            print = shown;
            QTimer::singleShot(0, shown, [&, shown] {
                QWidget *field = shown->focusWidget() ? shown->focusWidget() : shown;
                QTest::keyPress(field, Qt::Key_Escape);
            });
        } else if (auto *opened = qobject_cast<DialogTestStat *>(modal)) {
            if (!state) {
                state = opened;
                QTimer::singleShot(0, opened, [opened] {
                    QTest::mouseClick(opened->findChild<QPushButton *>("pushButtonPrint"),
                                      Qt::LeftButton);
                });
                return;
            }
            if (!printSeen)
                return;
            if (stateAfterPrint) {
                // Its own Escape did not close it.
                closedByOwnEscape = false;
                opened->done(QDialog::Accepted);
                return;
            }
            // The print dialog is gone: what the key does next reaches the state dialog.
            QWidget *field = opened->focusWidget() ? opened->focusWidget() : opened;
            if (repeat) {
                QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
                QApplication::sendEvent(field, &again);
            }
            if (release)
                QTest::keyRelease(field, Qt::Key_Escape);
            QCoreApplication::processEvents();
            stateAfterPrint = opened->isVisible();
            // A press of its own closes it.
            QTest::keyClick(field, Qt::Key_Escape);
        }
    });
    poll->start(20);
    QTest::mouseClick(preg->detailsButton(), Qt::LeftButton);
    poll->stop();
    setReportPrinter(nullptr);
    QVERIFY(printSeen);
    QVERIFY(print.isNull());
    QVERIFY(state.isNull());
    QVERIFY(stateAfterPrint);
    QVERIFY(closedByOwnEscape);
}

QTEST_MAIN(TestRoadStateDialog)
#include "tst_roadstatedialog.moc"
