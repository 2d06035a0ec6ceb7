// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Profile

// The avatar editor: "Build", "Presets" or "Photo", and the chosen kind's panel. It edits the
// owner's AvatarEditorState; the owner saves through the state's commit. Switching the kind
// only changes the state's mode: the other panels keep what they hold.
Column {
    id: view
    objectName: "avatarEditor"

    property AvatarEditorState editor: null
    // The user's name: the fallback of the preview of a photo on the server.
    property string name

    spacing: 16

    SegmentedControl {
        objectName: "avatarMode"
        width: view.width
        Accessible.name: qsTr("Avatar type")
        options: [
            { value: "builder", text: qsTr("Build") },
            { value: "preset", text: qsTr("Presets") },
            { value: "photo", text: qsTr("Photo") },
        ]
        value: view.editor ? view.editor.mode : "builder"
        onActivated: mode => view.editor.mode = mode
    }
    AvatarBuilderView {
        objectName: "avatarBuilder"
        visible: view.editor !== null && view.editor.mode === "builder"
        width: view.width
        editor: view.editor
        previewSize: 132
    }
    AvatarPresetGrid {
        objectName: "avatarPresets"
        visible: view.editor !== null && view.editor.mode === "preset"
        width: view.width
        presets: view.editor ? view.editor.presetList() : []
        selectedId: view.editor ? view.editor.presetId : ""
        onPicked: id => view.editor.presetId = id
    }
    AvatarPhotoPanel {
        objectName: "avatarPhoto"
        visible: view.editor !== null && view.editor.mode === "photo"
        width: view.width
        editor: view.editor
        name: view.name
    }
}
