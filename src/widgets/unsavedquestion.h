#pragma once

#include <functional>

class QWidget;

// Before a dialog with unsaved edits closes (Escape, its close button), it asks "Spremembe niso
// shranjene. Jih shranim?" with Shrani, Zavrzi and Prekliči. Returns whether it may close:
// without edits, on Zavrzi, or on Shrani when save reports that everything was saved.
bool mayCloseWithEdits(QWidget *dialog, bool edited, const std::function<bool()> &save);
