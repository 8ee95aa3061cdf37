/*
 * Holds the shared setup, page driving and layout checks for tests of the main window. The free
 * functions fill a station with vehicles, pictures and long texts, or measure widgets; the
 * measuring ones mostly return a list of problems, empty when there are none, so that a caller can
 * join several lists into one report. In RoadScreenTest, setUpStation() must come first, then
 * logIn(), which sets preg, then openModulePage(); tearDownStation() undoes them.
 * checkRegisterPage() takes this path for one data row and gathers what the checks find.
 */
#include "roadscreentest.h"

#include "admin/formdbmerge.h"
#include "brkfixtures.h"
#include "camerafixture.h"
#include "db.h"
#include "dialoglogin.h"
#include "dialogmail.h"
#include "docfixtures.h"
#include "exhfixtures.h"
#include "formsysmsg.h"
#include "globals.h"
#include "layoutcheck.h"
#include "lightsfixtures.h"
#include "mainwindow.h"
#include "mrvl/formmrvl.h"
#include "pictfixtures.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "pregledi/formpregledi.h"
#include "print/reportprinter.h"
#include "record/docrecord.h"
#include "record/pictrecord.h"
#include "record/vehrecord.h"
#include "record/visrecord.h"
#include "registerfixtures.h"
#include "security/passwordhash.h"
#include "teststation.h"
#include "testsupport.h"
#include "translations.h"
#include "util.h"
#include "vehfixtures.h"
#include "video/camsettings.h"
#include "video/formcam.h"
#include "video/formshowvideo.h"
#include "video/formvideo.h"
#include "visfixtures.h"
#include "vozutil/formdocuedit.h"
#include "widgets/elidedlabel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCommandLinkButton>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const char *const Password = TestSupport::InspectorPassword;
const char *const AdminPassword = TestSupport::GlobalAdminPassword;
const char *const StationPassword = "postaja1";

// The whole rows of register data beside the entry form's first three rows and the inspections'
// first two: what the register page's column has room for at 1280 x 800.
const int LeastRegisterRows = 2;
// The whole rows of plate types beside the plate's fields, where the chosen group has as many.
const int LeastPlateRows = 3;

// Whether the frame lies within the screen along one axis; a frame longer than the screen
// starts at its edge.
bool withinAlong(int start, int length, int screenStart, int screenLength)
{
    // On a screen from 0 to 1280, a frame 1300 long passes only at 0, while one 1000 long passes
    // from 0 to 280.
    if (length > screenLength)
        return start == screenStart;
    return start >= screenStart && start + length <= screenStart + screenLength;
}

// The height the table's layout gives the table: its cell of a grid, or the inside of a
// vertical box less its other visible items and the spacing between them.
int roomInColumn(QWidget *table)
{
    QLayout *column = table->parentWidget()->layout();
    if (auto *grid = qobject_cast<QGridLayout *>(column)) {
        int row = 0, columnAt = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(table), &row, &columnAt, &rows, &columns);
        // The table may span several rows of the grid, so the height runs from the top of its
        // first row to the bottom of its last. QRect::bottom() is the last pixel inside, hence the
        // + 1: top 10 and bottom 109 make 100.
        return grid->cellRect(row + rows - 1, columnAt).bottom()
            - grid->cellRect(row, columnAt).top() + 1;
    }
    // Any other layout is taken as a vertical box. With 400 px inside, other items of 30 and 50 px
    // and a spacing of 6, three items are shown with two gaps, and the table has 400 - 80 - 12 =
    // 308 px.
    int room = column->contentsRect().height();
    int shown = 0;
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem *item = column->itemAt(i);
        // A hidden widget's item is empty: it takes no height and no spacing, so it must not count
        // as shown.
        if (item->isEmpty())
            continue;
        ++shown;
        if (item->widget() != table)
            room -= item->geometry().height();
    }
    return room - column->spacing() * qMax(0, shown - 1);
}

