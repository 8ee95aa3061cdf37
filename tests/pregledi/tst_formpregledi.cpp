/*
 * Drives the lane window of a test workstation through its main window and a real station
 * database, and checks what the inspector would see: tool bars, work forms, the details button,
 * the login, and saves that collide with another workstation's. Workstation builds the station,
 * writes its options, logs an inspector in and stops the lane's periodic reading, so a test
 * decides when a change in the database reaches the lane. A typical test puts a vehicle into a
 * slot, calls the lane's onTimer(), selects the tile and clicks. Results are read from widgets,
 * from the database and from the banner messages. Modal dialogs block their caller, so the answer
 * to a dialog is queued on a timer before the step that opens it.
 */
#include "brkfixtures.h"
#include "db.h"
#include "dialoglogin.h"
#include "docfixtures.h"
#include "formprogact.h"
#include "globals.h"
#include "layoutcheck.h"
#include "mainwindow.h"
#include "otherworkstation.h"
#include "pictfixtures.h"
#include "pregledi/dialogteststat.h"
#include "pregledi/formallveh.h"
#include "pregledi/formmeritve.h"
#include "pregledi/formorx605.h"
#include "pregledi/formpregledi.h"
#include "pregledi/formveh.h"
#include "record/docrecord.h"
#include "record/vehrecord.h"
#include "record/visrecord.h"
#include "security/passwordhash.h"
#include "statedialogfixtures.h"
#include "stationfileaway.h"
#include "tabcam/camera.h"
#include "teststation.h"
#include "testsupport.h"
#include "util.h"
#include "utilveh.h"
#include "vehfixtures.h"
#include "visfixtures.h"
#include "vozutil/formdocuedit.h"
#include "vozutil/formvozila.h"
#include "widgets/buttonkey.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// addInspector() stores the hash of this text and answerLogin() types the text itself, so both
// have to go on using the same constant for the login to succeed.
const char *const Password = "geslo12";

// The inspector is stored with ADMIN 0, which cameraWorkForm() depends on: it expects the camera's
// menu bar hidden after this login. A failed insert marks the test as failed but returns from this
// function alone, so the caller still runs on.
void addInspector()
{
    QVERIFY(dbAccess()->exec(QStringLiteral("insert into orxL.inspector (FNAME, LNAME, PASS, "
                                            "ADMIN, STATUS) values (?, ?, ?, 0, 1)"),
                             { QStringLiteral("Janez"), QStringLiteral("Novak"),
                               PasswordHash::make(QLatin1String(Password)) }));
}

