// SPDX-License-Identifier: MIT
#include "map/mapgeometry.h"

#include "map/lonlatunits.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace qvn {

namespace {

using mapunits::kMetresPerDegreeLat;
using mapunits::kMetresPerDegreeLon;

// Degrees times this are radians, as std::cos and std::sin take them.
constexpr double kDegrees = std::numbers::pi / 180;

NavRing clean(const NavRing &ring)
{
    NavRing out;
    out.reserve(ring.size());
    for (const NavLonLat &p : ring) {
        if (MapGeometry::onGlobe(p))
            out.append(p);
    }
    return out;
}

// A ring that loses all its points stays in the list as an empty one, so that ring 0 is still the
// outer ring and the others are still holes.
NavPolygon clean(const NavPolygon &polygon)
{
    NavPolygon out;
    out.reserve(polygon.size());
    for (const NavRing &ring : polygon)
        out.append(clean(ring));
    return out;
}

/// The even-odd rule on a ring already cleaned.
bool inside(const NavRing &ring, const NavLonLat &p)
{
    bool in = false;
    const qsizetype n = ring.size();
    // Starting prev at the last point covers the closing edge. An empty ring skips the loop and
    // contains nothing.
    for (qsizetype k = 0, prev = n - 1; k < n; prev = k++) {
        const NavLonLat &a = ring[k];
        const NavLonLat &b = ring[prev];
        // A point exactly at p's latitude counts as not north, so a corner shared by two edges is
        // not counted twice as the line passes through it. The test also rules out a.lat == b.lat,
        // which would divide by zero below.
        if ((a.lat > p.lat) != (b.lat > p.lat)) {
            const double lonAt = a.lon + (p.lat - a.lat) / (b.lat - a.lat) * (b.lon - a.lon);
            // For an edge from (2, 0) to (4, 2) and p = (1, 1), lonAt is 3; p lies west of it, so
            // the edge flips the result.
            if (p.lon < lonAt)
                in = !in;
        }
    }
    return in;
}

/// Smallest distance in metres from p to the edges of every ring of at least 2 points (closing
/// edges included), measured about p's latitude.
double edgeDistanceM(const NavPolygon &rings, const NavLonLat &p)
{
    const double kx = kMetresPerDegreeLon * std::cos(p.lat * kDegrees);
    double best = std::numeric_limits<double>::infinity();
    for (const NavRing &ring : rings) {
        const qsizetype n = ring.size();
        if (n < 2)
            continue;
        for (qsizetype k = 0; k < n; ++k) {
            const NavLonLat &a = ring[k];
            // The last point joins back to the first. If the ring already repeats its first point,
            // this edge has no length, which the len2 test below handles.
            const NavLonLat &b = ring[k + 1 < n ? k + 1 : 0];
            // Both ends are taken relative to p, so p is the origin and the distance sought is
            // that from the origin to the segment.
            const double ax = (a.lon - p.lon) * kx, ay = (a.lat - p.lat) * kMetresPerDegreeLat;
            const double bx = (b.lon - p.lon) * kx, by = (b.lat - p.lat) * kMetresPerDegreeLat;
            const double dx = bx - ax, dy = by - ay;
            const double len2 = dx * dx + dy * dy;
            // t is where the perpendicular from p meets the edge's line, 0 at a and 1 at b; the
            // clamp keeps it on the edge. For a = (3, -1) and b = (3, 3), t is 4 / 16 = 0.25, the
            // nearest point is (3, 0) and the distance 3.
            double t = len2 > 0 ? -(ax * dx + ay * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double cx = ax + t * dx, cy = ay + t * dy;
            best = std::min(best, std::sqrt(cx * cx + cy * cy));
        }
    }
    return best;
}

/// `insideEdgeDistanceM` on cleaned rings.
double insideDistance(const NavPolygon &rings, const NavLonLat &p)
{
    // The list must hold at least one ring. insideEdgeDistanceM puts the outer ring in it, and
    // polygonLabelPoint returns early on an empty polygon.
    const NavRing &outer = rings.first();
    if (outer.size() < 3 || !inside(outer, p))
        return -1;
    // A hole of fewer than 3 points excludes nothing here, though edgeDistanceM still measures to
    // one of 2 points.
    for (qsizetype r = 1; r < rings.size(); ++r) {
        if (rings[r].size() >= 3 && inside(rings[r], p))
            return -1;
    }
    return edgeDistanceM(rings, p);
}

qint64 roundedMicrodegrees(double degrees)
{
    // Callers pass only degrees checked by onGlobe, so the result stays within ±180,000,000.
    return std::llround(degrees * 1'000'000.0); // halves away from zero
}

// Positive when p lies to the left of the line from a to b: for a = (0, 0), b = (1, 0) and p = (0,
// 1) it is 1. Only the sign is used, and that is the same in degrees as in metres.
double cross(const NavLonLat &a, const NavLonLat &b, const NavLonLat &p)
{
    return (b.lon - a.lon) * (p.lat - a.lat) - (b.lat - a.lat) * (p.lon - a.lon);
}

} // namespace

bool MapGeometry::onGlobe(const NavLonLat &p)
{
    return std::isfinite(p.lon) && std::isfinite(p.lat) && std::abs(p.lon) <= 180 && std::abs(p.lat) <= 90;
}

double MapGeometry::ringAreaM2(const NavRing &input)
{
    // Dropped points must not count towards the 3 that an area needs, so the ring is cleaned
    // first.
    const NavRing ring = clean(input);
    const qsizetype n = ring.size();
    if (n < 3)
        return 0;
    double latSum = 0;
    for (const NavLonLat &p : ring)
        latSum += p.lat;
    const double kx = kMetresPerDegreeLon * std::cos(latSum / double(n) * kDegrees);
    // The shoelace sum Σ (x_k y_j − y_k x_j) in its trapezoid form Σ (x_k + x_j)(y_k − y_j), the
    // same value up to sign: on absolute coordinates (millions of metres) the cross products
    // cancel catastrophically, while the differences y_k − y_j are small and exact enough.
    double sum = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const NavLonLat &a = ring[k];
        const NavLonLat &b = ring[k + 1 < n ? k + 1 : 0];
        sum += (a.lon * kx + b.lon * kx) * (a.lat * kMetresPerDegreeLat - b.lat * kMetresPerDegreeLat);
    }
    // The sign only tells which way the ring runs, so it is dropped. A square of 10 m by 10 m
    // starting at the origin sums to -200 and gives 100 m².
    return std::abs(sum) / 2;
}

