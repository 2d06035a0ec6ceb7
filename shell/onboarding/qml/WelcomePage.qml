// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Onboarding

// The onboarding's first page: the brand mark, the brand name, what the app does, four features,
// and — only when the server offers both ways in — the portal button.
Column {
    id: page

    required property OnboardingModel model
    // The theme when the page was made (the themed root rebuilds the view on a switch).
    readonly property bool parchment: _parchment
    property bool _parchment: false
    Component.onCompleted: _parchment = AppPalette.parchment

    spacing: 20

    LogoMark {
        size: 72
    }
    Text {
        objectName: "welcomeTitle"
        text: "VismoQHV"
        textFormat: Text.PlainText
        font: page.parchment ? AppFonts.welcomeTitleParchment : AppFonts.welcomeTitle
        color: AppPalette.textPrimary
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Text {
        width: page.width
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: qsTr("Find rooms, lectures, lunch and friends on QHV Tavrin \u2014 indoors, floor by floor.")
        font: AppFonts.subheadline
        color: AppPalette.textSecondary
    }
    CardSurface {
        width: page.width
        padding: 14
        Column {
            width: page.width - 28
            spacing: 14
            Repeater {
                model: [
                    { symbol: "map.fill", title: qsTr("Indoor navigation"),
                      text: qsTr("Guide me there, with floors, stairs and lifts.") },
                    { symbol: "fork.knife", title: qsTr("Lunch with friends"),
                      text: qsTr("Swipe today's dishes together and get one pick.") },
                    { symbol: "calendar", title: qsTr("Your schedule"),
                      text: qsTr("Lectures with the room one tap away.") },
                    { symbol: "lock.fill", title: qsTr("Private by design"),
                      text: qsTr("Your location is end-to-end encrypted and off by default.") }
                ]
                Row {
                    id: feature
                    required property var modelData
                    width: page.width - 28
                    spacing: 12
                    IconCircle {
                        symbol: feature.modelData.symbol
                    }
                    Column {
                        width: feature.width - 48
                        spacing: 2
                        Text {
                            width: parent.width
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            text: feature.modelData.title
                            font: AppFonts.scaled(AppFonts.textFamily, 17, Font.DemiBold)
                            color: AppPalette.textPrimary
                        }
                        Text {
                            width: parent.width
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            text: feature.modelData.text
                            font: AppFonts.footnote
                            color: AppPalette.textSecondary
                        }
                    }
                }
            }
        }
    }
    PrimaryButton {
        objectName: "portalButton"
        visible: page.model.showsPortalButton
        fullWidth: true
        text: qsTr("Sign in with your QHV account")
        Accessible.name: text
        Accessible.description: qsTr("Opens the QHV login of the hackathon portal")
        contentItem: Row {
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "person.badge.key.fill"
                color: AppPalette.onAccent
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Sign in with your QHV account")
                textFormat: Text.PlainText
                font: AppFonts.buttonLabel
                color: AppPalette.onAccent
            }
        }
        onClicked: page.model.openPortal()
    }
}
