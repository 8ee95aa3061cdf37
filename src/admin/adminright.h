#pragma once

class QWidget;

// The administration windows check the user's right again when they are made, whoever opens
// them. Without it the banner says so, the window is disabled and its top-level window closes
// as soon as it is shown (a modal run then ends at once). Returns granted.
bool requireRight(QWidget *window, bool granted);
