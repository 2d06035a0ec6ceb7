// SPDX-License-Identifier: MIT
import QtQuick
import Quorvane.Ui

// Gallery pages of the kit's buttons, surfaces, pills, marks, placeholders, images, parchment
// visuals, ink pieces, markers, confetti and the presented sheet with avatars, chosen by `page`.
Item {
    id: pages

    property string page

    function prepare() {
        if (loader.item && loader.item.prepare)
            loader.item.prepare();
    }

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: {
            switch (pages.page) {
            case "buttons": return buttonsPage;
            case "surfaces": return surfacesPage;
            case "pills": return pillsPage;
            case "brand": return brandPage;
            case "placeholders": return placeholdersPage;
            case "empty": return emptyPage;
            case "remote": return remotePage;
            case "parchment": return parchmentPage;
            case "ink": return inkPage;
            case "markers": return markersPage;
            case "confetti": return confettiPage;
            case "presented": return presentedPage;
            }
            return null;
        }
    }

    component Caption: Text {
        font: AppFonts.caption
        color: AppPalette.textTertiary
    }

    Component {
        id: buttonsPage
        AppBackground {
            function prepare() { pressedPrimary.down = true; pressedSecondary.down = true; }
            Column {
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12
                ScreenTitle { text: "Buttons" }
                Row {
                    spacing: 10
                    PrimaryButton { text: "Primary" }
                    PrimaryButton { id: pressedPrimary; text: "Pressed" }
                    PrimaryButton { text: "Disabled"; enabled: false }
                }
                PrimaryButton { fullWidth: true; text: "Full width primary" }
                Row {
                    spacing: 10
                    SecondaryButton { text: "Secondary" }
                    SecondaryButton { id: pressedSecondary; text: "Pressed" }
                    SecondaryButton { text: "Disabled"; enabled: false }
                }
                SecondaryButton { fullWidth: true; text: "Full width secondary" }
                Row {
                    spacing: 14
                    RoundIconButton { systemImage: "xmark"; size: 44; tinted: false }
                    RoundIconButton { systemImage: "location.fill"; size: 44; tinted: true }
                    RoundIconButton { systemImage: "magnifyingglass"; size: 36; tinted: false }
                    GuideMeButton { iconOnly: true; label: "Guide me there" }
                    GuideArrowButton {
                        enabled: false
                        contentItem: AppIcon { name: "location.fill"; size: 14; color: AppPalette.textSecondary }
                    }
                }
                GuideMeButton { compact: true; label: "Guide me there" }
                GuideMeButton { label: "Guide me there" }
                Caption { text: "Primary · secondary · round icon · guide arrow · guide me" }
            }
        }
    }

    Component {
        id: surfacesPage
        AppBackground {
            property int selectedChip: 1
            Column {
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 14
                ScreenTitle { text: "Cards and chips" }
                CardSurface {
                    width: parent.width
                    Column {
                        spacing: 6
                        Text { text: "Mensa Nord"; font: AppFonts.buttonLabel; color: AppPalette.textPrimary }
                        Text { text: "Open until 14:30 · 180 m"; font: AppFonts.footnote; color: AppPalette.textSecondary }
                    }
                }
                CardSurface {
                    padding: 0
                    Rectangle { width: 120; height: 40; radius: 16; color: AppPalette.accentSoft }
                }
                Item {
                    width: parent.width
                    height: 60
                    Rectangle { anchors.fill: parent; radius: 12; color: AppPalette.accent; opacity: 0.5 }
                    GlassCapsule { x: 12; y: 10; width: 160; height: 40 }
                    Text { x: 30; y: 20; text: "Glass capsule"; font: AppFonts.captionLabel; color: AppPalette.textPrimary }
                    GlassCapsule { x: 200; y: 10; width: 40; height: 40 }
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: [["All", ""], ["Vegan", "leaf.fill"], ["Fish", "fish.fill"], ["Soup", "mug.fill"], ["Dessert", ""]]
                        ChipView {
                            required property var modelData
                            required property int index
                            title: modelData[0]
                            systemImage: modelData[1]
                            selected: index === 1 || index === 3
                        }
                    }
                }
            }
        }
    }

    Component {
        id: pillsPage
        AppBackground {
            Column {
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 14
                SectionHeader { width: parent.width; title: "Pills and headers"; trailing: "See all"; action: function() {} }
                ErrorPill { width: parent.width; message: "Couldn't load the campus map."; retry: function() {} }
                ErrorPill { width: parent.width; message: "The server took too long to answer. Check your connection and pull down to try again later, please." }
                Flow {
                    width: parent.width
                    spacing: 8
                    StatusPill { text: "Neutral"; kind: StatusPill.Neutral }
                    StatusPill { text: "Tint"; kind: StatusPill.Tint; systemImage: "star.fill" }
                    StatusPill { text: "Open"; kind: StatusPill.Green; systemImage: "checkmark" }
                    StatusPill { text: "Busy"; kind: StatusPill.Amber }
                    StatusPill { text: "Closed"; kind: StatusPill.Red; systemImage: "xmark" }
                }
                Row {
                    spacing: 10
                    LiveDot { size: 10; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: "Live"; font: AppFonts.captionLabel; color: AppPalette.textSecondary }
                }
                Kicker { text: "Today's menu"; systemImage: "fork.knife" }
                Kicker { text: "No symbol" }
                SectionHeader { width: parent.width; title: "No action"; trailing: "Hidden" }
            }
        }
    }

    Component {
        id: brandPage
        AppBackground {
            Column {
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 18
                ScreenTitle { text: "Brand marks" }
                LogoLockup {}
                Row {
                    spacing: 16
                    LogoMark { size: 120 }
                    LogoMark { size: 60; shift: 3 }
                    LogoMark { size: 32; lightOpacity: 0 }
                }
                Row {
                    spacing: 16
                    PinShape { width: 60; height: 60; color: AppPalette.textSecondary }
                    PinShape { width: 60; height: 60; letters: true; color: AppPalette.accentStrong }
                    PinLightShape { width: 60; height: 60; shift: 2; color: AppPalette.accentMuted }
                }
                Rectangle {
                    width: 140
                    height: 140
                    color: "red"
                    LogoMark { anchors.centerIn: parent; size: 120 }
                }
            }
        }
    }

    Component {
        id: placeholdersPage
        AppBackground {
            Column {
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 14
                ScreenTitle { text: "Loading" }
                SkeletonBlock { blockHeight: 20; radius: 8 }
                SkeletonBlock { blockWidth: 120; blockHeight: 12 }
                SkeletonCardList { width: parent.width; count: 2; imageHeight: 90 }
                LoadingPlaceholder { width: parent.width; count: 1 }
            }
        }
    }

    Component {
        id: emptyPage
        AppBackground {
            Column {
                width: parent.width
                EmptyStateView {
                    width: parent.width
                    systemImage: "person.2.slash"
                    message: "No friends yet. Share your invite code to see them on the map."
                    actionTitle: "Invite friends"
                    action: function() {}
                }
                EmptyStateView {
                    width: parent.width
                    systemImage: "moon.zzz"
                    sleeping: true
                    message: "Nothing on the timetable today."
                }
            }
        }
    }

    Component {
        id: remotePage
        AppBackground {
            Grid {
                x: 16
                y: 16
                columns: 2
                spacing: 14
                Repeater {
                    model: [["", "fish.fill"], ["http://127.0.0.1:9/none.jpg", DishSymbols.forDish("Rice Cake", "")],
                            ["", DishSymbols.forDish("Cheeseburger", "")], ["file:///etc/passwd", DishSymbols.forDish("Tomato soup", "")]]
                    Column {
                        required property var modelData
                        spacing: 4
                        Rectangle {
                            width: 172
                            height: 120
                            radius: 14
                            clip: true
                            color: "transparent"
                            RemoteImage {
                                anchors.fill: parent
                                url: parent.parent.modelData[0]
                                placeholderSymbol: parent.parent.modelData[1]
                            }
                        }
                        Caption { text: parent.modelData[1] }
                    }
                }
            }
        }
    }

    Component {
        id: parchmentPage
        AppBackground {
            Column {
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 20
                ScreenTitle { text: "Backgrounds" }
                ThemedDivider { width: parent.width }
                Row {
                    spacing: 24
                    WaxSeal { text: "QHV"; size: 80 }
                    WaxSeal { text: "Mischief managed"; size: 80 }
                    WaxSeal { text: "Ok"; size: 48 }
                }
                InkFlourish { width: parent.width }
                QuillStroke { width: parent.width; height: 10; color: AppPalette.textSecondary; lineWidth: 2; trimEnd: 0.6 }
                Caption { text: "Grain and vignette show in the parchment theme" }
            }
        }
    }

    Component {
        id: inkPage
        AppBackground {
            Column {
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 16
                ScreenTitle { text: "Ink" }
                InkBlotLoader {}
                InkReveal {
                    width: parent.width
                    height: 140
                    active: true
                    Rectangle { anchors.fill: parent; radius: 16; color: AppPalette.accent }
                }
                FoldOut {
                    width: parent.width
                    height: 80
                    CardSurface {
                        width: parent.width
                        Text { text: "Unfolds in the parchment theme"; font: AppFonts.body; color: AppPalette.textPrimary }
                    }
                }
                LoadingPlaceholder { width: parent.width; count: 1 }
            }
        }
    }

    Component {
        id: markersPage
        AppBackground {
            Column {
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 16
                ScreenTitle { text: "Markers" }
                Row {
                    spacing: 12
                    MarkerPreview { width: 48; height: 48; leftFoot: true; ink: AppPalette.textPrimary }
                    MarkerPreview { width: 48; height: 48; leftFoot: false; ink: AppPalette.textPrimary }
                    MarkerPreview { width: 24; height: 24; leftFoot: true; ink: AppPalette.accent }
                }
                Row {
                    spacing: 12
                    MarkerPreview { banner: true; name: "Ada"; font: AppFonts.captionLabel }
                    MarkerPreview { banner: true; name: "Bartholomew"; font: AppFonts.captionLabel }
                    MarkerPreview { banner: true; name: ""; font: AppFonts.captionLabel }
                }
            }
        }
    }

    Component {
        id: confettiPage
        AppBackground {
            function prepare() { burst.restart(); }
            ScreenTitle { x: 16; y: 16; text: "Confetti" }
            ConfettiView {
                id: burst
                anchors.fill: parent
                duration: 2.4
            }
        }
    }

    Component {
        id: presentedPage
        AppBackground {
            ScreenTitle { x: 16; y: 16; text: "Presented sheet" }
            PresentedSheet {
                open: true
                transitionMs: 0
                detents: [0.55]
                Column {
                    x: 20
                    width: parent.width - 40
                    spacing: 14
                    ScreenTitle { text: "Avatars" }
                    Row {
                        spacing: 12
                        InitialsAvatar { size: 56; name: "Ada Lovelace" }
                        InitialsAvatar { size: 56; name: "Grace Hopper" }
                        InitialsAvatar { size: 56; name: "linus" }
                        InitialsAvatar { size: 36; name: "Emmy Noether" }
                        InitialsAvatar { size: 36; name: "" }
                    }
                    Caption {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: "Initials on a colour chosen by the name; an empty name gets the muted circle"
                    }
                }
            }
        }
    }
}
