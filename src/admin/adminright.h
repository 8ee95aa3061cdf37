#pragma once

class QWidget;

// The administration windows check the user's right again when they are made, whoever opens
// them. Without it the banner says so, the window is disabled and closes as soon as it is shown:
// a dialog, or the dialog that hosts it, ends its modal run at once; a widget on a page of
// another window only hides. Returns granted.
bool requireRight(QWidget *window, bool granted);
