// SPDX-License-Identifier: MIT
#include "contribute/records/routepolyline.h"

#include "contribute/records/contributemission.h"

#include <algorithm>
#include <cmath>

namespace qvn {

namespace {

constexpr double kSamePoint = 1e-6; // metres
constexpr double kTie = 1e-9;

double distance(const RoutePoint &a, const RoutePoint &b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

} // namespace

RoutePolyline::RoutePolyline(const std::vector<RoutePoint> &points)
{
    m_points.reserve(points.size());
    m_cumulative.reserve(points.size() + 1);
    for (const RoutePoint &point : points) {
        if (!m_points.empty()) {
            const double step = distance(m_points.back(), point);
            // `!(step > …)` also drops a point with a NaN coordinate.
            if (!(step > kSamePoint))
                continue;
            m_cumulative.push_back(m_cumulative.back() + step);
        }
        m_points.push_back(point);
    }
}

RoutePoint RoutePolyline::pointAt(double s) const
{
    const size_t n = m_points.size();
    if (n == 0)
        return {};
    if (n == 1 || s <= 0)
        return m_points.front();
    if (s >= length())
        return m_points.back();
    // The smallest k >= 1 whose cumulative entry is at least s.
    const auto found = std::lower_bound(m_cumulative.begin() + 1, m_cumulative.end(), s);
    const size_t k = std::min(size_t(found - m_cumulative.begin()), n - 1);
    const double c0 = m_cumulative[k - 1];
    const double segment = m_cumulative[k] - c0;
    const double t = segment > 0 ? (s - c0) / segment : 0;
    const RoutePoint &a = m_points[k - 1];
    const RoutePoint &b = m_points[k];
    return { a.x + t * (b.x - a.x), a.y + t * (b.y - a.y) };
}

std::vector<RoutePoint> RoutePolyline::slice(double a, double b) const
{
    if (m_points.size() < 2 || !(a < b))
        return {};
    std::vector<RoutePoint> result { pointAt(a) };
    for (size_t i = 0; i < m_points.size(); ++i) {
        if (m_cumulative[i] > a && m_cumulative[i] < b)
            result.push_back(m_points[i]);
    }
    result.push_back(pointAt(b));
    return result;
}

RoutePolyline::Projection RoutePolyline::project(double x, double y, double minS) const
{
    const size_t n = m_points.size();
    if (n == 0)
        return {};
    if (n == 1)
        return { 0, distance(m_points.front(), { x, y }) };
    bool found = false;
    Projection best { minS, 0 };
    // Distances are compared squared against the best one so far less the tie margin; the
    // root is taken only for a new best. A walk's stops measure a route thousands of times.
    double bestDistance = INFINITY;
    double limitSquared = INFINITY;
    // Segments that end before minS cannot hold the answer: start at the first that reaches it.
    const auto reaching = std::lower_bound(m_cumulative.begin() + 1, m_cumulative.end(), minS - kTie);
    for (size_t i = size_t(reaching - m_cumulative.begin()) - 1; i + 1 < n; ++i) {
        const RoutePoint &a = m_points[i];
        const RoutePoint &b = m_points[i + 1];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double lengthSquared = dx * dx + dy * dy;
        double t = lengthSquared > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / lengthSquared : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = x - (a.x + t * dx);
        const double ey = y - (a.y + t * dy);
        const double dSquared = ex * ex + ey * ey;
        if (!(dSquared < limitSquared))
            continue;
        const double s = m_cumulative[i] + t * (m_cumulative[i + 1] - m_cumulative[i]);
        if (!(s >= minS - kTie))
            continue;
        const double d = std::sqrt(dSquared);
        if (!(d < bestDistance - kTie))
            continue;
        best = { s, d };
        bestDistance = d;
        const double limit = d - kTie;
        // A hair wider than the square, so rounding never turns away what the exact test takes.
        limitSquared = limit > 0 ? limit * limit * (1 + 1e-12) : -1;
        found = true;
    }
    return found ? best : Projection { minS, 0 };
}

std::vector<double> RoutePolyline::positions(const std::vector<ContributeCheckpoint> &checkpoints) const
{
    std::vector<double> result;
    result.reserve(checkpoints.size());
    double minS = 0;
    for (const ContributeCheckpoint &checkpoint : checkpoints) {
        // A foot may lie up to 1e-9 m before the minimum; holding the minimum keeps the list
        // from ever decreasing.
        minS = std::max(minS, project(checkpoint.x, checkpoint.y, minS).s);
        result.push_back(minS);
    }
    return result;
}

} // namespace qvn
