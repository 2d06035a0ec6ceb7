// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Navigate

// The floor switcher: a narrow column of floor chips on the glass capsule, one per level in the
// given order ({id, name}); the shown level filled with the accent gradient, the `highlighted`
// ids tinted. A tap calls `select(levelId)`; the switcher never changes `selected` itself.
// With more floors than fit the column scrolls; the selected chip is brought to the middle when
// first shown (at once) and whenever `selected` names a new level (animated).
Item {
    id: switcher

    property var levels: []
    property string selected: ""
    property var highlighted: []
    signal select(string levelId)

    readonly property int count: levels ? levels.length : 0

    implicitWidth: 46
    implicitHeight: NavFloorChips.height(count)
    width: implicitWidth
    height: implicitHeight

    GlassCapsule {
        anchors.fill: parent
    }

    Flickable {
        id: scroller
        objectName: "floorScroller"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: chips.height + 3
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick

        Behavior on contentY {
            id: scrollAnimation
            enabled: false
            NumberAnimation { duration: SystemPrefs.reduceMotion ? 0 : 250; easing.type: Easing.InOutQuad }
        }

        Column {
            id: chips
            x: 3
            y: 3
            spacing: 2
            bottomPadding: 3

            Repeater {
                model: switcher.levels
                PressableButton {
                    id: chip
                    required property var modelData
                    readonly property string chipState: NavFloorChips.chipState(
                        modelData.id === switcher.selected, switcher.highlighted.indexOf(modelData.id) >= 0)
                    objectName: "floorChip_" + modelData.id
                    implicitWidth: 40
                    implicitHeight: 36
                    focusPolicy: Qt.NoFocus
                    background: Item {
                        Rectangle {
                            anchors.fill: parent
                            radius: height / 2
                            visible: chip.chipState === "highlighted"
                            color: AppPalette.accentSoft
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: height / 2
                            visible: chip.chipState === "selected"
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0; color: AppPalette.accentBright }
                                GradientStop { position: 1; color: AppPalette.accent }
                            }
                        }
                    }
                    contentItem: Text {
                        text: chip.modelData.name
                        textFormat: Text.PlainText
                        font.family: AppFonts.subheadline.family
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 10 // 0.7 of 14
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        leftPadding: 3
                        rightPadding: 3
                        color: chip.chipState === "selected" ? AppPalette.onAccent
                             : chip.chipState === "highlighted" ? AppPalette.accentStrong : AppPalette.textPrimary
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Floor ") + modelData.name
                    Accessible.description: qsTr("Shows this floor on the map")
                    Accessible.selected: chipState === "selected"
                    onClicked: switcher.select(modelData.id)
                }
            }
        }
    }

    // The chip of `levelId` to the vertical middle, as far as the column scrolls; false when no
    // chip has that id. Sizes come from the levels themselves: the count, the column and the
    // switcher follow a new list of levels only after the next layout, and a scroll worked out
    // from the last building's longer column would stay past the end of a shorter one.
    function centre(levelId, animated) {
        var n = levels ? levels.length : 0
        for (var i = 0; i < n; ++i) {
            if (levels[i].id !== levelId)
                continue
            var middle = 3 + i * 38 + 18
            var view = NavFloorChips.height(n)
            var top = Math.max(0, Math.min(middle - view / 2, 38 * n + 4 - view))
            scrollAnimation.enabled = animated
            scroller.contentY = top
            scrollAnimation.enabled = false
            return true
        }
        return false
    }
    // Without the selected chip among the new levels: kept, but within the new column.
    function clampScroll() {
        var n = levels ? levels.length : 0
        scroller.contentY = Math.max(0, Math.min(scroller.contentY, 38 * n + 4 - NavFloorChips.height(n)))
    }

    onSelectedChanged: if (selected !== "") centre(selected, true)
    onLevelsChanged: if (!centre(selected, false)) clampScroll()
    Component.onCompleted: if (selected !== "") centre(selected, false)
}
