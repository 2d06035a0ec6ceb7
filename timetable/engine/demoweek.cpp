// SPDX-License-Identifier: MIT
#include "timetable/engine/demoweek.h"

#include "timetable/engine/timetablecalendar.h"

namespace qvn::timetable {

namespace {

// Holds a fixed week of example lectures and turns it into dated events for the week the caller
// names. demoWeekSlots hands out the raw table and demoEvents walks the same table, so both agree
// on content and order. A row has only a day offset, a wall-clock start and a length; it gets a
// date when demoEvents adds the offset to the first day.
constexpr DemoSlot kDemoWeek[] = {
    { 0, 8, 15, 105, "Foundations of Calculus", "910-0101-00L", "KM", "F", "1" },
    { 0, 10, 15, 105, "Matrix Methods", "910-0202-00L", "KM", "F", "1" },
    { 0, 13, 45, 105, "Programming Basics", "920-0301-00L", "KM", "E", "5" },
    { 1, 8, 15, 105, "Graph Algorithms", "920-0302-00L", "KM", "E", "7" },
    { 1, 10, 15, 105, "Circuit Design", "920-0303-00L", "KM", "F", "1" },
    { 1, 15, 15, 105, "Exercise: Foundations of Calculus", "910-0101-00U", "ZUV", "G", "11" },
    { 2, 9, 15, 105, "Mechanics I", "930-0401-00L", "KM", "E", "5" },
    { 2, 13, 15, 105, "Logic and Proof", "920-0304-00L", "KM", "F", "33.1" },
    { 3, 8, 15, 105, "Foundations of Calculus", "910-0101-00L", "KM", "F", "1" },
    { 3, 10, 15, 105, "Exercise: Graph Algorithms", "920-0302-00U", "ZUV", "G", "11" },
    { 3, 14, 15, 105, "Scientific Writing", "940-0501-00L", "KM", "F", "33.1" },
    { 4, 9, 15, 105, "Matrix Methods", "910-0202-00L", "KM", "F", "1" },
    { 4, 11, 15, 105, "Programming Basics (lab)", "920-0301-00P", "KM", "E", "7" },
};

} // namespace

std::span<const DemoSlot> demoWeekSlots()
{
    return kDemoWeek;
}

QList<ScheduleEventDTO> demoEvents(const QDateTime &weekStart)
{
    QList<ScheduleEventDTO> events;
    // Taken as the Monday without a check: another weekday would shift the whole table by the same
    // number of days.
    const QDate monday = timetableDate(weekStart);
    for (const DemoSlot &slot : kDemoWeek) {
        const QDate day = monday.addDays(slot.dayOffset);
        const QDateTime start(day, QTime(slot.hour, slot.minute), timetableTimeZone());
        // Skipped slots leave no gap, so an event's index need not match its row in the table.
        if (!day.isValid() || !start.isValid())
            continue;
        ScheduleEventDTO event;
        event.courseNumber = QString::fromUtf8(slot.courseNumber);
        event.title = QString::fromUtf8(slot.title);
        event.type = QStringLiteral("Demo");
        event.start = start;
        // 105 minutes are 6300 seconds, so a start at 08:15 ends at 10:00.
        event.end = start.addSecs(qint64(slot.durationMinutes) * 60);
        event.building = QString::fromUtf8(slot.building);
        event.floor = QString::fromUtf8(slot.floor);
        event.room = QString::fromUtf8(slot.room);
        events.append(event);
    }
    return events;
}

} // namespace qvn::timetable
