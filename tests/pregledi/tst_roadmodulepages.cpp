#include "roadscreentest.h"

#include "admin/formdbmerge.h"
#include "camerafixture.h"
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
#include "registerfixtures.h"
#include "teststation.h"
#include "util.h"
#include "utilveh.h"
#include "video/camsettings.h"
#include "video/formcam.h"
#include "video/formshowvideo.h"
#include "video/formvideo.h"
#include "visfixtures.h"
#include "vozutil/formdocuedit.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <memory>
#include <vector>

using namespace RoadScreens;

// The module pages (the register page, vehicles, statistics, configuration) as the station's
// roles see them at the main window's default size and at 1280 x 800: every text whole, every
// key and every row in sight, the banner above them.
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
    void registerPage_data();
    void registerPage();
    void registerKeysInSight_data();
    void registerKeysInSight();
    void configDialogs_data();
    void configDialogs();
    void eventLogShowsRows();
    void registerWheel_data();
    void registerWheel();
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

void TestRoadModulePages::registerPage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("who");
    QTest::addColumn<int>("state");
    const QList<QPair<int, QString>> states = { { RegisterQuery, QString() },
                                                { RegisterBanner, QStringLiteral("-banner") },
                                                { RegisterFetched, QStringLiteral("-F1") },
                                                { RegisterTypedIn, QStringLiteral("-novo") } };
    for (const QSize &size :
         { LayoutCheck::defaultWindowSize(), LayoutCheck::stationWindowSize() }) {
        for (const int who : { int(Inspector), int(GlobalAdmin) }) {
            for (const auto &state : states) {
                const QString name = sizeName(size)
                    + (who == GlobalAdmin ? QStringLiteral("-admin") : QString()) + state.second;
                QTest::newRow(qPrintable(name)) << size << who << state.first;
            }
        }
    }
}

// The register page opens on the tab of the plate, where the road begins. Its actions are in
// sight without scrolling, in register mode, with a banner line shown, after F1 and for a
// vehicle typed in; on a 1280 x 800 screen the whole page fits without a scroll bar, and a
// banner line moves none of its controls. The page is also grabbed whole, scrolled parts too.
void TestRoadModulePages::registerPage()
{
    QFETCH(QSize, size);
    QFETCH(int, who);
    QFETCH(int, state);
    RegisterServiceProcess service;
    if (state == RegisterFetched) {
        QVERIFY(service.start());
        QVERIFY(RegisterFixtures::useService(service.port));
    }
    QVERIFY(logIn(size, Login(who)));
    auto *page = qobject_cast<FormMrvl *>(
        openModulePage(QStringLiteral("MRVL"), QStringLiteral("FormMrvl")));
    QVERIFY(page);
    auto *tabs = page->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("tabReg"));
    auto *query = page->findChild<QWidget *>(QStringLiteral("FormMrvlPod"));
    QList<QWidget *> actions = { page->docuEdit->findChild<QWidget *>("toolButtonPreg") };
    if (state == RegisterTypedIn) {
        QVERIFY(QMetaObject::invokeMethod(page, "on_groupBoxMrvl_clicked", Q_ARG(bool, false)));
        actions << page->findChild<QWidget *>("lineEditRegNovo");
    } else {
        actions << query->findChild<QWidget *>("lineEditReg");
        for (const char *name : { "pushButtonGetVozilo", "pushButtonGetZapisnik",
                                  "pushButtonDodatno", "toolButtonClr" })
            actions << page->findChild<QWidget *>(name);
    }
    if (state == RegisterFetched) {
        query->findChild<QLineEdit *>("lineEditReg")->setText(QStringLiteral("LJAB123"));
        QTest::mouseClick(page->findChild<QPushButton *>("pushButtonGetVozilo"), Qt::LeftButton);
        QTRY_VERIFY(page->findChild<QPushButton *>("pushButtonGetZapisnik")->isEnabled());
    }
    LayoutCheck::settle(station->window());
    QList<QPoint> places;
    for (QWidget *action : actions)
        places << (action ? action->mapToGlobal(QPoint()) : QPoint());
    if (state == RegisterBanner) {
        sysMsgStrip()->onNewMsg(QStringLiteral("Od prvega pregleda minilo 281 dni!"), LogAppMsg,
                                60000);
        QTRY_VERIFY(sysMsgStrip()->isVisible());
    }
    const QString name = QStringLiteral("register-") + QString(QTest::currentDataTag());
    checkForm(station->window(), name);
    QVERIFY(LayoutCheck::saveScreen(page, name + QStringLiteral("-whole")));
    auto *area = station->window()->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QStringList problems;
    for (int i = 0; i < actions.size(); ++i) {
        QWidget *action = actions.at(i);
        QVERIFY(action);
        const QRect shown(action->mapTo(area->viewport(), QPoint()), action->size());
        if (!action->isVisible() || !area->viewport()->rect().contains(shown))
            problems << action->objectName() + QStringLiteral(" out of sight");
        if (action->mapToGlobal(QPoint()) != places.at(i))
            problems << action->objectName() + QStringLiteral(" moved with the banner");
    }
    if (size == LayoutCheck::stationWindowSize()) {
        if (area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible())
            problems << QStringLiteral("the page of %1 scrolls").arg(sizeName(page->size()));
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral(", "))));
}

