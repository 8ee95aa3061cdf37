#pragma once

class QTableWidget;

// Keeps the table at least as high as its header, one whole row and its horizontal scroll bar
// where its columns need one, so that no layout or splitter squeezes its rows out of sight. Called
// after the table is filled, when its rows have their height.
void keepOneRowInSight(QTableWidget *table);

// Rows as high as their text: the cells drop the program's wide padding and the headers take the
// table's font, so that a table the page gives little height still shows its rows beside the
// controls around it.
void keepRowsLow(QTableWidget *table);
