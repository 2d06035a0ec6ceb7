// SPDX-License-Identifier: MIT
#include "core/types/friendlocation.h"

#include <algorithm>

namespace qvn {

// Measures a fix's age in seconds and bases visibility on it, so both share one clock-skew rule:
// dated 90 s ahead it is 0 s old and visible, 130 s ahead neither.
std::optional<double> friendFixAge(const QDateTime &timestamp, const QDateTime &now)
{
    if (!timestamp.isValid() || !now.isValid())
        return std::nullopt;
    const double age = double(timestamp.msecsTo(now)) / 1000.0;
    if (age < -kFriendFixFutureToleranceSeconds)
        return std::nullopt;
    return std::max(0.0, age);
}

bool friendFixVisible(const QDateTime &timestamp, const QDateTime &now)
{
    const auto age = friendFixAge(timestamp, now);
    return age && *age <= kFriendFixVisibleSeconds;
}

} // namespace qvn
