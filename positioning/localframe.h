// SPDX-License-Identifier: MIT
#pragma once

#include "core/geo/originframe.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <utility>

namespace qvn {

/// A flat metric frame about an origin: x metres east, y metres north.
///
/// The campus frame (geo::OriginFrame with geo::kCampusFrameScale): 111320 m per degree of
/// longitude times the cosine of the ORIGIN latitude (never the point's), and 110574 m per
/// degree of latitude. Bundle points, recorded contribution coordinates and AR anchors all use
/// these scales, so they must not be "corrected" to the 111132 that route distances use.
/// A plain value; safe to copy between threads.
struct LocalFrame
{
    double originLon = 0; ///< degrees
    double originLat = 0; ///< degrees

    static constexpr geo::MetresPerDegree kScale = geo::kCampusFrameScale;

    /// The same frame as a geo::OriginFrame (its east scale computed once).
    [[nodiscard]] geo::OriginFrame frame() const { return { originLon, originLat, kScale }; }

    /// Longitude/latitude (degrees) to (x, y) in metres.
    [[nodiscard]] std::pair<double, double> toXY(double lon, double lat) const;
    /// (x, y) in metres to (longitude, latitude) in degrees; the exact inverse of toXY.
    [[nodiscard]] std::pair<double, double> toLonLat(double x, double y) const;

    /// The campus frame whose origin is the configured campus reference point: the built-in
    /// `CampusDefaults` origin until the program sets its configured one.
    [[nodiscard]] static LocalFrame campusDefault();
    /// Sets the origin `campusDefault()` gives from now on (degrees). The program calls it
    /// once at start from its configuration, before any engine runs; any thread after that.
    static void setCampusDefault(double originLon, double originLat);

    /// JSON object {"originLon", "originLat"}.
    [[nodiscard]] nlohmann::json toJson() const;
    /// Both keys required and numeric; nothing otherwise.
    [[nodiscard]] static std::optional<LocalFrame> fromJson(const nlohmann::json &json);

    friend bool operator==(const LocalFrame &, const LocalFrame &) = default;
};

} // namespace qvn
