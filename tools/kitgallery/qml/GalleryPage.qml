// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Shapes
import Quorvane.Ui

// One page of the gallery, chosen by `page`.
Item {
    id: galleryPage

    property string page

    function prepare() {
        if (loader.item && loader.item.prepare)
            loader.item.prepare();
    }

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: {
            switch (galleryPage.page) {
            case "palette": return palettePage;
            case "typography": return typographyPage;
            case "icons": return iconsPage;
            case "sheet-collapsed": return collapsedSheetPage;
            case "sheet-half": return halfSheetPage;
            case "sheet-full": return fullSheetPage;
            case "sheet-dragging": return draggingSheetPage;
            case "panel": return panelPage;
            case "magnetic": return magneticPage;
            }
            return kitPages;
        }
    }

    Component {
        id: kitPages
        KitPages {
            page: galleryPage.page
        }
    }

    // A stand-in for the screen behind the sheets.
    component Backdrop: Rectangle {
        color: AppPalette.surfaceMuted
        Grid {
            anchors.fill: parent
            columns: 6
            Repeater {
                model: 78
                Rectangle {
                    required property int index
                    width: 65
                    height: 65
                    color: "transparent"
                    border.color: AppPalette.hairline
                    border.width: 1
                }
            }
        }
        AppIcon {
            x: 180
            y: 220
            name: "location.fill"
            size: 32
            color: AppPalette.accent
        }
    }

    component DemoSheet: DraggableSheet {
        anchors.fill: parent
        collapsedHeight: 80
        halfHeight: 400
        fullHeight: 760
        resizeLabel: "Resize list"
        header: Component {
            Item {
                height: 52
                ScreenTitle {
                    x: 16
                    y: 8
                    text: "Places nearby"
                }
            }
        }
        SampleRows {}
    }

    Component {
        id: palettePage
        Rectangle {
            color: AppPalette.background
            readonly property var tokens: ["accent", "onAccent", "accentDeep", "accentTint",
                "accentTintStrong", "accentBright", "indigo", "indigoBright", "background",
                "surface", "surfaceSunken", "hairline", "floorSlab", "textPrimary",
                "textSecondary", "textTertiary", "danger", "dangerTint", "success",
                "successTint", "amber", "amberTint"]
            ScreenTitle {
                x: 16
                y: 16
                text: "Palette"
            }
            Grid {
                x: 16
                y: 60
                columns: 3
                spacing: 8
                Repeater {
                    model: parent.parent.tokens
                    Column {
                        required property string modelData
                        spacing: 2
                        Rectangle {
                            width: 112
                            height: 36
                            radius: 10
                            color: { AppPalette.revision; return AppPalette.named(modelData); }
                            border.color: AppPalette.hairline
                        }
                        Text {
                            text: modelData
                            font: AppFonts.caption
                            color: AppPalette.textSecondary
                        }
                        Text {
                            text: { AppPalette.revision; return AppPalette.hexString(AppPalette.named(modelData)); }
                            font: AppFonts.caption
                            color: AppPalette.textTertiary
                        }
                    }
                }
            }
            Shape {
                x: 16
                y: 752
                width: 358
                height: 80
                ShapePath {
                    strokeWidth: 0
                    strokeColor: "transparent"
                    fillGradient: LinearGradient {
                        x1: 0.05 * 358; y1: 0.29 * 80
                        x2: 0.95 * 358; y2: 0.71 * 80
                        GradientStop { position: 0; color: AppPalette.accentBright }
                        GradientStop { position: 0.42; color: AppPalette.accentBright }
                        GradientStop { position: 0.425; color: AppPalette.accent }
                        GradientStop { position: 1; color: AppPalette.accent }
                    }
                    startX: 16; startY: 0
                    PathLine { x: 342; y: 0 }
                    PathArc { x: 358; y: 16; radiusX: 16; radiusY: 16 }
                    PathLine { x: 358; y: 64 }
                    PathArc { x: 342; y: 80; radiusX: 16; radiusY: 16 }
                    PathLine { x: 16; y: 80 }
                    PathArc { x: 0; y: 64; radiusX: 16; radiusY: 16 }
                    PathLine { x: 0; y: 16 }
                    PathArc { x: 16; y: 0; radiusX: 16; radiusY: 16 }
                }
            }
        }
    }

    Component {
        id: typographyPage
        Rectangle {
            color: AppPalette.background
            Column {
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 14
                ScreenTitle { text: "Screen title" }
                Text { text: "Guide me there"; font: AppFonts.buttonLabel; color: AppPalette.accent }
                Text { text: "Collapsed · Half · Full"; font: AppFonts.captionLabel; color: AppPalette.textSecondary }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: "Body text in the text sans: rooms, canteens and lecture halls of the campus."
                    font: AppFonts.body
                    color: AppPalette.textPrimary
                }
                Text { text: "Subheadline"; font: AppFonts.subheadline; color: AppPalette.textPrimary }
                Text { text: "Footnote · secondary"; font: AppFonts.footnote; color: AppPalette.textSecondary }
                Text { text: "Caption · tertiary"; font: AppFonts.caption; color: AppPalette.textTertiary }
                Text {
                    text: "The ink is still drying…"
                    font.family: AppFonts.serifFamily
                    font.italic: true
                    font.pixelSize: 24
                    color: AppPalette.textPrimary
                }
                Row {
                    spacing: 10
                    Repeater {
                        model: ["Collapsed", "Half", "Full"]
                        DetentLandingLabel {
                            required property int index
                            required property string modelData
                            detent: index
                            name: modelData
                        }
                    }
                }
                Row {
                    spacing: 8
                    Text { text: "Free seats"; font: AppFonts.subheadline; color: AppPalette.textSecondary }
                    RollingNumber { value: 128; font: AppFonts.buttonLabel; color: AppPalette.accent }
                }
                Rectangle {
                    width: 200
                    height: 44
                    radius: 22
                    color: AppPalette.accent
                    Text {
                        anchors.centerIn: parent
                        text: "Guide me there"
                        font: AppFonts.buttonLabel
                        color: AppPalette.onAccent
                    }
                }
            }
        }
    }

    Component {
        id: iconsPage
        Rectangle {
            color: AppPalette.background
            Flow {
                x: 11
                y: 12
                width: parent.width - 22
                spacing: 4
                Repeater {
                    model: SymbolTable.allNames()
                    Rectangle {
                        required property string modelData
                        width: 40
                        height: 40
                        radius: 8
                        color: AppPalette.surface
                        AppIcon {
                            anchors.centerIn: parent
                            name: modelData
                            size: 24
                            color: AppPalette.textPrimary
                        }
                    }
                }
            }
        }
    }

    Component {
        id: collapsedSheetPage
        Backdrop {
            DemoSheet { detent: PanelDetent.Collapsed }
        }
    }
    Component {
        id: halfSheetPage
        Backdrop {
            DemoSheet { detent: PanelDetent.Half }
        }
    }
    Component {
        id: fullSheetPage
        Backdrop {
            DemoSheet { detent: PanelDetent.Full }
        }
    }
    Component {
        id: draggingSheetPage
        Backdrop {
            function prepare() {
                draggedSheet.controller.beginDrag();
                draggedSheet.controller.updateDrag(-140);
            }
            DemoSheet {
                id: draggedSheet
                detent: PanelDetent.Half
            }
        }
    }
    Component {
        id: panelPage
        Backdrop {
            DraggablePanel {
                anchors.fill: parent
                title: "Places nearby"
                trailing: "8 places"
                detent: PanelDetent.Half
                SampleRows {}
            }
        }
    }
    Component {
        id: magneticPage
        Backdrop {
            function prepare() {
                magneticSheet.controller.moveTo(PanelDetent.Half);
            }
            MagneticSheet {
                id: magneticSheet
                anchors.fill: parent
                start: PanelDetent.Collapsed
                halfHeight: 420
                fill: AppPalette.surface
                header: Component {
                    Item {
                        height: 48
                        ScreenTitle {
                            x: 16
                            y: 6
                            text: "Route"
                        }
                    }
                }
                SampleRows {}
            }
        }
    }
}
