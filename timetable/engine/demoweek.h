// SPDX-License-Identifier: MIT
#pragma once

// The built-in demo week: thirteen lectures from Monday to Friday, shown to a user who follows
// no courses yet while the demo switch is on. A fixed table; `demoEvents` places it on any week.

#include "core/types/timetablerecords.h"

#include <QList>
#include <span>

namespace qvn::timetable {

/// One lecture of the demo week.
struct DemoSlot
{
    int dayOffset; ///< 0 Monday … 4 Friday
    int hour;
    int minute;
    int durationMinutes;
    const char *title;
    const char *courseNumber;
    const char *building;
    const char *floor;
    const char *room;
};

/// The thirteen lectures, Monday first, in table order.
[[nodiscard]] std::span<const DemoSlot> demoWeekSlots();

/// The demo lectures of the week that begins at `weekStart` (Monday 00:00 in the timetable
/// calendar), in table order: type "Demo", no room id, start at the slot's wall-clock time in
/// the timetable zone. A slot whose time cannot be formed is left out.
[[nodiscard]] QList<ScheduleEventDTO> demoEvents(const QDateTime &weekStart);

} // namespace qvn::timetable
