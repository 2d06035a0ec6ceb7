// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Shapes
import Quorvane.Ui
import Quorvane.Food

// One dish as a card: photo, name, price, canteen, diet and hours pills. Takes no action: the
// deck hands it the drag as `likeProgress` and the stamp's slam state; the card only looks.
// Its drag response (brightness, saturation, glow, washes, shadow, stamp opacity) comes from
// `SwipeCardRules.response`, the slam's keyframes from `SwipeCardRules.slamFrame` over a
// running slam time. `dish` is one entry of `FoodDeckScreen.cards`.
Item {
    id: card
    property var dish: ({})
    property real imageHeight: 300
    property real likeProgress: 0
    property int slam: 0
    property int slamRun: 0
    property real slamTilt: 0
    property int slamResetMs: 0
    readonly property bool reduceMotion: SystemPrefs.reduceMotion
    readonly property var response: SwipeCardRules.response(likeProgress, AppPalette.dark, slam)
    // Seconds into the slam's run; at the run's end (the rest value) until the first slam.
    property real slamTime: SwipeCardRules.slamRunSeconds
    readonly property var frame: SwipeCardRules.slamFrame(slamTime)
    readonly property bool effects: GraphicsInfo.api !== GraphicsInfo.Software
    readonly property real jolt: frame.jolt

    objectName: "swipeCard"
    Accessible.role: Accessible.Grouping
    Accessible.name: [card.dish.name || "", card.dish.price || "", card.dish.canteen || "", card.dish.diet || "",
                      card.dish.hours || ""].filter(t => t !== "").join(", ")
    Accessible.description: qsTr("Swipe right to like, left to pass")

    onSlamRunChanged: {
        if (slamRun > 0 && !reduceMotion)
            slamAnimation.restart();
    }
    NumberAnimation {
        id: slamAnimation
        target: card
        property: "slamTime"
        from: 0
        to: SwipeCardRules.slamRunSeconds
        duration: SwipeCardRules.slamRunSeconds * 1000
    }

    // The glow (the bright accent all round, stronger towards a like) and the drop shadow:
    // one shader pass where the scene graph runs shaders, else stacked translucent outlines.
    readonly property real shadowMargin: Math.max(18, card.response.shadowRadius) / 2
                                         + Math.abs(card.response.shadowOffsetY) + 2
    ShaderEffect {
        visible: card.effects && (glowOpacity > 0 || dropOpacity > 0)
        x: body.x - card.shadowMargin
        y: body.y - card.shadowMargin
        width: body.width + 2 * card.shadowMargin
        height: body.height + 2 * card.shadowMargin
        property size quadSize: Qt.size(width, height)
        property point cardOrigin: Qt.point(card.shadowMargin, card.shadowMargin)
        property size cardSize: Qt.size(body.width, body.height)
        property real radius: 22
        property color glowColor: AppPalette.accentBright
        property real glowOpacity: card.response.glow
        property real glowBlur: 18
        property color dropColor: Qt.rgba(20 / 255, 28 / 255, 32 / 255, 1)
        property real dropOpacity: card.response.shadowOpacity
        property real dropBlur: card.response.shadowRadius
        property real dropOffsetY: card.response.shadowOffsetY
        fragmentShader: "qrc:/qvn/food/shaders/swipecardshadow.frag.qsb"
    }
    SoftShadow {
        visible: !card.effects && shadowOpacity > 0
        anchors.fill: body
        radius: 22
        blur: 18
        offsetY: 0
        shadowColor: AppPalette.accentBright
        shadowOpacity: card.response.glow
    }
    SoftShadow {
        visible: !card.effects && shadowOpacity > 0
        anchors.fill: body
        radius: 22
        blur: card.response.shadowRadius
        offsetY: card.response.shadowOffsetY
        shadowColor: Qt.rgba(20 / 255, 28 / 255, 32 / 255, 1)
        shadowOpacity: card.response.shadowOpacity
    }

    Item {
        id: body
        anchors.fill: parent

        // The face: the drag's brightness and saturation and the rounded corners the photo
        // needs, drawn in one offscreen pass (each effect its own layer cost a pass apiece on
        // every frame of a drag). The software renderer keeps square corners and plain colours.
        Item {
            id: tinted
            anchors.fill: parent
            layer.enabled: card.effects
            // Filtered, so the tilted card's text and photo keep smooth edges.
            layer.smooth: true
            layer.effect: ShaderEffect {
                property real brightness: card.response.brightness
                property real saturation: card.response.saturation
                property real radius: 22
                property size size: Qt.size(body.width, body.height)
                fragmentShader: "qrc:/qvn/food/shaders/swipecardtint.frag.qsb"
            }

            Rectangle {
                id: content
                anchors.fill: parent
                radius: 22
                color: AppPalette.surface

                RemoteImage {
                    id: photo
                    objectName: "photo"
                    width: parent.width
                    height: card.imageHeight
                    clip: true
                    url: card.dish.imageUrl || ""
                    placeholderSymbol: card.dish.symbol || "fork.knife"
                }
                Column {
                    anchors.top: photo.bottom
                    width: parent.width
                    padding: 14
                    spacing: 6
                    Row {
                        width: parent.width - 28
                        spacing: 8
                        Text {
                            objectName: "dishName"
                            width: parent.width - price.width - 8
                            text: card.dish.name || ""
                            // Dish names come from the server: never read as markup.
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            color: AppPalette.textPrimary
                            font.family: ThemeStore.marauder ? AppFonts.serifFamily : AppFonts.displayFamily
                            font.pixelSize: (ThemeStore.marauder ? 24 : 22) * AppFonts.textScale
                            font.bold: !ThemeStore.marauder
                        }
                        Text {
                            id: price
                            objectName: "price"
                            text: card.dish.price || ""
                            textFormat: Text.PlainText
                            font.family: AppFonts.textFamily
                            font.pixelSize: 17 * AppFonts.textScale
                            font.weight: Font.DemiBold
                            color: AppPalette.textPrimary
                        }
                    }
                    Text {
                        objectName: "canteen"
                        width: parent.width - 28
                        text: card.dish.canteen || ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: AppFonts.footnote
                        color: AppPalette.textSecondary
                    }
                    Row {
                        spacing: 6
                        StatusPill {
                            objectName: "dietPill"
                            visible: (card.dish.diet || "") !== ""
                            text: card.dish.diet || ""
                            kind: StatusPill.Green
                            systemImage: card.dish.dietSymbol || ""
                        }
                        StatusPill {
                            objectName: "hoursPill"
                            visible: (card.dish.hours || "") !== ""
                            text: card.dish.hours || ""
                            kind: StatusPill.Neutral
                            systemImage: "clock"
                        }
                    }
                }
            }
        }

        // The washes: the bright accent from the top trailing corner towards a like, black
        // from the leading edge towards a pass.
        Shape {
            anchors.fill: parent
            visible: card.response.accentWash > 0
            Accessible.ignored: true
            ShapePath {
                strokeWidth: -1
                fillGradient: LinearGradient {
                    x1: body.width
                    y1: 0
                    x2: 0
                    y2: body.height
                    GradientStop { position: 0; color: Qt.rgba(AppPalette.accentBright.r, AppPalette.accentBright.g, AppPalette.accentBright.b, card.response.accentWash) }
                    GradientStop { position: 0.5; color: Qt.rgba(AppPalette.accentBright.r, AppPalette.accentBright.g, AppPalette.accentBright.b, 0.35 * card.response.accentWash) }
                    GradientStop { position: 1; color: "transparent" }
                }
                // The card's own rounded outline: the washes sit outside the face's pass.
                startX: 22
                startY: 0
                PathLine { x: body.width - 22; y: 0 }
                PathArc { x: body.width; y: 22; radiusX: 22; radiusY: 22 }
                PathLine { x: body.width; y: body.height - 22 }
                PathArc { x: body.width - 22; y: body.height; radiusX: 22; radiusY: 22 }
                PathLine { x: 22; y: body.height }
                PathArc { x: 0; y: body.height - 22; radiusX: 22; radiusY: 22 }
                PathLine { x: 0; y: 22 }
                PathArc { x: 22; y: 0; radiusX: 22; radiusY: 22 }
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 22
            visible: card.response.blackWash > 0
            Accessible.ignored: true
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, card.response.blackWash) }
                GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0.3 * card.response.blackWash) }
                GradientStop { position: 1; color: "transparent" }
            }
        }

        // The stamps: "YUM" top leading, "NOPE" top trailing; their ink specks stay on the card.
        Item {
            anchors.fill: parent
            clip: true
            Item {
                id: likeSlot
                objectName: "likeStamp"
                x: 24
                y: 24
                width: likeStamp.implicitWidth
                height: likeStamp.implicitHeight
                opacity: card.response.likeStamp
                Behavior on opacity {
                    enabled: card.slam === 0 && card.slamResetMs > 0
                    NumberAnimation { duration: card.slamResetMs; easing.type: Easing.OutQuad }
                }
                rotation: SwipeCardRules.stampAngle(true, card.slamTilt, card.reduceMotion)
                InkSpecks {
                    anchors.centerIn: likeStamp
                    width: 240
                    height: 150
                    color: AppPalette.success
                    progress: card.frame.specks
                    seed: card.slamRun
                    visible: card.slam > 0
                }
                FoodSwipeStamp {
                    id: likeStamp
                    text: qsTr("YUM")
                    stampColor: AppPalette.success
                    scale: card.slam > 0 ? card.frame.scale : 1
                    opacity: card.slam > 0 ? card.frame.alpha : 1
                    transform: Translate { y: card.slam > 0 ? card.frame.drop : 0 }
                }
            }
            Item {
                id: nopeSlot
                objectName: "nopeStamp"
                x: body.width - width - 24
                y: 24
                width: nopeStamp.implicitWidth
                height: nopeStamp.implicitHeight
                opacity: card.response.nopeStamp
                Behavior on opacity {
                    enabled: card.slam === 0 && card.slamResetMs > 0
                    NumberAnimation { duration: card.slamResetMs; easing.type: Easing.OutQuad }
                }
                rotation: SwipeCardRules.stampAngle(false, card.slamTilt, card.reduceMotion)
                InkSpecks {
                    anchors.centerIn: nopeStamp
                    width: 240
                    height: 150
                    color: AppPalette.danger
                    progress: card.frame.specks
                    seed: card.slamRun
                    visible: card.slam < 0
                }
                FoodSwipeStamp {
                    id: nopeStamp
                    text: qsTr("NOPE")
                    stampColor: AppPalette.danger
                    scale: card.slam < 0 ? card.frame.scale : 1
                    opacity: card.slam < 0 ? card.frame.alpha : 1
                    transform: Translate { y: card.slam < 0 ? card.frame.drop : 0 }
                }
            }
        }
    }
}
