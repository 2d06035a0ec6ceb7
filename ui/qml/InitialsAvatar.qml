// SPDX-License-Identifier: MIT
import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Quorvane.Ui

// A person's round avatar where no drawn one exists: up to two initials of `name` on a circle
// whose colour follows the name (the same name always gets the same colour), or the photo at
// `photoUrl` cut to the circle once it has loaded. An empty name shows the muted circle only.
Item {
    id: avatar

    property string name
    property url photoUrl
    property real size: 36
    // The letters shown: the first letters of the first and the last word, upper-case.
    readonly property string initials: initialsOf(name)
    readonly property color circleColor: colorFor(name)
    readonly property bool showsPhoto: photo.phase === "image"

    function initialsOf(text) {
        const words = String(text).trim().split(/\s+/).filter(w => w.length > 0);
        if (words.length === 0)
            return "";
        const last = words.length > 1 ? firstCodePoint(words[words.length - 1]) : "";
        return (firstCodePoint(words[0]) + last).toUpperCase();
    }

    // The first whole character of `word`: both halves of a surrogate pair (an emoji, a rare
    // letter), never half of one.
    function firstCodePoint(word) {
        const high = word.charCodeAt(0);
        if (high >= 0xD800 && high <= 0xDBFF && word.length > 1) {
            const low = word.charCodeAt(1);
            if (low >= 0xDC00 && low <= 0xDFFF)
                return word.substring(0, 2);
        }
        return word.substring(0, 1);
    }

    function colorFor(text) {
        const choices = [AppPalette.accent, AppPalette.indigo, AppPalette.success, AppPalette.amber,
                         AppPalette.accentDeep, AppPalette.indigoBright];
        const trimmed = String(text).trim();
        if (trimmed.length === 0)
            return AppPalette.surfaceMuted;
        let hash = 0;
        for (let i = 0; i < trimmed.length; ++i)
            hash = (hash * 31 + trimmed.charCodeAt(i)) % 1000003;
        return choices[hash % choices.length];
    }

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Accessible.role: Accessible.Graphic
    Accessible.name: avatar.name

    Rectangle {
        id: circle
        anchors.fill: parent
        radius: width / 2
        color: avatar.circleColor
        visible: !avatar.showsPhoto
    }
    Text {
        objectName: "initials"
        anchors.centerIn: parent
        visible: !avatar.showsPhoto
        text: avatar.initials
        textFormat: Text.PlainText
        color: "white"
        font.family: AppFonts.displayFamily
        font.weight: Font.Bold
        font.pixelSize: Math.max(8, avatar.size * 0.4)
        Accessible.ignored: true
    }
    RemoteImage {
        id: photo
        objectName: "photo"
        anchors.fill: parent
        url: avatar.photoUrl
        visible: avatar.showsPhoto
        placeholderSymbol: ""
        // Cut to the circle where the renderer can (the software renderer shows the square).
        layer.enabled: avatar.showsPhoto && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: GE.OpacityMask {
            maskSource: Rectangle {
                width: photo.width
                height: photo.height
                radius: width / 2
            }
        }
    }
}