// Answers the next login dialog with the password, or closes it when the password is empty.
void answerLogin(const QString &pass)
{
    // Call this before the step that opens the dialog. That step blocks in the dialog's own event
    // loop, and the timer fires inside that loop. The password is captured by value because
    // answerLogin() has returned long before the lambda runs.
    QTimer::singleShot(10, [pass]() {
        auto *dialog = qobject_cast<DialogLogin *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        if (pass.isEmpty()) {
            dialog->reject();
            return;
        }
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditPass"));
        // The text goes in as key presses and Return confirms it, so the dialog's own checks run
        // as they do for a person typing.
        QTest::keyClicks(edit, pass);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// Sorted by ID, so the newest text is last. Tests take the size before an action and look at
// last() or at mid(size) afterwards to see what the action logged.
QStringList logTexts()
{
    QStringList texts;
    const QAny rows = dbAccess()->query(QStringLiteral("select LTEXT from orxL.logs order by ID"));
    for (int i = 0; i < rows.size(); ++i)
        texts << rows.value(i).value(QStringLiteral("LTEXT")).toString();
    return texts;
}

// A station whose main window went through the start-up sequence with an inspector logged in.
struct Workstation
{
    // Owns the whole station, main window included. Everything a test reaches through preg lives
    // no longer than this.
    std::unique_ptr<TestStation> station;
    // Borrowed from the main window and null until start() has got past showForm().
    FormPregledi *preg = nullptr;
    // Option names under PRGCFG/ with their values. Fill the list before start(), which writes it
    // ahead of showForm(); a later entry has no effect. The names are kept as bare pointers, so
    // pass string literals.
    QList<QPair<const char *, bool>> options;

    // The order matters. The inspector has to be in the database and the login answer queued
    // before showForm(), because the login dialog runs inside that call, and isLoggedIn() is asked
    // straight after it. Returns false when the station is not ready or the login did not go
    // through.
    bool start(TestStation::Edition edition = TestStation::Field)
    {
        station = std::make_unique<TestStation>(edition);
        if (!station->isReady())
            return false;
        addInspector();
        for (const auto &option : options)
            station->setSetting(QStringLiteral("PRGCFG/") + QLatin1String(option.first),
                                option.second);
        station->window()->resize(1280, 800);
        // Shown before any test looks at it, because in Qt isVisible() is false for every child of
        // a window that is hidden.
        station->window()->show();
        answerLogin(QLatin1String(Password));
        station->window()->showForm();
        preg = station->window()->formPregledi();
        // From here on the lane is not read periodically. A test calls onTimer() to bring a change
        // in, or leaves the call out to play a workstation that has not noticed the change yet.
        preg->lane()->stopTimer();
        return preg && loginDialog()->isLoggedIn();
    }
};

// A macro rather than a function, as it has to declare the variable in the test's own scope and
// QVERIFY2 has to return from the test itself. Tests that need options or another edition declare
// a Workstation and call start() by hand.
#define WORKSTATION(name)                                                                          \
    Workstation name;                                                                              \
    QVERIFY2(name.start(), qPrintable(name.station ? name.station->errorText() : QString()))

// Gives the names in tool bar order, without hidden actions. A widget that has no object name,
// such as the spacer, comes out as an empty string and still takes its place in the list, which is
// why the expected lists end in "".
QStringList widgetNames(QToolBar *toolBar)
{
    QStringList names;
    for (QAction *action : toolBar->actions()) {
        QWidget *widget = toolBar->widgetForAction(action);
        if (action->isVisible() && widget)
            names << widget->objectName();
    }
    return names;
}

// The column texts of a table's rows, but the last ones left out.
QStringList columnTexts(const QTableWidget *table, int column, int leaveOut = 0)
{
    // A missing cell gives an empty string instead of being skipped, so an index in the list is
    // also the row number; addVisualFinding() clicks the row it finds this way. With leaveOut at
    // 1, a table of 9 rows gives the texts of rows 0 to 7.
    QStringList texts;
    for (int row = 0; row < table->rowCount() - leaveOut; ++row)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

// Keeps the order in which the findings are stored, so the list can be compared row by row with
// the findings table of the form.
QStringList reasonIds(const QAny &vis)
{
    QStringList ids;
    for (const VisFinding &finding : readVisFindings(vis))
        ids << finding.reasonId;
    return ids;
}

// Reads slot 1 from the database at each call and not from a form, so it shows what was really
// stored. Tests that use it have to put their car into slot 1.
QAny storedColumn(const char *column)
{
    return VehFixtures::readSlot(*dbAccess(), 1).value(QLatin1String(column));
}

// The workstation shows the car of slot 1 in the work form and selects it on the lane.
QWidget *openOnCar(Workstation &w, FormPregledi::WorkFormKind kind, const QAny &car)
{
    // The car has to carry slot number 1, since tile index 0 is selected below. Null tells the
    // caller that the slot could not be filled or that the form did not come up.
    if (!VehFixtures::putIntoSlot(*dbAccess(), car))
        return nullptr;
    w.preg->lane()->onTimer();
    w.preg->lane()->onVehSelected(0);
    // The button is a toggle: a click while the form is open would close it. Call this once for a
    // freshly started workstation.
    QTest::mouseClick(w.preg->workFormButton(kind), Qt::LeftButton);
    QWidget *form = w.preg->workForm(kind);
    QApplication::processEvents();
    return form && form->isVisible() ? form : nullptr;
}

// VIS605 records a finding of reason 60231 (item 6023) as the logged-in inspector.
void addVisualFinding(QWidget *form)
{
    auto *tree = form->findChild<QTreeWidget *>(QStringLiteral("treeWidget605"));
    auto *reasons = form->findChild<QTableWidget *>(QStringLiteral("tableWidgetRaz"));
    // Column 1 of the tree holds the item number, and the items are nested, so the search has to
    // be recursive. Exactly one hit is required, otherwise it would be unclear which item the
    // finding belongs to.
    const QList<QTreeWidgetItem *> items
        = tree->findItems(QStringLiteral("6023"), Qt::MatchExactly | Qt::MatchRecursive, 1);
    QCOMPARE(items.size(), 1);
    // The signal is emitted directly, so the item need not be expanded or scrolled into view. The
    // reasons table is read after this, as its rows belong to the item clicked.
    emit tree->itemClicked(items.first(), 0);
    const QStringList ids = columnTexts(reasons, 0);
    QVERIFY(ids.contains(QStringLiteral("60231")));
    // The column is found by its header key, so the columns can be reordered without breaking the
    // tests. It stays -1 if no header has the key.
    int grade = -1;
    for (int column = 0; column < reasons->columnCount(); ++column)
        if (headerKey(reasons, column) == QLatin1String("NAPAKA"))
            grade = column;
    emit reasons->cellClicked(ids.indexOf(QStringLiteral("60231")), grade);
}

} // namespace

// Qt Test runs the private slots in the order they are declared here and takes the rows of a test
// from the slot of the same name ending in _data. Each test starts its own workstation, so none
// relies on the database contents or the windows of the one before.
class TestFormPregledi : public QObject
{
    Q_OBJECT

private slots:
    void buildsToolBarsAndSidePanel();
    void workFormButtonsByOptions_data();
    void workFormButtonsByOptions();
    void openAndCloseWorkForms();
    void f3OpensMeasurementsOutsideAPageWithF3();
    void toolBarDigitsAreTheFormsKeys();
    void dataEntryOpensWithItsDocumentPane();
    void detailsButtonShowsVehicle_data();
    void detailsButtonShowsVehicle();
    void detailsButtonOpensStateDialog();
    void keypadEnterOpensStateDialog_data();
    void keypadEnterOpensStateDialog();
    void recordFromListDeselectsTile();
    void viewsFollowSlotEmptiedBySave();
    void recordFromListShowsNoSlotPictures();
    void recordFromListStaysOffTheLane_data();
    void recordFromListStaysOffTheLane();
    void measurementsWriteOverWhatTheyRead_data();
    void measurementsWriteOverWhatTheyRead();
    void visualInspectionWritesOverWhatItRead_data();
    void visualInspectionWritesOverWhatItRead();
    void visualInspectionFollowsItsOwnSave();
    // The test reads its rows through the column named "edition", as an int, and runs once per
    // row. remarksWriteOverWhatTheyRead() below is fed in the same way.
    void dataEntryWritesOverWhatItRead_data() { addEditionRows(); }
    void dataEntryWritesOverWhatItRead();
    void remarksWriteOverWhatTheyRead_data() { addEditionRows(); }
    void remarksWriteOverWhatTheyRead();
    void cameraWorkForm();
    void cameraTakesVehicleWhileShown();
    void failedLoginCloses();
    void loginAgainLogsAndEnables();
    void grabWithLane();
    void vehiclePutOnLaneIsSelected_data();
    void vehiclePutOnLaneIsSelected();
    void measurementsKnowTheLaneUnread();
    // Last: the restart asks the application to quit, which ends every later event loop.
    void ctrlLogoutRestartsWithoutLogin();
};

// Fixes the make-up of the two tool bars and the side panel. Other tests reach tiles and buttons
// through accessors, and this one ties those accessors to the widgets that really sit in the bars.
void TestFormPregledi::buildsToolBarsAndSidePanel()
{
    WORKSTATION(w);
    MainWindow *window = w.station->window();
    // The last name comes first: addInspector() stores "Janez" as FNAME and "Novak" as LNAME.
    QCOMPARE(w.preg->logoutButton()->text(), QStringLiteral("Novak Janez"));
    // A spacer, "MRVL", "Vozila", "Statistika", "Konfiguracija", a spacer and the logout button.
    QCOMPARE(window->moduleToolBar()->actions().size(), 7);
    QCOMPARE(window->moduleToolBar()->widgetForAction(window->moduleToolBar()->actions().last()),
             w.preg->logoutButton());
    QCOMPARE(ButtonKey::keyOf(w.preg->logoutButton()), QKeySequence(Qt::Key_F9));
    QCOMPARE(window->toolBarArea(w.preg->sidePanel()), Qt::RightToolBarArea);
    // The details button and the eight lane tiles, in that order.
    QCOMPARE(w.preg->sidePanel()->actions().size(), 9);
    QCOMPARE(w.preg->sidePanel()->widgetForAction(w.preg->sidePanel()->actions().first()),
             w.preg->detailsButton());
    // Action 0 is the details button, so tile 0 is action 1 and tile 7 is action 8.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(w.preg->sidePanel()->widgetForAction(w.preg->sidePanel()->actions().at(i + 1)),
                 w.preg->lane()->tile(i));
    QCOMPARE(ButtonKey::keyOf(w.preg->detailsButton()), QKeySequence(Qt::Key_Enter));
    QVERIFY(w.preg->sidePanel()->isVisible());
    QVERIFY(window->isPregPanelShown());
    // The global accessors have to hand out the very objects this window uses, not second
    // instances of them.
    QCOMPARE(formAllVeh(), w.preg->lane());
    QCOMPARE(formProgAct(), w.preg->countdown());
}

// The names are the visible tool bar widgets from left to right. The MRVL and camera buttons stand
// in all rows, as none of the three options removes them. The closing "" is the spacer.
void TestFormPregledi::workFormButtonsByOptions_data()
{
    QTest::addColumn<bool>("dataEntry");
    QTest::addColumn<bool>("measurements");
    QTest::addColumn<bool>("visual");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("all") << true << true << true
                         << QStringList { "pushButtonMrvl", "pushButtonEdit", "pushButtonMeritve",
                                          "pushButton605", "pushButtonCam", "" };
    QTest::newRow("visual only") << false << false << true
                                 << QStringList { "pushButtonMrvl", "pushButton605", "pushButtonCam",
                                                  "" };
    QTest::newRow("none") << false << false << false
                          << QStringList { "pushButtonMrvl", "pushButtonCam", "" };
}

void TestFormPregledi::workFormButtonsByOptions()
{
    QFETCH(bool, dataEntry);
    QFETCH(bool, measurements);
    QFETCH(bool, visual);
    QFETCH(QStringList, names);
    Workstation w;
    // Set before start(), because the buttons are laid out according to the options while the
    // window starts.
    w.options = { { "PREGEDIT", dataEntry }, { "PREGMER", measurements }, { "PREGTSV", visual } };
    QVERIFY2(w.start(), qPrintable(w.station->errorText()));
    // The countdown is off (AUTOLOGOUT false): the buttons in option order, then the spacer.
    QCOMPARE(widgetNames(w.station->window()->workstationToolBar()), names);
    const QList<QPair<FormPregledi::WorkFormKind, const char *>> kinds
        = { { FormPregledi::FormEdit, "pushButtonEdit" },
            { FormPregledi::FormMeasurements, "pushButtonMeritve" },
            { FormPregledi::Form605, "pushButton605" },
            { FormPregledi::FormCamera, "pushButtonCam" } };
    // indexOf() gives -1 for a name that is not in the row, so a form without a button has to
    // report -1 as well. In the "visual only" row VIS605 is expected at 1 and data entry at -1.
    for (const auto &kind : kinds)
        QCOMPARE(w.preg->buttonIndex(kind.first), names.indexOf(QLatin1String(kind.second)));
    if (visual) {
        QCommandLinkButton *button = w.preg->workFormButton(FormPregledi::Form605);
        QCOMPARE(button->text(), QStringLiteral("VIS605"));
        // The button is off while no vehicle is shown and comes on with the first one. The vehicle
        // is handed straight to onShowVeh() here, so neither the database nor the lane takes part.
        QVERIFY(!button->isEnabled());
        w.preg->onShowVeh(VehFixtures::carInSlot(1));
        QVERIFY(button->isEnabled());
    }
}

// Follows the toggle buttons through open, switch, close and a click with Ctrl. At most one work
// form is open at a time, and the lane's side panel is hidden while one is.
void TestFormPregledi::openAndCloseWorkForms()
{
    WORKSTATION(w);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(2)));
    w.preg->lane()->onTimer();
    // Tiles are counted from 0 and slots from 1: index 1 is the car in slot 2.
    w.preg->lane()->onVehSelected(1);
    QCommandLinkButton *measurements = w.preg->workFormButton(FormPregledi::FormMeasurements);
    QCommandLinkButton *visual = w.preg->workFormButton(FormPregledi::Form605);
    // Created after the selection, so that the signal sent by selecting the car is not counted.
    QSignalSpy resent(w.preg->lane(), &FormAllVeh::showVeh);

    QTest::mouseClick(measurements, Qt::LeftButton);
    QVERIFY(w.preg->workForm(FormPregledi::FormMeasurements)->isVisible());
    QCOMPARE(measurements->styleSheet(), QStringLiteral("background-color: rgb(85, 255, 127)"));
    QVERIFY(measurements->isChecked());
    QVERIFY(!w.preg->sidePanel()->isVisible());
    // Opening the form makes the lane send its vehicle once more, which is how a form that was
    // closed until now gets the current record.
    QCOMPARE(resent.count(), 1);

    QTest::mouseClick(visual, Qt::LeftButton);
    QVERIFY(!w.preg->workForm(FormPregledi::FormMeasurements)->isVisible());
    QVERIFY(!measurements->isChecked());
    QCOMPARE(measurements->styleSheet(), QString());
    QVERIFY(w.preg->workForm(FormPregledi::Form605)->isVisible());
    QCOMPARE(resent.count(), 2);

    // A second click on the button of the open form closes it and brings the side panel back.
    QTest::mouseClick(visual, Qt::LeftButton);
    QVERIFY(!w.preg->workForm(FormPregledi::Form605)->isVisible());
    QVERIFY(w.preg->sidePanel()->isVisible());
    QVERIFY(w.station->window()->isPregPanelShown());

    // Ctrl: the others close, the form opens, the vehicle is not sent again.
    QTest::mouseClick(measurements, Qt::LeftButton);
    QTest::mouseClick(visual, Qt::LeftButton, Qt::ControlModifier);
    QVERIFY(w.preg->workForm(FormPregledi::Form605)->isVisible());
    QVERIFY(!w.preg->workForm(FormPregledi::FormMeasurements)->isVisible());
    // Two from the clicks at the top plus one for opening the measurements again. Neither closing
    // VIS605 nor the click with Ctrl adds to the count.
    QCOMPARE(resent.count(), 3);
}

