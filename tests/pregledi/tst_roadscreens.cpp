#include "roadscreentest.h"

#include "admin/formdbmerge.h"
#include "brkfixtures.h"
#include "db.h"
#include "globals.h"
#include "layoutcheck.h"
#include "mainwindow.h"
#include "mrvl/formmrvl.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "pregledi/formpregledi.h"
#include "pregledi/formsled.h"
#include "pregledi/formveh.h"
#include "print/dialogprint.h"
#include "print/reportprinter.h"
#include "record/vehrecord.h"
#include "registerfixtures.h"
#include "security/passwordhash.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "vehfixtures.h"
#include "video/camsettings.h"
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

#include <QCalendarWidget>
#include <QCommandLinkButton>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <vector>

using namespace RoadScreens;

// The workstation on the road of one inspection, laid out at the main window's default size and
// at 1280 x 800: the lane and the work forms show every text whole, and every lane tile and every
// view's rows can be reached.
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
    void pageAreaColoured();
    void workForms_data();
    void workForms();
    void rowsWhole_data();
    void rowsWhole();
    void visualInSight_data();
    void visualInSight();
    void entryWhole_data();
    void entryWhole();
    void refusedKmCoversNothing();
    void refusedBrakeFigureCoversNothing_data();
    void refusedBrakeFigureCoversNothing();
    void entryCalendar();
    void codePickers();
    void userNameWhole_data();
    void userNameWhole();
};

void TestRoadScreens::initTestCase()
{
    setUpLook();
}

