#include "admin/formdbmerge.h"
#include "camerafixture.h"
#include "pictfixtures.h"
#include "brkfixtures.h"
#include "dialogmail.h"
#include "prgconfig/dialogsifranti.h"
#include "video/camsettings.h"
#include "video/formcam.h"
#include "video/formshowvideo.h"
#include "video/formvideo.h"
#include "db.h"
#include "dialoglogin.h"
#include "docfixtures.h"
#include "formsysmsg.h"
#include "exhfixtures.h"
#include "globals.h"
#include "layoutcheck.h"
#include "lightsfixtures.h"
#include "mainwindow.h"
#include "mrvl/formmrvl.h"
#include "security/passwordhash.h"
#include "registerfixtures.h"
#include "pregledi/dialogtestendwar.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "pregledi/formpregledi.h"
#include "pregledi/formsled.h"
#include "pregledi/formveh.h"
#include "record/docrecord.h"
#include "record/pictrecord.h"
#include "record/vehrecord.h"
#include "record/visrecord.h"
#include "print/dialogprint.h"
#include "print/dialogprintprinter.h"
#include "print/reportprinter.h"
#include "tabcam/camera.h"
#include "statedialogfixtures.h"
#include "teststation.h"
#include "testsupport.h"
#include "translations.h"
#include "util.h"
#include "utilveh.h"
#include "vehfixtures.h"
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
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QRegularExpression>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

#include <memory>
#include <vector>

// Every form on the road of one inspection, laid out at the main window's default size and at
// 1280 x 800: nothing an inspector must read is cut, and every lane tile can be reached. The
// forms are grabbed into PNG files for looking at (LayoutCheck::saveScreen).
namespace {

const char *const Password = TestSupport::InspectorPassword;
const char *const AdminPassword = TestSupport::GlobalAdminPassword;
const char *const StationPassword = "postaja1";

// A car in inspection in slot 1 with every result, and vehicles in the other seven slots.
QAny roadCar()
{
    QAny car = VisFixtures::carInInspection();
    car.insert(QStringLiteral("DOC"), DocFixtures::laneCar().value(QStringLiteral("DOC")).clone());
    car.insert(QStringLiteral("BRK"), BrkFixtures::car());
    car.insert(QStringLiteral("EXH"), ExhFixtures::petrolCatalyst());
    car.insert(QStringLiteral("LIGHTS"), LightsFixtures::measured());
    car.insert(QStringLiteral("TDATE"),
               QAny(QDateTime::currentDateTime().addSecs(-61).toString("yyyy-MM-dd hh:mm:ss")));
    return car;
}

bool fillLane()
{
    if (!VehFixtures::putIntoSlot(*dbAccess(), roadCar()))
        return false;
    const QStringList regnos = { "KP M1-01",  "LJ CD-456", "MB EF-789", "CE TR-777",
                                 "NM GH-012", "KR IJ-345", "GO KL-678" };
    for (int id = 2; id <= 8; ++id) {
        QAny veh = id >= 5 ? VehFixtures::truckInSlot(id) : VehFixtures::carInSlot(id);
        veh.insert(QStringLiteral("REGNO"), QAny(regnos.at(id - 2)));
        veh.insert(QStringLiteral("STATUS"), QAny(1 + id % 5));
        if (!VehFixtures::putIntoSlot(*dbAccess(), veh))
            return false;
    }
    return true;
}

// Cameras for cars and trucks, so that the state dialog shows the pictures of the slot.
bool usePictureCameras()
{
    QAny settings(QAny::Hash);
    QAny station(QAny::Hash);
    station.insert(QStringLiteral("ON"), QAny(true));
    settings.insert(QStringLiteral("CAM"), station);
    for (int number = 1; number <= 4; ++number) {
        QAny entry(QAny::Hash);
        entry.insert(QStringLiteral("ON"), QAny(true));
        settings.insert(QStringLiteral("CAM%1").arg(number), entry);
    }
    forgetCamFlags();
    return setLocalConfig(QStringLiteral("CAMSETT"), settings.toJson());
}

// The two pictures of a vehicle as the cameras take them, 640 x 480.
QAny cameraPictures()
{
    QAny pictures(QAny::Hash);
    pictures.insert(Pict::pictureName(1), QAny(PictFixtures::jpegBase64(640, 480, 0x3060c0)));
    pictures.insert(Pict::pictureName(2), QAny(PictFixtures::jpegBase64(640, 480, 0xc06030)));
    return QAny(pictures.toJson());
}

// The widget is shown whole: inside every one of its ancestors up to its window, so no scroll
// area's viewport or panel cuts it.
bool shownWhole(const QWidget *widget)
{
    if (!widget || !widget->isVisible())
        return false;
    QRect shown(QPoint(), widget->size());
    for (const QWidget *w = widget; !w->isWindow(); w = w->parentWidget()) {
        shown.translate(w->pos());
        shown &= w->parentWidget()->rect();
    }
    return shown.size() == widget->size();
}

// The scroll bars the main window's page area shows: none when the page fits.
QStringList pageScrollBars(QWidget *window)
{
    auto *area = window->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    QStringList bars;
    if (area->horizontalScrollBar()->isVisible())
        bars << QStringLiteral("the page scrolls sideways");
    if (area->verticalScrollBar()->isVisible())
        bars << QStringLiteral("the page scrolls up and down");
    return bars;
}

// What keeps the view from showing its columns and its rows as an inspector needs them: an
// untitled column, fewer whole rows than the least.
QStringList viewProblems(QAbstractItemView *view, int leastRows)
{
    QStringList problems;
    const QAbstractItemModel *model = view->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal).toString().isEmpty())
            problems << view->objectName() + QStringLiteral(" column %1 untitled").arg(column);
    }
    const int whole = LayoutCheck::wholeRows(view);
    if (whole < leastRows)
        problems << view->objectName() + QStringLiteral(" shows %1 whole rows").arg(whole);
    return problems;
}

