#include "roadscreentest.h"

#include "db.h"
#include "dialoglogin.h"
#include "dialogmail.h"
#include "formsysmsg.h"
#include "globals.h"
#include "layoutcheck.h"
#include "mainwindow.h"
#include "mrvl/formmrvl.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "pregledi/formpregledi.h"
#include "print/reportprinter.h"
#include "recordfixtures.h"
#include "registerfixtures.h"
#include "teststation.h"
#include "util.h"
#include "video/camsettings.h"
#include "video/formcam.h"
#include "video/formshowvideo.h"
#include "video/formvideo.h"
#include "visfixtures.h"
#include "vozutil/formdocuedit.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

using namespace RoadScreens;

// The module pages (register, vehicles, statistics, configuration) as the station's roles see
// them at the main window's default size and at 1280 x 800: every text whole, every tool in
// sight, the banner above them; the configuration's windows and the event log.
class TestRoadModulePages : public RoadScreenTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void modulePages_data();
    void modulePages();
    void modulePagesStillUnderBanner_data();
    void modulePagesStillUnderBanner();
    void configDialogs_data();
    void configDialogs();
    void eventLogShowsRows();
    void recordListShowsRows_data();
    void recordListShowsRows();
};

void TestRoadModulePages::initTestCase()
{
    setUpLook();
}

void TestRoadModulePages::init()
{
    setUpStation();
}

void TestRoadModulePages::cleanup()
{
    tearDownStation();
}

void TestRoadModulePages::modulePages_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QSize>("size");
    const QList<QPair<QString, QString>> pages = { { "MRVL", "FormMrvl" },
                                                   { "Vozila", "FormVozila" },
                                                   { "Statistika", "FormStat" },
                                                   { "Konfiguracija", "FormConfig" } };
    for (const auto &page : pages) {
        for (const QSize &size :
             { LayoutCheck::defaultWindowSize(), LayoutCheck::stationWindowSize() }) {
            const QString name = page.first + QLatin1Char('-') + sizeName(size);
            QTest::newRow(qPrintable(name)) << page.first << page.second << size;
        }
    }
}

// The module pages as the station administrator sees them, with every tool of the page.
void TestRoadModulePages::modulePages()
{
    QFETCH(QString, button);
    QFETCH(QString, form);
    QFETCH(QSize, size);
    QVERIFY(logIn(size, GlobalAdmin));
    QVERIFY(openModulePage(button, form));
    checkForm(station->window(), QStringLiteral("page-") + QString(QTest::currentDataTag()));
    // The configuration page shows every tool without scrolling on a station screen.
    if (form == QLatin1String("FormConfig") && size == LayoutCheck::stationWindowSize()) {
        auto *area = station->window()->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
        QVERIFY(!area->verticalScrollBar()->isVisible());
        QVERIFY(!area->horizontalScrollBar()->isVisible());
    }
}

void TestRoadModulePages::modulePagesStillUnderBanner_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("who");
    QTest::addColumn<QString>("message");
    const QString longLine = QStringLiteral("Statistika je zapisana v datoteko /home/postaja/"
                                            "ORX3PadDesk/statistika/statistika_pregledov_"
                                            "2026-12-01_2026-12-31.csv");
    // A message of two lines of its own, as the print and the register answers give.
    const QString twoLines = QString::fromUtf8("Zapisnik LJ AB-123 ni natisnjen.\nTiskalnik "
                                               "HP LaserJet ni dosegljiv.");
    const struct
    {
        const char *name;
        const char *button;
        const char *form;
    } pages[] = { { "stored inspections", "Vozila", "FormVozila" },
                  { "statistics", "Statistika", "FormStat" } };
    for (const auto &page : pages) {
        for (const int who : { int(Inspector), int(GlobalAdmin) }) {
            const QString name = QLatin1String(page.name)
                + (who == GlobalAdmin ? QStringLiteral(", administrator") : QString());
            QTest::newRow(qPrintable(name + QStringLiteral(", long line")))
                << QString::fromLatin1(page.button) << QString::fromLatin1(page.form) << who
                << longLine;
            QTest::newRow(qPrintable(name + QStringLiteral(", two lines")))
                << QString::fromLatin1(page.button) << QString::fromLatin1(page.form) << who
                << twoLines;
        }
    }
}

