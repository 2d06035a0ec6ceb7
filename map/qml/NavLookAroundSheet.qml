// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Map
import Quorvane.Ui

// The Look Around sheet for a coordinate: the title, then the street-level preview (260 high,
// rounded 16), or once loading ended without imagery the empty state "No Look Around imagery
// here."; nothing while loading. 16 points of inset, 12 between title and content.
Item {
    id: sheet

    property real latitude
    property real longitude
    property var service: null
    readonly property alias loaded: model.loaded
    readonly property alias hasScene: model.hasScene

    implicitWidth: 390
    implicitHeight: column.implicitHeight + 32

    NavLookAroundModel {
        id: model
        latitude: sheet.latitude
        longitude: sheet.longitude
        service: sheet.service
    }

    Column {
        id: column
        x: 16
        y: 16
        width: sheet.width - 32
        spacing: 12

        ScreenTitle {
            objectName: "lookAroundTitle"
            width: parent.width
            text: "Look Around"
        }

        NavLookAroundPreview {
            objectName: "lookAroundPreview"
            visible: model.hasScene
            width: parent.width
            height: 260
            model: model
            radius: 16
        }

        EmptyStateView {
            objectName: "lookAroundEmpty"
            visible: model.loaded && !model.hasScene
            width: parent.width
            systemImage: "binoculars"
            message: "No Look Around imagery here."
        }

        Item {
            objectName: "lookAroundLoading"
            visible: !model.loaded
            width: parent.width
            height: 260
        }
    }
}