QString sizeName(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Whether the frame lies within the screen along one axis; a frame longer than the screen
// starts at its edge.
bool withinAlong(int start, int length, int screenStart, int screenLength)
{
    if (length > screenLength)
        return start == screenStart;
    return start >= screenStart && start + length <= screenStart + screenLength;
}

// What keeps the window in this state from showing whole on a 1280 x 800 station screen: a
// window larger than that screen within a 25-pixel title bar and 4-pixel borders, or a frame
// that leaves the screen it is shown on. The offscreen screen is smaller than a station's: a
// window larger than it stands at its top left corner, and so lies within a station screen as far
// as its size does.
QStringList offStationScreen(const QWidget *window, const QString &state)
{
    const QSize station = window->size() + QSize(8, 33);
    const QRect frame = window->frameGeometry();
    const QRect screen = window->screen()->availableGeometry();
    const QString where = QStringLiteral("%1: %2 at %3,%4")
                              .arg(state, sizeName(window->size()))
                              .arg(window->x())
                              .arg(window->y());
    QStringList problems;
    if (station.width() > LayoutCheck::stationScreenSize().width()
        || station.height() > LayoutCheck::stationScreenSize().height())
        problems << where + QStringLiteral(" larger than the screen");
    if (!withinAlong(frame.left(), frame.width(), screen.left(), screen.width())
        || !withinAlong(frame.top(), frame.height(), screen.top(), screen.height()))
        problems << where + QStringLiteral(" outside the screen");
    return problems;
}

// Runs the check on the modal window that the next action opens, then closes it.
void whenModalOpens(const std::function<void(QDialog *)> &check)
{
    QTimer::singleShot(0, [check]() {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        LayoutCheck::settle(dialog);
        check(dialog);
        dialog->reject();
    });
}

// Every pane of the view has shown a picture of the camera.
bool picturesArrived(QWidget *view)
{
    return QTest::qWaitFor(
        [view] {
            for (auto *pane : view->findChildren<FormCam *>())
                if (pane->findChild<QLabel *>(QStringLiteral("label"))->text()
                    == QLatin1String("-"))
                    return false;
            return true;
        },
        EventWaitMs);
}

// A stored text of 200 characters, as a make typed before its field was limited.
QString longText(const QString &word)
{
    QString text;
    while (text.size() < 200)
        text += word + QLatin1Char(' ');
    return text.left(200);
}

// The road car of slot 1 with a long make, model, owner and address.
QAny longTextCar()
{
    QAny car = roadCar();
    car.insert(QStringLiteral("MAKE"), QAny(longText(QStringLiteral("VOLKSWAGEN"))));
    car.insert(QStringLiteral("MODEL"), QAny(longText(QStringLiteral("GOLF"))));
    car[DocRecord::Column][DocRecord::SectionDoc].insert(
        DocRecord::Owner, QAny(longText(QStringLiteral("Novak Janez"))));
    car[DocRecord::Column][DocRecord::SectionOwner].insert(
        DocRecord::OwnerAddress, QAny(longText(QStringLiteral("Celovška 1, Ljubljana"))));
    return car;
}

// Wrapped labels with fewer lines than their text needs, and fields narrower than their text.
QStringList cutWrappedAndFields(QWidget *form)
{
    QStringList cut;
    for (QLabel *label : form->findChildren<QLabel *>()) {
        if (label->isVisible() && label->wordWrap() && !label->text().isEmpty()
            && label->heightForWidth(label->width()) > label->height())
            cut << QStringLiteral("%1 needs %2 px of %3")
                       .arg(label->objectName())
                       .arg(label->heightForWidth(label->width()))
                       .arg(label->height());
    }
    for (QLineEdit *edit : form->findChildren<QLineEdit *>()) {
        const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        // QLineEdit keeps two pixels beside its text on each side within its frame.
        const int room = edit->width() - 2 * frame - 4;
        if (edit->isVisible() && edit->fontMetrics().horizontalAdvance(edit->text()) > room)
            cut << QStringLiteral("%1 \"%2\"").arg(edit->objectName(), edit->text());
    }
    return cut;
}

// What of the window lies past a screen that gives it this inner width, and what it cuts when
// it takes that width: the width its layout needs, each visible button's right edge, the texts
// cut.
QStringList pastScreenWidth(QWidget *window, int width)
{
    LayoutCheck::settle(window);
    QStringList problems;
    const QSize needed = window->size().expandedTo(window->minimumSizeHint());
    if (needed.width() > width)
        problems << QStringLiteral("%1 needs %2 px").arg(window->objectName()).arg(needed.width());
    window->resize(width, needed.height());
    LayoutCheck::settle(window);
    problems << LayoutCheck::cutTexts(window);
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->window() != window)
            continue;
        const int right = button->mapTo(window, QPoint(button->width(), 0)).x();
        if (right > width || right > window->width())
            problems << QStringLiteral("%1 \"%2\" ends at %3 px")
                            .arg(button->objectName(), button->text())
                            .arg(right);
    }
    return problems;
}

