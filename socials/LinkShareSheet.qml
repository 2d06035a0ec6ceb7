// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls as C
import Quorvane.Ui

// The app's own share sheet where the system has none: the offered link as selectable text,
// "Copy link" and "Send by email", and what the last of them did. `sheet` is the installed
// `DesktopLinkSharing` (null: nothing shows); it decides when the sheet is open. Covers the
// whole window; `active` false keeps a hidden screen's copy closed.
C.Popup {
    id: popup
    objectName: "linkShareSheet"

    property QtObject sheet: null
    property bool active: true

    parent: C.Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    width: parent ? Math.min(parent.width, 520) : 390
    modal: true
    padding: 20
    bottomPadding: 34
    readonly property bool wanted: sheet !== null && sheet.open && active
    onWantedChanged: wanted ? open() : close()
    closePolicy: C.Popup.CloseOnEscape | C.Popup.CloseOnPressOutside
    // Closed by the user (Escape, a tap beside it): the offer ends.
    onClosed: if (wanted) sheet.close()

    background: Rectangle {
        color: AppPalette.background
        radius: 20
    }
    C.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }

    contentItem: Column {
        spacing: 12

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, done.implicitHeight)
            Text {
                id: title
                anchors.left: parent.left
                anchors.right: done.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: popup.sheet && popup.sheet.subject !== "" ? popup.sheet.subject : qsTr("Share link")
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.family: AppFonts.body.family
                font.pixelSize: AppFonts.body.pixelSize
                font.weight: Font.DemiBold
                color: AppPalette.textPrimary
            }
            Text {
                id: done
                objectName: "closeShareSheet"
                anchors.right: parent.right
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
                    onClicked: popup.sheet.close()
                }
            }
        }
        Text {
            width: parent.width
            visible: text !== ""
            text: popup.sheet ? popup.sheet.message : ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
        Rectangle {
            width: parent.width
            height: linkText.implicitHeight + 20
            radius: 12
            color: AppPalette.surfaceSunken
            TextEdit {
                id: linkText
                objectName: "sharedLink"
                anchors.fill: parent
                anchors.margins: 10
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                textFormat: TextEdit.PlainText
                text: popup.sheet ? popup.sheet.link : ""
                font: AppFonts.footnote
                color: AppPalette.textPrimary
            }
        }
        Flow {
            width: parent.width
            spacing: 8
            SymbolSecondaryButton {
                objectName: "copyLink"
                text: qsTr("Copy link")
                symbol: "doc.on.doc"
                onClicked: popup.sheet.copyLink()
            }
            SymbolSecondaryButton {
                objectName: "sendLinkByEmail"
                text: qsTr("Send by email")
                symbol: "envelope"
                onClicked: popup.sheet.sendByEmail()
            }
        }
        Text {
            width: parent.width
            visible: text !== ""
            text: popup.sheet ? popup.sheet.status : ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: AppFonts.footnote
            color: AppPalette.textSecondary
        }
    }
}
