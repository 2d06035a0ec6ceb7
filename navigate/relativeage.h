// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

namespace qvn {

/// How long ago `then` was at `now`, in English: "just now" under a minute (and for a time
/// ahead of `now`, as clocks of two phones disagree), "5 min ago" under an hour, "3 h ago"
/// under a day, "2 d ago" after that; whole units, rounded down. An invalid time gives the
/// empty text. Pure; any thread. Screens refresh it every 30 s while shown.
[[nodiscard]] QString relativeAgeText(const QDateTime &then, const QDateTime &now);

/// How often a shown relative age is written again, seconds.
inline constexpr double kRelativeAgeRefreshS = 30;

} // namespace qvn