// The first row of a widget's pixels that differs from its top left one: where its text starts.
int inkTop(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                return widget->mapTo(widget->window(), QPoint(0, int(y / image.devicePixelRatio())))
                    .y();
    return -1;
}

} // namespace

class TestRoadScreens : public QObject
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
    void stateDialog_data();
    void stateDialog();
    void closingWarnings();
    void printDialog_data();
    void printDialog();
    void windowsAtOpening_data();
    void windowsAtOpening();
    void codeListsReopened();
    void mailReopened_data();
    void mailReopened();
    void cameraPanesReopened_data();
    void cameraPanesReopened();
    void longStoredTexts_data();
    void longStoredTexts();
    void longMakeInCamera();
    void stateDialogWhole_data();
    void stateDialogWhole();
    void stateDialogPlaces();
    void stateDialogSameAfterRestart();
    void stateDialogStaysWhilePanelIsEdited();
    void escapeClosesOneDialog_data();
    void escapeClosesOneDialog();

private:
    enum Login { Inspector, GlobalAdmin, StationAdmin };
    enum StateStep { StateOpened, StateEnded, StateSent };
    enum RegisterState { RegisterQuery, RegisterBanner, RegisterFetched, RegisterTypedIn };
    bool logIn(QSize windowSize, Login who = Inspector);
    QWidget *openModulePage(const QString &text, const QString &form);
    void leaveSidePanelAsDetailsButton();
    void checkForm(QWidget *form, const QString &name);

    QTemporaryDir styleFolder;
    std::unique_ptr<TestStation> station;
    FormPregledi *preg = nullptr;
};

void TestRoadScreens::initTestCase()
{
    QVERIFY(installSlovenianTranslations(qApp));
    QVERIFY(TestSupport::setUpProgramLook(styleFolder));
}

void TestRoadScreens::init()
{
    station = std::make_unique<TestStation>(TestStation::Field);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    QVERIFY(TestSupport::addScreenLogins());
    QVERIFY(setLocalConfig(QStringLiteral("STATPASS"),
                           PasswordHash::make(QLatin1String(StationPassword))));
    QVERIFY(fillLane());
}

void TestRoadScreens::cleanup()
{
    setTerenOn(false);
    forgetCamFlags();
    preg = nullptr;
    station.reset();
}

// The details button takes the side panel, and the blue look it gives the workstation, away
// before it opens the state dialog, and the dialog gets the workstation's look without it.
void TestRoadScreens::leaveSidePanelAsDetailsButton()
{
    station->window()->hidePregPanel();
}

void TestRoadScreens::checkForm(QWidget *form, const QString &name)
{
    LayoutCheck::settle(form);
    QVERIFY(LayoutCheck::saveScreen(form, name));
    const QStringList cut = LayoutCheck::cutTexts(form);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    const QStringList overlaps = LayoutCheck::overlappingControls(form);
    QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QStringLiteral("; "))));
}