void TestFormPregledi::f3OpensMeasurementsOutsideAPageWithF3()
{
    WORKSTATION(w);
    w.preg->onShowVeh(VehFixtures::carInSlot(1));
    // A page of the same window with its own F3, as the entry form has.
    auto *page = new QWidget(w.preg);
    auto *pageEdit = new QLineEdit(page);
    auto *pageButton = new QPushButton(QStringLiteral("F3 V pregled"), page);
    new ButtonKey(QKeySequence(Qt::Key_F3), pageButton);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(pageEdit);
    layout->addWidget(pageButton);
    w.preg->layout()->addWidget(page);
    page->show();
    // Qt treats one key bound twice in the same window as ambiguous and triggers neither shortcut.
    // Narrowing the page's F3 to the page itself lets both keys live side by side.
    w.preg->scopePageShortcuts(page);
    QSignalSpy pagePressed(pageButton, &QPushButton::clicked);
    QWidget *measurements = w.preg->workForm(FormPregledi::FormMeasurements);
    // Qt matches shortcuts against the active window, so the key presses below would go nowhere if
    // the window were not active.
    QApplication::setActiveWindow(w.station->window());
    QVERIFY(QTest::qWaitForWindowActive(w.station->window()));

    // The focus is outside the page here, so F3 belongs to the tool bar and opens the
    // measurements; the page's button must stay silent.
    w.preg->detailsButton()->setFocus();
    QTest::keyClick(w.station->window(), Qt::Key_F3);
    QVERIFY(measurements->isVisible());
    QCOMPARE(pagePressed.count(), 0);

    // With the focus inside the page the same key presses the page's button, and the measurements
    // stay as they were instead of being toggled.
    pageEdit->setFocus();
    QTest::keyClick(pageEdit, Qt::Key_F3);
    QCOMPARE(pagePressed.count(), 1);
    QVERIFY(measurements->isVisible());

    // Outside the page again, F3 now closes the form it opened, which shows that the page did not
    // take the key over for good.
    w.preg->detailsButton()->setFocus();
    QTest::keyClick(w.station->window(), Qt::Key_F3);
    QVERIFY(!measurements->isVisible());
}

// A work form's button shows the digit of its F-key, and no other button shows that digit: the
// key of a digit opens the form of the one button that shows it.
void TestFormPregledi::toolBarDigitsAreTheFormsKeys()
{
    WORKSTATION(w);
    w.preg->onShowVeh(VehFixtures::carInSlot(1));
    QApplication::setActiveWindow(w.station->window());
    QVERIFY(QTest::qWaitForWindowActive(w.station->window()));
    // QIcon has no comparison of its own, so both icons are drawn at the same size and their
    // pixels compared.
    const auto iconImage = [](const QIcon &icon) { return icon.pixmap(QSize(48, 48)).toImage(); };
    const FormPregledi::WorkFormKind kinds[]
        = { FormPregledi::FormMrvlView, FormPregledi::FormEdit, FormPregledi::FormMeasurements,
            FormPregledi::Form605, FormPregledi::FormCamera };
    QSet<int> digitsShown;
    for (int digit = 1; digit <= 9; ++digit) {
        const QImage digitIcon = iconImage(QIcon(QStringLiteral(":/vtest/res/%1.ico").arg(digit)));
        QList<FormPregledi::WorkFormKind> showing;
        for (FormPregledi::WorkFormKind kind : kinds) {
            if (iconImage(w.preg->workFormButton(kind)->icon()) == digitIcon)
                showing << kind;
        }
        // Two buttons with the same digit would leave it open which form the key stands for. A
        // digit that no button shows is simply passed over below.
        QVERIFY2(showing.size() <= 1, qPrintable(QStringLiteral("%1 shown twice").arg(digit)));
        if (showing.isEmpty())
            continue;
        digitsShown << digit;
        // The codes of the function keys follow one another, so digit 3 gives Key_F1 + 2, which is
        // Key_F3.
        QTest::keyClick(w.station->window(), Qt::Key(Qt::Key_F1 + digit - 1));
        QVERIFY2(w.preg->workForm(showing.first())->isVisible(),
                 qPrintable(QString::number(digit)));
        // The second press closes the form again, so the next digit starts with no work form open.
        QTest::keyClick(w.station->window(), Qt::Key(Qt::Key_F1 + digit - 1));
    }
    // Five buttons are looked at and four digits found, so exactly one of the buttons shows no
    // digit. The exact set also fails the test if a digit disappears.
    QCOMPARE(digitsShown, QSet<int>({ 1, 2, 3, 4 }));
    QVERIFY(LayoutCheck::saveScreen(w.station->window()->workstationToolBar(),
                                    QStringLiteral("workstation-tool-bar")));
}

void TestFormPregledi::dataEntryOpensWithItsDocumentPane()
{
    WORKSTATION(w);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(2)));
    w.preg->lane()->onTimer();
    w.preg->lane()->onVehSelected(1);
    // Created after the selection, so a count of 0 below means that opening this form sends no
    // vehicle, unlike opening the measurements or VIS605.
    QSignalSpy resent(w.preg->lane(), &FormAllVeh::showVeh);
    QWidget *entry = w.preg->workForm(FormPregledi::FormEdit);
    QTest::mouseClick(w.preg->workFormButton(FormPregledi::FormEdit), Qt::LeftButton);
    QVERIFY(entry->isVisible());
    // The pane is closed when the form opens; remarksWriteOverWhatTheyRead() has to press
    // toolButtonOpo before it can use it.
    QVERIFY(!entry->findChild<QWidget *>(QStringLiteral("groupBoxOpo"))->isVisible());
    QCOMPARE(resent.count(), 0);
    // The entry form's own F3 now lives in the entry form's context.
    const QList<QShortcut *> keys = entry->findChildren<QShortcut *>();
    // The context is what keeps this F3 apart from the tool bar's F3 for the measurements: it
    // reacts only while the focus is within the entry form.
    QVERIFY(std::any_of(keys.begin(), keys.end(), [](QShortcut *key) {
        return key->key() == QKeySequence(Qt::Key_F3)
            && key->context() == Qt::WidgetWithChildrenShortcut;
    }));
}

