// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls.Basic as C
import Quorvane.Ui
import Quorvane.Navigate

// The map options: the "ellipsis" button on the glass capsule opens a menu with "Improve
// accuracy", "Look Around here" and the "Map style" choice, one row per style by its shown name,
// the stored one checked; picking a row stores the setting at once and the map changes back end.
// `controls` is the screen's `NavMapControls`.
Item {
    id: options

    property var controls: null
    readonly property alias menu: menu

    implicitWidth: 44
    implicitHeight: 44

    RoundIconButton {
        id: button
        objectName: "mapOptionsButton"
        systemImage: "ellipsis"
        size: 44
        tapAction: function () { menu.open() }
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: qsTr("More map options")
        Accessible.description: qsTr("Improve accuracy, Look Around and the map style")
    }

    component OptionItem: C.MenuItem {
        id: item
        property string symbol
        Accessible.name: text
        contentItem: Row {
            leftPadding: item.checkable ? item.indicator.width + item.spacing : 0
            spacing: 10
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: item.symbol !== ""
                name: item.symbol
                color: AppPalette.accentStrong
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: item.text
                textFormat: Text.PlainText
                font: AppFonts.body
                color: item.enabled ? AppPalette.textPrimary : AppPalette.textSecondary
            }
        }
    }

    // A map style row: the style's shown name, checked while it is the stored one.
    component StyleRow: OptionItem {
        id: styleRow
        property int row
        property var controls: null
        property var group: null
        readonly property var entry: controls ? controls.mapStyleRows[row] : null
        readonly property bool stored: entry !== null && entry !== undefined && controls.mapStyle === entry.style
        objectName: entry ? "mapStyle_" + entry.style : ""
        text: entry ? entry.label : ""
        checkable: true
        checked: stored
        C.ButtonGroup.group: group
        Accessible.description: qsTr("Draws the map in this style")
        onTriggered: {
            if (controls && entry)
                controls.mapStyle = entry.style
            // The click toggled `checked`; the stored style decides it again.
            checked = Qt.binding(function () { return styleRow.stored })
        }
    }

    C.Menu {
        id: menu
        objectName: "mapOptionsMenu"
        x: button.width - width
        y: button.height + 6
        modal: true

        OptionItem {
            objectName: "improveAccuracyItem"
            text: qsTr("Improve accuracy")
            symbol: "figure.walk.motion"
            Accessible.description: qsTr("Opens the map improvement walk")
            onTriggered: if (options.controls) options.controls.improveAccuracy()
        }
        OptionItem {
            objectName: "lookAroundItem"
            text: qsTr("Look Around here")
            symbol: "binoculars"
            Accessible.description: qsTr("Shows street imagery at the middle of the map")
            onTriggered: if (options.controls) options.controls.lookAroundHere()
        }
        C.MenuSeparator {}
        C.MenuItem {
            text: qsTr("Map style")
            enabled: false
            Accessible.role: Accessible.StaticText
        }
        C.ButtonGroup { id: styleGroup }
        // One row per style, in the order of the setting's values.
        StyleRow { row: 0; controls: options.controls; group: styleGroup }
        StyleRow { row: 1; controls: options.controls; group: styleGroup }
    }
}
