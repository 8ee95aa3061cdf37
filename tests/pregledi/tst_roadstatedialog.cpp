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
#include "pregledi/dialogtestendwar.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "pregledi/formevalreport.h"
#include "pregledi/formpregledi.h"
#include "pregledi/formsled.h"
#include "print/dialogprint.h"
#include "print/dialogprintprinter.h"
#include "print/reportprinter.h"
#include "record/vehrecord.h"
#include "registerfixtures.h"
#include "statedialogfixtures.h"
#include "teststation.h"
#include "translations.h"
#include "util.h"
#include "utilveh.h"
#include "vehfixtures.h"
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
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

using namespace RoadScreens;

// The dialogs that close an inspection (the state dialog, the closing warnings, the print
// dialog) on a 1280 x 800 station screen: whole in every state, and one Escape closes one
// dialog.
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
    // The evaluation reads from its first line, whole.
    const QTextEdit *report = dialog.findChild<FormEvalReport *>()->findChild<QTextEdit *>();
    QCOMPARE(report->verticalScrollBar()->value(), 0);
    const auto *groups = dialog.findChild<FormSled *>()->findChild<QTableWidget *>();
    // The panels take the height the message lines leave: on the station screen five of the
    // nine groups, the fifth of two lines, stand whole.
    QVERIFY2(LayoutCheck::wholeRows(groups) >= (size.height() < 700 ? 3 : 5),
             qPrintable(QString::number(LayoutCheck::wholeRows(groups))));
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
