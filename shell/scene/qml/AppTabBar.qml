// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import Quorvane.Ui
import Quorvane.Shell

// The tab bar on a glass capsule: socials, navigate, schedule. A tap on another tab plays the
// selection haptic and selects it; a tap on the selected tab does nothing. In the parchment
// theme titles are set in the serif and the selected tab is underlined by a quill stroke that
// draws itself in.
Item {
    id: bar

    readonly property bool parchment: ThemeStore.marauder
    readonly property var tabs: [
        { key: "socials", title: "Socials", symbol: "person.2.fill" },
        { key: "navigate", title: "Navigate", symbol: "map.fill" },
        { key: "schedule", title: "Schedule", symbol: "calendar" }
    ]

    implicitHeight: capsule.height + 6

    GlassCapsule {
        id: capsule
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        height: buttons.implicitHeight + 4

        // Placed by index rather than by a Row, so the buttons sit where they belong from the
        // first frame on (a Row places its children only at the next polish).
        Item {
            id: buttons
            implicitHeight: childrenRect.height
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            anchors.topMargin: 2
            anchors.bottomMargin: 2

            Repeater {
                model: bar.tabs
                T.AbstractButton {
                    id: button
                    required property var modelData
                    required property int index
                    readonly property bool selected: ShellApp.selectedTab === modelData.key
                    readonly property color ink: selected ? AppPalette.accentStrong
                        : bar.parchment ? AppPalette.textSecondary : AppPalette.textTertiary
                    objectName: "tab-" + modelData.key
                    x: index * width
                    width: buttons.width / bar.tabs.length
                    implicitHeight: column.implicitHeight + 12
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData.title
                    Accessible.selected: selected
                    onClicked: {
                        if (selected)
                            return;
                        KitHaptics.selection();
                        ShellApp.selectedTab = modelData.key;
                    }

                    contentItem: Item {}
                    Column {
                        id: column
                        y: 8
                        width: parent.width
                        spacing: 3
                        AppIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            height: 24
                            name: button.modelData.symbol
                            size: 20
                            color: button.ink
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: button.modelData.title
                            textFormat: Text.PlainText
                            color: button.ink
                            font.family: bar.parchment ? AppFonts.serifFamily : AppFonts.textFamily
                            font.weight: bar.parchment ? Font.Normal : Font.DemiBold
                            font.pixelSize: (bar.parchment ? 13 : 11) * AppFonts.textScale
                            Accessible.ignored: true
                        }
                        QuillStroke {
                            objectName: "quill"
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: bar.parchment
                            width: 36
                            height: 5
                            color: AppPalette.accent
                            lineWidth: 2
                            trimEnd: button.selected ? 1 : 0
                            Behavior on trimEnd { NumberAnimation { duration: 350; easing.type: Easing.OutQuad } }
                        }
                    }
                }
            }
        }
    }
}
