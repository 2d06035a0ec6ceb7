// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// The short walking-distance text every screen shows: nothing for no distance, "<n> m" in
/// steps of 5 m (halves away from zero, so 2.5 m is "5 m"), and once that rounding reaches
/// 1000 m "<x.x> km", the kilometres rounded to one decimal (so 997.5 m and 999.6 m read
/// "1.0 km", never "1000 m"). Metres. Numbers in the default locale's form ("1,0 km" in German),
/// words through `tr` (context "NavTexts"). Negative distances count as 0; NaN, infinities and
/// 1e9 m or more (no walk is that long) give the empty text. Any thread.
[[nodiscard]] QString formatDistance(std::optional<double> metres);

/// The walking-time text: whole minutes (halves away from zero, at least 1) as "<n> min" below
/// an hour, "<h> h <m> min" from 60 minutes on, numbers and words as `formatDistance` writes
/// them. Seconds. Negative durations count as 0; NaN, infinities and 1e9 s or more give the
/// empty text. Any thread.
[[nodiscard]] QString formatDuration(double seconds);

/// "12 seats", "1 seat" (the count in the default locale's form, the plural through `tr`);
/// nothing for no count, a negative one or one beyond any room (over 2^31 − 1).
[[nodiscard]] std::optional<QString> formatSeats(std::optional<qint64> seats);

} // namespace qvn
