// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls.Basic as C
import Quorvane.Ui
import Quorvane.Timetable

// The course search sheet's content: "Courses" with "Done", the search field, then the error
// pill, the "Catalogue" section while the field holds anything (placeholders while the first
// answer comes, "No courses found for …" when the answer is empty, else the results with "Add",
// "Adding" or "Added") and "My courses", whose rows are removed by swiping them away or by
// the screen reader's "Remove". Everything it does goes through `CourseSearchModel`; `done`
// asks the presenter to close it. Server texts are plain text.
Item {
    id: view

    required property ScheduleScreen screen
    readonly property alias search: search
    signal done()

    CourseSearchModel {
        id: search
        screen: view.screen
    }
    Component.onCompleted: search.appeared()

    Item {
        id: bar
        width: parent.width
        height: 52
        Text {
            anchors.centerIn: parent
            text: qsTr("Courses")
            textFormat: Text.PlainText
            font.family: AppFonts.body.family
            font.pixelSize: AppFonts.body.pixelSize
            font.weight: Font.DemiBold
            color: AppPalette.textPrimary
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        PressableButton {
            objectName: "doneButton"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: qsTr("Done")
            contentItem: Text {
                text: qsTr("Done")
                textFormat: Text.PlainText
                font.family: AppFonts.body.family
                font.pixelSize: AppFonts.body.pixelSize
                font.weight: Font.DemiBold
                color: AppPalette.accentDeep
            }
            onClicked: view.done()
        }
    }

    Rectangle {
        id: fieldBox
        anchors.top: bar.bottom
        x: 16
        width: parent.width - 32
        height: 40
        radius: 10
        color: AppPalette.surfaceSunken
        AppIcon {
            id: glass
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            name: "magnifyingglass"
            size: 16
            color: AppPalette.textSecondary
        }
        C.TextField {
            id: field
            objectName: "searchField"
            anchors.left: glass.right
            anchors.leftMargin: 6
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: qsTr("Course number, title or lecturer")
            placeholderTextColor: AppPalette.textTertiary
            color: AppPalette.textPrimary
            font: AppFonts.body
            background: null
            inputMethodHints: Qt.ImhNoPredictiveText
            text: search.query
            onTextEdited: search.query = text
            Accessible.name: placeholderText
        }
    }

    Flickable {
        id: list
        objectName: "courseList"
        anchors.top: fieldBox.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: content.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            x: 16
            width: list.width - 32
            spacing: 10

            ErrorPill {
                objectName: "searchError"
                visible: search.error !== ""
                width: parent.width
                message: search.error
                retry: function() { search.runSearch() }
            }

            Column {
                objectName: "catalogueSection"
                visible: search.query !== ""
                width: parent.width
                spacing: 8
                SectionHeader { title: qsTr("Catalogue") }
                Column {
                    objectName: "searchPlaceholders"
                    visible: search.searching && search.results.length === 0
                    spacing: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: qsTr("Loading")
                    Repeater {
                        model: 3
                        Column {
                            spacing: 6
                            topPadding: 4
                            bottomPadding: 4
                            SkeletonBlock { blockWidth: 180; blockHeight: 16; radius: 7 }
                            SkeletonBlock { blockWidth: 120; blockHeight: 12; radius: 7 }
                        }
                    }
                }
                EmptyStateView {
                    objectName: "noCourses"
                    visible: !search.searching && search.results.length === 0
                    width: parent.width
                    systemImage: "magnifyingglass"
                    message: search.noneText
                }
                Repeater {
                    objectName: "results"
                    model: search.results
                    Item {
                        id: result
                        required property var modelData
                        objectName: "result-" + modelData.number
                        width: content.width
                        height: Math.max(summary.implicitHeight, control.height) + 12
                        CourseSummary {
                            id: summary
                            y: 6
                            width: parent.width - control.width - 12
                            course: result.modelData
                        }
                        Item {
                            id: control
                            anchors.right: parent.right
                            y: 6
                            width: result.modelData.state === "added" ? 30 : result.modelData.state === "adding" ? 56 : addButton.implicitWidth
                            height: 30
                            AppIcon {
                                objectName: "addedMark"
                                visible: result.modelData.state === "added"
                                anchors.centerIn: parent
                                name: "checkmark.circle.fill"
                                size: 24
                                color: AppPalette.success
                                Accessible.role: Accessible.StaticText
                                Accessible.name: qsTr("Added")
                            }
                            SkeletonBlock {
                                objectName: "addingMark"
                                visible: result.modelData.state === "adding"
                                blockWidth: 56
                                blockHeight: 30
                                radius: 15
                                Accessible.role: Accessible.StaticText
                                Accessible.name: qsTr("Adding")
                            }
                            SecondaryButton {
                                id: addButton
                                objectName: "addButton"
                                visible: result.modelData.state === "add"
                                anchors.right: parent.right
                                text: qsTr("Add")
                                onClicked: search.addCourse(result.modelData.number)
                            }
                        }
                    }
                }
            }

            Column {
                objectName: "myCoursesSection"
                width: parent.width
                spacing: 8
                SectionHeader { title: qsTr("My courses") }
                EmptyStateView {
                    visible: search.myCourses.length === 0
                    width: parent.width
                    systemImage: "list.bullet"
                    sleeping: true
                    message: qsTr("No courses yet. Search the catalogue, import an .ics file or scan a screenshot.")
                }
                Repeater {
                    model: search.myCourses
                    C.SwipeDelegate {
                        id: mine
                        required property var modelData
                        required property int index
                        objectName: "mine-" + modelData.number
                        width: content.width
                        padding: 0
                        topPadding: 6
                        bottomPadding: 6
                        background: Rectangle { color: AppPalette.background }
                        contentItem: CourseSummary { course: mine.modelData }
                        swipe.right: Rectangle {
                            width: 88
                            height: mine.height
                            anchors.right: parent.right
                            color: AppPalette.danger
                            Row {
                                anchors.centerIn: parent
                                spacing: 4
                                AppIcon { name: "trash"; size: 16; color: "white" }
                                Text {
                                    text: qsTr("Remove")
                                    textFormat: Text.PlainText
                                    font: AppFonts.footnote
                                    color: "white"
                                }
                            }
                        }
                        swipe.onCompleted: search.removeCourses([mine.index])
                        Accessible.name: modelData.title
                        Accessible.description: modelData.number
                        // The swipe has no screen-reader form: a "Remove" button stands in.
                        Item {
                            objectName: "removeAction"
                            width: 1
                            height: 1
                            Accessible.role: Accessible.Button
                            Accessible.name: qsTr("Remove") + " " + mine.modelData.title
                            Accessible.onPressAction: search.removeCourses([mine.index])
                        }
                    }
                }
            }
        }
    }
}
