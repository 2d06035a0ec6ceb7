// SPDX-License-Identifier: MIT
import QtQuick

// Finds controls as a screen reader does: the first shown item under `item` whose accessible
// name is `name`, depth first; null when none. (Attached properties are read in a QML file, where
// `Accessible` resolves; a plain script library cannot see them.)
QtObject {
    function byName(item, name) {
        if (!item || !item.visible)
            return null;
        if (item.Accessible.name === name)
            return item;
        const children = item.children;
        for (let i = 0; i < children.length; ++i) {
            const found = byName(children[i], name);
            if (found)
                return found;
        }
        return null;
    }
}
