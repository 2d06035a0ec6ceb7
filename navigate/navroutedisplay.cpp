// SPDX-License-Identifier: MIT
#include "navigate/navroutedisplay.h"

#include "navigate/navunitindex.h"
#include "venue/store/venuestore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace qvn::NavRouteDisplay {

namespace {

// Turns route legs into stairs and lift markers, finds the floor-plan units under them, and words
// building codes and refused requests. `transitions` joins neighbouring ride legs and drops
// markers near the route's ends; `unitIds` takes those markers, uses a marker's own unit where it
// has one and otherwise searches by geometry through `UnitFinder`. The unit search projects
// everything around the queried point, so that point is the origin in the ring tests and no helper
// there takes it as a second coordinate.
constexpr double kRouteMetresPerDegLon = 111320;
constexpr double kMetresPerDegLatEnds = 111132;
constexpr double kMetresPerDegLatUnits = 110574;
constexpr double kEndClearanceM = 3;
constexpr double kUnitRadiusM = 1;
/// Slack of the bounding-box filter, degrees (about 0.1 mm): far above rounding, far below a room.
constexpr double kBoxSlackDeg = 1e-9;

bool isRide(const QString &kind)
{
    return kind == u"stairs" || kind == u"lift";
}

/// A leg's point as a position: two numbers, finite and on the globe; else nothing.
std::optional<NavLonLat> positionOf(const QList<double> &point)
{
    // The comparisons are negated to catch NaN: `abs(NaN) <= 180` is false, so the negation
    // rejects it, while a plain `> 180` would let it through.
    if (point.size() < 2 || !(std::abs(point[0]) <= 180) || !(std::abs(point[1]) <= 90))
        return std::nullopt;
    return NavLonLat { point[0], point[1] };
}

// Legs without points are skipped, but the first leg that has points decides: if its first point
// is invalid the result is nothing, and `awayFromEnds` then sets no limit at that end.
std::optional<NavLonLat> routeStart(const QList<RouteLegDTO> &legs)
{
    for (const RouteLegDTO &leg : legs) {
        if (!leg.coords.isEmpty())
            return positionOf(leg.coords.first());
    }
    return std::nullopt;
}

// The mirror of `routeStart`: searches from the back and takes the last point of the last leg that
// has any.
std::optional<NavLonLat> routeEnd(const QList<RouteLegDTO> &legs)
{
    for (auto it = legs.crbegin(); it != legs.crend(); ++it) {
        if (!it->coords.isEmpty())
            return positionOf(it->coords.last());
    }
    return std::nullopt;
}

/// The next leg continues the ride of `last`: same kind, shafts equal or either absent.
bool continuesRide(const RouteLegDTO &last, const RouteLegDTO &next)
{
    return next.kind == last.kind && (!last.shaft || !next.shaft || *last.shaft == *next.shaft);
}

// Whether `other` lies above `self`: orders 1 and 3 give true, 3 and 1 give false. Unknown or
// equal orders give nothing instead of false, so a missing direction is not taken for "down".
std::optional<bool> goesUp(
    const std::optional<QString> &self, const std::optional<QString> &other, const LevelOrder &levelOrder)
{
    // The `levelOrder` test must come before the calls below, since calling an empty
    // `std::function` throws.
    if (!self || !other || *self == *other || !levelOrder)
        return std::nullopt;
    const std::optional<int> selfOrder = levelOrder(*self);
    const std::optional<int> otherOrder = levelOrder(*other);
    if (!selfOrder || !otherOrder || *selfOrder == *otherOrder)
        return std::nullopt;
    return *selfOrder < *otherOrder;
}

double groundDistanceM(NavLonLat a, NavLonLat b)
{
    const double dy = (b.lat - a.lat) * kMetresPerDegLatEnds;
    // The cosine of the mean latitude shrinks the east-west scale and keeps the result the same
    // when the points are swapped. At 60° a degree of longitude counts 111320 · 0.5 = 55660 m.
    const double dx
        = (b.lon - a.lon) * std::cos((a.lat + b.lat) / 2 * std::numbers::pi / 180) * kRouteMetresPerDegLon;
    return std::sqrt(dx * dx + dy * dy);
}

struct XY
{
    double x = 0;
    double y = 0;
};

/// Metres east and north of `origin` in the flat projection around it.
struct LocalProjection
{
    NavLonLat origin;
    double metresPerDegLon = std::cos(origin.lat * std::numbers::pi / 180) * kRouteMetresPerDegLon;

