#pragma once

class QWidget;

// The control of the form that has the keyboard focus is framed, and so is the current cell of a
// table (a tree's current row) that has it, so that a user working by keys sees where they act.
// The frame is drawn over the control's own edges: it takes no room, and nothing moves as the
// focus moves.
void showFocusFrame(QWidget *form);
