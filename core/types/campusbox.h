// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

namespace qvn {

/// The campus's bounding box, degrees (WGS 84), bounds inclusive: configuration of the
/// deployment ("QVNCampusBoundingBox" = "minLon,minLat,maxLon,maxLat"). A plain value.
struct CampusBox
{
    double minLon = 0;
    double minLat = 0;
    double maxLon = 0;
    double maxLat = 0;

    /// Whether the point lies inside, bounds included; a coordinate that is not a finite number
    /// lies outside.
    [[nodiscard]] bool contains(double lon, double lat) const;

    /// "minLon,minLat,maxLon,maxLat" (spaces around the numbers allowed): four finite numbers on
    /// the globe with min <= max; nothing for any other text.
    [[nodiscard]] static std::optional<CampusBox> parse(const QString &text);

    friend bool operator==(const CampusBox &, const CampusBox &) = default;
};

} // namespace qvn