    [[nodiscard]] XY operator()(NavLonLat v) const
    {
        return { (v.lon - origin.lon) * metresPerDegLon, (v.lat - origin.lat) * kMetresPerDegLatUnits };
    }
};

// Distance from the origin, which is the queried point, to the segment from `a` to `b`. With a =
// (-1, 2) and b = (3, 2), t = 4 / 16 = 0.25, the nearest point is (0, 2) and the distance 2. The
// clamp keeps that point on the segment, and an edge of zero length uses `a` itself instead of
// dividing by zero.
double edgeDistance(XY a, XY b)
{
    const XY d { b.x - a.x, b.y - a.y };
    const double length2 = d.x * d.x + d.y * d.y;
    const double t = length2 > 0 ? std::clamp(-(a.x * d.x + a.y * d.y) / length2, 0.0, 1.0) : 0.0;
    const XY p { a.x + t * d.x, a.y + t * d.y };
    return std::sqrt(p.x * p.x + p.y * p.y);
}

/// `unitAt` over a floor's units, looking only at those the index finds near the point.
class UnitFinder
{
public:
    explicit UnitFinder(const QList<Unit> &units)
        : m_units(units)
        , m_index(units)
    {
    }

    [[nodiscard]] std::optional<QString> find(
        const std::optional<QString> &kind, NavLonLat p, double radiusM) const
    {
        if (!kind)
            return findInGroup([](const Unit &) { return true; }, p, radiusM);
        // The units of the wanted kind get both passes, containment and radius, before the others
        // are looked at. A stairs unit 0.8 m away therefore beats a corridor that contains the
        // point, given a radius of 1 m.
        if (auto found = findInGroup([&kind](const Unit &u) { return u.typeKey == *kind; }, p, radiusM))
            return found;
        return findInGroup([&kind](const Unit &u) { return u.typeKey != *kind; }, p, radiusM);
    }

private:
    template <typename InGroup>
    std::optional<QString> findInGroup(const InGroup &inGroup, NavLonLat p, double radiusM) const
    {
        // One buffer serves both passes and both groups, so each pass must be finished before the
        // next lookup refills it. It also means that a finder must not be used from two threads at
        // once, although the methods are `const`.
        std::vector<int> &near = m_scratch;
        m_index.candidates(p, kBoxSlackDeg, kBoxSlackDeg, near);
        // The first match returns at once, so the promised "first unit" depends on the index
        // listing its positions in ascending order.
        for (int i : near) {
            if (!inGroup(m_units[i]))
                continue;
            for (const QList<NavLonLat> &ring : m_units[i].rings) {
                if (ringContains(ring, p))
                    return m_units[i].id;
            }
        }
        // Units farther than the radius cannot win: the index's margin is the radius in degrees.
        // An infinite radius reaches every unit, those without rings too.
        const double perDegLon = std::cos(p.lat * std::numbers::pi / 180) * kRouteMetresPerDegLon;
        // Near a pole the metres per degree of longitude approach zero and the division below
        // would blow up, so the filter is dropped there and every unit is measured.
        const bool filter = std::isfinite(radiusM) && perDegLon > 1e-9;
        near.clear();
        if (filter)
            m_index.candidates(
                p, radiusM / perDegLon + kBoxSlackDeg, radiusM / kMetresPerDegLatUnits + kBoxSlackDeg, near);
        for (int i = 0; !filter && i < int(m_units.size()); ++i)
            near.push_back(i);
        std::optional<QString> candidate;
        // Starting at the radius makes it the limit and the first value to beat in one; with `<=`
        // below, a unit exactly `radiusM` away still counts.
        double best = radiusM;
        for (int i : near) {
            if (!inGroup(m_units[i]))
                continue;
            double distance = std::numeric_limits<double>::infinity();
            for (const QList<NavLonLat> &ring : m_units[i].rings)
                distance = std::min(distance, ringDistance(ring, p));
            if (distance <= best) {
                candidate = m_units[i].id;
                best = distance;
            }
        }
        return candidate;
    }

