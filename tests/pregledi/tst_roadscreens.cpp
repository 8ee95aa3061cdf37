#include "roadscreentest.h"

#include "admin/formdbmerge.h"
#include "brkfixtures.h"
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
#include "pregledi/formveh.h"
#include "print/dialogprint.h"
#include "print/reportprinter.h"
#include "record/vehrecord.h"
#include "registerfixtures.h"
#include "security/passwordhash.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "utilveh.h"
#include "vehfixtures.h"
#include "video/camsettings.h"
#include "video/formcam.h"
#include "video/formshowvideo.h"
#include "video/formvideo.h"
#include "visfixtures.h"
#include "vozutil/dialogbarva.h"
#include "vozutil/dialogdodnadgradnja.h"
#include "vozutil/dialogdrzava.h"
#include "vozutil/dialoggorivo.h"
#include "vozutil/dialogkategorija.h"
#include "vozutil/dialognadgradnja.h"
#include "vozutil/formdocuedit.h"
#include "widgets/elidedlabel.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QtTest>

#include <memory>
#include <vector>

using namespace RoadScreens;

// The main window's pages on the road of one inspection, laid out at the main window's default
// size and at 1280 x 800: the workstation, the work forms, the module pages and the register page
// show every text whole, and every lane tile and every view's rows can be reached.
class TestRoadScreens : public RoadScreenTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void login();
    void workstation_data();
    void workstation();
    void laneKeepsWidth();
    void workForms_data();
    void workForms();
    void visualInSight_data();
    void visualInSight();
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
    void entryCalendar();
    void codePickers();
};

void TestRoadScreens::initTestCase()
{
    setUpLook();
}

void TestRoadScreens::init()
{
    setUpStation();
}

void TestRoadScreens::cleanup()
{
    tearDownStation();
}

void TestRoadScreens::login()
{
    QVERIFY(logIn(LayoutCheck::defaultWindowSize()));
}

void TestRoadScreens::workstation_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("countdown");
    QTest::newRow("default") << LayoutCheck::defaultWindowSize() << false;
    QTest::newRow("1280x800") << LayoutCheck::stationScreenSize() << false;
    // The auto-logout countdown takes a place in the work forms' tool bar.
    QTest::newRow("default-countdown") << LayoutCheck::defaultWindowSize() << true;
}

void TestRoadScreens::workstation()
{
    QFETCH(QSize, size);
    QFETCH(bool, countdown);
    station->setSetting(QStringLiteral("PRGCFG/AUTOLOGOUT"), countdown);
    QVERIFY(logIn(size));
    MainWindow *window = station->window();
    checkForm(window,
              QStringLiteral("workstation-") + sizeName(size)
                  + (countdown ? QStringLiteral("-countdown") : QString()));
    QCOMPARE(window->size(), size);
    QToolBar *panel = preg->sidePanel();
    QStringList cut;
    for (int i = 0; i < 8; ++i) {
        FormVeh *tile = preg->lane()->tile(i);
        QVERIFY2(tile->isVisible(), qPrintable(QString::number(i + 1)));
        QVERIFY2(panel->rect().contains(tile->geometry()), qPrintable(QString::number(i + 1)));
        // The lane's makes and models are of their usual length: each reads whole.
        for (QLabel *label : tile->findChildren<QLabel *>()) {
            const auto *elided = dynamic_cast<const ElidedLabel *>(label);
            if (elided && elided->shownText() != elided->text())
                cut << QStringLiteral("tile %1 shows %2").arg(i + 1).arg(elided->shownText());
        }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

// A make and a model of 40 characters, the stored limit, on a tile of the lane: the lane column
// keeps its width, so no work form beside it narrows, and the tile shows them cut with the
// whole texts in their tips.
void TestRoadScreens::laneKeepsWidth()
{
    QVERIFY(logIn(LayoutCheck::stationWindowSize()));
    MainWindow *window = station->window();
    LayoutCheck::settle(window);
    QToolBar *panel = preg->sidePanel();
    const int usualWidth = panel->width();
    QAny veh = VehFixtures::carInSlot(2);
    const QString make = QStringLiteral("VOLKSWAGEN NUTZFAHRZEUGE KOMMERZIELL GMBH").left(40);
    const QString model = QStringLiteral("TRANSPORTER KASTENWAGEN LANGER RADSTAND").left(40);
    veh.insert(QStringLiteral("MAKE"), QAny(make));
    veh.insert(QStringLiteral("MODEL"), QAny(model));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), veh));
    preg->lane()->onTimer();
    LayoutCheck::settle(window);
    QVERIFY(LayoutCheck::saveScreen(window, QStringLiteral("lane-long-make")));
    QStringList tips;
    for (QLabel *label : preg->lane()->tile(1)->findChildren<QLabel *>())
        tips << label->toolTip();
    QVERIFY(tips.contains(make));
    QVERIFY(tips.contains(model));
    QCOMPARE(panel->width(), usualWidth);
}