// On a 1280 x 800 screen a banner message longer than a line, or of two lines, moves none of
// the controls of a module page, so that a click meant for a field does not land on its label.
void TestRoadModulePages::modulePagesStillUnderBanner()
{
    QFETCH(QString, button);
    QFETCH(QString, form);
    QFETCH(int, who);
    QFETCH(QString, message);
    QVERIFY(logIn(LayoutCheck::stationWindowSize(), Login(who)));
    QWidget *page = openModulePage(button, form);
    QVERIFY(page);
    MainWindow *window = station->window();
    LayoutCheck::settle(window);
    QStringList names;
    for (QWidget *control : page->findChildren<QWidget *>()) {
        if (control->isVisible() && !control->objectName().isEmpty()
            && !control->objectName().startsWith(QLatin1String("qt_")))
            names << control->objectName();
    }
    const QStringList before = LayoutCheck::placesOf(window, names);
    sysMsgStrip()->onNewMsg(message, LogAppMsg, 60000);
    QTRY_VERIFY(sysMsgStrip()->isVisible());
    LayoutCheck::settle(window);
    QVERIFY(LayoutCheck::saveScreen(window, QStringLiteral("page-banner-") + form));
    const QStringList after = LayoutCheck::placesOf(window, names);
    QStringList moved;
    for (int i = 0; i < names.size(); ++i) {
        if (before.at(i) != after.at(i))
            moved << before.at(i) + QStringLiteral(" -> ") + after.at(i);
    }
    QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QStringLiteral("; "))));
}

void TestRoadModulePages::configDialogs_data()
{
    QTest::addColumn<QString>("button");
    for (const char *button :
         { "pushButtonCfg", "pushButtonInsp", "pushButtonSifr", "pushButtonParams",
           "pushButtonTeren", "pushButtonGarage", "pushButtonBackup", "pushButtonAdmin",
           "pushButtonUpdate", "pushButtonLogs", "pushButtonCam", "pushButton", "pushButtonVidPass",
           "pushButtonSadmin" })
        QTest::newRow(button) << QString::fromLatin1(button);
}

// Every dialog of the configuration page, at the size it opens at on a 1280 x 800 screen.
void TestRoadModulePages::configDialogs()
{
    QFETCH(QString, button);
    QVERIFY(logIn(LayoutCheck::stationScreenSize(), GlobalAdmin));
    QWidget *page = openModulePage(QStringLiteral("Konfiguracija"), QStringLiteral("FormConfig"));
    QVERIFY(page);
    auto *push = page->findChild<QAbstractButton *>(button);
    QVERIFY(push);
    if (!push->isVisible() || !push->isEnabled())
        QSKIP("not offered in the field edition");
    QStringList problems;
    QString title;
    QTimer::singleShot(0, [&]() {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        title = dialog->windowTitle();
        LayoutCheck::settle(dialog);
        if (!LayoutCheck::saveScreen(dialog, QStringLiteral("config-") + button))
            problems << QStringLiteral("not grabbed");
        if (dialog->width() > LayoutCheck::stationScreenSize().width()
            || dialog->height() > LayoutCheck::stationScreenSize().height())
            problems << QStringLiteral("larger than the screen: ") + sizeName(dialog->size());
        problems << LayoutCheck::cutTexts(dialog) << LayoutCheck::overlappingControls(dialog);
        dialog->reject();
    });
    QTest::mouseClick(push, Qt::LeftButton);
    QVERIFY(!title.isEmpty());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

// The event log opened from the configuration page on a 1280 x 800 screen shows its rows: ten lines
// of a day's events at least, whole, below its filter; a long description reads whole, wrapped,
// under its column's title. No row is cut, at that size nor filling the screen.
void TestRoadModulePages::eventLogShowsRows()
{
    dbAccess()->log(longText(QStringLiteral("Kamera ni na voljo: storitev za kamero manjka.")),
                    LogError);
    for (int event = 1; event <= 20; ++event)
        dbAccess()->log(QStringLiteral("Dogodek %1").arg(event), LogEvent);
    QVERIFY(logIn(LayoutCheck::stationScreenSize(), GlobalAdmin));
    QWidget *page = openModulePage(QStringLiteral("Konfiguracija"), QStringLiteral("FormConfig"));
    QVERIFY(page);
    int wholeLines = -1;
    QStringList cut;
    whenModalOpens([&](QDialog *dialog) {
        auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        if (!QTest::qWaitFor([table] { return table->rowCount() >= 20; }, EventWaitMs))
            return;
        LayoutCheck::settle(dialog);
        QVERIFY(LayoutCheck::saveScreen(dialog, QStringLiteral("event-log")));
        cut = LayoutCheck::cutTexts(dialog);
        if (table->horizontalScrollBar()->isVisible())
            cut << QStringLiteral("the log scrolls sideways");
        // A wrapped row counts its lines: the program's own events (a camera missing at login)
        // may come in above the fixture's at any moment.
        int lineHeight = table->rowHeight(0);
        for (int row = 0; row < table->rowCount(); ++row)
            lineHeight = qMin(lineHeight, table->rowHeight(row));
        wholeLines = 0;
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->viewport()->rect().contains(
                    table->visualRect(table->model()->index(row, 0))))
                wholeLines += qRound(double(table->rowHeight(row)) / lineHeight);
        }
        for (const QSize &size : { dialog->size(), LayoutCheck::stationDialogSize() }) {
            dialog->resize(size);
            LayoutCheck::settle(dialog);
            QVERIFY(LayoutCheck::saveScreen(dialog, QStringLiteral("event-log-") + sizeName(size)));
            for (int row : LayoutCheck::cutRows(table))
                cut << QStringLiteral("%1: row %2 cut").arg(sizeName(size)).arg(row);
        }
    });
    QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("pushButtonLogs")),
                      Qt::LeftButton);
    QVERIFY2(wholeLines >= 10, qPrintable(QStringLiteral("%1 whole lines").arg(wholeLines)));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