// The cases of both editions make the station of their edition.
void TestRoadScreens::init()
{
    const QLatin1String function(QTest::currentTestFunction());
    if (function != QLatin1String("entryWhole") && function != QLatin1String("rowsWhole"))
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

// With the side panel shown the workstation's page area stands in the panel's colour, the frames
// around it in a shade of it; hidden, the area is the window's own grey.
void TestRoadScreens::pageAreaColoured()
{
    QVERIFY(logIn(LayoutCheck::stationWindowSize()));
    MainWindow *window = station->window();
    auto *area = window->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    auto *forms = preg->findChild<QSplitter *>();
    const auto shown = [&] {
        LayoutCheck::settle(window);
        const QImage screen = window->grab().toImage();
        const auto at = [&](QWidget *widget, QPoint point) {
            return screen.pixelColor(widget->mapTo(window, point));
        };
        const QPoint middle(area->width() / 2, area->height() / 2);
        return QList<QColor> { at(area, middle), at(area, QPoint(0, middle.y())),
                               at(forms, QPoint(0, forms->height() / 2)) };
    };
    const auto bluish = [](const QColor &colour) {
        return colour.blue() > colour.red() + 40 && colour.blue() > colour.green() + 40;
    };
    QVERIFY(window->isPregPanelShown());
    QList<QColor> colours = shown();
    QCOMPARE(colours.at(0), QColor(64, 146, 255));
    QVERIFY2(bluish(colours.at(1)) && bluish(colours.at(2)),
             qPrintable(colours.at(1).name() + QLatin1Char(' ') + colours.at(2).name()));
    QVERIFY(window->hidePregPanel());
    colours = shown();
    QCOMPARE(colours.at(0), window->palette().color(QPalette::Window));
    QVERIFY(!bluish(colours.at(1)) && !bluish(colours.at(2)));
    window->showPregPanel();
    QCOMPARE(shown().at(0), QColor(64, 146, 255));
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

void TestRoadScreens::rowsWhole_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<bool>("stateDialog");
    for (const EditionRow &edition : StationEditions) {
        const QString name = QLatin1String(edition.name);
        QTest::newRow(qPrintable(name + QStringLiteral(" measurements")))
            << int(edition.edition) << false;
        QTest::newRow(qPrintable(name + QStringLiteral(" state dialog")))
            << int(edition.edition) << true;
    }
}

// As the program opens on a 1280 x 800 screen, the tables of the measurement panel (each tab
// with the road car's figures) and the groups of the state dialog show whole rows, as many as
// their place holds, at every step they scroll to.
void TestRoadScreens::rowsWhole()
{
    QFETCH(int, edition);
    QFETCH(bool, stateDialog);
    setUpStation(TestStation::Edition(edition));
    QVERIFY(logIn(LayoutCheck::programWindowSize()));
    QStringList problems;
    const QString name = QStringLiteral("rows-whole-") + QString(QTest::currentDataTag());
    if (stateDialog) {
        leaveSidePanelAsDetailsButton();
        DialogTestStat dialog(preg, 1, 1);
        auto *sled = dialog.findChild<FormSled *>();
        QSignalSpy reported(sled, &FormSled::sledStatus);
        QVERIFY(LayoutCheck::openAsOnStationScreen(&dialog));
        QVERIFY(!reported.isEmpty() || reported.wait(EventWaitMs));
        LayoutCheck::settle(&dialog);
        QVERIFY(LayoutCheck::saveScreen(&dialog, name));
        auto *groups = sled->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
        problems << LayoutCheck::rowsCutWhileScrolled(groups);
        // Five of the nine groups, the fifth of two lines, have room.
        if (LayoutCheck::wholeRows(groups) < 5)
            problems << QStringLiteral("%1 whole groups").arg(LayoutCheck::wholeRows(groups));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
        return;
    }
    QTest::mouseClick(preg->workFormButton(FormPregledi::FormMeasurements), Qt::LeftButton);
    QWidget *form = preg->workForm(FormPregledi::FormMeasurements);
    auto *tabs = form->findChild<QTabWidget *>();
    for (int tab = 0; tab < tabs->count(); ++tab) {
        if (!tabs->isTabEnabled(tab))
            continue;
        tabs->setCurrentIndex(tab);
        LayoutCheck::settle(station->window());
        QVERIFY(
            LayoutCheck::saveScreen(station->window(), name + QStringLiteral("-tab%1").arg(tab)));
        for (QTableWidget *table : tabs->currentWidget()->findChildren<QTableWidget *>()) {
            if (table->isVisible())
                problems << LayoutCheck::rowsCutWhileScrolled(table);
        }
    }
    // The brake table beside its totals has room for five of its rows.
    tabs->setCurrentIndex(0);
    LayoutCheck::settle(station->window());
    auto *brakes = form->findChild<QTableWidget *>(QStringLiteral("tableWidgetBrk"));
    if (LayoutCheck::wholeRows(brakes) < 5)
        problems << QStringLiteral("%1 whole brake rows").arg(LayoutCheck::wholeRows(brakes));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

void TestRoadScreens::visualInSight_data()
{
    QTest::addColumn<int>("who");
    QTest::newRow("inspector") << int(Inspector);
    QTest::newRow("global administrator") << int(GlobalAdmin);
    QTest::newRow("station administrator") << int(StationAdmin);
}

// On a 1280 x 800 screen VIS605 opens with its views in sight without scrolling the page: the
// reasons, the groups, the items, the findings, the remark box and its list button, and the event
// log for the global administrator. The groups and the items wrap their texts rather than scroll
// sideways and show every column; every column has its title, and the groups and the findings
// show whole rows.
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
    QStringList shown = { "tableWidgetRaz", "tableWidget",   "treeWidget605",    "tableWidgetNap",
                          "labelOpomba",    "plainTextEdit", "toolButtonRemList" };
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
        problems << LayoutCheck::columnsOutOfSight(view);
    }
    problems << viewProblems(groups, 3) << viewProblems(items, 1);
    // The findings wrap their descriptions: two findings stand whole.
    problems << viewProblems(form->findChild<QTableWidget *>(QStringLiteral("tableWidgetNap")), 2);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

void TestRoadScreens::entryWhole_data()
{
    QTest::addColumn<int>("edition");
    QTest::addColumn<QSize>("size");
    // The window filling a 1280 x 800 screen, and as the program opens it there without a saved
    // size: the screen within its frame.
    for (const EditionRow &edition : StationEditions) {
        for (const QSize &size :
             { LayoutCheck::stationScreenSize(), LayoutCheck::stationDialogSize() }) {
            const QString name = QLatin1String(edition.name) + QLatin1Char('-') + sizeName(size);
            QTest::newRow(qPrintable(name)) << int(edition.edition) << size;
        }
    }
}

// On a 1280 x 800 screen Vnos shows the whole entry form without scrolling the page: every
// group of it lies within the page.
void TestRoadScreens::entryWhole()
{
    QFETCH(int, edition);
    QFETCH(QSize, size);
    setUpStation(TestStation::Edition(edition));
    QVERIFY(logIn(size));
    QTest::mouseClick(preg->workFormButton(FormPregledi::FormEdit), Qt::LeftButton);
    auto *entry = preg->workForm(FormPregledi::FormEdit)->findChild<FormDocuEdit *>();
    QVERIFY(entry && entry->isVisible());
    MainWindow *window = station->window();
    checkForm(window, QStringLiteral("entry-whole-") + QTest::currentDataTag());
    QStringList problems = pageScrollBars(window);
    for (const QGroupBox *box : entry->findChildren<QGroupBox *>()) {
        if (box->isVisible() && !shownWhole(box))
            problems << box->objectName() + QStringLiteral(" out of sight");
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

// A refused km value left with Tab: the field stays red, and no message lies over the labels
// and fields around it.
void TestRoadScreens::refusedKmCoversNothing()
{
    QVERIFY(logIn(LayoutCheck::stationScreenSize()));
    QTest::mouseClick(preg->workFormButton(FormPregledi::FormEdit), Qt::LeftButton);
    MainWindow *window = station->window();
    auto *km = preg->workForm(FormPregledi::FormEdit)->findChild<QLineEdit *>("lineEditKm");
    QVERIFY(km && km->isEnabled());
    const QStringList covered = LayoutCheck::coveredAfterRefusal(
        window, km, QStringLiteral("12a34b"), QStringLiteral("entry-refused-km"));
    QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QStringLiteral("; "))));
}

