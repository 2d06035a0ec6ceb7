// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// The one-line search field: search symbol, the field, a clear button while there is text, the
// voice button while voice search is available and Cancel while the field has the focus.
// Draws no background. It owns no state: `text` comes in and every edit goes out through
// `edited`; the focus goes out through `focusChanged` and is taken away by setting `focused`
// false.
Item {
    id: bar

    property string text
    property bool focused: false
    property string placeholder
    property bool listening: false
    property bool micAvailable: false
    readonly property alias field: field

    signal edited(string text)
    signal focusChange(bool focused)
    signal mic()
    signal cancel()
    signal submit()

    implicitHeight: Math.max(50, row.implicitHeight)

    onTextChanged: if (field.text !== text) field.text = text
    onFocusedChanged: if (!focused && field.activeFocus) field.focus = false

    Row {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        AppIcon {
            id: searchIcon
            anchors.verticalCenter: parent.verticalCenter
            name: "magnifyingglass"
            color: AppPalette.textSecondary
            Accessible.ignored: true
        }

        TextInput {
            id: field
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - searchIcon.width - row.spacing
                   - (clearButton.visible ? clearButton.width + row.spacing : 0)
                   - (voiceButton.visible ? voiceButton.width + row.spacing : 0)
                   - (cancelButton.visible ? cancelButton.width + row.spacing : 0)
            font: AppFonts.subheadline
            color: AppPalette.textPrimary
            selectionColor: AppPalette.accentSoft
            selectedTextColor: AppPalette.textPrimary
            clip: true
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            Component.onCompleted: text = bar.text
            onTextEdited: bar.edited(text)
            onAccepted: bar.submit()
            onActiveFocusChanged: bar.focusChange(activeFocus)

            Accessible.role: Accessible.EditableText
            Accessible.name: bar.placeholder
            Accessible.description: qsTr("Type a room code, a building, a place or a person")
            Accessible.searchEdit: true

            Text {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: field.text === ""
                text: bar.placeholder
                textFormat: Text.PlainText
                font: field.font
                color: AppPalette.textTertiary
                elide: Text.ElideRight
                Accessible.ignored: true
            }
        }

        PressableButton {
            id: clearButton
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.text !== ""
            focusPolicy: Qt.NoFocus
            contentItem: AppIcon { name: "xmark.circle.fill"; color: AppPalette.textTertiary }
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Clear search")
            Accessible.description: qsTr("Empties the search field")
            onClicked: bar.edited("")
        }

        PressableButton {
            id: voiceButton
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.micAvailable
            focusPolicy: Qt.NoFocus
            // 32 points in the row, a 44-point touch area around it.
            implicitWidth: 32
            implicitHeight: 32
            contentItem: Item {
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: bar.listening ? AppPalette.accent : AppPalette.accentSoft
                }
                AppIcon {
                    anchors.centerIn: parent
                    name: bar.listening ? "waveform" : "mic.fill"
                    size: 16
                    color: bar.listening ? AppPalette.onAccent : AppPalette.accentStrong
                    SequentialAnimation on opacity {
                        running: bar.listening
                        loops: Animation.Infinite
                        alwaysRunToEnd: true
                        NumberAnimation { to: 0.45; duration: 450 }
                        NumberAnimation { to: 1; duration: 450 }
                    }
                }
            }
            Accessible.role: Accessible.Button
            Accessible.name: bar.listening ? qsTr("Stop voice search") : qsTr("Voice search")
            Accessible.description: bar.listening ? qsTr("Stops listening") : qsTr("Search by speaking")
            onClicked: bar.mic()

            MouseArea {
                anchors.fill: parent
                anchors.margins: -6
                onClicked: voiceButton.clicked()
                Accessible.ignored: true
            }
        }

        PressableButton {
            id: cancelButton
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.focused
            focusPolicy: Qt.NoFocus
            implicitHeight: 44
            contentItem: Text {
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Cancel")
                textFormat: Text.PlainText
                font.family: AppFonts.subheadline.family
                font.pixelSize: AppFonts.subheadline.pixelSize
                font.weight: Font.DemiBold
                color: AppPalette.accentStrong
            }
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Cancel")
            Accessible.description: qsTr("Ends the search and clears the field")
            onClicked: bar.cancel()
        }
    }
}
