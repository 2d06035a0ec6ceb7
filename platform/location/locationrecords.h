// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QMetaType>
#include <optional>

namespace qvn {

/// Location permission as the platform reports it. Restricted or denied: no ranging and no
/// fixes; either authorised value allows both.
enum class AuthorizationStatus { NotDetermined, Restricted, Denied, AuthorizedAlways, AuthorizedWhenInUse };

[[nodiscard]] constexpr bool isAuthorized(AuthorizationStatus status)
{
    return status == AuthorizationStatus::AuthorizedAlways
        || status == AuthorizationStatus::AuthorizedWhenInUse;
}
[[nodiscard]] constexpr bool isRefused(AuthorizationStatus status)
{
    return status == AuthorizationStatus::Restricted || status == AuthorizationStatus::Denied;
}

/// Full (precise) or reduced (approximate) location accuracy.
enum class AccuracyAuthorization { Full, Reduced };

/// One location fix. Invalid values keep the platform's markers (negative accuracy, speed or
/// course). A plain value.
struct LocationFix
{
    double t = 0; ///< seconds since 1970
    double lat = 0; ///< degrees
    double lon = 0; ///< degrees
    double horizontalAccuracy = -1; ///< metres
    double altitude = 0; ///< metres
    double verticalAccuracy = -1; ///< metres
    double speed = -1; ///< metres per second
    double course = -1; ///< degrees clockwise from north
    std::optional<int> floor; ///< floor level when the platform knows it
    friend bool operator==(const LocationFix &, const LocationFix &) = default;
};

/// One compass reading, degrees clockwise from north.
struct HeadingReading
{
    double t = 0; ///< seconds since 1970
    double magnetic = 0; ///< magnetic heading
    double trueHeading = -1; ///< negative when unknown
    double accuracy = -1; ///< degrees; negative when unknown
    friend bool operator==(const HeadingReading &, const HeadingReading &) = default;
};

} // namespace qvn

Q_DECLARE_METATYPE(qvn::LocationFix)
Q_DECLARE_METATYPE(qvn::HeadingReading)
Q_DECLARE_METATYPE(qvn::AuthorizationStatus)