double MapGeometry::polygonsAreaM2(const QList<NavPolygon> &polygons)
{
    double total = 0;
    for (const NavPolygon &polygon : polygons) {
        // Ring 0 adds and the others subtract: an outer ring of 100 m² with a hole of 30 m² counts
        // 70. Every ring is measured about its own mean latitude.
        for (qsizetype r = 0; r < polygon.size(); ++r)
            total += r == 0 ? ringAreaM2(polygon[r]) : -ringAreaM2(polygon[r]);
    }
    return total;
}

bool MapGeometry::insideRing(const NavRing &ring, const NavLonLat &p)
{
    return onGlobe(p) && inside(clean(ring), p);
}

double MapGeometry::insideEdgeDistanceM(const NavRing &outer, const NavPolygon &rings, const NavLonLat &p)
{
    if (!onGlobe(p))
        return -1;
    // The first ring of `rings` is passed over in favour of `outer`, so the loop starts at 1; an
    // empty `rings` simply means no holes.
    NavPolygon all { clean(outer) };
    for (qsizetype r = 1; r < rings.size(); ++r)
        all.append(clean(rings[r]));
    return insideDistance(all, p);
}

std::optional<NavLonLat> MapGeometry::polygonLabelPoint(const NavPolygon &input)
{
    if (input.isEmpty())
        return std::nullopt;
    // Cleaned once here, because the search below measures over a thousand samples against the
    // same rings; that is why it calls insideDistance and not insideEdgeDistanceM.
    const NavPolygon rings = clean(input);
    const NavRing &outer = rings.first();
    if (outer.size() < 3)
        return std::nullopt;
    double west = outer.first().lon, east = west, south = outer.first().lat, north = south;
    for (const NavLonLat &p : outer) {
        west = std::min(west, p.lon);
        east = std::max(east, p.lon);
        south = std::min(south, p.lat);
        north = std::max(north, p.lat);
    }
    // The centroid can fall outside a bent shape or in a hole. Its distance is then -1, and the
    // first sample found inside replaces it.
    NavLonLat best = ringCentroid(outer);
    double bestDistance = insideDistance(rings, best);

    double w = east - west, h = north - south;
    double sx = w / 16, sy = h / 16;
    // A box with no width or height has nothing to sample, which leaves the centroid as the only
    // candidate.
    if (sx > 0 && sy > 0) {
        for (int pass = 0; pass < 4; ++pass) {
            for (int i = 0; i <= 16; ++i) {
                for (int j = 0; j <= 16; ++j) {
                    const NavLonLat sample { west + i * sx, south + j * sy };
                    const double d = insideDistance(rings, sample);
                    // The strict comparison keeps the earlier point on a tie, so the centroid
                    // stays unless a sample is really farther from the edges.
                    if (d > bestDistance) {
                        bestDistance = d;
                        best = sample;
                    }
                }
            }
            if (pass == 3)
                break;
            // The next window is half as large and centred on the best point, so its corner is set
            // before w and h are halved. With w = 16 the step is 1; the next window runs from 4
            // before the point to 4 after it in steps of 0.5.
            west = best.lon - w / 4;
            south = best.lat - h / 4;
            w /= 2;
            h /= 2;
            sx = w / 16;
            sy = h / 16;
            if (!(sx > 0) || !(sy > 0))
                break;
        }
    }
    // A distance of 0 is a point on an edge and -1 one outside; neither can carry a label.
    if (bestDistance > 0)
        return best;
    return std::nullopt;
}

