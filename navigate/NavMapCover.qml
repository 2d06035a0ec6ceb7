// SPDX-License-Identifier: MIT
import QtQml
import Quorvane.Navigate

// One part of the navigate screen that covers the map (a bar, a column of controls, a panel, a
// sheet): it tells the screen the rectangle `area` (in the map's points) while `active`, and
// nothing once inactive or gone. The screen turns the parts into the free area the map's
// cameras frame in; a part reports where it rests, not where an animation has it now.
QtObject {
    id: cover

    required property NavigateScreen screen
    required property string part
    property rect area
    property bool active: true

    function report() {
        if (!screen)
            return
        if (active)
            screen.reportMapCover(part, area.x, area.y, area.width, area.height)
        else
            screen.reportMapCover(part, 0, 0, 0, 0)
    }

    onAreaChanged: report()
    onActiveChanged: report()
    Component.onCompleted: report()
    Component.onDestruction: if (screen) screen.reportMapCover(part, 0, 0, 0, 0)
}
