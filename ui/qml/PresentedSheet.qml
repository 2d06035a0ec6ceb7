// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A sheet presented over the screen (profile, invites, reports): a dimmed backdrop and a
// panel rising from the bottom with rounded top corners, a drag indicator and the content as
// children. `detents` are the panel's heights as fractions of the available height, smallest
// first; dragging the panel moves between them. It opens at `openingDetent` (the largest
// unless the owner names another), every time it opens.
//
// The owner decides whether it is shown: bind `open` to its state and close it there when
// `dismissRequested` comes (drag down past the smallest detent, a tap on the backdrop or
// Escape). With `interactiveDismissal` off (a sheet the user must answer) none of these
// dismiss it. `dismissed(byUser)` tells, once the sheet has closed, whether the user
// dismissed it or the owner closed it for its own reasons.
//
// With `backgroundInteraction` (a place's details over a map) the screen behind stays usable
// below the largest detent: no dimming there, and touches beside the panel reach the screen
// instead of closing the sheet. Only the largest detent dims and blocks it.
//
// A tap on the panel goes no further. Only one that content takes with a `TapHandler` of the
// default (passive) policy is shared with tap handlers behind the sheet, as Qt hands a press
// to every passive handler under it: an owner whose page has such handlers disables the page
// while a sheet covers it, or the content takes its taps with a button or an exclusive
// gesture policy.
Item {
    id: sheet

    property bool open: false
    property var detents: [1.0]
    property int detentIndex: detents.length - 1
    property int openingDetent: detents.length - 1
    property bool interactiveDismissal: true
    property bool showsDragIndicator: true
    property bool backgroundInteraction: false
    // True while the backdrop dims the screen behind and takes its touches.
    readonly property bool blocksBehind: !backgroundInteraction || detentIndex >= detents.length - 1
    property real cornerRadius: 20
    // Space kept free above the tallest detent.
    property real topInset: 10
    property color fill: AppPalette.background
    // Length of the rise and fall; 0 presents at once (tests, Reduce Motion).
    property int transitionMs: AppMotion.reduceMotion ? 0 : 280
    default property alias content: body.data
    readonly property Item panel: panel
    readonly property bool shown: open || slide.running

    signal dismissRequested()
    signal dismissed(bool byUser)

    property bool _userAsked: false

    // The height of detent `index`, in points.
    function detentHeight(index) {
        const fractions = detents.length > 0 ? detents : [1.0];
        const i = Math.max(0, Math.min(fractions.length - 1, index));
        return Math.max(0, Math.min(1, fractions[i])) * (height - topInset);
    }

    // The user asked to close: passed to the owner unless dismissal is off.
    function requestDismiss() {
        if (!open || !interactiveDismissal)
            return false;
        _userAsked = true;
        dismissRequested();
        // An owner that keeps it open (a question still unanswered) keeps the next close honest.
        if (open)
            _userAsked = false;
        return true;
    }

    anchors.fill: parent
    visible: shown
    enabled: open
    z: 100

    onOpenChanged: {
        if (open) {
            detentIndex = Math.max(0, Math.min(detents.length - 1, openingDetent));
            _userAsked = false;
            forceActiveFocus();
        } else {
            const byUser = _userAsked;
            _userAsked = false;
            dismissed(byUser);
        }
    }

    Keys.onEscapePressed: event => { event.accepted = requestDismiss(); }

    Rectangle {
        id: backdrop
        objectName: "backdrop"
        anchors.fill: parent
        color: "black"
        opacity: sheet.open && sheet.blocksBehind ? 0.3 : 0
        Behavior on opacity { NumberAnimation { duration: sheet.transitionMs } }
        Accessible.ignored: true

        // Only taps above the panel: the panel takes those on it.
        MouseArea {
            anchors.fill: parent
            enabled: sheet.blocksBehind
            onClicked: mouse => {
                if (mouse.y < panel.y)
                    sheet.requestDismiss();
            }
        }
    }

    Item {
        id: panel
        objectName: "panel"
        width: parent.width
        height: sheet.detentHeight(sheet.detentIndex)
        // Follows the finger while dragged; otherwise rests on the detent or below the screen.
        readonly property real restY: sheet.open ? sheet.height - height : sheet.height
        // How far the finger has pulled the panel down; 0 when no drag is on.
        property real dragOffset: 0
        y: restY + dragOffset
        Behavior on y {
            enabled: !drag.active
            NumberAnimation { id: slide; duration: sheet.transitionMs; easing.type: Easing.OutCubic }
        }

        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: -sheet.cornerRadius
            radius: sheet.cornerRadius
            color: sheet.fill
        }
        Rectangle {
            objectName: "dragIndicator"
            visible: sheet.showsDragIndicator
            anchors.horizontalCenter: parent.horizontalCenter
            y: 6
            width: 36
            height: 5
            radius: 2.5
            color: AppPalette.hairline
            Accessible.ignored: true
        }
        // Takes the presses that the content leaves, so that they reach nothing behind the
        // panel: a tap handler there would otherwise see them (the drag handler's passive grab
        // lets the press on to handlers below). Drags still move the panel.
        MouseArea {
            objectName: "panelBlocker"
            anchors.fill: parent
            Accessible.ignored: true
        }
        Item {
            id: body
            objectName: "body"
            anchors.fill: parent
            anchors.topMargin: sheet.showsDragIndicator ? 16 : 0
        }

        DragHandler {
            id: drag
            target: null
            xAxis.enabled: false
            onTranslationChanged: {
                if (active)
                    panel.dragOffset = Math.max(0, translation.y);
            }
            onActiveChanged: {
                if (active)
                    return;
                const dy = translation.y;
                panel.dragOffset = 0;
                const height = panel.height;
                if (dy > height * 0.3 && sheet.detentIndex === 0) {
                    if (!sheet.requestDismiss())
                        return;
                } else if (dy > height * 0.3) {
                    sheet.detentIndex -= 1;
                } else if (dy < -60 && sheet.detentIndex < sheet.detents.length - 1) {
                    sheet.detentIndex += 1;
                }
            }
        }
    }
}
