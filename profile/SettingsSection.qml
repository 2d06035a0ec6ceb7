// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// Appearance, map style and routing as pickers, and notifications (switching them on asks for
// permission). Each pick only stores the setting; the screens that read it follow.
ProfileSection {
    id: settings

    required property var model

    header: qsTr("Settings")
    footer: qsTr("On-device routing keeps your start and destination on this phone.")

    component PickerRow: Column {
        id: picker
        property string symbol
        property string title
        property alias options: control.options
        property alias value: control.value
        signal picked(string value)
        width: parent ? parent.width : 358
        spacing: 6
        bottomPadding: 12
        ProfileRow {
            implicitHeight: 40
            symbol: picker.symbol
            title: picker.title
        }
        SegmentedControl {
            id: control
            objectName: picker.objectName + "Picker"
            x: 16
            width: picker.width - 32
            onActivated: v => picker.picked(v)
        }
    }

    PickerRow {
        objectName: "appearance"
        symbol: "circle.lefthalf.filled"
        title: qsTr("Appearance")
        value: settings.model.appearance
        options: [{ value: "system", text: qsTr("System") },
                  { value: "light", text: qsTr("Light") },
                  { value: "dark", text: qsTr("Dark") }]
        onPicked: v => settings.model.appearance = v
    }
    PickerRow {
        objectName: "mapStyle"
        symbol: "map"
        title: qsTr("Map style")
        value: settings.model.mapStyle
        options: settings.model.mapStyleOptions
        onPicked: v => settings.model.mapStyle = v
    }
    PickerRow {
        objectName: "routing"
        symbol: "point.topleft.down.to.point.bottomright.curvepath"
        title: qsTr("Routing")
        value: settings.model.routingMode
        options: [{ value: "onDevice", text: qsTr("On device (private)") },
                  { value: "server", text: qsTr("Server") }]
        onPicked: v => settings.model.routingMode = v
    }
    ProfileToggleRow {
        objectName: "notificationsSwitch"
        symbol: "bell"
        title: qsTr("Notifications")
        on: settings.model.notificationsEnabled
        onFlipped: wanted => settings.model.notificationsEnabled = wanted
    }
}