// Pairs the STATUS of a vehicle with the colour expected on the details button. Statuses 4 and 5
// share one red. An empty colour means no style sheet at all, which holds both for 0 and for a
// text that is no number.
void TestFormPregledi::detailsButtonShowsVehicle_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("colour");
    QTest::newRow("1") << "1"
                       << "background-color: rgb(0, 170, 255);";
    QTest::newRow("2") << "2"
                       << "background-color: rgb(85, 255, 127);";
    QTest::newRow("3") << "3"
                       << "background-color: rgb(255, 85, 0);";
    QTest::newRow("4") << "4"
                       << "background-color: rgb(255, 0, 0);";
    QTest::newRow("5") << "5"
                       << "background-color: rgb(255, 0, 0);";
    QTest::newRow("6") << "6"
                       << "background-color: yellow;";
    QTest::newRow("0") << "0"
                       << "";
    QTest::newRow("text") << "x"
                          << "";
}

void TestFormPregledi::detailsButtonShowsVehicle()
{
    QFETCH(QString, status);
    QFETCH(QString, colour);
    WORKSTATION(w);
    QAny veh = VehFixtures::carInSlot(3);
    // The status is put in as text, so the row "x" can test a value that does not convert to a
    // number.
    veh.insert(QStringLiteral("STATUS"), QAny(status));
    w.preg->onShowVeh(veh);
    const QString base = QStringLiteral("border-style: outset;border-width: 2px;border-radius: "
                                        "4px;font: 75 20pt 'Verdana';border-color: beige;");
    // The colour comes first and the common part follows it. Without a colour the common part is
    // left out too, so the expected style sheet is empty and not just the border and the font.
    QCOMPARE(w.preg->detailsButton()->styleSheet(), colour.isEmpty() ? QString() : colour + base);
    QCOMPARE(w.preg->detailsButton()->text(), QStringLiteral(" LJ AB-123 "));

    // A null record stands for "no vehicle" and has to clear both the colour and the plate left
    // from the car before.
    w.preg->onShowVeh(QAny(QAny::Null));
    QCOMPARE(w.preg->detailsButton()->styleSheet(), QString());
    QCOMPARE(w.preg->detailsButton()->text(), QString());
}

void TestFormPregledi::detailsButtonOpensStateDialog()
{
    WORKSTATION(w);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(3)));
    // Slots are counted from 1, so 0 safely means that no dialog was seen.
    int opened = 0;
    // Has to be armed anew before each click. The click blocks while the dialog is open, and the
    // timer closes the dialog from within its event loop after noting the slot. If no dialog
    // opens, the body finds none and leaves the number alone.
    const auto catchDialog = [&opened]() {
        QTimer::singleShot(0, [&opened]() {
            if (auto *dialog = qobject_cast<DialogTestStat *>(QApplication::activeModalWidget())) {
                opened = dialog->slotId();
                dialog->reject();
            }
        });
    };
    catchDialog();
    // The car is in the database, but the lane has not been read and no tile is selected, so the
    // button has no vehicle to open the dialog for.
    QTest::mouseClick(w.preg->detailsButton(), Qt::LeftButton);
    QCOMPARE(opened, 0);

    w.preg->lane()->onTimer();
    // Tile 2 is slot 3, which is the number expected from the dialog below.
    QTest::mouseClick(w.preg->lane()->tile(2)->findChild<QPushButton *>("pushButtonReg"),
                      Qt::LeftButton);
    QCOMPARE(w.preg->detailsButton()->text(), QStringLiteral(" LJ AB-123 "));
    catchDialog();
    QTest::mouseClick(w.preg->detailsButton(), Qt::LeftButton);
    QCOMPARE(opened, 3);
    QVERIFY(w.preg->sidePanel()->isVisible());
}

// Each row names the place of the focus when the key is pressed: the tile just clicked, the main
// window itself, or the measurement form opened over the lane.
void TestFormPregledi::keypadEnterOpensStateDialog_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("tile clicked") << QStringLiteral("tile");
    QTest::newRow("window") << QStringLiteral("window");
    QTest::newRow("measurements open") << QStringLiteral("measurements");
}

// The details button's tip sends the inspector to the right Enter wherever the focus is after
// choosing the car.
void TestFormPregledi::keypadEnterOpensStateDialog()
{
    QFETCH(QString, focus);
    WORKSTATION(w);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(3)));
    w.preg->lane()->onTimer();
    MainWindow *window = w.station->window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::mouseClick(w.preg->lane()->tile(2)->findChild<QPushButton *>("pushButtonReg"),
                      Qt::LeftButton);
    if (focus == QLatin1String("window"))
        window->setFocus();
    if (focus == QLatin1String("measurements"))
        QTest::mouseClick(w.preg->workFormButton(FormPregledi::FormMeasurements), Qt::LeftButton);
    int opened = 0;
    // A repeating timer, so the dialog is caught whether it opens during the key press or some
    // events later. It is declared after the variable its lambda refers to and is therefore
    // destroyed before it.
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&opened]() {
        if (auto *dialog = qobject_cast<DialogTestStat *>(QApplication::activeModalWidget())) {
            opened = dialog->slotId();
            dialog->reject();
        }
    });
    poll.start(10);
    // The key goes to the widget that really has the focus, as from a keyboard, and to the window
    // when nothing has it.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    // Qt tells the two keys apart: the main one is Key_Return, the one on the keypad Key_Enter
    // with the keypad modifier.
    QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(opened, 3);
}

// A record picked in the list deselects the tile; the lane's button then names no vehicle.
void TestFormPregledi::recordFromListDeselectsTile()
{
    WORKSTATION(w);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(2)));
    w.preg->lane()->onTimer();
    w.preg->lane()->onVehSelected(1);
    QCOMPARE(w.preg->detailsButton()->text(), QLatin1Char(' ') + VehFixtures::carRegno() + ' ');
    // This is the entry for records from the list, whereas onShowVeh() takes the vehicles of the
    // lane. Slot 2 still holds its car, so the selection goes because of the record and not
    // because the slot was emptied.
    w.preg->onShowVehData(VehFixtures::truckInSlot(5));
    QCOMPARE(w.preg->lane()->selectedIndex(), -1);
    QCOMPARE(w.preg->detailsButton()->text(), QString());
}

// F4 of the state dialog stores the vehicle and empties its slot: the details button, the
// measurement panel and the camera window show it no more.
void TestFormPregledi::viewsFollowSlotEmptiedBySave()
{
    Workstation w;
    w.options = { { "PREGEVAL", true }, { "PREGMER", true } };
    QVERIFY2(w.start(), qPrintable(w.station ? w.station->errorText() : QString()));
    QAny car = VehFixtures::carInSlot(3);
    // Brake results are added so that the brakes table has rows to lose; without them the final
    // check for 0 rows would prove nothing.
    car.insert(QStringLiteral("BRK"), BrkFixtures::car());
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), StateDialogFixtures::closedAsJudged(car)));
    w.preg->lane()->onTimer();
    QTest::mouseClick(w.preg->lane()->tile(2)->findChild<QPushButton *>("pushButtonReg"),
                      Qt::LeftButton);
    // The camera has to be opened at least once, as it takes no vehicle while hidden. Opening the
    // measurements next closes it again, but its label keeps the plate.
    QTest::mouseClick(w.preg->workFormButton(FormPregledi::FormCamera), Qt::LeftButton);
    QTest::mouseClick(w.preg->workFormButton(FormPregledi::FormMeasurements), Qt::LeftButton);
    QWidget *measurements = w.preg->workForm(FormPregledi::FormMeasurements);
    auto *brakes = measurements->findChild<QTableWidget *>("tableWidgetBrk");
    QVERIFY(brakes->rowCount() > 0);
    auto *camera = qobject_cast<Camera *>(w.preg->workForm(FormPregledi::FormCamera));
    auto *cameraLabel = camera->findChild<QLabel *>("label");
    const QString regno = QString::fromLatin1(VehFixtures::carRegno());
    QVERIFY(cameraLabel->text().startsWith(regno));
    // Closed again, as the tiles and the details button are behind it.
    QTest::mouseClick(w.preg->workFormButton(FormPregledi::FormMeasurements), Qt::LeftButton);
    QVERIFY(!measurements->isVisible() && !camera->isVisible());
    bool saved = false;
    // Runs inside the dialog that the call below opens. The result is noted right after the click
    // on Save, and the call returns once the dialog has closed.
    QTimer::singleShot(0, [&saved]() {
        if (auto *dialog = qobject_cast<DialogTestStat *>(QApplication::activeModalWidget())) {
            QTest::mouseClick(dialog->findChild<QPushButton *>("pushButtonSave"), Qt::LeftButton);
            saved = dialog->result() == QDialog::Accepted;
        }
    });
    w.preg->on_pushButtonDetails_clicked();
    QVERIFY(saved);
    // An emptied slot still has its row in the table; what marks it as free is the empty REGNO.
    QCOMPARE(VehFixtures::readSlot(*dbAccess(), 3).value(QStringLiteral("REGNO")).toString(),
             QString());
    // Brings the emptied slot to the lane, which passes the change on. Both forms are closed at
    // this point, and even so neither may keep the old plate or the old brake rows.
    w.preg->lane()->onTimer();
    QCOMPARE(w.preg->detailsButton()->text(), QString());
    QVERIFY2(!cameraLabel->text().contains(regno), qPrintable(cameraLabel->text()));
    QCOMPARE(brakes->rowCount(), 0);
    QVERIFY(!w.preg->workFormButton(FormPregledi::FormMeasurements)->isEnabled());
}

