// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// Presence times lie in [0, 1e11] seconds since 1970 (up to the year 5138): no real sample
/// lies outside, and day arithmetic must never see such values or ones that are not finite.
[[nodiscard]] inline bool presenceTimeUsable(double ts)
{
    return ts >= 0 && ts <= 1e11; // false for NaN too
}

/// One minute of the signed-in user on campus, as the presence log samples it. `ts` is the
/// sampling moment in seconds since 1970-01-01 UTC (fraction allowed). A plain value.
struct PresenceSample
{
    double ts = 0;
    std::optional<QString> building; ///< building code of the position
    std::optional<QString> roomId; ///< never filled by the sampler; kept from stored files
    std::optional<QString> levelId;

    friend bool operator==(const PresenceSample &, const PresenceSample &) = default;
};

/// A friend's shared position as the log recorded it: `ts` is the time the position carries,
/// in seconds since 1970-01-01 UTC. A plain value.
struct FriendSighting
{
    QString userId;
    double ts = 0;
    std::optional<QString> building;

    friend bool operator==(const FriendSighting &, const FriendSighting &) = default;
};

} // namespace qvn
