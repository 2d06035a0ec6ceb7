// SPDX-License-Identifier: MIT
#include "platform/map/strokeextruder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace qvn::map {

namespace {

// Turns a polyline into triangles appended to a mesh. The entry point cleans the points, closes a
// ring, thins the result and then passes either the whole line or each dash to strokeRun, which
// lays one quad per segment and afterwards fills corners and ends. Thinning comes before dashing,
// so dash lengths are measured along the thinned line. Each piece brings its own vertices and none
// are merged, so neighbouring pieces may overlap.
void addQuad(MapMesh &mesh, QPointF a, QPointF b, double halfWidth)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double length = std::hypot(dx, dy);
    // Written as a negation so that NaN is turned away along with zero length, which has no normal
    // to divide out.
    if (!(length > 0))
        return;
    // The normal is the direction turned a quarter and scaled to half the width. From (0,0) to
    // (10,0) with half width 2 it is (0,2), so the corners are (0,2), (0,-2), (10,2) and (10,-2).
    const double nx = -dy / length * halfWidth;
    const double ny = dx / length * halfWidth;
    const std::uint32_t i = mesh.addVertex(a.x() + nx, a.y() + ny);
    mesh.addVertex(a.x() - nx, a.y() - ny);
    mesh.addVertex(b.x() + nx, b.y() + ny);
    mesh.addVertex(b.x() - nx, b.y() - ny);
    // The two triangles share the diagonal from i + 1 to i + 2. This relies on addVertex numbering
    // its vertices consecutively.
    mesh.indices.insert(mesh.indices.end(), { i, i + 1, i + 2, i + 1, i + 3, i + 2 });
}

void addDisc(MapMesh &mesh, QPointF centre, double radius, int segments)
{
    const std::uint32_t c = mesh.addVertex(centre.x(), centre.y());
    for (int k = 0; k < segments; ++k) {
        const double angle = 2.0 * std::numbers::pi * k / segments;
        mesh.addVertex(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
    }
    for (int k = 0; k < segments; ++k) {
        const std::uint32_t a = c + 1 + std::uint32_t(k);
        // The modulo closes the fan: with 8 segments the last triangle joins rim vertex c + 8 back
        // to c + 1.
        const std::uint32_t b = c + 1 + std::uint32_t((k + 1) % segments);
        mesh.indices.insert(mesh.indices.end(), { c, a, b });
    }
}

/// The round join at `at` between the segments from `before` and to `after`: a disc, or where
/// the disc's arc bulges at most `tolerance` past the bevel (a gentle bend), the one triangle
/// that fills the notch on the outer side.
void addJoin(MapMesh &mesh, QPointF before, QPointF at, QPointF after, double half, const StrokeStyle &style)
{
    const QPointF a = at - before;
    const QPointF b = after - at;
    const double la = std::hypot(a.x(), a.y());
    const double lb = std::hypot(b.x(), b.y());
    if (!(la > 0) || !(lb > 0))
        return;
    // Rounding can push the quotient just past 1 or -1, which could put a negative number under
    // the root below.
    const double cosTurn = std::clamp((a.x() * b.x() + a.y() * b.y()) / (la * lb), -1.0, 1.0);
    // The root is the cosine of half the turn, so this is the height of the arc above the middle
    // of the bevel. With half width 2, a turn of 90° gives about 0.59 and one of 30° about 0.07; a
    // tolerance of 0.5 draws a disc for the first and a triangle for the second.
    const double bulge = half * (1 - std::sqrt((1 + cosTurn) / 2));
    if (bulge > style.tolerance) {
        addDisc(mesh, at, half, style.roundSegments);
        return;
    }
    const double cross = a.x() * b.y() - a.y() * b.x();
    if (cross == 0)
        return; // straight on: the quads meet edge to edge
    // The normals of addQuad; the notch lies on the side the line turns away from.
    const double side = cross > 0 ? -half : half;
    // Going (0,0), (10,0), (10,10) with half width 2, the cross product is positive and side is
    // -2. The triangle is (10,0), (10,-2), (12,0), which fills the outside of the corner.
    const std::uint32_t c = mesh.addVertex(at.x(), at.y());
    mesh.addVertex(at.x() - a.y() / la * side, at.y() + a.x() / la * side);
    mesh.addVertex(at.x() - b.y() / lb * side, at.y() + b.x() / lb * side);
    mesh.indices.insert(mesh.indices.end(), { c, c + 1, c + 2 });
}

/// One solid run of the line: quads, joins at inner corners, discs at both ends.
void strokeRun(const QList<QPointF> &run, const StrokeStyle &style, bool capped, MapMesh &mesh)
{
    const double half = style.width / 2.0;
    for (qsizetype i = 0; i + 1 < run.size(); ++i)
        addQuad(mesh, run[i], run[i + 1], half);
    if (style.roundJoins) {
        for (qsizetype i = 1; i + 1 < run.size(); ++i)
            addJoin(mesh, run[i - 1], run[i], run[i + 1], half, style);
    }
    if (capped && style.roundCaps && !run.isEmpty()) {
        addDisc(mesh, run.front(), half, style.roundSegments);
        if (run.size() > 1)
            addDisc(mesh, run.back(), half, style.roundSegments);
    }
}

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double length2 = ab.x() * ab.x() + ab.y() * ab.y();
    double t = 0;
    // Clamping measures to the nearer end when the foot of the perpendicular falls outside: (13,4)
    // against (0,0) to (10,0) gives 5, not 4. If both ends coincide, as in a closed ring, t stays
    // 0 and the distance is to that point.
    if (length2 > 0)
        t = std::clamp(((p.x() - a.x()) * ab.x() + (p.y() - a.y()) * ab.y()) / length2, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

/// Douglas–Peucker: keeps both ends and every point farther than `tolerance` from the segment
/// between the points kept on either side of it.
QList<QPointF> thinned(const QList<QPointF> &points, double tolerance)
{
    const qsizetype n = points.size();
    if (n < 3 || !(tolerance > 0))
        return points;
    std::vector<bool> keep(std::size_t(n), false);
    keep.front() = keep.back() = true;
    // An explicit stack in place of recursion, so a long route cannot exhaust the call stack.
    std::vector<std::pair<qsizetype, qsizetype>> spans { { 0, n - 1 } };
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        // Starting at the tolerance means only points strictly beyond it can split a span; if none
        // is, everything between the ends stays dropped.
        double farthest = tolerance;
        qsizetype at = -1;
        for (qsizetype i = first + 1; i < last; ++i) {
            const double d = distanceToSegment(points[i], points[first], points[last]);
            if (d > farthest) {
                farthest = d;
                at = i;
            }
        }
        if (at < 0)
            continue;
        keep[std::size_t(at)] = true;
        spans.push_back({ first, at });
        spans.push_back({ at, last });
    }
    QList<QPointF> out;
    for (qsizetype i = 0; i < n; ++i) {
        if (keep[std::size_t(i)])
            out.append(points[i]);
    }
    return out;
}

bool hasDashes(const QList<double> &pattern)
{
    double total = 0;
    for (double d : pattern) {
        if (!(d >= 0) || !std::isfinite(d))
            return false;
        total += d;
    }
    // A positive total is what lets the dash walk end: with only zeros no step would ever shorten
    // the segment. Patterns that fail here are drawn solid.
    return pattern.size() >= 2 && total > 0;
}

} // namespace