NavLonLat MapGeometry::largestPolygonLabelPoint(const QList<NavPolygon> &polygons, const NavLonLat &fallback)
{
    if (polygons.isEmpty())
        return fallback;
    qsizetype chosen = 0;
    // A single polygon needs no area comparison.
    if (polygons.size() > 1) {
        double bestArea = polygonsAreaM2({ polygons.first() });
        for (qsizetype i = 1; i < polygons.size(); ++i) {
            const double area = polygonsAreaM2({ polygons[i] });
            if (area > bestArea) {
                bestArea = area;
                chosen = i;
            }
        }
    }
    // Only the chosen polygon is tried: if it has no label point the fallback is used, not the
    // next largest polygon.
    return polygonLabelPoint(polygons[chosen]).value_or(fallback);
}

QList<double> MapGeometry::levelBaseElevations(const QList<VenueIndex::Level> &levels)
{
    const qsizetype n = levels.size();
    QList<double> out;
    if (n == 0)
        return out;
    const bool allZ
        = std::all_of(levels.begin(), levels.end(), [](const auto &l) { return l.zM.has_value(); });
    if (allZ) {
        QList<double> r;
        // Heights are taken relative to the lowest level, so zM values of 400, 403.5 and 407
        // become 0, 3.5 and 7.
        for (const auto &level : levels)
            r.append(*level.zM - *levels.first().zM);
        bool stepsOk = true;
        for (qsizetype i = 0; i + 1 < n; ++i) {
            const double step = r[i + 1] - r[i];
            // A NaN step fails both comparisons and so rejects the measured heights as a whole.
            stepsOk = stepsOk && step >= 0.4 && step <= 12;
        }
        if (stepsOk && r.last() > 1)
            return r;
    }
    QList<double> s { 0 };
    // A level's height sets the base of the level above it, so the topmost height is not used
    // here.
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const auto &height = levels[i].heightM;
        const double h = !height ? 3.2 : *height <= 0.8 ? 0.8 : *height > 12 ? 12 : *height;
        s.append(s.last() + h);
    }
    // Two levels with a lower height of 0.5 give a top of only 0.8, so they fall through to the
    // even spacing and become 0 and 3.2. A single level also ends there, with 0.
    if (s.last() > 1)
        return s;
    for (qsizetype i = 0; i < n; ++i)
        out.append(3.2 * double(i));
    return out;
}