// Logs the inspector or the global administrator in through the login dialog, which is grabbed
// on the way.
bool TestRoadScreens::logIn(QSize windowSize, Login who)
{
    MainWindow *window = station->window();
    window->resize(windowSize);
    window->show();
    bool grabbed = false;
    QStringList cutInLogin;
    QTimer::singleShot(10, [&]() {
        auto *dialog = qobject_cast<DialogLogin *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        grabbed = LayoutCheck::saveScreen(dialog, QStringLiteral("login"));
        cutInLogin = LayoutCheck::cutTexts(dialog);
        if (who != Inspector)
            dialog->findChild<QLineEdit *>(QStringLiteral("lineEditUser"))
                ->setText(QStringLiteral("qupiv"));
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditPass"));
        const char *password = Password;
        if (who == GlobalAdmin)
            password = AdminPassword;
        else if (who == StationAdmin)
            password = StationPassword;
        QTest::keyClicks(edit, QLatin1String(password));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    window->showForm();
    preg = window->formPregledi();
    if (!preg || !loginDialog()->isLoggedIn() || !grabbed || !cutInLogin.isEmpty()) {
        qWarning() << "login cut:" << cutInLogin;
        return false;
    }
    preg->lane()->stopTimer();
    preg->lane()->onTimer();
    preg->lane()->onVehSelected(0);
    window->resize(windowSize);
    return true;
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

// Presses the module button with this text and returns the page it shows, found by the name of
// its form.
QWidget *TestRoadScreens::openModulePage(const QString &text, const QString &form)
{
    QToolBar *modules = station->window()->moduleToolBar();
    for (auto *button : modules->findChildren<QCommandLinkButton *>()) {
        if (button->text() == text)
            QTest::mouseClick(button, Qt::LeftButton);
    }
    QWidget *page = station->window()->findChild<QWidget *>(form);
    return page && page->isVisible() ? page : nullptr;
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
    for (const QSize &size : { LayoutCheck::defaultWindowSize(), LayoutCheck::stationWindowSize() }) {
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
        for (const char *name :
             { "pushButtonGetVozilo", "pushButtonGetZapisnik", "pushButtonDodatno", "toolButtonClr" })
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
           "pushButtonUpdate", "pushButtonLogs", "pushButtonCam", "pushButton",
           "pushButtonVidPass", "pushButtonSadmin" })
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
    QWheelEvent wheel(centre, reason->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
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

void TestRoadScreens::stateDialog_data()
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
            QTest::newRow(qPrintable(sizeName(LayoutCheck::stationDialogSize()) + user
                                     + step.second))
                << LayoutCheck::stationDialogSize() << who << step.first;
        }
    }
}

void TestRoadScreens::stateDialog()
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
    // The record started 61 s ago: the clock reads a minute and a few seconds, "1:01" and on.
    const QString clock = dialog.findChild<QLabel *>(QStringLiteral("labelTime"))->text();
    QVERIFY2(QRegularExpression(QStringLiteral("^1:0\\d$")).match(clock).hasMatch(), qPrintable(clock));
}

void TestRoadScreens::closingWarnings()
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

void TestRoadScreens::printDialog_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("default") << LayoutCheck::defaultWindowSize();
    QTest::newRow("1280x800") << LayoutCheck::stationScreenSize();
}

void TestRoadScreens::printDialog()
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

void TestRoadScreens::windowsAtOpening_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("openings");
    QTest::newRow("camera") << QStringLiteral("camera") << 1;
    QTest::newRow("database utility") << QStringLiteral("dbutil") << 1;
    QTest::newRow("code lists") << QStringLiteral("codelists") << 2;
    QTest::newRow("mail") << QStringLiteral("mail") << 1;
}

// The windows a station opens, built as their openers build them, at the size they open at
// (the second opening too, after the first saved its size) fit a 1280 x 800 screen below the
// title bar, and show every text whole there.
void TestRoadScreens::windowsAtOpening()
{
    QFETCH(QString, window);
    QFETCH(int, openings);
    QVERIFY(logIn(LayoutCheck::stationScreenSize(), GlobalAdmin));
    for (int opening = 1; opening <= openings; ++opening) {
        std::unique_ptr<QDialog> dialog;
        if (window == QLatin1String("camera") || window == QLatin1String("dbutil")) {
            dialog = std::make_unique<QDialog>(station->window());
            auto *layout = new QHBoxLayout(dialog.get());
            QWidget *form = window == QLatin1String("camera")
                ? static_cast<QWidget *>(new FormVideo(dialog.get(), 0, false))
                : new FormDbMerge(dialog.get());
            dialog->resize(form->size());
            layout->addWidget(form);
        } else if (window == QLatin1String("codelists")) {
            dialog = std::make_unique<DialogSifranti>(nullptr);
        } else {
            dialog = std::make_unique<DialogMail>(nullptr, QAny(QAny::Null), QString());
        }
        dialog->show();
        LayoutCheck::settle(dialog.get());
        // The offscreen screen is smaller than the station's: what the window needs counts.
        const QSize opened = dialog->size().expandedTo(dialog->minimumSizeHint());
        QVERIFY2(opened.width() <= LayoutCheck::stationDialogSize().width()
                     && opened.height() <= LayoutCheck::stationDialogSize().height(),
                 qPrintable(QStringLiteral("opening %1 at %2").arg(opening).arg(sizeName(opened))));
        dialog->resize(opened);
        checkForm(dialog.get(), QStringLiteral("window-%1-%2").arg(window).arg(opening));
        dialog->close();
    }
}

