// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls as C
import Quorvane.Ui

// One friend's page, pushed onto the socials stack: who the friend is, where they are as far as
// they share it, their week on campus as this phone worked it out, the groups together, the
// switch that shares the user's position with them, and "Remove friend" behind a confirmation.
// `model` (a `FriendDetailModel`) holds every value; the page only lays them out. It pops itself
// once the friend is removed; a failed removal stays with its error above the content.
Item {
    id: page
    objectName: "friendDetailPage"

    property QtObject model: null
    property Component avatarView: null
    /// The week's bar chart (inputs `days`, `title`, `model`); none: a plain stand-in.
    property Component weekHoursBars: null
    property bool confirmRemove: false
    readonly property string title: model ? model.shownName : ""

    // The age rows count only while the page is on top of its stack.
    Binding {
        target: page.model
        property: "showing"
        value: page.C.StackView.status === C.StackView.Active && page.visible
        when: page.model !== null
    }
    Connections {
        target: page.model
        function onRemoved() {
            if (page.C.StackView.view)
                page.C.StackView.view.pop()
        }
    }

    AppBackground { anchors.fill: parent }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentHeight: content.height + 32
        boundsBehavior: Flickable.DragOverBounds

        Column {
            id: content
            x: 16
            y: 8
            width: scroll.width - 32
            spacing: 18

            Row {
                spacing: 8
                PressableButton {
                    objectName: "friendBack"
                    width: 44
                    height: 44
                    Accessible.name: qsTr("Back")
                    onClicked: if (page.C.StackView.view) page.C.StackView.view.pop()
                    AppIcon { anchors.centerIn: parent; name: "chevron.left"; size: 20; color: AppPalette.accent }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.title
                    textFormat: Text.PlainText
                    font: AppFonts.subheadline
                    color: AppPalette.textPrimary
                    elide: Text.ElideRight
                    width: content.width - 52
                }
            }

            ErrorPill {
                objectName: "removeError"
                width: parent.width
                visible: page.model !== null && page.model.removeError !== ""
                message: page.model ? page.model.removeError : ""
            }

            // ---- header ----
            CardSurface {
                width: parent.width
                Row {
                    spacing: 14
                    topPadding: 4
                    bottomPadding: 4
                    Accessible.role: Accessible.StaticText
                    Accessible.name: page.title + ", @" + (page.model ? page.model.handle.slice(1) : "")
                    Loader {
                        id: avatarLoader
                        width: 64
                        height: 64
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: page.avatarView ? page.avatarView : initials
                        onLoaded: {
                            if (item.hasOwnProperty("name")) item.name = Qt.binding(() => page.title)
                            if (item.hasOwnProperty("size")) item.size = 64
                            if (item.hasOwnProperty("animated")) item.animated = true
                            if (item.hasOwnProperty("pose")) item.pose = Qt.binding(() => page.model ? page.model.pose : "idle")
                        }
                    }
                    Component { id: initials; InitialsAvatar {} }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        width: content.width - 28 - 64 - 14
                        ScreenTitle {
                            objectName: "friendName"
                            width: parent.width
                            text: page.title
                            textFormat: Text.PlainText
                        }
                        Text {
                            objectName: "friendHandle"
                            width: parent.width
                            text: page.model ? page.model.handle : ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font: AppFonts.footnote
                            color: AppPalette.textSecondary
                        }
                    }
                }
            }

            // ---- location ----
            Column {
                width: parent.width
                spacing: 6
                SectionHeader { width: parent.width; title: qsTr("Location") }
                CardSurface {
                    width: parent.width
                    Column {
                        width: parent.width
                        spacing: 10
                        Row {
                            spacing: 10
                            AppIcon {
                                name: page.model && page.model.locationState === "fresh" ? "location.fill" : "location.slash"
                                size: 18
                                color: page.model && page.model.locationState === "fresh" ? AppPalette.accent : AppPalette.textSecondary
                            }
                            Text {
                                objectName: "friendPlace"
                                width: content.width - 28 - 28
                                text: page.model ? page.model.placeText : ""
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: AppFonts.body
                                color: page.model && page.model.locationState === "fresh" ? AppPalette.textPrimary : AppPalette.textSecondary
                            }
                        }
                        Text {
                            objectName: "friendAge"
                            visible: text !== ""
                            text: page.model ? page.model.ageText : ""
                            textFormat: Text.PlainText
                            font: AppFonts.footnote
                            color: AppPalette.textSecondary
                        }
                        ThemedDivider { width: parent.width }
                        Item {
                            width: parent.width
                            height: Math.max(shareLabel.implicitHeight, shareSwitch.implicitHeight)
                            Text {
                                id: shareLabel
                                width: parent.width - shareSwitch.width - 8
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("Share my location with %1").arg(page.title)
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: AppFonts.body
                                color: AppPalette.textPrimary
                            }
                            AccentSwitch {
                                id: shareSwitch
                                objectName: "friendShareSwitch"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                enabled: page.model !== null && page.model.sharingEnabled
                                checked: page.model !== null && page.model.shared
                                Accessible.name: shareLabel.text
                                onToggled: {
                                    const wanted = checked
                                    checked = Qt.binding(() => page.model !== null && page.model.shared)
                                    page.model.setShared(wanted)
                                }
                            }
                        }
                    }
                }
            }

            // ---- stats ----
            Column {
                width: parent.width
                spacing: 6
                SectionHeader { width: parent.width; title: qsTr("Stats") }
                CardSurface {
                    width: parent.width
                    Column {
                        width: parent.width
                        spacing: 10
                        // The week chart: the tab's `weekHoursBars` when it has one, else a
                        // plain stand-in. Either gets `days`, `title` and `model`.
                        Loader {
                            id: weekChart
                            objectName: "friendWeekChart"
                            width: parent.width
                            visible: page.model !== null && page.model.chart
                            active: visible
                            sourceComponent: page.weekHoursBars ? page.weekHoursBars : plainBars
                            onLoaded: {
                                item.title = qsTr("Seen on campus this week")
                                item.days = Qt.binding(() => page.model ? page.model.chartDays : [])
                                item.model = Qt.binding(() => page.model)
                            }
                        }
                        FriendStatRow { objectName: "statWeek"; symbol: "clock"; label: qsTr("Seen on campus this week"); value: page.model ? page.model.weekTotal : "" }
                        FriendStatRow { objectName: "statBuilding"; symbol: "mappin.and.ellipse"; label: qsTr("Usual building"); value: page.model ? page.model.usualBuilding : "" }
                        FriendStatRow { objectName: "statLongest"; symbol: "sun.max"; label: qsTr("Longest day"); value: page.model ? page.model.longestDay : "" }
                        FriendStatRow { objectName: "statGroups"; symbol: "person.3"; label: qsTr("Groups together"); value: page.model ? page.model.groups : "" }
                    }
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: qsTr("Worked out on this phone from what %1 shares with you. Never uploaded.").arg(page.title)
                    textFormat: Text.PlainText
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                }
            }

            SecondaryButton {
                objectName: "removeFriendButton"
                width: parent.width
                fullWidth: true
                text: qsTr("Remove friend")
                enabled: page.model !== null && !page.model.removing
                onClicked: page.confirmRemove = true
            }
        }
    }

    Component {
        id: plainBars
        // Seven bars 92 high, 8 apart, each with its day's label, under the title.
        Column {
            id: standIn
            property var days: []
            property string title
            property QtObject model: null
            spacing: 4
            Text {
                text: standIn.title
                textFormat: Text.PlainText
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
            Row {
                id: plainRow
                width: standIn.width
                spacing: 8
                Repeater {
                    model: standIn.days
                    Column {
                        required property var modelData
                        width: (plainRow.width - 6 * 8) / 7
                        spacing: 4
                        Item {
                            width: parent.width
                            height: 92
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                radius: 3
                                color: AppPalette.accent
                                height: Math.max(2, 92 * Math.min(1, modelData.hours / 10))
                            }
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: modelData.shortLabel
                            textFormat: Text.PlainText
                            font: AppFonts.caption
                            color: AppPalette.textSecondary
                        }
                    }
                }
            }
        }
    }

    ConfirmationDialog {
        objectName: "removeFriendDialog"
        open: page.confirmRemove
        title: qsTr("Remove %1?").arg(page.title)
        confirmText: qsTr("Remove")
        onConfirmed: {
            page.confirmRemove = false
            page.model.remove()
        }
        onCancelled: page.confirmRemove = false
    }
}