// A record from the list carries its archive ID; lane slot 1 of that number holds another
// vehicle, which the open measurement panel goes on showing with its pictures.
void TestFormPregledi::recordFromListShowsNoSlotPictures()
{
    WORKSTATION(w);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(1)));
    QVERIFY(dbAccess()->exec(QStringLiteral("update orxR.vintest set PICT=? where ID=1"),
                             { PictFixtures::twoPictures() }));
    auto *panel = qobject_cast<FormMeritve *>(w.preg->workForm(FormPregledi::FormMeasurements));
    QVERIFY(panel);
    auto *tabs = panel->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    // The number is tied to the tab's title by the check below, so a tab inserted before it fails
    // here and not in some misleading place further on.
    const int pictureTab = 3;
    QCOMPARE(tabs->tabText(pictureTab), QStringLiteral("Slike"));
    w.preg->lane()->onTimer();
    w.preg->lane()->onVehSelected(0);
    QTest::mouseClick(w.preg->workFormButton(FormPregledi::FormMeasurements), Qt::LeftButton);
    QVERIFY(panel->isVisible());
    // Enabled because slot 1 has the pictures written above. This is the state that has to survive
    // the record from the list.
    QVERIFY(tabs->isTabEnabled(pictureTab));

    // The truck carries the number 1 like the car on the lane. If the panel went by the number
    // alone, it would mix the archive record with the pictures of the slot.
    QAny stored = VehFixtures::truckInSlot(1);
    stored.insert("STATUS", QAny(2));
    w.preg->onShowVehData(stored);
    QCOMPARE(panel->vehicle().value(QStringLiteral("REGNO")).toString(),
             QString::fromLatin1(VehFixtures::carRegno()));
    QVERIFY(tabs->isTabEnabled(pictureTab));
}

void TestFormPregledi::recordFromListStaysOffTheLane_data()
{
    QTest::addColumn<bool>("laneVehicleSelected");
    QTest::newRow("slot 1 empty") << false;
    QTest::newRow("a lane vehicle selected before") << true;
}

// A record picked in "Vozila" is shown there: back on the lane with slot 1 empty, the lane's
// button names no vehicle and has no verdict's colour, the work forms are off, and the
// measurement panel shows nothing of the stored record.
void TestFormPregledi::recordFromListStaysOffTheLane()
{
    QFETCH(bool, laneVehicleSelected);
    WORKSTATION(w);
    auto *panel = qobject_cast<FormMeritve *>(w.preg->workForm(FormPregledi::FormMeasurements));
    QVERIFY(panel);
    // Taken before any vehicle is shown, so the later comparison does not depend on what the idle
    // style looks like.
    const QString idleStyle = w.preg->detailsButton()->styleSheet();
    if (laneVehicleSelected) {
        QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(2)));
        w.preg->lane()->onTimer();
        w.preg->lane()->onVehSelected(1);
        QTest::mouseClick(w.preg->workFormButton(FormPregledi::FormMeasurements), Qt::LeftButton);
        QVERIFY(panel->isVisible());
    }

    // The same button switches to the vehicle list and back again. The first click has to hide the
    // open measurements, and the second returns to the lane after the record was picked.
    w.station->window()->on_pushButtonVoz_clicked();
    QVERIFY(!panel->isVisible());
    QAny stored = VehFixtures::truckInSlot(1);
    // The record gets a status with a verdict, so if it reached the lane's button it could give
    // itself away by colour as well as by plate.
    stored.insert("STATUS", QAny(int(StatusDeficiencies)));
    w.preg->onShowVehData(stored);
    w.station->window()->on_pushButtonVoz_clicked();

    QCOMPARE(w.preg->detailsButton()->text(), QString());
    QCOMPARE(w.preg->detailsButton()->styleSheet(), idleStyle);
    for (const FormPregledi::WorkFormKind kind :
         { FormPregledi::FormMrvlView, FormPregledi::FormEdit, FormPregledi::FormMeasurements,
           FormPregledi::Form605, FormPregledi::FormCamera })
        if (QCommandLinkButton *button = w.preg->workFormButton(kind))
            QVERIFY2(!button->isEnabled(), qPrintable(button->text()));
    QVERIFY(panel->vehicle().value(QStringLiteral("REGNO")).toString()
            != QStringLiteral("CE TR-777"));
}

void TestFormPregledi::measurementsWriteOverWhatTheyRead_data()
{
    QTest::addColumn<int>("edition");
    // What another workstation stored while the inspector typed: the brakes' hand entry, a
    // noise result, or the end of the inspection.
    QTest::addColumn<QString>("change");
    // The lane's poll brought the change to the panel before Save was pressed.
    QTest::addColumn<bool>("polled");
    // Five rows per edition: two changes, each with and without the poll, and the closed
    // inspection without it.
    for (const EditionRow &edition : StationEditions) {
        for (const char *change : { "brakes", "noise" })
            for (const bool polled : { true, false })
                QTest::addRow("%s, %s, %s", edition.name, change, polled ? "polled" : "not polled")
                    << int(edition.edition) << change << polled;
        QTest::addRow("%s, closed, not polled", edition.name)
            << int(edition.edition) << "closed" << false;
    }
}

