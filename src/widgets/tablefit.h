#pragma once

class QAbstractItemView;
class QHeaderView;
class QString;
class QTableWidget;
class QWidget;

// The rules that fit a screen's tables and trees to their place and keep their rows in sight.

// The header over a table's or a tree's columns; none for other views.
QHeaderView *columnHeader(QAbstractItemView *view);

// Every table and tree of the form sizes its columns to their contents, so no cell text is
// elided; a view that grows wider than its place scrolls.
void fitColumnsToContents(QWidget *form);

// The view's columns share its width, each in proportion to the width its texts need on one
// line, none narrower than its header or its longest word: texts wrap onto more lines, the rows
// grow to hold them, and the view does not scroll sideways. Columns whose headers and longest
// words alone are wider than the view stay on one line and scroll. Kept whenever the view's
// width or its rows change; a tree gets a delegate that sizes its wrapped rows. Called again
// (after the view is filled), it measures and shares at once.
void fitWidthAndWrap(QAbstractItemView *view);

// The width at which a view fitted by fitWidthAndWrap shows every column in sight: the columns
// at the least widths of all its rows (a tree's collapsed and hidden ones too), its frame and its
// vertical scroll bar.
int leastWidth(QAbstractItemView *view);

// A column of a view fitted by fitWidthAndWrap measures the text beside the texts it shows, so
// that the text's coming into a cell moves no column; only its own row may grow to hold it.
void reserveColumnText(QAbstractItemView *view, int column, const QString &text);

// How keepRowsInSight measures: Steady, rows of one line and the horizontal scroll bar wherever
// the table may show one, so that the table's height never changes under the pointer; AsFilled,
// the first row as high as it is and the bar while the columns need it, so that a page short of
// height gives the table no more than it shows.
enum class RowRoom { Steady, AsFilled };

// Keeps the table at least as high as its header, that many whole rows and its horizontal scroll
// bar, so that no layout or splitter squeezes its rows out of sight. Kept as the table is filled
// and its look changes.
void keepRowsInSight(QTableWidget *table, int rows, RowRoom room = RowRoom::Steady);

// Keeps the table or tree as high as the whole rows it shows from its top row within the room its
// layout gives it, so that no row is cut at its bottom; the room under them stays empty. Measured
// again as the view scrolls, is filled, or its rows or its room change.
void keepRowsWhole(QAbstractItemView *view);

// A press picks the item under the pointer and the view does not scroll to it afterwards, so that
// nothing moves under the pointer; the keys still scroll to the item they make current.
void keepPlaceOnPress(QAbstractItemView *view);

// Rows as high as their text: the cells drop the program's wide padding and the headers take the
// table's font, so that a table the page gives little height still shows its rows beside the
// controls around it.
void keepRowsLow(QTableWidget *table);
