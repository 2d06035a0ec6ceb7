// SPDX-License-Identifier: MIT
#pragma once

// Where each lecture of a day stands against the current minute, and the two texts the
// timetable uses for a number of minutes. Pure; any thread.

#include "core/types/timetablerecords.h"

#include <QHash>
#include <optional>

namespace qvn::timetable {

/// One lecture's state against `now`.
struct ScheduleTimeState
{
    enum class Kind { inProgress, next, later, past };
    Kind kind = Kind::later;
    double progress = 0; ///< inProgress: 0 ≤ progress < 1 of the lecture's length
    int minutesLeft = 0; ///< inProgress: whole minutes left, rounded up, at least 1
    std::optional<int> minutesUntil; ///< next: minutes to its start, only within 90 minutes

    [[nodiscard]] static ScheduleTimeState inProgressState(double progress, int minutesLeft)
    {
        return { Kind::inProgress, progress, minutesLeft, std::nullopt };
    }
    [[nodiscard]] static ScheduleTimeState nextState(std::optional<int> minutesUntil)
    {
        return { Kind::next, 0, 0, minutesUntil };
    }
    [[nodiscard]] static ScheduleTimeState laterState() { return { Kind::later, 0, 0, std::nullopt }; }
    [[nodiscard]] static ScheduleTimeState pastState() { return { Kind::past, 0, 0, std::nullopt }; }

    friend bool operator==(const ScheduleTimeState &, const ScheduleTimeState &) = default;
};

/// "next" minutes are shown only when the lecture begins within this many seconds.
inline constexpr double kNextMinutesWithinSeconds = 5400;

/// The state of every event under its `ScheduleEventDTO::id()`. Events are classified in the
/// order of their starts (stable for equal starts): over when the end is at or before `now`;
/// running when the start is at or before `now`; the first one not yet begun is `next`, the
/// others `later`. Of two events with the same id the later in that order wins. No `now` (the
/// shown day is not today), or no events: an empty map.
[[nodiscard]] QHash<QString, ScheduleTimeState> timeStates(
    const QList<ScheduleEventDTO> &events, const std::optional<QDateTime> &now);

/// "5 min", "1 h", "2 h 5 min" with no-break spaces (U+00A0).
[[nodiscard]] QString shortDurationText(int minutes);
/// "1 minute", "45 minutes", "1 hour", "2 hours 15 minutes" for the screen reader.
[[nodiscard]] QString spokenDurationText(int minutes);

} // namespace qvn::timetable
