// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Contribute

// Where the next guided walk goes: "Auto" and one chip per floor with its coverage, three
// placeholders while the first answer is awaited, and for a floor with stairs the floor to
// continue to. The coverage is asked for each time the card comes on screen.
CardSurface {
    id: card

    required property ContributeScreen screen
    readonly property FloorPickerModel model: picker

    FloorPickerModel {
        id: picker
        controller: card.screen.controller
        building: card.screen.building
    }
    Component.onCompleted: picker.reload()

    Column {
        width: parent.width
        spacing: 10
        Item {
            width: parent.width
            height: title.implicitHeight
            Text {
                id: title
                text: qsTr("Where do you want to walk?")
                font: AppFonts.buttonLabel
                color: AppPalette.textPrimary
            }
            Text {
                anchors.right: parent.right
                anchors.baseline: title.baseline
                text: card.screen.building
                textFormat: Text.PlainText
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
        }
        Flickable {
            id: chipStrip
            // Brings a chosen chip into view (a choice kept from an earlier visit may lie
            // past the strip's edge).
            function reveal(chip) {
                if (!chip)
                    return
                if (chip.x < contentX)
                    contentX = chip.x
                else if (chip.x + chip.width > contentX + width)
                    contentX = Math.min(chip.x + chip.width - width, Math.max(0, contentWidth - width))
            }
            width: parent.width
            height: chips.height
            contentWidth: chips.width
            flickableDirection: Flickable.HorizontalFlick
            clip: true
            Row {
                id: chips
                spacing: 8
                FloorChip {
                    objectName: "chip_auto"
                    title: qsTr("Auto")
                    subtitle: picker.autoSubtitle
                    selected: picker.autoSelected
                    onTapped: picker.choose("auto")
                }
                Repeater {
                    model: picker.chips
                    FloorChip {
                        required property var modelData
                        objectName: "chip_" + modelData.id
                        title: modelData.title
                        subtitle: modelData.subtitle
                        fill: modelData.fill
                        showsBar: true
                        selected: modelData.selected
                        onTapped: picker.choose(modelData.id)
                        onSelectedChanged: if (selected) Qt.callLater(chipStrip.reveal, this)
                        // The row places a new chip after it is made, and sizes itself after.
                        onXChanged: if (selected) Qt.callLater(chipStrip.reveal, this)
                    }
                }
                // Where the floors' chips come while their coverage is awaited.
                Repeater {
                    model: picker.loading ? 3 : 0
                    SkeletonBlock {
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        blockWidth: 108
                        blockHeight: 46
                        radius: 12
                        Accessible.role: Accessible.StaticText
                        Accessible.name: qsTr("Loading")
                    }
                }
            }
        }
        Item {
            visible: picker.stairsOptions.length > 0
            width: parent.width
            height: visible ? stairs.height : 0
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Then take the stairs to")
                font: AppFonts.subheadline
                color: AppPalette.textPrimary
            }
            ContributeMenu {
                id: stairs
                objectName: "stairsMenu"
                anchors.right: parent.right
                width: Math.min(190, parent.width / 2)
                valueKey: "value"
                options: picker.stairsOptions
                current: card.screen.controller ? card.screen.controller.floorTo : ""
                onChosen: (value) => picker.chooseStairs(value)
            }
        }
    }
}
