// SPDX-License-Identifier: MIT
import QtQuick
import QtQuick.Controls
import Quorvane.Ui
import Quorvane.Timetable

// The date popover's content: "Choose date" with the "Today" button, then a month calendar in
// British form (weeks from Monday) with arrows to the months before and after. Any day can be
// chosen: the already selected day leaves the popover open, another is selected at once and
// the screen closes the popover 0.18 s of its clock later. 340 wide, on the surface colour.
Rectangle {
    id: picker

    required property ScheduleScreen screen
    // The month shown; starts at the selected day's.
    property int shownYear: screen.selectedDate.year
    property int shownMonth: screen.selectedDate.month - 1

    implicitWidth: 340
    width: 340
    implicitHeight: column.implicitHeight + 8
    color: AppPalette.surface
    radius: 14

    function stepMonth(delta) {
        const m = shownMonth + delta
        shownYear += Math.floor(m / 12)
        shownMonth = ((m % 12) + 12) % 12
    }

    Column {
        id: column
        width: parent.width
        spacing: 4

        Item {
            width: parent.width
            height: todayButton.implicitHeight + 14
            Text {
                x: 16
                y: 14 + (todayButton.implicitHeight - height) / 2
                text: qsTr("Choose date")
                textFormat: Text.PlainText
                font.family: AppFonts.body.family
                font.pixelSize: AppFonts.body.pixelSize
                font.weight: Font.DemiBold
                color: AppPalette.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            SecondaryButton {
                id: todayButton
                objectName: "todayButton"
                anchors.right: parent.right
                anchors.rightMargin: 16
                y: 14
                text: qsTr("Today")
                enabled: !picker.screen.todaySelected
                onClicked: picker.screen.pickToday()
            }
        }

        Item {
            width: parent.width
            height: 36
            RoundIconButton {
                objectName: "previousMonth"
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                systemImage: "chevron.left"
                size: 32
                Accessible.name: qsTr("Previous month")
                onClicked: picker.stepMonth(-1)
            }
            Text {
                objectName: "monthName"
                anchors.centerIn: parent
                text: Qt.locale("en_GB").standaloneMonthName(picker.shownMonth) + " " + picker.shownYear
                textFormat: Text.PlainText
                font.family: AppFonts.subheadline.family
                font.pixelSize: AppFonts.subheadline.pixelSize
                font.weight: Font.DemiBold
                color: AppPalette.textPrimary
            }
            RoundIconButton {
                objectName: "nextMonth"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                systemImage: "chevron.right"
                size: 32
                Accessible.name: qsTr("Next month")
                onClicked: picker.stepMonth(1)
            }
        }

        DayOfWeekRow {
            x: 8
            width: parent.width - 16
            locale: Qt.locale("en_GB")
            delegate: Text {
                required property string shortName
                text: shortName
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                font: AppFonts.caption
                color: AppPalette.textSecondary
            }
        }

        MonthGrid {
            id: grid
            objectName: "monthGrid"
            x: 8
            width: parent.width - 16
            locale: Qt.locale("en_GB")
            year: picker.shownYear
            month: picker.shownMonth
            delegate: Item {
                id: cell
                required property int day
                required property int month
                required property int year
                readonly property bool inMonth: month === grid.month
                readonly property bool chosen: picker.screen.selectedDate.year === year
                    && picker.screen.selectedDate.month === month + 1 && picker.screen.selectedDate.day === day
                objectName: "day-" + year + "-" + (month + 1) + "-" + day
                implicitWidth: 40
                implicitHeight: 40
                Rectangle {
                    anchors.centerIn: parent
                    width: 36
                    height: 36
                    radius: 18
                    color: cell.chosen ? AppPalette.accent : "transparent"
                }
                Text {
                    anchors.centerIn: parent
                    text: cell.day
                    font.family: AppFonts.body.family
                    font.pixelSize: AppFonts.body.pixelSize
                    color: cell.chosen ? AppPalette.onAccent : cell.inMonth ? AppPalette.textPrimary : AppPalette.textTertiary
                }
                Accessible.role: Accessible.Button
                Accessible.name: Qt.locale("en_GB").standaloneDayName(new Date(year, month, day).getDay()) + " " + day
                    + " " + Qt.locale("en_GB").standaloneMonthName(month)
                Accessible.selected: chosen
                Accessible.onPressAction: picker.screen.pickDate(year, month + 1, day)
                TapHandler {
                    onTapped: picker.screen.pickDate(cell.year, cell.month + 1, cell.day)
                }
            }
        }
        Item { width: 1; height: 8 }
    }
}