    // Borrowed, not copied: the list must outlive the finder and keep its order, because the index
    // answers with positions in it.
    const QList<Unit> &m_units;
    NavUnitIndex m_index;
    mutable std::vector<int> m_scratch; ///< candidates of the current lookup
};

// Strips only spaces and tabs at both ends; line breaks stay, which `QString::trimmed` would
// remove as well.
QString trimmedSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QList<NavRouteTransition> transitions(const QList<RouteLegDTO> &legs, const LevelOrder &levelOrder)
{
    QList<NavRouteTransition> markers;
    // At most two markers per vertical leg: one allocation, however long the route.
    markers.reserve(2
        * std::count_if(legs.cbegin(), legs.cend(), [](const RouteLegDTO &leg) { return isRide(leg.kind); }));
    const std::optional<NavLonLat> start = routeStart(legs);
    const std::optional<NavLonLat> end = routeEnd(legs);
    qsizetype i = 0;
    while (i < legs.size()) {
        if (!isRide(legs[i].kind)) {
            ++i;
            continue;
        }
        qsizetype last = i;
        // Each leg is compared only with the one before it. Lift legs with shafts A, absent and B
        // therefore form one ride, since an absent shaft agrees with both neighbours.
        while (last + 1 < legs.size() && continuesRide(legs[last], legs[last + 1]))
            ++last;
        const RouteLegDTO &first = legs[i];
        const RouteLegDTO *next = last + 1 < legs.size() ? &legs[last + 1] : nullptr;
        const std::optional<QString> from = first.levelId;
        // A ride that ends the route has no level to lead to: its entry marker gets no direction,
        // and no exit marker follows.
        const std::optional<QString> to = next ? next->levelId : std::nullopt;
        const auto p = first.coords.isEmpty() ? std::nullopt : positionOf(first.coords.first());
        if (p && awayFromEnds(*p, start, end))
            markers.append({ first.kind, NavRouteTransition::Role::enter, from, to,
                goesUp(from, to, levelOrder), *p, first.unitFrom });
        const auto q = legs[last].coords.isEmpty() ? std::nullopt : positionOf(legs[last].coords.last());
        // The levels are swapped for the exit marker, so its direction points back along the ride.
        // Going from order 0 to order 2, the entry marker says up and the exit marker down.
        if (next && from != to && q && awayFromEnds(*q, start, end))
            markers.append({ first.kind, NavRouteTransition::Role::exit, to, from,
                goesUp(to, from, levelOrder), *q, legs[last].unitTo });
        // Continues after the whole ride. For walk, stairs, stairs, walk the ride spans legs 1 and
        // 2, and the loop goes on at 3.
        i = last + 1;
    }
    return markers;
}

QStringList unitIds(const QList<NavRouteTransition> &transitions, const std::optional<QString> &levelId,
    const QList<Unit> &units)
{
    QStringList ids;
    if (!levelId)
        return ids;
    QSet<QString> seen;
    // Created at the first marker without a unit of its own, so the index is built at most once
    // per call and not at all when every marker names its unit.
    std::optional<UnitFinder> finder;
    for (const NavRouteTransition &t : transitions) {
        if (t.levelId != levelId)
            continue;
        std::optional<QString> id = t.unit;
        if (!id) {
            if (!finder)
                finder.emplace(units);
            id = finder->find(t.kind, t.coordinate, kUnitRadiusM);
        }
        if (id && !seen.contains(*id)) {
            seen.insert(*id);
            ids.append(*id);
        }
    }
    return ids;
}

bool isOutdoor(const QString &kind, const std::optional<QString> &levelId)
{
    if (!levelId || levelId->isEmpty() || *levelId == u"OUT")
        return true;
    return kind == u"outdoor" || kind == u"elink" || kind == u"path" || kind == u"road"
        || kind == u"steps_out";
}

QString buildingCode(const QString &levelId, const std::optional<VenueIndex> &index)
{
    if (index) {
        for (const VenueIndex::Building &building : index->buildings) {
            for (const VenueIndex::Level &level : building.levels) {
                if (level.id == levelId)
                    return building.code;
            }
        }
    }
    // Empty parts are dropped before counting: "A.B.1" and "A..B.1" both give "B", "A.1" gives
    // "A", and an id of dots alone comes back unchanged.
    const QStringList parts = levelId.split(u'.', Qt::SkipEmptyParts);
    if (parts.size() >= 3)
        return parts[1];
    return parts.isEmpty() ? levelId : parts.first();
}

QString buildingCode(const QString &levelId, const VenueStore &venue)
{
    return buildingCode(levelId, venue.index());
}

QString noRouteMessage(const std::optional<QString> &detail)
{
    const QString trimmed = detail ? trimmedSpacesAndTabs(*detail) : QString();
    if (trimmed.isEmpty())
        return QStringLiteral("No route found.");
    const QString stop = trimmed.endsWith(u'.') ? QString() : QStringLiteral(".");
    // Lower case serves only the test; the text keeps its own spelling after the first letter. "no
    // route via lift" becomes "No route via lift.", and "Closed" becomes "No route found: Closed."
    if (trimmed.toLower().startsWith(QLatin1String("no route")))
        return trimmed.left(1).toUpper() + trimmed.mid(1) + stop;
    return QStringLiteral("No route found: ") + trimmed + stop;
}

// A point exactly 3 m away passes at both ends, and a missing end sets no limit.
bool awayFromEnds(NavLonLat point, const std::optional<NavLonLat> &start, const std::optional<NavLonLat> &end)
{
    if (start && groundDistanceM(*start, point) < kEndClearanceM)
        return false;
    return !end || groundDistanceM(*end, point) >= kEndClearanceM;
}

// Builds an index for a single lookup; for several points on one floor, keep a `UnitFinder` as
// `unitIds` does.
std::optional<QString> unitAt(
    const QList<Unit> &units, const std::optional<QString> &kind, NavLonLat point, double radiusM)
{
    return UnitFinder(units).find(kind, point, radiusM);
}

bool ringContains(const QList<NavLonLat> &ring, NavLonLat point)
{
    if (ring.size() < 3)
        return false;
    const LocalProjection project { point };
    bool inside = false;
    // Starting from the last vertex includes the closing edge. A ring that repeats its first
    // vertex at the end gives the same answer, because the extra edge has no length and cannot
    // cross the ray.
    XY previous = project(ring.last());
    for (const NavLonLat &vertex : ring) {
        const XY current = project(vertex);
        // A vertex exactly on the ray counts as below it, so two edges that meet there are not
        // both counted as one line passes through. The test also guarantees that the `y` values
        // differ, which the division below needs. From (2, -1) to (4, 3) the crossing is at x = 2
        // + 2 · 1 / 4 = 2.5, east of the point, so `inside` flips.
        if ((previous.y > 0) != (current.y > 0)) {
            const double x
                = previous.x + (current.x - previous.x) * (0 - previous.y) / (current.y - previous.y);
            if (x > 0)
                inside = !inside;
        }
        previous = current;
    }
    return inside;
}

double ringDistance(const QList<NavLonLat> &ring, NavLonLat point)
{
    double best = std::numeric_limits<double>::infinity();
    const LocalProjection project { point };
    // The modulo joins the last vertex to the first. A ring of one vertex becomes an edge of zero
    // length and gives the distance to that vertex.
    for (qsizetype k = 0; k < ring.size(); ++k)
        best = std::min(best, edgeDistance(project(ring[k]), project(ring[(k + 1) % ring.size()])));
    return best;
}

} // namespace qvn::NavRouteDisplay
