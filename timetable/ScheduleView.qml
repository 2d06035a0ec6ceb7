// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls.Basic as C
import Quorvane.Ui
import Quorvane.Timetable

// The schedule tab: the month title (opens the day picker) and the add menu, the week strip
// (one page of five day tiles per week, paged one at a time), the error pill, the demo banner
// and the selected day's list (heading, then placeholders, the failed week, the lecture rows or
// the empty day), pulled down to refresh. Over it the lecture sheet and the course search.
// Everything it shows and does goes through `ScheduleScreen`, which owns the week model.
Item {
    id: view
    objectName: "scheduleView"

    readonly property alias screen: screen
    readonly property alias strip: strip
    readonly property alias dayList: dayList
    readonly property alias picker: pickerPopup
    readonly property alias addMenu: addMenu
    readonly property bool reduceMotion: SystemPrefs.reduceMotion
    // The imports exist only with the screen's services.
    readonly property var imports: screen.imports
    readonly property bool reading: imports !== null && imports.ocrRunning
    readonly property var review: imports !== null ? imports.review : null

    ScheduleScreen {
        id: screen
        showing: view.visible
    }

    // ---- header ----
    Item {
        id: header
        width: parent.width
        height: titleButton.height + 14

        PressableButton {
            id: titleButton
            objectName: "monthTitleButton"
            x: 16
            y: 4
            Accessible.name: screen.chooseDateLabel
            onClicked: screen.openDayPicker()
            contentItem: Row {
                spacing: 6
                BrandTitle {
                    objectName: "monthTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: screen.monthTitle
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                }
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.down"
                    size: 15
                    color: AppPalette.accentDeep
                    rotation: chevronTurn.value
                    MotionValue {
                        id: chevronTurn
                        target: screen.dayPickerOpen ? 180 : 0
                        curve: AppMotion.spring
                    }
                }
            }
        }

        SkeletonBlock {
            objectName: "readingMark"
            visible: view.reading
            anchors.right: addButton.left
            anchors.rightMargin: 6
            anchors.verticalCenter: titleButton.verticalCenter
            blockWidth: 78
            blockHeight: 14
            radius: 7
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTr("Reading your timetable screenshot")
        }

        PressableButton {
            id: addButton
            objectName: "addButton"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: titleButton.verticalCenter
            width: 40
            height: 40
            Accessible.name: qsTr("Add courses")
            onClicked: addMenu.open()
            background: Rectangle {
                radius: 20
                color: AppPalette.accent
            }
            contentItem: AppIcon {
                name: "plus"
                size: 17
                color: AppPalette.onAccent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }

            C.Menu {
                id: addMenu
                objectName: "addMenu"
                y: addButton.height + 4
                x: addButton.width - width
                C.MenuItem {
                    objectName: "menuAddCourses"
                    text: qsTr("Add courses")
                    onTriggered: screen.showCourseSearch = true
                }
                C.MenuItem {
                    objectName: "menuImportCalendar"
                    text: qsTr("Import calendar (.ics)")
                    enabled: view.imports !== null
                    onTriggered: view.imports.importCalendar()
                }
                C.MenuItem {
                    objectName: "menuScanScreenshot"
                    text: qsTr("Scan timetable screenshot")
                    // One reading at a time: a second would race the first for the mark and the sheet.
                    enabled: view.imports !== null && !view.imports.ocrRunning && !view.imports.picking
                    onTriggered: view.imports.scanScreenshot()
                }
                C.MenuSeparator {}
                C.MenuItem {
                    objectName: "menuDemo"
                    text: screen.demoActive ? qsTr("Clear demo timetable") : qsTr("Use a demo timetable")
                    onTriggered: screen.setDemo(!screen.demoActive)
                }
            }
        }
    }

    // ---- week strip: one page per week offset, made only near the visible one ----
    ScheduleWeekStrip {
        id: strip
        anchors.top: header.bottom
        width: parent.width
        screen: view.screen
    }

    Item {
        id: belowStrip
        anchors.top: strip.bottom
        anchors.topMargin: 8
        width: parent.width
        height: notices.implicitHeight

        Column {
            id: notices
            x: 16
            width: parent.width - 32
            ThemedDivider { width: parent.width }
            Item {
                width: parent.width
                height: errorPill.visible ? errorPill.height + 8 : 0
                ErrorPill {
                    id: errorPill
                    objectName: "errorPill"
                    y: 8
                    width: parent.width
                    visible: screen.errorText !== ""
                    message: screen.errorText
                    retry: function() { screen.retry() }
                }
            }
            Item {
                width: parent.width
                height: toastPill.visible ? toastPill.height + 8 : 0
                StatusPill {
                    id: toastPill
                    objectName: "toastPill"
                    y: 8
                    visible: text !== ""
                    text: view.imports !== null ? view.imports.toast : ""
                    kind: StatusPill.Green
                    systemImage: "checkmark"
                }
            }
            Item {
                objectName: "demoBanner"
                width: parent.width
                height: visible ? banner.implicitHeight + 8 : 0
                visible: screen.demoActive
                Row {
                    id: banner
                    y: 8
                    width: parent.width
                    spacing: 8
                    StatusPill {
                        id: demoPill
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Demo timetable")
                        kind: StatusPill.Tint
                        systemImage: "wand.and.stars"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - demoPill.width - clearButton.width - 16
                        text: qsTr("Example week — not your courses.")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: AppFonts.footnote
                        color: AppPalette.textSecondary
                    }
                    PressableButton {
                        id: clearButton
                        objectName: "demoClear"
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.name: qsTr("Clear")
                        onClicked: screen.setDemo(false)
                        contentItem: Text {
                            text: qsTr("Clear")
                            textFormat: Text.PlainText
                            font.family: AppFonts.footnote.family
                            font.pixelSize: AppFonts.footnote.pixelSize
                            font.weight: Font.DemiBold
                            color: AppPalette.accentDeep
                        }
                    }
                }
            }
        }
    }

    // ---- the day ----
    Flickable {
        id: dayList
        objectName: "dayList"
        anchors.top: belowStrip.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: day.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.DragOverBounds

        Column {
            id: day
            x: 16
            width: dayList.width - 32
            spacing: 14

            Column {
                objectName: "dayHeading"
                topPadding: 12
                width: parent.width
                spacing: 2
                Accessible.role: Accessible.Heading
                Accessible.name: screen.dayTitle + ", " + screen.daySubtitle
                ScreenTitle {
                    objectName: "dayTitle"
                    width: parent.width
                    text: screen.dayTitle
                    textFormat: Text.PlainText
                }
                Text {
                    objectName: "daySubtitle"
                    width: parent.width
                    text: screen.daySubtitle
                    textFormat: Text.PlainText
                    font.family: AppFonts.subheadline.family
                    font.pixelSize: AppFonts.subheadline.pixelSize
                    font.weight: Font.DemiBold
                    color: AppPalette.textSecondary
                }
            }

            LoadingPlaceholder {
                objectName: "dayLoading"
                visible: screen.dayContent === "loading"
                width: parent.width
                count: 3
                imageHeight: 0
            }
            EmptyStateView {
                objectName: "weekFailed"
                visible: screen.dayContent === "failed"
                width: parent.width
                systemImage: "exclamationmark.triangle"
                message: qsTr("Couldn't load this week.")
                actionTitle: qsTr("Retry")
                action: function() { screen.retryWeek() }
            }
            Item {
                objectName: "emptyDay"
                visible: screen.dayContent === "empty"
                width: parent.width
                height: visible ? emptyView.implicitHeight + 20 : 0
                EmptyStateView {
                    id: emptyView
                    y: 20
                    width: parent.width
                    systemImage: "sun.max.fill"
                    sleeping: true
                    message: screen.emptyMessage
                    actionTitle: screen.emptyActionTitle
                    action: function() { screen.emptyAction() }
                }
            }
            Repeater {
                id: rows
                objectName: "lectureRows"
                model: screen.dayContent === "rows" ? screen.rows : null
                ScheduleTimelineRow {
                    required property int index
                    required property var model
                    title: model.title
                    typeLabel: model.typeLabel
                    startText: model.startText
                    endText: model.endText
                    startColour: model.startColour
                    titleColour: model.titleColour
                    typeColour: model.typeColour
                    statusText: model.statusText
                    statusColour: model.statusColour
                    statusSpoken: model.statusSpoken
                    rollingValue: model.rollingValue
                    progress: model.progress
                    card: model.card
                    hint: model.hint
                    spokenLabel: model.spokenLabel
                    locationText: model.locationText
                    canGuide: model.canGuide
                    objectName: "lectureRow" + index
                    width: day.width
                    onTapped: screen.openRow(index)
                    onGuide: screen.guideRow(index)
                }
            }
        }
    }

    PullToRefresh {
        objectName: "pullToRefresh"
        target: dayList
        anchors.top: dayList.top
        width: dayList.width
        refreshing: screen.refreshing
        onRefresh: screen.refresh()
    }

    // ---- the day picker, under the title, without an arrow ----
    C.Popup {
        id: pickerPopup
        objectName: "dayPicker"
        x: 8
        y: header.height
        width: 340
        padding: 0
        modal: false
        focus: true
        closePolicy: C.Popup.CloseOnEscape | C.Popup.CloseOnPressOutside
        visible: screen.dayPickerOpen
        onClosed: screen.dayPickerOpen = false
        // A spring where motion is wanted; the short ease-in-out under Reduce Motion.
        readonly property int transitionMs: view.reduceMotion ? 200 : 380
        readonly property int transitionEasing: view.reduceMotion ? Easing.InOutQuad : Easing.OutBack
        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: pickerPopup.transitionMs; easing.type: Easing.InOutQuad }
            NumberAnimation { property: "scale"; from: 0.9; to: 1; duration: pickerPopup.transitionMs; easing.type: pickerPopup.transitionEasing }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: pickerPopup.transitionMs; easing.type: Easing.InOutQuad }
        }
        background: Item {
            SoftShadow { anchors.fill: parent; radius: 14; blur: 12; offsetY: 4 }
        }
        contentItem: ScheduleDayPicker {
            screen: view.screen
        }
    }

    // ---- sheets ----
    PresentedSheet {
        id: lectureSheet
        objectName: "lectureSheet"
        anchors.fill: parent
        open: screen.sheetOpen
        detents: [0.5]
        cornerRadius: 20
        fill: AppPalette.surface
        onDismissRequested: screen.closeSheet()
        FoldOut {
            anchors.fill: parent
            LectureSheet {
                width: parent.width
                lecture: screen.sheet
                onGuide: screen.guideSheet()
            }
        }
    }

    PresentedSheet {
        id: reviewSheet
        objectName: "reviewSheet"
        anchors.fill: parent
        open: view.review !== null
        detents: [1.0]
        cornerRadius: 20
        onDismissRequested: view.imports.closeReview()
        // A new reading is a new model: the sheet's content is made afresh for it.
        Loader {
            objectName: "reviewContent"
            anchors.fill: parent
            active: view.review !== null
            sourceComponent: ScheduleOCRReviewSheet {
                review: view.review
                onCancel: view.imports.closeReview()
            }
        }
    }

    PresentedSheet {
        id: searchSheet
        objectName: "courseSearchSheet"
        anchors.fill: parent
        open: screen.showCourseSearch
        detents: [1.0]
        cornerRadius: 20
        onDismissRequested: screen.showCourseSearch = false
        // Made afresh each time the sheet opens: its field and results start empty.
        Loader {
            objectName: "courseSearchContent"
            anchors.fill: parent
            active: screen.showCourseSearch
            sourceComponent: CourseSearchView {
                screen: view.screen
                onDone: screen.showCourseSearch = false
            }
        }
    }
}
