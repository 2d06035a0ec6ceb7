// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Socials

// The group editor's content inside its sheet: Cancel, the title and Save on top; the name; the
// members to tick; "Add a friend…"; for an existing group its share switch; the last failure;
// "Delete group" behind a confirmation. `model` (a `GroupEditorModel`) holds every value and
// sends every write; `closed` asks the presenter to close the sheet (Cancel, or the model's
// `finished`, whose `deleted` it passes on).
Item {
    id: editor
    objectName: "groupEditorView"

    property QtObject model: null
    property Component avatarView: null
    property bool confirmDelete: false
    readonly property bool isEdit: model !== null && model.isEdit

    signal closed(bool deleted)
    signal addFriendRequested()

    Connections {
        target: editor.model
        function onFinished(deleted) { editor.closed(deleted) }
    }

    Rectangle { anchors.fill: parent; color: AppPalette.background }

    // ---- the bar: Cancel, the title, Save ----
    Item {
        id: bar
        width: parent.width
        height: 52
        PressableButton {
            objectName: "editorCancel"
            x: 8
            width: cancelText.implicitWidth + 16
            height: 44
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: cancelText.text
            onClicked: editor.closed(false)
            Text {
                id: cancelText
                anchors.centerIn: parent
                text: qsTr("Cancel")
                font: AppFonts.body
                color: AppPalette.accentDeep
            }
        }
        Text {
            objectName: "editorTitle"
            anchors.centerIn: parent
            text: editor.isEdit ? qsTr("Edit group") : qsTr("New group")
            font: AppFonts.subheadline
            color: AppPalette.textPrimary
        }
        PressableButton {
            objectName: "editorSave"
            anchors.right: parent.right
            anchors.rightMargin: 8
            width: saveText.implicitWidth + 16
            height: 44
            anchors.verticalCenter: parent.verticalCenter
            enabled: editor.model !== null && editor.model.canSave
            Accessible.name: saveText.text
            onClicked: editor.model.save()
            Text {
                id: saveText
                anchors.centerIn: parent
                text: editor.model && editor.model.saving ? qsTr("Saving…") : qsTr("Save")
                font.family: AppFonts.body.family
                font.pixelSize: AppFonts.body.pixelSize
                font.weight: Font.DemiBold
                color: parent.enabled ? AppPalette.accentDeep : AppPalette.textTertiary
            }
        }
    }

    Flickable {
        id: scroll
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: content.height + 32
        clip: true
        boundsBehavior: Flickable.DragOverBounds

        Column {
            id: content
            x: 16
            y: 8
            width: scroll.width - 32
            spacing: 18

            // ---- name ----
            CardSurface {
                width: parent.width
                TextInput {
                    id: nameInput
                    objectName: "groupNameField"
                    width: content.width - 28
                    text: editor.model ? editor.model.name : ""
                    onTextEdited: editor.model.name = text
                    font.family: AppFonts.subheadline.family
                    font.pixelSize: AppFonts.body.pixelSize + 1
                    font.weight: Font.DemiBold
                    color: AppPalette.textPrimary
                    selectByMouse: true
                    clip: true
                    inputMethodHints: Qt.ImhNone
                    Accessible.name: qsTr("Group name")
                    Text {
                        anchors.fill: parent
                        visible: nameInput.text === "" && !nameInput.activeFocus
                        text: qsTr("Group name")
                        font: nameInput.font
                        color: AppPalette.textTertiary
                    }
                }
            }

            // ---- members ----
            Column {
                width: parent.width
                spacing: 6
                SectionHeader { width: parent.width; title: qsTr("Members") }
                CardSurface {
                    width: parent.width
                    Column {
                        width: content.width - 28
                        spacing: 0
                        Text {
                            objectName: "membersHint"
                            width: parent.width
                            visible: editor.model !== null && editor.model.candidates.length === 0
                            text: qsTr("Add a friend first, then tick them here.")
                            wrapMode: Text.Wrap
                            font: AppFonts.footnote
                            color: AppPalette.textSecondary
                        }
                        Repeater {
                            objectName: "memberRows"
                            model: editor.model ? editor.model.candidates : []
                            delegate: PressableButton {
                                id: memberRow
                                required property var modelData
                                required property int index
                                objectName: "memberRow_" + modelData.id
                                width: content.width - 28
                                height: 56
                                Accessible.name: modelData.name
                                Accessible.checkable: true
                                Accessible.checked: modelData.selected
                                onClicked: editor.model.toggle(modelData.id)
                                ThemedDivider { width: parent.width; visible: memberRow.index > 0 }
                                Row {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    spacing: 12
                                    Loader {
                                        width: 36
                                        height: 36
                                        anchors.verticalCenter: parent.verticalCenter
                                        sourceComponent: editor.avatarView ? editor.avatarView : initials
                                        onLoaded: {
                                            if (item.hasOwnProperty("name")) item.name = memberRow.modelData.name
                                            if (item.hasOwnProperty("size")) item.size = 36
                                            if (item.hasOwnProperty("avatar")) item.avatar = memberRow.modelData.avatar
                                            if (item.hasOwnProperty("photoUrl")) item.photoUrl = memberRow.modelData.photoUrl || ""
                                        }
                                    }
                                    Column {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: parent.width - 36 - 22 - 24
                                        spacing: 2
                                        Text {
                                            width: parent.width
                                            text: memberRow.modelData.name
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            font.family: AppFonts.subheadline.family
                                            font.pixelSize: AppFonts.subheadline.pixelSize
                                            font.weight: Font.DemiBold
                                            color: AppPalette.textPrimary
                                        }
                                        Text {
                                            width: parent.width
                                            text: memberRow.modelData.handle
                                            textFormat: Text.PlainText
                                            elide: Text.ElideRight
                                            font: AppFonts.footnote
                                            color: AppPalette.textSecondary
                                        }
                                    }
                                    AppIcon {
                                        objectName: "memberTick_" + memberRow.modelData.id
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: memberRow.modelData.selected ? "checkmark.circle.fill" : "circle"
                                        size: 22
                                        color: memberRow.modelData.selected ? AppPalette.accent : AppPalette.hairline
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // ---- add a friend ----
            Column {
                width: parent.width
                spacing: 6
                CardSurface {
                    width: parent.width
                    PressableButton {
                        objectName: "editorAddFriend"
                        width: content.width - 28
                        height: 32
                        Accessible.name: addLabel.text
                        onClicked: editor.addFriendRequested()
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            AppIcon { name: "person.badge.plus"; size: 17; color: AppPalette.accentDeep }
                            Text {
                                id: addLabel
                                text: qsTr("Add a friend…")
                                font.family: AppFonts.subheadline.family
                                font.pixelSize: AppFonts.subheadline.pixelSize
                                font.weight: Font.DemiBold
                                color: AppPalette.accentDeep
                            }
                        }
                    }
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: qsTr("QR code, invite link, username or QHV email. New friends appear in the list above.")
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                }
            }

            // ---- privacy (an existing group) ----
            Column {
                objectName: "editorPrivacy"
                width: parent.width
                spacing: 6
                visible: editor.isEdit
                SectionHeader { width: parent.width; title: qsTr("Privacy") }
                CardSurface {
                    width: parent.width
                    Item {
                        width: content.width - 28
                        height: Math.max(shareLabel.implicitHeight, shareSwitch.implicitHeight)
                        Row {
                            id: shareLabel
                            width: parent.width - shareSwitch.width - 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            AppIcon { name: "location.fill"; size: 17; color: AppPalette.accent }
                            Text {
                                width: parent.width - 25
                                text: qsTr("Share my location with this group")
                                wrapMode: Text.Wrap
                                font: AppFonts.body
                                color: AppPalette.textPrimary
                            }
                        }
                        AccentSwitch {
                            id: shareSwitch
                            objectName: "groupShareSwitch"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            enabled: editor.model !== null && editor.model.sharingEnabled
                            checked: editor.model !== null && editor.model.shared
                            Accessible.name: qsTr("Share my location with this group")
                            onToggled: {
                                const wanted = checked
                                checked = Qt.binding(() => editor.model !== null && editor.model.shared)
                                editor.model.shared = wanted
                            }
                        }
                    }
                }
                Text {
                    objectName: "privacyFooter"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: editor.model && editor.model.sharingEnabled
                          ? qsTr("Only members of this group see your live position, end-to-end encrypted.")
                          : qsTr("Location sharing is off, so nobody sees you. Turn it on in Profile → Privacy.")
                    font: AppFonts.footnote
                    color: AppPalette.textSecondary
                }
            }

            ErrorPill {
                objectName: "editorError"
                width: parent.width
                visible: editor.model !== null && editor.model.error !== ""
                message: editor.model ? editor.model.error : ""
            }

            // ---- delete (an existing group) ----
            CardSurface {
                objectName: "editorDeleteCard"
                width: parent.width
                visible: editor.isEdit
                PressableButton {
                    objectName: "editorDelete"
                    width: content.width - 28
                    height: 32
                    Accessible.name: deleteText.text
                    onClicked: editor.confirmDelete = true
                    Text {
                        id: deleteText
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Delete group")
                        font: AppFonts.body
                        color: AppPalette.danger
                    }
                }
            }
        }
    }

    Component { id: initials; InitialsAvatar {} }

    // Made only while asked: inside a sheet a closed dialog would wait in view below the editor.
    Loader {
        anchors.fill: parent
        active: editor.confirmDelete
        sourceComponent: ConfirmationDialog {
            objectName: "deleteGroupDialog"
            open: true
            title: qsTr("Delete this group?")
            message: qsTr("The group is deleted for everyone in it. Your friends stay friends.")
            confirmText: editor.model && editor.model.groupName !== ""
                         ? qsTr("Delete %1").arg(editor.model.groupName) : qsTr("Delete group")
            onConfirmed: {
                editor.model.deleteGroup()
                editor.confirmDelete = false
            }
            onCancelled: editor.confirmDelete = false
        }
    }
}