// A row the table shows in part where its place could show it whole, or room under its last
// whole row that holds the next one: the table is to show its rows whole, as many as its place
// has room for.
QStringList rowsNotWhole(QTableView *table)
{
    const int top = table->rowAt(0);
    const int room = roomInColumn(table);
    // The part of the table's height that is not rows, such as its header and frame.
    const int framing = table->height() - table->viewport()->height();
    QStringList problems;
    for (int row : LayoutCheck::cutRows(table)) {
        // A cut row counts only if the table's place could hold it together with the framing. A
        // row of 80 px with 30 px of framing in a room of 100 px cannot be whole at any height, so
        // it is let pass.
        if (framing + table->rowHeight(row) <= room)
            problems << table->objectName()
                    + QStringLiteral(" from row %1 cuts row %2").arg(top).arg(row);
    }
    // With row 4 on top and 5 whole rows, row 9 is next. If the table is 150 px high and that row
    // 24 px, a room of 174 px or more is reported as unused.
    const int next = top + LayoutCheck::wholeRows(table);
    if (next < table->model()->rowCount() && table->height() + table->rowHeight(next) <= room)
        problems << table->objectName()
                + QStringLiteral(" from row %1 leaves room for row %2 in %3 px")
                      .arg(top)
                      .arg(next)
                      .arg(room);
    return problems;
}

// The entry form's data that the page does not show whole without scrolling: each label,
// field, box and button of them.
QStringList podatkiNotWhole(QWidget *entryForm)
{
    auto *area = entryForm->findChild<QScrollArea *>(QStringLiteral("scrollAreaInput"));
    QStringList problems;
    // A scroll bar in sight is a problem by itself, even if each widget checked below happens to
    // be in view.
    if (area->verticalScrollBar()->isVisible())
        problems << QStringLiteral("the entry form scrolls");
    for (const QWidget *widget : area->widget()->findChildren<QWidget *>()) {
        // isVisibleTo() leaves out widgets hidden within the form. Widgets without a name, or with
        // Qt's own "qt_" prefix, are inner parts of other widgets and would be reported without a
        // useful name.
        if (!widget->isVisibleTo(entryForm) || widget->objectName().isEmpty()
            || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QRect shown(widget->mapTo(area->viewport(), QPoint()), widget->size());
        // The viewport test finds what is scrolled away; shownWhole() also finds what a parent in
        // between clips.
        if (!area->viewport()->rect().contains(shown) || !RoadScreens::shownWhole(widget))
            problems << widget->objectName() + QStringLiteral(" out of sight");
    }
    return problems;
}

// The table's rows as it opens and at each step it scrolls to, then scrolled back to the top.
QStringList rowsNotWholeWhileScrolled(QTableView *table)
{
    QScrollBar *bar = table->verticalScrollBar();
    QStringList problems;
    // The maximum is read again at each turn, because the table's height, and with it the scroll
    // range, can change while it scrolls.
    for (int step = bar->minimum(); step <= bar->maximum(); ++step) {
        bar->setValue(step);
        // The table's height follows its top row in the events the step posts.
        for (int round = 0; round < 3; ++round) {
            // Handling one event can post another, so a single round might measure the table
            // before its new height is set.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        problems << rowsNotWhole(table);
    }
    bar->setValue(bar->minimum());
    return problems;
}

} // namespace

namespace RoadScreens {

QAny roadCar()
{
    QAny car = VisFixtures::carInInspection();
    car.insert(QStringLiteral("DOC"), DocFixtures::laneCar().value(QStringLiteral("DOC")).clone());
    car.insert(QStringLiteral("BRK"), BrkFixtures::car());
    car.insert(QStringLiteral("EXH"), ExhFixtures::petrolCatalyst());
    car.insert(QStringLiteral("LIGHTS"), LightsFixtures::measured());
    // Taken from the clock, not fixed, so that the inspection is just over a minute old whenever
    // the test runs.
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
    // Slots 2 to 4 get cars and 5 to 8 trucks. The seven names are indexed by id - 2, so 0 to 6,
    // and STATUS runs 3, 4, 5, 1, 2, 3, 4; another slot in the loop needs another name in the
    // list.
    for (int id = 2; id <= 8; ++id) {
        QAny veh = id >= 5 ? VehFixtures::truckInSlot(id) : VehFixtures::carInSlot(id);
        veh.insert(QStringLiteral("REGNO"), QAny(regnos.at(id - 2)));
        veh.insert(QStringLiteral("STATUS"), QAny(1 + id % 5));
        if (!VehFixtures::putIntoSlot(*dbAccess(), veh))
            return false;
    }
    return true;
}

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

QAny cameraPictures()
{
    // Numbers 1 and 2 get a picture, so with the four cameras of usePictureCameras() two are left
    // without one. The set is returned as one JSON text, which is what goes into PICT.
    QAny pictures(QAny::Hash);
    pictures.insert(Pict::pictureName(1), QAny(PictFixtures::jpegBase64(640, 480, 0x3060c0)));
    pictures.insert(Pict::pictureName(2), QAny(PictFixtures::jpegBase64(640, 480, 0xc06030)));
    return QAny(pictures.toJson());
}

bool shownWhole(const QWidget *widget)
{
    if (!widget || !widget->isVisible())
        return false;
    // The widget's rectangle is carried up parent by parent and cut to the area of each; if it is
    // smaller at the window, something clipped it. A button 100 px wide at x = 250 in a parent 300
    // px wide keeps 50 px and fails. Siblings lying over the widget are not noticed.
    QRect shown(QPoint(), widget->size());
    for (const QWidget *w = widget; !w->isWindow(); w = w->parentWidget()) {
        shown.translate(w->pos());
        shown &= w->parentWidget()->rect();
    }
    return shown.size() == widget->size();
}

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

QStringList viewProblems(QAbstractItemView *view, int leastRows)
{
    QStringList problems;
    const QAbstractItemModel *model = view->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal).toString().isEmpty())
            problems << view->objectName() + QStringLiteral(" column %1 untitled").arg(column);
    }
    // Rows are counted as they are shown now, so the view must be laid out before the call.
    const int whole = LayoutCheck::wholeRows(view);
    if (whole < leastRows)
        problems << view->objectName() + QStringLiteral(" shows %1 whole rows").arg(whole);
    return problems;
}