void TestRoadModulePages::recordListShowsRows_data()
{
    QTest::addColumn<QSize>("size");
    for (const QSize &size : { LayoutCheck::stationWindowSize(), LayoutCheck::programWindowSize() })
        QTest::newRow(qPrintable(sizeName(size))) << size;
}

// The record list "Vozila" of a day's twenty inspections on a 1280 x 800 screen: the filters'
// panel is as high as the tab it shows needs, the list takes the rest (eight whole rows above the
// period, the first tab) and cuts no row, and the tabs' titles read whole.
void TestRoadModulePages::recordListShowsRows()
{
    QFETCH(QSize, size);
    QAny car = RecordFixtures::finishedCar();
    car.insert(QStringLiteral("TDATE"),
               QAny(QDateTime(QDate::currentDate(), QTime(0, 1)).toString("yyyy-MM-dd hh:mm:ss")));
    QVERIFY(RecordFixtures::storeCopies(*dbAccess(), QStringLiteral("orxR.testres"), car, 20));
    QVERIFY(logIn(size));
    QWidget *page = openModulePage(QStringLiteral("Vozila"), QStringLiteral("FormVozila"));
    QVERIFY(page);
    page->findChild<QPushButton *>(QStringLiteral("pushButtonRef"))->click();
    auto *list = page->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    QCOMPARE(list->rowCount(), 20);
    auto *tabs = page->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QStringList problems;
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        LayoutCheck::settle(station->window());
        const QString name = QStringLiteral("record-list-%1-tab%2").arg(sizeName(size)).arg(tab);
        QVERIFY(LayoutCheck::saveScreen(station->window(), name));
        QStringList shown = viewProblems(list, tab == 0 ? 8 : 2) + cutTabTitles(page)
            + LayoutCheck::cutTexts(page) + pageScrollBars(station->window());
        for (int row : LayoutCheck::cutRows(list))
            shown << QStringLiteral("row %1 cut").arg(row);
        const QWidget *panel = tabs->parentWidget();
        if (panel->height() > panel->minimumSizeHint().height())
            shown << QStringLiteral("the panel takes %1 px of %2")
                         .arg(panel->height())
                         .arg(panel->minimumSizeHint().height());
        for (const QString &problem : shown)
            problems << tabs->tabText(tab) + QStringLiteral(": ") + problem;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestRoadModulePages)
#include "tst_roadmodulepages.moc"
