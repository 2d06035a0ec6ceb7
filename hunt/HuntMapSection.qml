// SPDX-License-Identifier: MIT
import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Quorvane.Ui
import Quorvane.Hunt

// The hunt map: 200 points high with corners rounded 16 points, the app's map (`HuntMapView`)
// with the user's dot ("You"), one marker per beacon with a hint (bigger with a thick ring when
// selected, dimmed on another floor), the selected hint's circle, and the legend of the four
// states in the bottom-leading corner. The camera frames the content by itself until the user
// moves the map; a tap on a marker selects its beacon.
Item {
    id: section

    property BeaconHuntScreen hunt
    readonly property var content: hunt ? hunt.map : ({})
    // Points per metre: the framed ground fits both ways.
    readonly property real pointsPerMetre: Math.min(width / (content.spanEastM || 200), height / (content.spanNorthM || 200))

    readonly property bool drawsMap: GraphicsInfo.api !== GraphicsInfo.Software
                                     && GraphicsInfo.api !== GraphicsInfo.Unknown

    function faded(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    implicitHeight: 200
    height: 200

    Rectangle {
        id: ground
        anchors.fill: parent
        radius: 16
        color: AppPalette.surfaceSunken
        clip: true

        // The app's map where the scene graph draws geometry; the plain ground with drawn
        // discs stands in where it does not (the software renderer). A clip is square, so the
        // map draws into a layer masked by the frame's rounded shape.
        Loader {
            id: mapLoader
            anchors.fill: parent
            active: section.drawsMap
            layer.enabled: active
            layer.effect: GE.OpacityMask {
                maskSource: Rectangle { width: mapLoader.width; height: mapLoader.height; radius: ground.radius }
            }
            sourceComponent: HuntMapView {
                objectName: "huntMapView"
                hunt: section.hunt
                palette: AppPalette
                tileBaseURL: section.hunt ? section.hunt.tileBaseURL : ""
            }
        }

        Repeater {
            model: section.drawsMap ? [] : (section.content.markers || [])
            Item {
                required property var modelData
                readonly property real cx: section.width / 2 + modelData.eastM * section.pointsPerMetre
                readonly property real cy: section.height / 2 - modelData.northM * section.pointsPerMetre
                // The hint circle (selected only), under the marker.
                Rectangle {
                    visible: modelData.circleM > 0
                    readonly property real r: modelData.circleM * section.pointsPerMetre
                    x: parent.cx - r
                    y: parent.cy - r
                    width: 2 * r
                    height: 2 * r
                    radius: r
                    color: section.faded(AppPalette[modelData.tint], 0.15)
                    border.width: 1
                    border.color: section.faded(AppPalette[modelData.tint], 0.6)
                }
                Rectangle {
                    objectName: "marker_" + modelData.key
                    readonly property real d: modelData.selected ? 18 : 11
                    x: parent.cx - d / 2 - border.width
                    y: parent.cy - d / 2 - border.width
                    width: d + 2 * border.width
                    height: width
                    radius: width / 2
                    color: AppPalette[modelData.tint]
                    border.color: "white"
                    border.width: modelData.selected ? 3 : 1.5
                    opacity: modelData.opacity
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.key
                    TapHandler {
                        margin: 8
                        onTapped: section.hunt.selectKey(modelData.key)
                    }
                }
            }
        }
        Rectangle {
            objectName: "youDot"
            visible: !section.drawsMap && section.content.hasYou === true
            readonly property real cx: section.width / 2 + (section.content.youEastM || 0) * section.pointsPerMetre
            readonly property real cy: section.height / 2 - (section.content.youNorthM || 0) * section.pointsPerMetre
            x: cx - 9.5
            y: cy - 9.5
            width: 19
            height: 19
            radius: 9.5
            color: AppPalette.accent
            border.color: "white"
            border.width: 2.5
            Accessible.name: qsTr("You")
        }

        // The legend: the four states with their colours.
        Rectangle {
            x: 8
            y: parent.height - height - 8
            width: legend.implicitWidth + 16
            height: legend.implicitHeight + 8
            radius: height / 2
            color: section.faded(AppPalette.surface, 0.92)
            Row {
                id: legend
                anchors.centerIn: parent
                spacing: 8
                Repeater {
                    model: [ { word: "unknown", tint: "textTertiary" }, { word: "heard", tint: "amber" },
                        { word: "placed", tint: "accent" }, { word: "confirmed", tint: "success" } ]
                    Row {
                        required property var modelData
                        spacing: 3
                        Rectangle {
                            width: 7; height: 7; radius: 3.5
                            anchors.verticalCenter: parent.verticalCenter
                            color: AppPalette[modelData.tint]
                        }
                        Text {
                            text: modelData.word
                            font.family: AppFonts.caption.family
                            font.pixelSize: 11
                            color: AppPalette.textSecondary
                        }
                    }
                }
            }
        }
    }
}
