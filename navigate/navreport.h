// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"

#include <QString>
#include <optional>

namespace qvn {

/// A route problem report is about the whole route or one spot on it.
enum class NavReportScope { route, segment };
/// The report is made from the route preview or during guidance.
enum class NavReportPhase { preview, guidance };

/// The spot of a route problem report: where on the route the user picked, degrees.
struct NavReportSegment
{
    NavLonLat point;
    std::optional<QString> levelId;
    std::optional<QString> edgeId;
    int legIndex = 0;

    friend bool operator==(const NavReportSegment &, const NavReportSegment &) = default;
};

} // namespace qvn
