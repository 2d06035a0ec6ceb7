// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls.Basic
import Quorvane.Ui

// The app's own bottom sheet: a header that can always be grabbed (drag, tap) above a
// scrolling content area, resting at the detents collapsed, half and full. Fill the parent
// with it; the panel sits at the parent's bottom edge. All behaviour lives in `controller`.
//
//     DraggableSheet {
//         anchors.fill: parent
//         detent: PanelDetent.Half
//         collapsedHeight: 80; halfHeight: 380; fullHeight: 700
//         resizeLabel: "Resize list"
//         header: Component { ScreenTitle { text: "Places" } }
//         Repeater { ... }              // content
//     }
//
// `detent` is shared with the caller: assigning it moves the sheet at once and without a
// landing; the sheet's own moves (drag, tap, accessibility actions) animate, land (haptic and
// announcement) and update it. To keep a model in step both ways:
//     detent: model.detent
//     onDetentChanged: model.detent = detent
Item {
    id: sheet

    property alias detent: sheetController.detent
    property alias collapsedHeight: sheetController.collapsedHeight
    property alias halfHeight: sheetController.halfHeight
    property alias fullHeight: sheetController.fullHeight
    property string resizeLabel
    property color fill: AppPalette.surface
    property bool scrollsOnlyWhenFull: false
    property string scrollKey
    property int bumpTrigger: 0
    property bool fillExtendsBelow: false
    // Height of the bottom safe area the fill may extend into.
    property real bottomInset: 0
    property Component header
    default property alias content: contentColumn.data
    readonly property alias controller: sheetController
    readonly property alias panel: panel
    readonly property alias headerSection: headerSection
    readonly property alias flickable: flick

    SheetController {
        id: sheetController
        reduceMotion: SystemPrefs.reduceMotion
    }

    onScrollKeyChanged: {
        scrollAnimation.stop();
        flick.cancelFlick();
        flick.contentY = 0;
    }
    onBumpTriggerChanged: sheetController.playBump()

    Connections {
        target: sheetController
        function onDetentChanged() {
            if (sheet.scrollsOnlyWhenFull && sheetController.detent !== PanelDetent.Full) {
                flick.cancelFlick();
                scrollAnimation.duration = SystemPrefs.reduceMotion ? AppMotion.reducedMs
                                                                   : AppMotion.settle.durationMs;
                scrollAnimation.easing.type = SystemPrefs.reduceMotion ? Easing.InOutCubic
                                                                       : Easing.OutCubic;
                scrollAnimation.restart();
            }
        }
    }

    NumberAnimation {
        id: scrollAnimation
        target: flick
        property: "contentY"
        to: 0
    }

    Item {
        id: panel
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Math.max(0, sheetController.displayedHeight)

        SheetBackground {
            anchors.top: parent.top
            width: parent.width
            height: parent.height + (sheet.fillExtendsBelow ? sheet.bottomInset : 0)
            color: sheet.fill
        }

        Column {
            id: headerSection
            width: parent.width
            onHeightChanged: sheetController.reportHeaderHeight(height)
            Component.onCompleted: sheetController.reportHeaderHeight(height)

            SheetGrabber {
                width: parent.width
                controller: sheetController
                resizeLabel: sheet.resizeLabel
            }
            Loader {
                width: parent.width
                sourceComponent: sheet.header
            }

            TapHandler {
                onTapped: sheetController.cycleDetent()
            }
            DragHandler {
                id: dragHandler
                target: null
                xAxis.enabled: false
                dragThreshold: 4
                // Screen coordinates: the header moves with the sheet while it is dragged.
                readonly property real screenTranslation:
                    centroid.scenePosition.y - centroid.scenePressPosition.y
                // The pointer's velocity (from event timestamps) of the latest move; the
                // centroid is reset by the time the release is reported.
                property real lastVelocity: NaN
                onActiveChanged: {
                    if (active) {
                        lastVelocity = NaN;
                        sheetController.beginDrag();
                    } else {
                        // A zero reading carries no estimate: let the controller use its samples.
                        sheetController.endDrag(NaN, lastVelocity !== 0 ? lastVelocity : NaN);
                    }
                }
                onScreenTranslationChanged: {
                    if (active) {
                        lastVelocity = centroid.velocity.y;
                        sheetController.updateDrag(screenTranslation);
                    }
                }
            }
        }

        Flickable {
            id: flick
            anchors.top: headerSection.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            contentWidth: width
            contentHeight: contentColumn.height + 16
            boundsBehavior: Flickable.StopAtBounds
            opacity: sheetController.contentOpacity
            enabled: sheetController.detent !== PanelDetent.Collapsed
            interactive: !(sheet.scrollsOnlyWhenFull && sheetController.detent !== PanelDetent.Full)
            Accessible.ignored: sheetController.detent === PanelDetent.Collapsed
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            Column {
                id: contentColumn
                x: 16
                width: flick.width - 32
                spacing: 14
            }
        }
    }
}
