// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Profile

// The drawn avatar's builder: a large live preview with the dice ("Randomize"), and six rows
// of options, three of colour swatches and three of named chips. A tap writes one field of the
// editor state; a value outside a row's list selects nothing in it.
Column {
    id: builder

    property AvatarEditorState editor: null
    property real previewSize: 132

    spacing: 18

    Item {
        width: builder.width
        height: builder.previewSize
        AvatarView {
            id: preview
            objectName: "builderPreview"
            anchors.horizontalCenter: parent.horizontalCenter
            size: builder.previewSize
            avatar: builder.editor ? builder.editor.builderRecord : null
            animated: true
            // A new figure fades in: the spring's settle time, shorter under Reduce Motion.
            Behavior on avatar {
                SequentialAnimation {
                    PropertyAction { target: preview; property: "opacity"; value: 0.4 }
                    NumberAnimation {
                        target: preview
                        property: "opacity"
                        to: 1
                        duration: SystemPrefs.reduceMotion ? 200 : 350
                        easing.type: Easing.OutBack
                        easing.overshoot: 0.7
                    }
                }
            }
        }
        Rectangle {
            objectName: "randomize"
            x: preview.x + preview.width - width
            y: preview.y + preview.height - height
            width: 40
            height: 40
            radius: 20
            color: AppPalette.accent
            scale: dice.pressed ? 0.94 : 1
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Randomize")
            Accessible.onPressAction: randomize()
            function randomize() {
                KitHaptics.lightImpact();
                builder.editor.randomize();
            }
            AppIcon {
                anchors.centerIn: parent
                name: "dice.fill"
                size: 16
                color: AppPalette.onAccent
            }
            TapHandler {
                id: dice
                onTapped: parent.randomize()
            }
        }
    }

    Column {
        width: builder.width
        spacing: 14
        Repeater {
            model: [
                { label: qsTr("Skin"), field: "skin", names: [] },
                { label: qsTr("Hair"), field: "hair",
                  names: [qsTr("None"), qsTr("Short"), qsTr("Long"), qsTr("Bun"), qsTr("Curly"), qsTr("Beanie")] },
                { label: qsTr("Hair colour"), field: "hairColor", names: [] },
                { label: qsTr("Outfit"), field: "outfit",
                  names: [qsTr("T-shirt"), qsTr("Hoodie"), qsTr("Shirt"), qsTr("Sweater")] },
                { label: qsTr("Outfit colour"), field: "outfitColor", names: [] },
                { label: qsTr("Accessory"), field: "accessory",
                  names: [qsTr("None"), qsTr("Glasses"), qsTr("Headphones"), qsTr("Earring")] },
            ]
            delegate: Column {
                id: optionRow
                required property var modelData
                readonly property bool colours: modelData.names.length === 0
                readonly property int current: builder.editor ? builder.editor[modelData.field] : -1
                objectName: "row-" + modelData.field
                width: builder.width
                spacing: 8
                Text {
                    text: optionRow.modelData.label
                    textFormat: Text.PlainText
                    font: AppFonts.scaled(AppFonts.textFamily, 13, Font.DemiBold)
                    color: AppPalette.textSecondary
                }
                Flickable {
                    width: parent.width
                    height: options.height
                    contentWidth: options.width
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Row {
                        id: options
                        padding: optionRow.colours ? 2 : 4
                        leftPadding: 2
                        rightPadding: 2
                        spacing: optionRow.colours ? 10 : 8
                        Repeater {
                            model: optionRow.colours ? builder.editor.swatchColors(optionRow.modelData.field) : []
                            delegate: Rectangle {
                                required property string modelData
                                required property int index
                                readonly property bool chosen: optionRow.current === index
                                objectName: optionRow.modelData.field + "-" + index
                                width: 34
                                height: 34
                                radius: 17
                                color: modelData
                                border.color: chosen ? AppPalette.accent : AppPalette.hairline
                                border.width: chosen ? 3 : 1
                                scale: swatchTap.pressed ? 0.94 : 1
                                Accessible.role: Accessible.RadioButton
                                Accessible.name: optionRow.modelData.label + " " + (index + 1)
                                Accessible.checked: chosen
                                Accessible.onPressAction: choose()
                                function choose() {
                                    KitHaptics.selection();
                                    builder.editor[optionRow.modelData.field] = index;
                                }
                                TapHandler {
                                    id: swatchTap
                                    onTapped: parent.choose()
                                }
                            }
                        }
                        Repeater {
                            model: optionRow.modelData.names
                            delegate: ChipView {
                                required property string modelData
                                required property int index
                                objectName: optionRow.modelData.field + "-" + index
                                title: modelData
                                selected: optionRow.current === index
                                tapAction: () => builder.editor[optionRow.modelData.field] = index
                            }
                        }
                    }
                }
            }
        }
    }
}