void TestRoadScreens::workForms_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    const QList<QPair<FormPregledi::WorkFormKind, QString>> forms
        = { { FormPregledi::FormEdit, QStringLiteral("entry") },
            { FormPregledi::FormMeasurements, QStringLiteral("measurements") },
            { FormPregledi::Form605, QStringLiteral("visual") } };
    for (const auto &form : forms) {
        for (const QSize &size :
             { LayoutCheck::defaultWindowSize(), LayoutCheck::stationScreenSize() }) {
            const QString name = form.second + QLatin1Char('-') + sizeName(size);
            QTest::newRow(qPrintable(name)) << int(form.first) << name << size;
        }
    }
}

void TestRoadScreens::workForms()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QVERIFY(logIn(size));
    QCommandLinkButton *button = preg->workFormButton(FormPregledi::WorkFormKind(kind));
    QTest::mouseClick(button, Qt::LeftButton);
    QWidget *form = preg->workForm(FormPregledi::WorkFormKind(kind));
    QVERIFY(form->isVisible());
    checkForm(station->window(), name);
    // The measurement panel's other tabs.
    if (auto *tabs = form->findChild<QTabWidget *>()) {
        for (int tab = 1; tab < tabs->count(); ++tab) {
            if (!tabs->isTabEnabled(tab))
                continue;
            tabs->setCurrentIndex(tab);
            checkForm(station->window(), name + QStringLiteral("-tab%1").arg(tab));
        }
    }
}

void TestRoadScreens::visualInSight_data()
{
    QTest::addColumn<int>("who");
    QTest::newRow("inspector") << int(Inspector);
    QTest::newRow("global administrator") << int(GlobalAdmin);
    QTest::newRow("station administrator") << int(StationAdmin);
}

