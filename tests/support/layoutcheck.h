#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QWidget;

// Checks of what an inspector can read on a shown form, and its picture for looking at.
namespace LayoutCheck {

// The sizes every form of the road is laid out for: the main window's default size and a
// 1280 x 800 station screen.
inline QSize defaultWindowSize()
{
    return { 1047, 635 };
}
inline QSize stationScreenSize()
{
    return { 1280, 800 };
}
// A window's inside on that screen below a 25-pixel title bar: the main window's, and a
// dialog's within its frame of 4 pixels each side.
inline QSize stationWindowSize()
{
    return { 1280, 775 };
}
inline QSize stationDialogSize()
{
    return { 1272, 767 };
}
// The main window's size on that screen as the program takes it without a saved size: the
// screen's room within a window manager's frame, as a dialog's.
inline QSize programWindowSize()
{
    return stationDialogSize();
}

// Runs the events of a form just shown, with its paints, until its layouts have settled as
// they do in the event loop.
void settle(QWidget *form);

// Shows a dialog that opens filling its screen below the title bar as a station screen shows
// it, at stationDialogSize. The offscreen screen is smaller: the window built is checked to fill
// it, then given that size, shown and settled. False, and not shown, when it does not fill its
// screen.
bool openAsOnStationScreen(QWidget *window);

// Where the form's children of these names lie, in the form's coordinates, one entry per name
// ("name x,y wxh", "name missing" when there is none): compared before and after a line appears
// on the form, it shows what moved.
QStringList placesOf(QWidget *form, const QStringList &names);

// Texts of the visible labels, buttons and item-view columns of the form that are cut: squeezed
// below their text (by more than a frame's few pixels), elided by their view (a table that wraps
// its texts onto more lines cuts none that its rows hold whole), or lying outside
// their parent where no scroll area can bring them into sight, or hidden behind the chevron of a
// tool bar that is too short for them. Each entry names the widget and its text.
QStringList cutTexts(QWidget *form);

// Pairs of visible controls of the form (labels, buttons, fields, lists) that lie over each other
// by more than a frame's few pixels, each entry naming both.
QStringList overlappingControls(QWidget *form);

// The visible controls of the window and the titles of its group boxes that the tool tip now
// shown lies over, the field's own aside, each entry naming one; none when no tip is shown.
QStringList underToolTip(QWidget *window, const QWidget *field);

// Types a refused value into the field and leaves it with Tab, in the window made active as on
// a station's screen; the window is grabbed as screen. What the tip then shown lies over, or
// what went otherwise: the field kept the focus or was not marked.
QStringList coveredAfterRefusal(QWidget *window, QLineEdit *field, const QString &typed,
                                const QString &screen);

// The rows (a tree's top-level ones) the view shows whole without scrolling up or down.
int wholeRows(const QAbstractItemView *view);

// The rows (a tree's top-level ones) the view shows only in part: cut by an edge of its viewport.
QList<int> cutRows(const QAbstractItemView *view);

// The rows the view cuts at its top row and at each step its vertical bar scrolls to, each entry
// naming the step and the row; the view is scrolled back to its top afterwards.
QStringList rowsCutWhileScrolled(QAbstractItemView *view);

// The columns of a table or a tree that lie in part or whole outside its viewport, each entry
// naming the column's title and where it lies.
QStringList columnsOutOfSight(QAbstractItemView *view);

// The labels within the widget that show this text where the widget is shown.
int labelsShowing(const QWidget *within, const QString &text);

// Grabs the form into <folder>/<name>.png; the folder is ORX_SCREENS_DIR when it is set, else
// "screens" in the build folder. Returns false when the picture was not written.
bool saveScreen(QWidget *form, const QString &name);

} // namespace LayoutCheck
