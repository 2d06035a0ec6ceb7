// SPDX-License-Identifier: MIT
#pragma once

#include "contribute/records/positionsnapshot.h"

#include <vector>

namespace qvn {

struct ContributeCheckpoint;

/// A walk's route on one floor plan with the along-route distance ("s", metres from the
/// first point) of every vertex. Points closer than 1e-6 m to the previous kept point are
/// dropped on construction. Every query scans the points linearly. A plain value; any thread.
class RoutePolyline
{
public:
    /// Along-route distance and distance to the route, metres.
    struct Projection
    {
        double s = 0;
        double distance = 0;
        friend bool operator==(const Projection &, const Projection &) = default;
    };

    RoutePolyline() = default;
    explicit RoutePolyline(const std::vector<RoutePoint> &points);

    [[nodiscard]] const std::vector<RoutePoint> &points() const { return m_points; }
    /// One entry per point, starting at 0 and never decreasing; [0] for no points.
    [[nodiscard]] const std::vector<double> &cumulative() const { return m_cumulative; }
    /// The route's length in metres (the last cumulative entry).
    [[nodiscard]] double length() const { return m_cumulative.back(); }

    /// The point `s` metres along the route, clamped to its ends; (0, 0) without points.
    [[nodiscard]] RoutePoint pointAt(double s) const;
    /// The point at `a`, the vertices strictly between `a` and `b`, the point at `b`; empty
    /// with fewer than 2 points or when `a` is not below `b`.
    [[nodiscard]] std::vector<RoutePoint> slice(double a, double b) const;
    /// The nearest route point at or after `minS` (ties keep the earlier segment); (minS, 0)
    /// when no segment reaches that far. With one point: s 0 and the distance to it.
    [[nodiscard]] Projection project(double x, double y, double minS) const;
    /// Along-route distance of each checkpoint, each projected at or after the previous one,
    /// so the list never decreases.
    [[nodiscard]] std::vector<double> positions(const std::vector<ContributeCheckpoint> &checkpoints) const;

    friend bool operator==(const RoutePolyline &, const RoutePolyline &) = default;

private:
    std::vector<RoutePoint> m_points;
    std::vector<double> m_cumulative { 0.0 };
};

} // namespace qvn
