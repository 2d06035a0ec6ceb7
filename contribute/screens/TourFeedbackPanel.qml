// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quorvane.Ui
import Quorvane.Contribute

// "Something wrong with this tour?": folds out a note field and "Send"; while the server
// thinks, a notice and a placeholder; then its reply in a pill (amber when refused). The
// sending belongs to the model and goes on while the card is folded. Hosts give a new panel
// for a new mission, so a panel only ever speaks about its own walk.
CardSurface {
    id: panel
    objectName: "tourFeedbackPanel"

    required property ContributeScreen screen
    property string missionId
    property string levelId
    property int checkpoint: -1
    property bool startOpen: false
    readonly property TourFeedbackModel model: feedback

    TourFeedbackModel {
        id: feedback
        screen: panel.screen
        missionId: panel.missionId
        levelId: panel.levelId
        checkpoint: panel.checkpoint
    }
    Component.onCompleted: feedback.open = startOpen

    Column {
        width: parent.width
        spacing: 8
        Item {
            objectName: "feedbackHeader"
            width: parent.width
            height: 28
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Something wrong with this tour?")
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                AppIcon { name: "exclamationmark.bubble.fill"; color: AppPalette.accent; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Something wrong with this tour?")
                    font: AppFonts.buttonLabel
                    color: AppPalette.textPrimary
                }
            }
            AppIcon {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: feedback.open ? "chevron.up" : "chevron.down"
                color: AppPalette.textSecondary
            }
            TapHandler { onTapped: feedback.toggle() }
        }
        Rectangle {
            visible: feedback.open
            width: parent.width
            // The hint wraps rather than being cut off; the field grows with the note up to
            // four lines.
            height: Math.min(Math.max(note.implicitHeight, hint.implicitHeight + 2 * note.padding),
                4 * note.font.pixelSize * 1.4 + 20)
            radius: 12
            color: AppPalette.surfaceSunken
            TextArea {
                id: note
                objectName: "feedbackField"
                anchors.fill: parent
                padding: 10
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                color: AppPalette.textPrimary
                font: AppFonts.body
                background: null
                text: feedback.text
                Accessible.description: hint.text
                onTextChanged: if (text !== feedback.text) feedback.text = text
            }
            Text {
                id: hint
                objectName: "feedbackHint"
                // Where the note's first character goes.
                x: note.cursorRectangle.x
                y: note.cursorRectangle.y
                width: parent.width - x - note.rightPadding
                visible: note.text === ""
                text: qsTr("e.g. this tour sends me through a locked lab")
                wrapMode: Text.Wrap
                color: AppPalette.textTertiary
                font: AppFonts.body
            }
        }
        Item {
            visible: feedback.open
            width: parent.width
            height: send.implicitHeight
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: text !== ""
                text: feedback.checkpointText
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
            PrimaryButton {
                id: send
                objectName: "feedbackSend"
                anchors.right: parent.right
                text: qsTr("Send")
                enabled: feedback.canSend
                onClicked: feedback.send()
            }
        }
        Column {
            visible: feedback.thinking
            spacing: 8
            Text {
                text: qsTr("Thinking… (up to a minute, keep walking)")
                font: AppFonts.footnote
                color: AppPalette.textSecondary
            }
            SkeletonBlock { blockWidth: 200; blockHeight: 22; radius: 11 }
        }
        // The map team's reply: a pill in the amber of a refusal, else neutral, that wraps
        // (replies run to a few sentences).
        Rectangle {
            objectName: "feedbackReply"
            readonly property string text: feedback.reply
            readonly property color foreground: feedback.failed ? AppPalette.warning : AppPalette.textSecondary
            visible: !feedback.thinking && feedback.reply !== ""
            width: Math.min(replyText.implicitWidth + 39, parent.width)
            height: replyText.height + 12
            radius: Math.min(height / 2, 14)
            color: feedback.failed ? AppPalette.warningSoft : AppPalette.surfaceMuted
            Accessible.role: Accessible.StaticText
            Accessible.name: feedback.reply
            AppIcon {
                x: 10
                y: 6 + (replyLine.height - height) / 2
                name: "sparkles"
                size: 12
                color: parent.foreground
            }
            TextMetrics { id: replyLine; font: AppFonts.captionLabel; text: "Ag" }
            Text {
                id: replyText
                x: 28
                y: 6
                width: Math.min(implicitWidth, parent.parent.width - 39)
                text: feedback.reply
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: AppFonts.captionLabel
                color: parent.foreground
            }
        }
    }
}
