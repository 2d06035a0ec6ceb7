// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>
#include <functional>

namespace qvn::shot {

/// The item named `name` at or under `root` that is still in a window: among its object
/// children first, then down the visual tree (a repeater's rows and a loader's content hang
/// only there). An item a loader has let go (its parent item and window gone, its deletion
/// waiting for an event loop the tool's waits do not run) is never the one. Null if none.
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name && root->window())
        return root;
    for (QQuickItem *found : root->findChildren<QQuickItem *>(name)) {
        if (found->window())
            return found;
    }
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

/// Appends the items under `item` that are shown (visible, not transparent), depth first,
/// topmost last.
inline void shownItems(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item || !item->isVisible() || item->opacity() <= 0)
        return;
    out.append(item);
    for (QQuickItem *child : item->childItems())
        shownItems(child, out);
}

/// The name a screen reader says for `item`; empty if it has none.
inline QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
    return face ? face->text(QAccessible::Name) : QString();
}

/// The last shown item (the topmost in drawing order) under `root` that `accept` takes;
/// null if none.
inline QQuickItem *findShown(QQuickItem *root, const std::function<bool(QQuickItem *)> &accept)
{
    QList<QQuickItem *> items;
    shownItems(root, items);
    QQuickItem *found = nullptr;
    for (QQuickItem *item : std::as_const(items))
        if (accept(item))
            found = item;
    return found;
}

/// Clicks the middle of `item` in `window`; false (and no click) if there is no item.
inline bool tap(QQuickWindow &window, QQuickItem *item)
{
    if (!item)
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    return true;
}

} // namespace qvn::shot
