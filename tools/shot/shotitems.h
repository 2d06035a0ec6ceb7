// SPDX-License-Identifier: MIT
#pragma once

#include <QQuickItem>
#include <QString>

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

} // namespace qvn::shot
