// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls.Basic as C

// One choice of the stairs-or-lift menu, checked while it is the choice in effect.
C.MenuItem {
    id: item

    required property var routeModel
    property string value

    checkable: true
    checked: routeModel.routeVertical === value
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: qsTr("Plans this route again with this choice")
    onTriggered: {
        routeModel.setRouteVertical(value)
        // The model decides what is in effect; the check mark follows it again.
        checked = Qt.binding(function () { return item.routeModel.routeVertical === item.value })
    }
}
