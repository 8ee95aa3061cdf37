#pragma once

#include <QPointer>
#include <QWidget>

// Held while a child window (a dialog, a message box, a register call's wait window) is open:
// when it goes, the window that was active before (or the caller's own window) takes the focus
// back, as a window manager does when a dialog closes. Without one the X server hands the focus
// to no window, and that window's keys stay dead until it is clicked.
class ActiveWindowReturn
{
public:
    // caller may be null: then only the window active now is returned to.
    explicit ActiveWindowReturn(QWidget *caller);
    ~ActiveWindowReturn();
    ActiveWindowReturn(const ActiveWindowReturn &) = delete;
    ActiveWindowReturn &operator=(const ActiveWindowReturn &) = delete;

private:
    QPointer<QWidget> window;
};

// The window takes the focus unless it has it or is hidden, as a window manager gives it.
void takeFocus(QWidget *window);

// The same for a window that is shown rather than run (a tool window, a passing message): it
// takes the focus when it is shown and closes by Escape, and from each showing until it hides,
// the window active before it takes the focus back when it goes.
void returnFocusWhenHidden(QWidget *window);
