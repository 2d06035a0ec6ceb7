// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// Step-free routes and the stairs-or-lifts preference (saved to the account too). With
// step-free on the preference is dimmed and takes no input, and the footer says why.
ProfileSection {
    id: routes

    required property var model

    header: qsTr("Routes")
    footer: routes.model.routesFooter

    ProfileToggleRow {
        objectName: "stepFreeSwitch"
        symbol: "figure.roll"
        title: qsTr("Step-free routes")
        on: routes.model.stepFree
        onFlipped: wanted => routes.model.stepFree = wanted
    }
    Column {
        objectName: "stairsOrLifts"
        width: parent.width
        spacing: 8
        topPadding: 10
        bottomPadding: 12
        enabled: !routes.model.stepFree
        opacity: enabled ? 1.0 : 0.5

        ProfileRow {
            implicitHeight: 28
            symbol: "figure.stairs"
            title: qsTr("Stairs or lifts")
        }
        SegmentedControl {
            objectName: "stairsOrLiftsPicker"
            x: 16
            width: parent.width - 32
            value: routes.model.routeVertical
            options: [{ value: "any", text: qsTr("No preference") },
                      { value: "stairs", text: qsTr("Stairs") },
                      { value: "lift", text: qsTr("Lifts") }]
            onActivated: picked => routes.model.routeVertical = picked
        }
    }
}
