// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// A round icon control: the symbol `systemImage` (17) centred in a `size` square. Tinted: an
// accent circle with a soft shadow and the symbol in the on-accent colour; otherwise the glass
// capsule with the symbol in the strong accent. Touches count inside the inscribed circle;
// tapping calls `tapAction` (a function;
// `action` is the control's own Action property). Pressed as the plain press style.
PressableButton {
    id: control

    property string systemImage
    property real size: 44
    property bool tinted: false
    property var tapAction: null

    implicitWidth: size
    implicitHeight: size
    containmentMask: QtObject {
        function contains(point: point): bool {
            const r = control.size / 2;
            const dx = point.x - r, dy = point.y - r;
            return dx * dx + dy * dy <= r * r;
        }
    }
    onClicked: if (typeof tapAction === "function") tapAction()

    contentItem: AppIcon {
        name: control.systemImage
        size: 17
        color: control.tinted ? AppPalette.onAccent : AppPalette.accentStrong
    }
    background: Item {
        SoftShadow {
            anchors.fill: parent
            visible: control.tinted
            radius: width / 2
            blur: 5
            offsetY: 2
            shadowOpacity: 0.14
        }
        Rectangle {
            anchors.fill: parent
            visible: control.tinted
            radius: width / 2
            color: AppPalette.accent
        }
        GlassCapsule {
            anchors.fill: parent
            visible: !control.tinted
        }
    }
}
