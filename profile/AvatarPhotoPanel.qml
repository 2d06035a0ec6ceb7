// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Templates as T
import Quorvane.Ui
import Quorvane.Profile

// The photo kind of the avatar editor: the round preview (the picked photo at its zoom, else
// the photo on the server unless marked for removal, else a placeholder), the zoom slider while
// a picked photo shows, "Add photo" / "Change photo", "Remove", and the privacy note.
Column {
    id: panel

    property AvatarEditorState editor: null
    property string name

    readonly property bool picked: editor !== null && editor.hasPhotoImage
    readonly property bool hasPhoto: editor !== null && editor.hasPhoto
    readonly property bool showsExisting: !picked && editor !== null && editor.existingPhotoUrl !== ""
                                          && !editor.removePhoto

    spacing: 14

    Item {
        objectName: "photoPreview"
        anchors.horizontalCenter: parent.horizontalCenter
        width: 132
        height: 132
        AvatarPhotoItem {
            objectName: "pickedPhoto"
            anchors.fill: parent
            visible: panel.picked
            editorState: panel.editor
        }
        AvatarView {
            objectName: "existingPhoto"
            visible: panel.showsExisting
            size: 132
            photoUrl: panel.editor ? panel.editor.existingPhotoUrl : ""
            name: panel.name
        }
        Rectangle {
            objectName: "photoPlaceholder"
            anchors.fill: parent
            visible: !panel.picked && !panel.showsExisting
            radius: width / 2
            color: AppPalette.accentTint
            AppIcon {
                anchors.centerIn: parent
                name: "person.crop.circle.badge.plus"
                size: 44
                color: AppPalette.accent
            }
        }
        Rectangle {
            objectName: "photoLoading"
            anchors.fill: parent
            visible: panel.editor !== null && panel.editor.isLoadingPhoto
            radius: width / 2
            color: AppPalette.surfaceMuted
            clip: true
            Accessible.role: Accessible.Graphic
            Accessible.name: qsTr("Loading your photo")
            Shimmer {
                anchors.fill: parent
                visible: parent.visible
            }
        }
    }

    Row {
        objectName: "zoomRow"
        visible: panel.picked
        x: 8
        width: panel.width - 16
        spacing: 10
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "minus.magnifyingglass"
            color: AppPalette.textSecondary
        }
        T.Slider {
            id: zoom
            objectName: "zoomSlider"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 2 * (20 + parent.spacing)
            implicitHeight: 28
            from: 1
            to: 3
            value: panel.editor ? panel.editor.photoZoom : 1
            onMoved: panel.editor.photoZoom = value
            Accessible.name: qsTr("Zoom")
            background: Rectangle {
                x: zoom.leftPadding
                y: zoom.topPadding + (zoom.availableHeight - height) / 2
                width: zoom.availableWidth
                height: 4
                radius: 2
                color: AppPalette.hairline
                Rectangle {
                    width: zoom.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: AppPalette.accent
                }
            }
            handle: Rectangle {
                x: zoom.leftPadding + zoom.visualPosition * (zoom.availableWidth - width)
                y: zoom.topPadding + (zoom.availableHeight - height) / 2
                width: 24
                height: 24
                radius: 12
                color: AppPalette.surface
                border.color: AppPalette.hairline
            }
        }
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "plus.magnifyingglass"
            color: AppPalette.textSecondary
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10
        SecondaryButton {
            objectName: "pickPhoto"
            text: panel.hasPhoto ? qsTr("Change photo") : qsTr("Add photo")
            onClicked: panel.editor.pickPhoto()
        }
        SecondaryButton {
            objectName: "removePhoto"
            visible: panel.hasPhoto
            text: qsTr("Remove")
            onClicked: panel.editor.remove()
        }
    }

    Text {
        objectName: "photoNote"
        width: panel.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: panel.editor && panel.editor.removePhoto ? qsTr("Your photo is removed when you save.")
            : qsTr("Only your friends and people in your groups see your photo. Location data in the file is removed.")
        font: AppFonts.footnote
        color: AppPalette.textSecondary
    }
}