// The code lists as the global administrator opens them from the configuration page, at the
// first opening and at the second, which takes the size the first one saved: every table
// chosen with its first row loaded, whose editors add rows of fields.
void TestRoadScreens::codeListsReopened()
{
    QVERIFY(logIn(LayoutCheck::stationScreenSize(), GlobalAdmin));
    QWidget *page = openModulePage(QStringLiteral("Konfiguracija"), QStringLiteral("FormConfig"));
    QVERIFY(page);
    QStringList problems;
    int tables = 0;
    for (int opening = 1; opening <= 2; ++opening) {
        whenModalOpens([&](QDialog *dialog) {
            const QString name = QStringLiteral("opening %1").arg(opening);
            problems << offStationScreen(dialog, name);
            auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
            const QSize opened = dialog->size();
            for (QRadioButton *choice : dialog->findChildren<QRadioButton *>()) {
                QTest::mouseClick(choice, Qt::LeftButton);
                if (table->rowCount() > 0)
                    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                      table->visualRect(table->model()->index(0, 0)).center());
                LayoutCheck::settle(dialog);
                const QString state = name + QStringLiteral(", ") + choice->text();
                problems << offStationScreen(dialog, state);
                // A table of more columns gets room for their fields inside the dialog.
                if (dialog->size() != opened)
                    problems << state + QStringLiteral(": ") + sizeName(opened)
                            + QStringLiteral(" grew to ") + sizeName(dialog->size());
                for (const QString &cut : LayoutCheck::cutTexts(dialog))
                    problems << state + QStringLiteral(": ") + cut;
                ++tables;
            }
            QVERIFY(LayoutCheck::saveScreen(dialog, QStringLiteral("codelists-%1").arg(opening)));
        });
        QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("pushButtonSifr")),
                          Qt::LeftButton);
    }
    QCOMPARE(tables, 24);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

void TestRoadScreens::mailReopened_data()
{
    QTest::addColumn<int>("who");
    QTest::newRow("station administrator") << int(StationAdmin);
    QTest::newRow("global administrator") << int(GlobalAdmin);
    QTest::newRow("inspector, report") << int(Inspector);
}