QString sizeName(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

QStringList offStationScreen(const QWidget *window, const QString &state)
{
    // The enlarged size is held against the station's screen, whatever display the test runs on.
    // The window's real frame is then checked separately against the display it is on.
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

void whenModalOpens(const std::function<void(QDialog *)> &check)
{
    // The timer fires once an event loop runs, which is meant to be the dialog's own, so this must
    // be called before the dialog is opened. Without a modal dialog at that moment the check does
    // not run at all, and the caller has to notice that itself.
    QTimer::singleShot(0, [check]() {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        LayoutCheck::settle(dialog);
        check(dialog);
        // Ends the dialog's event loop, so that the code that opened it can go on.
        dialog->reject();
    });
}

bool picturesArrived(QWidget *view)
{
    return QTest::qWaitFor(
        [view] {
            // A pane counts as waiting while its label still reads "-". A view without panes is
            // ready at once.
            for (auto *pane : view->findChildren<FormCam *>())
                if (pane->findChild<QLabel *>(QStringLiteral("label"))->text()
                    == QLatin1String("-"))
                    return false;
            return true;
        },
        EventWaitMs);
}

QString longText(const QString &word)
{
    QString text;
    // Whole words are added until 200 characters are reached, and the rest is cut off. "GOLF " has
    // 5 characters, so 40 rounds fill it exactly; the added space makes the loop end even for an
    // empty word.
    while (text.size() < 200)
        text += word + QLatin1Char(' ');
    return text.left(200);
}

bool putPicturedCarWithInspectors()
{
    if (!usePictureCameras())
        return false;
    forgetCamFlags();
    QAny car = roadCar();
    setDocgValue(car, DocgRecord::MainInspector, QStringLiteral("Demo Kontrolor"));
    setDocgValue(car, DocgRecord::SecondInspector, QString::fromUtf8("Demo Pomočnik"));
    car.insert(QStringLiteral("PICT"), cameraPictures());
    return VehFixtures::putIntoSlot(*dbAccess(), car);
}

QAny longTextCar()
{
    QAny car = roadCar();
    car.insert(QStringLiteral("MAKE"), QAny(longText(QStringLiteral("VOLKSWAGEN"))));
    car.insert(QStringLiteral("MODEL"), QAny(longText(QStringLiteral("GOLF"))));
    // The owner's name and address lie in different sections of the same column, so each is set by
    // its own path. The other values roadCar() put there stay.
    car[DocRecord::Column][DocRecord::SectionDoc].insert(
        DocRecord::Owner, QAny(longText(QStringLiteral("Novak Janez"))));
    car[DocRecord::Column][DocRecord::SectionOwner].insert(
        DocRecord::OwnerAddress, QAny(longText(QStringLiteral("Celovška 1, Ljubljana"))));
    return car;
}

QStringList cutWrappedAndFields(QWidget *form)
{
    QStringList cut;
    for (QLabel *label : form->findChildren<QLabel *>()) {
        // heightForWidth() tells how high the wrapped text is at the label's present width. A text
        // that needs 45 px in a label 30 px high is reported as "needs 45 px of 30".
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
        // With a width of 100 px and a frame of 2 px the room is 100 - 4 - 4 = 92 px, so a text 93
        // px wide is reported as cut.
        if (edit->isVisible() && edit->fontMetrics().horizontalAdvance(edit->text()) > room)
            cut << QStringLiteral("%1 \"%2\"").arg(edit->objectName(), edit->text());
    }
    return cut;
}

QStringList pastScreenWidth(QWidget *window, int width)
{
    LayoutCheck::settle(window);
    QStringList problems;
    // The wider of the present size and the layout's minimum is what the window asks for. It is
    // taken before the resize below, which would hide a window that had opened too wide.
    const QSize needed = window->size().expandedTo(window->minimumSizeHint());
    if (needed.width() > width)
        problems << QStringLiteral("%1 needs %2 px").arg(window->objectName()).arg(needed.width());
    window->resize(width, needed.height());
    LayoutCheck::settle(window);
    problems << LayoutCheck::cutTexts(window);
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // Buttons of a child dialog are found as well, but mapTo() needs the window to be a parent
        // within the same window, so they are skipped.
        if (!button->isVisible() || button->window() != window)
            continue;
        const int right = button->mapTo(window, QPoint(button->width(), 0)).x();
        // A window does not shrink below its minimum size, so after the resize it may be wider
        // than asked, or narrower than a button reaches. The right edge is therefore held against
        // both widths.
        if (right > width || right > window->width())
            problems << QStringLiteral("%1 \"%2\" ends at %3 px")
                            .arg(button->objectName(), button->text())
                            .arg(right);
    }
    return problems;
}

int inkTop(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    // The corner pixel stands for the background, so the widget must have nothing drawn there and
    // a background of one colour.
    const QRgb background = image.pixel(0, 0);
    // Rows are searched from the top and the first differing pixel decides. The image has device
    // pixels: at a ratio of 2, image row 30 is y = 15 in the widget, which is then given in the
    // window's coordinates. A plain image gives -1.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                return widget->mapTo(widget->window(), QPoint(0, int(y / image.devicePixelRatio())))
                    .y();
    return -1;
}

QStringList cutTabTitles(QWidget *form)
{
    QStringList cut;
    for (QTabBar *bar : form->findChildren<QTabBar *>()) {
        if (!bar->isVisible())
            continue;
        // The arrows show only when the tabs do not fit; they cover the last tab shown.
        const QList<QToolButton *> arrows = bar->findChildren<QToolButton *>();
        if (std::any_of(arrows.cbegin(), arrows.cend(),
                        [](const QToolButton *arrow) { return arrow->isVisible(); }))
            cut << QStringLiteral("%1 shows its arrows").arg(bar->parentWidget()->objectName());
        // A tab shorter than its title and icon shows the title elided.
        const bool across = bar->shape() == QTabBar::RoundedWest
            || bar->shape() == QTabBar::RoundedEast || bar->shape() == QTabBar::TriangularWest
            || bar->shape() == QTabBar::TriangularEast;
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            // Tabs at the side have their titles turned, so a title runs along the tab's height
            // there and along its width otherwise.
            const int length = across ? tab.height() : tab.width();
            const int icon = bar->tabIcon(i).isNull() ? 0 : bar->iconSize().width();
            const int title = bar->fontMetrics().horizontalAdvance(bar->tabText(i)) + icon;
            // The title's length leaves out the style's padding, so a tab shorter than this surely
            // cuts it. A title of 80 px with an icon of 16 px needs at least 96.
            if (!bar->rect().contains(tab) || length < title)
                cut << QStringLiteral("%1 \"%2\"").arg(bar->objectName(), bar->tabText(i));
        }
    }
    return cut;
}