// A hand entry of the brakes is typed in Meritve while another workstation changes the same
// record. The entry is kept over a change of another part that the panel has read; over changed
// brakes, or over a change the panel has not read yet, nothing is written, the banner says so and
// the panel shows the record as stored.
void TestFormPregledi::measurementsWriteOverWhatTheyRead()
{
    QFETCH(int, edition);
    QFETCH(QString, change);
    QFETCH(bool, polled);
    Workstation w;
    QVERIFY2(w.start(TestStation::Edition(edition)),
             qPrintable(w.station ? w.station->errorText() : QString()));
    QAny car = VehFixtures::carInSlot(1);
    car["DOC"]["TSTCFG"]["MANBRK"] = QAny("true");
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    w.preg->lane()->onTimer();
    w.preg->lane()->onVehSelected(0);
    QTest::mouseClick(w.preg->workFormButton(FormPregledi::FormMeasurements), Qt::LeftButton);
    auto *panel = qobject_cast<FormMeritve *>(w.preg->workForm(FormPregledi::FormMeasurements));
    QVERIFY(panel && panel->isVisible());
    // The splitter gives the panel its room once the events of the click have run.
    QApplication::processEvents();
    auto *sbr = panel->findChild<QLineEdit *>(QStringLiteral("lineEditEffSbrMan"));
    auto *save = panel->findChild<QToolButton *>(QStringLiteral("toolButtonBrkSave"));
    QTest::keyClicks(sbr, "55,5");
    QVERIFY(save->isEnabled());

    const bool brakes = change == QLatin1String("brakes");
    const bool closed = change == QLatin1String("closed");
    // Writes to the same record as a second workstation would. Each of the updates raises VER by
    // one, so the version the panel has read is out of date until the lane is read again.
    OtherWorkstation other(*w.station);
    QVERIFY(other.exec(
        brakes   ? QStringLiteral("update orxR.vintest set BRK='[HEADER]\nTTYPE=MANUAL\n[PBRKTOT]\n"
                                  "_DECELSBR=70\n_DECELHBR=30\n_TOTALWEIGHT=1200\n',"
                                  "BRKSTAT=1,VER=VER+1 where ID=1")
        : closed ? QStringLiteral("update orxR.vintest set STATUS=3,VER=VER+1 where ID=1")
                 : QStringLiteral("update orxR.vintest set NOISE='[NOISE]\n_DB=81\n',NOISESTAT=1,"
                                  "VER=VER+1 where ID=1")));
    const auto storedNoise = []() {
        return noiseOf(VehFixtures::readSlot(*dbAccess(), 1)).value("NOISE").value("_DB").toString();
    };
    // Read after the other workstation's update, so the comparison at the end shows that a refused
    // save left the other's brakes untouched, and not merely the first state of the car.
    const QAny brakesElsewhere = storedColumn("BRK").clone();
    // The result is dropped on purpose: messages from before this point must not count among those
    // collected below. The poll comes after it, so a message caused by the poll does count.
    TestSupport::bannerMessages();
    if (polled)
        w.preg->lane()->onTimer();
    // The poll itself may already have switched Save off. There is then nothing to click, and the
    // message expected below has to come from the poll.
    if (save->isEnabled())
        QTest::mouseClick(save, Qt::LeftButton);
    const QStringList shown = TestSupport::bannerMessages();

    // The entry is stored in one case alone: the noise changed and the panel has read that.
    // Changed brakes, a closed inspection and a noise result not read yet all lead to a refusal.
    const bool lands = !brakes && !closed && polled;
    // Over an inspection closed elsewhere the banner says so: the car is still in its slot.
    QCOMPARE(shown.contains(recordChangedText()), !lands && !closed);
    QCOMPARE(shown.contains(inspectionClosedText()), closed);
    if (lands) {
        // Typed with a decimal comma as "55,5" and stored with a point. The noise of 81 has to be
        // there as well: the save may replace its own part but not put back the older state of the
        // rest.
        QCOMPARE(storedColumn("BRK").value("PBRKTOT").value("_DECELSBR").toString(),
                 QStringLiteral("55.5"));
        QCOMPARE(storedNoise(), QStringLiteral("81"));
        return;
    }
    QVERIFY(storedColumn("BRK") == brakesElsewhere);
    // Read again: the panel shows the figures as stored.
    w.preg->lane()->onTimer();
    // 70 is the _DECELSBR the other workstation wrote. In the other rows the car has no brake
    // result, so the field goes back to empty. In all of them the typed 55,5 is gone.
    QCOMPARE(sbr->text(), brakes ? QStringLiteral("70") : QString());
    QVERIFY(!save->isEnabled());
}

void TestFormPregledi::visualInspectionWritesOverWhatItRead_data()
{
    QTest::addColumn<int>("edition");
    // What another workstation stored while the inspector recorded a finding: a finding of its
    // own, the inspectors panel's inspector of group 3, or End with the evaluation's finding.
    QTest::addColumn<QString>("change");
    // The lane's poll brought the change before Save was pressed.
    QTest::addColumn<bool>("polled");
    // Six rows per edition: three changes, each with and without the poll.
    for (const EditionRow &edition : StationEditions)
        for (const char *change : { "finding", "group inspector", "closed" })
            for (const bool polled : { true, false })
                QTest::addRow("%s, %s, %s", edition.name, change, polled ? "polled" : "not polled")
                    << int(edition.edition) << change << polled;
}

// VIS605 saves a finding over a record another workstation changed since the form read it:
// nothing is written, the banner says so instead of "saved", and the form shows the record as
// stored. A close the poll brought before Save is said at once, and Save is not offered.
void TestFormPregledi::visualInspectionWritesOverWhatItRead()
{
    QFETCH(int, edition);
    QFETCH(QString, change);
    QFETCH(bool, polled);
    Workstation w;
    QVERIFY2(w.start(TestStation::Edition(edition)),
             qPrintable(w.station ? w.station->errorText() : QString()));
    QWidget *form = openOnCar(w, FormPregledi::Form605, VisFixtures::carInInspection());
    QVERIFY(form);
    addVisualFinding(form);
    auto *save = form->findChild<QToolButton *>(QStringLiteral("toolButtonSave"));
    QVERIFY(save->isEnabled());

    // Works on a copy of the stored findings, adds the other workstation's change to it and writes
    // the whole back as text. The finding just recorded in the form is not in it, because it has
    // not been saved.
    QAny vis = storedColumn("VIS").clone();
    QString status = QStringLiteral("1");
    if (change == QLatin1String("group inspector")) {
        vis[QLatin1String(VisRecord::Groups)][visKey(VisRecord::GroupInspector, 3)]
            = QAny(QString::fromUtf8(VisFixtures::OtherInspector));
    } else {
        appendVisFinding(vis, { QStringLiteral("50111"), QStringLiteral("5011"),
                                QStringLiteral("4.1 Žarometi"), QString(), QStringLiteral("N"),
                                VisFixtures::demoGroups().at(4),
                                QString::fromUtf8(VisFixtures::OtherInspector) });
        // The closed row stores the same foreign finding and differs from the "finding" row by the
        // status alone.
        if (change == QLatin1String("closed"))
            status = QStringLiteral("3");
    }
    OtherWorkstation other(*w.station);
    QVERIFY(
        other.exec(QStringLiteral("update orxR.vintest set VIS=?,STATUS=?,VER=VER+1 where ID=1"),
                   { qanyToIniText(vis), status }));
    // Read back from the database instead of reusing the edited copy, so the expected value has
    // gone through the same conversion to text and back as the one it is compared with.
    const QAny storedVis = storedColumn("VIS").clone();
    TestSupport::bannerMessages();
    if (polled)
        w.preg->lane()->onTimer();
    // A closed inspection the poll brought offers no save that would be refused.
    const bool closedSeen = polled && change == QLatin1String("closed");
    QCOMPARE(save->isEnabled(), !closedSeen);
    // Qt ignores a click on a disabled button, so for a close that the poll brought the message
    // has to come from the poll and not from this click.
    QTest::mouseClick(save, Qt::LeftButton);
    const QStringList shown = TestSupport::bannerMessages();

    const QString closedText = QString::fromUtf8("Pregled vozila %1 je zaključen: ugotovitev in "
                                                 "preglednikov ni mogoče spreminjati.")
                                   .arg(QString::fromLatin1(VehFixtures::carRegno()));
    // Closed unseen, the save is refused as closed, whatever version the form read.
    const QString refusal = closedSeen      ? closedText
        : change == QLatin1String("closed") ? inspectionClosedText()
                                            : recordChangedText();
    QVERIFY2(shown.contains(refusal), qPrintable(shown.join('|')));
    // A refusal together with the message of success would mislead the inspector, so the latter is
    // ruled out separately.
    QVERIFY2(!shown.join('|').contains(QStringLiteral("so shranjene")),
             qPrintable(shown.join('|')));
    QVERIFY(storedColumn("VIS") == storedVis);
    // Read again: the form shows the findings and group inspectors as stored.
    auto *findings = form->findChild<QTableWidget *>(QStringLiteral("tableWidgetNap"));
    auto *groups = form->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    // Retried, as the form may show the stored record only after further events have run.
    QTRY_COMPARE(columnTexts(findings, 0), reasonIds(storedVis));
    // The last row of this table is left out, as it does not belong to a group. The number of rows
    // that remain tells how many group inspectors to ask for.
    const QStringList groupNames = columnTexts(groups, 0, 1);
    QCOMPARE(columnTexts(groups, 1, 1), sledGroupInspectors(storedVis, groupNames.size()));
    QVERIFY(!save->isEnabled());
}

// Two saves in a row: the second is made over the version the first one stored.
void TestFormPregledi::visualInspectionFollowsItsOwnSave()
{
    WORKSTATION(w);
    QWidget *form = openOnCar(w, FormPregledi::Form605, VisFixtures::carInInspection());
    QVERIFY(form);
    addVisualFinding(form);
    auto *save = form->findChild<QToolButton *>(QStringLiteral("toolButtonSave"));
    QSignalSpy resent(w.preg->lane(), &FormAllVeh::showVeh);
    QTest::mouseClick(save, Qt::LeftButton);
    // Three findings come with the fixture car, and the one recorded above is the fourth.
    QCOMPARE(reasonIds(storedColumn("VIS")).size(), 4);
    // The lane sends the stored record back at once, the poll stopped.
    QTRY_COMPARE(resent.count(), 1);
    auto *groups = form->findChild<QTableWidget *>(QStringLiteral("tableWidget"));
    // The inspector takes group 3 as well.
    emit groups->cellClicked(2, 1);
    QVERIFY(save->isEnabled());
    TestSupport::bannerMessages();
    QTest::mouseClick(save, Qt::LeftButton);
    const QStringList shown = TestSupport::bannerMessages();
    QVERIFY2(!shown.contains(recordChangedText()), qPrintable(shown.join('|')));
    QCOMPARE(sledGroupInspectors(storedColumn("VIS"), 3).at(2),
             QString::fromUtf8(VisFixtures::MainInspector));
}

