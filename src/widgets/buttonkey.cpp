/*
 * Shortcuts that click a button, window-wide with the button as parent or local with the scope as
 * parent. keyOf and scopeToPage tell the two kinds apart by that parent.
 */
#include "buttonkey.h"

#include <QAbstractButton>

ButtonKey::ButtonKey(const QKeySequence &key, QAbstractButton *button)
    : QShortcut(key, button), m_button(button)
{
    setContext(Qt::WindowShortcut);
    connect(this, &QShortcut::activated, this, &ButtonKey::press);
}

ButtonKey::ButtonKey(const QKeySequence &key, QAbstractButton *button, QWidget *scope)
    : QShortcut(key, scope), m_button(button)
{
    setContext(Qt::WidgetWithChildrenShortcut);
    connect(this, &QShortcut::activated, this, &ButtonKey::press);
}

void ButtonKey::bind(std::initializer_list<std::pair<int, QAbstractButton *>> keys)
{
    for (const auto &[key, button] : keys)
        new ButtonKey(QKeySequence(key), button);
}

QKeySequence ButtonKey::keyOf(const QAbstractButton *button)
{
    const auto *key = button->findChild<ButtonKey *>(QString(), Qt::FindDirectChildrenOnly);
    return key ? key->key() : QKeySequence();
}

void ButtonKey::press()
{
    // A key owned by a scope can outlive its button; the pointer is null then.
    if (m_button)
        m_button->click();
}

QList<int> ButtonKey::scopeToPage(QWidget *page, int firstKey, int lastKey)
{
    QList<int> scoped;
    // This list is a copy, so the keys made in the loop are not visited and deleting one does not
    // disturb it.
    const QList<ButtonKey *> keys = page->findChildren<ButtonKey *>();
    for (ButtonKey *windowKey : keys) {
        const QKeySequence sequence = windowKey->key();
        // Both ends of the range count. A modifier adds to the key's number: from F1 to F12, F5
        // moves and Ctrl+F5 stays.
        if (windowKey->parent() != windowKey->button() || sequence.count() != 1
            || sequence[0] < firstKey || sequence[0] > lastKey)
            continue;
        new ButtonKey(sequence, windowKey->button(), page);
        scoped << sequence[0];
        // Two live shortcuts on one key would be ambiguous, and neither would send activated.
        delete windowKey;
    }
    return scoped;
}
