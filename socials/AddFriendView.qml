// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Socials

// The add-a-friend page: "Add a friend" with "Done", then on one scrolling page the invite card
// (the own code, "Scan a code", "Share link", the last success), the username search with its
// hits, the e-mail invite and the last failure. All state lives in `model` (an `AddFriendModel`);
// `done` asks the presenter to close the page. `avatarView` draws the hits' avatars.
Item {
    id: page
    objectName: "addFriendView"

    property QtObject model: null
    property Component avatarView: null
    signal done()

    AppBackground { anchors.fill: parent }

    Item {
        id: bar
        width: parent.width
        height: 48
        Text {
            anchors.centerIn: parent
            text: qsTr("Add a friend")
            textFormat: Text.PlainText
            font.family: AppFonts.body.family
            font.pixelSize: AppFonts.body.pixelSize
            font.weight: Font.DemiBold
            color: AppPalette.textPrimary
        }
        Text {
            objectName: "addFriendDone"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Done")
            textFormat: Text.PlainText
            font.family: AppFonts.body.family
            font.pixelSize: AppFonts.body.pixelSize
            font.weight: Font.DemiBold
            color: AppPalette.accent
            Accessible.role: Accessible.Button
            Accessible.name: text
            MouseArea {
                anchors.fill: parent
                anchors.margins: -10
                onClicked: page.done()
            }
        }
    }

    Flickable {
        id: scroll
        objectName: "addFriendScroll"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: column.height + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: 16
            width: scroll.width - 32
            spacing: 14

            // ---- the own invite ----
            CardSurface {
                objectName: "inviteCard"
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 12
                    Rectangle {
                        objectName: "inviteCode"
                        visible: page.model && page.model.inviteURL !== ""
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(220, parent.width)
                        height: width
                        radius: 12
                        color: "white"
                        FriendQRCodeView {
                            anchors.fill: parent
                            anchors.margins: 14
                            content: page.model ? page.model.inviteURL : ""
                        }
                    }
                    Rectangle {
                        objectName: "inviteCodeLoading"
                        visible: !page.model || page.model.inviteURL === ""
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 180
                        height: 180
                        radius: 12
                        color: AppPalette.surfaceSunken
                        clip: true
                        Shimmer { anchors.fill: parent }
                    }
                    Text {
                        objectName: "inviteHandle"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: page.model ? page.model.handle : "@"
                        textFormat: Text.PlainText
                        font.family: AppFonts.body.family
                        font.pixelSize: AppFonts.body.pixelSize
                        font.weight: Font.DemiBold
                        color: AppPalette.textPrimary
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: qsTr("Let a friend scan this, or send them the link.")
                        textFormat: Text.PlainText
                        font: AppFonts.footnote
                        color: AppPalette.textSecondary
                    }
                    Flow {
                        id: inviteButtons
                        // Side by side when both fit, else one above the other.
                        readonly property bool fits: scanButton.implicitWidth + 8 + shareButton.implicitWidth <= parent.width
                        width: fits || !shareButton.visible ? scanButton.implicitWidth + (shareButton.visible ? 8 + shareButton.implicitWidth : 0)
                                                           : Math.max(scanButton.implicitWidth, shareButton.implicitWidth)
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 8
                        SymbolSecondaryButton {
                            id: scanButton
                            objectName: "scanCode"
                            text: qsTr("Scan a code")
                            symbol: "qrcode.viewfinder"
                            onClicked: page.model.startScan()
                        }
                        SymbolSecondaryButton {
                            id: shareButton
                            objectName: "shareLink"
                            visible: page.model && page.model.inviteURL !== ""
                            text: qsTr("Share link")
                            symbol: "square.and.arrow.up"
                            onClicked: page.model.shareLink()
                        }
                    }
                    Text {
                        objectName: "addFriendNote"
                        visible: text !== ""
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: page.model ? page.model.note : ""
                        textFormat: Text.PlainText
                        font.family: AppFonts.footnote.family
                        font.pixelSize: AppFonts.footnote.pixelSize
                        font.weight: Font.DemiBold
                        color: AppPalette.success
                    }
                }
            }

            // ---- by username ----
            CardSurface {
                objectName: "usernameCard"
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 10
                    Text {
                        text: qsTr("By username")
                        textFormat: Text.PlainText
                        font.family: AppFonts.body.family
                        font.pixelSize: AppFonts.body.pixelSize
                        font.weight: Font.DemiBold
                        color: AppPalette.textPrimary
                    }
                    SearchFieldCapsule {
                        objectName: "usernameField"
                        width: parent.width
                        symbol: "magnifyingglass"
                        placeholder: qsTr("Search username")
                        text: page.model ? page.model.query : ""
                        input.onTextEdited: page.model.query = input.text
                        onSubmitted: page.model.runSearch()
                    }
                    Repeater {
                        model: page.model && page.model.searchState === "placeholder" ? 2 : 0
                        Row {
                            objectName: "searchPlaceholder"
                            spacing: 12
                            Accessible.name: qsTr("Searching")
                            SkeletonBlock {
                                anchors.verticalCenter: parent.verticalCenter
                                blockWidth: 36
                                blockHeight: 36
                                radius: 18
                                width: 36
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 4
                                SkeletonBlock { blockWidth: 140; blockHeight: 14; radius: 7; width: 140 }
                                SkeletonBlock { blockWidth: 90; blockHeight: 11; radius: 7; width: 90 }
                            }
                        }
                    }
                    Repeater {
                        model: page.model && page.model.searchState === "results" ? page.model.results : []
                        Item {
                            id: hit
                            required property var modelData
                            objectName: "searchHit_" + modelData.username
                            width: parent.width
                            height: Math.max(identity.implicitHeight, trailing.height)
                            FriendIdentity {
                                id: identity
                                anchors.left: parent.left
                                anchors.right: trailing.left
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                name: hit.modelData.name
                                handle: hit.modelData.handle
                                avatar: hit.modelData.avatar
                                photoUrl: hit.modelData.photoUrl
                                size: 36
                                avatarView: page.avatarView
                            }
                            Item {
                                id: trailing
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                width: hit.modelData.isFriend ? pill.implicitWidth : addButton.implicitWidth
                                height: hit.modelData.isFriend ? pill.implicitHeight : addButton.implicitHeight
                                StatusPill {
                                    id: pill
                                    objectName: "friendPill"
                                    visible: hit.modelData.isFriend
                                    text: qsTr("Friend")
                                    kind: StatusPill.Green
                                    systemImage: "checkmark"
                                }
                                SecondaryButton {
                                    id: addButton
                                    objectName: "addButton"
                                    visible: !hit.modelData.isFriend
                                    text: qsTr("Add")
                                    Accessible.name: qsTr("Add") + " @" + hit.modelData.username
                                    onClicked: page.model.add(hit.modelData.id)
                                }
                            }
                        }
                    }
                    Text {
                        objectName: "nobodyFound"
                        visible: page.model && page.model.searchState === "nobody"
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: qsTr("Nobody found. Usernames are exact \u2014 or send them the link above.")
                        textFormat: Text.PlainText
                        font: AppFonts.footnote
                        color: AppPalette.textSecondary
                    }
                }
            }

            // ---- by e-mail ----
            CardSurface {
                objectName: "emailCard"
                width: parent.width
                Column {
                    width: parent.width
                    spacing: 10
                    Text {
                        text: qsTr("By QHV email")
                        textFormat: Text.PlainText
                        font.family: AppFonts.body.family
                        font.pixelSize: AppFonts.body.pixelSize
                        font.weight: Font.DemiBold
                        color: AppPalette.textPrimary
                    }
                    SearchFieldCapsule {
                        objectName: "emailField"
                        width: parent.width
                        symbol: "envelope"
                        placeholder: page.model ? page.model.emailPlaceholder : ""
                        text: page.model ? page.model.email : ""
                        input.inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                        input.onTextEdited: page.model.email = input.text
                        onSubmitted: page.model.emailInvite()
                    }
                    SymbolSecondaryButton {
                        objectName: "emailInvite"
                        text: qsTr("Email the invite")
                        symbol: "paperplane.fill"
                        enabled: page.model && page.model.canEmail
                        onClicked: page.model.emailInvite()
                    }
                    Text {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: qsTr("We open your mail app with the invite link. QHV addresses aren't verified accounts \u2014 the link is what adds the friend.")
                        textFormat: Text.PlainText
                        font: AppFonts.footnote
                        color: AppPalette.textSecondary
                    }
                }
            }

            ErrorPill {
                objectName: "addFriendError"
                visible: page.model && page.model.error !== ""
                width: parent.width
                message: page.model ? page.model.error : ""
            }
        }
    }
}
