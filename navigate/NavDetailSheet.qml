// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls.Basic as C
import Qt5Compat.GraphicalEffects as GE
import Quorvane.Ui
import Quorvane.Navigate

// The place detail sheet's content for the model's selection (a room, a search place, a
// canteen or a friend): a scrolling stack (padding 16 at the sides, 22 on top, 16 below,
// 14 apart) on the card colour (the parchment backdrop in that theme), unfolding in the
// parchment theme, with the close button at the top trailing corner. What it shows comes from
// `NavDetailContent`; the blocks are laid out here.
//
// Reports back through `guide(destination)` ("Guide me there"), `contentHeight(height)` (the
// padded stack, on first layout and every change) and `close()`. Look Around opens the
// screen's Look Around sheet at the place's point. `avatarView` and `canteenMenuView` are the
// program's avatar and day-menu views; without them the kit's initials circle and a stand-in.
Item {
    id: sheet
    objectName: "navDetailSheet"

    property var screen: null
    property Component avatarView: null
    property Component canteenMenuView: null

    readonly property var content: presenter.content
    readonly property string kind: content.kind !== undefined ? content.kind : ""
    readonly property real measuredHeight: stack.height

    signal guide(var destination)
    signal contentHeight(real height)
    signal close()

    implicitWidth: 390
    implicitHeight: stack.height

    onMeasuredHeightChanged: contentHeight(measuredHeight)
    Component.onCompleted: contentHeight(measuredHeight)

    function pillKind(name) {
        switch (name) {
        case "tint": return StatusPill.Tint;
        case "green": return StatusPill.Green;
        case "amber": return StatusPill.Amber;
        case "red": return StatusPill.Red;
        }
        return StatusPill.Neutral;
    }
    function list(key) {
        const value = content[key];
        return value !== undefined && value !== null ? value : [];
    }
    function text(key) {
        const value = content[key];
        return value !== undefined && value !== null ? String(value) : "";
    }

    NavDetailContent {
        id: presenter
        screen: sheet.screen
        shown: sheet.visible
    }

    Component {
        id: initialsAvatar
        // Decoration: the row or header beside it names the friend.
        InitialsAvatar { Accessible.ignored: true }
    }
    Component {
        id: menuStandIn
        CanteenMenuStandIn {}
    }

    Rectangle {
        objectName: "detailCardFill"
        anchors.fill: parent
        visible: !ThemeStore.marauder
        color: AppPalette.surface
    }
    AppBackground {
        objectName: "detailParchment"
        anchors.fill: parent
        visible: ThemeStore.marauder
    }

    FoldOut {
        objectName: "detailFold"
        anchors.fill: parent
        marauder: ThemeStore.marauder

        Flickable {
            id: flick
            objectName: "detailScroll"
            width: sheet.width
            height: sheet.height
            contentWidth: width
            contentHeight: stack.height
            clip: true
            // Content that fits leaves drags to the sheet, which moves between its heights.
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            C.ScrollIndicator.vertical: C.ScrollIndicator {}

            Column {
                id: stack
                objectName: "detailStack"
                x: 16
                width: flick.width - 32
                topPadding: 22
                bottomPadding: 16
                spacing: 14

                // Header: symbol, title and subtitle; or the friend's avatar and whereabouts.
                Row {
                    objectName: "detailHeader"
                    visible: sheet.kind !== "" && sheet.kind !== "friend"
                    width: parent.width - 44
                    spacing: 12
                    Rectangle {
                        width: 44
                        height: 44
                        radius: 22
                        color: AppPalette.accentSoft
                        AppIcon {
                            anchors.centerIn: parent
                            name: sheet.text("symbol")
                            size: 18
                            font.weight: Font.DemiBold
                            color: AppPalette.accentStrong
                        }
                    }
                    Column {
                        width: parent.width - 56
                        spacing: 3
                        ScreenTitle {
                            objectName: "detailTitle"
                            width: parent.width
                            text: sheet.text("title")
                            textFormat: Text.PlainText
                            elide: Text.ElideNone
                        }
                        Text {
                            objectName: "detailSubtitle"
                            width: parent.width
                            visible: text !== ""
                            text: sheet.text("subtitle")
                            textFormat: Text.PlainText
                            font: AppFonts.subheadline
                            color: AppPalette.textSecondary
                            wrapMode: Text.Wrap
                        }
                    }
                }

                Row {
                    objectName: "friendHeader"
                    visible: sheet.kind === "friend"
                    width: parent.width - 44
                    spacing: 14
                    Loader {
                        id: friendAvatar
                        width: 64
                        height: 64
                        anchors.verticalCenter: parent.verticalCenter
                        active: sheet.kind === "friend"
                        sourceComponent: sheet.avatarView !== null ? sheet.avatarView : initialsAvatar
                        onLoaded: applyAvatar()
                        function applyAvatar() {
                            if (!item)
                                return;
                            const record = sheet.content ? sheet.content["avatarOfUser"] : undefined;
                            const values = { name: sheet.text("friendName"), photoUrl: sheet.text("photoUrlOfUser"),
                                             size: 64, animated: true, pose: sheet.text("pose"),
                                             avatar: record !== undefined ? record : null };
                            for (const key in values)
                                if (item[key] !== undefined)
                                    item[key] = values[key];
                        }
                        Connections {
                            target: presenter
                            function onContentChanged() { friendAvatar.applyAvatar() }
                        }
                    }
                    Column {
                        width: parent.width - 78
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        ScreenTitle {
                            objectName: "friendTitle"
                            width: parent.width
                            text: sheet.text("title")
                            textFormat: Text.PlainText
                        }
                        Text {
                            objectName: "notSharing"
                            visible: content.sharing === false
                            width: parent.width
                            text: "Not sharing right now"
                            textFormat: Text.PlainText
                            font: AppFonts.footnote
                            color: AppPalette.textSecondary
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Text {
                            objectName: "friendPlace"
                            visible: content.sharing === true
                            width: parent.width
                            text: sheet.text("placeLine")
                            textFormat: Text.PlainText
                            font: AppFonts.subheadline
                            color: AppPalette.textSecondary
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Text {
                            objectName: "friendUpdated"
                            visible: content.sharing === true
                            width: parent.width
                            text: sheet.text("updated")
                            textFormat: Text.PlainText
                            font: AppFonts.footnote
                            color: AppPalette.textSecondary
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }

                // The room's photo, when it has a code.
                RoomPhotoView {
                    objectName: "roomPhotoView"
                    width: parent.width
                    screen: sheet.screen
                    code: sheet.kind === "unit" ? sheet.text("photoCode") : ""
                }

                // Floor, occupancy and "Free until" (rooms); the floor (places); open or closed.
                Flow {
                    objectName: "detailPills"
                    visible: sheet.list("pills").length > 0
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: sheet.list("pills")
                        StatusPill {
                            required property var modelData
                            text: modelData.text
                            kind: sheet.pillKind(modelData.kind)
                            systemImage: modelData.symbol
                        }
                    }
                }

                // The occupancy summary and how fresh its Wi-Fi data are.
                Column {
                    objectName: "occupancyDetail"
                    readonly property var pill: content.summaryPill
                    visible: pill !== undefined && pill.text !== undefined
                    width: parent.width
                    spacing: 2
                    StatusPill {
                        text: parent.pill && parent.pill.text ? parent.pill.text : ""
                        systemImage: parent.pill && parent.pill.symbol ? parent.pill.symbol : ""
                        kind: StatusPill.Neutral
                    }
                    Text {
                        objectName: "liveLine"
                        visible: text !== ""
                        text: sheet.text("liveLine")
                        textFormat: Text.PlainText
                        font: AppFonts.caption
                        color: AppPalette.textSecondary
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                // The canteen's photo (or one of today's dishes), with its credit.
                Item {
                    objectName: "canteenPhoto"
                    visible: sheet.kind === "canteen" && sheet.text("photoUrl") !== ""
                    width: parent.width
                    height: visible ? Number(content.photoHeight) : 0
                    Accessible.role: Accessible.Graphic
                    Accessible.name: sheet.text("photoName")
                    RemoteImage {
                        id: canteenPicture
                        anchors.fill: parent
                        url: parent.visible ? sheet.text("photoUrl") : ""
                        placeholderSymbol: sheet.text("photoPlaceholder")
                        Accessible.ignored: true
                        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                        layer.effect: GE.OpacityMask {
                            maskSource: Rectangle {
                                width: canteenPicture.width
                                height: canteenPicture.height
                                radius: 16
                            }
                        }
                    }
                    Rectangle {
                        objectName: "photoCredit"
                        visible: sheet.text("photoCredit") !== ""
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 8
                        width: creditText.implicitWidth + 12
                        height: creditText.implicitHeight + 6
                        radius: height / 2
                        color: Qt.rgba(0, 0, 0, 0.45)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: creditText.text
                        Text {
                            id: creditText
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, canteenPicture.width - 28)
                            text: sheet.text("photoCredit")
                            textFormat: Text.PlainText
                            font: AppFonts.caption
                            color: "white"
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            Accessible.ignored: true
                        }
                    }
                }

                // Facts: seats, area, address, floors, hours, the walk.
                Column {
                    objectName: "detailFacts"
                    visible: sheet.list("facts").length > 0
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: sheet.list("facts")
                        Row {
                            required property var modelData
                            width: parent.width
                            spacing: 10
                            Accessible.role: Accessible.StaticText
                            Accessible.name: modelData.text
                            AppIcon {
                                width: 20
                                anchors.verticalCenter: parent.verticalCenter
                                name: modelData.symbol
                                size: 15
                                color: AppPalette.textSecondary
                            }
                            Text {
                                width: parent.width - 30
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.text
                                textFormat: Text.PlainText
                                font: AppFonts.subheadline
                                color: AppPalette.textPrimary
                                wrapMode: Text.Wrap
                                Accessible.ignored: true
                            }
                        }
                    }
                }

                // "Guide me there" and Look Around.
                Item {
                    objectName: "detailActions"
                    visible: content.showActions === true
                    width: parent.width
                    height: actionsRow.height + 4
                    Row {
                        id: actionsRow
                        y: 4
                        width: parent.width
                        spacing: 10
                        readonly property bool lookAroundShown: content.offersLookAround === true
                                                                && content.hasLookAround === true
                        GuideMeButton {
                            id: guideButton
                            width: parent.width - (lookAround.visible ? lookAround.width + 10 : 0)
                            anchors.verticalCenter: parent.verticalCenter
                            label: "Guide me there"
                            action: function () { sheet.guide(content.destination) }
                            hint: "Plans a route to this place"
                        }
                        SecondaryButton {
                            id: lookAround
                            visible: actionsRow.lookAroundShown
                            anchors.verticalCenter: parent.verticalCenter
                            focusPolicy: Qt.NoFocus
                            contentItem: AppIcon {
                                name: "binoculars.fill"
                                size: 17
                                color: AppPalette.accentStrong
                            }
                            Accessible.role: Accessible.Button
                            Accessible.name: "Look Around"
                            Accessible.description: "Shows the place at street level"
                            onClicked: if (sheet.screen) sheet.screen.openLookAround(content.lookAroundLon, content.lookAroundLat)
                        }
                    }
                }

                FriendsHereView {
                    objectName: "friendsHere"
                    width: parent.width
                    friends: sheet.kind === "canteen" ? sheet.list("friendsHere") : []
                    avatarView: sheet.avatarView
                }

                Loader {
                    objectName: "canteenMenu"
                    width: parent.width
                    active: sheet.kind === "canteen"
                    visible: active
                    sourceComponent: sheet.canteenMenuView !== null ? sheet.canteenMenuView : menuStandIn
                    onLoaded: if (item.canteen !== undefined) item.canteen = Qt.binding(function () { return content.canteen })
                }
            }
        }
    }

    // Close, at the top trailing corner: a 30-point circle inside a 44-point touch area.
    PressableButton {
        objectName: "detailClose"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 5
        anchors.rightMargin: 9
        implicitWidth: 44
        implicitHeight: 44
        focusPolicy: Qt.NoFocus
        contentItem: Item {
            Rectangle {
                anchors.centerIn: parent
                width: 30
                height: 30
                radius: 15
                color: AppPalette.surfaceSunken
            }
            AppIcon {
                anchors.centerIn: parent
                name: "xmark"
                size: 13
                font.bold: true
                color: AppPalette.textSecondary
            }
        }
        Accessible.role: Accessible.Button
        Accessible.name: "Close"
        Accessible.description: "Closes the place's details"
        onClicked: sheet.close()
    }
}
