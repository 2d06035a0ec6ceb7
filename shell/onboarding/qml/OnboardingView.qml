// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.SignIn
import Quorvane.Onboarding

// The first-run screen: progress, the error pill, the step's content (welcome, sign-in,
// choices, avatar) and the bottom bar with "Back" (sign-in step only) and the primary button.
// Over it: the portal's sheet and the question whether to replace the sharing key, which must
// be answered. Each time the screen is made it starts at the welcome step with a model of its
// own and asks the server which ways in it offers.
Item {
    id: view
    objectName: "onboarding"

    // Made for this screen and gone with it.
    readonly property OnboardingModel model: OnboardingScreens.onboarding(view)
    readonly property Item stepItem: stepLoader.item

    // Saving the avatar failed; the onboarding ends anyway, so whoever shows what comes next
    // tells the user.
    signal avatarNotice(string text)

    Component.onCompleted: model.appear()

    Connections {
        target: view.model
        function onAvatarFailureTextChanged() {
            if (view.model.avatarFailureText !== "")
                view.avatarNotice(view.model.avatarFailureText);
        }
    }

    Column {
        id: top
        width: parent.width
        topPadding: 12

        StepProgress {
            x: 16
            width: view.width - 32
            step: view.model.stepNumber - 1
            label: view.model.progressText
        }
        Loader {
            objectName: "errorPill"
            x: 16
            width: view.width - 32
            active: view.model.error !== ""
            height: active ? implicitHeight + 10 : 0
            Behavior on height { NumberAnimation { duration: 200; easing.type: Easing.InOutQuad } }
            sourceComponent: Item {
                implicitHeight: pill.implicitHeight
                ErrorPill {
                    id: pill
                    y: 10
                    width: parent.width
                    message: view.model.error
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: message
                }
            }
        }
    }

    Flickable {
        id: scroller
        anchors.top: top.bottom
        anchors.bottom: bottomBar.top
        width: parent.width
        clip: true
        contentWidth: width
        contentHeight: stepLoader.height + 48
        boundsBehavior: Flickable.StopAtBounds
        // Scrolling puts the keyboard away.
        onMovementStarted: forceActiveFocus()

        Loader {
            id: stepLoader
            x: 16
            y: 24
            width: scroller.width - 32
            sourceComponent: [welcome, signIn, optIns, avatar][view.model.stepNumber - 1]
            // The new step comes in from the trailing edge while fading in.
            onLoaded: if (!AppMotion.reduceMotion) arrive.restart()
            ParallelAnimation {
                id: arrive
                NumberAnimation {
                    target: stepLoader
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: 250
                    easing.type: Easing.InOutQuad
                }
                NumberAnimation {
                    target: stepLoader
                    property: "x"
                    from: 40
                    to: 16
                    duration: 250
                    easing.type: Easing.InOutQuad
                }
            }
        }
    }

    Component {
        id: welcome
        WelcomePage {
            model: view.model
        }
    }
    Component {
        id: signIn
        SignInStep {
            model: view.model
        }
    }
    Component {
        id: optIns
        OptInStep {
            model: view.model
        }
    }
    Component {
        id: avatar
        AvatarStep {
            model: view.model
        }
    }

    Row {
        id: bottomBar
        x: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        width: parent.width - 32
        spacing: 10

        SecondaryButton {
            id: back
            objectName: "back"
            visible: view.model.showsBack
            text: qsTr("Back")
            Accessible.name: text
            anchors.verticalCenter: parent.verticalCenter
            onClicked: view.model.goBack()
        }
        BusyButton {
            objectName: "primary"
            fullWidth: false
            width: bottomBar.width - (back.visible ? back.width + bottomBar.spacing : 0)
            text: view.model.primaryLabel
            busy: view.model.busy
            enabled: view.model.primaryEnabled
            onClicked: view.model.advance()
        }
    }

    PresentedSheet {
        objectName: "portalSheet"
        open: view.model.showSSO
        onDismissRequested: view.model.closePortal()
        SSOLoginSheet {
            anchors.fill: parent
            url: OnboardingScreens.portalUrl
            providerOrigins: OnboardingScreens.providerOrigins
            onCancelled: view.model.closePortal()
            onSessionDelivered: coordinator => view.model.portalSessionDelivered(coordinator)
            onFailed: detail => view.model.portalFailed(detail)
        }
    }

    PresentedSheet {
        objectName: "replaceKeySheet"
        open: view.model.askingReplaceKey
        interactiveDismissal: false
        showsDragIndicator: false
        detents: [0.5]
        ReplaceKeyQuestion {
            x: 16
            y: 16
            width: parent.width - 32
            model: view.model
        }
    }

    // The sharing-key unlock after a portal sign-in whose key needs a secret: one screen per
    // delivered session, left only through the screen's own end. Made only while a session
    // asks for it.
    Loader {
        objectName: "unlockSheetLoader"
        anchors.fill: parent
        active: view.model.ssoSession.userId !== undefined
        z: 100
        sourceComponent: PresentedSheet {
            id: unlockSheet
            objectName: "unlockSheet"
            open: true
            interactiveDismissal: false
            showsDragIndicator: false
            transitionMs: 0
            Item {
                id: unlockHost
                anchors.fill: parent
                readonly property SSOPassphraseModel unlockModel: OnboardingScreens.unlock(view.model.ssoSession, unlockHost)
                SSOPassphraseView {
                    anchors.fill: parent
                    model: unlockHost.unlockModel
                }
                Connections {
                    target: unlockHost.unlockModel
                    function onDone() { view.model.unlockDone(); }
                }
            }
        }
    }
}
