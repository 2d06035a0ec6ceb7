// SPDX-License-Identifier: MIT
#pragma once

// What the timetable screens derive from one event: its course-type label and the place to
// guide the user to. Pure; any thread.

#include "core/types/placerecords.h"
#include "core/types/timetablerecords.h"

#include <optional>

namespace qvn::timetable {

/// The display label of the event's course type: "Lecture" for v / vorlesung / lecture,
/// "Exercise" for u / ü / übung / exercise(s), "Seminar", "Lab" (p / praktikum / lab),
/// "Lecture + exercise" for g; any other type unchanged, letter case included; none when the
/// type is missing or empty. The type is lower-cased, not trimmed, and compared in canonical
/// composed form, so a decomposed "Übung" is an exercise too.
[[nodiscard]] std::optional<QString> typeLabel(const ScheduleEventDTO &event);

/// The lecture room as a destination: the title, the location text as subtitle and room code
/// (none when empty), the room id and the building.
[[nodiscard]] Destination destination(const ScheduleEventDTO &event);

} // namespace qvn::timetable
