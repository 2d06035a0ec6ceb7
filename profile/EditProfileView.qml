// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import Quorvane.Ui

// The edit sheet: the display name, whether username search finds the account, and the
// avatar editor. "Save" commits the avatar and sends it with the name and the switch; "Cancel" closes
// (a running save still completes). The model decides; this lays out.
Item {
    id: edit
    objectName: "editProfileView"

    required property var model
    signal closeRequested()

    Connections {
        target: edit.model
        function onSaved() { edit.closeRequested() }
    }

    Item {
        id: bar
        width: parent.width
        height: 52
        Text {
            objectName: "editCancel"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Cancel")
            textFormat: Text.PlainText
            font: AppFonts.body
            color: AppPalette.accentStrong
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: edit.closeRequested()
            TapHandler {
                onTapped: edit.closeRequested()
            }
        }
        Text {
            objectName: "editTitle"
            anchors.centerIn: parent
            text: qsTr("Edit profile")
            textFormat: Text.PlainText
            font: AppFonts.scaled(AppFonts.textFamily, 17, Font.DemiBold)
            color: AppPalette.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            objectName: "editSave"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: edit.model.busy ? qsTr("Saving\u2026") : qsTr("Save")
            textFormat: Text.PlainText
            font: AppFonts.scaled(AppFonts.textFamily, 17, Font.DemiBold)
            color: AppPalette.accentStrong
            opacity: edit.model.busy ? 0.5 : 1
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: edit.model.save()
            TapHandler {
                enabled: !edit.model.busy
                onTapped: edit.model.save()
            }
        }
    }

    Flickable {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: form.height + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: form
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 18

            ErrorPill {
                objectName: "editError"
                visible: edit.model.error !== ""
                width: parent.width
                message: edit.model.error
            }
            Column {
                width: parent.width
                spacing: 8
                Text {
                    text: qsTr("Display name")
                    textFormat: Text.PlainText
                    font: AppFonts.captionLabel
                    color: AppPalette.textSecondary
                }
                T.TextField {
                    id: nameField
                    objectName: "displayNameField"
                    width: parent.width
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 13
                    bottomPadding: 13
                    implicitHeight: contentHeight + topPadding + bottomPadding
                    text: edit.model.displayName
                    onTextEdited: edit.model.displayName = text
                    placeholderText: edit.model.namePlaceholder
                    placeholderTextColor: AppPalette.textSecondary
                    font: AppFonts.scaled(AppFonts.textFamily, 17, Font.DemiBold)
                    color: AppPalette.textPrimary
                    selectionColor: AppPalette.accent
                    selectedTextColor: AppPalette.onAccent
                    Accessible.name: qsTr("Display name")
                    background: Rectangle {
                        radius: height / 2
                        color: AppPalette.surface
                        border.width: AppPalette.dark ? 1 : 0
                        border.color: AppPalette.hairline
                    }
                    Text {
                        // Qt's text field draws no placeholder of its own.
                        x: nameField.leftPadding
                        y: nameField.topPadding
                        visible: nameField.text === "" && !nameField.activeFocus
                        text: nameField.placeholderText
                        font: nameField.font
                        color: nameField.placeholderTextColor
                    }
                }
            }
            CardSurface {
                width: parent.width
                padding: 0
                ProfileToggleRow {
                    id: findable
                    objectName: "discoverableSwitch"
                    width: parent.width
                    symbol: "magnifyingglass"
                    title: qsTr("Findable by username search")
                    subtitle: qsTr("Off: only people with your invite link or QR can add you.")
                    on: edit.model.discoverable
                    onFlipped: wanted => edit.model.discoverable = wanted
                }
            }
            ScreenTitle {
                text: qsTr("Avatar")
            }
            CardSurface {
                width: parent.width
                AvatarEditorView {
                    width: parent.width
                    editor: edit.model.editor
                    name: edit.model.avatarName
                }
            }
        }
    }
}