// On a 1280 x 800 screen VIS605 opens with its views in sight without scrolling the page: the
// groups, the items, the findings, the remark box and its list button, and the event log for the
// global administrator. The groups and the items wrap their texts rather than scroll sideways;
// every column has its title, and the groups and the findings show whole rows.
void TestRoadScreens::visualInSight()
{
    QFETCH(int, who);
    QVERIFY(logIn(LayoutCheck::stationWindowSize(), Login(who)));
    QTest::mouseClick(preg->workFormButton(FormPregledi::Form605), Qt::LeftButton);
    QWidget *form = preg->workForm(FormPregledi::Form605);
    QVERIFY(form && form->isVisible());
    MainWindow *window = station->window();
    LayoutCheck::settle(window);
    QVERIFY(LayoutCheck::saveScreen(
        window, QStringLiteral("visual-in-sight-") + QString(QTest::currentDataTag())));
    QStringList problems = pageScrollBars(window);
    QStringList shown = { "tableWidget", "treeWidget605", "tableWidgetNap",
                          "labelOpomba", "plainTextEdit", "toolButtonRemList" };
    if (who == GlobalAdmin)
        shown << QStringLiteral("treeWidget");
    for (const QString &name : shown) {
        if (!shownWhole(form->findChild<QWidget *>(name)))
            problems << name + QStringLiteral(" out of sight");
    }
    auto *groups = form->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    auto *items = form->findChild<QTreeWidget *>(QStringLiteral("treeWidget605"));
    for (QAbstractItemView *view : std::initializer_list<QAbstractItemView *> { groups, items }) {
        if (view->horizontalScrollBar()->isVisible())
            problems << view->objectName() + QStringLiteral(" scrolls sideways");
    }
    problems << viewProblems(groups, 3) << viewProblems(items, 1);
    // The findings' six columns need more than their place beside the remark box even wrapped:
    // they keep one line each and may scroll sideways.
    problems << viewProblems(form->findChild<QTableWidget *>(QStringLiteral("tableWidgetNap")), 2);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

void TestRoadScreens::modulePages_data()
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
void TestRoadScreens::modulePages()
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

void TestRoadScreens::modulePagesStillUnderBanner_data()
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
void TestRoadScreens::modulePagesStillUnderBanner()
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

void TestRoadScreens::registerPage_data()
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
void TestRoadScreens::registerPage()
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

void TestRoadScreens::registerKeysInSight_data()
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
void TestRoadScreens::registerKeysInSight()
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

void TestRoadScreens::configDialogs_data()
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
void TestRoadScreens::configDialogs()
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
void TestRoadScreens::eventLogShowsRows()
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

void TestRoadScreens::registerWheel_data()
{
    QTest::addColumn<bool>("focused");
    QTest::newRow("without focus") << false;
    QTest::newRow("with focus") << true;
}

// The wheel over the reason changes it only while it has the focus; otherwise the page scrolls.
void TestRoadScreens::registerWheel()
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

// The calendar of the first registration opens at today for a car without the date.
void TestRoadScreens::entryCalendar()
{
    QVERIFY(logIn(LayoutCheck::stationScreenSize()));
    QTest::mouseClick(preg->workFormButton(FormPregledi::FormEdit), Qt::LeftButton);
    auto *edit = preg->workForm(FormPregledi::FormEdit)->findChild<QDateEdit *>("dateEditReg");
    QVERIFY(edit && edit->isEnabled());
    QCOMPARE(edit->date(), edit->minimumDate());
    TestSupport::openCalendar(edit);
    QCalendarWidget *calendar = edit->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    QCOMPARE(calendar->monthShown(), QDate::currentDate().month());
    QCOMPARE(calendar->yearShown(), QDate::currentDate().year());
    checkForm(calendar->window(), QStringLiteral("entry-calendar"));
}

// The six code-list pickers at the size the entry form opens them.
void TestRoadScreens::codePickers()
{
    VisFixtures::logIn(VisFixtures::MainInspector);
    const QList<QPair<QString, std::function<QDialog *()>>> pickers = {
        { "picker-category", [] { return new DialogKategorija(nullptr); } },
        { "picker-body", [] { return new DialogNadgradnja(nullptr); } },
        { "picker-extra-body", [] { return new DialogDodNadgradnja(nullptr); } },
        { "picker-colour", [] { return new DialogBarva(nullptr); } },
        { "picker-fuel", [] { return new DialogGorivo(nullptr); } },
        { "picker-country", [] { return new DialogDrzava(nullptr); } },
    };
    for (const auto &picker : pickers) {
        std::unique_ptr<QDialog> dialog(picker.second());
        dialog->resize(800, 600);
        dialog->show();
        QVERIFY2(dialog->windowTitle() != QLatin1String("Dialog"), qPrintable(picker.first));
        checkForm(dialog.get(), picker.first);
        // The list's headers are words, not the keys of its columns.
        const QRegularExpression key(QStringLiteral("^[A-Z][A-Z_0-9]+$"));
        auto *table = dialog->findChild<QTableWidget *>();
        QVERIFY(table);
        for (int column = 0; column < table->columnCount(); ++column) {
            const QString header = table->horizontalHeaderItem(column)
                ? table->horizontalHeaderItem(column)->text()
                : QString();
            QVERIFY2(!key.match(header).hasMatch(), qPrintable(picker.first + ": " + header));
        }
    }
}

QTEST_MAIN(TestRoadScreens)
#include "tst_roadscreens.moc"