// The data entry form saves the odometer over a record whose test configuration another
// workstation changed since: nothing is written and the form shows the record as stored.
void TestFormPregledi::dataEntryWritesOverWhatItRead()
{
    QFETCH(int, edition);
    Workstation w;
    QVERIFY2(w.start(TestStation::Edition(edition)),
             qPrintable(w.station ? w.station->errorText() : QString()));
    QWidget *form = openOnCar(w, FormPregledi::FormEdit, VehFixtures::carInSlot(1));
    QVERIFY(form);
    auto *km = form->findChild<QLineEdit *>(QStringLiteral("lineEditKm"));
    auto *save = form->findChild<QToolButton *>(QStringLiteral("toolButtonSave"));
    // Cleared first, so the typed figure replaces what the car brought along and is not added to
    // it.
    km->clear();
    QTest::keyClicks(km, "123456");
    QVERIFY(save->isEnabled());

    QAny doc = storedColumn("DOC").clone();
    doc[DocRecord::SectionTstCfg][QStringLiteral("NOBRK")] = QAny(QStringLiteral("true"));
    // The other workstation writes an odometer of its own as well, so the field shows afterwards
    // whether the form kept the typed 123456 or took the stored 98.765.
    doc[DocRecord::SectionDoc][DocRecord::Odometer] = QAny(QStringLiteral("98.765"));
    OtherWorkstation other(*w.station);
    QVERIFY(other.exec(QStringLiteral("update orxR.vintest set DOC=?,VER=VER+1 where ID=1"),
                       { qanyToIniText(doc) }));
    const QAny storedDoc = storedColumn("DOC").clone();
    TestSupport::bannerMessages();
    // The lane has not been read since the other workstation wrote, so the form saves with the old
    // version and has to find out about the change from the save itself.
    QTest::mouseClick(save, Qt::LeftButton);
    const QStringList shown = TestSupport::bannerMessages();

    QVERIFY2(shown.contains(recordChangedText()), qPrintable(shown.join('|')));
    QVERIFY(storedColumn("DOC") == storedDoc);
    QTRY_COMPARE(km->text(), QStringLiteral("98.765"));
    QVERIFY(!save->isEnabled());
}

// The remarks panel of the data entry container saves a remark over a record whose remarks
// another workstation changed since: nothing is written and the panel shows them as stored.
void TestFormPregledi::remarksWriteOverWhatTheyRead()
{
    QFETCH(int, edition);
    Workstation w;
    QVERIFY2(w.start(TestStation::Edition(edition)),
             qPrintable(w.station ? w.station->errorText() : QString()));
    QWidget *form = openOnCar(w, FormPregledi::FormEdit, VehFixtures::carInSlot(1));
    QVERIFY(form);
    // The remarks pane is closed when the form opens, and its widgets cannot be clicked until it
    // is shown.
    QTest::mouseClick(form->findChild<QToolButton *>(QStringLiteral("toolButtonOpo")),
                      Qt::LeftButton);
    auto *remarks = form->findChild<QTableWidget *>(QStringLiteral("tableWidgetRem"));
    auto *save = form->findChild<QPushButton *>(QStringLiteral("pushButtonSaveRem"));
    QVERIFY(remarks && remarks->isVisible());
    form->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"))
        ->setPlainText(QStringLiteral("Vpisana tu"));
    // Adds the remark to the table in the form. It reaches the database only with
    // pushButtonSaveRem, so at this point it is still an unsaved change.
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("pushButtonAdd")),
                      Qt::LeftButton);
    QVERIFY(save->isEnabled());

    OtherWorkstation other(*w.station);
    QVERIFY(other.exec(
        QStringLiteral("update orxR.vintest set REMARK=?,VER=VER+1 where ID=1"),
        { QStringLiteral("[REMARK]\nREM1=Vpisana drugje\n") }));
    const QAny storedRemark = storedColumn("REMARK").clone();
    TestSupport::bannerMessages();
    QTest::mouseClick(save, Qt::LeftButton);
    const QStringList shown = TestSupport::bannerMessages();

    QVERIFY2(shown.contains(recordChangedText()), qPrintable(shown.join('|')));
    QVERIFY(storedColumn("REMARK") == storedRemark);
    // The stored remark replaces the content of the table. The one typed here has to be gone as
    // well, or the next save would write a mixture of both.
    QTRY_VERIFY(columnTexts(remarks, 0).contains(QStringLiteral("Vpisana drugje")));
    QVERIFY(!columnTexts(remarks, 0).contains(QStringLiteral("Vpisana tu")));
    QVERIFY(!save->isEnabled());
}

// The camera window opens and closes by its button; its menus follow each login.
void TestFormPregledi::cameraWorkForm()
{
    WORKSTATION(w);
    auto *camera = qobject_cast<Camera *>(w.preg->workForm(FormPregledi::FormCamera));
    QVERIFY(camera);
    QCommandLinkButton *button = w.preg->workFormButton(FormPregledi::FormCamera);
    QCOMPARE(button->text(), QStringLiteral("CAM"));
    // The picture slots may not be there right after the start, so the test waits for slot 2
    // before it uses the window.
    QTRY_VERIFY(camera->pictureSlot(2));
    w.preg->onShowVeh(VehFixtures::carInSlot(1));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(camera->isVisible());
    QCOMPARE(button->styleSheet(), QStringLiteral("background-color: rgb(0, 170, 255)"));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!camera->isVisible());
    auto *menuBar = camera->findChild<QMenuBar *>("menubar");
    // isHidden() is asked and not isVisible(): the camera window is closed here, so the menu bar
    // would count as not visible whatever its own state is.
    QVERIFY(menuBar->isHidden());
    loginDialog()->setAdministrator();
    // After the change of rights the menu is brought up to date by hand. The login further down
    // has to do this without such a call.
    camera->updateMenuBar();
    QVERIFY(!menuBar->isHidden());
    // Queued first, because onLogout() opens the login dialog and does not return before it is
    // answered.
    answerLogin(QLatin1String(Password));
    w.preg->onLogout();
    QCOMPARE(w.preg->logoutButton()->text(), QStringLiteral("Novak Janez"));
    QVERIFY(menuBar->isHidden());
}

// A hidden camera window is not fed the lane's changes (its panes read the pictures of every
// vehicle shown); it opens on the vehicle shown last and follows while open.
void TestFormPregledi::cameraTakesVehicleWhileShown()
{
    WORKSTATION(w);
    auto *camera = qobject_cast<Camera *>(w.preg->workForm(FormPregledi::FormCamera));
    QTRY_VERIFY(camera->pictureSlot(2));
    auto *label = camera->findChild<QLabel *>("label");
    // The text shown without a vehicle. It is taken before the lane is read, so the comparison
    // below shows that the hidden window received nothing.
    const QString idle = label->text();
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(2)));
    w.preg->lane()->onTimer();
    w.preg->lane()->onVehSelected(1);
    QCOMPARE(label->text(), idle);
    // No new selection is made between the two checks, so the plate that appears comes from
    // opening the window.
    QTest::mouseClick(w.preg->workFormButton(FormPregledi::FormCamera), Qt::LeftButton);
    QVERIFY(camera->isVisible());
    QVERIFY2(label->text().startsWith(QLatin1String(VehFixtures::carRegno())),
             qPrintable(label->text()));
    // A record picked in the list is no lane vehicle: the camera takes no picture for it.
    w.preg->onShowVehData(VehFixtures::truckInSlot(5));
    QVERIFY2(!label->text().contains(QStringLiteral("CE TR-777")), qPrintable(label->text()));
}