// The mail dialog with thirty saved recipients, as an administrator opens it from the
// configuration page (and shows its settings) and as an inspector opens it for the report from
// the print dialog; after a few sends that found no server, and at the second opening.
void TestRoadScreens::mailReopened()
{
    QFETCH(int, who);
    QAny recipients(QAny::List);
    for (int i = 1; i <= 30; ++i) {
        QAny rec(QAny::Hash);
        rec.insert(QStringLiteral("NAME"), QAny(QStringLiteral("Prejemnik %1 Novak").arg(i)));
        rec.insert(QStringLiteral("EMAIL"),
                   QAny(QStringLiteral("prejemnik%1@postaja-tehnicnih-pregledov.si").arg(i)));
        recipients.append(rec);
    }
    QVERIFY(setLocalConfig(QStringLiteral("MAILREC"), recipients.toJson()));
    QVERIFY(logIn(LayoutCheck::stationScreenSize(), Login(who)));
    std::unique_ptr<DialogPrint> print;
    QAbstractButton *opener = nullptr;
    if (who == Inspector) {
        QAny veh = roadCar();
        veh.insert(QStringLiteral("STATUS"), QAny(2));
        QAny doc = getPrintTemplateFromDb(veh);
        QCOMPARE(doc.type(), QAny::Hash);
        doc[QStringLiteral("DATA")].insert(QStringLiteral("VAL"), veh.clone());
        print = std::make_unique<DialogPrint>(nullptr, doc);
        print->show();
        opener = print->findChild<QAbstractButton *>(QStringLiteral("toolButtonEmail"));
    } else {
        QWidget *page
            = openModulePage(QStringLiteral("Konfiguracija"), QStringLiteral("FormConfig"));
        QVERIFY(page);
        opener = page->findChild<QAbstractButton *>(QStringLiteral("pushButton"));
    }
    QVERIFY(opener && opener->isVisible());
    QStringList problems;
    int openings = 0;
    for (int opening = 1; opening <= 2; ++opening) {
        whenModalOpens([&](QDialog *dialog) {
            const QString name = QStringLiteral("opening %1").arg(opening);
            problems << offStationScreen(dialog, name);
            auto *settings = dialog->findChild<QAbstractButton *>(QStringLiteral("toolButtonSett"));
            if (settings->isVisible()) {
                QTest::mouseClick(settings, Qt::LeftButton);
                LayoutCheck::settle(dialog);
                problems << offStationScreen(dialog, name + QStringLiteral(", settings"));
            }
            auto *send = dialog->findChild<QAbstractButton *>(QStringLiteral("toolButtonSend"));
            for (int i = 0; i < 3; ++i)
                QTest::mouseClick(send, Qt::LeftButton);
            LayoutCheck::settle(dialog);
            problems << offStationScreen(dialog, name + QStringLiteral(", sent"));
            // The answers to the sends read whole.
            for (const QString &cut : LayoutCheck::cutTexts(dialog))
                problems << name + QStringLiteral(", sent: ") + cut;
            QVERIFY(LayoutCheck::saveScreen(
                dialog, QStringLiteral("mail-%1-%2").arg(QTest::currentDataTag()).arg(opening)));
            ++openings;
        });
        QTest::mouseClick(opener, Qt::LeftButton);
    }
    QCOMPARE(openings, 2);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

void TestRoadScreens::cameraPanesReopened_data()
{
    QTest::addColumn<int>("who");
    QTest::newRow("station administrator, camera test") << int(StationAdmin);
    QTest::newRow("global administrator, camera test") << int(GlobalAdmin);
    QTest::newRow("inspector, state dialog") << int(Inspector);
}

// The two network camera panes on a camera that streams full HD pictures: as the camera
// settings open them for a test (with their frame controls, then each pane's picture text) and
// as the state dialog opens them for taking the vehicle's pictures; at the second opening too,
// which takes the size and place the first one saved. Each pane's picture gets a useful room.
void TestRoadScreens::cameraPanesReopened()
{
    QFETCH(int, who);
    CameraFixture camera;
    QVERIFY(camera.start());
    QAny settings(QAny::Hash);
    for (int number = 1; number <= 2; ++number) {
        QAny entry(QAny::Hash);
        entry.insert(QStringLiteral("ON"), QAny(1));
        entry.insert(QStringLiteral("CAMADR"), QAny(camera.url()));
        entry.insert(QStringLiteral("CAMNAME"), QAny(QStringLiteral("KAMERA%1").arg(number)));
        entry.insert(QStringLiteral("IMGNAME"), QAny(QStringLiteral("IMG%1").arg(number)));
        entry.insert(QStringLiteral("PSIZE"), QAny(100));
        settings.insert(QStringLiteral("CAM%1").arg(number), entry);
    }
    QVERIFY(setLocalConfig(QStringLiteral("CAMSETT"), settings.toJson()));
    QVERIFY(logIn(LayoutCheck::stationScreenSize(), Login(who)));
    QStringList problems;
    // Each pane shows at least this height of the camera's full HD picture: scaled to the pane
    // for taking pictures, at the camera's size below the set-up rows in the test view.
    const int leastPictureHeight = who == Inspector ? 240 : 150;
    const auto checkPictures = [&](QWidget *window, const QString &name) {
        for (auto *pane : window->findChildren<FormCam *>()) {
            const QWidget *room
                = pane->findChild<QScrollArea *>(QStringLiteral("scrollArea"))->viewport();
            const QSize picture = pane->findChild<QWidget *>(QStringLiteral("widget"))->size();
            if (qMin(picture.height(), room->height()) < leastPictureHeight)
                problems << QStringLiteral("%1: %2 shows %3 of its picture %4")
                                .arg(name,
                                     pane->findChild<QLabel *>(QStringLiteral("labelName"))->text(),
                                     sizeName(room->size()), sizeName(picture));
        }
    };
    QSize firstOpened;
    QString screenName;
    const auto checkPanes = [&](QWidget *window, const QString &name) {
        problems << offStationScreen(window, name);
        if (firstOpened.isValid() && window->size() != firstOpened)
            problems << name + QStringLiteral(": ") + sizeName(firstOpened)
                    + QStringLiteral(" opened as ") + sizeName(window->size());
        firstOpened = window->size();
        if (!picturesArrived(window))
            problems << name + QStringLiteral(": no picture");
        LayoutCheck::settle(window);
        problems << offStationScreen(window, name + QStringLiteral(", pictures"));
        checkPictures(window, name);
        QVERIFY(LayoutCheck::saveScreen(window, QStringLiteral("%1-pictures").arg(screenName)));
        for (auto *text : window->findChildren<QToolButton *>(QStringLiteral("toolButton"))) {
            if (text->isVisible())
                QTest::mouseClick(text, Qt::LeftButton);
        }
        LayoutCheck::settle(window);
        problems << offStationScreen(window, name + QStringLiteral(", picture texts"));
    };
    QWidget *page = who == Inspector
        ? nullptr
        : openModulePage(QStringLiteral("Konfiguracija"), QStringLiteral("FormConfig"));
    QVERIFY(page || who == Inspector);
    for (int opening = 1; opening <= 2; ++opening) {
        const QString name = QStringLiteral("opening %1").arg(opening);
        screenName = who == Inspector ? QStringLiteral("camera-panes-%1").arg(opening)
                                      : QStringLiteral("camera-test-%1-%2").arg(who).arg(opening);
        if (who == Inspector) {
            // The state dialog's capture window, built as the dialog builds it.
            QDialog window(station->window());
            auto *layout = new QHBoxLayout(&window);
            auto *view = new FormVideo(&window, 0, false);
            window.resize(view->size());
            window.move(view->pos());
            layout->addWidget(view);
            view->setVehicle(roadCar());
            window.show();
            LayoutCheck::settle(&window);
            checkPanes(&window, name);
            QVERIFY(LayoutCheck::saveScreen(&window, screenName));
            window.close();
            delete view;
            continue;
        }
        whenModalOpens([&](QDialog *cameraSettings) {
            whenModalOpens([&](QDialog *window) {
                checkPanes(window, name);
                QVERIFY(LayoutCheck::saveScreen(window, screenName));
            });
            QTest::mouseClick(
                cameraSettings->findChild<QAbstractButton *>(QStringLiteral("toolButtonTest")),
                Qt::LeftButton);
        });
        QTest::mouseClick(page->findChild<QAbstractButton *>(QStringLiteral("pushButtonCam")),
                          Qt::LeftButton);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

// A vehicle whose make, model, owner and address were stored with 200 characters: the main
// window with it on the lane, its state dialog opened by the details button and the print
// dialog opened by the state dialog's print button stay within a 1280-px screen, their buttons
// inside it, and the texts are shown whole in their tips.
void TestRoadScreens::longStoredTexts_data()
{
    QTest::addColumn<int>("who");
    QTest::newRow("inspector") << int(Inspector);
    // The global administrator sees the record's tree beside the panels.
    QTest::newRow("global administrator") << int(GlobalAdmin);
}

void TestRoadScreens::longStoredTexts()
{
    QFETCH(int, who);
    // Closed and judged, so that its report prints.
    const QAny car = StateDialogFixtures::closedAsJudged(longTextCar());
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    DialogPrintPrinter printer;
    setReportPrinter(&printer);
    QVERIFY(logIn(LayoutCheck::stationWindowSize(), Login(who)));
    MainWindow *window = station->window();
    QStringList problems = pastScreenWidth(window, LayoutCheck::stationWindowSize().width());
    QVERIFY(LayoutCheck::saveScreen(window, QStringLiteral("long-main-%1").arg(who)));
    const QString make = longText(QStringLiteral("VOLKSWAGEN"));
    QStringList tips;
    for (QLabel *label : preg->lane()->tile(0)->findChildren<QLabel *>())
        tips << label->toolTip();
    if (!tips.contains(make))
        problems << QStringLiteral("the tile's make has no tip");
    // Beside it, a tile of a make and model of their usual length shows both whole.
    for (QLabel *label : preg->lane()->tile(1)->findChildren<QLabel *>()) {
        const auto *elided = dynamic_cast<const ElidedLabel *>(label);
        if (elided && elided->shownText() != elided->text())
            problems << QStringLiteral("tile 2 shows ") + elided->shownText();
    }
    const int dialogWidth = LayoutCheck::stationDialogSize().width();
    bool stateSeen = false;
    bool printSeen = false;
    auto *poll = new QTimer(window);
    connect(poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *print = qobject_cast<DialogPrint *>(modal)) {
            printSeen = true;
            problems << pastScreenWidth(print, dialogWidth);
            QVERIFY(LayoutCheck::saveScreen(print, QStringLiteral("long-print-%1").arg(who)));
            print->reject();
        } else if (auto *state = qobject_cast<DialogTestStat *>(modal)) {
            if (stateSeen) {
                state->reject();
                return;
            }
            stateSeen = true;
            problems << pastScreenWidth(state, dialogWidth);
            QVERIFY(LayoutCheck::saveScreen(state, QStringLiteral("long-state-%1").arg(who)));
            // Clicked after the poll's turn, which the print dialog's own loop then polls.
            QTimer::singleShot(0, state, [state] {
                QTest::mouseClick(state->findChild<QPushButton *>("pushButtonPrint"),
                                  Qt::LeftButton);
            });
        }
    });
    poll->start(20);
    QTest::mouseClick(preg->detailsButton(), Qt::LeftButton);
    poll->stop();
    setReportPrinter(nullptr);
    QVERIFY(stateSeen);
    QVERIFY(printSeen);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

// The camera work form names the car in its title: a make of 200 characters is cut there with
// the whole text in the tip, and the window keeps within the screen's width.
void TestRoadScreens::longMakeInCamera()
{
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), longTextCar()));
    QVERIFY(logIn(LayoutCheck::stationWindowSize()));
    QTest::mouseClick(preg->workFormButton(FormPregledi::FormCamera), Qt::LeftButton);
    QWidget *camera = preg->workForm(FormPregledi::FormCamera);
    QVERIFY(camera && camera->isVisible());
    MainWindow *window = station->window();
    QStringList problems = pastScreenWidth(window, LayoutCheck::stationWindowSize().width());
    QVERIFY(LayoutCheck::saveScreen(window, QStringLiteral("long-camera")));
    auto *title = camera->findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(title);
    if (!title->toolTip().contains(longText(QStringLiteral("VOLKSWAGEN"))))
        problems << QStringLiteral("the camera's title has no tip");
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("; "))));
}

