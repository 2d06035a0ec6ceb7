// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Profile
import Quorvane.Onboarding

// The avatar step: "Your avatar" and the avatar editor with the signed-in name.
Column {
    id: step

    required property OnboardingModel model

    spacing: 18

    BrandTitle {
        width: step.width
        text: qsTr("Your avatar")
    }
    Text {
        width: step.width
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: qsTr("This is how friends see you on the map.")
        font: AppFonts.subheadline
        color: AppPalette.textSecondary
    }
    CardSurface {
        width: step.width
        padding: 14
        AvatarEditorView {
            width: step.width - 28
            editor: step.model.avatar
            name: step.model.username
        }
    }
}
