// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick3D
import Quorvane.Ui
import Quorvane.Contribute

// The camera path: the walk camera's picture with the way to the next stop drawn on its floor
// (chevrons along the route, a ring and a pole at the stop, the stop's short name over it), and
// "Back to the floor map". The scene is a Qt Quick 3D view with a transparent background over
// the picture; its camera, nodes and label come from `ARWalkOverlay`, which moves them five
// times a second on the walk's clock. The overlay hides the drawing while tracking is not
// normal, before the camera is fitted to the map, or when the stop is on another floor.
Item {
    id: view
    objectName: "missionCameraView"

    required property ContributeScreen screen
    readonly property ARWalkOverlay overlay: walkOverlay
    signal back()

    // The overlay's accent and the ring's green.
    readonly property color accent: Qt.rgba(51 / 255, 118 / 255, 145 / 255, 1)
    readonly property color ringColour: Qt.rgba(23 / 255, 118 / 255, 63 / 255, 1)

    clip: true

    ARWalkOverlay {
        id: walkOverlay
        screen: view.screen
        viewSize: Qt.size(view.width, view.height)
        pictureWanted: true
    }

    Rectangle {
        anchors.fill: parent
        color: "#101214"
    }

    // The sensor's picture turned a quarter clockwise about its centre onto `pictureRect`.
    ARCameraPicture {
        objectName: "arCameraPicture"
        overlay: walkOverlay
        width: walkOverlay.pictureRect.height
        height: walkOverlay.pictureRect.width
        x: walkOverlay.pictureRect.x + (walkOverlay.pictureRect.width - width) / 2
        y: walkOverlay.pictureRect.y + (walkOverlay.pictureRect.height - height) / 2
        rotation: 90
    }

    View3D {
        id: scene
        objectName: "arScene"
        anchors.fill: parent
        camera: viewCamera
        environment: SceneEnvironment {
            backgroundMode: SceneEnvironment.Transparent
            antialiasingMode: SceneEnvironment.MSAA
            antialiasingQuality: SceneEnvironment.Medium
        }

        PerspectiveCamera {
            id: viewCamera
            position: walkOverlay.cameraPosition
            rotation: walkOverlay.cameraRotation
            fieldOfView: walkOverlay.fieldOfView
            fieldOfViewOrientation: PerspectiveCamera.Vertical
            clipNear: 0.05
            clipFar: 200
        }

        Node {
            objectName: "arRoot"
            visible: walkOverlay.shown

            DefaultMaterial {
                id: chevronMaterial
                lighting: DefaultMaterial.NoLighting
                diffuseColor: view.accent
                opacity: 0.92
                cullMode: Material.NoCulling
            }

            // One node per row, made once; rows past the route ahead are hidden.
            Repeater3D {
                objectName: "arChevrons"
                model: walkOverlay.chevrons
                delegate: Node {
                    required property vector3d place
                    required property real heading
                    required property bool shown
                    position: place
                    eulerRotation: Qt.vector3d(0, heading, 0)
                    visible: shown
                    Model {
                        geometry: ChevronGeometry {}
                        materials: [chevronMaterial]
                    }
                }
            }

            Node {
                objectName: "arTarget"
                position: walkOverlay.targetPosition
                Model {
                    geometry: RingGeometry {}
                    materials: [
                        DefaultMaterial {
                            lighting: DefaultMaterial.NoLighting
                            diffuseColor: view.ringColour
                            cullMode: Material.NoCulling
                        }
                    ]
                }
                // The built-in cylinder is 100 units across and tall: 0.12 m across, 1.8 m
                // tall, standing on the ring.
                Model {
                    source: "#Cylinder"
                    y: 0.9
                    scale: Qt.vector3d(0.0012, 0.018, 0.0012)
                    materials: [
                        DefaultMaterial {
                            lighting: DefaultMaterial.NoLighting
                            diffuseColor: view.accent
                            opacity: 0.55
                        }
                    ]
                }
                // Where the label stands, 2 m up; the label itself is drawn over the scene.
                Node {
                    id: labelAnchor
                    y: 2.0
                }
            }
        }
    }

    // The stop's short name over the pole, drawn in the window's own scene at the anchor's
    // projection: a Qt Quick item inside a 3-D scene is drawn by a renderer of its own, and
    // Qt Quick 3D 6.4 crashes taking that renderer down when the view goes ("Back to the
    // floor map"). Hidden while the anchor is behind the camera.
    readonly property vector3d labelPoint: {
        // The projection changes with these; the function call alone is not followed.
        walkOverlay.targetPosition; walkOverlay.cameraPosition; walkOverlay.cameraRotation;
        walkOverlay.fieldOfView; scene.width; scene.height;
        return scene.mapFrom3DScene(labelAnchor.scenePosition)
    }
    Rectangle {
        objectName: "arLabel"
        width: labelText.implicitWidth + 20
        height: labelText.implicitHeight + 8
        x: view.labelPoint.x - width / 2
        y: view.labelPoint.y - height / 2
        radius: height / 2
        color: Qt.rgba(0.08, 0.16, 0.2, 0.72)
        visible: walkOverlay.shown && labelText.text.length > 0 && view.labelPoint.z > 0
        Text {
            id: labelText
            anchors.centerIn: parent
            text: walkOverlay.labelText
            textFormat: Text.PlainText
            color: "white"
            font.family: AppFonts.textFamily
            font.pixelSize: 15
            font.weight: Font.Bold
        }
    }

    RoundIconButton {
        objectName: "missionBackToMap"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        size: 40
        systemImage: "map.fill"
        Accessible.name: qsTr("Back to the floor map")
        tapAction: () => view.back()
    }
}
