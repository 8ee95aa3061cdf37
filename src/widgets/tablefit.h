#pragma once

class QAbstractItemView;
class QHeaderView;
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

// Keeps the table at least as high as its header, that many whole rows and its horizontal scroll
// bar where its columns need one, so that no layout or splitter squeezes its rows out of sight.
// The rows are as high as the first one, or as a new row while the table is empty.
void keepRowsInSight(QTableWidget *table, int rows);

// Rows as high as their text: the cells drop the program's wide padding and the headers take the
// table's font, so that a table the page gives little height still shows its rows beside the
// controls around it.
void keepRowsLow(QTableWidget *table);
