// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Socials

// The add-a-friend sheet over the whole window, and over it, while the page asks for it, the
// scanner. `screen` (the tab's `SocialsScreen`) owns the page and the scanner and decides when
// the sheet is open; a drag down, a tap beside it, Escape or "Done" close it.
Item {
    id: host
    objectName: "addFriendSheet"

    property QtObject screen: null
    property Component avatarView: null
    // Where it is laid out: the window's content item, so it covers the whole window.
    property Item coverParent: null
    // False while the tab that presents it is hidden: the sheet then hides with it.
    property bool active: true

    parent: coverParent
    anchors.fill: parent
    z: 200
    // The panel also slides when the window first sizes the sheet: only a sheet that was open
    // shows while it slides.
    property bool _wasOpen: false
    visible: active && (sheet.open || (_wasOpen && sheet.shown))
    enabled: active

    PresentedSheet {
        id: sheet
        open: host.screen !== null && host.screen.showAddFriend
        detents: [1.0]
        onOpenChanged: if (open) host._wasOpen = true
        onDismissRequested: host.screen.showAddFriend = false
        AddFriendView {
            anchors.fill: parent
            model: host.screen ? host.screen.addFriend : null
            avatarView: host.avatarView
            onDone: host.screen.showAddFriend = false
        }
    }

    Loader {
        objectName: "scannerLoader"
        anchors.fill: parent
        z: 300 // above the sheet
        active: host.screen !== null && host.screen.addFriend !== null && host.screen.addFriend.showScanner
        sourceComponent: QRScanSheet {
            scanner: host.screen.scanner
            onClosed: host.screen.addFriend.closeScanner()
        }
    }
}