void TestRoadModulePages::registerKeysInSight_data()
{
    QTest::addColumn<int>("who");
    QTest::addColumn<bool>("fetched");
    QTest::newRow("banner") << int(Inspector) << false;
    QTest::newRow("F1") << int(Inspector) << true;
    QTest::newRow("admin-banner") << int(GlobalAdmin) << false;
    QTest::newRow("admin-F1") << int(GlobalAdmin) << true;
}

// On a 1280 x 800 screen, with a banner line shown or after F1, "F3 V pregled", the reason and
// the register id stay in sight while the entry form is scrolled to its last field.
void TestRoadModulePages::registerKeysInSight()
{
    QFETCH(int, who);
    QFETCH(bool, fetched);
    RegisterServiceProcess service;
    if (fetched) {
        QVERIFY(service.start());
        QVERIFY(RegisterFixtures::useService(service.port));
    }
    QVERIFY(logIn(LayoutCheck::stationWindowSize(), Login(who)));
    auto *page = qobject_cast<FormMrvl *>(
        openModulePage(QStringLiteral("MRVL"), QStringLiteral("FormMrvl")));
    QVERIFY(page);
    if (fetched) {
        page->findChild<QWidget *>(QStringLiteral("FormMrvlPod"))
            ->findChild<QLineEdit *>("lineEditReg")
            ->setText(QStringLiteral("LJAB123"));
        QTest::mouseClick(page->findChild<QPushButton *>("pushButtonGetVozilo"), Qt::LeftButton);
        QTRY_VERIFY(page->findChild<QPushButton *>("pushButtonGetZapisnik")->isEnabled());
    }
    sysMsgStrip()->onNewMsg(QStringLiteral("Od prvega pregleda minilo 281 dni!"), LogAppMsg, 60000);
    QTRY_VERIFY(sysMsgStrip()->isVisible());
    LayoutCheck::settle(station->window());
    for (QScrollArea *panel : page->findChildren<QScrollArea *>())
        panel->verticalScrollBar()->setValue(panel->verticalScrollBar()->maximum());
    LayoutCheck::settle(station->window());
    QVERIFY(LayoutCheck::saveScreen(station->window(),
                                    QStringLiteral("register-scrolled-")
                                        + QString(QTest::currentDataTag())));
    QStringList hidden;
    for (const QWidget *key : { page->docuEdit->findChild<QWidget *>("toolButtonPreg"),
                                page->findChild<QWidget *>("comboBoxRazlog"),
                                page->findChild<QWidget *>("lineEditMrvlId") }) {
        QVERIFY(key);
        if (!shownWhole(key))
            hidden << key->objectName();
    }
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral(", "))));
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

// The event log opened from the configuration page on a 1280 x 800 screen shows its rows: ten
// of a day's events at least, whole, below its filter.
void TestRoadModulePages::eventLogShowsRows()
{
    for (int event = 1; event <= 20; ++event)
        dbAccess()->log(QStringLiteral("Dogodek %1").arg(event), LogEvent);
    QVERIFY(logIn(LayoutCheck::stationScreenSize(), GlobalAdmin));
    QWidget *page = openModulePage(QStringLiteral("Konfiguracija"), QStringLiteral("FormConfig"));
    QVERIFY(page);
    int wholeRows = -1;
    whenModalOpens([&](QDialog *dialog) {
        auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        if (!QTest::qWaitFor([table] { return table->rowCount() >= 20; }, EventWaitMs))
            return;
        LayoutCheck::settle(dialog);
        QVERIFY(LayoutCheck::saveScreen(dialog, QStringLiteral("event-log")));
        wholeRows = 0;
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->viewport()->rect().contains(
                    table->visualRect(table->model()->index(row, 0))))
                ++wholeRows;
        }
    });
    QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("pushButtonLogs")),
                      Qt::LeftButton);
    QVERIFY2(wholeRows >= 10, qPrintable(QStringLiteral("%1 whole rows").arg(wholeRows)));
}

void TestRoadModulePages::registerWheel_data()
{
    QTest::addColumn<bool>("focused");
    QTest::newRow("without focus") << false;
    QTest::newRow("with focus") << true;
}

// The wheel over the reason changes it only while it has the focus; otherwise the page scrolls.
void TestRoadModulePages::registerWheel()
{
    QFETCH(bool, focused);
    QVERIFY(logIn(LayoutCheck::defaultWindowSize()));
    QWidget *page = openModulePage(QStringLiteral("MRVL"), QStringLiteral("FormMrvl"));
    QVERIFY(page);
    LayoutCheck::settle(station->window());
    auto *reason = page->findChild<QComboBox *>(QStringLiteral("comboBoxRazlog"));
    QVERIFY(reason && reason->count() > 1);
    QCOMPARE(reason->focusPolicy(), Qt::StrongFocus);
    if (focused) {
        QApplication::setActiveWindow(station->window());
        reason->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(reason->hasFocus());
    }
    const int before = reason->currentIndex();
    const QPoint centre = reason->rect().center();
    QWheelEvent wheel(centre, reason->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(reason, &wheel);
    QCOMPARE(reason->currentIndex() != before, focused);
    // A wheel the field does not take goes on from the mouse to the page, which scrolls.
    QCOMPARE(wheel.isAccepted(), focused);
    auto *pages = station->window()->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QVERIFY(pages->verticalScrollBar()->isVisible());
}

QTEST_MAIN(TestRoadModulePages)
#include "tst_roadmodulepages.moc"