QList<NavFloorSlab> MapGeometry::floorSlabs(
    const QList<VenueIndex::Level> &input, const std::optional<QString> &currentLevelId)
{
    QList<VenueIndex::Level> levels = input;
    // levelBaseElevations takes each level's height from its neighbour in the list, so the sort
    // must come before it.
    std::stable_sort(levels.begin(), levels.end(),
        [](const auto &a, const auto &b) { return a.verticalOrder < b.verticalOrder; });
    if (levels.size() < 2)
        return {};
    const QList<double> elevations = levelBaseElevations(levels);
    std::optional<qsizetype> current;
    // The first level with this id is taken. An id that no level has leaves `current` empty, and
    // no slab is lifted.
    if (currentLevelId) {
        for (qsizetype i = 0; i < levels.size() && !current; ++i) {
            if (levels[i].id == *currentLevelId)
                current = i;
        }
    }
    QList<NavFloorSlab> slabs;
    for (qsizetype i = 0; i < levels.size(); ++i) {
        const auto &level = levels[i];
        // Slabs are spread by a further 1.8 m per level. Bases of 0, 3.2 and 6.4 with the middle
        // level current become 0, 3.2 + 1.8 + 6 = 11 and 6.4 + 3.6 + 6 = 16.
        double base = elevations[i] + 1.8 * double(i);
        if (current && i >= *current)
            base += 6;
        // The drawn thickness stops at 4 m even where the elevations allow a storey of up to 12 m.
        const double thickness = level.heightM ? std::clamp(*level.heightM, 0.8, 4.0) : 3.2;
        const bool isCurrent = current && i == *current;
        const double scale = isCurrent ? 1.2 : 1.0;
        slabs.append(NavFloorSlab { level.id, level.name, base, base + scale * thickness, isCurrent });
    }
    return slabs;
}

NavRing MapGeometry::floorFootprint(const QList<NavFeature> &features)
{
    QList<NavLonLat> points;
    QSet<qint64> seen;
    for (const NavFeature &feature : features) {
        if (feature.kind != NavFeature::Kind::unit)
            continue;
        for (const NavPolygon &polygon : feature.polygons) {
            if (polygon.isEmpty())
                continue;
            for (const NavLonLat &p : polygon.first()) {
                if (!onGlobe(p))
                    continue; // before the key: 1e308 would overflow it
                // Latitude stays within ±90,000,000, well under half the factor of 10^9, so
                // different pairs get different keys, and the largest value, about 1.8 * 10^17,
                // fits 64 bits. Longitude 8.5 and latitude 47.25 give 8,500,000,047,250,000.
                const qint64 key = roundedMicrodegrees(p.lon) * 1'000'000'000LL + roundedMicrodegrees(p.lat);
                if (!seen.contains(key)) {
                    seen.insert(key);
                    // The point is kept as it came, not rounded; of several with one key the first
                    // stays.
                    points.append(p);
                }
            }
        }
    }
    return convexHull(points);
}

NavRing MapGeometry::convexHull(const QList<NavLonLat> &input)
{
    const NavRing points = clean(input);
    if (points.size() < 3)
        return points;
    NavRing sorted = points;
    // A NaN would leave this comparison without a consistent order, which std::sort requires;
    // cleaning has removed such points.
    std::sort(sorted.begin(), sorted.end(), [](const NavLonLat &a, const NavLonLat &b) {
        return a.lon < b.lon || (a.lon == b.lon && a.lat < b.lat);
    });
    const auto chain = [](auto begin, auto end) {
        NavRing out;
        for (auto it = begin; it != end; ++it) {
            // The last point goes while it does not make a left turn. The <= also removes points
            // on a straight line: of (0, 0), (1, 0) and (2, 0) the middle one is dropped.
            while (out.size() >= 2 && cross(out[out.size() - 2], out.last(), *it) <= 0)
                out.removeLast();
            out.append(*it);
        }
        return out;
    };
    NavRing lower = chain(sorted.cbegin(), sorted.cend());
    NavRing upper = chain(sorted.crbegin(), sorted.crend());
    if (lower.size() < 2 || upper.size() < 2)
        return points;
    // Each chain ends where the other begins, so both last points go; otherwise the two end
    // corners would appear twice.
    lower.removeLast();
    upper.removeLast();
    return lower + upper;
}