void TestRoadScreens::stateDialogWhole_data()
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
    const QString prefixes[] = { QString(), QStringLiteral("admin-"),
                                 QStringLiteral("station-admin-") };
    for (const int who : { int(Inspector), int(GlobalAdmin), int(StationAdmin) }) {
        for (const auto &step : steps) {
            for (const bool pictures : { false, true }) {
                const QString name = prefixes[who]
                    + QLatin1String(step.name)
                    + (pictures ? QStringLiteral("-pictures") : QString());
                QTest::newRow(qPrintable(name))
                    << who << int(step.step) << pictures << LayoutCheck::stationWindowSize();
            }
        }
    }
    // Opened from the main window at its default size: the dialog takes the screen all the same.
    for (const bool pictures : { false, true })
        QTest::newRow(pictures ? "default-window-pictures" : "default-window")
            << int(Inspector) << int(StateOpened) << pictures
            << LayoutCheck::defaultWindowSize();
}

// The state dialog at the size it opens at on a 1280 x 800 screen, for the inspector and both
// administrators, with the demo inspectors named, with and without the car's pictures:
// the groups table shows every group beside its inspector without scrolling sideways (groups
// below its height scroll up), every label and inspector's name is whole, and so is the message
// under the inspectors and the register's answer. The lines that come after End take the room
// the refusal had, so the table keeps its height.
void TestRoadScreens::stateDialogWhole()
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
    QCOMPARE(dialog.findChild<FormShowVideo *>(QStringLiteral("FormShowVideo")) != nullptr, pictures);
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
    const int titleBottom = events->header()->geometry().top() + events->header()->sizeHint().height();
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
void TestRoadScreens::stateDialogPlaces()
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
        = { "toolButtonAll",   "toolButtonSave", "pushButtonReTest", "pushButtonEnd",
            "pushButtonDel",   "pushButtonPrint", "pushButtonSave" };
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
        QCOMPARE(dialog.findChild<FormShowVideo *>(QStringLiteral("FormShowVideo")) != nullptr, vehicle.cameras);
        QSignalSpy reported(sled, &FormSled::sledStatus);
        QVERIFY2(LayoutCheck::openAsOnStationScreen(&dialog), vehicle.name);
        QVERIFY(!reported.isEmpty() || reported.wait(EventWaitMs));
        LayoutCheck::settle(&dialog);
        QVERIFY(LayoutCheck::saveScreen(
            &dialog, QStringLiteral("state-places-") + QString::fromLatin1(vehicle.name).replace(' ', '-')));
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
void TestRoadScreens::stateDialogSameAfterRestart()
{
    QVERIFY(usePictureCameras());
    forgetCamFlags();
    QAny car = roadCar();
    setDocgValue(car, DocgRecord::MainInspector, QStringLiteral("Demo Kontrolor"));
    setDocgValue(car, DocgRecord::SecondInspector, QString::fromUtf8("Demo Pomočnik"));
    car.insert(QStringLiteral("PICT"), cameraPictures());
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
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
void TestRoadScreens::stateDialogStaysWhilePanelIsEdited()
{
    QVERIFY(usePictureCameras());
    forgetCamFlags();
    QAny car = roadCar();
    setDocgValue(car, DocgRecord::MainInspector, QStringLiteral("Demo Kontrolor"));
    setDocgValue(car, DocgRecord::SecondInspector, QString::fromUtf8("Demo Pomočnik"));
    car.insert(QStringLiteral("PICT"), cameraPictures());
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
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

void TestRoadScreens::escapeClosesOneDialog_data()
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
void TestRoadScreens::escapeClosesOneDialog()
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

QTEST_MAIN(TestRoadScreens)
#include "tst_roadscreens.moc"
