// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

PhoneWindow {
    id: window

    property string page: "palette"
    readonly property var pages: ["palette", "typography", "icons", "sheet-collapsed",
        "sheet-half", "sheet-full", "sheet-dragging", "panel", "magnetic", "buttons", "surfaces",
        "pills", "brand", "placeholders", "empty", "remote", "parchment", "ink", "markers",
        "confetti", "presented"]

    // Called by the renderer once the page is shown: plays the page's interaction, if any.
    function preparePage() {
        if (window.root)
            window.root.prepare();
    }

    visible: true
    content: Component {
        GalleryPage {
            page: window.page
        }
    }
}
