// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Shell
import Quorvane.Onboarding
import Quorvane.SignIn

// Onboarding until the user is signed in and onboarded, then the tab shell; every tab shell
// that appears starts one run of the app's services. An invite a link brought is asked about
// over the tab shell: nothing is accepted until the user confirms it. The re-authentication
// sheet lies over either branch while the app model asks for it, and the user cannot swipe
// it away.
Item {
    id: root

    // The branch on screen ("onboarding" or "tabs"); tests read it.
    readonly property string branch: ShellApp.isOnboarded ? "tabs" : "onboarding"
    readonly property Item branchItem: branchLoader.item

    AppBackground {
        anchors.fill: parent
    }

    // A new branch is built each time the flag flips, so sign-out leads to a fresh onboarding.
    Loader {
        id: branchLoader
        anchors.fill: parent
        sourceComponent: ShellApp.isOnboarded ? tabShell : onboarding
    }

    Component {
        id: tabShell
        MainTabView {
            Component.onCompleted: ShellApp.startServices()
        }
    }
    Component {
        id: onboarding
        OnboardingView {
            onAvatarNotice: text => ShellApp.leaveNotice(text)
        }
    }

    ConfirmationDialog {
        objectName: "inviteSheet"
        open: ShellApp.invite.asking
        title: ShellApp.invite.title
        message: ShellApp.invite.message
        confirmText: ShellApp.invite.confirmText
        confirmEnabled: ShellApp.invite.canConfirm
        onConfirmed: ShellApp.invite.confirm()
        onCancelled: ShellApp.invite.cancel()
    }

    PresentedSheet {
        objectName: "reauthSheet"
        open: ShellApp.needsSSOReauth
        interactiveDismissal: false
        onDismissRequested: ShellApp.needsSSOReauth = false
        detents: [0.9]
        // Made afresh each time the flag rises, so an earlier attempt's failure is gone.
        Loader {
            objectName: "reauthContent"
            anchors.fill: parent
            active: ShellApp.needsSSOReauth
            sourceComponent: SSOReauthSheet {}
        }
    }
}
