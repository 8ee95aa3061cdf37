#pragma once

#include <QDate>
#include <QSize>
#include <QString>

class QDateEdit;
class QPoint;
class QWidget;

// The layout rules every form follows on a station screen (README, "Screens").

// The buttons of the main window's left tool bars (work forms, module pages, the user): the
// workstation's and the modules' buttons share one column, which fits the main window's default
// height with the auto-logout countdown shown.
const QSize ToolBarIconSize(36, 36);
const int ToolBarButtonMinimumHeight = 46;

// Every table and tree of the form sizes its columns to their contents, so no cell text is
// elided; a view that grows wider than its place scrolls.
void fitColumnsToContents(QWidget *form);

// True when a window of this size at this position lies within the available area of the
// screen that holds the position.
bool fitsScreen(const QPoint &pos, const QSize &size);

// Moves and resizes the window to a saved position and size only when they fit the screen; a
// saved geometry from a larger screen leaves the window as it is.
void restoreOnScreen(QWidget *window, const QPoint &pos, const QSize &size);

// A date box shown as dd.MM.yyyy in the range from minimum to today, whose calendar opens at
// the month of today while the box holds its minimum (the "not set" date).
void setUpDateEdit(QDateEdit *edit, const QDate &minimum);