// A refused brake figure typed by hand and left with Tab: the field stays red, no message lies
// over the next figure, and the hand entry's own line says why Save is off.
void TestRoadScreens::refusedBrakeFigureCoversNothing_data()
{
    QTest::addColumn<bool>("everyFigure");
    QTest::newRow("one figure") << false;
    QTest::newRow("every figure") << true;
}

void TestRoadScreens::refusedBrakeFigureCoversNothing()
{
    QFETCH(bool, everyFigure);
    QAny car = roadCar();
    car[QStringLiteral("DOC")][QStringLiteral("TSTCFG")][QStringLiteral("MANBRK")] = QAny(true);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    QVERIFY(logIn(LayoutCheck::programWindowSize()));
    QTest::mouseClick(preg->workFormButton(FormPregledi::FormMeasurements), Qt::LeftButton);
    QWidget *form = preg->workForm(FormPregledi::FormMeasurements);
    auto *sbr = form->findChild<QLineEdit *>(QStringLiteral("lineEditEffSbrMan"));
    auto *hbr = form->findChild<QLineEdit *>(QStringLiteral("lineEditEffHbrMan"));
    auto *weight = form->findChild<QLineEdit *>(QStringLiteral("lineEditWeiMan"));
    QVERIFY(sbr && sbr->isVisible());
    if (everyFigure) {
        hbr->setText(QStringLiteral("7x"));
        weight->setText(QStringLiteral("7x"));
    }
    const QStringList covered = LayoutCheck::coveredAfterRefusal(
        station->window(), sbr, QStringLiteral("7x"),
        QStringLiteral("measurements-refused-brake%1").arg(everyFigure ? "s" : ""));
    QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QStringLiteral("; "))));
    QString said = QString::fromUtf8("Ni mogoče shraniti:\nUčinek DZA: ") + sbr->toolTip();
    if (everyFigure)
        said += QString::fromUtf8("\nUčinek PZA: %1\nTeža vozila: %2")
                    .arg(hbr->toolTip(), weight->toolTip());
    QCOMPARE(LayoutCheck::labelsShowing(form, said), 1);
    QCOMPARE(LayoutCheck::cutTexts(form), QStringList());
    QCOMPARE(pageScrollBars(station->window()), QStringList());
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

void TestRoadScreens::userNameWhole_data()
{
    QTest::addColumn<int>("who");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("firstName");
    QTest::newRow("demo inspector") << int(Inspector) << "Demo"
                                    << "Kontrolor";
    QTest::newRow("demo helper") << int(Inspector) << "Demo" << QString::fromUtf8("Pomočnik");
    QTest::newRow("administrator") << int(GlobalAdmin) << QString() << QString();
}

// The fresh station's own names read whole on the logout button at 1280 x 800.
void TestRoadScreens::userNameWhole()
{
    QFETCH(int, who);
    QFETCH(QString, lastName);
    QFETCH(QString, firstName);
    if (who == Inspector)
        QVERIFY(nameInspector(lastName, firstName));
    QVERIFY(logIn(LayoutCheck::stationWindowSize(), Login(who)));
    LayoutCheck::settle(station->window());
    QVERIFY(LayoutCheck::saveScreen(station->window(),
                                    QStringLiteral("user-name-") + QTest::currentDataTag()));
    const QString name = who == Inspector ? lastName + QLatin1Char(' ') + firstName
                                          : QStringLiteral("Administrator");
    QCommandLinkButton *logout = preg->logoutButton();
    QCOMPARE(logout->text(), name);
    QCOMPARE(LayoutCheck::cutTexts(logout), QStringList());
    // The name widens no column: the pages keep their width.
    const auto hintWidth = [](const QWidget *button) { return button->sizeHint().width(); };
    int widest = 0;
    for (QToolBar *bar :
         { station->window()->workstationToolBar(), station->window()->moduleToolBar() }) {
        for (QCommandLinkButton *button : bar->findChildren<QCommandLinkButton *>()) {
            if (button != logout)
                widest = qMax(widest, hintWidth(button));
        }
    }
    QVERIFY2(hintWidth(logout) <= widest,
             qPrintable(QStringLiteral("%1 > %2").arg(hintWidth(logout)).arg(widest)));
}

QTEST_MAIN(TestRoadScreens)
#include "tst_roadscreens.moc"
