#pragma once

#include <QPointer>
#include <QWidget>

// Held while a register call waits behind its wait window: when it goes, the window that was
// active before (or the caller's own window) is made active again, as a window manager does when
// a dialog closes. Without one, that window's keys stay dead until it is clicked.
class ActiveWindowReturn
{
public:
    explicit ActiveWindowReturn(QWidget *caller);
    ~ActiveWindowReturn();
    ActiveWindowReturn(const ActiveWindowReturn &) = delete;
    ActiveWindowReturn &operator=(const ActiveWindowReturn &) = delete;

private:
    QPointer<QWidget> window;
};
