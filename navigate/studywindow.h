// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/placerecords.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace qvn {

/// How long a study place stays usable from a moment on: free (a bookable room not booked
/// now) or open (a room with opening hours, open now).
struct StudyFreeWindow
{
    enum class Kind { free, open };

    std::optional<int> minutes; ///< whole minutes until the window ends; none: the rest of the day
    std::optional<QString> until; ///< campus wall time "HH:mm" of the end; none: the rest of the day
    Kind kind = Kind::free;

    friend bool operator==(const StudyFreeWindow &, const StudyFreeWindow &) = default;
};

/// The window of an occupancy record at `now`, all in campus time (Europe/Zurich):
/// - a bookable room booked now has none; else its "free until" instant (ISO 8601, fraction
///   optional) must lie after `now`: at or after the next campus midnight it is free for the
///   rest of the day, else for the whole minutes until it (at least one), ending at its campus
///   wall time, whatever offset the text was written in;
/// - a room that is not bookable, open now, with exactly two "HH:MM" hours today is open until
///   the second (at least one minute left; a closing at 00:00 or 24:00 is the rest of the day);
/// - anything else, or unreadable times: none.
[[nodiscard]] std::optional<StudyFreeWindow> studyFreeWindow(
    const std::optional<OccupancyDTO> &occupancy, const QDateTime &now);

/// "Free until 18:00", "Open for the rest of the day", …; none without a window.
[[nodiscard]] std::optional<QString> studyFreeLabel(
    const std::optional<OccupancyDTO> &occupancy, const QDateTime &now);

/// Minutes of the day of an "H:MM" text: split on ":" (empty pieces dropped), hours the first
/// piece (sign allowed), minutes the first two characters of the second; none when either is
/// unreadable. A closing time of 0 counts as 1440, the end of the day.
[[nodiscard]] std::optional<int> minutesOfDayFromHHMM(const QString &text, bool closingTime);

/// "HH:mm" of `moment` on the campus clock (Europe/Zurich), the one way every list and sheet
/// writes a time of day, so they agree whatever the device's zone.
[[nodiscard]] QString campusClockText(const QDateTime &moment);

/// Hour × 60 + minute of `moment` in campus time.
[[nodiscard]] int minutesOfDayNow(const QDateTime &moment);

} // namespace qvn
