#pragma once

#include <QSize>
#include <QByteArray>
#include <QLabel>
#include <QString>

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QAbstractScrollArea;
class QPoint;
class QSplitter;
class QTabWidget;
class QWidget;

// The layout rules every form follows on a station screen (README, "Screens").

// The buttons of the main window's left tool bars (work forms, module pages, the user): the
// workstation's and the modules' buttons share one column, which fits the main window's default
// height with the auto-logout countdown shown.
const QSize ToolBarIconSize(36, 36);
const int ToolBarButtonMinimumHeight = 46;

// The banner's place under the pages: the height of one line in its largest font or of two
// lines in the least size it shows a message in, kept while it shows nothing, so that a message
// moves nothing on the pages above it.
void reserveBannerPlace(QWidget *banner);
int bannerPlaceHeight();
// The least size of the banner's font: a station reads it from a step away.
const int BannerLeastPoints = 14;
// The banner's text keeps this margin above and below it.
const int BannerTextMargin = 1;

// A result line beside controls, or a button whose text changes, keeps the width of the
// longest text it shows, so that a new text moves nothing beside it; its least width never
// shrinks.
void reserveTextWidth(QLabel *line, const QString &longest);
void reserveTextWidth(QAbstractButton *button, const QString &longest);

// A line that comes and goes (a progress bar) keeps its place while hidden, so that nothing
// around it moves.
void keepPlaceWhenHidden(QWidget *line);

// A grey word in the middle of the area's view, for the area to say it has nothing to show; the
// caller shows it while that is so. It lets the view's clicks through.
QLabel *addEmptyAreaText(QAbstractScrollArea *area, const QString &text);
// The same over an item view, shown while its model has no rows; the word, for a caller whose
// words change with what it knows.
QLabel *sayWhenEmpty(QAbstractItemView *view, const QString &text);

// The area keeps the largest height its lines (its own children) have needed at the width it
// is shown at, and at least the least height: a line that goes or shortens leaves its room, so
// that nothing around the area moves.
void keepLargestHeight(QWidget *area, int least);

// The tab widget is as high as the page it shows, not as its highest page: the pages not shown
// ask for no room.
void fitTabsToShownPage(QTabWidget *tabs);

// The titles of the tab bar read whole: its tabs are never elided and never scrolled, so the
// bar is as long as its titles.
void keepTabTitlesWhole(QTabWidget *tabs);

// True when a window of this size at this position lies within the available area of the
// screen that holds the position.
bool fitsScreen(const QPoint &pos, const QSize &size);

// Moves and resizes the window to a saved position and size only when they fit the screen; a
// saved geometry from a larger screen leaves the window as it is. True when restored.
bool restoreOnScreen(QWidget *window, const QPoint &pos, const QSize &size);

// Places the window at the top left corner of the available area of its screen, as large as
// that area within the window's frame.
void fillScreen(QWidget *window);

// Saves the window's geometry through save only while the window lies within the screen: a
// size grown past it is not handed on to the next opening.
void saveWhenOnScreen(QWidget *window, const std::function<void()> &save);

// Restores a geometry saved by QWidget::saveGeometry only when it lies within the screen;
// otherwise the window keeps the geometry it has.
void restoreGeometryOnScreen(QWidget *window, const QByteArray &geometry);

// Restores the sizes of a splitter's panes saved by QSplitter::saveState; its handles keep the
// width the form gives them, whatever width the state was saved with.
void restoreSplitter(QSplitter *splitter, const QByteArray &state);

// What a window's title bar takes of the screen's height, and its frame of each side.
const int TitleBarHeight = 25;
const int FrameBorder = 4;

// A window's size bounded by the available area of the screen within its frame.
QSize boundedToScreen(const QSize &size);

// Keeps the window within the available area of its screen at every opening and whenever it
// grows: a restored or grown size is bounded to the screen as far as the window's least size
// allows, and the window moves back inside; a window larger than the screen stands at its top
// left corner.
void keepOnScreen(QWidget *window);
// As keepOnScreen, within the room above the banner while the banner is shown on the screen: a
// dialog that opens over the main window leaves the banner's line in sight.
void keepAboveBanner(QWidget *window);
