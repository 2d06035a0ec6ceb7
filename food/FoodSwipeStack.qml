// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui
import Quorvane.Food

// The deck's cards state: at most two cards, the top one above, dragged by the finger and
// rotated by its offset / 18 degrees about its bottom centre; the card below lies 10 points
// lower at 95 % and takes no touches. Under them the pass and like buttons, off while a card
// flies out. Drags go to `screen` (a `FoodDeckScreen`), which decides and moves the offset;
// this only shows the offset, animated as the screen says (follow, fly out, spring back).
Item {
    id: stack
    property FoodDeckScreen screen: null
    readonly property var cards: screen ? screen.cards : []
    readonly property real cardHeight: Math.max(0, cardArea.height)
    // The top card's shown offset.
    property real shownX: 0
    property real shownY: 0
    readonly property alias topCard: topCard
    readonly property alias belowCard: belowCard

    // Set before each move: the Behaviors must not animate a move the screen did not fly.
    property bool flyMove: false
    Behavior on shownX {
        enabled: stack.flyMove
        NumberAnimation { duration: 250; easing.type: Easing.InQuad }
    }
    Behavior on shownY {
        enabled: stack.flyMove
        NumberAnimation { duration: 250; easing.type: Easing.InQuad }
    }
    SpringAnimator {
        id: springX
        response: 0.35
        dampingFraction: 0.65
        reduceMotion: SystemPrefs.reduceMotion
    }
    SpringAnimator {
        id: springY
        response: 0.35
        dampingFraction: 0.65
        reduceMotion: SystemPrefs.reduceMotion
    }
    readonly property bool springing: screen !== null && screen.offsetMotion === "spring"
    Connections {
        target: stack.screen
        function onOffsetChanged() {
            stack.flyMove = stack.screen.offsetMotion === "fly";
            if (stack.screen.offsetMotion === "spring") {
                springX.animate(stack.shownX, stack.screen.offsetX);
                springY.animate(stack.shownY, stack.screen.offsetY);
            }
            stack.shownX = stack.screen.offsetX;
            stack.shownY = stack.screen.offsetY;
        }
    }
    readonly property real topX: springing ? springX.value : shownX
    readonly property real topY: springing ? springY.value : shownY

    Item {
        id: cardArea
        x: 16
        width: parent.width - 32
        anchors.top: parent.top
        anchors.bottom: buttons.top
        anchors.bottomMargin: 14

        FoodSwipeCard {
            id: belowCard
            objectName: "belowCard"
            visible: stack.cards.length > 1
            width: parent.width
            height: parent.height
            dish: stack.cards.length > 1 ? stack.cards[1] : ({})
            imageHeight: 0.62 * stack.cardHeight
            likeProgress: 0
            // Scaled about its centre, then 10 points lower.
            y: 10
            scale: 0.95
            enabled: false
        }
        FoodSwipeCard {
            id: topCard
            objectName: "topCard"
            visible: stack.cards.length > 0
            width: parent.width
            height: parent.height
            dish: stack.cards.length > 0 ? stack.cards[0] : ({})
            imageHeight: 0.62 * stack.cardHeight
            likeProgress: stack.screen ? stack.screen.likeProgress : 0
            slam: stack.screen ? stack.screen.slam : 0
            slamRun: stack.screen ? stack.screen.slamRun : 0
            slamTilt: stack.screen ? stack.screen.slamTilt : 0
            slamResetMs: stack.screen ? stack.screen.slamResetMs : 0
            transform: [
                Rotation {
                    origin.x: topCard.width / 2
                    origin.y: topCard.height
                    angle: stack.topX / 18
                },
                Translate {
                    x: stack.topX + topCard.jolt
                    y: stack.topY
                }
            ]

            DragHandler {
                id: drag
                objectName: "cardDrag"
                target: null
                dragThreshold: 10
                property real lastX: 0
                property real lastVelocity: 0
                onTranslationChanged: {
                    if (!active)
                        return;
                    lastX = translation.x;
                    lastVelocity = centroid.velocity.x;
                    stack.screen.drag(translation.x, translation.y);
                }
                onActiveChanged: {
                    if (!active)
                        stack.screen.release(lastX, lastVelocity);
                }
            }
        }
    }

    Row {
        id: buttons
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        topPadding: 4
        spacing: 40
        enabled: stack.screen !== null && !stack.screen.flying
        Repeater {
            model: [
                { like: false, symbol: "xmark", name: qsTr("Nope") },
                { like: true, symbol: "heart.fill", name: qsTr("Like") }
            ]
            PressableButton {
                required property var modelData
                objectName: modelData.like ? "likeButton" : "nopeButton"
                Accessible.role: Accessible.Button
                Accessible.name: modelData.name
                onClicked: stack.screen.commit(modelData.like)
                contentItem: Item {
                    implicitWidth: 66
                    implicitHeight: 66
                    SoftShadow {
                        anchors.fill: parent
                        radius: 33
                        blur: 5
                        offsetY: 2
                        shadowColor: Qt.rgba(20 / 255, 28 / 255, 32 / 255, 1)
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 33
                        color: modelData.like ? AppPalette.accent : AppPalette.surfaceSunken
                    }
                    AppIcon {
                        anchors.centerIn: parent
                        name: modelData.symbol
                        size: 26
                        font.bold: true
                        color: modelData.like ? AppPalette.onAccent : AppPalette.textPrimary
                    }
                }
            }
        }
    }
}
