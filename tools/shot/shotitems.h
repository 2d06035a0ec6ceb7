// SPDX-License-Identifier: MIT
#pragma once

#include <QQuickItem>
#include <QString>

namespace qvn::shot {

/// The item named `name` at or under `root`: among its object children first, then down the
/// visual tree (a repeater's rows and a loader's content hang only there). Null if none.
inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    if (auto *found = root->findChild<QQuickItem *>(name))
        return found;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace qvn::shot
