// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"

#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// A route problem report is about the whole route or one spot on it.
enum class NavReportScope { route, segment };
/// The report is made from the route preview or during guidance.
enum class NavReportPhase { preview, guidance };

/// The reported piece of a route: the route edges around the spot (may be empty), the level
/// of the leg it lies on (none for legs without one) and the spot on the route line, degrees.
struct NavReportSegment
{
    QList<QString> edgeIds;
    std::optional<QString> levelId;
    NavLonLat point;

    friend bool operator==(const NavReportSegment &, const NavReportSegment &) = default;
};

} // namespace qvn