void StrokeExtruder::extrude(const QList<QPointF> &input, const StrokeStyle &style, MapMesh &mesh)
{
    if (!(style.width > 0) || !std::isfinite(style.width))
        return;
    QList<QPointF> points;
    points.reserve(input.size() + 1);
    for (const QPointF &p : input) {
        // Repeats are dropped because a segment without length has no direction for a join.
        if (std::isfinite(p.x()) && std::isfinite(p.y()) && (points.isEmpty() || p != points.back()))
            points.append(p);
    }
    // Closed before thinning, so the closing edge is thinned like the others. A ring that already
    // repeats its first point gets no second copy.
    if (style.closed && points.size() > 2 && points.front() != points.back())
        points.append(points.front());
    points = thinned(points, style.tolerance);
    if (points.size() < 2)
        return;
    if (!hasDashes(style.dashPattern)) {
        strokeRun(points, style, !style.closed, mesh);
        // strokeRun joins inner corners only, so the corner where a ring starts and ends needs its
        // own disc.
        if (style.closed && style.roundJoins)
            addDisc(mesh, points.front(), style.width / 2.0, style.roundSegments);
        return;
    }
    // Walk the line and cut it into the pattern's "on" runs; every run gets its own caps.
    const QList<double> &pattern = style.dashPattern;
    qsizetype slot = 0;
    double left = pattern[0];
    bool on = true;
    QList<QPointF> run { points.front() };
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        QPointF a = points[i];
        const QPointF b = points[i + 1];
        double segment = std::hypot(b.x() - a.x(), b.y() - a.y());
        // With pattern 4, 2 a line of length 10 yields runs from 0 to 4 and from 6 to 10. A zero
        // "on" length yields a run of two equal points: no quad, but a dot if caps are round.
        while (segment > 0) {
            const double step = std::min(segment, left);
            const double t = step / segment;
            const QPointF cut(a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t);
            if (on)
                run.append(cut);
            a = cut;
            segment -= step;
            left -= step;
            // A segment may end a rounding error short of the slot's end; that tiny rest counts as
            // used up instead of becoming a sliver of a dash.
            if (left <= 1e-12) {
                if (on && run.size() > 1)
                    strokeRun(run, style, true, mesh);
                run.clear();
                on = !on;
                // On and off alternate separately from the slot, so a pattern of odd length swaps
                // roles on each pass: 4, 2, 1 goes on 4, off 2, on 1, off 4.
                slot = (slot + 1) % pattern.size();
                left = pattern[slot];
                if (on)
                    run.append(a);
            }
        }
        // The last cut may miss the corner by rounding, so the exact corner is added before the
        // run goes on.
        if (on && !run.isEmpty() && run.back() != b)
            run.append(b);
    }
    if (on && run.size() > 1)
        strokeRun(run, style, true, mesh);
}

} // namespace qvn::map
