#pragma once

#include "qany.h"
#include "teststation.h"

#include <QObject>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class FormPregledi;
class QAbstractItemView;
class QDialog;
class QWidget;

// What the tests of the road's screens share: a field station with a full lane, its logins, and
// the checks of what a 1280 x 800 station screen shows. The forms are grabbed into PNG files for
// looking at (LayoutCheck::saveScreen).
namespace RoadScreens {

// A car in inspection with every result, for slot 1.
QAny roadCar();

// The road car in slot 1 and vehicles in the other seven slots.
bool fillLane();

// Cameras for cars and trucks, so that the state dialog shows the pictures of the slot.
bool usePictureCameras();

// The two pictures of a vehicle as the cameras take them, 640 x 480.
QAny cameraPictures();

// The widget is shown whole: inside every one of its ancestors up to its window, so no scroll
// area's viewport or panel cuts it.
bool shownWhole(const QWidget *widget);

// The scroll bars the main window's page area shows: none when the page fits.
QStringList pageScrollBars(QWidget *window);

// What keeps the view from showing its columns and its rows as an inspector needs them: an
// untitled column, fewer whole rows than the least.
QStringList viewProblems(QAbstractItemView *view, int leastRows);

QString sizeName(const QSize &size);

// What keeps the window in this state from showing whole on a 1280 x 800 station screen: a
// window larger than that screen within a 25-pixel title bar and 4-pixel borders, or a frame
// that leaves the screen it is shown on. The offscreen screen is smaller than a station's: a
// window larger than it stands at its top left corner, and so lies within a station screen as far
// as its size does.
QStringList offStationScreen(const QWidget *window, const QString &state);

// Runs the check on the modal window that the next action opens, then closes it.
void whenModalOpens(const std::function<void(QDialog *)> &check);

// Every pane of the view has shown a picture of the camera.
bool picturesArrived(QWidget *view);

// A stored text of 200 characters, as a make typed before its field was limited.
QString longText(const QString &word);

// The road car in slot 1 with both inspectors and the cameras' pictures, the cameras on.
bool putPicturedCarWithInspectors();

// The road car of slot 1 with a long make, model, owner and address.
QAny longTextCar();

// Wrapped labels with fewer lines than their text needs, and fields narrower than their text.
QStringList cutWrappedAndFields(QWidget *form);

// What of the window lies past a screen that gives it this inner width, and what it cuts when
// it takes that width: the width its layout needs, each visible button's right edge, the texts
// cut.
QStringList pastScreenWidth(QWidget *window, int width);

// The first row of a widget's pixels that differs from its top left one: where its text starts.
int inkTop(QWidget *widget);

// The tab titles of the form that its tab bars do not show whole: a bar too short for its tabs
// hides the rest behind its arrows.
QStringList cutTabTitles(QWidget *form);

// Names the screens' inspector (Janez Novak) anew, before the login: surname, then first name.
bool nameInspector(const QString &lastName, const QString &firstName);

} // namespace RoadScreens

// The fixture: each test case gets a fresh station with the lane filled, the program's look and
// the Slovenian texts.
class RoadScreenTest : public QObject
{
    Q_OBJECT

protected:
    enum Login { Inspector, GlobalAdmin, StationAdmin };
    enum StateStep { StateOpened, StateEnded, StateSent };
    enum RegisterState { RegisterQuery, RegisterBanner, RegisterFetched, RegisterTypedIn };

    // For initTestCase, init and cleanup.
    void setUpLook();
    void setUpStation(TestStation::Edition edition = TestStation::Field);
    void tearDownStation();

    bool logIn(QSize windowSize, Login who = Inspector);
    QWidget *openModulePage(const QString &text, const QString &form);
    void leaveSidePanelAsDetailsButton();
    void checkForm(QWidget *form, const QString &name);

    // A name the lane column shows for the logged-in inspector: its rows' tag, surname, first
    // name.
    struct InspectorName
    {
        const char *tag;
        QString last;
        QString first;
    };
    // The screens' own inspector (a short name), the fresh station's demo inspector, and one
    // longer than the column shows whole.
    static const QList<InspectorName> &laneColumnNames();
    // The columns of the register page's check, and its rows for each state of a query.
    static void addRegisterPageColumns();
    static void addRegisterPageRows(const QSize &size, const EditionRow &edition, Login who,
                                    const InspectorName &name);
    // The register page of the row.
    void checkRegisterPage();

    QTemporaryDir styleFolder;
    std::unique_ptr<TestStation> station;
    FormPregledi *preg = nullptr;
};