NavRing MapGeometry::bboxRing(const std::optional<QList<double>> &box)
{
    if (!box || box->size() != 4)
        return {};
    const double west = (*box)[0], south = (*box)[1], east = (*box)[2], north = (*box)[3];
    return { { west, south }, { east, south }, { east, north }, { west, north } };
}

std::optional<MapGeometry::Span> MapGeometry::coordinateSpan(const QList<NavLonLat> &input)
{
    const NavRing points = clean(input);
    if (points.isEmpty())
        return std::nullopt;
    double west = points.first().lon, east = west, south = points.first().lat, north = south;
    for (const NavLonLat &p : points) {
        west = std::min(west, p.lon);
        east = std::max(east, p.lon);
        south = std::min(south, p.lat);
        north = std::max(north, p.lat);
    }
    const NavLonLat centre { (west + east) / 2, (south + north) / 2 };
    const double width = (east - west) * kMetresPerDegreeLon * std::cos(centre.lat * kDegrees);
    const double height = (north - south) * kMetresPerDegreeLat;
    // The floor of 8 m gives a single point, whose box has no size, a usable span.
    return Span { centre, std::max({ width, height, 8.0 }) };
}

NavRing MapGeometry::squareRing(double lon, double lat, double halfSideM)
{
    // Near a pole the cosine approaches 0; the lower limit of 1 metre per degree keeps the
    // division finite.
    const double dLon = halfSideM / std::max(kMetresPerDegreeLon * std::cos(lat * kDegrees), 1.0);
    const double dLat = halfSideM / kMetresPerDegreeLat;
    return { { lon - dLon, lat - dLat }, { lon + dLon, lat - dLat }, { lon + dLon, lat + dLat },
        { lon - dLon, lat + dLat }, { lon - dLon, lat - dLat } };
}

std::optional<double> MapGeometry::principalBearing(const NavRing &input)
{
    const NavRing ring = clean(input);
    if (ring.size() <= 2)
        return std::nullopt;
    const auto span = coordinateSpan(ring);
    if (!span)
        return std::nullopt;
    const double kx = kMetresPerDegreeLon * std::cos(span->centre.lat * kDegrees);
    QList<double> xs, ys;
    xs.reserve(ring.size());
    ys.reserve(ring.size());
    for (const NavLonLat &p : ring) {
        // The points become metres east and north of the box's centre, so that turning them below
        // does not distort the shape.
        xs.append((p.lon - span->centre.lon) * kx);
        ys.append((p.lat - span->centre.lat) * kMetresPerDegreeLat);
    }
    int bestK = 0;
    double bestArea = std::numeric_limits<double>::infinity();
    bool bestWide = true;
    // The box areas repeat after 90 degrees with width and height swapped; bestWide records which
    // side is the longer at the chosen turn.
    for (int k = 0; k < 180; ++k) {
        const double c = std::cos(k * kDegrees), s = std::sin(k * kDegrees);
        double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
        for (qsizetype i = 0; i < xs.size(); ++i) {
            // x runs along the direction k degrees counter-clockwise from east, and y at a right
            // angle to it.
            const double x = xs[i] * c + ys[i] * s;
            const double y = ys[i] * c - xs[i] * s;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        const double w = maxX - minX, h = maxY - minY;
        if (w * h < bestArea) {
            bestArea = w * h;
            bestK = k;
            bestWide = w >= h;
        }
    }
    // The direction of the longer side, counter-clockwise from east.
    const double a = bestWide ? bestK : bestK + 90;
    // Headings run clockwise, hence the minus sign. A side points both ways, so half turns are
    // folded off: a long side at 30 degrees gives -30 and heading 330, one at 120 gives -120, then
    // 60.
    double f = std::fmod(-a, 180.0);
    if (f > 90)
        f -= 180;
    if (f <= -90)
        f += 180;
    return std::fmod(f + 360, 360.0);
}

} // namespace qvn