void TestFormPregledi::failedLoginCloses()
{
    WORKSTATION(w);
    QSignalSpy closing(w.preg, &FormPregledi::needClose);
    const int lines = logTexts().size();
    // An empty password makes answerLogin() reject the dialog, as an inspector would by closing
    // it.
    answerLogin(QString());
    QTest::mouseClick(w.preg->logoutButton(), Qt::LeftButton);
    QCOMPARE(closing.count(), 1);
    // The window ends up both disabled and hidden, so nothing can be operated without a login.
    QVERIFY(!w.station->window()->isEnabled());
    QVERIFY(!w.station->window()->isVisible());
    // No login was logged; the camera window of a machine without a camera may log its own
    // error meanwhile, later when the machine is busy.
    const QStringList logins = logTexts().mid(lines).filter(QStringLiteral("Prijava"));
    QVERIFY2(logins.isEmpty(), qPrintable(logins.join(QLatin1Char('|'))));
}

void TestFormPregledi::loginAgainLogsAndEnables()
{
    WORKSTATION(w);
    answerLogin(QLatin1String(Password));
    // Goes through F9 this time, while failedLoginCloses() clicks the button, so both ways to the
    // login dialog are used.
    QTest::keyClick(w.station->window(), Qt::Key_F9);
    QCOMPARE(logTexts().last(), QStringLiteral("Prijava : Novak Janez"));
    QCOMPARE(w.preg->logoutButton()->text(), QStringLiteral("Novak Janez"));
    // Retried, since the window may be enabled again only once further events have run.
    QTRY_VERIFY(w.station->window()->isEnabled());
}

void TestFormPregledi::ctrlLogoutRestartsWithoutLogin()
{
    WORKSTATION(w);
    int restarts = 0;
    // Counts the restart instead of carrying it out. The handler refers to a local variable, so it
    // has to be taken out again before the test ends; this happens below ahead of the first check,
    // as a failing check returns at once.
    setRestartHandler([&restarts]() { ++restarts; });
    const int lines = logTexts().size();
    bool loginShown = false;
    // No login dialog is expected. Should one open all the same, this closes it, so the test fails
    // on loginShown instead of waiting for input.
    QTimer::singleShot(10, [&loginShown]() {
        if (auto *dialog = qobject_cast<DialogLogin *>(QApplication::activeModalWidget())) {
            loginShown = true;
            dialog->reject();
        }
    });
    QTest::mouseClick(w.preg->logoutButton(), Qt::LeftButton, Qt::ControlModifier);
    setRestartHandler({});
    QCOMPARE(restarts, 1);
    QVERIFY(!loginShown);
    QCOMPARE(logTexts().size(), lines);
    QVERIFY(w.station->window()->isEnabled());
}

// Writes two pictures of the window with a filled lane, one with the lane in view and one with the
// measurements open. What they show is not checked, just that they could be saved.
void TestFormPregledi::grabWithLane()
{
    WORKSTATION(w);
    QAny car = VehFixtures::carInSlot(1);
    car.insert(QStringLiteral("BRK"), BrkFixtures::car());
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), car));
    QAny truck = VehFixtures::truckInSlot(5);
    // The three vehicles get different statuses, so the tiles in the picture do not all look
    // alike.
    truck.insert(QStringLiteral("STATUS"), QAny(3));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), truck));
    QAny bike = VehFixtures::motorcycleInSlot(2);
    bike.insert(QStringLiteral("STATUS"), QAny(2));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), bike));
    w.preg->lane()->onTimer();
    w.preg->lane()->onVehSelected(0);
    // Delivers layout and paint requests still in the queue, so the picture shows the window in
    // its settled state.
    QCoreApplication::sendPostedEvents();
    const QString file = QStringLiteral(ORX_BINARY_DIR "/formpregledi.png");
    QVERIFY(w.station->window()->grab().save(file));

    QTest::mouseClick(w.preg->workFormButton(FormPregledi::FormMeasurements), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    QVERIFY(w.station->window()->grab().save(
        QStringLiteral(ORX_BINARY_DIR "/formpregledi-meritve.png")));
}

// The measurement panel hears from the lane that it could not be read: a stage without figures
// is then not said to be unmeasured, until the lane is read again.
void TestFormPregledi::measurementsKnowTheLaneUnread()
{
    Workstation w;
    w.options = { { "PREGMER", true } };
    QVERIFY2(w.start(), qPrintable(w.station ? w.station->errorText() : QString()));
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::carInSlot(3)));
    FormAllVeh *lane = w.preg->lane();
    lane->onTimer();
    // Index 2 is the car in slot 3.
    lane->onVehSelected(2);
    QTest::mouseClick(w.preg->workFormButton(FormPregledi::FormMeasurements), Qt::LeftButton);
    auto *noise = w.preg->workForm(FormPregledi::FormMeasurements)
                      ->findChild<QTableWidget *>(QStringLiteral("tableWidgetNoi"));
    // The text lies on the table's viewport as a label of its own. The pointer is kept for the
    // whole test, so the panel has to change the text of this label and not replace the label.
    auto *word = noise->viewport()->findChild<QLabel *>();
    QCOMPARE(word->text(), QStringLiteral("Ni meritev."));
    {
        // The orxR file is away as long as this object lives. The inner braces end its life before
        // the last read of the lane, which then succeeds again.
        StationFileAway away(QStringLiteral("orxR"));
        QVERIFY(away.isAway());
        lane->onTimer();
        // The wording depends on the edition; Field is the one start() uses when none is given.
        QCOMPARE(word->text(),
                 TestStation::readFailedSaid(TestStation::Field,
                                             QStringLiteral("meritve s steze niso znane.")));
    }
    lane->onTimer();
    QCOMPARE(word->text(), QStringLiteral("Ni meritev."));
}

// Two ways to put a vehicle on the lane, each with its own code, which have to end in the same
// selection.
void TestFormPregledi::vehiclePutOnLaneIsSelected_data()
{
    QTest::addColumn<bool>("fromRecordList");
    QTest::newRow("F3 V pregled of the entry form") << false;
    QTest::newRow("V pregled of the record list") << true;
}

// The vehicle just put on the lane is the one selected, in place of the one selected before:
// its tile, the work forms' buttons and the details button are its own.
void TestFormPregledi::vehiclePutOnLaneIsSelected()
{
    QFETCH(bool, fromRecordList);
    WORKSTATION(w);
    QVERIFY(VehFixtures::putIntoSlot(*dbAccess(), VehFixtures::truckInSlot(5)));
    FormAllVeh *lane = w.preg->lane();
    lane->onTimer();
    // Index 4 is the truck in slot 5. It is selected first, so the test shows that the new car
    // replaces an existing selection and not just an empty one.
    lane->onVehSelected(4);
    const QString regno = QString::fromLatin1(VehFixtures::carRegno());
    if (fromRecordList) {
        // The list is made on its own, without the main window as parent, and yet the lane has to
        // follow. The same goes for the entry form in the other branch.
        FormVozila list(nullptr);
        QAny stored = VehFixtures::carInSlot(3);
        stored.insert(QStringLiteral("STATUS"), QAny(int(StatusNoDefects)));
        QVERIFY(list.putVehInTest(stored));
    } else {
        FormDocuEdit entry(nullptr, true);
        QAny record = DocFixtures::registerRecord(DocFixtures::carRegisterData());
        // Converts the register record in place into the form of a vehicle record, which is what
        // showVeh() is given next.
        FormDocuEdit::mrvlToVeh(record);
        entry.showVeh(record);
        auto *intoLane = entry.findChild<QToolButton *>(QStringLiteral("toolButtonPreg"));
        QVERIFY(intoLane->isEnabled());
        QTest::mouseClick(intoLane, Qt::LeftButton);
    }
    QCOMPARE(lane->selectedVeh().value(QStringLiteral("REGNO")).toString(), regno);
    // The slot is chosen by the code under test, so its index is asked for and not assumed.
    const int selected = lane->selectedIndex();
    QVERIFY(lane->tile(selected)
                ->findChild<QPushButton *>(QStringLiteral("pushButtonReg"))
                ->text()
                .endsWith(regno));
    QVERIFY(w.preg->workFormButton(FormPregledi::FormMeasurements)->isEnabled());
    // Trimmed, because the details button puts a blank on either side of the plate.
    QCOMPARE(w.preg->detailsButton()->text().trimmed(), regno);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below it
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestFormPregledi)
#include "tst_formpregledi.moc"
