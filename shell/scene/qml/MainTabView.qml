// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Shell
import Quorvane.Navigate
import Quorvane.Socials
import Quorvane.Food
import Quorvane.Timetable
import Quorvane.Profile
import Quorvane.Motion
import Quorvane.Contribute
import Quorvane.Hunt

// The signed-in app's frame: the header, the three tabs' screens and the tab bar, the
// guidance pill over the other tabs, the offline notice over every tab while the server cannot
// be reached, the social error pill on the socials tab and the profile sheet. A tab's screen is built when the tab is first selected and then kept, hidden
// (invisible, without input, out of the accessibility tree), so it keeps its state.
Item {
    id: shell
    objectName: "tabShell"

    // Tabs whose screens have been built; it only grows.
    property var visited: ({ "navigate": true })
    readonly property real barHeight: tabBar.height

    // The screen of a built tab, or null.
    function screen(tab) {
        for (let i = 0; i < slots.count; ++i) {
            const slot = slots.itemAt(i);
            if (slot && slot.tab === tab)
                return slot.item;
        }
        return null;
    }

    function visit(tab) {
        if (visited[tab])
            return;
        const next = Object.assign({}, visited);
        next[tab] = true;
        visited = next;
    }

    Component.onCompleted: {
        visit(ShellApp.selectedTab);
        notice = ShellApp.takeNotice();
    }
    Connections {
        target: ShellApp
        function onSelectedTabChanged() { shell.visit(ShellApp.selectedTab); }
    }

    AppHeader {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
    }

    Item {
        id: content
        anchors.top: header.bottom
        anchors.bottom: tabBar.top
        anchors.left: parent.left
        anchors.right: parent.right

        Repeater {
            id: slots
            model: ["socials", "navigate", "schedule"]
            Loader {
                required property string modelData
                readonly property string tab: modelData
                readonly property bool selected: ShellApp.selectedTab === tab
                objectName: "slot-" + tab
                anchors.fill: parent
                active: shell.visited[tab] === true
                visible: selected
                enabled: selected
                Accessible.ignored: !selected
                sourceComponent: tab === "socials" ? socialsScreen : tab === "navigate" ? navigateScreen : scheduleScreen
            }
        }
    }

    Component {
        id: socialsScreen
        SocialsView {
            avatarView: avatarComponent
            weekHoursBars: weekHoursBarsComponent
            campusStreakRow: campusStreakRowComponent
        }
    }
    Component {
        id: navigateScreen
        NavigateView {
            avatarView: avatarComponent
            canteenMenuView: canteenMenuComponent
            friendQRSheet: friendQRComponent
            improveAccuracyEntryView: improveAccuracyComponent
        }
    }
    // "Improve accuracy" with the lift and stairs measuring behind its row.
    Component {
        id: improveAccuracyComponent
        ImproveAccuracyEntryView {
            motionCaptureView: motionCaptureComponent
            beaconHuntView: beaconHuntComponent
        }
    }
    Component {
        id: beaconHuntComponent
        BeaconHuntView {}
    }
    Component {
        id: motionCaptureComponent
        MotionCaptureView {}
    }
    // The invite sheet's content: the own invite as a QR code.
    Component {
        id: friendQRComponent
        FriendQRSheet {}
    }
    // The drawn avatar for the screens' avatar slots; each slot sets what it knows.
    Component {
        id: avatarComponent
        AvatarView {}
    }
    // The profile's week bar chart, for a friend's week on the friend page and a group's
    // week on the group page.
    Component {
        id: weekHoursBarsComponent
        WeekHoursBars {}
    }
    // The profile's campus streak row, for the user's own streak on a group's page.
    Component {
        id: campusStreakRowComponent
        CampusStreakRow {}
    }
    // A canteen's menu with its day chips, in the canteen's detail card.
    Component {
        id: canteenMenuComponent
        CanteenMenuView {}
    }
    Component {
        id: scheduleScreen
        ScheduleView {}
    }

    AppTabBar {
        id: tabBar
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
    }

    GuidanceRunningPill {
        id: guidancePill
        readonly property bool wanted: ShellApp.guidingTo !== "" && ShellApp.selectedTab !== "navigate"
        objectName: "guidancePill"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        // 8 points above the tab bar; it slides in from the bottom edge with a fade (0.2 s).
        readonly property real restY: wanted ? shell.height - shell.barHeight - 8 - height : shell.height
        y: restY
        opacity: wanted ? 1 : 0
        visible: wanted || opacity > 0
        enabled: wanted
        destination: ShellApp.guidingTo
        onActivated: {
            if (ShellApp.selectedTab !== "navigate")
                ShellApp.selectedTab = "navigate";
        }
        // Under Reduce Motion it only fades.
        Behavior on y {
            enabled: !SystemPrefs.reduceMotion
            NumberAnimation { duration: 200; easing.type: Easing.OutQuad }
        }
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutQuad } }
    }

    // While offline the tabs show what was saved; the notice says so and offers a retry.
    // It stands in for the social error pill, whose failure it explains.
    Loader {
        objectName: "offlineNotice"
        active: ShellApp.offlineNotice !== ""
        anchors.top: parent.top
        anchors.topMargin: 60
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        sourceComponent: ErrorPill {
            message: ShellApp.offlineNotice
            retry: function () { ShellApp.retrySession(); }
            Accessible.role: Accessible.AlertMessage
            Accessible.name: message
        }
    }

    Loader {
        objectName: "errorPill"
        active: ShellApp.socialError !== "" && ShellApp.selectedTab === "socials" && ShellApp.offlineNotice === ""
        anchors.top: parent.top
        anchors.topMargin: 60
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        sourceComponent: ErrorPill {
            message: ShellApp.socialError
            retry: function () { ShellApp.refreshSocial(); }
        }
    }

    // A notice left by the screen before (a failed avatar save at the end of the onboarding):
    // shown by the first tab shell after it, until tapped.
    property string notice
    Loader {
        objectName: "noticePill"
        active: shell.notice !== ""
        anchors.top: parent.top
        anchors.topMargin: 60
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        z: 1
        sourceComponent: ErrorPill {
            message: shell.notice
            Accessible.role: Accessible.AlertMessage
            Accessible.name: message
            TapHandler {
                onTapped: shell.notice = ""
            }
        }
    }

    PresentedSheet {
        id: profileSheet
        objectName: "profileSheet"
        open: ShellApp.showProfile
        onDismissRequested: ShellApp.showProfile = false
        ProfileView {
            anchors.fill: parent
            shown: ShellApp.showProfile
            onDismissRequested: ShellApp.showProfile = false
        }
    }
}