bool nameInspector(const QString &lastName, const QString &firstName)
{
    // The row is found by the LNAME 'Novak', so once the name has been changed to another, a
    // second call matches no row.
    return dbAccess()->exec(
        QStringLiteral("update orxL.inspector set LNAME=?, FNAME=? where LNAME='Novak'"),
        { lastName, firstName });
}

} // namespace RoadScreens

using namespace RoadScreens;

void RoadScreenTest::setUpLook()
{
    QVERIFY(installSlovenianTranslations(qApp));
    QVERIFY(TestSupport::setUpProgramLook(styleFolder));
}

void RoadScreenTest::setUpStation(TestStation::Edition edition)
{
    // The station is made before the rest, since the logins, STATPASS and the vehicles are written
    // into it. STATPASS holds a hash, while logIn() types the plain password that belongs to it.
    station = std::make_unique<TestStation>(edition);
    QVERIFY2(station->isReady(), qPrintable(station->errorText()));
    QVERIFY(TestSupport::addScreenLogins());
    QVERIFY(setLocalConfig(QStringLiteral("STATPASS"),
                           PasswordHash::make(QLatin1String(StationPassword))));
    QVERIFY(fillLane());
}

void RoadScreenTest::tearDownStation()
{
    setTerenOn(false);
    forgetCamFlags();
    // preg came from the station's window, so it is cleared before the station is destroyed.
    preg = nullptr;
    station.reset();
}

