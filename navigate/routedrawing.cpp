// SPDX-License-Identifier: MIT
#include "navigate/routedrawing.h"

#include <cmath>
#include <numbers>

namespace qvn::routedrawing {

namespace {

// Decides what of a route is drawn on the map, and where. Leg points pass through one validity
// filter and are measured on a flat approximation of the ground, in metres east and north.
// Footprints are laid along the usable points at a fixed step, each moved to the left or right of
// the line. The visibility functions compare a leg, a transition or the route's end with the shown
// level and the focused building. All are pure functions of their arguments.
constexpr double kLonMetres = 111320;
// Metres in a degree of latitude. The longitude figure above holds at the equator and is scaled by
// the cosine of the latitude wherever it is used.
constexpr double kLatMetres = 111132;
constexpr double kDegree = std::numbers::pi / 180;

bool usable(const QList<double> &c)
{
    // Coordinates are longitude first, then latitude. The size test guards the indexing, and NaN
    // or infinite values are refused.
    return c.size() >= 2 && std::isfinite(c[0]) && std::isfinite(c[1]) && std::abs(c[0]) <= 180
        && std::abs(c[1]) <= 90;
}

bool isVerticalLeg(const QString &kind)
{
    return kind == u"stairs" || kind == u"lift";
}

/// East and north metres from `a` to `b`.
std::pair<double, double> offsetM(NavLonLat a, NavLonLat b)
{
    // The mean latitude gives the same distance in both directions.
    const double meanLat = (a.lat + b.lat) / 2;
    return { (b.lon - a.lon) * kLonMetres * std::cos(meanLat * kDegree), (b.lat - a.lat) * kLatMetres };
}

/// The footprint at fraction `f` of the segment, moved aside.
Footprint placed(NavLonLat a, NavLonLat b, double f, bool left)
{
    const auto [east, north] = offsetM(a, b);
    // With east as the first argument the angle runs clockwise from north: due east is 90, and due
    // west comes out as -90 and becomes 270.
    double bearing = std::atan2(east, north) / kDegree;
    if (bearing < 0)
        bearing += 360;
    const NavLonLat on { a.lon + (b.lon - a.lon) * f, a.lat + (b.lat - a.lat) * f };
    const double offset = left ? -kFootAsideM : kFootAsideM;
    // This points to the walker's right, and a negative offset turns it to the left. Walking
    // north, the right foot moves east and the left one west.
    const double side = (bearing + 90) * kDegree;
    Footprint print;
    print.at = NavLonLat { on.lon + offset * std::sin(side) / (std::cos(on.lat * kDegree) * kLonMetres),
        on.lat + offset * std::cos(side) / kLatMetres };
    print.left = left;
    print.bearing = bearing;
    return print;
}

double legLength(const QList<NavLonLat> &points)
{
    double length = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        length += distanceM(points[i - 1], points[i]);
    return length;
}

} // namespace

QList<NavLonLat> usablePoints(const RouteLegDTO &leg)
{
    QList<NavLonLat> points;
    for (const QList<double> &c : leg.coords) {
        // An unusable point is dropped, so its neighbours are joined by a straight segment.
        if (usable(c))
            points.append(NavLonLat { c[0], c[1] });
    }
    return points;
}

double distanceM(NavLonLat a, NavLonLat b)
{
    const auto [east, north] = offsetM(a, b);
    return std::hypot(east, north);
}

Emphasis legEmphasis(const QString &kind, const std::optional<QString> &levelId, bool outdoor,
    const std::optional<QString> &shownLevel, const QString &levelBuilding, const QString &focusedBuilding)
{
    // Stairs and lifts are hidden before levels are looked at, so they stay hidden on the shown
    // level too.
    if (isVerticalLeg(kind))
        return Emphasis::hidden;
    if (outdoor || !shownLevel)
        return Emphasis::full;
    // `shownLevel` has a value by now, so a leg without a level never matches it.
    if (levelId == shownLevel)
        return Emphasis::full;
    // Another level of the focused building is hidden, while a leg in a different building stays
    // visible but dimmed.
    return levelBuilding == focusedBuilding ? Emphasis::hidden : Emphasis::dimmed;
}

QString Footprint::markerId() const
{
    return QStringLiteral("foot-%1-%2").arg(legIndex).arg(number);
}

QList<Footprint> footprints(
    const QList<RouteLegDTO> &legs, const std::function<bool(int legIndex)> &drawn, double s0)
{
    QList<Footprint> prints;
    double d = 0; // metres from the route's start to the current segment
    qint64 position = 0; // 2.5 m positions met so far, placed or not: the feet alternate by it
    for (qsizetype legIndex = 0; legIndex < legs.size(); ++legIndex) {
        const QList<NavLonLat> points = usablePoints(legs[legIndex]);
        if (points.size() < 2 || (drawn && !drawn(int(legIndex)))) {
            // A leg that isn't drawn still adds its length, so that `s0` keeps counting from the
            // route's start.
            d += legLength(points);
            continue;
        }
        // Each leg starts its steps afresh: a 6 m leg has positions at 2.5 and 5 m, and its last
        // metre is not carried into the next.
        double next = kFootStepM; // the leg's next position, metres into the leg
        double walked = 0;
        for (qsizetype i = 1; i < points.size(); ++i) {
            const double length = distanceM(points[i - 1], points[i]);
            // Too short a segment gets no print, which keeps its length out of the division below,
            // but positions on it still count.
            const bool placesNothing = !(length > kShortestSegmentM);
            // One segment can hold several positions. With 4 m walked and a length of 4 m, 5 and
            // 7.5 both fall in it, at fractions 0.25 and 0.875.
            while (next <= walked + length) {
                const double t = next - walked;
                if (!placesNothing && d + t >= s0) {
                    Footprint print = placed(points[i - 1], points[i], t / length, position % 2 == 0);
                    print.legIndex = int(legIndex);
                    print.number = int(prints.size());
                    prints.append(print);
                    // The cap keeps the prints nearest to `s0` and leaves out the far end of the
                    // route.
                    if (prints.size() == kMaxFootprints)
                        return prints;
                }
                // Positions behind `s0` are counted as well, so a footprint doesn't change from
                // left to right as `s0` moves on.
                ++position;
                next += kFootStepM;
            }
            walked += length;
            d += length;
        }
    }
    return prints;
}

bool transitionShown(const std::optional<QString> &transitionLevel, bool enter,
    const std::optional<QString> &shownLevel, const QString &transitionBuilding,
    const QString &focusedBuilding)
{
    // With no level shown, only the entering transition appears.
    if (!shownLevel)
        return enter;
    if (!transitionLevel)
        return false;
    if (*transitionLevel == *shownLevel)
        return true;
    // On a different level, only an entering transition of a building other than the focused one
    // is shown.
    return enter && transitionBuilding != focusedBuilding;
}

bool routeEndShown(const QList<RouteLegDTO> &legs, const std::optional<QString> &shownLevel,
    const std::optional<QString> &lastLegBuilding, const QString &focusedBuilding)
{
    if (legs.isEmpty() || !legs.last().levelId)
        return true;
    if (shownLevel && *legs.last().levelId == *shownLevel)
        return true;
    // An end on another level is hidden only if its building is known to be the focused one.
    return !lastLegBuilding || *lastLegBuilding != focusedBuilding;
}

NavLonLat routeEndPoint(const QList<RouteLegDTO> &legs, NavLonLat start)
{
    if (legs.isEmpty() || legs.last().coords.isEmpty())
        return start;
    const QList<double> &last = legs.last().coords.last();
    // An unusable last coordinate gives the start, not the last usable point before it.
    return usable(last) ? NavLonLat { last[0], last[1] } : start;
}

QSet<QString> routeLevelIds(const QList<RouteLegDTO> &legs)
{
    QSet<QString> ids;
    for (const RouteLegDTO &leg : legs) {
        // Stairs and lifts add no level of their own, and the set merges legs on the same one.
        if (!isVerticalLeg(leg.kind) && leg.levelId)
            ids.insert(*leg.levelId);
    }
    return ids;
}

} // namespace qvn::routedrawing
