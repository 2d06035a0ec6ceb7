// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// The short walking-distance text every screen shows: nothing for no distance, "<n> m" in
/// steps of 5 m below 1000 m (halves away from zero, so 2.5 m is "5 m" and 997.5 m "1000 m"),
/// "<x.x> km" from 1000 m on (full stop as decimal mark, whatever the locale). Metres.
/// Pure; any thread. Negative distances count as 0; NaN, infinities and 1e9 m or more (no walk
/// is that long) give the empty text.
[[nodiscard]] QString formatDistance(std::optional<double> metres);

/// The walking-time text: whole minutes (halves away from zero, at least 1) as "<n> min" below
/// an hour, "<h> h <m> min" from 60 minutes on. Seconds. Pure; any thread. Negative durations
/// count as 0; NaN, infinities and 1e9 s or more give the empty text.
[[nodiscard]] QString formatDuration(double seconds);

} // namespace qvn