// The details button takes the side panel, and the blue look it gives the workstation, away
// before it opens the state dialog, and the dialog gets the workstation's look without it.
void RoadScreenTest::leaveSidePanelAsDetailsButton()
{
    station->window()->hidePregPanel();
}

void RoadScreenTest::checkForm(QWidget *form, const QString &name)
{
    LayoutCheck::settle(form);
    // The picture is saved before the checks, so a failed check still leaves one to look at.
    QVERIFY(LayoutCheck::saveScreen(form, name));
    const QStringList cut = LayoutCheck::cutTexts(form);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    const QStringList overlaps = LayoutCheck::overlappingControls(form);
    QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QStringLiteral("; "))));
}

// Logs the inspector or the global administrator in through the login dialog, which is grabbed
// on the way.
bool RoadScreenTest::logIn(QSize windowSize, Login who)
{
    MainWindow *window = station->window();
    window->resize(windowSize);
    window->show();
    bool grabbed = false;
    QStringList cutInLogin;
    // showForm() is expected to block in the login dialog, so the typing is queued beforehand and
    // runs in the dialog's event loop. If no login dialog is up when the timer fires, grabbed
    // stays false and the login counts as failed.
    QTimer::singleShot(10, [&]() {
        auto *dialog = qobject_cast<DialogLogin *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        grabbed = LayoutCheck::saveScreen(dialog, QStringLiteral("login"));
        cutInLogin = LayoutCheck::cutTexts(dialog);
        // An inspector keeps the user name the dialog opens with. Both administrators get the same
        // name here and differ by their password alone.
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
    // The lane's timer is stopped and one tick is run by hand, so that no later tick changes the
    // page while it is measured.
    preg->lane()->stopTimer();
    preg->lane()->onTimer();
    preg->lane()->onVehSelected(0);
    // The size is set again, because showing the form after the login may have changed it.
    window->resize(windowSize);
    return true;
}

// Presses the module button with this text and returns the page it shows, found by the name of
// its form.
QWidget *RoadScreenTest::openModulePage(const QString &text, const QString &form)
{
    QToolBar *modules = station->window()->moduleToolBar();
    for (auto *button : modules->findChildren<QCommandLinkButton *>()) {
        // If no button has this text, nothing is pressed, and the result depends on whether the
        // page is already in sight.
        if (button->text() == text)
            QTest::mouseClick(button, Qt::LeftButton);
    }
    QWidget *page = station->window()->findChild<QWidget *>(form);
    // A page that exists but is hidden counts as not opened and gives null.
    return page && page->isVisible() ? page : nullptr;
}

const QList<RoadScreenTest::InspectorName> &RoadScreenTest::laneColumnNames()
{
    // The names grow in length, so the lane column is tried with little and with much text. The
    // first part of each entry goes into the data row's tag.
    static const QList<InspectorName> names
        = { { "short", QStringLiteral("Novak"), QStringLiteral("Janez") },
            { "demo", QStringLiteral("Demo"), QStringLiteral("Kontrolor") },
            { "long", QString::fromUtf8("Kovačič-Zupančič"), QStringLiteral("Ana Marija") } };
    return names;
}

void RoadScreenTest::addRegisterPageColumns()
{
    // The order and types must match the values streamed in addRegisterPageRows() and the QFETCH
    // lines of checkRegisterPage(). The enums travel as int and are cast back there.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("edition");
    QTest::addColumn<int>("who");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<int>("state");
}

void RoadScreenTest::addRegisterPageRows(const QSize &size, const EditionRow &edition, Login who,
                                         const InspectorName &name)
{
    const QList<QPair<int, QString>> states = { { RegisterQuery, QString() },
                                                { RegisterBanner, QStringLiteral("-banner") },
                                                { RegisterFetched, QStringLiteral("-F1") },
                                                { RegisterTypedIn, QStringLiteral("-novo") } };
    for (const auto &state : states) {
        // A tag is made of size, edition, name and state, such as "1280x800", the edition's name,
        // "short" and "-F1"; the plain query adds nothing at the end. The global administrator's
        // rows carry "admin" in place of the name's tag, so adding them for several names would
        // repeat the same tags.
        const QString tag
            = QStringLiteral("%1-%2-%3%4")
                  .arg(RoadScreens::sizeName(size), QLatin1String(edition.name),
                       QLatin1String(who == GlobalAdmin ? "admin" : name.tag), state.second);
        QTest::newRow(qPrintable(tag))
            << size << int(edition.edition) << int(who) << name.last << name.first << state.first;
    }
}

// The register page opens on the tab of the plate, where the road begins. Its actions are in
// sight without scrolling, in register mode, with a banner line shown, after F1 and for a
// vehicle typed in; on a 1280 x 800 screen, in both editions and whatever name the lane column
// shows, the whole page fits without a scroll bar, its tab titles are whole, its register data
// and past inspections show their rows whole, wherever they are scrolled to, and a banner line
// moves none of its controls. The page is also grabbed whole, scrolled parts too.
void RoadScreenTest::checkRegisterPage()
{
    QFETCH(QSize, size);
    QFETCH(int, edition);
    QFETCH(int, who);
    QFETCH(QString, lastName);
    QFETCH(QString, firstName);
    QFETCH(int, state);
    setUpStation(TestStation::Edition(edition));
    QVERIFY(nameInspector(lastName, firstName));
    // Declared outside the condition so that a started service lives until the test ends. Its port
    // is known after start(), so the settings follow it, and both come before the page is opened.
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
    // Runs the slot by its name with false, as a click that unticks groupBoxMrvl would.
    if (state == RegisterTypedIn)
        QVERIFY(QMetaObject::invokeMethod(page, "on_groupBoxMrvl_clicked", Q_ARG(bool, false)));
    if (state == RegisterFetched) {
        query->findChild<QLineEdit *>("lineEditReg")->setText(QStringLiteral("LJAB123"));
        QTest::mouseClick(page->findChild<QPushButton *>("pushButtonGetVozilo"), Qt::LeftButton);
        // The answer comes from another process, so the test waits for this button to be enabled
        // before it measures the page.
        QTRY_VERIFY(page->findChild<QPushButton *>("pushButtonGetZapisnik")->isEnabled());
    }
    LayoutCheck::settle(station->window());
    // The entry form opens with a vehicle: typed in, or the register's answer. Where the page is
    // wide enough it takes the page, the query panel folded; else it shares the record view's
    // column beside the query panel.
    const bool entry = state == RegisterTypedIn || state == RegisterFetched;
    QList<QWidget *> actions;
    if (entry)
        actions << page->docuEdit->findChild<QWidget *>("toolButtonPreg");
    if (state == RegisterTypedIn) {
        actions << page->findChild<QWidget *>("lineEditRegNovo");
    } else {
        if (!entry || !page->docuEdit->isWide())
            actions << query->findChild<QWidget *>("lineEditReg");
        for (const char *name : { "pushButtonGetVozilo", "pushButtonGetZapisnik",
                                  "pushButtonDodatno", "toolButtonClr" })
            actions << page->findChild<QWidget *>(name);
    }
    // Taken before the banner is shown, to compare with afterwards. A missing widget gets a place
    // of 0,0, which keeps both lists in step; the loop below then fails on it.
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
        // Given in the viewport's coordinates, so a control on a scrolled-away part of the page
        // counts as out of sight.
        const QRect shown(action->mapTo(area->viewport(), QPoint()), action->size());
        if (!action->isVisible() || !area->viewport()->rect().contains(shown))
            problems << action->objectName() + QStringLiteral(" out of sight");
        if (action->mapToGlobal(QPoint()) != places.at(i))
            problems << action->objectName() + QStringLiteral(" moved with the banner");
    }
    // The page has to fit without scrolling at these two window sizes; at other sizes the actions
    // and the checks of checkForm() are what counts.
    if (size == LayoutCheck::stationWindowSize() || size == LayoutCheck::programWindowSize()) {
        if (area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible())
            problems << QStringLiteral("the page of %1 scrolls").arg(sizeName(page->size()));
        problems << cutTabTitles(page);
        auto *plates = query->findChild<QTableView *>(QStringLiteral("tableWidget"));
        if (plates->isVisible()) {
            if (plates->horizontalScrollBar()->isVisible())
                problems << QStringLiteral("the plate types scroll sideways");
            // A group with two plate types needs two whole rows, since min(3, 2) = 2; a longer one
            // needs three.
            problems << viewProblems(plates, qMin(LeastPlateRows, plates->model()->rowCount()))
                     << rowsNotWholeWhileScrolled(plates);
        }
        if (entry)
            problems << podatkiNotWhole(page->docuEdit);
        auto *fields = page->findChild<QTableView *>("tableWidgetPod");
        // An empty register table has no rows to measure. The table tableWidgetTP is looked at
        // under the same condition, so it is passed over in the query states without data.
        if (fields->isVisible() && fields->model()->rowCount() > 0)
            problems << viewProblems(fields, LeastRegisterRows) << rowsNotWholeWhileScrolled(fields)
                     << rowsNotWholeWhileScrolled(page->findChild<QTableView *>("tableWidgetTP"));
    }
    // The problems are reported together, so one run names all that the loop and the size checks
    // gathered.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral(", "))));
}
