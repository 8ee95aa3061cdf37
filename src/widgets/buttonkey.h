#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QShortcut>

#include <initializer_list>
#include <utility>

// A key that presses a button: the button is clicked in the event-loop turn the key comes in,
// where a button's own shortcut clicks it by animateClick, 100 ms later. Every key a button
// shows is bound through here.
class ButtonKey : public QShortcut
{
    Q_OBJECT

public:
    // The key acts while the button's window is active and the button is shown and enabled, as
    // the button's own shortcut would.
    ButtonKey(const QKeySequence &key, QAbstractButton *button);
    // The key acts while the focus is inside scope and the button is enabled.
    ButtonKey(const QKeySequence &key, QAbstractButton *button, QWidget *scope);

    QAbstractButton *button() const { return m_button; }

    // The key bound to the button in its window; empty when it has none.
    static QKeySequence keyOf(const QAbstractButton *button);
    // Binds each key to its button in the button's window.
    static void bind(std::initializer_list<std::pair<int, QAbstractButton *>> keys);

    // Moves the keys bound in page for the given keys into the page's own context: they act only
    // while the focus is inside the page.
    static QList<int> scopeToPage(QWidget *page, int firstKey, int lastKey);

private:
    void press();

    QPointer<QAbstractButton> m_button;
};
