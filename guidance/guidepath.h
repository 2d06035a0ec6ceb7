// SPDX-License-Identifier: MIT
#pragma once

#include "guidance/guidecoord.h"
#include "guidance/guideleg.h"
#include "guidance/guidestep.h"
#include "guidance/guidexy.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace qvn {

/// One route flattened into a polyline with cumulative distances, in a metric frame of its
/// own: origin at the first coordinate, x = cos(lat0)·Δlon·111320 m east, y = Δlat·111132 m
/// north (not the campus local frame). Answers every distance-based question of guidance:
/// point, leg, level and bearing at a distance s along the route, projection of a position,
/// and the pieces between two distances.
///
/// An immutable value: copies share their data, so handing a path to a tracker or keeping it
/// in a session is cheap. Safe to read from several threads.
///
/// Bad input never fails: non-finite coordinates are left out of the polyline, a route
/// without coordinates gives an empty path (length 0), and queries with a distance that is
/// not a number read it as 0.
class GuidePath
{
public:
    /// Where a position meets the path: `s` metres along it, `distance` metres away from it.
    struct Projection
    {
        double s = 0;
        double distance = 0;
        friend bool operator==(const Projection &, const Projection &) = default;
    };

    /// The part of a distance range that lies on one leg.
    struct Slice
    {
        int legIndex = 0;
        std::optional<QString> levelId;
        QString kind;
        std::vector<GuideCoord> coords;
        friend bool operator==(const Slice &, const Slice &) = default;
    };

    /// A vertical leg counts at least this many metres along the path.
    static constexpr double minVerticalLegM = 3.0;

    /// An empty path.
    GuidePath();
    /// Builds the path from the route's legs and steps. `distanceM` is the route's length as
    /// reported by whoever computed it; it only scales the steps' own start distances.
    GuidePath(std::vector<GuideLeg> legs, std::vector<GuideStep> steps,
        std::optional<double> distanceM = std::nullopt);

    const std::vector<GuideLeg> &legs() const { return d->legs; }
    const std::vector<GuideStep> &steps() const { return d->steps; }
    GuideCoord origin() const { return d->origin; }
    const std::vector<GuideXY> &points() const { return d->points; }
    const std::vector<double> &cumulative() const { return d->cumulative; }
    /// Leg of each vertex; a segment (vertex i−1 to i) belongs to the leg of vertex i.
    const std::vector<int> &vertexLeg() const { return d->vertexLeg; }
    const std::vector<std::optional<QString>> &vertexLevel() const { return d->vertexLevel; }
    const std::vector<double> &legStart() const { return d->legStart; }
    const std::vector<double> &legEnd() const { return d->legEnd; }
    /// Distance at which each step begins; never decreasing, within [0, length].
    const std::vector<double> &stepAnchors() const { return d->stepAnchors; }
    double cosLat0() const { return d->cosLat0; }

    /// Total length in metres; 0 for an empty path.
    double length() const { return d->cumulative.empty() ? 0.0 : d->cumulative.back(); }

    GuideXY xy(GuideCoord c) const;
    GuideCoord coord(GuideXY p) const;

    /// The point at distance s, clamped to the ends; (0, 0) for an empty path.
    GuideXY point(double s) const;
    GuideCoord coordAt(double s) const { return coord(point(s)); }
    /// The leg holding distance s (the later one at a leg boundary); 0 without legs.
    int legIndex(double s) const;
    /// The level of that leg; absent without legs.
    std::optional<QString> levelId(double s) const;
    /// Direction of the route at s looking `lookAhead` metres ahead (behind at the very end),
    /// degrees clockwise from north in [0, 360).
    double bearing(double s, double lookAhead) const;

    /// The nearest point of the path to `p` among the segments inside [lo, hi] whose leg
    /// `accept(legIndex)` takes, scored by offset + 0.05 m per metre away from `near` along
    /// the path. `accept` is called synchronously and not kept. Absent when nothing qualifies,
    /// when lo > hi, or when `p` is not finite. Runs in one pass over the segments.
    template <typename Accept>
    std::optional<Projection> project(GuideXY p, double lo, double hi, double near, Accept &&accept) const;

    /// The pieces of [from, to] per leg, in path order (clamped to the path); empty for a path
    /// with fewer than two vertices.
    std::vector<Slice> slice(double from, double to) const;

    /// Smallest vertex index i ≥ 1 with cumulative[i] ≥ s (1 for paths of fewer than 3 vertices).
    int segmentIndex(double s) const;
    /// Leg kinds a step icon is anchored to ("stairs…" → stairs/escalator, "lift" → lift/elevator, …).
    static std::vector<QString> anchorKinds(const std::optional<QString> &icon);

private:
    struct Data
    {
        std::vector<GuideLeg> legs;
        std::vector<GuideStep> steps;
        GuideCoord origin;
        std::vector<GuideXY> points;
        std::vector<double> cumulative;
        std::vector<int> vertexLeg;
        std::vector<std::optional<QString>> vertexLevel;
        std::vector<double> legStart;
        std::vector<double> legEnd;
        std::vector<double> stepAnchors;
        double cosLat0 = 1.0;
    };

    void buildVertices(Data &data) const;
    void appendVertex(Data &data, GuideXY p, double cumulative, int leg) const;
    void anchorSteps(Data &data, std::optional<double> distanceM) const;
    void anchorByStart(Data &data, std::optional<double> distanceM) const;
    void anchorByLegs(Data &data) const;
    static void anchorPastVerticalRuns(Data &data);
    GuideXY xyIn(const Data &data, GuideCoord c) const;

    std::shared_ptr<const Data> d;
};

template <typename Accept>
std::optional<GuidePath::Projection> GuidePath::project(
    GuideXY p, double lo, double hi, double near, Accept &&accept) const
{
    const auto &pts = d->points;
    const auto &cum = d->cumulative;
    if (pts.size() < 2 || !(lo <= hi) || !std::isfinite(p.x) || !std::isfinite(p.y))
        return std::nullopt;
    std::optional<Projection> best;
    double bestScore = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const double s0 = cum[i];
        const double s1 = cum[i + 1];
        if (s1 < lo || s0 > hi || !accept(d->vertexLeg[i + 1]))
            continue;
        const GuideXY a = pts[i];
        const double bx = pts[i + 1].x - a.x;
        const double by = pts[i + 1].y - a.y;
        const double len2 = bx * bx + by * by;
        double u = 0;
        if (len2 > 1e-12) {
            u = ((p.x - a.x) * bx + (p.y - a.y) * by) / len2;
            u = u < 0 ? 0 : std::min(u, 1.0);
        }
        const double segLen = s1 - s0;
        if (segLen > 0)
            u = std::min({ std::max(u, (lo - s0) / segLen), (hi - s0) / segLen, 1.0 });
        const double s = s0 + segLen * u;
        const double dx = p.x - (a.x + u * bx);
        const double dy = p.y - (a.y + u * by);
        const double offset = std::sqrt(dx * dx + dy * dy); // hypot's overflow care costs 3×
        const double score = offset + 0.05 * std::abs(s - near);
        if (!best || score < bestScore) {
            best = Projection { s, offset };
            bestScore = score;
        }
    }
    return best;
}

} // namespace qvn
