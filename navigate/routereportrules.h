// SPDX-License-Identifier: MIT
#pragma once

#include "core/types/navlonlat.h"
#include "core/types/routedto.h"
#include "core/types/routerecords.h"
#include "navigate/navreport.h"

#include <QList>
#include <QString>
#include <optional>

namespace qvn {

/// The route piece nearest to `point` within `toleranceM` metres (equal counts), or none.
/// Legs of kind "stairs" or "lift" never count; a leg counts when it has no level, or when
/// `levelFilter` is given and equals its level. Distances are measured on a local plane around
/// the point (111,320 m × cos(latitude) per degree east, 111,132 m per degree north); of equal
/// distances the piece met first wins. Coordinates with fewer than two numbers or not finite
/// are skipped.
[[nodiscard]] std::optional<NavReportSegment> reportSegmentNear(
    const RouteDTO &route, const std::optional<QString> &levelFilter, NavLonLat point, double toleranceM);

/// The edge ids around piece `k` of a leg: entries k - 1 to k + 1 (clamped), absent ones
/// skipped, each once; when that gives nothing, the leg's first present id alone.
[[nodiscard]] QList<QString> reportEdgeWindow(
    const std::optional<QList<std::optional<QString>>> &edgeIds, int k);

/// What a whole-route report names: every edge id once, in route order, and the middle of the
/// route (the coordinate at index n / 2 of all legs' usable coordinates, with its leg's level);
/// no spot for a route without coordinates.
struct WholeRouteSpot
{
    QList<QString> edgeIds;
    std::optional<QString> levelId;
    std::optional<NavLonLat> point;
};
[[nodiscard]] WholeRouteSpot wholeRouteSpot(const RouteDTO &route);

/// A report's note: white space trimmed from both ends, at most 500 user-perceived
/// characters; none when nothing is left.
[[nodiscard]] std::optional<QString> trimmedReportNote(const QString &note);

/// The toast after a report the server avoids for the user.
[[nodiscard]] QString routeReportAnswerText(const RouteReportResponse &answer);

/// Seconds until the avoided spots count as stale: the server's `refresh_s`, never below 10;
/// 60 without one (or with one that is not finite).
[[nodiscard]] double avoidRefreshInterval(const std::optional<double> &refreshS);

} // namespace qvn
